// O_DocFrame: the base of the document-window classes. Every open document
// has a top-level frame window of the frame class with an MDI client in it;
// the document's views are MDI children of the client and its palettes are
// windoids owned by the frame. The frame keeps the document's windows, its
// title and second name, printer port, info bar and menus; builds the menu
// bar from the menus the document, the active window and its panes offer;
// decodes menu commands; takes the posted command message and offers each
// command to itself, the active window and the other windows; asks the
// save-changes question on close and quit; opens files dropped on it; and
// answers the palette messages.
//
// A linked document has no frame window of its own: it shares its parent's
// frame, menu list, printer port and menu bar.
//
// This file also holds the current document and the application document
// (the hidden base document window, never in DocumentList).
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"
#include "platform/user.h"

class O_Array;
class O_MenuList;
class O_PrintPort;
class O_Window;
class O_WindowMenu;

// The parked frame: off-screen until its first view is made.
constexpr int16_t FRAME_PARK_POSITION = 0x4000;
constexpr int16_t FRAME_PARK_SIZE = 100;
// Frame creation modes: -1 makes the frame without showing it.
constexpr int16_t FRAME_CREATE_HIDDEN = -1;
// The create argument of Init that makes a frame window.
constexpr int16_t FRAME_CREATE_WINDOW = 2;

class O_DocFrame : public O_Object {
public:
    // Slots in order after WriteTo (base behaviour in the comments).
    virtual O_Window* ActiveGallery();       // null
    virtual O_Window* GetWalkWindow();       // null
    virtual O_Window* GetDesignWindow();     // null
    virtual void Relayout(int16_t code);     // nothing; -1 after start-up, 0 on moves
    virtual void FrameMoved();               // nothing
    virtual void WindowsClosed();            // nothing
    virtual void CreateFrame(int16_t mode);
    virtual void CreateInfoBar();
    void Destroy() override;                 // the caller frees the object (Free)
    virtual void SetTitle(const char* text);
    virtual void GetTitle(char* buffer);
    virtual int32_t HandleEvent(int32_t code, int32_t argument);
    virtual int16_t Save(int16_t mode);      // 0: saved
    virtual int16_t Open(int16_t mode);      // 0
    virtual int16_t IsModified();            // 0
    virtual int16_t Setup(int16_t mode, int32_t argument);  // 1: accepted
    virtual void Teardown();                 // nothing
    virtual void WindowNotify(O_Window* window, int16_t event);  // nothing

    // 1, or 0 when Setup refused (the frame is then destroyed, not freed).
    int16_t Init(int16_t mode, int32_t argument, int16_t create);
    // Gives the object's memory back; after Destroy.
    void Free();

    void AddWindow(O_Window* window);
    void RemoveWindow(O_Window* window);
    void BringToFront(O_Window* window);

    int16_t Close();
    int16_t ConfirmClose();
    int16_t AskSaveChanges();
    int16_t CloseFramed();

    void RebuildMenuBar();
    void MakeWindowMenu();
    void InitMenus();
    int16_t DispatchMenuCommand(uint16_t number, uint16_t position, int16_t flags);
    int16_t RouteInChain(uint16_t number, uint16_t position, int16_t flags);

    void SetSubtitle(const char* text);
    void GetSubtitle(char* buffer);
    int16_t IsUntitled() const { return untitled; }
    // The document windows mark a window untitled after a read that failed,
    // so that its next Save asks for a name; SetTitle clears the mark.
    void SetUntitled(int16_t flag) { untitled = flag; }

    void LinkToParent(O_DocFrame* parent);
    void UnlinkFromParent();
    O_DocFrame* Root() { return parent ? parent : this; }
    O_DocFrame* Parent() const { return parent; }
    O_MenuList* MenuList();
    O_PrintPort* PrinterPort();
    void PrintSetup();

    // Geometry.
    void ClientRect(Rect* out);
    void MoveClientTo(Point leftTop, int16_t right, int16_t bottom);
    void Park();
    void Unpark();
    int16_t IsParked() const { return parked; }
    void InfoBarRect(Rect* out);
    void GalleryRect(Rect* out);
    O_Window* InfoBar() const { return infoBar; }
    HWND FrameWindow() const { return frameWindow; }
    HWND MdiClient() const { return mdiClient; }
    O_Array* Windows() const { return windows; }
    O_WindowMenu* WindowMenu() const { return windowMenu; }
    int16_t IsBeingDestroyed() const { return beingDestroyed; }

    static void AdoptFrame(O_DocFrame* oldFrame, O_DocFrame* newFrame);

    // Window procedure helpers.
    void Created(HWND hwnd);
    void Moved();
    void DropFiles(WPARAM drop);

private:
    void ApplyCaption();
    void DestroyFramed(int32_t upTo);

    O_MenuList* menuList = nullptr;
    O_Array* windows = nullptr;
    O_DocFrame* parent = nullptr;
    O_Array* linked = nullptr;
    char title[256] = {};
    char subtitle[256] = {};
    int16_t untitled = 0;
    O_PrintPort* printPort = nullptr;
    int16_t beingDestroyed = 0;
    O_Window* infoBar = nullptr;
    O_WindowMenu* windowMenu = nullptr;
    HWND frameWindow = 0;
    HWND mdiClient = 0;
    int16_t reserved = 0;
    int16_t parked = 0;
    Rect savedRect = {0, 0, 0, 0};
};

// The frame last activated or created; the pending object of frame creation.
O_DocFrame* CurrentDocument();
void SetCurrentDocument(O_DocFrame* frame);
extern O_DocFrame* ApplicationDocument;
void SetApplicationDocument(O_DocFrame* frame);
// The root frame of the first document in DocumentList, or ApplicationDocument.
O_DocFrame* FrontDocument();
// Open modes of documents this file asks for.
constexpr int16_t OPEN_DOCUMENT_EMPTY = 7;
// A document opened in the mode, without a file; an empty document window.
void OpenDocumentAs(int16_t ignored, int16_t mode);
void NewDocumentWindow();

// Untitled numbering: -1 titles every frame "Untitled".
extern int16_t UntitledCounter;

// The menu bar of the active window's frame rebuilt (of the front frame,
// told it was activated, when no window is active).
void RebuildActiveMenuBar();

LRESULT DOCUMENTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
