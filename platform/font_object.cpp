// Logical font objects in the GDI object table, stock fonts and the font
// queries of a DC.
#include <algorithm>
#include <cstring>

#include "platform/font_table.h"

namespace gdi {
namespace {

// The cast must match the type NewFont hands to the object table.
void DestroyFont(void* data) { delete static_cast<FontObj*>(data); }

// Copies at most one LOGFONT and returns the number of bytes written; a smaller buffer gets just
// the leading part.
int GetFontObject(const void* data, int size, void* out) {
    int n = std::min<int>(size, static_cast<int>(sizeof(LOGFONT)));
    if (n <= 0 || !out) return 0;
    std::memcpy(out, &static_cast<const FontObj*>(data)->logFont, static_cast<size_t>(n));
    return n;
}

const GdiObjectOps FONT_OPS = {DestroyFont, GetFontObject};

HFONT NewFont(const LOGFONT& lf) {
    FontObj* f = new FontObj{};
    f->logFont = lf;
    // A caller may pass a name that fills the whole field, so the last byte is forced to NUL.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    // The object belongs to the table once a handle comes back; without one it is still ours to
    // free.
    HFONT h = NewObject(OBJ_FONT, f, &FONT_OPS);
    if (!h) delete f;
    return h;
}

// These are only requests; DcFont has them matched to a real font when one is first needed.
// Negative heights ask for a character height without internal leading.
LOGFONT StockLogFont(int index) {
    LOGFONT lf{};
    switch (index) {
        case ANSI_VAR_FONT:
            lf.lfHeight = -10;
            lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
            std::strcpy(lf.lfFaceName, "MS Sans Serif");
            break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            lf.lfHeight = -12;
            lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            std::strcpy(lf.lfFaceName, "Courier");
            break;
        // lfHeight stays 0, which Penalty treats as a target of 12.
        default:  // SYSTEM_FONT, DEVICE_DEFAULT_FONT
            lf.lfWeight = FW_BOLD;
            lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
            std::strcpy(lf.lfFaceName, "System");
            break;
    }
    return lf;
}

}  // namespace

HFONT MakeStockFont(int index) {
    HFONT h = NewFont(StockLogFont(index));
    if (h) MarkStock(h);
    return h;
}

}  // namespace gdi

// The LOGFONT is copied, so the caller may discard it at once.
HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    gdi::EnsureStarted();
    return gdi::NewFont(*font);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(gdi::Coord16(height));
    lf.lfWidth = static_cast<int16_t>(gdi::Coord16(width));
    lf.lfEscapement = static_cast<int16_t>(gdi::Coord16(escapement));
    lf.lfOrientation = static_cast<int16_t>(gdi::Coord16(orientation));
    // Out-of-range weights are pulled to the nearest end: 1500 becomes 1000, and -5 becomes 0,
    // which the mapper reads as no preference.
    lf.lfWeight = static_cast<int16_t>(std::clamp(weight, 0, 1000));
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The structure was zeroed and the last byte is not written, so a long name is cut and still
    // terminated. A null face leaves the name empty, which makes the mapper favour "System".
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    if (!d || !metrics) return FALSE;
    gdi::DcFont(d).Metrics(metrics);
    return TRUE;
}

// Gives the face of the matched font, which may differ from the one requested. The result excludes
// the NUL: with count 4, "System" is stored as "Sys" and 3 is returned.
int GetTextFace(HDC dc, int count, LPSTR face) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    if (!d || !face || count <= 0) return 0;
    const std::string& name = gdi::DcFont(d).font->face;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return static_cast<int>(n);
}

// The caller's array needs last - first + 1 elements; 65 to 67 fills widths[0] to widths[2]. Codes
// above 255 are refused because the cast to 8 bits would wrap them.
BOOL GetCharWidth(HDC dc, UINT first, UINT last, int16_t* widths) {
    gdi::DcObj* d = gdi::GetDcObj(dc);
    if (!d || !widths || first > last || last > 255) return FALSE;
    const gdi::RealFont& f = gdi::DcFont(d);
    for (UINT c = first; c <= last; ++c) widths[c - first] = static_cast<int16_t>(f.Advance(static_cast<uint8_t>(c)));
    return TRUE;
}
