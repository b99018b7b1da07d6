/*
 * Draws the Walk View into a still picture, or films a list of path points through a movie writer
 * chosen by format code. Filming swaps the list into the Observer in place of its path; the
 * recording loop then goes to each point, draws the pane and hands the port to WriteFrame. A
 * writer is driven in the order Open, Begin, RecordFrames, Finish, Delete, and its status carries
 * a failure through to Finish's answer. The Observer's placement, path and recording flag and the
 * pane's option flags are borrowed meanwhile and put back before ExportMovie returns.
 */
#include "walk/walk_export.h"

#include <cstdio>

#include "app/file_stream.h"
#include "app/progress.h"
#include "app/queries.h"
#include "app/window.h"
#include "core/array.h"
#include "core/services.h"
#include "document/document.h"
#include "document/preferences.h"
#include "media/bmp_writer.h"
#include "raster/offscreen.h"
#include "raster/picture.h"
#include "walk/observer.h"
#include "walk/path_smoothing.h"
#include "walk/walk_pane.h"

O_MovieWriter* (*AnimatorWriterMaker)() = nullptr;

namespace {

constexpr uint16_t CROSS_HAIR_AND_GRID = WALK_CROSS_HAIR | WALK_VELOCITY_GRID;

O_ExportPrefs* ExportPrefsOf(O_WalkPane* pane) {
    O_Preferences* set = pane->window ? pane->window->GetPreferences() : nullptr;
    return GetPrefGroupAs<O_ExportPrefs>(set, PREF_EXPORT);
}

void FramesRemaining(int32_t n) {
    char text[48];
    std::snprintf(text, sizeof text, "Frames Remaining: %ld", long(n));
    ProgressSetLine2(text);
}

// The points to film: a smoothed copy of the range, or a plain copy of it
// (backwards when last < first). Null when none can be made.
O_Array* FilmList(O_Observer* observer, const O_ExportPrefs& prefs) {
    int16_t first = prefs.value1, last = prefs.value2;
    // The two ways treat a bad range differently: SmoothPath answers null when an end lies outside
    // the path, while CopyPathRange clamps the ends into it.
    if (prefs.flag1) return SmoothPath(observer->pathPoints, first, last, MOVIE_SMOOTH_FACTOR);
    O_Array* list = NewArray(0, sizeof(O_PathPoint*), 4);
    if (list) observer->CopyPathRange(list, first, last);
    return list;
}

void PictSnapshot(O_WalkPane* pane, O_FileStream* file, const O_ExportPrefs& prefs, const Rect& rect) {
    O_Picture* picture = new O_Picture;
    if (!picture) return;
    picture->Init(int16_t(prefs.flag2));  // "Bitmap" or "Object"
    picture->SetDepthIfBlitCapable(prefs.colourDepth);
    picture->SetBounds(rect);
    if (pane->DrawToPort(picture) == 0 && file) {
        uint8_t zeros[PICT_HEADER_BYTES] = {};
        // The header only: no picture data is written after it.
        file->Transfer(zeros, PICT_HEADER_BYTES);
    }
    picture->Delete();
}

void BmpSnapshot(O_WalkPane* pane, O_FileStream* file, const Rect& rect) {
    O_BmpWriter* writer = new O_BmpWriter;
    O_Offscreen* port = new O_Offscreen;
    if (writer && port && port->Init(rect, -1, nullptr) == 0) {
        port->SetKind(KIND_PICTURE);
        writer->Init(file, port);
        // Write runs only once the view was rendered with answer 0; both objects are deleted
        // either way.
        if (writer->RenderView(pane) == 0) writer->Write();
    }
    if (writer) writer->Delete();
    if (port) port->Delete();
}

}  // namespace

// ---- the writer family

int16_t O_MovieWriter::Open(O_ExportPrefs*, O_FileStream*) { return 0; }
void O_MovieWriter::Delete() { Destroy(); }
// Once the status is not 0, every later operation answers it.
int16_t O_MovieWriter::Begin(const Rect&, int16_t, int32_t) { return status; }
int16_t O_MovieWriter::RecordFrames(O_WalkPane*, O_Observer*) { return status; }
int16_t O_MovieWriter::WriteFrame(O_Drawable*) { return status; }
int16_t O_MovieWriter::Finish() { return status; }

// Frames are drawn and written one at a time, and a non-zero answer from drawing, WriteFrame or
// ProgressAdvance ends the loop and stays in status. For three points the remaining count runs 3,
// 3, 2, 1, 0.
int16_t O_MovieWriter::RecordInto(O_WalkPane* pane, O_Observer* observer, O_Drawable* port) {
    if (status != 0) return status;
    FramesRemaining(frameCount);
    int32_t index = 0;
    while (status == 0 && index < frameCount) {
        FramesRemaining(frameCount - index);
        observer->GoToPathPoint(index);
        status = pane->DrawToPort(port);
        if (status == 0) status = WriteFrame(port);
        ProgressSetCurrent(index);
        if (status == 0) status = ProgressAdvance(0);
        ++index;
    }
    FramesRemaining(0);
    ProgressSetCurrent(index);
    // This answer is dropped, so a cancel arriving after the last frame no longer changes the
    // result.
    ProgressAdvance(0);
    return status;
}

int16_t O_PicsWriter::Open(O_ExportPrefs*, O_FileStream* file) {
    outputFile = file;
    status = 0;
    return 0;
}

int16_t O_PicsWriter::Begin(const Rect& rect, int16_t depth, int32_t count) {
    if (status != 0) return status;
    frameRect = rect;
    frameDepth = depth;
    frameCount = count;
    framePicture = new O_Picture;
    if (!framePicture) return status = -108;
    framePicture->Init(1);
    framePicture->SetDepthIfBlitCapable(depth);
    framePicture->SetBounds(rect);
    return status;
}

int16_t O_PicsWriter::RecordFrames(O_WalkPane* pane, O_Observer* observer) {
    frameIndex = 0;
    // The picture made in Begin is the one port reused for every frame.
    return RecordInto(pane, observer, framePicture);
}

int16_t O_PicsWriter::WriteFrame(O_Drawable*) {
    if (status != 0) return status;
    // The recording's own port holds the frame; nothing reaches the file.
    return status = int16_t(framePicture && framePicture->Target() ? 0 : -1);
}

// Also reached after a failed Begin, so the picture may be null; clearing the pointer keeps a
// second call from deleting it again.
int16_t O_PicsWriter::Finish() {
    if (framePicture) framePicture->Delete();
    framePicture = nullptr;
    return status;
}

int16_t O_QuickTimeWriter::Begin(const Rect& rect, int16_t depth, int32_t count) {
    if (status != 0) return status;
    frameRect = rect;
    frameDepth = depth;
    frameCount = count;
    // There is no movie layer to make the movie.
    status = -1;
    ShowErrorNumber(-1);
    return status;
}

// An earlier status is kept; a writer still at 0 goes to -1.
int16_t O_QuickTimeWriter::WriteFrame(O_Drawable*) { return status != 0 ? status : (status = -1); }
int16_t O_QuickTimeWriter::Finish() { return status != 0 ? status : (status = -1); }

// The base class's Begin, RecordFrames and Finish then just hand this status on, so ExportMovie
// still runs through its whole restore.
int16_t O_AviWriter::Open(O_ExportPrefs*, O_FileStream*) { return status = -1; }

O_MovieWriter* NewMovieWriter(int16_t format) {
    switch (format) {
    case FORMAT_PICS: return new O_PicsWriter;
    case FORMAT_QUICKTIME: return new O_QuickTimeWriter;
    case FORMAT_ANIMATOR: return AnimatorWriterMaker ? AnimatorWriterMaker() : nullptr;
    case FORMAT_VIDEO_FOR_WINDOWS: return new O_AviWriter;
    default: return nullptr;
    }
}

// ---- snapshots and movies

Rect ExportRect(const O_ExportPrefs& prefs, O_WalkPane* pane) {
    if (prefs.sizeCode == 0) return prefs.customRect;
    int16_t w = 0, h = 0;
    Rect window = {0, 0, 0, 0};
    if (O_Window* shown = pane->OwnerWindow()) shown->GetBounds(&window);
    ImageSizeForCode(int16_t(prefs.sizeCode), &w, &h, &window);
    return Rect{0, 0, w, h};
}

int16_t O_WalkPane::ExportImage(O_FileStream* file, int16_t format) {
    O_ExportPrefs* prefs = ExportPrefsOf(this);
    if (!prefs) return 0;
    Rect rect = ExportRect(*prefs, this);
    if (format == FORMAT_PICT) PictSnapshot(this, file, *prefs, rect);
    else if (format == FORMAT_BMP) BmpSnapshot(this, file, rect);
    return 0;
}

int16_t O_WalkPane::ExportMovie(O_FileStream* file, int16_t format) {
    O_WalkPane* pane = this;
    O_ExportPrefs* prefs = ExportPrefsOf(pane);
    if (!observer || !prefs) return -1;
    O_MovieWriter* writer = NewMovieWriter(format);
    if (!writer) return -1;
    // Copied before filming, because going to a path point moves the Observer itself.
    Vec3 position = observer->position, angles = observer->angles;
    Rect rect = ExportRect(*prefs, pane);
    O_Array* film = FilmList(observer, *prefs);
    if (!film) {
        // A smoothed range longer than the path: nothing to film.
        writer->Delete();
        return -1;
    }
    // Filming goes to each point: a recording Observer would append them
    // to the film list, beyond the points freed afterwards.
    int16_t recording = observer->recording;
    observer->recording = 0;
    O_Array* path = observer->pathPoints;
    // GoToPathPoint takes only an index, so the film list has to stand in as the Observer's path;
    // the real one is held in a local until the end.
    observer->pathPoints = film;
    int32_t n = film->Count();
    ProgressSetTotal(n);
    uint16_t flags = pane->optionFlags;
    pane->SetOptionFlags(uint16_t(flags & ~CROSS_HAIR_AND_GRID));

    writer->Open(prefs, file);
    // The answers of Open and Begin are not tested here: a failure stays in the writer's status,
    // and RecordFrames and Finish return it without filming.
    writer->Begin(rect, prefs->colourDepth, n);
    pane->noInterrupt = 1;
    writer->RecordFrames(pane, observer);
    pane->noInterrupt = 0;
    // The placement goes back while recording is still 0; with the flag restored first, these two
    // calls would add points of their own.
    observer->SetPositionFixed(position.x, position.y, position.z);
    observer->SetOrientationFixed(angles.x, angles.y, angles.z);
    int16_t result = writer->Finish();
    writer->Delete();

    // The real path returns before the film list is destroyed, so the Observer is not left
    // pointing at freed points.
    observer->pathPoints = path;
    observer->recording = recording;
    DestroyPathList(film);
    pane->SetOptionFlags(flags);
    return result;
}
