// Preference group 6 (chunk "PWIN"): where a design document's windows stand.
// Each placement is a window's client rectangle in screen pixels, a reserved
// long, a zoom and a placement kind. The screens of the writing machine are
// stored after the placements, so that a document opened on other screens
// can move its windows back into view.
//
// Body: u16 n; n placements of 18 bytes (rectangle as typed field 103,
// reserved as 102, scale as 101, kind u16); u16 m; m screen rectangles (103).
#pragma once

#include <cstdint>

#include "app/commander.h"  // WindowRequest, the open-window request
#include "core/array.h"
#include "core/types.h"
#include "document/pref_group.h"

// Placement kinds.
constexpr uint16_t PLACE_TOP = 1;
constexpr uint16_t PLACE_BOTTOM = 2;
constexpr uint16_t PLACE_LEFT = 3;
constexpr uint16_t PLACE_RIGHT = 4;
constexpr uint16_t PLACE_FRONT = 5;
constexpr uint16_t PLACE_BACK = 6;
constexpr uint16_t PLACE_WALK = 7;
constexpr uint16_t PLACE_TOOL_PALETTE = 8;
constexpr uint16_t PLACE_SECOND_PALETTE = 9;
constexpr uint16_t PLACE_FRAME = 12;

struct WindowPlacement {
    Rect rect;
    int32_t reserved;
    Fixed scale;
    uint16_t kind;
};

void InitPlacementEntry(WindowPlacement* p);
void SetPlacementRect(WindowPlacement* p, const Rect& rect);
void SetPlacementScale(WindowPlacement* p, Fixed scale);
void SetPlacementKind(WindowPlacement* p, uint16_t kind);
void DeletePlacementEntry(WindowPlacement* p);
// The 18 bytes of one placement in the stream's direction.
int16_t SerializePlacement(O_Stream* stream, WindowPlacement* p);

// Design View view codes (1 Top, 2 Bottom, 3 Front, 4 Back, 5 Right, 6 Left)
// and placement kinds, both ways; 0 for codes outside 1..6.
uint16_t PlacementKindForView(int16_t viewCode);
int16_t ViewForPlacementKind(uint16_t kind);

class O_WindowPrefs : public O_PrefGroup {
public:
    int16_t Serialize(O_Stream* stream) override;
    // Mark -1, a new empty list, then the default layout.
    void SetDefaults() override;
    void Delete() override;

    // Appends a placement with reserved 0 (the value is not stored): 0 or -4.
    int16_t AddPlacement(const Rect& rect, Fixed scale, int32_t value, uint16_t kind);
    void Clear();
    // The current frame's client area, a top view over it above the info
    // line, and a Walk View of no height below (its minimum size applies).
    void DefaultLayout();
    // Moves every placement onto the main screen (see the .cpp).
    void FitToScreen();
    // 1 when the rectangles equal the screen device ports' in number and order.
    static int16_t SameAsScreen(const O_Array* saved);

    int32_t Count() const { return placements ? placements->Count() : 0; }
    WindowPlacement* At(int32_t i) const;

    O_Array* placements = nullptr;  // of WindowPlacement*, owned
};

// The screens placements are fitted to, and the frame whose client area the
// default layout fills. By default the screen device ports, in list order
// (the main screen is the largest), and the current document frame (an empty
// area when there is none or it has no window yet). Tests and other hosts may
// set their own; null restores the default.
constexpr int16_t MAX_PLACEMENT_SCREENS = 16;
using ScreenListSource = int16_t (*)(Rect* out, int16_t max);
void SetPlacementScreenSource(ScreenListSource source);
using FrameAreaSource = void (*)(Rect* client, int16_t* infoHeight);
void SetDefaultLayoutSource(FrameAreaSource source);
