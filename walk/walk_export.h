// Snapshots and walk-path movies of the Walk View: O_WalkPane::ExportImage
// draws the pane
// once into a picture (PICT) or an off-screen port written as a BMP file;
// O_WalkPane::ExportMovie films a range of the walk path, one frame per point, through a
// movie writer, and puts the Observer, its path and the pane's overlays back
// afterwards whatever the writer answered.
//
// Movie writers share six operations (Open, Delete, Begin, RecordFrames,
// WriteFrame, Finish); once a writer's status is not 0 every later operation
// does nothing and answers it. The PICS writer draws every frame into a
// picture and keeps nothing; the QuickTime writer fails at Begin with the
// error number -1; the Video for Windows writer fails at Open, silently. The
// Animator writer (format 12) is its own module, installed through
// AnimatorWriterMaker; without it format 12 films nothing and answers -1.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "core/types.h"

class O_Array;
class O_Drawable;
class O_ExportPrefs;
class O_FileStream;
class O_Observer;
class O_Picture;
class O_WalkPane;

// Format codes.
constexpr int16_t FORMAT_PICT = 3;
constexpr int16_t FORMAT_PICS = 4;
constexpr int16_t FORMAT_QUICKTIME = 5;
constexpr int16_t FORMAT_BMP = 10;
constexpr int16_t FORMAT_ANIMATOR = 12;
constexpr int16_t FORMAT_VIDEO_FOR_WINDOWS = 14;
// The density factor of a smoothed movie path.
constexpr int16_t MOVIE_SMOOTH_FACTOR = 2;
// A PICT snapshot's header: zero bytes, and no picture data follows.
constexpr int32_t PICT_HEADER_BYTES = 512;

class O_MovieWriter : public O_Object {
public:
    virtual int16_t Open(O_ExportPrefs* prefs, O_FileStream* file);
    virtual void Delete();
    virtual int16_t Begin(const Rect& rect, int16_t depth, int32_t count);
    virtual int16_t RecordFrames(O_WalkPane* pane, O_Observer* observer);
    virtual int16_t WriteFrame(O_Drawable* port);
    virtual int16_t Finish();

    O_FileStream* outputFile = nullptr;
    Rect frameRect = {0, 0, 0, 0};
    int32_t frameCount = 0;
    int32_t frameRate = 0;
    int16_t frameDepth = 0;
    int16_t status = 0;

protected:
    // Going to each point and drawing the pane into the port, until the
    // status is not 0 or the user cancels.
    int16_t RecordInto(O_WalkPane* pane, O_Observer* observer, O_Drawable* port);
};

class O_PicsWriter : public O_MovieWriter {
public:
    int16_t Open(O_ExportPrefs* prefs, O_FileStream* file) override;
    int16_t Begin(const Rect& rect, int16_t depth, int32_t count) override;
    int16_t RecordFrames(O_WalkPane* pane, O_Observer* observer) override;
    int16_t WriteFrame(O_Drawable* port) override;
    int16_t Finish() override;

    O_Picture* framePicture = nullptr;
    int32_t frameIndex = 0;
};

class O_QuickTimeWriter : public O_MovieWriter {
public:
    int16_t Begin(const Rect& rect, int16_t depth, int32_t count) override;
    int16_t WriteFrame(O_Drawable* port) override;
    int16_t Finish() override;
};

class O_AviWriter : public O_MovieWriter {
public:
    int16_t Open(O_ExportPrefs* prefs, O_FileStream* file) override;
};

// The Animator writer's maker; null until its module installs one.
extern O_MovieWriter* (*AnimatorWriterMaker)();
// The writer of a movie format code, not yet opened; null for another code or
// when memory ran out.
O_MovieWriter* NewMovieWriter(int16_t format);

// The picture rectangle of the export preferences: the custom rectangle for
// size code 0, else (0, 0, w, h) of the code for the pane's window.
Rect ExportRect(const O_ExportPrefs& prefs, O_WalkPane* pane);

// O_WalkPane::ExportImage and O_WalkPane::ExportMovie are defined with
// these: one picture into the file (always 0), and the walk path filmed
// through the format's writer (the writer's Finish answer, -1 for a format
// without a writer).
