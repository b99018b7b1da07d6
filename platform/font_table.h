// Inside of the layer's fonts: the loaded font files, the font mapper and
// realised fonts, shared by the font objects and the text output.
#pragma once

#include <memory>
#include <string>

#include "platform/font_file.h"
#include "platform/gdi_internal.h"

namespace gdi {

// A loaded face at one size, with the styles the mapper has to draw itself
// because the face lacks them.
struct RealFont {
    std::shared_ptr<const BitmapFont> font;
    bool bold = false;       // drawn twice, one pixel apart; one pixel wider
    bool italic = false;     // rows slanted right above the bottom
    bool underline = false;
    bool strikeOut = false;
    int16_t weight = FW_NORMAL;

    int Height() const { return font->pixHeight; }
    int Ascent() const { return font->ascent; }
    int Advance(uint8_t code) const { return font->Glyph(code).width + (bold ? 1 : 0); }
    // How far slanted rows reach right of the advance.
    int Overhang() const { return italic ? (font->pixHeight - 1) / 2 : 0; }
    void Metrics(TEXTMETRIC* tm) const;
};

struct FontObj {
    static constexpr uint8_t TYPE = OBJ_FONT;
    LOGFONT logFont;
    // The realisation, remade when the loaded fonts change.
    RealFont real;
    uint32_t generation;
};

// The font a logical font maps to among the loaded ones (the platform's
// faces are loaded on first use). Never fails: with no font file at all a
// built-in placeholder face stands in.
RealFont MatchFont(const LOGFONT& request);
// The realised font of a DC's selected font (the system font when none).
const RealFont& DcFont(DcObj* dc);

// Where the platform's own font files are: the program's folder unless
// ZS_FONT_DIR names another.
std::string SystemFontFolder();
// Forgets every loaded font file (tests start from a clean table).
void ResetFonts();

}  // namespace gdi
