// Global memory, the printers of WIN.INI, printer DCs and their jobs, and the
// PDF file the PDF printer writes.
#include "platform/print.h"

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/kernel.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace gdi {
// Keeps global memory blocks behind handles and runs print jobs on printer DCs, ending in a PDF
// file or, for the test printer, in a log of calls. InstallPrinters hooks CreatePrinterDc and
// DeletePrinterDc into the DC layer, and g_jobs ties each printer DC to its Job. A job goes
// through StartDoc, then StartPage and EndPage for each page, then EndDoc. Drawing lands on the
// job's bitmap, EndPage copies it as RGB rows, and EndDoc writes the collected pages at once.
void DeleteBitmapObj(BitmapObj* bm);
}

namespace {

// ---- Global memory ------------------------------------------------------------------

struct GlobalBlock {
    std::vector<uint8_t> bytes;
    // Counts GlobalLock calls not yet matched by GlobalUnlock; GlobalFree does not consult it.
    int locks = 0;
};
// Adding or erasing other blocks does not move a map entry, so pointers from GlobalLock stay valid
// until their own block is freed.
std::map<HGLOBAL, GlobalBlock> g_blocks;
HGLOBAL g_nextBlock = 0x4000;  // apart from the resource handles

}  // namespace

// The flags are ignored and blocks come zero-filled whatever was asked. Requests above 64 MB give
// 0.
HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
    if (bytes > (DWORD(64) << 20)) return 0;
    for (int tries = 0; tries < 0x8000; ++tries) {
        HGLOBAL h = g_nextBlock;
        g_nextBlock = HGLOBAL(g_nextBlock == 0xFFFF ? 0x4000 : g_nextBlock + 1);
        // Once the counter has wrapped from 0xFFFF to 0x4000 it can meet handles still in use,
        // which are skipped.
        if (g_blocks.count(h)) continue;
        // An empty request still gets one byte, so GlobalLock has a real address to return;
        // GlobalSize then reports 1.
        g_blocks[h].bytes.assign(bytes ? bytes : 1, 0);
        return h;
    }
    return 0;
}

void* GlobalLock(HGLOBAL block) {
    auto it = g_blocks.find(block);
    if (it == g_blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.bytes.data();
}

// TRUE means the block is still locked: after two locks the first unlock gives TRUE and the second
// FALSE. An unknown or unlocked block gives FALSE too.
BOOL GlobalUnlock(HGLOBAL block) {
    auto it = g_blocks.find(block);
    if (it == g_blocks.end() || it->second.locks == 0) return FALSE;
    return --it->second.locks > 0;
}

// Success is 0, while an unknown handle comes back unchanged.
HGLOBAL GlobalFree(HGLOBAL block) {
    return g_blocks.erase(block) ? HGLOBAL(0) : block;
}

DWORD GlobalSize(HGLOBAL block) {
    auto it = g_blocks.find(block);
    return it == g_blocks.end() ? 0 : DWORD(it->second.bytes.size());
}

// Packs the header and three terminated strings into one global block, which the caller must free.
// Null strings are stored as empty ones.
HGLOBAL MakeDevNames(const char* driver, const char* device, const char* output, bool isDefault) {
    std::string d = driver ? driver : "", v = device ? device : "", o = output ? output : "";
    size_t total = sizeof(DEVNAMES) + d.size() + v.size() + o.size() + 3;
    // The header stores offsets as 16-bit words, so a larger block could not be addressed.
    if (total > 0xFFFF) return 0;
    HGLOBAL h = GlobalAlloc(GHND, DWORD(total));
    auto* names = static_cast<DEVNAMES*>(GlobalLock(h));
    // This also covers a failed GlobalAlloc, because handle 0 is never in the table and cannot be
    // locked.
    if (!names) return 0;
    char* base = reinterpret_cast<char*>(names);
    size_t at = sizeof(DEVNAMES);
    // Appends a string with its terminator and returns where it began. After an 8-byte header,
    // "PDF" lands at 8 and the next string at 12.
    auto put = [&](const std::string& s) {
        std::memcpy(base + at, s.c_str(), s.size() + 1);
        WORD offset = WORD(at);
        at += s.size() + 1;
        return offset;
    };
    names->wDriverOffset = put(d);
    names->wDeviceOffset = put(v);
    names->wOutputOffset = put(o);
    names->wDefault = isDefault ? DN_DEFAULTPRN : 0;
    GlobalUnlock(h);
    return h;
}

// ---- Printers -----------------------------------------------------------------------

namespace {

constexpr char PDF_PRINTER[] = "PDF Printer";
constexpr char PDF_DRIVER[] = "PDF";
constexpr char TEST_DRIVER[] = "TESTPRN";

// Pages: A4 at 150 dots per inch.
constexpr int PRINTER_DPI = 150;
// A4 is 210 by 297 mm: 210 / 25.4 * 150 is about 1240 and 297 / 25.4 * 150 about 1754.
constexpr int PAGE_WIDTH = 1240, PAGE_HEIGHT = 1754;

// Trims spaces around each part and keeps empty parts, so positions stay meaningful: "PDF, ,X"
// gives "PDF", "" and "X". An empty string gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t end = s.find(sep, at);
        std::string part = s.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? std::string() : part.substr(a, b - a + 1));
        if (end == std::string::npos) return out;
        at = end + 1;
    }
}

TestPrinterSettings g_test;
std::vector<std::string> g_testCalls;

// The state of one printer DC. A page can only be started inside a document, and the finished
// pages wait in memory until EndDoc.
struct Job {
    std::string driver, device, port;
    bool test = false;
    bool inDoc = false, inPage = false;
    std::string output;
    std::vector<std::vector<uint8_t>> pages;  // RGB rows of finished pages
    // Owned by the job; the DC's surface points to the same bitmap, so both must change together.
    gdi::BitmapObj* page = nullptr;
};
std::map<const gdi::DcObj*, std::unique_ptr<Job>> g_jobs;

// Gives null for handles that are not printer DCs, which lets the job functions reject them with
// one test.
Job* JobOf(HDC dc) {
    gdi::DcObj* obj = gdi::GetDcObj(dc);
    if (!obj || obj->kind != gdi::DcKind::Printer) return nullptr;
    auto it = g_jobs.find(obj);
    return it == g_jobs.end() ? nullptr : it->second.get();
}

// A test-printer call: recorded; false when the test asked it to fail.
bool TestCall(Job* job, const char* call) {
    if (!job->test) return true;
    g_testCalls.push_back(call);
    return g_test.failOn != call;
}

int PrinterCaps(const gdi::DcObj* dc, int index) {
    auto it = g_jobs.find(dc);
    const Job* job = it == g_jobs.end() ? nullptr : it->second.get();
    // The test printer can claim a page without area, so that callers' handling of it can be
    // exercised.
    bool empty = job && job->test && g_test.emptyPage;
    switch (index) {
    case TECHNOLOGY: return job && job->test ? g_test.technology : DT_RASPRINTER;
    case HORZRES: return empty ? 0 : PAGE_WIDTH;
    case VERTRES: return empty ? 0 : PAGE_HEIGHT;
    case HORZSIZE: return 210;
    case VERTSIZE: return 297;
    case LOGPIXELSX:
    case LOGPIXELSY: return PRINTER_DPI;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV;
    case ASPECTX:
    case ASPECTY: return 10;
    // The diagonal of the 10 by 10 aspect: the square root of 200 is about 14.
    case ASPECTXY: return 14;
    default: return 0;
    }
}

// A white page for the DC to draw on.
bool NewPage(gdi::DcObj* dc, Job* job) {
    gdi::BitmapObj* page = gdi::NewBitmap(gdi::PixelFormat::Bgrx32, PAGE_WIDTH, PAGE_HEIGHT);
    // The old page is released only after the new one exists, so on failure the DC keeps a valid
    // surface.
    if (!page) return false;
    std::memset(page->bits, 0xFF, page->bytes);
    if (job->page) gdi::DeleteBitmapObj(job->page);
    job->page = page;
    dc->surface = page;
    dc->visRect = RECT{0, 0, int16_t(PAGE_WIDTH), int16_t(PAGE_HEIGHT)};
    // The clip box depends on the visible rectangle and has to be refreshed after it is set.
    gdi::UpdateClipBox(dc);
    return true;
}

HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
    if (!driver) return 0;
    bool test = strcasecmp(driver, TEST_DRIVER) == 0;
    if (!test && strcasecmp(driver, PDF_DRIVER) != 0) return 0;
    auto job = std::make_unique<Job>();
    job->test = test;
    job->driver = driver;
    job->device = device ? device : "";
    job->port = output ? output : "";
    if (test) {
        g_testCalls.push_back("CreateDC");
        // The call is logged before it fails, so a test sees the attempt. No page has been
        // allocated yet, and the job frees itself.
        if (g_test.failOn == "CreateDC") return 0;
    }
    gdi::BitmapObj* page = gdi::NewBitmap(gdi::PixelFormat::Bgrx32, PAGE_WIDTH, PAGE_HEIGHT);
    if (!page) return 0;
    std::memset(page->bits, 0xFF, page->bytes);
    HDC h = gdi::NewDc(gdi::DcKind::Printer, page);
    gdi::DcObj* dc = gdi::GetDcObj(h);
    // Until the DC exists nothing else owns the page, so it is deleted here.
    if (!dc) {
        gdi::DeleteBitmapObj(page);
        return 0;
    }
    job->page = page;
    dc->deviceCaps = PrinterCaps;
    g_jobs[dc] = std::move(job);
    return h;
}

// Runs as the hook for a printer DC being deleted. It drops an unfinished document without writing
// a file.
void DeletePrinterDc(gdi::DcObj* dc) {
    auto it = g_jobs.find(dc);
    if (it == g_jobs.end()) return;
    if (it->second->test) g_testCalls.push_back("DeleteDC");
    if (it->second->page) gdi::DeleteBitmapObj(it->second->page);
    // The surface was the page just freed, so the DC must not keep pointing to it.
    dc->surface = nullptr;
    g_jobs.erase(it);
}

void InstallPrinters() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Starting from the current providers keeps the other entries and replaces only the creation
    // of device DCs.
    gdi::DcProviders p = gdi::CurrentDcProviders();
    p.createDeviceDc = CreatePrinterDc;
    gdi::SetDcProviders(p);
    gdi::SetPrinterDcDeleteHook(DeletePrinterDc);
}

// The page as RGB rows, top first.
std::vector<uint8_t> PageRgb(const gdi::BitmapObj* page) {
    std::vector<uint8_t> rgb(size_t(page->width) * size_t(page->height) * 3);
    size_t at = 0;
    for (int y = 0; y < page->height; ++y) {
        const uint8_t* row = page->Row(y);
        for (int x = 0; x < page->width; ++x, at += 3) {
            // Pixels lie in memory as blue, green, red and an unused byte, so the channels are
            // swapped and the fourth byte is dropped.
            rgb[at] = row[x * 4 + 2];
            rgb[at + 1] = row[x * 4 + 1];
            rgb[at + 2] = row[x * 4];
        }
    }
    return rgb;
}

// A PDF of one image per page, each page the printer's page at its size.
bool WritePdf(const std::string& path, const std::vector<std::vector<uint8_t>>& pages) {
    std::FILE* f = OpenMappedFile(path.c_str(), "wb");
    if (!f) return false;
    std::vector<long> offsets;
    auto object = [&](const std::string& text) {
        // The offset is noted before the object is written, and the length of the list is then its
        // object number. Objects must therefore be written in numeric order.
        offsets.push_back(std::ftell(f));
        std::fprintf(f, "%zu 0 obj\n%s\nendobj\n", offsets.size(), text.c_str());
    };
    // The bytes above 127 in the second line are the customary sign to other programs that the
    // file holds binary data.
    std::fputs("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", f);
    size_t n = pages.size();
    // 1 catalog, 2 page tree, then per page: page, contents, image.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Each page takes three numbers, so page objects are 3, 6, 9 and so on, with contents and
    // image right behind them.
    for (size_t i = 0; i < n; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    // PDF measures in points of 1/72 inch: 1240 pixels at 150 per inch are 595.20 points and 1754
    // are 841.92.
    double w = PAGE_WIDTH * 72.0 / PRINTER_DPI, h = PAGE_HEIGHT * 72.0 / PRINTER_DPI;
    char box[64], draw[96];
    std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", w, h);
    // An image is drawn into a unit square, so the matrix scales it to the full page.
    std::snprintf(draw, sizeof draw, "q %.2f 0 0 %.2f 0 0 cm /Im0 Do Q", w, h);
    for (size_t i = 0; i < n; ++i) {
        size_t page = 3 + 3 * i;
        object("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Contents " +
               std::to_string(page + 1) + " 0 R /Resources << /XObject << /Im0 " + std::to_string(page + 2) +
               " 0 R >> >> >>");
        object("<< /Length " + std::to_string(std::strlen(draw)) + " >>\nstream\n" + draw + "\nendstream");
        // The image bypasses the helper because its pixel bytes may include zeros, which would end
        // a C string early.
        offsets.push_back(std::ftell(f));
        std::fprintf(f,
                     "%zu 0 obj\n<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 /Length %zu >>\nstream\n",
                     offsets.size(), PAGE_WIDTH, PAGE_HEIGHT, pages[i].size());
        std::fwrite(pages[i].data(), 1, pages[i].size(), f);
        std::fputs("\nendstream\nendobj\n", f);
    }
    long xref = std::ftell(f);
    // Entry 0 is the head of the free list required by the format, hence one more entry than there
    // are objects.
    std::fprintf(f, "xref\n0 %zu\n0000000000 65535 f \n", offsets.size() + 1);
    // Entries have a fixed length of 20 bytes, so the space before the newline is part of the
    // format.
    for (long o : offsets) std::fprintf(f, "%010ld 00000 n \n", o);
    std::fprintf(f, "trailer\n<< /Size %zu /Root 1 0 R >>\nstartxref\n%ld\n%%%%EOF\n", offsets.size() + 1, xref);
    bool ok = !std::ferror(f);
    // The file is closed even after a write error, and a failed close counts as failure since
    // buffered data may be lost there.
    return std::fclose(f) == 0 && ok;
}

// An output name in the DOCINFO wins, then a port that is a file name, then the document name:
// "a/b" becomes "a_b.pdf".
std::string OutputPath(const Job& job, const DOCINFO* info) {
    if (info && info->lpszOutput && *info->lpszOutput) return info->lpszOutput;
    if (!job.port.empty() && job.port.back() != ':') return job.port;  // "FILE:" and "LPT1:" name no file
    std::string name = info && info->lpszDocName && *info->lpszDocName ? info->lpszDocName : "Untitled";
    // The document name comes from a window title: no separators reach the path.
    for (char& c : name)
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') c = '_';
    return name + ".pdf";
}

}  // namespace

std::vector<PrinterEntry> ListPrinters() {
    std::vector<PrinterEntry> out;
    std::vector<char> keys(4096);
    int n = GetProfileString("devices", nullptr, "", keys.data(), int(keys.size()));
    // With no key given, the profile call returns the key names one after another, each with its
    // terminator, so the loop steps over string and terminator.
    for (const char* k = keys.data(); k < keys.data() + n && *k; k += std::strlen(k) + 1) {
        char value[256];
        GetProfileString("devices", k, "", value, sizeof value);
        // A value such as "PDF,FILE:" holds the driver and then the port; a missing port becomes
        // an empty string.
        std::vector<std::string> parts = Split(value, ',');
        out.push_back({k, parts.size() > 0 ? parts[0] : "", parts.size() > 1 ? parts[1] : ""});
    }
    return out;
}

// Writes only entries that are missing or empty, so an existing choice of default printer is kept.
void EnsureDefaultPrinter() {
    char value[256];
    if (GetProfileString("devices", PDF_PRINTER, "", value, sizeof value) == 0)
        WriteProfileString("devices", PDF_PRINTER, "PDF,FILE:");
    if (GetProfileString("windows", "device", "", value, sizeof value) == 0)
        WriteProfileString("windows", "device", "PDF Printer,PDF,FILE:");
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
    InstallPrinters();
    return CreateDC(driver, device, output, init);
}

namespace print_internal {
// The printing layer's DCs need its provider in place before CreateDC.
void EnsurePrinters() { InstallPrinters(); }
}  // namespace print_internal

int StartDoc(HDC dc, const DOCINFO* info) {
    Job* job = JobOf(dc);
    // The test call comes last, so calls refused for their order are not logged. Only one document
    // can be open per DC.
    if (!job || job->inDoc || !TestCall(job, "StartDoc")) return SP_ERROR;
    job->inDoc = true;
    job->output = OutputPath(*job, info);
    job->pages.clear();
    return 1;
}

int StartPage(HDC dc) {
    Job* job = JobOf(dc);
    if (!job || !job->inDoc || job->inPage || !TestCall(job, "StartPage")) return SP_ERROR;
    // Each page starts on a fresh white bitmap, so nothing drawn earlier carries over.
    if (!NewPage(gdi::GetDcObj(dc), job)) return SP_ERROR;
    job->inPage = true;
    return 1;
}

int EndPage(HDC dc) {
    Job* job = JobOf(dc);
    if (!job || !job->inPage || !TestCall(job, "EndPage")) return SP_ERROR;
    job->inPage = false;
    // The pixels are copied because the next StartPage replaces the bitmap. The test printer keeps
    // no pages.
    if (!job->test) job->pages.push_back(PageRgb(job->page));
    return 1;
}

int EndDoc(HDC dc) {
    Job* job = JobOf(dc);
    if (!job || !job->inDoc) return SP_ERROR;
    // A page left open is finished first, so its drawing is part of the document.
    if (job->inPage) EndPage(dc);
    // The document counts as closed even if the steps below fail, so a new StartDoc is possible.
    job->inDoc = false;
    if (!TestCall(job, "EndDoc")) return SP_ERROR;
    bool ok = job->test || WritePdf(job->output, job->pages);
    job->pages.clear();
    return ok ? 1 : SP_ERROR;
}

// No file is opened before EndDoc, so forgetting the pages is enough to cancel. It succeeds even
// when no document is open.
int AbortDoc(HDC dc) {
    Job* job = JobOf(dc);
    if (!job) return SP_ERROR;
    if (job->test) g_testCalls.push_back("AbortDoc");
    job->inDoc = job->inPage = false;
    job->pages.clear();
    return 1;
}

// Clearing the log with the new settings lets each test see only its own calls.
void SetTestPrinter(const TestPrinterSettings& settings) {
    g_test = settings;
    g_testCalls.clear();
}

std::vector<std::string> TestPrinterCalls() { return g_testCalls; }
