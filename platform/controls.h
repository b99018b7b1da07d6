// Standard controls of the layer's USER (included by user.h): EDIT, BUTTON,
// COMBOBOX, LISTBOX and STATIC, and dialog keyboard handling.
#pragma once

#include "platform/types.h"

struct MSG;

// The control messages are numbered from WM_USER, as the platform did.
constexpr UINT CTL_MSG_BASE = 0x0400;

// Buttons.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;
constexpr UINT BM_GETCHECK = CTL_MSG_BASE + 0;
constexpr UINT BM_SETCHECK = CTL_MSG_BASE + 1;
constexpr UINT BM_GETSTATE = CTL_MSG_BASE + 2;
constexpr UINT BM_SETSTATE = CTL_MSG_BASE + 3;
constexpr UINT BM_SETSTYLE = CTL_MSG_BASE + 4;
constexpr WORD BN_CLICKED = 0;

// Edit controls.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr UINT EM_GETSEL = CTL_MSG_BASE + 0;
constexpr UINT EM_SETSEL = CTL_MSG_BASE + 1;  // lParam: start low, end high
constexpr UINT EM_REPLACESEL = CTL_MSG_BASE + 18;
constexpr UINT EM_LIMITTEXT = CTL_MSG_BASE + 21;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;

// Combo boxes.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;  // the list keeps its strings (it always does here)
constexpr UINT CB_ADDSTRING = CTL_MSG_BASE + 3;
constexpr UINT CB_DELETESTRING = CTL_MSG_BASE + 4;
constexpr UINT CB_GETCOUNT = CTL_MSG_BASE + 6;
constexpr UINT CB_GETCURSEL = CTL_MSG_BASE + 7;
constexpr UINT CB_GETLBTEXT = CTL_MSG_BASE + 8;
constexpr UINT CB_GETLBTEXTLEN = CTL_MSG_BASE + 9;
constexpr UINT CB_INSERTSTRING = CTL_MSG_BASE + 10;
constexpr UINT CB_RESETCONTENT = CTL_MSG_BASE + 11;
constexpr UINT CB_FINDSTRING = CTL_MSG_BASE + 12;
constexpr UINT CB_SELECTSTRING = CTL_MSG_BASE + 13;
constexpr UINT CB_SETCURSEL = CTL_MSG_BASE + 14;
constexpr UINT CB_SHOWDROPDOWN = CTL_MSG_BASE + 15;
constexpr UINT CB_GETITEMDATA = CTL_MSG_BASE + 16;
constexpr UINT CB_SETITEMDATA = CTL_MSG_BASE + 17;
constexpr UINT CB_GETDROPPEDSTATE = CTL_MSG_BASE + 23;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// List boxes.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr UINT LB_ADDSTRING = CTL_MSG_BASE + 1;
constexpr UINT LB_INSERTSTRING = CTL_MSG_BASE + 2;
constexpr UINT LB_DELETESTRING = CTL_MSG_BASE + 3;
constexpr UINT LB_RESETCONTENT = CTL_MSG_BASE + 5;
constexpr UINT LB_SETCURSEL = CTL_MSG_BASE + 7;
constexpr UINT LB_GETCURSEL = CTL_MSG_BASE + 9;
constexpr UINT LB_GETTEXT = CTL_MSG_BASE + 10;
constexpr UINT LB_GETTEXTLEN = CTL_MSG_BASE + 11;
constexpr UINT LB_GETCOUNT = CTL_MSG_BASE + 12;
constexpr LRESULT LB_ERR = -1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;

// Statics.
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;

// Dialog keyboard handling.
constexpr UINT DLGC_WANTARROWS = 0x0001;
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;
constexpr UINT DM_GETDEFID = CTL_MSG_BASE + 0;
constexpr UINT DM_SETDEFID = CTL_MSG_BASE + 1;

// Keyboard use of the controls in the dialog-like window: Tab and Shift+Tab
// move among WS_TABSTOP controls, arrows within a WS_GROUP, Enter presses the
// default button (IDOK without one), Escape sends IDCANCEL, Space presses the
// focused button. TRUE when the message was taken.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
UINT GetDlgItemText(HWND dialog, int id, LPSTR text, int max);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
