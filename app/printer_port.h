// O_PrintPort: the drawable of a document frame whose device is a printer. A
// pane prints by drawing into it (O_Pane::DrawToPort): Activate asks for a
// printer in the Print dialog, starts the job and its page and makes the
// printer's DC the drawing DC; Deactivate ends page and job and deletes the
// DC. One PRINTDLG record serves every port, so a printer chosen once is
// offered again.
#pragma once

#include <cstdint>

#include "platform/commdlg.h"
#include "raster/drawable.h"

// The shared record (its Win16 size is 52) and its flags: return a DC, no
// page numbers, no selection, copies through the device mode.
extern PRINTDLG PrintRecord;
constexpr DWORD PRINT_RECORD_FLAGS = 0x4010C;
constexpr DWORD PRINT_RECORD_SIZE = 52;

class O_PrintPort : public O_Drawable {
public:
    int16_t Activate() override;
    int16_t Deactivate() override;
    int16_t DeviceDepth() override { return 1; }
    // The page (0, 0, HORZRES, VERTRES) in device pixels; an empty page sets
    // job error 1 (the job is then aborted without an alert).
    void GetBounds(Rect* out) override;
    HDC GetDC(Rect* out) override;
    int16_t BeginDrawing() override;
    void EndDrawing() override;

    // Frees the record's earlier blocks, resets the record, reads WIN.INI.
    int16_t Init();
    // Frees the record's device-mode and device-names blocks, then the port.
    void Destroy() override;
    // 1 when WIN.INI [windows] names a device.
    void ReadDefaultPrinter();
    // Drawing attached to the printer DC: 0, or -1 without a DC.
    int16_t AttachDrawing();
    // Gives the drawing DC back; the job error.
    int16_t DetachDrawing();
    void StartJob();
    void EndJob();

    int16_t defaultPrinter = 0;
    int16_t jobError = 0;
    char jobName[32] = {};
    HDC printerDC = 0;
    int16_t nesting = 0;
};

// The Print dialog with its refusal of plotters and text-only printers: 0
// for a usable printer, 1 when cancelled, -1 when no DC could be had.
int16_t RunPrintDialog(O_PrintPort* port);
// File > Print Setup: the dialog without a DC; the printer stays chosen.
int16_t PrintSetup(O_PrintPort* port);
int16_t PrintSetupEntry(O_PrintPort* port);
// The Print dialog; the port takes the DC it gave.
int16_t ChoosePrinter(O_PrintPort* port);
// The job's page steps, left to a pane that prints its own pages.
void BeginPage(O_PrintPort* port);
void EndPage(O_PrintPort* port);

// Each document frame gets a printer port, and File > Print Setup and the
// WIN.INI change notice reach it (the frame services).
void InstallPrinterPortServices();
