// The layer's printing: global memory blocks (the Print dialog's device
// names), printer device contexts and the job calls. Printers are listed in
// WIN.INI ([devices] name=driver,port; [windows] device=name,driver,port).
// Two drivers exist:
//   "PDF"     draws each page into a bitmap at the printer's resolution with
//             the screen's GDI code and writes the document as a PDF file
//             (the output named in StartDoc, else the port when it names a
//             file, else <document name>.pdf in the working folder);
//   "TESTPRN" records every call, and fails or answers a 0 x 0 page on demand.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// ---- Global memory ----------------------------------------------------------------
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// A block of `bytes` (zero-filled here whatever the flags), or 0.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// The block's bytes while locked; null for a bad handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
// 0 on success, the handle when it was not a block.
HGLOBAL GlobalFree(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);

// ---- Device names -----------------------------------------------------------------
struct DEVNAMES {
    WORD wDriverOffset;  // offsets from the start of the block
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;
// A block holding DEVNAMES and its three strings; 0 when memory is short.
HGLOBAL MakeDevNames(const char* driver, const char* device, const char* output, bool isDefault);

// ---- Printer technology and the job ------------------------------------------------
constexpr int DT_CHARSTREAM = 4;
constexpr int SP_ERROR = -1;

// Win16 layout: cbSize is 10 there; the layer does not check it.
struct DOCINFO {
    int16_t cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
};
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// CreateIC of a printer: a DC for questions (here the same as CreateDC).
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);

// The printers WIN.INI lists, in its order.
struct PrinterEntry {
    std::string name, driver, port;
};
std::vector<PrinterEntry> ListPrinters();
// Writes the PDF printer into WIN.INI and makes it the default when WIN.INI
// names no default printer yet.
void EnsureDefaultPrinter();

// ---- The test printer ---------------------------------------------------------------
struct TestPrinterSettings {
    std::string failOn;       // "CreateDC", "StartDoc", "StartPage", "EndPage" or "EndDoc"
    bool emptyPage = false;   // HORZRES and VERTRES answer 0
    int technology = 2;       // DT_RASPRINTER; 0 plotter, 4 text only
};
void SetTestPrinter(const TestPrinterSettings& settings);
// The calls made to test-printer DCs since the last SetTestPrinter.
std::vector<std::string> TestPrinterCalls();
