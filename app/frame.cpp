// O_DocFrame: frames of documents, their windows, titles, geometry, closing
// and command dispatch.
#include "app/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/frame_services.h"
#include "app/menus.h"
#include "app/message_loop.h"
#include "app/pane.h"
#include "app/progress.h"
#include "app/queries.h"
#include "app/startup.h"
#include "app/window.h"
#include "core/array.h"
#include "platform/shell.h"
#include "raster/app_palette.h"
#include "raster/device_ports.h"

namespace {
// WM_CREATE binds a new frame window to whatever document this names, so it has to be set before
// the window is created.
O_DocFrame* currentDocument = nullptr;

// The list stores pointers, so At gives the address of a slot, which is read once more here. A
// null list or a null answer from At gives null.
O_DocFrame* FrameAt(O_Array* list, int32_t i) {
    O_DocFrame** at = list ? list->At<O_DocFrame*>(i) : nullptr;
    return at ? *at : nullptr;
}

O_Window* WindowAt(O_Array* list, int32_t i) {
    O_Window** at = list ? list->At<O_Window*>(i) : nullptr;
    return at ? *at : nullptr;
}

// element is the address of a variable holding the pointer, the same form Append takes. A null
// list or an element that is not in it changes nothing.
void RemoveFrom(O_Array* list, const void* element) {
    if (!list) return;
    int32_t i = list->Find(element);
    if (i >= 0) list->Delete(i);
}
}  // namespace

O_DocFrame* ApplicationDocument = nullptr;
// The number the next new document takes; -1 turns numbering off, and with it the cascade in
// CreateFrame.
int16_t UntitledCounter = 1;

O_DocFrame* CurrentDocument() { return currentDocument; }
void SetCurrentDocument(O_DocFrame* frame) { currentDocument = frame; }

// Init has put the base frame into DocumentList and used up a number for it. Both are undone here:
// with the base as the first frame the counter went from 1 to 2 and returns to 1, so the first
// real document is again plain "Untitled".
void SetApplicationDocument(O_DocFrame* frame) {
    ApplicationDocument = frame;
    int32_t i = DocumentList ? DocumentList->Find(&frame) : -1;
    if (i >= 0 && DocumentList->Delete(i) == 0 && UntitledCounter != -1) --UntitledCounter;
}

// The root of the first listed document, or the base frame when the list is empty. CreateFrame
// relies on the second case to see that no document is open yet.
O_DocFrame* FrontDocument() {
    if (O_DocFrame* first = FrameAt(DocumentList, 0)) return first->Root();
    return ApplicationDocument;
}

// ---- Base behaviour of the slots -----------------------------------------------------

O_Window* O_DocFrame::ActiveGallery() { return nullptr; }
O_Window* O_DocFrame::GetWalkWindow() { return nullptr; }
O_Window* O_DocFrame::GetDesignWindow() { return nullptr; }
void O_DocFrame::Relayout(int16_t) {}
void O_DocFrame::FrameMoved() {}
void O_DocFrame::WindowsClosed() {}
// 0 means saved: ConfirmClose lets a close go on only for that answer.
int16_t O_DocFrame::Save(int16_t) { return 0; }
int16_t O_DocFrame::Open(int16_t) { return 0; }
// 0 makes AskSaveChanges skip the question, so a document type that can be edited has to override
// this.
int16_t O_DocFrame::IsModified() { return 0; }
// Nonzero accepts the document; on 0 Init destroys the frame again.
int16_t O_DocFrame::Setup(int16_t, int32_t) { return 1; }
void O_DocFrame::Teardown() {}
void O_DocFrame::WindowNotify(O_Window*, int16_t) {}

// ---- Life -------------------------------------------------------------------------------

int16_t O_DocFrame::Init(int16_t mode, int32_t argument, int16_t create) {
    parent = nullptr;
    linked = nullptr;
    infoBar = nullptr;
    beingDestroyed = 0;
    if (!menuList) menuList = MakeMenuList();

    if (UntitledCounter == -1) {
        strcpy(title, "Untitled");
    } else if (UntitledCounter == 1) {
        strcpy(title, "Untitled");
        ++UntitledCounter;
    } else {
        // The first document is "Untitled" and moves the counter to 2, so the second is "Untitled
        // 2" and the third "Untitled 3".
        snprintf(title, sizeof title, "%s %d", "Untitled", UntitledCounter);
        ++UntitledCounter;
    }
    untitled = 1;

    if (!windows) windows = NewArray(0, sizeof(O_Window*), 16);
    if (!printPort) printPort = FrameServices.createPrintPort();
    // This comes before the append to DocumentList. CreateFrame adopts the base frame's window
    // only while FrontDocument still answers the base, and with this frame first in the list it
    // would not.
    if (create == FRAME_CREATE_WINDOW) CreateFrame(mode);
    if (DocumentList) {
        O_DocFrame* self = this;
        DocumentList->Append(&self);
    }
    // A frame adopted from the base brings its info bar along, so one is made only when none came.
    if (!infoBar) CreateInfoBar();
    if (!Setup(mode, argument)) {
        // Only Destroy runs here, not Free: after an answer of 0 the object itself is still there
        // for the caller to free.
        Destroy();
        PostFrameEvent(CMD_REBUILD_MENUS);
        return 0;
    }
    return 1;
}

// The last step of a frame's life. Destroy takes down what the frame holds and leaves the object
// usable, so the closing methods call Destroy first and Free after it.
void O_DocFrame::Free() { O_Object::Destroy(); }

void O_DocFrame::CreateFrame(int16_t mode) {
    // With no document open, the base frame's window is taken over instead of making a second one.
    // AdoptFrame clears the base's handle, so the next document fails this test and gets its own
    // window.
    if (FrontDocument() == ApplicationDocument && ApplicationDocument && ApplicationDocument->frameWindow) {
        AdoptFrame(ApplicationDocument, this);
        return;
    }
    Rect screen;
    GetScreenRect(&screen);
    int32_t width = screen.right - screen.left;
    Rect r = screen;
    if (width < 800) {
        r = Rect{int16_t(screen.left + 3), int16_t(screen.top + 3), int16_t(screen.right - 3), int16_t(screen.bottom - 3)};
    } else if (width == 800) {
        r = Rect{int16_t(screen.left + 20), int16_t(screen.top + 20), int16_t(screen.right - 20),
                 int16_t(screen.bottom - 20)};
    } else {
        // Never below a short screen's bottom, where the info line would vanish.
        int16_t left = int16_t((width - 800) / 2);
        // On a screen 1024 wide and 768 high this gives left 112, right 912, top 20 and bottom
        // 620.
        r = Rect{left, 20, int16_t(left + 800), int16_t(std::min<int32_t>(620, screen.bottom))};
    }
    // Cascades new frames by one caption height each. Init has already raised the counter, hence
    // the 2: the first document (counter 2) gets no offset, the third (counter 4) two captions,
    // and the ninth (counter 10) starts at the top again. Only the top moves, so lower frames are
    // also shorter.
    if (UntitledCounter >= 0) {
        int32_t n = UntitledCounter - 2;
        n = n > 0 ? n % 8 : 0;
        r.top = int16_t(r.top + n * GetSystemMetrics(SM_CYCAPTION));
    }

    MakeWindowMenu();
    mdiClient = 0;
    // CreateWindow sends WM_CREATE before it returns, and the window procedure then looks up the
    // current document and calls its Created. That call fills frameWindow and mdiClient, which is
    // why the return value is not used.
    SetCurrentDocument(this);
    CreateWindow(WINDOW_CLASS_FRAME, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, 0, 0, AppInstance(), nullptr);
    SetCurrentFrame(frameWindow, mdiClient);
    if (!frameWindow) return;

    if (mode != FRAME_CREATE_HIDDEN) {
        int16_t show = ShowCommand();
        // Minimized and hidden shows are not parked. For the others the real placement goes into
        // savedRect before the window first appears, and Unpark brings it back.
        if (show == SW_SHOWNORMAL || show == SW_SHOWMAXIMIZED || show == SW_SHOWNOACTIVATE || show == SW_SHOW ||
            show > SW_RESTORE)
            Park();
        ShowWindow(frameWindow, show);
        UpdateWindow(frameWindow);
    }
    // A bar with one blank item gives the frame its menu line, which ClientRect counts in, until
    // RebuildMenuBar puts in the real menus.
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_STRING, 0, "");
    HMENU old = GetMenu(frameWindow);
    SendMessage(mdiClient, WM_MDISETMENU, 0, MAKELPARAM(WORD(bar), 0));
    DrawMenuBar(frameWindow);
    if (old && old != bar) DestroyMenu(old);
}

void O_DocFrame::Created(HWND hwnd) {
    frameWindow = hwnd;
    // No window menu handle is given, so the MDI client does not add its own list of children to a
    // menu.
    CLIENTCREATESTRUCT ccs{0, 0};
    // The client starts with no size; DefFrameProc fits it to the frame when WM_SIZE arrives.
    mdiClient = CreateWindow("MDICLIENT", "",
                             WS_CHILD | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                             0, 0, 0, 0, hwnd, 0, AppInstance(), &ccs);
    SetCurrentFrame(frameWindow, mdiClient);
    ShowWindow(mdiClient, SW_SHOW);
    // Files dropped from the shell arrive only at windows that accept them.
    DragAcceptFiles(hwnd, TRUE);
}

void O_DocFrame::Destroy() {
    // The fields are cleared further down, but the last test still has to know which handles were
    // this frame's.
    HWND myFrame = frameWindow, myClient = mdiClient;
    beingDestroyed = 1;
    WindowNotify(nullptr, WN_CLOSING);
    // Slot 0 is taken each time because a window may remove itself from the list while it is
    // destroyed; a rising index would then skip its neighbour.
    while (windows && windows->Count() > 0) {
        O_Window* w = WindowAt(windows, 0);
        w->Destroy();
        // A window that did not leave the list on its own is taken out here.
        if (windows->Count() > 0 && WindowAt(windows, 0) == w) windows->Delete(0);
    }
    DestroyArray(windows);
    WindowsClosed();
    O_DocFrame* self = this;
    // The frame leaves the list before FrontDocument is asked below, so that a dying frame is not
    // picked as the new current one from there.
    RemoveFrom(DocumentList, &self);
    if (menuList) menuList->Destroy();
    menuList = nullptr;
    PostFrameEvent(CMD_REBUILD_MENUS);
    if (printPort) FrameServices.destroyPrintPort(printPort);
    printPort = nullptr;
    UnlinkFromParent();
    // Linked documents outlive their parent. With parent null they fall back on their own menu
    // list and printer port instead of reaching into a destroyed frame.
    for (int32_t i = 0; linked && i < linked->Count(); ++i) FrameAt(linked, i)->parent = nullptr;
    DestroyArray(linked);
    Teardown();
    if (infoBar) FrameServices.destroyInfoBar(infoBar);
    infoBar = nullptr;
    if (windowMenu) windowMenu->Destroy();
    windowMenu = nullptr;
    if (frameWindow) {
        // DestroyMenu also destroys the pop-ups still attached to a bar, while RemoveMenu only
        // detaches them. They belong to the menu objects, so the bar is emptied first.
        if (HMENU bar = GetMenu(frameWindow)) {
            while (GetMenuItemCount(bar) > 0) RemoveMenu(bar, 0, MF_BYPOSITION);
            SetMenu(frameWindow, 0);
            DestroyMenu(bar);
        }
        // DestroyWindow sends messages to the window procedure before it returns. With the handles
        // already zero, ClientRect, ApplyCaption and the like turn back early instead of working
        // on a dying window.
        mdiClient = 0;
        HWND dying = frameWindow;
        frameWindow = 0;
        DestroyWindow(dying);
    }
    // The current frame must stay a live one: modal loops end through it.
    if (CurrentDocument() == this || (myFrame && FrameWindowHandle() == myFrame) ||
        (myClient && CurrentMdiClient() == myClient)) {
        O_DocFrame* front = FrontDocument();
        // The base frame can still be answered here when it is the one being destroyed, since
        // FrontDocument falls back on ApplicationDocument.
        if (front == this) front = nullptr;
        SetCurrentDocument(front);
        SetCurrentFrame(front ? front->frameWindow : 0, front ? front->mdiClient : 0);
        PostFrameEvent(CMD_REBUILD_MENUS);
    }
}

// ---- Windows -------------------------------------------------------------------------------

void O_DocFrame::AddWindow(O_Window* window) {
    if (!windows) windows = NewArray(0, sizeof(O_Window*), 16);
    if (!windows) return;
    windows->Append(&window);
    window->SetDocument(this);
}

// Cuts the link in both directions and leaves the window itself alive.
void O_DocFrame::RemoveWindow(O_Window* window) {
    RemoveFrom(windows, &window);
    window->SetDocument(nullptr);
}

void O_DocFrame::BringToFront(O_Window* window) {
    // A window of another document tree is handed to that tree's root, so that its own frame
    // handles it.
    if (window && window->Document() && window->Document()->Root() != Root()) {
        window->Document()->Root()->BringToFront(window);
        return;
    }
    // Null stands for the active window of this frame's root, whose frame window is raised first;
    // without an active window nothing happens.
    if (window) {
        window->BringToFront();
        return;
    }
    O_DocFrame* root = Root();
    if (O_Window* active = ActiveWindowOf(root)) {
        BringWindowToTop(root->frameWindow);
        active->BringToFront();
    }
}

// ---- Titles ------------------------------------------------------------------------------------

void O_DocFrame::ApplyCaption() {
    if (!frameWindow) return;
    char caption[520];
    if (subtitle[0]) snprintf(caption, sizeof caption, "%s - %s", subtitle, title);
    else snprintf(caption, sizeof caption, "%s", title);
    SetWindowText(frameWindow, caption);
}

void O_DocFrame::SetTitle(const char* text) {
    // A caller may pass the title field itself, and snprintf must not read and write the same
    // buffer.
    if (text != title) snprintf(title, sizeof title, "%s", text ? text : "");
    ApplyCaption();
    if (menuList && IsInMenuBar(menuList)) RebuildMenuBar();
    untitled = 0;
}

void O_DocFrame::GetTitle(char* buffer) { strcpy(buffer, title); }
// Only stores the text: the window shows it from the next ApplyCaption on, as "subtitle - title".
void O_DocFrame::SetSubtitle(const char* text) { snprintf(subtitle, sizeof subtitle, "%s", text ? text : ""); }
void O_DocFrame::GetSubtitle(char* buffer) { strcpy(buffer, subtitle); }

// ---- Linked documents and shared parts ---------------------------------------------------------------

void O_DocFrame::LinkToParent(O_DocFrame* p) {
    parent = p;
    if (!p->linked) p->linked = NewArray(0, sizeof(O_DocFrame*), 1);
    if (p->linked) {
        O_DocFrame* self = this;
        p->linked->Append(&self);
    }
    p->BringToFront(nullptr);
}

void O_DocFrame::UnlinkFromParent() {
    if (!parent) return;
    O_DocFrame* self = this;
    // The parent must drop its entry too, because its Destroy writes to each frame still in the
    // list.
    RemoveFrom(parent->linked, &self);
    parent = nullptr;
}

O_MenuList* O_DocFrame::MenuList() { return parent ? parent->MenuList() : menuList; }
O_PrintPort* O_DocFrame::PrinterPort() { return parent ? parent->PrinterPort() : printPort; }

void O_DocFrame::PrintSetup() {
    if (parent) parent->PrintSetup();
    else if (printPort) FrameServices.printSetup(printPort);
}

// ---- Geometry --------------------------------------------------------------------------------------------

void O_DocFrame::ClientRect(Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (!frameWindow) return;
    // A parked window sits at the parking place, so the placement it will return to counts, not
    // where it is now.
    Rect r = savedRect;
    if (!parked) {
        RECT wr;
        GetWindowRect(frameWindow, &wr);
        r = ToRect(wr);
    }
    // One menu line, also when the bar would wrap.
    r.left = int16_t(r.left + GetSystemMetrics(SM_CXFRAME));
    r.right = int16_t(r.right - GetSystemMetrics(SM_CXFRAME));
    // With a border of 4, a caption of 19 and a menu of 19, a window from 0,0 to 800,600 gives a
    // client area from 4,42 to 796,596.
    r.top = int16_t(r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
    r.bottom = int16_t(r.bottom - GetSystemMetrics(SM_CYFRAME));
    *out = r;
}

void O_DocFrame::MoveClientTo(Point leftTop, int16_t right, int16_t bottom) {
    if (!frameWindow) return;
    // The reverse of ClientRect: the same border, caption and menu heights are added around the
    // wanted client area.
    Rect outer{int16_t(leftTop.x - GetSystemMetrics(SM_CXFRAME)),
               int16_t(leftTop.y - GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) -
                       GetSystemMetrics(SM_CYMENU)),
               int16_t(right + GetSystemMetrics(SM_CXFRAME)), int16_t(bottom + GetSystemMetrics(SM_CYFRAME))};
    // While parked, only the remembered placement changes; Unpark applies it.
    if (parked) {
        savedRect = outer;
        return;
    }
    MoveWindow(frameWindow, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, TRUE);
}

void O_DocFrame::Park() {
    // A second call must not get past this, or savedRect would be overwritten with the parking
    // place.
    if (!frameWindow || parked) return;
    RECT wr;
    GetWindowRect(frameWindow, &wr);
    savedRect = ToRect(wr);
    // Set before the move, because MoveWindow sends WM_MOVE and WM_SIZE at once and the layout
    // they start must already read savedRect.
    parked = 1;
    MoveWindow(frameWindow, FRAME_PARK_POSITION, FRAME_PARK_POSITION, FRAME_PARK_SIZE, FRAME_PARK_SIZE, TRUE);
}

void O_DocFrame::Unpark() {
    if (!parked) return;
    // Cleared before the move, so that the layout started by MoveWindow measures the real window
    // again.
    parked = 0;
    MoveWindow(frameWindow, savedRect.left, savedRect.top, savedRect.right - savedRect.left,
               savedRect.bottom - savedRect.top, TRUE);
}

void O_DocFrame::InfoBarRect(Rect* out) {
    *out = Rect{0, 0, 0, 0};
    if (!FrameServices.infoLineEnabled()) return;
    ClientRect(out);
    // The bar is the bottom 20 pixels of the client area, or all of it when less is there: a
    // client from 42 to 596 gives 576 to 596.
    out->top = std::max<int16_t>(out->top, int16_t(out->bottom - 20));
}

void O_DocFrame::GalleryRect(Rect* out) {
    ClientRect(out);
    if (FrameServices.infoLineEnabled()) out->bottom = int16_t(out->bottom - 20);
    // The gallery is a column on the left, at most 204 wide. A client from 4,42 to 796,596 with
    // the info line on gives 4,63 to 208,575.
    out->right = std::min<int16_t>(out->right, int16_t(out->left + 204));
    out->top = int16_t(out->top + 21);
    out->bottom = int16_t(out->bottom - 1);
}

void O_DocFrame::CreateInfoBar() {
    if (!frameWindow) return;
    Rect client;
    ClientRect(&client);
    infoBar = FrameServices.createInfoBar(client);
}

void O_DocFrame::AdoptFrame(O_DocFrame* oldFrame, O_DocFrame* newFrame) {
    newFrame->frameWindow = oldFrame->frameWindow;
    newFrame->mdiClient = oldFrame->mdiClient;
    newFrame->parked = oldFrame->parked;
    newFrame->savedRect = oldFrame->savedRect;
    if (newFrame->windowMenu) newFrame->windowMenu->Destroy();
    newFrame->windowMenu = oldFrame->windowMenu;
    newFrame->infoBar = oldFrame->infoBar;
    if (newFrame->infoBar) newFrame->infoBar->SetDocument(newFrame);
    // The window procedure finds its document through this window long, so messages go to the new
    // frame from here on.
    if (newFrame->frameWindow) SetWindowLong(newFrame->frameWindow, 0, LPARAM(newFrame));
    // The old frame gives up all it handed over; otherwise its Destroy would take the window, menu
    // and info bar away from the new one.
    oldFrame->frameWindow = 0;
    oldFrame->mdiClient = 0;
    oldFrame->parked = 0;
    oldFrame->windowMenu = nullptr;
    oldFrame->infoBar = nullptr;
    newFrame->reserved = 0;
    SetCurrentDocument(newFrame);
    SetCurrentFrame(newFrame->frameWindow, newFrame->mdiClient);
    char text[256];
    newFrame->GetTitle(text);
    // Setting the title to its own text puts the new document's name on the adopted window.
    newFrame->SetTitle(text);
}

void O_DocFrame::Moved() {
    FrameMoved();
    Relayout(0);
    // The bar is placed last, from the frame's new geometry. With the info line off InfoBarRect is
    // empty and the bar shrinks to nothing.
    if (infoBar && infoBar->Handle()) {
        Rect r;
        InfoBarRect(&r);
        MoveWindow(infoBar->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void O_DocFrame::DropFiles(WPARAM wParam) {
    HDROP drop = HDROP(wParam);
    // This index asks for the number of dropped files instead of a name.
    UINT n = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        char name[257] = {};
        if (DragQueryFile(drop, i, name, 256) > 0) OpenDocumentFile(name, OPEN_GIVEN_FILE);
    }
    // Releases the drop's memory, so it has to follow the last query.
    DragFinish(drop);
}

// ---- Closing ------------------------------------------------------------------------------------------------

int16_t O_DocFrame::AskSaveChanges() {
    // 2 means go on without saving, the same answer as a refusal to save in the question; 1 means
    // save first, and ConfirmClose takes others as a cancel.
    if (!IsModified()) return 2;
    return FrameServices.askSaveChanges(title);
}

int16_t O_DocFrame::ConfirmClose() {
    switch (AskSaveChanges()) {
    // Save is told 2 for a document still untitled and 1 otherwise. A save that fails or is given
    // up keeps the document open.
    case 1: return int16_t(Save(untitled ? 2 : 1) == 0 ? 1 : 0);
    case 2: return 1;
    default: return 0;
    }
}

int16_t O_DocFrame::Close() {
    int16_t agreed = ConfirmClose();
    if (agreed == 1) {
        Destroy();
        Free();
    }
    // The object may be gone by now, so the answer comes from a local.
    return agreed;
}

int16_t O_DocFrame::CloseFramed() {
    if (!ConfirmClose()) return 0;
    // The others with frames of their own, asked in opening order.
    std::vector<O_DocFrame*> others;
    // The frames are gathered first because destroying them changes DocumentList.
    for (int32_t i = 0; DocumentList && i < DocumentList->Count(); ++i) {
        O_DocFrame* f = FrameAt(DocumentList, i);
        if (f != this && f->mdiClient) others.push_back(f);
    }
    size_t agreed = 0;
    while (agreed < others.size() && others[agreed]->ConfirmClose()) ++agreed;
    // Questions stop at the first refusal, but frames that agreed before it still close. If the
    // second of three others refuses, this frame (unless it is the base) and the first go, the
    // second and third stay, and the answer is 0.
    bool refused = agreed < others.size();

    // Kept in a local because ApplicationDocument is cleared below and the object may be freed
    // with it.
    bool isBase = this == ApplicationDocument;
    if (!isBase) Destroy();
    for (size_t i = 0; i < agreed; ++i) {
        others[i]->Destroy();
        others[i]->Free();
    }
    if (!refused) {
        // Documents without an MDI client of their own go now, without a question. The index stays
        // put after a removal, as the next entry moves into the freed slot.
        for (int32_t i = 0; DocumentList && i < DocumentList->Count();) {
            O_DocFrame* f = FrameAt(DocumentList, i);
            if (f->mdiClient || f == this) {
                ++i;
                continue;
            }
            f->Destroy();
            f->Free();
            RemoveFrom(DocumentList, &f);
        }
        if (!DocumentList || DocumentList->Count() == 0) PostQuitMessage(0);
        // The base frame goes once, also when it is the frame being closed.
        if (O_DocFrame* base = ApplicationDocument) {
            // Cleared before Destroy, so that FrontDocument cannot answer the dying base while it
            // looks for a new current frame.
            ApplicationDocument = nullptr;
            base->Destroy();
            base->Free();
        }
    }
    // Only a frame destroyed above is freed here: the base frame was freed
    // with ApplicationDocument, or stays when someone refused.
    if (!isBase) Free();
    return int16_t(refused ? 0 : 1);
}

// ---- Commands and the menu bar ---------------------------------------------------------------------------------

int32_t O_DocFrame::HandleEvent(int32_t code, int32_t argument) {
    if (parent) return parent->HandleEvent(code, argument);
    switch (code) {
    case CMD_PRINT_SETUP: PrintSetup(); return 1;
    case CMD_REBUILD_MENUS: RebuildActiveMenuBar(); return 1;
    // Only a modal wait is ended: with none running the quit would end the
    // program without the save question.
    case CMD_END_MODAL:
        if (ModalLoopDepth() > 0) PostQuitMessage(CMD_END_MODAL);
        return 1;
    default: break;
    }
    // The active window is asked first, then the others in list order, until one gives a nonzero
    // answer. That answer is returned, and 0 means nobody took the event.
    O_Window* active = ActiveWindowOf(this);
    if (active)
        if (int32_t answer = active->SendEvent(code, argument)) return answer;
    for (int32_t i = 0; windows && i < windows->Count(); ++i) {
        O_Window* w = WindowAt(windows, i);
        if (w == active) continue;
        if (int32_t answer = w->SendEvent(code, argument)) return answer;
    }
    return 0;
}

static void AppendMenusOf(O_MenuList* list) {
    for (int32_t i = 0; list && i < list->Count(); ++i) {
        O_Menu* menu = list->MenuAt(i);
        MenuBarList->AppendElement(&menu);
    }
}

void O_DocFrame::RebuildMenuBar() {
    if (parent) {
        parent->RebuildMenuBar();
        return;
    }
    if (!MenuBarList) return;
    MenuNumberCounter = 1;
    // The bar lets go of the pop-ups before they are unbuilt, so that
    // destroying the bar later cannot destroy them a second time.
    HMENU old = frameWindow ? GetMenu(frameWindow) : 0;
    if (old)
        while (GetMenuItemCount(old) > 0) RemoveMenu(old, 0, MF_BYPOSITION);
    // Done while the list still names the menus; after SetCount(0) they could no longer be reached
    // from it.
    for (int32_t i = 0; i < MenuBarList->Count(); ++i) MenuBarList->MenuAt(i)->Unbuild();
    MenuBarList->SetCount(0);
    MakeWindowMenu();

    AppendMenusOf(menuList);
    if (O_Window* active = ActiveWindowOf(nullptr)) {
        AppendMenusOf(active->MenuList());
        for (int32_t i = 0; i < active->PaneCount(); ++i) AppendMenusOf(active->PaneAtIndex(i)->MenuList());
    }
    // Sorted before the loop below, which builds and appends the pop-ups in list order.
    MenuBarList->Sort();
    MenuBarList->SetDocument(this);
    // Even without a window the list is complete by now, so DispatchMenuCommand can find its
    // menus.
    if (!frameWindow) return;

    HMENU bar = CreateMenu();
    for (int32_t i = 0; i < MenuBarList->Count(); ++i) {
        O_Menu* menu = MenuBarList->MenuAt(i);
        HMENU popup = menu->Build();
        AppendMenu(bar, MF_POPUP, UINT(popup), menu->TitleLabel().c_str());
    }
    SendMessage(mdiClient, WM_MDISETMENU, 0, MAKELPARAM(WORD(bar), 0));
    // The old bar goes only after the new one has replaced it, and it was emptied above.
    if (old && old != bar) DestroyMenu(old);
    DrawMenuBar(frameWindow);
}

void O_DocFrame::MakeWindowMenu() {
    if (parent) {
        parent->MakeWindowMenu();
        return;
    }
    if (windowMenu) windowMenu->Destroy();
    windowMenu = new O_WindowMenu;
    if (windowMenu) windowMenu->Init(this);
}

void O_DocFrame::InitMenus() {
    if (parent) {
        parent->InitMenus();
        return;
    }
    // Runs on WM_INITMENU, before a menu opens, so the items show the present state.
    for (int32_t i = 0; MenuBarList && i < MenuBarList->Count(); ++i) MenuBarList->MenuAt(i)->RefreshAll();
}

int16_t O_DocFrame::DispatchMenuCommand(uint16_t number, uint16_t position, int16_t flags) {
    if (parent) return parent->DispatchMenuCommand(number, position, flags);
    // Menu numbers and item positions both count from 1, so a 0 in either is no menu command.
    if (number == 0 || position == 0 || !MenuBarList) return 0;
    // The bar's menus and their direct submenus only.
    O_Menu* found = FindMenuByNumber(MenuBarList, number);
    if (!found) return 0;
    found->DoCommand(int16_t(position), flags);
    // 1 says that the menu was found, not that its command did anything.
    return 1;
}

void OpenDocumentAs(int16_t, int16_t mode) { OpenDocumentFile(nullptr, mode); }
void NewDocumentWindow() { OpenDocumentFile(nullptr, OPEN_DOCUMENT_EMPTY); }

void RebuildActiveMenuBar() {
    SetCursorShape(CURSOR_ARROW);
    if (O_Window* active = ActiveWindowOf(nullptr)) {
        O_DocFrame* frame = active->Document() ? active->Document() : FrameAt(DocumentList, 0);
        if (frame) frame->RebuildMenuBar();
        return;
    }
    if (O_DocFrame* front = FrontDocument()) {
        // With no active window to speak for the document, the front document is told it is active
        // before its bar is built.
        front->WindowNotify(nullptr, WN_ACTIVATED);
        front->RebuildMenuBar();
    }
}

int16_t O_DocFrame::RouteInChain(uint16_t number, uint16_t position, int16_t flags) {
    return Root()->DispatchMenuCommand(number, position, flags);
}

// ---- Window procedure ---------------------------------------------------------------------------------------------

LRESULT DOCUMENTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_CREATE has stored the document; messages that come earlier get the default
    // handling below.
    O_DocFrame* f = reinterpret_cast<O_DocFrame*>(GetWindowLong(hwnd, 0));
    if (message == WM_CREATE) {
        f = CurrentDocument();
        SetWindowLong(hwnd, 0, LPARAM(f));
        if (f) f->Created(hwnd);
        return 0;
    }
    HWND client = f ? f->MdiClient() : 0;
    if (!f) return DefFrameProc(hwnd, client, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY: {
        // Help was opened on the frame window, so it is ended there.
        char path[300];
        HelpFilePath(path, sizeof path);
        WinHelp(hwnd, path, HELP_QUIT, 0);
        return 0;
    }
    case WM_SIZE:
        // The client fills the frame first; the frame's own placement of its
        // children then has the last word.
        DefFrameProc(hwnd, client, message, wParam, lParam);
        f->Moved();
        return 0;
    case WM_MOVE: f->Moved(); return 0;
    case WM_ACTIVATE:
        if (wParam) {
            SetCurrentFrame(f->FrameWindow(), f->MdiClient());
            SetCurrentDocument(f);
            f->RebuildMenuBar();
        }
        break;
    // The default handling is skipped because CloseFramed destroys the window itself, or keeps it
    // after a refusal. The document may be freed on return, so f is not used again.
    case WM_CLOSE: f->CloseFramed(); return 0;
    // While a long operation runs, closing could free the document it works
    // on from under it: the session may not end then.
    case WM_QUERYENDSESSION: return ProgressPane ? 0 : (f->CloseFramed() ? 1 : 0);
    case WM_WININICHANGE:
        if (f->PrinterPort()) FrameServices.readDefaultPrinter(f->PrinterPort());
        return 0;
    case WM_NCHITTEST: ForgetHoverPane(-1); break;
    case WM_COMMAND:
        // Menu commands come with lParam 0.
        if (lParam == 0) {
            // A command number is the base plus 64 times the menu number plus the position: base +
            // 133 is menu 2, item 5. Commands that find no menu go on to DefFrameProc, which the
            // MDI frame needs for its own.
            uint16_t k = uint16_t(wParam - CMD_ID_BASE);
            if (f->DispatchMenuCommand(uint16_t(k / 64), uint16_t(k % 64), 0)) return 0;
        }
        break;
    case WM_INITMENU: f->InitMenus(); return 0;
    case WM_DROPFILES: f->DropFiles(wParam); return 0;
    case WM_QUERYNEWPALETTE:
        // The colour tables are read again only when the palette was realized, and 1 reports that
        // to the system.
        if (RealizeAppPalette(hwnd)) {
            RefreshDeviceColourTables();
            return 1;
        }
        return 0;
    case WM_PALETTECHANGED:
        RefreshDeviceColourTables();
        // The same pixels may now show other colours, so the frame is repainted, without erasing
        // it first.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_APP_COMMAND: f->HandleEvent(int32_t(lParam), 0); return 0;
    default: break;
    }
    return DefFrameProc(hwnd, client, message, wParam, lParam);
}
