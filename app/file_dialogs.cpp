// File streams pick their files in the common Open and Save As dialogs. The
// chosen path is taken whole: a name or extension that does not fit the
// stream's fields makes the dialog ask again, never a cut name that would
// reach another file.
#include "app/file_dialogs.h"

#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/file_stream.h"
#include "app/file_stream_internal.h"
#include "app/queries.h"
#include "core/services.h"
#include "platform/commdlg.h"
#include "platform/user.h"
#include "raster/port_services.h"

int16_t NewPressed = 0;

namespace {

// Flags of the Save dialog: overwrite prompt, path and file must exist, no
// read-only return. The layer's Save dialog does not hold new names to
// "file must exist", so Save As can make a file.
constexpr DWORD SAVE_FLAGS = 0x9802;
constexpr DWORD OPEN_FLAGS = 0x1800 | OFN_ENABLEHOOK;

// The filter text as the dialog wants it: every '|' a zero, one more zero at
// the end. Works on a copy, so the stream's own text serves its next dialog.
std::vector<char> DialogFilter(const O_Array* list, int32_t length) {
    std::vector<char> out;
    const char* text = list ? static_cast<const char*>(list->Data()) : nullptr;
    int32_t available = list && list->Count() > 0 ? list->Count() - 1 : 0;
    if (length < 0 || length > available) length = available;
    for (int32_t i = 0; i < length && text[i]; ++i) out.push_back(text[i] == '|' ? '\0' : text[i]);
    out.push_back(0);
    out.push_back(0);
    return out;
}

void CentreOnScreen(HWND dialog) {
    Rect screen;
    GetScreenRect(&screen);
    RECT r;
    GetWindowRect(dialog, &r);
    int32_t w = r.right - r.left, h = r.bottom - r.top;
    // Halving by a shift: a dialog larger than the screen floors to the left.
    int32_t x = (int32_t(screen.right - screen.left) - w) >> 1;
    int32_t y = (int32_t(screen.bottom - screen.top) - h) >> 1;
    SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void AddNewButton(HWND dialog) {
    HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    if (!ok || !cancel) return;
    RECT okRect, cancelRect;
    GetWindowRect(ok, &okRect);
    GetWindowRect(cancel, &cancelRect);
    // One more step of the OK-to-Cancel spacing, below Cancel.
    POINT at{okRect.left, int16_t(cancelRect.top + (cancelRect.top - okRect.top))};
    ScreenToClient(dialog, &at);
    HWND button = CreateWindowEx(DWORD(GetWindowLong(cancel, GWL_EXSTYLE)), "BUTTON", "New",
                                 DWORD(GetWindowLong(cancel, GWL_STYLE)), at.x, at.y,
                                 cancelRect.right - cancelRect.left, cancelRect.bottom - cancelRect.top, dialog,
                                 HMENU(NEW_BUTTON_ID), 0, nullptr);
    if (!button) return;
    SetWindowPos(button, cancel, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(button, WM_SETFONT, WPARAM(SendMessage(cancel, WM_GETFONT, 0, 0)), 0);
}

}  // namespace

UINT OFNHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        AddNewButton(dialog);
        NewPressed = 0;
        CentreOnScreen(dialog);
        return 0;
    }
    if (message == WM_COMMAND && wParam == NEW_BUTTON_ID) {
        char text[33] = {};
        GetWindowText(HWND(LOWORD(DWORD(lParam))), text, sizeof text);
        if (std::strcmp(text, "New") != 0) return 0;
        if (HIWORD(DWORD(lParam)) == BN_CLICKED) {
            NewPressed = 1;
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 1);
        }
        return 1;
    }
    return 0;
}

UINT OFPOSITIONHOOKPROC(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) CentreOnScreen(dialog);
    return 0;
}

void O_FileStream::SetDialog(int16_t mode, const char* title) {
    dialogMode = mode;
    if (title && !file_text::CopyBounded(dialogTitle, title, sizeof dialogTitle)) dialogTitle[0] = 0;
    if (mode >= 1 && mode <= 3) SetMode(STREAM_WRITE);
    else if (mode == 4 || mode == 5 || mode == 8 || mode == 9) SetMode(STREAM_READ);
}

// Directory up to the name's offset, name up to the last dot, extension
// after it; false (nothing changed) when a part does not fit.
bool O_FileStream::TakeChoice(const char* path, uint16_t fileOffset, uint16_t extensionOffset) {
    size_t length = std::strlen(path);
    if (fileOffset > length) return false;
    bool hasExt = extensionOffset > fileOffset && extensionOffset < length && path[extensionOffset - 1] == '.';
    size_t nameEnd = hasExt ? size_t(extensionOffset - 1) : length;
    const char* ext = hasExt ? path + extensionOffset : "";
    if (size_t(fileOffset) + 1 > sizeof directory || nameEnd - fileOffset + 1 > sizeof name ||
        std::strlen(ext) + 1 > sizeof extension || nameEnd == fileOffset)
        return false;
    std::memcpy(directory, path, fileOffset);
    directory[fileOffset] = 0;
    std::memcpy(name, path + fileOffset, nameEnd - fileOffset);
    name[nameEnd - fileOffset] = 0;
    std::strcpy(extension, ext);
    flags = int16_t(hasExt ? (flags | 1) : (flags & ~1));
    flags |= 2;
    return true;
}

int16_t O_FileStream::RunFileDialog(bool save) {
    SetCursorShape(CURSOR_ARROW);
    std::vector<char> filter = DialogFilter(filterList, save ? firstFilterLength : INT32_MAX);
    char fileBuffer[FILE_PATH_SIZE];
    // The dialog asks again for a choice the fields cannot hold; a dialog
    // that answers the same every time still ends.
    for (int asks = 0; asks < 100; ++asks) {
        if (save && (flags & 2))
            std::snprintf(fileBuffer, sizeof fileBuffer, (flags & 1) && extension[0] ? "%s.%s" : "%s", name,
                          extension);
        else
            std::snprintf(fileBuffer, sizeof fileBuffer, "*.%s", defaultExtension[0] ? defaultExtension : "*");
        OPENFILENAME ofn;
        std::memset(&ofn, 0, sizeof ofn);
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = FrameWindowHandle();
        ofn.lpstrFilter = filter.data();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = fileBuffer;
        ofn.nMaxFile = sizeof fileBuffer;
        ofn.lpstrFileTitle = titleBuffer;
        ofn.nMaxFileTitle = sizeof titleBuffer;
        ofn.lpstrInitialDir = directory[0] ? directory : nullptr;
        ofn.lpstrTitle = dialogTitle;
        ofn.lpstrDefExt = defaultExtension;
        BOOL chosen;
        if (save) {
            ofn.Flags = SAVE_FLAGS;
            chosen = GetSaveFileName(&ofn);
        } else {
            ofn.Flags = OPEN_FLAGS;
            ofn.lpfnHook = offerNew ? OFNHOOKPROC : OFPOSITIONHOOKPROC;
            // Only a click on New sets the flag: a dialog that fails early
            // never reads as "New".
            NewPressed = 0;
            chosen = GetOpenFileName(&ofn);
            if (offerNew && NewPressed) return 1;
            offerNew = 0;
        }
        if (!chosen) return 1;
        int16_t confirmed = nameConfirmed;
        if (!TakeChoice(fileBuffer, ofn.nFileOffset, ofn.nFileExtension)) continue;  // ask again
        nameConfirmed = confirmed;  // confirmed only when the file is closed
        if (!save && extension[0] && typeCode == 0) typeCode = file_text::CodeFromText(extension);
        return 0;
    }
    return 1;
}

int16_t O_FileStream::RunDialog() {
    if (open) {
        ShowAlert("File problem! File already open!");
        return 1;
    }
    if (flags & 1) std::snprintf(titleBuffer, sizeof titleBuffer, "%.*s.%s", 59, name, extension);
    if (!nameConfirmed) {
        if (dialogMode == 1) dialogMode = 2;
        if (dialogMode == 4) dialogMode = 5;
    }
    switch (dialogMode) {
    case 2:
    case 3: return RunFileDialog(true);
    case 5: return RunFileDialog(false);
    case 4:
    case 8:
    case 9:
    case 10:
        if (extension[0] && typeCode == 0) typeCode = file_text::CodeFromText(extension);
        return 0;
    default: return 0;
    }
}
