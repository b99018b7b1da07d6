// The layer's USER: window classes, windows, the message queue, painting,
// input state, non-client areas, MDI, menus, controls, carets, cursors and
// message boxes. Message numbers, styles and codes are the platform's.
//
// Coordinates are 16-bit as the platform's; the screen is the desktop
// framebuffer of the GDI half. Window and class extra bytes hold
// pointer-sized values: every 4-byte slot of the extra bytes is one LPARAM,
// so the program's "far pointer in the extra long" keeps working.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using HACCEL = HANDLE;

// ---- Messages ------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
// wParam is one of the SIZE_ codes below; lParam packs the new client width in its low word and
// the height in its high word.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_QUERYOPEN = 0x0013;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
// One message serves all control kinds, with the kind in the high word of lParam; the answer is a
// brush handle for the control's background.
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
// Comes before WM_CREATE although its number is higher: the numbers do not give the order of
// sending. Answering 0 here stops the creation.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
// With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS; with 0 it points to a single RECT. A
// handler must look at wParam before it casts.
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages run parallel to the client ones, 0x160 lower: WM_NCLBUTTONDOWN
// 0x00A1 against WM_LBUTTONDOWN 0x0201. Their wParam is a hit-test code, not MK_ flags, and lParam
// holds screen coordinates.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// Same value as WM_KEYDOWN. With WM_KEYLAST it makes a filter range for GetMessage and PeekMessage
// that takes keyboard messages and nothing else.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
// wParam of WM_ENTERIDLE: what waits.
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;
// Start of the client mouse range, 0x0200 to 0x0209. A filter on it leaves out the non-client
// mouse messages, which lie at 0x00A0 to 0x00A9, and WM_PARENTNOTIFY at 0x0210.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSELAST = 0x0209;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;
constexpr UINT WM_MDINEXT = 0x0224;
constexpr UINT WM_MDIMAXIMIZE = 0x0225;
constexpr UINT WM_MDITILE = 0x0226;
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
constexpr UINT WM_MDIGETACTIVE = 0x0229;
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
// Private messages start here, above the system messages listed before it; a program's own numbers
// are written as WM_USER + n so that they cannot collide with those.
constexpr UINT WM_USER = 0x0400;

// ---- Window styles ---------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// This bit and WS_CHILD tell the window kinds apart. WS_OVERLAPPED is 0, so style & WS_OVERLAPPED
// is 0 for every window; an overlapped window is recognised by both bits being clear.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME, so a nonzero style & WS_CAPTION does not prove a caption: a
// window with a plain border passes too. Compare the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. Dialog controls
// use the first reading, framed windows the second, so the bit alone does not tell which is meant.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. Neither WS_VISIBLE nor a scroll bar is in it, so a window created with this
// style alone still needs ShowWindow.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles are a separate word whose values overlap those of other flag sets. They go in
// through the exStyle parameter of CreateWindowEx and are reached later with GWL_EXSTYLE, not
// GWL_STYLE.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;

// ---- Class styles ------------------------------------------------------------
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// A class is known by lpszClassName; lpfnWndProc receives the messages of its windows unless a
// window's own procedure is replaced through GWL_WNDPROC.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Counted at 4 bytes a slot even where a pointer is 8 bytes wide: 8 here gives two
    // pointer-sized slots, at offsets 0 and 4.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // The + 1 keeps COLOR_SCROLLBAR, whose index is 0, apart from 0 for no brush: COLOR_WINDOW,
    // index 5, is stored as 6.
    HBRUSH hbrBackground;  // a brush, or a COLOR_ index + 1
    // May be a MAKEINTRESOURCE number in place of a string, so it must not be read as text before
    // that is ruled out.
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// WM_NCCREATE and WM_CREATE pass a pointer to this in lParam. Size and position stand in the
// reverse of CreateWindow's argument order, cy first and x last, so a positional initialiser
// written in argument order would swap them.
struct CREATESTRUCT {
    // The param argument of CreateWindow, handed through untouched; it is how a creator gets its
    // own data to the window procedure before the extra bytes are filled.
    void* lpCreateParams;
    HINSTANCE hInstance;
    // For a WS_CHILD window this is the child's id, not a menu handle, as with the menuOrId
    // argument.
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    DWORD style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// WM_GETMINMAXINFO passes this already filled with defaults, and the window procedure changes the
// fields it cares about. The maximised size and position are separate from the limits that hold
// while the user drags the frame.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// The lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Changes made during the first affect
// the move; x, y, cx and cy count only as far as the SWP_ bits in flags do not switch them off.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    UINT flags;
};

struct NCCALCSIZE_PARAMS {
    // On entry: the new window rectangle, the old window rectangle and the old client rectangle.
    // On return the first one holds the new client rectangle.
    RECT rgrc[3];
    WINDOWPOS* lppos;
};

// wParam has 16 bits and lParam is as wide as a pointer, so pointers have to travel in lParam.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    // The cursor position in screen coordinates when the message was posted, not where it is when
    // the message is handled.
    POINT pt;
};

// Filled by BeginPaint and given back to EndPaint, so it must stay alive and unchanged between the
// two.
struct PAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased by the painter, because WM_ERASEBKGND was
    // answered with 0.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// As an int16_t this is -32768, and it stays -32768 when widened to the int parameters of
// CreateWindow. A comparison there with the literal 0x8000, which is 32768, would fail.
constexpr int16_t CW_USEDEFAULT = int16_t(0x8000);

// ---- Show, position, activation -------------------------------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
// Why WM_SHOWWINDOW came (lParam) when not from ShowWindow itself.
constexpr LPARAM SW_PARENTCLOSING = 1;
// These two reasons share the values 1 and 3 with SW_SHOWNORMAL and SW_SHOWMAXIMIZED. They belong
// in the lParam of WM_SHOWWINDOW and are not commands for ShowWindow.
constexpr LPARAM SW_PARENTOPENING = 3;

// The SWP_NO flags switch steps off, so flags of 0 asks for moving, sizing, reordering and
// activating at once. To change the Z order alone, pass SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE,
// which is 0x0013.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// HWND is 16 bits and unsigned, so this is 65535 and not -1; comparing an HWND with the int -1
// would not match. These values stand in for a sibling in insertAfter and name no window.
constexpr HWND HWND_TOPMOST = 0xFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFE;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM WA_CLICKACTIVE = 2;

constexpr int MA_ACTIVATE = 1;
constexpr int MA_ACTIVATEANDEAT = 2;
constexpr int MA_NOACTIVATE = 3;

// WM_PARENTNOTIFY events are the creating, destroying and button messages.

// ---- Window words --------------------------------------------------------------
constexpr int GWL_WNDPROC = -4;
// Built-in fields have negative indexes, which keeps them apart from extra bytes at 0 and up. GWL_
// names go with GetWindowLong and SetWindowLong, GWW_ names with the word forms.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// Class indexes are a numbering of their own: GCW_HCURSOR and GWW_ID are both -12. Passing one to
// the other family of functions reads a different field without an error.
constexpr int GCW_HBRBACKGROUND = -10;
constexpr int GCW_HCURSOR = -12;
constexpr int GCW_HICON = -14;
constexpr int GCW_STYLE = -26;
// Needs the long forms: a WORD would cut the procedure's address to 16 bits.
constexpr int GCL_WNDPROC = -24;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ---- Hit tests ---------------------------------------------------------------------
constexpr int HTERROR = -2;
// A WM_NCHITTEST answer that passes the hit on to a window of the same task lying underneath.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTSIZE = 4;
constexpr int HTMENU = 5;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTMINBUTTON = 8;
constexpr int HTMAXBUTTON = 9;
// The eight sizing borders and corners are consecutive, 10 to 17, so a range test from HTLEFT to
// HTBOTTOMRIGHT finds a hit on them; HTBORDER, 18, is a border that does not size.
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;
constexpr int HTBORDER = 18;

// ---- System commands --------------------------------------------------------------
constexpr WPARAM SC_SIZE = 0xF000;
// The platform uses the low four bits of a WM_SYSCOMMAND wParam itself, so mask with 0xFFF0 before
// comparing: 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE. Own system menu ids need those four bits clear
// for the same reason.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_VSCROLL = 0xF070;
constexpr WPARAM SC_HSCROLL = 0xF080;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_MOUSEMENU = 0xF090;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_TASKLIST = 0xF130;

// ---- System metrics and colours ---------------------------------------------------
constexpr int SM_CXSCREEN = 0;
// The numbers have gaps, for example at 18 and 22, so they cannot be treated as a dense table from
// 0 to the last index.
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---- Mouse and keyboard -------------------------------------------------------------
constexpr WPARAM MK_LBUTTON = 0x0001;
// Flags that combine in the wParam of the client mouse messages: dragging with the left button and
// Shift held gives 0x0001 | 0x0004 = 0x0005.
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
// The Alt key. While it is held, keys arrive as WM_SYSKEYDOWN and WM_SYSKEYUP instead of the plain
// key messages.
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The other keypad digits follow in order, so digit n is VK_NUMPAD0 + n; 9 is 0x69, just below
// VK_MULTIPLY.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Function key n is VK_F1 + n - 1: F6 is 0x70 + 5 = 0x75.
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F6 = 0x75;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// Punctuation keys of the US layout.
constexpr int VK_OEM_1 = 0xBA;       // ;
constexpr int VK_OEM_PLUS = 0xBB;    // =
constexpr int VK_OEM_COMMA = 0xBC;   // ,
constexpr int VK_OEM_MINUS = 0xBD;   // -
constexpr int VK_OEM_PERIOD = 0xBE;  // .
constexpr int VK_OEM_2 = 0xBF;       // /
constexpr int VK_OEM_3 = 0xC0;       // `
constexpr int VK_OEM_4 = 0xDB;       // [
constexpr int VK_OEM_5 = 0xDC;       // backslash
constexpr int VK_OEM_6 = 0xDD;       // ]
constexpr int VK_OEM_7 = 0xDE;       // '

// Key message lParam: repeat count in the low word, bit 29 Alt held, bit 30
// the key was down before, bit 31 released.
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;

// ---- Queue ------------------------------------------------------------------------
constexpr UINT PM_NOREMOVE = 0x0000;
// PM_NOREMOVE is 0, so it cannot be tested as a bit; a message stays in the queue whenever this
// flag is absent.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
// The union of the seven single kinds above, 0x0001 to 0x0040.
constexpr UINT QS_ALLINPUT = 0x007F;

// ---- Painting ------------------------------------------------------------------------
constexpr UINT RDW_INVALIDATE = 0x0001;
// Opposite requests have bits of their own, such as RDW_ERASE and RDW_NOERASE. Giving neither
// leaves that state as it is, so a missing flag does not mean its opposite.
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// A scrolling flag in spite of the SW_ prefix; its value equals SW_SHOWNORMAL, so mixing it up
// with the ShowWindow commands goes unnoticed by the compiler.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;

// ---- Window classes --------------------------------------------------------------------
BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, WNDCLASS* out);
int GetClassName(HWND window, LPSTR name, int max);
WORD GetClassWord(HWND window, int index);
WORD SetClassWord(HWND window, int index, WORD value);
LPARAM GetClassLong(HWND window, int index);
LPARAM SetClassLong(HWND window, int index, LPARAM value);

// ---- Windows ----------------------------------------------------------------------------
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
// The extended style comes first, ahead of the class name; the rest follows the order of
// CreateWindow. For a child window, x and y are relative to the parent's client area.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);
HWND SetParent(HWND window, HWND parent);
HWND GetWindow(HWND window, UINT relation);
HWND GetTopWindow(HWND window);
HWND GetNextWindow(HWND window, UINT relation);
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND window);

// Extra bytes: offset n (a multiple of 2) addresses the slot n / 4; the
// long forms read and write the whole pointer-sized slot, the word forms its
// low (n % 4 == 0) or high 16 bits.
LPARAM GetWindowLong(HWND window, int index);
// Returns the previous value. When GWL_WNDPROC is replaced, keep that value: the new procedure
// passes unhandled messages to it through CallWindowProc.
LPARAM SetWindowLong(HWND window, int index, LPARAM value);
// Offset 4 is the low half of slot 1 and offset 6 its high half, since 6 / 4 = 1 and 6 % 4 = 2. In
// a slot wider than 32 bits the upper part is out of reach of the word forms.
WORD GetWindowWord(HWND window, int index);
WORD SetWindowWord(HWND window, int index, WORD value);

BOOL SetWindowText(HWND window, LPCSTR text);
// max counts the terminating zero, so a buffer of 16 takes at most 15 characters; allocate
// GetWindowTextLength + 1 for the whole text.
int GetWindowText(HWND window, LPSTR text, int max);
int GetWindowTextLength(HWND window);

// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND window, int command);
// Hides the visible pop-ups owned by window, or shows again those it hid.
BOOL ShowOwnedPopups(HWND window, BOOL show);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // the previous disabled state
BOOL IsWindowEnabled(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height,
                  UINT flags);
BOOL BringWindowToTop(HWND window);
void GetWindowRect(HWND window, RECT* rect);  // screen coordinates
void GetClientRect(HWND window, RECT* rect);  // (0, 0) to the client size
void ClientToScreen(HWND window, POINT* point);
void ScreenToClient(HWND window, POINT* point);
// Window 0 stands for the screen, so from = 0 does the work of ScreenToClient and to = 0 that of
// ClientToScreen, for count points in place.
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// Turns a wanted client rectangle into the window rectangle around it. Starting from (0, 0), left
// and top come out negative with a frame, so use right - left and bottom - top as the size to
// create. Scroll bars are not allowed for.
void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL CloseWindow(HWND window);  // minimises
BOOL OpenIcon(HWND window);

// The callback goes on with a nonzero answer and ends the enumeration with 0.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM data);
BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM data);
HTASK GetWindowTask(HWND window);
HTASK GetCurrentTask();
HWND FindWindow(LPCSTR className, LPCSTR title);

// ---- Activation, focus, capture -------------------------------------------------------------
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND GetCapture();

// ---- Messages ----------------------------------------------------------------------------------
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns without waiting for the message to be handled, unlike SendMessage, so a pointer in
// lParam must not refer to a local variable of the caller.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Filters: min and max both 0 take every message; window 0 every window of
// the task. GetMessage answers 0 for WM_QUIT.
BOOL GetMessage(MSG* msg, HWND window, UINT min, UINT max);
BOOL PeekMessage(MSG* msg, HWND window, UINT min, UINT max, UINT flags);
// Call before DispatchMessage: it queues WM_CHAR for key presses that make characters and leaves
// msg itself unchanged. Without it a window gets key codes but no text.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);  // high word: kinds waiting; low word: new since last call
BOOL InSendMessage();
// Packs x in the low word and y in the high word. Cast each to int16_t, or a negative coordinate
// turns into a large positive one.
DWORD GetMessagePos();
LONG GetMessageTime();
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Bit 15 is the sign bit of the int16_t, so a result below 0 means the key is down: 0x8001, down
// and toggled, reads as -32767.
int16_t GetKeyState(int key);       // bit 15 down, bit 0 toggled, as of the last message taken
int16_t GetAsyncKeyState(int key);  // as of now
void GetCursorPos(POINT* point);
void SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
// Milliseconds in 32 bits, wrapping after about 49.7 days. Subtract as DWORD to measure across the
// wrap: from 0xFFFFFFFB to 5 gives 10.
DWORD GetTickCount();
DWORD GetCurrentTime();

// ---- Painting ------------------------------------------------------------------------------------
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
// Must follow each BeginPaint, with the same structure. BeginPaint validates the update region; a
// WM_PAINT handler that skips it keeps getting WM_PAINT.
void EndPaint(HWND window, const PAINTSTRUCT* ps);
// A null rect means the whole client area. Painting is put off until WM_PAINT; UpdateWindow brings
// it forward.
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // client coordinates
void InvalidateRgn(HWND window, HRGN region, BOOL erase);
void ValidateRect(HWND window, const RECT* rect);
void ValidateRgn(HWND window, HRGN region);
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
void UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
void ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip);
HDC GetWindowDC(HWND window);
BOOL LockWindowUpdate(HWND window);
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int GetSystemMetrics(int index);

// ---- Rectangles ------------------------------------------------------------------------------------
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges are outside: (0, 0, 10, 10) contains (9, 9) but not (10, 10).
BOOL PtInRect(const RECT* rect, POINT point);
void OffsetRect(RECT* rect, int dx, int dy);
// Moves each side outward, so the width grows by 2 * dx; negative amounts shrink the rectangle.
void InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Scroll bars ---------------------------------------------------------------------------------------
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
// These codes arrive in the wParam of WM_HSCROLL and WM_VSCROLL. For a horizontal bar, up means
// left and down means right.
constexpr WPARAM SB_LINEUP = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_ENDSCROLL = 8;
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND window, int bar);
// Equal min and max hide a standard window scroll bar.
void SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND window, int bar, int* min, int* max);
void ShowScrollBar(HWND window, int bar, BOOL show);

// ---- Carets, cursors, icons --------------------------------------------------------------------------------
void CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
void DestroyCaret();
void ShowCaret(HWND window);
// Hiding is counted: two calls need two ShowCaret calls before the caret is seen again.
void HideCaret(HWND window);
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* point);
UINT GetCaretBlinkTime();
void SetCaretBlinkTime(UINT ms);

// Stock cursor and icon ids, as the platform numbered them.
constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_CROSS = 32515;
constexpr uintptr_t IDC_UPARROW = 32516;
constexpr uintptr_t IDC_SIZE = 32640;
constexpr uintptr_t IDC_ICON = 32641;
constexpr uintptr_t IDC_SIZENWSE = 32642;
constexpr uintptr_t IDC_SIZENESW = 32643;
constexpr uintptr_t IDC_SIZEWE = 32644;
constexpr uintptr_t IDC_SIZENS = 32645;
// The icon ids reuse the cursor numbers, 32512 being IDC_ARROW as well; whether LoadCursor or
// LoadIcon is called decides which is meant.
constexpr uintptr_t IDI_APPLICATION = 32512;
constexpr uintptr_t IDI_HAND = 32513;
constexpr uintptr_t IDI_QUESTION = 32514;
constexpr uintptr_t IDI_EXCLAMATION = 32515;
constexpr uintptr_t IDI_ASTERISK = 32516;
// A resource id given where a name is expected.
inline LPCSTR MAKEINTRESOURCE(uintptr_t id) { return reinterpret_cast<LPCSTR>(id); }

// Cursors and icons: 32 x 32 with an AND and an XOR mask. Stock ones come
// with instance 0; the program's own are resources (RegisterResource) of
// type "CURSOR" (hot spot x and y as 16-bit little-endian, then the AND and
// the XOR mask of 128 bytes each) or "ICON" (the two masks alone).
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// The program's bitmaps are resources of type "BITMAP" holding a packed DIB;
// 0 when there is none or it is damaged.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adjusts a counter and returns it; the cursor shows while it is 0 or more, so calls with FALSE
// and TRUE have to balance.
int ShowCursor(BOOL show);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);
// andMask and xorMask: 32 rows of 4 bytes, bit 7 of byte 0 the left pixel.
// Screen = (screen AND and) XOR xor: an XOR bit over a clear AND bit paints white.
HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                     const void* andMask, const void* xorMask);
// By the rule above, AND 1 with XOR 0 leaves the screen as it is, AND 0 with XOR 0 gives black,
// and AND 1 with XOR 1 inverts.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel,
                 const void* andMask, const void* xorMask);

// ---- Message boxes and beeps --------------------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
// The button sets are numbers, not flags: MB_OKCANCEL | MB_ABORTRETRYIGNORE is 3, MB_YESNOCANCEL.
// Choose one value from each group: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 gives 0x0124.
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
// Contains the bits of both MB_ICONHAND and MB_ICONQUESTION, so mask with 0x00F0 and compare the
// result instead of testing single bits.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// The button ids start at 1, leaving 0 free for a MessageBox that could not be shown.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);

// ---- Help ----------------------------------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
// command decides how data is read: with HELP_CONTEXT it is the number of the topic.
BOOL WinHelp(HWND window, LPCSTR file, UINT command, DWORD data);

// ---- Menus, MDI and controls ------------------------------------------------------------------------------------
#include "platform/menu.h"
#include "platform/mdi.h"
#include "platform/controls.h"
