// The layer's common dialogs: Open, Save As, Color and Print, built from its
// own controls, with the structures and flags the program passes. Tests can
// answer the next dialog without showing it.
#pragma once

#include "platform/types.h"

#include <functional>

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;        // pairs of zero-ended strings, a zero after the last
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;        // 1-based
    LPSTR lpstrFile;           // in: initial name or pattern; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;      // out: the name with its extension
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;          // out: where the name starts in lpstrFile
    WORD nFileExtension;       // out: where the extension starts (after the dot)
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;

// Control ids of the file dialogs, for hooks that look for them.
constexpr int IDC_FILE_NAME = 1152;
constexpr int IDC_FILE_LIST = 1120;
constexpr int IDC_DIR_LIST = 1121;
constexpr int IDC_DIR_TEXT = 1088;
constexpr int IDC_FILE_TYPES = 1136;
constexpr int IDC_PRINTER_LIST = 1139;

// TRUE when a file was chosen; FALSE for cancel or failure
// (CommDlgExtendedError tells which: 0 cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 entries
    DWORD Flags;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
constexpr DWORD CC_SHOWHELP = 0x0008;
constexpr DWORD CC_ENABLEHOOK = 0x0010;
BOOL ChooseColor(CHOOSECOLOR* cc);

// The Print and Print Setup dialogs. The structure keeps its Win16 layout
// (lStructSize 52 there): the layer does not check the size. The chosen
// printer comes back in hDevNames (a DEVNAMES block, platform/print.h) and,
// with PD_RETURNDC or PD_RETURNIC, as a DC in hDC.
using LPPRINTHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPPRINTHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
// TRUE when a printer was chosen; FALSE for cancel (CommDlgExtendedError 0)
// or failure (no printers: PDERR_NODEFAULTPRN).
BOOL PrintDlg(PRINTDLG* pd);

// What the next dialog does instead of showing itself: kind is "open",
// "save", "color" or "print", data the structure passed; the answer is the dialog's
// result after the handler has filled the structure. Null: show dialogs.
void AnswerCommonDialogs(std::function<BOOL(const char* kind, void* data)> answer);
