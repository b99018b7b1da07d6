// The file and colour dialogs.
#include "platform/commdlg.h"

#include "platform/kernel.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/window_internal.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// When set, it replaces the dialogs: it gets "open", "save", "color" or "print" and the caller's
// structure, and its return value becomes the dialog's result.
std::function<BOOL(const char*, void*)> g_answer;
// Cleared at the start of each dialog call, so it describes the latest one. A cancelled dialog
// returns FALSE and leaves it 0, which is how a caller tells cancelling from failure.
DWORD g_error = 0;

constexpr char FILE_DIALOG_CLASS[] = "#32770:File";
constexpr char COLOR_DIALOG_CLASS[] = "#32770:Color";
constexpr char PRINT_DIALOG_CLASS[] = "#32770:Print";

// ---- Names and patterns ----------------------------------------------------------

bool Match(const char* pattern, const char* name) {
    // Compares without regard to case. A star tries the rest of the pattern at each position of
    // the name, its end included. For "*.TLV" and "my.house.tlv" the attempt at the first dot
    // fails on the h, and the one at the second dot succeeds.
    for (; *pattern; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* n = name;; ++n) {
                if (Match(pattern + 1, n)) return true;
                if (!*n) return false;
            }
        }
        // Tested before the question mark, which therefore needs a character to stand for.
        if (!*name) return false;
        if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                                   std::tolower(static_cast<unsigned char>(*name)))
            return false;
    }
    // The pattern must cover the whole name, not just its beginning.
    return *name == 0;
}

// "*.TLV;*.AML" against a name; "*.*" also takes names without a dot.
bool MatchAny(const std::string& patterns, const std::string& name) {
    size_t at = 0;
    // The bound includes the end of the string, so an empty list is still tried once, as an empty
    // pattern that matches only an empty name. "*.TLV;*.AML" is cut at 5 and continues at 6.
    while (at <= patterns.size()) {
        size_t end = patterns.find(';', at);
        std::string p = patterns.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Filters written as "Name (*.X)| *.X|" carry blanks around the pattern.
        size_t first = p.find_first_not_of(' '), last = p.find_last_not_of(' ');
        p = first == std::string::npos ? std::string() : p.substr(first, last - first + 1);
        if (p == "*.*" || Match(p.c_str(), name.c_str())) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string JoinDir(const std::string& dir, const std::string& name) {
    // A root such as "C:\" already ends in a backslash and must not get a second one.
    if (dir.empty()) return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

bool IsDirectory(const std::string& platform) {
    char host[4096];
    struct stat st;
    // A path that cannot be mapped or examined counts as no directory. The mapping must succeed
    // before stat may read host.
    return MapPathToHost(platform.c_str(), host, sizeof host) && stat(host, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& platform) {
    char host[4096];
    struct stat st;
    return MapPathToHost(platform.c_str(), host, sizeof host) && stat(host, &st) == 0;
}

// Goes to the host's form and back, so the result is spelled the way the path mapping spells it.
// If either step fails the path comes back unchanged, so callers get a usable string and no error.
std::string Canonical(const std::string& platform) {
    char host[4096], back[4096];
    if (!MapPathToHost(platform.c_str(), host, sizeof host)) return platform;
    if (!HostToPlatformPath(host, back, sizeof back)) return platform;
    return back;
}

// ---- The file dialog ------------------------------------------------------------

struct FileDialog {
    // One of these lives on the stack of RunFileDialog for as long as the dialog runs. The window
    // procedure writes done and result, and the modal loop ends when it sees done.
    OPENFILENAME* ofn;
    bool save;
    std::string dir;      // platform form
    std::string pattern;  // of the chosen filter
    std::vector<std::pair<std::string, std::string>> filters;
    bool done;
    BOOL result;
    bool hooked;  // the hook hears messages from WM_INITDIALOG on
};

// The window procedure finds its state here. RunFileDialog saves the previous value and puts it
// back, so a dialog opened from within another leaves the outer one's state in place.
FileDialog* g_dialog = nullptr;

// The name field shows text, all of it selected, so that typing replaces it.
void ShowName(HWND dlg, const std::string& text) {
    HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
    // Empty text leaves the field as it is and only selects it, which is how a refused name stays
    // visible for correction.
    if (!text.empty()) SetWindowText(edit, text.c_str());
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

HWND Item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

// Rebuilds both lists from dir and pattern, so it must be called after either changes. If the
// folder cannot be mapped or opened, the lists stay empty but the folder's name is still shown.
void FillLists(HWND dlg, FileDialog* d) {
    HWND files = Item(dlg, IDC_FILE_LIST), dirs = Item(dlg, IDC_DIR_LIST);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    SetWindowText(Item(dlg, IDC_DIR_TEXT), d->dir.c_str());
    char host[4096];
    if (!MapPathToHost(d->dir.c_str(), host, sizeof host)) return;
    std::vector<std::string> fileNames, dirNames;
    if (DIR* dp = opendir(host)) {
        while (dirent* e = readdir(dp)) {
            std::string n = e->d_name;
            if (n == ".") continue;
            std::string full = std::string(host) + "/" + n;
            struct stat st;
            // Entries that cannot be examined, such as links to nothing, are left out.
            if (stat(full.c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                // The host's root has no parent worth offering, so ".." is dropped there.
                if (n != ".." || std::strcmp(host, "/") != 0) dirNames.push_back(n);
            } else if (MatchAny(d->pattern, n)) {
                fileNames.push_back(n);
            }
        }
        closedir(dp);
    }
    auto blind = [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; };
    std::sort(fileNames.begin(), fileNames.end(), blind);
    std::sort(dirNames.begin(), dirNames.end(), blind);
    for (const std::string& n : fileNames) SendMessage(files, LB_ADDSTRING, 0, LPARAM(n.c_str()));
    // The brackets mark folders for the user; the double-click handler in FileDialogProc strips
    // them again.
    for (const std::string& n : dirNames) SendMessage(dirs, LB_ADDSTRING, 0, LPARAM(("[" + n + "]").c_str()));
}

// Reports the problem and leaves the dialog open. It reads g_dialog for the title, so it may only
// be called while a file dialog runs.
void Refuse(HWND dlg, const std::string& text) {
    MessageBox(dlg, text.c_str(), g_dialog->save ? "Save As" : "Open", MB_OK | MB_ICONEXCLAMATION);
    ShowName(dlg, "");
}

// OK: a pattern filters, a folder is entered, a name ends the dialog.
void Accept(HWND dlg, FileDialog* d) {
    char text[260];
    GetWindowText(Item(dlg, IDC_FILE_NAME), text, sizeof text);
    std::string name = text;
    // OK with an empty field does nothing and the dialog stays open.
    if (name.empty()) return;
    bool absolute = name.size() >= 2 && (name[1] == ':' || name[0] == '\\' || name[0] == '/');
    std::string path = absolute ? name : JoinDir(d->dir, name);
    if (HasWildcard(name)) {
        // "C:\HOUSES\*.TLV" is cut at 9: the folder becomes "C:\HOUSES" and the pattern "*.TLV".
        // Without any separator, cut + 1 wraps round to 0 and the whole text is the pattern.
        size_t cut = path.find_last_of("\\/");
        d->dir = Canonical(path.substr(0, cut == std::string::npos ? 0 : cut));
        d->pattern = path.substr(cut + 1);
        FillLists(dlg, d);
        ShowName(dlg, d->pattern);
        return;
    }
    if (IsDirectory(path)) {
        d->dir = Canonical(path);
        FillLists(dlg, d);
        ShowName(dlg, d->pattern);
        return;
    }
    OPENFILENAME* ofn = d->ofn;
    size_t slash = path.find_last_of("\\/");
    // When there is no separator, slash + 1 wraps round to 0 and base is the whole path.
    std::string base = path.substr(slash + 1);
    // The default extension is added only to a name without a dot: with "TLV", "house" becomes
    // "house.TLV" while "my.house" stays. Path and base must change together, since the checks
    // below use both.
    if (base.find('.') == std::string::npos && ofn->lpstrDefExt && *ofn->lpstrDefExt)
        path += std::string(".") + ofn->lpstrDefExt, base += std::string(".") + ofn->lpstrDefExt;
    // A name directly under a leading separator gives an empty folder, which the next check takes
    // as the root of C:.
    std::string folder = slash == std::string::npos ? d->dir : path.substr(0, slash);
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !IsDirectory(folder.empty() ? "C:\\" : folder)) {
        Refuse(dlg, base + "\nPath does not exist.\nPlease verify the correct path was given.");
        return;
    }
    // A name the program's buffers cannot hold is refused, never cut (a cut
    // name reaches another file): the user is asked again.
    if ((ofn->lpstrFileTitle && base.size() + 1 > ofn->nMaxFileTitle) ||
        (ofn->lpstrFile && Canonical(path).size() + 1 > ofn->nMaxFile)) {
        Refuse(dlg, base + "\nThe file name is too long.");
        return;
    }
    bool exists = Exists(path);
    if (!d->save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
        Refuse(dlg, base + "\nFile not found.\nPlease verify the correct filename was given.");
        return;
    }
    // This question comes after the other checks, so the user is not asked to replace a file whose
    // name would then be refused.
    if (d->save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists) {
        if (MessageBox(dlg, (base + " already exists.\nDo you want to replace it?").c_str(), "Save As",
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
            ShowName(dlg, "");
            return;
        }
    }
    path = Canonical(path);
    slash = path.find_last_of('\\');
    // A null lpstrFile passes the length check above and ends here: the dialog closes with FALSE
    // and an error code, since there is nowhere to put the name.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
        g_error = FNERR_BUFFERTOOSMALL;
        d->done = true;
        d->result = FALSE;
        return;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    // Offsets count from the start of the full path. In "C:\HOUSES\my.house.tlv" the last
    // backslash is at 9, so the name starts at 10.
    ofn->nFileOffset = WORD(slash + 1);
    // The extension follows the last dot: "my.house.tlv" is my.house + tlv.
    size_t dot = path.rfind('.');
    // In the same path the last dot is at 18, so the extension starts at 19. A dot in a folder's
    // name does not count; without an extension the offset points at the terminating zero.
    ofn->nFileExtension = WORD(dot == std::string::npos || dot < slash + 1 ? path.size() : dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(slash + 1);
        if (title.size() + 1 > ofn->nMaxFileTitle) title.clear();  // checked above; never cut
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    d->done = true;
    d->result = TRUE;
}

LRESULT FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FileDialog* d = g_dialog;
    // The hook sees each message before the dialog does, and a non-zero answer ends its handling.
    // It hears nothing until RunFileDialog sets hooked.
    if (d && d->hooked && (d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook && message != WM_NCDESTROY) {
        if (d->ofn->lpfnHook(hwnd, message, wParam, lParam)) return 0;
    }
    if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND: {
        // The control's id arrives in wParam and its notification code in the high word of lParam.
        WORD code = HIWORD(DWORD(lParam));
        switch (wParam) {
        case IDOK: Accept(hwnd, d); return 0;
        case IDCANCEL:
            d->done = true;
            d->result = FALSE;
            return 0;
        case IDC_FILE_LIST: {
            HWND list = Item(hwnd, IDC_FILE_LIST);
            int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
            if (sel < 0) return 0;
            char name[260];
            SendMessage(list, LB_GETTEXT, WPARAM(sel), LPARAM(name));
            // A single click only copies the name into the field; a double click also accepts it,
            // through the same checks as a typed name.
            SetWindowText(Item(hwnd, IDC_FILE_NAME), name);
            if (code == LBN_DBLCLK) Accept(hwnd, d);
            return 0;
        }
        case IDC_DIR_LIST:
            if (code == LBN_DBLCLK) {
                HWND list = Item(hwnd, IDC_DIR_LIST);
                int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
                char name[260];
                // The message returns the text's length; anything under 2 cannot hold both
                // brackets.
                if (sel < 0 || SendMessage(list, LB_GETTEXT, WPARAM(sel), LPARAM(name)) < 2) return 0;
                // "[SAVES]" has 7 characters: skipping the first and taking 5 leaves "SAVES".
                std::string n(name + 1, std::strlen(name) - 2);
                d->dir = Canonical(JoinDir(d->dir, n));
                FillLists(hwnd, d);
            }
            return 0;
        case IDC_FILE_TYPES:
            // Reacts only to a confirmed choice, so moving through the open list does not reread
            // the folder.
            if (code == CBN_SELENDOK) {
                int sel = int(SendMessage(Item(hwnd, IDC_FILE_TYPES), CB_GETCURSEL, 0, 0));
                if (sel >= 0 && size_t(sel) < d->filters.size()) {
                    d->pattern = d->filters[size_t(sel)].second;
                    // The caller's filter index counts from 1, the list's from 0.
                    d->ofn->nFilterIndex = DWORD(sel + 1);
                    SetWindowText(Item(hwnd, IDC_FILE_NAME), d->pattern.c_str());
                    FillLists(hwnd, d);
                }
            }
            return 0;
        default: return 0;
        }
    }
    case WM_CLOSE:
        d->done = true;
        d->result = FALSE;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterDialogClass(const char* name, WNDPROC proc) {
    WNDCLASS wc{};
    // A class that is already registered is kept, so this can run before each dialog.
    if (GetClassInfo(0, name, &wc)) return;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

// Runs a dialog window modally over its owner until done says so.
template <class F>
void RunModal(HWND dlg, HWND owner, F&& done) {
    user::CancelModes();
    // Remembers whether the owner was enabled, so that one disabled by someone else stays disabled
    // afterwards.
    bool enabled = owner && IsWindowEnabled(owner);
    if (enabled) EnableWindow(owner, FALSE);
    ShowWindow(dlg, SW_SHOW);
    MSG msg;
    user::IdleWatch watch;
    // The window procedure makes done true while a message is dispatched. The IsWindow test ends
    // the loop if the window was destroyed some other way.
    while (!done() && IsWindow(dlg)) {
        // The owner hears that the dialog waits.
        if (watch.Due()) {
            if (owner && IsWindow(owner)) SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, LPARAM(dlg));
            continue;
        }
        if (!GetMessage(&msg, 0, 0, 0)) {
            // WM_QUIT is meant for the program's main loop, so it is posted again with its exit
            // code. The dialog then ends with its result still FALSE.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // Handles the dialog keys, such as Tab, Enter and Esc; messages it used must not be
        // dispatched again.
        if (IsDialogMessage(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The owner is enabled before the callers destroy the dialog, so that it can take the
    // activation back.
    if (enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    g_error = 0;
    // A structure shorter by one pointer is still accepted; a smaller one is refused before its
    // other fields are read.
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME) - sizeof(LPCSTR)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Answered before any window is made, but after the structure check, so bad calls still fail.
    if (g_answer) return g_answer(save ? "save" : "open", ofn);
    user::EnsureUser();
    RegisterDialogClass(FILE_DIALOG_CLASS, FileDialogProc);
    FileDialog d{ofn, save, "", "*.*", {}, false, FALSE, false};
    // The filter is a row of zero-terminated pairs, label then pattern, ended by an empty string.
    // A last label without a pattern gets "*.*".
    for (const char* f = ofn->lpstrFilter; f && *f;) {
        std::string label = f;
        f += label.size() + 1;
        std::string pattern = *f ? f : "*.*";
        if (*f) f += pattern.size() + 1;
        d.filters.push_back({label, pattern});
    }
    // Index 0 means the first filter, as 1 does. One past the end keeps "*.*" as the pattern,
    // while the type list below shows its first entry.
    size_t index = ofn->nFilterIndex ? ofn->nFilterIndex - 1 : 0;
    if (index < d.filters.size()) d.pattern = d.filters[index].second;
    char cwd[4096];
    // The caller's folder wins; otherwise the process's current directory is used. If neither can
    // be had, dir stays empty.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) d.dir = Canonical(ofn->lpstrInitialDir);
    else if (getcwd(cwd, sizeof cwd)) {
        char plat[4096];
        if (HostToPlatformPath(cwd, plat, sizeof plat)) d.dir = plat;
    }
    std::string initial = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : d.pattern;
    FileDialog* outer = g_dialog;
    // Set before the window exists, because creating it already sends messages to FileDialogProc.
    g_dialog = &d;
    int w = 420, h = 260;
    RECT outerRect{0, 0, int16_t(w), int16_t(h)};
    // 420 x 260 is the client area the controls are laid out in; the frame and caption are added
    // around it.
    AdjustWindowRectEx(&outerRect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    int ow = outerRect.right - outerRect.left, oh = outerRect.bottom - outerRect.top;
    HWND dlg = CreateWindowEx(WS_EX_DLGMODALFRAME, FILE_DIALOG_CLASS,
                              ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open"),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, (GetSystemMetrics(SM_CXSCREEN) - ow) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - oh) / 2, ow, oh, ofn->hwndOwner, 0, 0, nullptr);
    if (!dlg) {
        g_dialog = outer;
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    auto add = [&](const char* cls, const char* text, DWORD style, int id, int x, int y, int cw, int ch) {
        return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cw, ch, dlg, HMENU(id), 0, nullptr);
    };
    add("STATIC", "File &Name:", 0, 1090, 10, 8, 180, 16);
    add("EDIT", initial.c_str(), WS_BORDER | WS_TABSTOP | WS_GROUP, IDC_FILE_NAME, 10, 26, 180, 20);
    add("LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, IDC_FILE_LIST, 10, 50, 180, 130);
    add("STATIC", "&Directories:", 0, 1089, 200, 8, 120, 16);
    add("STATIC", d.dir.c_str(), 0, IDC_DIR_TEXT, 200, 26, 120, 20);
    add("LISTBOX", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, IDC_DIR_LIST, 200, 50, 120, 130);
    add("STATIC", save ? "Save File as &Type:" : "List Files of &Type:", 0, 1089, 10, 188, 180, 16);
    HWND types = add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP, IDC_FILE_TYPES, 10, 206, 180, 20);
    add("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 340, 26, 70, 24);
    add("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 340, 56, 70, 24);
    // The box is not sorted, so its row numbers match filters, as the handler of IDC_FILE_TYPES
    // needs.
    for (const auto& f : d.filters) SendMessage(types, CB_ADDSTRING, 0, LPARAM(f.first.c_str()));
    SendMessage(types, CB_SETCURSEL, WPARAM(index < d.filters.size() ? index : 0), 0);
    // Needs the lists and the folder text created above, since it finds them by id.
    FillLists(dlg, &d);
    SetFocus(GetDlgItem(dlg, IDC_FILE_NAME));
    SendMessage(GetDlgItem(dlg, IDC_FILE_NAME), EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) {
        // Set only now, so that WM_INITDIALOG is the first message the hook gets, with all the
        // controls in place and the caller's structure in lParam.
        d.hooked = true;
        ofn->lpfnHook(dlg, WM_INITDIALOG, 0, LPARAM(ofn));
    }
    RunModal(dlg, ofn->hwndOwner, [&] { return d.done; });
    if (IsWindow(dlg)) DestroyWindow(dlg);
    // Restored after the window is destroyed, because the destruction still sends messages that
    // use this dialog's state.
    g_dialog = outer;
    return d.result;
}

// ---- The colour dialog ------------------------------------------------------------

struct ColorDialog {
    CHOOSECOLOR* cc;
    // Index of the chosen colour, or -1 for none; OK then leaves the caller's rgbResult as it was.
    int sel;
    bool done;
    BOOL result;
};
ColorDialog* g_color = nullptr;

// The index must be 0 to 47; it is not checked.
COLORREF BasicColour(int i) {
    static const COLORREF table[48] = {
        RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255), RGB(0, 128, 255),
        RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
        RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),
        RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
        RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
        RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
        RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),    RGB(0, 0, 0),       RGB(128, 128, 0),
        RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};
    return table[i];
}

// Eight swatches to a row, each 22 x 18 with 4 pixels between them. Number 10 is column 2 of row
// 1: left 62, top 32, right 84, bottom 50. Painting and clicking both use this, so they agree.
RECT Swatch(int i) {
    int col = i % 8, row = i / 8;
    return RECT{int16_t(10 + col * 26), int16_t(10 + row * 22), int16_t(10 + col * 26 + 22), int16_t(10 + row * 22 + 18)};
}

LRESULT ColorDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ColorDialog* d = g_color;
    if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        for (int i = 0; i < 48; ++i) {
            RECT r = Swatch(i);
            HBRUSH b = CreateSolidBrush(BasicColour(i));
            FillRect(dc, &r, b);
            DeleteObject(b);
            FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
            if (i == d->sel) {
                // The second frame lies 2 pixels outside the swatch, within the gap between
                // neighbours.
                InflateRect(&r, 2, 2);
                FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The casts keep the sign of coordinates left of or above the client area.
        POINT p{int16_t(LOWORD(DWORD(lParam))), int16_t(HIWORD(DWORD(lParam)))};
        for (int i = 0; i < 48; ++i) {
            RECT r = Swatch(i);
            if (PtInRect(&r, p)) {
                d->sel = i;
                // The whole window is erased and redrawn, which also removes the outer frame of
                // the previous choice.
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The first click of the pair has already selected the swatch, so this only has to act as
        // OK.
        SendMessage(hwnd, WM_COMMAND, IDOK, 0);
        return 0;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            d->done = true;
            d->result = wParam == IDOK;
            if (wParam == IDOK && d->sel >= 0) d->cc->rgbResult = BasicColour(d->sel);
        }
        return 0;
    case WM_CLOSE:
        d->done = true;
        d->result = FALSE;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return g_error; }

// Passing an empty function brings the real dialogs back.
void AnswerCommonDialogs(std::function<BOOL(const char*, void*)> answer) { g_answer = std::move(answer); }

BOOL ChooseColor(CHOOSECOLOR* cc) {
    g_error = 0;
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLOR) - sizeof(LPCSTR)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (g_answer) return g_answer("color", cc);
    user::EnsureUser();
    WNDCLASS wc{};
    if (!GetClassInfo(0, COLOR_DIALOG_CLASS, &wc)) {
        // Without this style the window would get no WM_LBUTTONDBLCLK; RegisterDialogClass does
        // not set it, so the class is registered here.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ColorDialogProc;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = COLOR_DIALOG_CLASS;
        RegisterClass(&wc);
    }
    ColorDialog d{cc, -1, false, FALSE};
    // The high byte is ignored in the comparison. The last match wins: RGB(64, 0, 64) is in the
    // table at 38 and 46, and 46 is marked. A colour that is not in the table marks nothing.
    if (cc->Flags & CC_RGBINIT)
        for (int i = 0; i < 48; ++i)
            if (BasicColour(i) == (cc->rgbResult & 0xFFFFFF)) d.sel = i;
    ColorDialog* outer = g_color;
    g_color = &d;
    RECT r{0, 0, 228, 210};
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    int w = r.right - r.left, h = r.bottom - r.top;
    HWND dlg = CreateWindowEx(WS_EX_DLGMODALFRAME, COLOR_DIALOG_CLASS, "Color", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                              cc->hwndOwner, 0, 0, nullptr);
    if (!dlg) {
        g_color = outer;
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 176, 70, 24, dlg,
                 HMENU(IDOK), 0, nullptr);
    CreateWindow("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 120, 176, 70, 24, dlg, HMENU(IDCANCEL), 0,
                 nullptr);
    SetFocus(GetDlgItem(dlg, IDOK));
    RunModal(dlg, cc->hwndOwner, [&] { return d.done; });
    if (IsWindow(dlg)) DestroyWindow(dlg);
    g_color = outer;
    return d.result;
}

// ---- The Print dialog ---------------------------------------------------------------

namespace {

// Holds only how the dialog ended; the chosen printer is read from the list box afterwards.
struct PrintDialog {
    bool done;
    BOOL result;
};
PrintDialog* g_print = nullptr;

LRESULT PrintDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PrintDialog* d = g_print;
    if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        d->done = true;
        d->result = wParam == IDOK;
        return 0;
    }
    // A double click on a printer counts as OK.
    if (message == WM_COMMAND && wParam == IDC_PRINTER_LIST && HIWORD(DWORD(lParam)) == LBN_DBLCLK) {
        d->done = true;
        d->result = TRUE;
        return 0;
    }
    if (message == WM_CLOSE) {
        d->done = true;
        d->result = FALSE;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The printer the record names, else WIN.INI's default, as a list index.
int InitialPrinter(const PRINTDLG* pd, const std::vector<PrinterEntry>& printers) {
    std::string wanted;
    // If the names cannot be locked, the default printer is looked up instead. The device name
    // starts wDeviceOffset bytes into the block.
    if (auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd->hDevNames))) {
        wanted = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
        GlobalUnlock(pd->hDevNames);
    } else {
        char device[256];
        GetProfileString("windows", "device", "", device, sizeof device);
        // The entry reads name,driver,port, so "Laser,PSCRIPT,LPT1:" gives "Laser"; without a
        // comma the whole text is the name.
        wanted = std::string(device).substr(0, std::string(device).find(','));
    }
    for (size_t i = 0; i < printers.size(); ++i)
        if (strcasecmp(printers[i].name.c_str(), wanted.c_str()) == 0) return int(i);
    // An unknown name falls back to the first printer. The caller has made sure that the list is
    // not empty.
    return 0;
}

}  // namespace

BOOL PrintDlg(PRINTDLG* pd) {
    g_error = 0;
    if (!pd) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // Comes before the printers are listed, so prepared answers work on a machine without any.
    if (g_answer) return g_answer("print", pd);
    std::vector<PrinterEntry> printers = ListPrinters();
    if (printers.empty()) {
        g_error = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    user::EnsureUser();
    RegisterDialogClass(PRINT_DIALOG_CLASS, PrintDialogProc);
    bool setup = (pd->Flags & PD_PRINTSETUP) != 0;
    int w = 320, h = 170;
    RECT outerRect{0, 0, int16_t(w), int16_t(h)};
    AdjustWindowRectEx(&outerRect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
    int ow = outerRect.right - outerRect.left, oh = outerRect.bottom - outerRect.top;
    HWND dlg = CreateWindowEx(WS_EX_DLGMODALFRAME, PRINT_DIALOG_CLASS, setup ? "Print Setup" : "Print",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, (GetSystemMetrics(SM_CXSCREEN) - ow) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - oh) / 2, ow, oh, pd->hwndOwner, 0, 0, nullptr);
    if (!dlg) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    PrintDialog d{false, FALSE};
    PrintDialog* outer = g_print;
    // Set after the window is created: until then its messages do not reach this dialog's state.
    g_print = &d;
    CreateWindow("STATIC", "&Printer:", WS_CHILD | WS_VISIBLE, 10, 8, 200, 16, dlg, HMENU(1093), 0, nullptr);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY,
                             10, 26, 220, 130, dlg, HMENU(IDC_PRINTER_LIST), 0, nullptr);
    CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 240, 26, 70, 24,
                 dlg, HMENU(IDOK), 0, nullptr);
    CreateWindow("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 240, 56, 70, 24, dlg,
                 HMENU(IDCANCEL), 0, nullptr);
    // The list box is not sorted, so a row's number is also the printer's index in printers.
    for (const PrinterEntry& p : printers)
        SendMessage(list, LB_ADDSTRING, 0, LPARAM((p.name + " on " + p.port).c_str()));
    SendMessage(list, LB_SETCURSEL, WPARAM(InitialPrinter(pd, printers)), 0);
    SetFocus(list);
    RunModal(dlg, pd->hwndOwner, [&] { return d.done; });
    // Read before the window is destroyed, since the list box goes with it.
    int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (IsWindow(dlg)) DestroyWindow(dlg);
    g_print = outer;
    if (!d.result || sel < 0 || size_t(sel) >= printers.size()) return FALSE;
    const PrinterEntry& chosen = printers[size_t(sel)];
    char device[256];
    GetProfileString("windows", "device", "", device, sizeof device);
    bool isDefault = strcasecmp(std::string(device).substr(0, std::string(device).find(',')).c_str(),
                                chosen.name.c_str()) == 0;
    // The new block is made before the old one is freed, so a failure leaves the caller's handle
    // valid.
    HGLOBAL names = MakeDevNames(chosen.driver.c_str(), chosen.name.c_str(), chosen.port.c_str(), isDefault);
    if (!names) {
        g_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = names;
    // Cleared first, so no old handle remains when neither flag is set. If both are, the full
    // device context wins over the information context.
    pd->hDC = 0;
    if (pd->Flags & PD_RETURNDC)
        pd->hDC = CreateDC(chosen.driver.c_str(), chosen.name.c_str(), chosen.port.c_str(), nullptr);
    else if (pd->Flags & PD_RETURNIC)
        pd->hDC = CreateIC(chosen.driver.c_str(), chosen.name.c_str(), chosen.port.c_str(), nullptr);
    return TRUE;
}
