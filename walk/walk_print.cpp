#include "walk/walk_print.h"

#include <algorithm>
#include <cstring>

#include "app/drawing.h"
#include "app/printer_port.h"
#include "core/services.h"
#include "document/preferences.h"
#include "platform/gdi.h"
#include "platform/pool.h"
#include "raster/drawable.h"
#include "raster/offscreen.h"
#include "raster/poly_set.h"
#include "raster/port_services.h"
#include "walk/observer.h"
#include "walk/print_bands.h"
#include "walk/walk_pane.h"

const char* const PRINT_NO_MEMORY_MESSAGE = "There is not enough memory allocated to complete this operation.";

namespace {

void WholePage(HDC printer, int32_t index, Rect* band) {
    *band = Rect{0, 0, 0, 0};
    if (index == 0) band->right = int16_t(GetDeviceCaps(printer, HORZRES)), band->bottom = int16_t(GetDeviceCaps(printer, VERTRES));
}

PrinterBandSource g_bands = WholePage;

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The option word and the smallest window as they were, back on every exit.
class RenderStateKept {
public:
    explicit RenderStateKept(O_Observer* o) : observer(o), options(o->GetOptions(0xFFFF)),
                                              minimum(O_PolySet::minimumWindowSize) {}
    ~RenderStateKept() {
        observer->SetOptions(options);
        O_PolySet::minimumWindowSize = minimum;
    }
    RenderStateKept(const RenderStateKept&) = delete;
    RenderStateKept& operator=(const RenderStateKept&) = delete;

private:
    O_Observer* observer;
    uint16_t options;
    Fixed minimum;
};

// The drawing context, the redirect and the render target a band changes.
class DrawingKept {
public:
    DrawingKept() : dc(CurrentDrawDC()), redirect(DrawingRedirect()), target(RenderTarget) {}
    ~DrawingKept() {
        RenderTarget = target;
        SetDrawingRedirect(redirect);
        SetDrawDC(dc);
    }
    DrawingKept(const DrawingKept&) = delete;
    DrawingKept& operator=(const DrawingKept&) = delete;

private:
    HDC dc;
    int16_t redirect;
    O_Offscreen* target;
};

O_Offscreen* NewBandPort(int32_t width, int32_t rows) {
    O_Offscreen* port = new O_Offscreen;
    if (!port) return nullptr;
    if (port->Init(Rect{0, 0, int16_t(width), int16_t(rows)}, -1, nullptr) != 0) {
        port->Delete();
        return nullptr;
    }
    return port;
}

struct ChunkBuffers {
    BITMAPINFO* header = nullptr;
    uint8_t* bits = nullptr;
    ~ChunkBuffers() {
        PoolFree(header);
        PoolFree(bits);
    }
};

// The renderer outlines what it clips at the edges of its window: each
// chunk is rendered with a margin of this many pixels all round that is not
// sent, so no seam shows where chunks and bands meet.
constexpr int32_t CHUNK_MARGIN = 1;

// Renders chunk after chunk of the band into the port and sends its rows to
// the printer from the band's own corner down: false when a row failed.
bool PrintChunks(O_WalkPane* pane, O_Offscreen* port, HDC printer, const Rect& band, const BandChunks& plan,
                 ChunkBuffers& buffers, Point pageCentre) {
    int32_t width = band.right - band.left, height = band.bottom - band.top;
    int32_t portRows = plan.chunkHeight + 2 * CHUNK_MARGIN;
    for (int32_t k = 0; k < plan.chunkCount; ++k) {
        SetCursorShape(CURSOR_BUSY);
        int32_t rows = ChunkRows(plan, height, k);
        // The picture continues: this chunk shows the rows below the last.
        pane->centre = Point{int16_t(pageCentre.x - band.left + CHUNK_MARGIN),
                             int16_t(pageCentre.y - band.top - k * plan.chunkHeight + CHUNK_MARGIN)};
        port->BeginDrawing();
        RenderTarget = port;
        pane->observer->RenderFrame(0);
        port->EndDrawing();
        std::memset(buffers.header, 0, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER& h = buffers.header->bmiHeader;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = plan.width;
        h.biHeight = portRows;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        GetDIBits(port->dc, port->bitmap, 0, UINT(portRows), buffers.bits, buffers.header, DIB_RGB_COLORS);
        for (int32_t row = 0; row < rows; ++row) {
            Point at = ChunkRowDestination(band, plan, k, row);
            // Bottom-up lines: port row r is line rows - 1 - r. Only the
            // band's own width goes, from past the margin.
            int32_t line = portRows - 1 - (row + CHUNK_MARGIN);
            if (SetDIBitsToDevice(printer, at.x, at.y, std::min(plan.width - 2 * CHUNK_MARGIN, width), 1,
                                  CHUNK_MARGIN, line, 0, UINT(portRows), buffers.bits, buffers.header,
                                  DIB_RGB_COLORS) == 0)
                return false;
        }
    }
    return true;
}

// One band: 0, or -1 after the memory alert (the band is skipped).
int16_t PrintBand(O_WalkPane* pane, HDC printer, const Rect& band, Point pageCentre) {
    int32_t width = band.right - band.left + 2 * CHUNK_MARGIN, height = band.bottom - band.top;
    O_Offscreen* probe = NewBandPort(width, 1);
    BandChunks plan;
    int16_t planned = probe ? PlanBandChunks(probe->RowBytes(), probe->DeviceDepth(), height, &plan) : -1;
    if (probe) probe->Delete();
    int32_t portRows = plan.chunkHeight + 2 * CHUNK_MARGIN;
    O_Offscreen* port = planned == 0 ? NewBandPort(width, portRows) : nullptr;
    ChunkBuffers buffers;
    if (port) {
        buffers.header = static_cast<BITMAPINFO*>(PoolAllocate(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), true));
        buffers.bits = static_cast<uint8_t*>(PoolAllocate(size_t(plan.dibRowBytes) * size_t(portRows), true));
    }
    if (!port || !buffers.header || !buffers.bits) {
        if (port) port->Delete();
        ShowAlert(PRINT_NO_MEMORY_MESSAGE);
        return -1;
    }
    PrintChunks(pane, port, printer, band, plan, buffers, pageCentre);
    port->Delete();
    return 0;
}

}  // namespace

PrinterBandSource InstallPrinterBandSource(PrinterBandSource source) {
    PrinterBandSource previous = g_bands;
    g_bands = source ? source : WholePage;
    return previous;
}

int16_t PrintWalkBands(O_WalkPane* pane, HDC printer) {
    if (!pane || !pane->observer || !printer) return 0;
    O_PolySet::minimumWindowSize = PRINT_MINIMUM_WINDOW;
    DrawingKept drawing;
    // The bands draw through the raster path into their own port.
    SetDrawingRedirect(0);
    Point pageCentre = pane->centre;
    int16_t result = 0;
    Rect band;
    for (int32_t index = 0;; ++index) {
        g_bands(printer, index, &band);
        if (IsEmpty(band)) break;
        if (PrintBand(pane, printer, band, pageCentre) != 0) result = -1;
    }
    pane->centre = pageCentre;
    return result;
}

void PrintWalkFrame(O_WalkPane* pane) {
    O_Observer* observer = pane ? pane->observer : nullptr;
    if (!observer) return;
    RenderStateKept kept(observer);
    O_Preferences* set = pane->window ? pane->window->GetPreferences() : nullptr;
    auto* rendering = GetPrefGroupAs<O_RenderPrefs>(set, PREF_RENDER);
    if (rendering && rendering->walkPaneByte) {
        uint16_t word = observer->GetOptions(0xFFFF);
        observer->SetOptions(uint16_t((word | OPTION_WHITE_FACES) & ~(OPTION_SHADING | OPTION_KEPT)));
    }
    auto* printer = dynamic_cast<O_PrintPort*>(pane->port);
    if (!printer || !printer->printerDC) return;
    bool bands = (GetDeviceCaps(printer->printerDC, RASTERCAPS) & RC_DIBTODEV) && SharedOffscreen &&
                 SharedOffscreen->RasterFlag() != 0 && FlashDrawingEnabled();
    // The pane keeps its own pages while it prints; each way starts and
    // ends the one page through the port.
    int16_t ownPages = pane->ownPages;
    pane->ownPages = 0;
    BeginPage(printer);
    if (bands) PrintWalkBands(pane, printer->printerDC);
    else observer->RenderFrame(0);
    EndPage(printer);
    pane->ownPages = ownPages;
}
