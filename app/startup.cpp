/*
 * Brings the program up, runs its message loop and takes it down again. WinMain registers the
 * resources and stores the instance handle before InitApplication, because the window classes load
 * icons and LoadSounds looks up its data through them. Documents are reached only through the
 * documentLayer hooks, which do nothing until a layer is installed; it must be installed before
 * WinMain runs for the command line to open documents. The result of InitApplication decides which
 * parts WinMain has to release.
 */
#include "app/startup.h"

#include <cstdio>

#include "app/application.h"
#include "app/command_line.h"
#include "app/drawing.h"
#include "app/frame.h"
#include "app/info_line.h"
#include "app/printer_port.h"
#include "app/menus.h"
#include "app/message_loop.h"
#include "app/pane.h"
#include "app/progress.h"
#include "app/program_resources.h"
#include "app/queries.h"
#include "app/sounds.h"
#include "app/window.h"
#include "core/array.h"
#include "platform/kernel.h"
#include "platform/toolhelp.h"
#include "platform/user.h"
#include "raster/device_ports.h"
#include "raster/offscreen.h"
#include "raster/picture.h"

namespace {

void NoDocumentLayer() {}
void OpenNothing(const char*, int16_t) {}

constexpr DocumentLayerHooks NO_DOCUMENT_LAYER = {NoDocumentLayer, NoDocumentLayer, OpenNothing};
DocumentLayerHooks documentLayer = NO_DOCUMENT_LAYER;

LPFNNOTIFYCALLBACK notifyCallback = nullptr;

// A 32 x 32 port of the screen's depth, or null after the fatal alert.
O_Offscreen* MakeScratchPort() {
    // Init returns 0 on success. After a failure the port is deleted, and the null return makes
    // InitApplication give 2 should TerminateApp return.
    auto* port = new O_Offscreen;
    if (port && port->Init(Rect{0, 0, 32, 32}, BlitDepth(), nullptr) == 0) return port;
    if (port) port->Delete();
    ShowAlert(INSUFFICIENT_MEMORY_TEXT);
    TerminateApp(GetCurrentTask(), NO_UAE_BOX);
    return nullptr;
}

void OpenCommandLine(const char* commandLine) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        documentLayer.openDocumentFile(nullptr, OPEN_NEW_UNTITLED);
        return;
    }
    // The program's own path is skipped before any file object is made for it.
    for (const std::string& word : words)
        if (!IsProgramWord(word)) documentLayer.openDocumentFile(word.c_str(), OPEN_GIVEN_FILE);
}

}  // namespace

void OpenDocumentFile(const char* path, int16_t mode) { documentLayer.openDocumentFile(path, mode); }

// Null hooks become functions that do nothing, so callers need no test. The returned set can be
// passed back in to restore the former layer.
DocumentLayerHooks InstallDocumentLayer(const DocumentLayerHooks& hooks) {
    DocumentLayerHooks previous = documentLayer;
    documentLayer.startDocumentLayer = hooks.startDocumentLayer ? hooks.startDocumentLayer : NoDocumentLayer;
    documentLayer.stopDocumentLayer = hooks.stopDocumentLayer ? hooks.stopDocumentLayer : NoDocumentLayer;
    documentLayer.openDocumentFile = hooks.openDocumentFile ? hooks.openDocumentFile : OpenNothing;
    return previous;
}

// Stops with 0 at the first class refused; classes registered before it stay registered.
int16_t RegisterWindowClasses(HINSTANCE instance) {
    struct ClassEntry {
        const char* name;
        UINT style;
        WNDPROC proc;
        uintptr_t icon;  // 0: none
    } classes[] = {
        {WINDOW_CLASS_FRAME, CS_DBLCLKS, DOCUMENTWNDPROC, 1},
        {WINDOW_CLASS_CHILD, CS_DBLCLKS | CS_BYTEALIGNCLIENT, WINDOWPROC, 4},
        {WINDOW_CLASS_WINDOID, CS_DBLCLKS | CS_SAVEBITS, WINDOIDPROC, 4},
        {WINDOW_CLASS_PANE, CS_DBLCLKS, PANEWNDPROC, 0},
    };
    for (const ClassEntry& c : classes) {
        WNDCLASS wc{};
        wc.style = c.style;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = 4;  // the window's object
        wc.hInstance = instance;
        wc.hIcon = c.icon ? LoadIcon(instance, MAKEINTRESOURCE(c.icon)) : 0;
        wc.hCursor = 0;  // the program sets the cursor itself
        // A class brush may be given as a system colour index plus one.
        wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = c.name;
        if (!RegisterClass(&wc)) return 0;
    }
    return 1;
}

void EnsureMemoryPool() {}

BOOL NOTIFYREGISTERCALLBACK(WORD id, DWORD) {
    // The error-log notifications are looked at and nothing is kept.
    if (id == NFY_LOGERROR || id == NFY_LOGPARAMERROR) return 0;
    return 0;
}

// Returns 0 when started, 1 when a window class was refused, 2 when a port could not be made and 3
// when the private font is missing. Classes are registered only when there is no previous
// instance, since 16-bit Windows shares them between instances.
int16_t InitApplication(HINSTANCE instance, HINSTANCE previous, const char* commandLine) {
    if (!previous && !RegisterWindowClasses(instance)) return 1;
    StartGraphics(instance);
    InstallPaneBufferServices();
    InstallDialogServices();
    InstallInfoLineServices();
    InstallPrinterPortServices();
    // Measured before the ports, sounds and documents take their memory.
    StartupFreeMemory = FreeMemoryTotal();
    if (!(ScratchPort = MakeScratchPort())) return 2;
    if (!(SharedOffscreen = MakeScratchPort())) return 2;
    LoadSounds();
    BuildDeviceList();
    DocumentList = NewArray(0, int32_t(sizeof(void*)), 4);
    MenuBarList = new O_MenuBarList;
    MenuBarList->Init();
    documentLayer.startDocumentLayer();
    if (!IsPrivateFontLoaded()) {
        char text[256];
        std::snprintf(text, sizeof text, FONT_FILE_MISSING_FORMAT, FontFileName);
        ShowAlert(text);
        TerminateApp(GetCurrentTask(), NO_UAE_BOX);
        return 3;
    }
    OpenCommandLine(commandLine);
    // The gallery strip of the front frame is placed once the frame stands.
    O_DocFrame* front = FrontDocument();
    if (front && front->ActiveGallery()) front->Relayout(-1);
    return 0;
}

// Each global pointer cleared here is nulled after its release. Graphics was started first and
// stops last, after the ports are gone.
void ShutdownApplication() {
    if (SharedOffscreen) SharedOffscreen->Delete();
    SharedOffscreen = nullptr;
    if (ScratchPort) ScratchPort->Delete();
    ScratchPort = nullptr;
    DestroyDeviceList();
    if (MenuBarList) MenuBarList->Destroy();
    MenuBarList = nullptr;
    DestroyArray(DocumentList);
    FreeSounds();
    RemoveDialogServices();
    StopGraphics();
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    SetAppStarted(1);
    EnsureMemoryPool();
    // The cursors, icons, bitmaps and sounds compiled into the program.
    RegisterProgramResources();
    notifyCallback = MakeProcInstance(NOTIFYREGISTERCALLBACK, instance);
    NotifyRegister(GetCurrentTask(), notifyCallback, NF_NORMAL);
    // Must precede InitApplication, whose LoadSounds reads it through AppInstance().
    SetAppInstance(instance);
    SetShowCommand(int16_t(showCommand));
    int16_t started = InitApplication(instance, previous, commandLine);
    if (started == 1) {
        // Without its classes the program has no window to wait for: say so
        // and end instead of waiting for ever.
        MessageBox(0, CLASSES_REFUSED_TEXT, nullptr, MB_OK | MB_ICONHAND);
    } else if (started == 0) {
        SetShowCommand(SW_SHOW);
        SetCursorShape(CURSOR_ARROW);
        RunMessageLoop(0);
    }
    // Results 0 and 3 are those reached after startDocumentLayer ran; 2 returns before it, so
    // there is no layer to stop. The layer stops before ShutdownApplication destroys the document
    // list and menu bars.
    if (started == 0 || started == 3) documentLayer.stopDocumentLayer();
    // A start that stopped later ended the task already; whatever was made
    // is released the same way.
    if (started != 1) ShutdownApplication();
    // Unregistered before the callback's instance thunk is freed, so no notification can call a
    // freed thunk.
    NotifyUnRegister(GetCurrentTask());
    FreeProcInstance(notifyCallback);
    notifyCallback = nullptr;
    return 0;
}
