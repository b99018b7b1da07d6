/*
 * Prints a pane through a printer's device context chosen in the common print dialog. Activate
 * runs the dialog, makes the port the drawing target, and opens the job and its first page;
 * Deactivate closes them in reverse order and deletes the context. Failures collect in jobError,
 * which decides whether the job is finished or aborted and which becomes the result. The dialog
 * record is shared by every port, so a printer picked in setup carries over to the next print.
 */
#include "app/printer_port.h"

#include <cstdio>
#include <cstring>

#include "app/frame.h"
#include "app/frame_services.h"
#include "app/pane.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/print.h"
#include "raster/port_services.h"

PRINTDLG PrintRecord = {};

namespace {

// Activate fills this and Deactivate or a failed start puts it back. There is one slot for all
// ports, so two activations must not overlap.
int16_t g_savedRedirect = 0;

HWND FrontFrameWindow() {
    O_DocFrame* front = FrontDocument();
    return front ? front->FrameWindow() : 0;
}

// No pane draws while the platform shows its own windows or runs job calls.
struct NoDrawingPane {
    // The member initializer runs before the constructor's body, so this captures the pane before
    // the body clears it.
    O_Pane* saved = DrawingPane;
    NoDrawingPane() { DrawingPane = nullptr; }
    ~NoDrawingPane() { DrawingPane = saved; }
};

// When true, BeginPage and EndPage do nothing and the pane makes its own page calls.
bool PaneOwnsPages() { return DrawingPane && DrawingPane->ownPages == 1; }

void FreeRecordBlocks() {
    if (PrintRecord.hDevMode) GlobalFree(PrintRecord.hDevMode);
    if (PrintRecord.hDevNames) GlobalFree(PrintRecord.hDevNames);
    PrintRecord.hDevMode = 0;
    PrintRecord.hDevNames = 0;
}

}  // namespace

namespace {

O_PrintPort* CreatePortService() {
    auto* port = new O_PrintPort;
    if (port) port->Init();
    return port;
}

void DestroyPortService(O_PrintPort* port) {
    if (port) port->Destroy();
}

void PrintSetupService(O_PrintPort* port) { PrintSetupEntry(port); }

void ReadDefaultPrinterService(O_PrintPort* port) {
    if (port) port->ReadDefaultPrinter();
}

}  // namespace

void InstallPrinterPortServices() {
    // Starts from a copy of the installed table, so services other than these four stay as they
    // were.
    FrameServiceTable table = FrameServices;
    table.createPrintPort = CreatePortService;
    table.destroyPrintPort = DestroyPortService;
    table.printSetup = PrintSetupService;
    table.readDefaultPrinter = ReadDefaultPrinterService;
    InstallFrameServices(table);
}

int16_t O_PrintPort::Init() {
    kind = KIND_PRINTER;
    // Blocks of an earlier port's choice would otherwise be lost with the reset.
    FreeRecordBlocks();
    if (PrintRecord.hDC) DeleteDC(PrintRecord.hDC);
    std::memset(&PrintRecord, 0, sizeof PrintRecord);
    PrintRecord.lStructSize = PRINT_RECORD_SIZE;
    PrintRecord.Flags = PRINT_RECORD_FLAGS;
    PrintRecord.nCopies = 1;
    jobError = 0;
    ReadDefaultPrinter();
    bounds = Rect{0, 0, 1, 1};
    horizontalResolution = 72;
    verticalResolution = 72;
    return 0;
}

void O_PrintPort::Destroy() {
    FreeRecordBlocks();
    O_Drawable::Destroy();
}

void O_PrintPort::ReadDefaultPrinter() {
    char device[128];
    GetProfileString("windows", "device", "", device, sizeof device);
    defaultPrinter = device[0] ? 1 : 0;
}

// Returns 0 with a usable context in PrintRecord.hDC, 1 when the dialog ends without a choice, and
// -1 when no context could be made. A refused printer brings the dialog up again.
int16_t RunPrintDialog(O_PrintPort*) {
    for (;;) {
        if (!PrintDlg(&PrintRecord)) return 1;
        if (!PrintRecord.hDC && PrintRecord.hDevNames) {
            if (auto* names = static_cast<const DEVNAMES*>(GlobalLock(PrintRecord.hDevNames))) {
                // The offsets in DEVNAMES count from the start of the block, which must stay
                // locked until CreateDC has read the strings.
                const char* base = reinterpret_cast<const char*>(names);
                PrintRecord.hDC = CreateDC(base + names->wDriverOffset, base + names->wDeviceOffset,
                                           base + names->wOutputOffset, nullptr);
                GlobalUnlock(PrintRecord.hDevNames);
            }
        }
        if (!PrintRecord.hDC) return -1;
        int technology = GetDeviceCaps(PrintRecord.hDC, TECHNOLOGY);
        const char* refusal = technology == DT_PLOTTER
                                  ? "Sarnoth does not support plotters.  Please choose a different printer."
                              : technology == DT_CHARSTREAM
                                  ? "Sarnoth does not support text-only printers.  Please choose a different printer."
                                  : nullptr;
        if (!refusal) return 0;
        ShowAlert(refusal);
        // A refused printer's DC does not outlive the refusal.
        DeleteDC(PrintRecord.hDC);
        PrintRecord.hDC = 0;
    }
}

int16_t PrintSetup(O_PrintPort* port) {
    PrintRecord.hwndOwner = FrontFrameWindow();
    DWORD flags = PrintRecord.Flags;
    // Setup only needs the choice kept in hDevMode and hDevNames, so it asks for an information
    // context, deleted below, and then restores the flags for the next print dialog.
    PrintRecord.Flags = (flags & ~PD_RETURNDC) | PD_PRINTSETUP | PD_RETURNIC;
    int16_t result;
    {
        NoDrawingPane quiet;
        result = RunPrintDialog(port);
    }
    if (PrintRecord.hDC) DeleteDC(PrintRecord.hDC);
    PrintRecord.hDC = 0;
    PrintRecord.Flags = flags;
    return result;
}

int16_t PrintSetupEntry(O_PrintPort* port) { return PrintSetup(port); }

int16_t ChoosePrinter(O_PrintPort* port) {
    PrintRecord.hwndOwner = FrontFrameWindow();
    // Clears the last job's error, which would otherwise make EndJob abort this one.
    port->jobError = 0;
    int16_t result;
    {
        NoDrawingPane quiet;
        result = RunPrintDialog(port);
    }
    port->printerDC = PrintRecord.hDC;
    PrintRecord.hDC = 0;  // the port owns it now
    return result;
}

int16_t O_PrintPort::AttachDrawing() {
    jobName[0] = 0;
    if (O_DocFrame* front = FrontDocument()) {
        char title[256] = {};
        front->GetTitle(title);
        std::snprintf(jobName, sizeof jobName, "%s", title);  // at most 31 characters
    }
    if (!printerDC) {
        jobError = -1;
        DetachDrawing();
        return -1;
    }
    // DetachDrawing restores the default objects only if dc is set, so it is set along with
    // selecting them.
    dc = printerDC;
    SelectDefaultObjects(this);
    SetDrawDC(printerDC);
    return 0;
}

int16_t O_PrintPort::DetachDrawing() {
    if (dc) RestoreDefaultObjects(this);
    dc = 0;
    return jobError;
}

void O_PrintPort::StartJob() {
    if (!printerDC) {
        jobError = -1;
        return;
    }
    DOCINFO info{10, jobName, nullptr};
    NoDrawingPane quiet;
    // StartDoc answers a positive job number on success.
    if (StartDoc(printerDC, &info) <= 0) jobError = -1;
}

void BeginPage(O_PrintPort* port) {
    if (PaneOwnsPages() || !port->printerDC) return;
    if (StartPage(port->printerDC) <= 0) port->jobError = -1;
}

void EndPage(O_PrintPort* port) {
    if (PaneOwnsPages() || !port->printerDC) return;
    // The HDC argument picks the platform's overload, not this function. A negative result is kept
    // as the job's error.
    int r = ::EndPage(port->printerDC);
    if (r < 0) port->jobError = int16_t(r);
}

void O_PrintPort::EndJob() {
    if (!printerDC) return;
    if (jobError == 0) {
        EndDoc(printerDC);
        return;
    }
    {
        NoDrawingPane quiet;
        AbortDoc(printerDC);
    }
    // A positive error aborts silently: GetBounds sets 1 for an empty page area.
    if (jobError < 0) ShowAlert("An error occurred while printing");
}

int16_t O_PrintPort::Activate() {
    // A cancelled dialog returns 1 here, before any drawing state has changed.
    if (int16_t chosen = ChoosePrinter(this)) return chosen;
    if (AttachDrawing() != 0) return -1;
    g_savedRedirect = SetDrawingRedirect(1);
    StartJob();
    bool started = jobError == 0;
    if (started) BeginPage(this);
    if (jobError == 0) return 0;
    // The job could not start: end it here, give the DC back and answer the
    // error, so the pane neither draws into the aborted job nor reports twice.
    if (started) EndPage(this);
    EndJob();
    int16_t error = DetachDrawing();
    SetDrawingRedirect(g_savedRedirect);
    if (printerDC) DeleteDC(printerDC);
    printerDC = 0;
    return error < 0 ? error : int16_t(-1);
}

int16_t O_PrintPort::Deactivate() {
    EndPage(this);
    EndJob();
    // Must precede DeleteDC, because it restores the default objects in that context.
    int16_t result = DetachDrawing();
    SetDrawingRedirect(g_savedRedirect);
    if (printerDC) DeleteDC(printerDC);
    printerDC = 0;
    return result;
}

void O_PrintPort::GetBounds(Rect* out) {
    int w = printerDC ? GetDeviceCaps(printerDC, HORZRES) : 0;
    int h = printerDC ? GetDeviceCaps(printerDC, VERTRES) : 0;
    // Rect holds 16-bit values, so a width of 40000 dots becomes 32767 instead of wrapping
    // negative.
    bounds = Rect{0, 0, int16_t(w > 32767 ? 32767 : w), int16_t(h > 32767 ? 32767 : h)};
    if (w <= 0 || h <= 0) jobError = 1;
    if (out) *out = bounds;
}

HDC O_PrintPort::GetDC(Rect* out) {
    GetBounds(out);
    return printerDC;
}

int16_t O_PrintPort::BeginDrawing() {
    ++nesting;
    return 0;
}

void O_PrintPort::EndDrawing() { --nesting; }
