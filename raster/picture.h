// O_Picture: a drawable that is either a bitmap from the program's resources,
// drawn scaled, or a recording frame through which views render an image for
// export and printing. Also the functions that turn a picture file, a stream
// or a bitmap resource into an off-screen port.
#pragma once

#include <cstdint>

#include "raster/drawable.h"

class O_Offscreen;
class O_Stream;

// Picture flags.
constexpr int16_t PICTURE_OWN_TARGET = 0x01;  // record into a new render target

class O_Picture : public O_Drawable {
public:
    int16_t Activate() override;
    int16_t Deactivate() override;
    void GetBounds(Rect* out) override;

    void Init(int16_t flags);
    int16_t LoadResource(int16_t id);
    void Draw(const Rect& rect);
    void Delete();
    int16_t HasBitmap() const { return bitmapHandle ? 0 : -1; }
    int16_t ReadFile(O_Stream* stream);
    int16_t ReadData(O_Stream* stream, int32_t length);
    int16_t WriteData(O_Stream* stream);

    // The port a bit-0 recording made; the picture owns it.
    O_Offscreen* Target() const { return target; }

    int16_t unused = 0;
    HBITMAP bitmapHandle = 0;
    int16_t state = 0;  // 3 after Init, 0 after LoadResource
    int16_t flags = 0;
    O_Offscreen* target = nullptr;
    int16_t savedRedirect = 0;
    int16_t recording = 0;  // 1 between Activate and Deactivate
};

// Loads a bitmap resource of the program by id; by default the program's own
// "BITMAP" resources through LoadBitmap (null: every load fails).
extern HBITMAP (*LoadPictureBitmap)(uint16_t id);
// The framework's scratch port through which GDI recordings draw; borrowed.
extern O_Offscreen* ScratchPort;

int16_t ReadPictureFile(O_Offscreen* port, O_Stream* stream, int16_t depth);
int16_t PictureToOffscreen(O_Offscreen* port, O_Stream* stream, int32_t length, int16_t depth);
int16_t ResourceToOffscreen(O_Offscreen* port, int16_t id, int16_t depth);
