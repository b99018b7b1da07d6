/*
 * Supplies the default answers of the command chain. Requests about modification, window notices,
 * preferences and opening windows climb from supervisor to supervisor until an override handles
 * them or ForwardTarget gives null; the other defaults answer locally. Title handling stores the
 * text here and passes it to whatever window WindowFor finds.
 */
#include "app/commander.h"

#include <cstring>

#include "app/window.h"
#include "core/stream.h"
#include "platform/pool.h"

ViewBinding* NewViewBinding() {
    return static_cast<ViewBinding*>(PoolAllocate(sizeof(ViewBinding), true));
}

void O_Commander::Init(O_Object* creator) {
    owner = creator;
    title[0] = 0;
}

void O_Commander::Destroy() {
    // The record is freed with the commander that holds it, so it must come from the pool and must
    // not be freed elsewhere as well. The base Destroy comes last because it ends the object.
    PoolFree(binding);
    binding = nullptr;
    O_Object::Destroy();
}

void O_Commander::SetModified(int16_t flag) {
    if (O_Commander* next = ForwardTarget()) next->SetModified(flag);
}

void O_Commander::SetActiveKind(int16_t code) { stateCode = code; }

O_Object* O_Commander::MakePart(O_Commander*, int16_t) { return nullptr; }

void O_Commander::Idle() {}

void O_Commander::Layout(int16_t, Rect*, int16_t) {}

O_Window* O_Commander::WindowFor(int16_t) { return nullptr; }

void O_Commander::NotifyWindows(void* object, int16_t code) {
    if (O_Commander* next = ForwardTarget()) next->NotifyWindows(object, code);
}

uintptr_t O_Commander::Prepare() { return 0; }

int16_t O_Commander::IsEditing(void*) { return 0; }

void O_Commander::Detach() {}

void O_Commander::KeyCommand(int16_t, int32_t, int16_t) {}

void O_Commander::Broadcast(uintptr_t, int16_t, int16_t, int16_t) {}

void O_Commander::Notify(uintptr_t, int16_t, int16_t, int16_t) {}

O_Preferences* O_Commander::GetPreferences() {
    O_Commander* next = ForwardTarget();
    // Null reaches the caller when no commander up the chain overrides this, so callers must allow
    // for it.
    return next ? next->GetPreferences() : nullptr;
}

int16_t O_Commander::Validate(double) { return 0; }

void O_Commander::ApplyPreferences(O_Preferences*, int16_t) {}

int16_t O_Commander::Export(O_FileStream*, int16_t) { return EXPORT_UNSUPPORTED; }

void O_Commander::SetTitle(const char* text) {
    if (text) {
        std::strncpy(title, text, sizeof title - 1);
        // strncpy writes no terminator when the text fills the space, so a 300-character text is
        // cut to 255 and closed here.
        title[sizeof title - 1] = 0;
    }
    // This runs for a null text too, which hands the stored title to the window again.
    if (O_Window* window = WindowFor(kind)) window->SetTitle(title);
}

// Tested like the other forwarding slots: a controller made without a
// supervisor must not crash on a request it does not handle.
void O_Commander::OpenWindow(WindowRequest request, int16_t windowKind) {
    if (O_Commander* next = ForwardTarget()) next->OpenWindow(request, windowKind);
}

void O_Commander::StoreWindowPlacement(O_Preferences*) {}

int16_t O_Commander::HasSelection() { return 0; }

int16_t O_Commander::CanPaste(O_Stream* clipboard) {
    // The position stands for the amount written, so a stream rewound to 0 counts as empty.
    return clipboard && clipboard->GetPosition() != 0 ? 1 : 0;
}

uint32_t O_Commander::SelectionFlags() { return 0; }

void O_Commander::GetTitle(char* buffer) const { std::memcpy(buffer, title, std::strlen(title) + 1); }
