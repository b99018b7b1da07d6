// Fonts by number with their cache, the private font file, and the text
// routines of the drawing layer.
#include <algorithm>
#include <cstring>

#include "app/drawing.h"
#include "app/drawing_internal.h"
#include "core/array.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// Turns a font number, size and style into a GDI font, and measures, draws, shortens and centres
// text in the current context. GetFont looks first at the last font used, then through the cache,
// and only then creates one; SetTextFont selects the result, and the text routines use whatever
// font is selected. The cache owns its fonts until DestroyFontCache, so callers must not delete
// them. The private font file is added by LoadPrivateFont and removed by UnloadPrivateFont, which
// empties the cache first.
struct FontFace {
    int16_t number;
    const char* face;
    BYTE charSet;
};

// Every face but "MS Sans Serif" asks for character set 255, "Courier"
// included; the platform matches by face first.
constexpr FontFace FONT_FACES[] = {
    {1, "MS Sans Serif", 0},   {5, "MS Sans Serif", 0},   {7, "MS Sans Serif", 0},
    {2, "ZabeSNOMonaco", 255}, {3, "Courier", 255},       {4, "ZabeSNOTimes", 255},
    {6, "Chicago", 255},       {125, "ZabeSNBtnFnt", 255}, {126, "ZabeSNVertFnt", 255},
};

const FontFace* FindFace(int16_t number) {
    for (const FontFace& f : FONT_FACES)
        if (f.number == number) return &f;
    return nullptr;
}

O_Array* fontCache = nullptr;
// A copy of one cache entry, not a second owner of its font; a zero handle means none yet.
FontCacheEntry lastUsed = {0, 0, 0, 0};
// What AddFontResource returned: the number of fonts added, 0 on failure.
int privateFontResult = 0;

}  // namespace

namespace drawing_layer {

void CreateFontCache() {
    // Both LoadPrivateFont and GetFont call this, so an existing cache has to be kept.
    if (fontCache) return;
    fontCache = NewArray(0, sizeof(FontCacheEntry), 4);
}

void DestroyFontCache() {
    if (!fontCache) return;
    for (int32_t i = 0; i < fontCache->Count(); ++i) {
        FontCacheEntry e;
        fontCache->Get(i, &e);
        DeleteObject(e.handle);
    }
    fontCache->Destroy();
    fontCache = nullptr;
    // Without this reset GetFont would go on returning a deleted handle.
    lastUsed = FontCacheEntry{0, 0, 0, 0};
}

}  // namespace drawing_layer

const char* FontFaceOfNumber(int16_t number) {
    const FontFace* f = FindFace(number);
    return f ? f->face : nullptr;
}

HFONT CreateFontByNumber(int16_t number, int16_t size, int16_t style) {
    // Numbers the program does not use take the first face.
    const FontFace* f = FindFace(number);
    if (!f) f = &FONT_FACES[0];
    int weight = (style & FONT_BOLD) ? 700 : 0;
    // The negative height asks for character height rather than cell height, so size 12 is passed
    // as -12. Style 5 gives bold (1) and underline (4).
    return CreateFont(-size, 0, 0, 0, weight, BYTE((style & FONT_ITALIC) ? 1 : 0),
                      BYTE((style & FONT_UNDERLINE) ? 1 : 0), 0, f->charSet, 0, 0, 0, 0, f->face);
}

HFONT GetFont(int16_t number, int16_t size, int16_t style) {
    if (number == 0) return HFONT(GetStockObject(SYSTEM_FONT));
    if (lastUsed.handle && lastUsed.number == number && lastUsed.size == size && lastUsed.style == style)
        return lastUsed.handle;
    drawing_layer::CreateFontCache();
    if (!fontCache) return 0;
    FontCacheEntry found = {number, size, style, 0};
    for (int32_t i = 0; i < fontCache->Count() && !found.handle; ++i) {
        FontCacheEntry e;
        fontCache->Get(i, &e);
        // Copying the entry sets found.handle, which also ends the loop. The key is the number as
        // asked for, so an unlisted number gets an entry of its own although it uses the first
        // face.
        if (e.number == number && e.size == size && e.style == style) found = e;
    }
    if (!found.handle) {
        found.handle = CreateFontByNumber(number, size, style);
        // A failure is not cached, so the next request tries again.
        if (!found.handle) return 0;
        fontCache->Append(&found);
    }
    lastUsed = found;
    return found.handle;
}

int32_t FontCacheCount() { return fontCache ? fontCache->Count() : 0; }

void SetTextFont(int16_t number, int16_t size, int16_t style) {
    if (!DrawState.dc) return;
    // The font is selected without deleting the previous one, which may belong to the cache. If
    // none can be made, the current font stays.
    if (HFONT font = GetFont(number, size, style)) SelectObject(DrawState.dc, font);
}

void SelectFontNumber(int16_t number, int16_t size, int16_t style) { SetTextFont(number, size, style); }

int16_t TextWidth(const char* text, int16_t first, int16_t count) {
    if (!DrawState.dc || !text || count <= 0) return 0;
    // The extent packs the width in the low word and the height in the high word. The caller must
    // keep first and count within the text.
    return int16_t(LOWORD(GetTextExtent(DrawState.dc, text + first, count)));
}

void DrawTextAt(const char* text, int16_t first, int16_t count, Point at) {
    if (DrawState.dc && text && count > 0) TextOut(DrawState.dc, at.x, at.y, text + first, count);
}

void DrawTextAt(const char* text, int16_t first, int16_t count, const Rect& at) {
    DrawTextAt(text, first, count, Point{at.left, at.top});
}

void DrawCharAt(char character, Point at) {
    if (DrawState.dc) TextOut(DrawState.dc, at.x, at.y, &character, 1);
}

void DrawTextClipped(const char* text, int16_t first, int16_t count, const Rect& rect) {
    if (!DrawState.dc || !text || count <= 0) return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    // Clipping without ETO_OPAQUE cuts the text at the rectangle but does not fill the rest of it.
    ExtTextOut(DrawState.dc, rect.left, rect.top, ETO_CLIPPED, &r, text + first, UINT(count), nullptr);
}

namespace {

int32_t ExtentWidth(const std::string& s) {
    // With no context every text measures 0, so TruncateTextToWidth adds no dots for a width of 0
    // or more.
    if (!DrawState.dc || s.empty()) return 0;
    return LOWORD(GetTextExtent(DrawState.dc, s.data(), int(s.size())));
}

}  // namespace

std::string TruncateTextToWidth(const std::string& text, int16_t width) {
    std::string s = text.substr(0, 255);
    size_t n = std::min<size_t>(s.size(), 252);
    // Ten characters that are too wide become nine plus the dots, then eight, and so on. At n = 0
    // the loop stops with the dots alone, even if they are still too wide. A longer text whose
    // first 255 characters fit is returned cut there, without dots.
    while (ExtentWidth(s) > width && n > 0) {
        --n;
        s = s.substr(0, n) + "...";
    }
    return s;
}

int16_t CentreTextInRect(const char* text, const Rect& rect, Rect* out) {
    int32_t w = 0, h = 0;
    if (DrawState.dc && text) {
        DWORD extent = GetTextExtent(DrawState.dc, text, int(std::strlen(text)));
        w = LOWORD(extent);
        h = HIWORD(extent);
    }
    int32_t rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    // Too tall wins when the text is also too wide.
    int16_t code = h > rh ? -2 : (w > rw ? -1 : 0);
    // The minimum keeps the spare from going negative, so oversized text gets the rectangle's full
    // side. For a 100 by 20 rectangle at 0, 0 and a 31 by 13 text the spares are 69 and 7, giving
    // left 34, right 66, top 3, bottom 17.
    int32_t spareW = rw - std::min(w, rw), spareH = rh - std::min(h, rh);
    *out = Rect{int16_t(rect.left + spareW / 2), int16_t(rect.top + spareH / 2),
                int16_t(rect.right - spareW / 2), int16_t(rect.bottom - spareH / 2)};
    return code;
}

// ---- The private font file -----------------------------------------------------

namespace {
std::string fontFolderOverride;
// Records whether a folder was given at all, apart from what its text is.
bool fontFolderOverridden = false;
}  // namespace

void SetPrivateFontFolder(const char* folder) {
    fontFolderOverridden = folder != nullptr;
    fontFolderOverride = folder ? folder : "";
}

std::string PrivateFontPath() {
    if (fontFolderOverridden) return fontFolderOverride + FontFileName;
    char path[260] = {};
    // The limit of 256 in a zeroed buffer of 260 leaves the path terminated even when it is cut.
    GetModuleFileName(0, path, 256);
    char* slash = std::strrchr(path, '\\');
    if (slash) slash[1] = 0;
    else path[0] = 0;
    return std::string(path) + FontFileName;
}

void LoadPrivateFont() {
    privateFontResult = AddFontResource(PrivateFontPath().c_str());
    drawing_layer::CreateFontCache();
}

void UnloadPrivateFont() {
    // Fonts made from the private file are deleted before the file itself is removed.
    drawing_layer::DestroyFontCache();
    if (privateFontResult) RemoveFontResource(FontFileName);
    // Clearing the result keeps a second call from removing the file again.
    privateFontResult = 0;
}

int16_t IsPrivateFontLoaded() { return privateFontResult ? 1 : 0; }
