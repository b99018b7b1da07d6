// The loaded font files and the font mapper.
#include "platform/font_table.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace gdi {
namespace {

struct LoadedFile {
    std::string path;  // host path as opened
    std::string name;  // the last component
    // Successful loads not yet undone; RemoveFontResource drops the file at 0.
    int refs = 0;
    bool platform = false;  // one of the platform's own files: never removed
    // Shared, so a RealFont already matched keeps its bitmap font alive after the file is removed
    // from the list.
    std::vector<std::shared_ptr<const BitmapFont>> fonts;
};

// The platform's own faces, rendered at build time beside the program.
const char* const PLATFORM_FONT_FILES[] = {"SYSTEM.FON", "SANSSERF.FON", "COURIER.FON", "CHICAGO.FON"};

// Order matters: on equal penalties MatchFont keeps the earlier font.
std::vector<LoadedFile> g_files;
bool g_platformLoaded = false;
// Raised whenever the set of files changes; cached matches carrying another number are redone. It
// starts at 1 so that the fallback cache in DcFont, which starts at 0, is stale on first use.
uint32_t g_generation = 1;

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The platform's path forms on the host: a drive letter names the host
// root, and both slashes separate.
std::string HostPath(const char* file) {
    // "C:\FONTS\A.FON" becomes "/FONTS/A.FON", while "C:A.FON" becomes the bare name "A.FON".
    std::string p = file;
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p = p.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Opens a file, retrying the last component without regard to case.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& opened) {
    if (ReadWhole(path, out)) {
        opened = path;
        return true;
    }
    size_t slash = path.find_last_of('/');
    // For a file directly under the root the slash itself is kept, so the folder is "/" and not an
    // empty string.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string name = BaseName(path);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            // Reports the spelling found on disk. If that is fonts/SANS.FON, a request for
            // fonts/sans.fon yields the same path, and AddFile recognises it as already loaded.
            opened = dir + "/" + e->d_name;
            found = ReadWhole(opened, out);
            break;
        }
    }
    closedir(d);
    return found;
}

// Returns the number of fonts in the file, or 0 when it cannot be read or parsed. Loading a file
// again only raises its count; the generation stays, since the choice of fonts has not changed.
int AddFile(const std::string& path, bool platform) {
    std::vector<uint8_t> bytes;
    std::string opened;
    if (!ReadFile(path, bytes, opened)) return 0;
    for (LoadedFile& f : g_files)
        if (f.path == opened) {
            ++f.refs;
            return static_cast<int>(f.fonts.size());
        }
    std::vector<BitmapFont> fonts;
    if (ReadFontFile(bytes.data(), bytes.size(), fonts) != FONTFILE_OK) return 0;
    LoadedFile file;
    file.path = opened;
    file.name = BaseName(opened);
    file.refs = 1;
    file.platform = platform;
    for (BitmapFont& f : fonts) file.fonts.push_back(std::make_shared<const BitmapFont>(std::move(f)));
    g_files.push_back(std::move(file));
    ++g_generation;
    return static_cast<int>(g_files.back().fonts.size());
}

void LoadPlatformFonts() {
    if (g_platformLoaded) return;
    // Set before loading and whatever the outcome, so missing files are not searched for on every
    // match. ResetFonts allows another attempt.
    g_platformLoaded = true;
    std::string folder = SystemFontFolder();
    for (const char* name : PLATFORM_FONT_FILES) AddFile(folder + "/" + name, true);
}

// With no font file at all text still measures and shows: hollow boxes in
// a cell of the system font's size.
std::shared_ptr<const BitmapFont> PlaceholderFont() {
    // Built on first use and kept for the life of the program; ResetFonts does not touch it.
    static std::shared_ptr<const BitmapFont> font = [] {
        BitmapFont f;
        f.face = "System";
        // Must be set before AddGlyph is called, which reserves rows from it: an 8-pixel glyph
        // takes 16 bytes here.
        f.pixHeight = 16;
        f.ascent = 13;
        f.internalLeading = 3;
        f.weight = FW_BOLD;
        f.firstChar = 0x20;
        f.lastChar = 0xFF;
        f.defaultChar = 0x7F - 0x20;
        f.avgWidth = 8;
        f.maxWidth = 8;
        f.pitchAndFamily = FF_SWISS | 1;
        for (int c = 0x20; c <= 0xFF; ++c) {
            BitmapGlyph g = f.AddGlyph(8);
            // The space and the no-break space stay blank.
            if (c == 0x20 || c == 0xA0) continue;
            // Draws a box over columns 1 to 5 and rows 3 to 12. With an ascent of 13, row 12 is
            // the last one above the baseline.
            for (int i = 1; i <= 5; ++i) {
                f.SetInk(g, i, 3);
                f.SetInk(g, i, 12);
            }
            for (int j = 3; j <= 12; ++j) {
                f.SetInk(g, 1, j);
                f.SetInk(g, 5, j);
            }
        }
        return std::make_shared<const BitmapFont>(std::move(f));
    }();
    return font;
}

// How far a font is from the request; the smallest wins. The face decides
// first, then the size (a smaller size is better than a larger one, as
// bitmap fonts go), then pitch, weight, slant and character set. A face
// that is not there is stood in for by one of the platform's text faces,
// never by a symbol face or a program's private one.
long Penalty(const LOGFONT& r, const BitmapFont& f, bool platformFile) {
    long p = 0;
    if (r.lfFaceName[0] != 0 && strncasecmp(r.lfFaceName, f.face.c_str(), LF_FACESIZE) != 0) {
        p += 1000000;
        if (!platformFile) p += 200000;
        if ((f.pitchAndFamily & 0xF0) == FF_DECORATIVE) p += 200000;
    }
    // With no face requested, "System" is favoured by charging all other faces.
    if (r.lfFaceName[0] == 0 && strcasecmp(f.face.c_str(), "System") != 0) p += 500000;

    int size, target;
    // A negative height asks for the character height, so internal leading is taken off the font's
    // cell; a positive one is compared with the whole cell.
    if (r.lfHeight < 0) {
        target = -r.lfHeight;
        size = f.pixHeight - f.internalLeading;
    } else if (r.lfHeight > 0) {
        target = r.lfHeight;
        size = f.pixHeight;
    } else {
        target = 12;
        size = f.pixHeight - f.internalLeading;
    }
    // For a target of 12, size 10 costs 200 but size 13 costs 5100, as much as being 51 pixels too
    // small.
    p += size <= target ? (target - size) * 100L : 5000L + (size - target) * 100L;

    int pitch = r.lfPitchAndFamily & 3;
    // In the font's own byte a set low bit means variable pitch.
    bool fixed = (f.pitchAndFamily & 1) == 0;
    // Variable pitch where fixed was asked for weighs as much as 8 missing pixels of size. The
    // opposite mismatch costs less than one pixel.
    if (pitch == FIXED_PITCH && !fixed) p += 800;
    if (pitch == VARIABLE_PITCH && fixed) p += 80;
    if (r.lfFaceName[0] == 0 && (r.lfPitchAndFamily & 0xF0) != 0 &&
        (r.lfPitchAndFamily & 0xF0) != (f.pitchAndFamily & 0xF0))
        p += 400;

    int weight = r.lfWeight == FW_DONTCARE ? FW_NORMAL : r.lfWeight;
    p += std::abs(weight - f.weight) / 10;
    // Unwanted slant costs ten times more than missing slant, because MatchFont can ask for an
    // upright font to be slanted but has no way to straighten an italic one.
    if (f.italic && !r.lfItalic) p += 40;
    if (r.lfItalic && !f.italic) p += 4;
    if (r.lfCharSet != f.charSet) p += 1;
    return p;
}

}  // namespace

std::string SystemFontFolder() {
    if (const char* dir = std::getenv("ZS_FONT_DIR"); dir && *dir) return dir;
    char buf[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    std::string exe = buf;
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : exe.substr(0, slash);
}

// Fonts still held by earlier matches stay valid. The new generation makes DcFont match again, and
// that match reloads the platform files.
void ResetFonts() {
    g_files.clear();
    g_platformLoaded = false;
    ++g_generation;
}

// Always yields a font, falling back to the placeholder when no file is loaded.
RealFont MatchFont(const LOGFONT& request) {
    LoadPlatformFonts();
    std::shared_ptr<const BitmapFont> best;
    long bestPenalty = LONG_MAX;
    for (const LoadedFile& file : g_files)
        for (const auto& f : file.fonts) {
            long p = Penalty(request, *f, file.platform);
            if (p < bestPenalty) {
                bestPenalty = p;
                best = f;
            }
        }
    RealFont real;
    real.font = best ? best : PlaceholderFont();
    int weight = request.lfWeight == FW_DONTCARE ? FW_NORMAL : request.lfWeight;
    // Each style is synthesised only if it was requested and the chosen font lacks it. A request
    // for 700 met by a 400 font sets bold and reports FW_BOLD; a font already at 700 keeps its own
    // weight and is not emboldened again.
    real.bold = weight >= FW_SEMIBOLD && real.font->weight < FW_SEMIBOLD;
    real.italic = request.lfItalic && !real.font->italic;
    real.underline = request.lfUnderline && !real.font->underline;
    real.strikeOut = request.lfStrikeOut && !real.font->strikeOut;
    real.weight = static_cast<int16_t>(real.bold ? FW_BOLD : real.font->weight);
    return real;
}

// The reference points into the font object or a static fallback, so a later match can overwrite
// what it shows. A DC without a usable font gets the stock system font, and the static copy serves
// when that is unavailable too.
const RealFont& DcFont(DcObj* dc) {
    FontObj* f = Get<FontObj>(dc->font);
    if (!f) f = Get<FontObj>(GetStockObject(SYSTEM_FONT));
    if (!f) {
        static RealFont fallback;
        static uint32_t generation = 0;
        if (generation != g_generation) {
            LOGFONT lf{};
            std::strcpy(lf.lfFaceName, "System");
            fallback = MatchFont(lf);
            generation = g_generation;
        }
        return fallback;
    }
    // Matching scans all loaded fonts, so the result is kept in the font object until the
    // generation moves on.
    if (f->generation != g_generation || !f->real.font) {
        f->real = MatchFont(f->logFont);
        f->generation = g_generation;
    }
    return f->real;
}

// Needs a RealFont that has been through MatchFont, as `font` is dereferenced unchecked. Synthetic
// bold widens the average and maximum widths by one pixel.
void RealFont::Metrics(TEXTMETRIC* tm) const {
    const BitmapFont& f = *font;
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<int16_t>(f.pixHeight);
    tm->tmAscent = static_cast<int16_t>(f.ascent);
    tm->tmDescent = static_cast<int16_t>(f.pixHeight - f.ascent);
    tm->tmInternalLeading = static_cast<int16_t>(f.internalLeading);
    tm->tmExternalLeading = static_cast<int16_t>(f.externalLeading);
    tm->tmAveCharWidth = static_cast<int16_t>(f.avgWidth + (bold ? 1 : 0));
    tm->tmMaxCharWidth = static_cast<int16_t>(f.maxWidth + (bold ? 1 : 0));
    tm->tmWeight = weight;
    tm->tmItalic = static_cast<BYTE>(f.italic || italic);
    tm->tmUnderlined = static_cast<BYTE>(f.underline || underline);
    tm->tmStruckOut = static_cast<BYTE>(f.strikeOut || strikeOut);
    tm->tmFirstChar = f.firstChar;
    tm->tmLastChar = f.lastChar;
    // Stored relative to firstChar but reported as real codes: 0x20 + 0x5F gives 0x7F.
    tm->tmDefaultChar = static_cast<BYTE>(f.firstChar + f.defaultChar);
    tm->tmBreakChar = static_cast<BYTE>(f.firstChar + f.breakChar);
    tm->tmPitchAndFamily = f.pitchAndFamily;
    tm->tmCharSet = f.charSet;
    tm->tmOverhang = static_cast<int16_t>(Overhang());
    tm->tmDigitizedAspectX = static_cast<int16_t>(f.horizRes);
    tm->tmDigitizedAspectY = static_cast<int16_t>(f.vertRes);
}

}  // namespace gdi

int AddFontResource(LPCSTR file) {
    if (!file || !*file) return 0;
    // Platform files go in first, so they come earlier in the list and keep their platform mark
    // even if the program names one of them.
    gdi::LoadPlatformFonts();
    std::string path = gdi::HostPath(file);
    int n = gdi::AddFile(path, false);
    // A bare name is tried in the current directory first, then in the system font folder.
    if (n == 0 && path.find('/') == std::string::npos)
        n = gdi::AddFile(gdi::SystemFontFolder() + "/" + path, false);
    return n;
}

BOOL RemoveFontResource(LPCSTR file) {
    if (!file || !*file) return FALSE;
    std::string path = gdi::HostPath(file);
    // A bare name is compared with the last path component, so it also finds a file that was
    // loaded from the system folder.
    bool bare = path.find('/') == std::string::npos;
    for (size_t i = 0; i < gdi::g_files.size(); ++i) {
        gdi::LoadedFile& f = gdi::g_files[i];
        if (f.platform) continue;
        bool same = bare ? strcasecmp(f.name.c_str(), path.c_str()) == 0
                         : f.path == path || strcasecmp(f.path.c_str(), path.c_str()) == 0;
        if (!same) continue;
        // Each call undoes one load. After the erase `f` no longer refers to this entry and the
        // index is out of step, so the function must return without continuing the loop.
        if (--f.refs == 0) {
            gdi::g_files.erase(gdi::g_files.begin() + static_cast<std::ptrdiff_t>(i));
            ++gdi::g_generation;
        }
        return TRUE;
    }
    return FALSE;
}
