// DrawText: lines, word wrap, prefixes, tabs and alignment in a rectangle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text_paint.h"

namespace gdi {
namespace {

// One output line. The text and advance arrays run in parallel, underlined is an index into them
// or -1, and width is the sum of the advances.
struct Line {
    std::vector<uint8_t> text;
    std::vector<int16_t> advance;
    int underlined = -1;
    int width = 0;
};

// One paragraph's characters after prefix handling, with their advances
// (tabs already widened to the next stop).
struct Run {
    std::vector<uint8_t> text;
    std::vector<int16_t> advance;
    int underlined = -1;
};

// Removes prefixes and fixes each character's advance, extra spacing included. "&File" becomes
// "File" with index 0 underlined, "&&" becomes a plain "&", and a lone "&" at the end is dropped.
// If several characters are marked, the last one wins.
Run MakeRun(const RealFont& font, const uint8_t* s, int n, UINT format, int extra) {
    Run r;
    const bool prefix = !(format & DT_NOPREFIX);
    int tabChars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
    // Both factors are at least 1, so the remainder taken below never divides by zero.
    int tab = std::max(1, tabChars) * std::max<int>(1, font.font->avgWidth);
    int x = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t c = s[i];
        if (prefix && c == '&') {
            if (i + 1 >= n) break;
            c = s[++i];
            if (c != '&') r.underlined = static_cast<int>(r.text.size());
        }
        int a = font.Advance(c) + extra;
        // With stops every 48 pixels, a tab at 50 advances 46 to reach 96, and one exactly at 48
        // advances a full 48. Stops count from the start of the paragraph, before wrapping.
        if (c == '\t' && (format & DT_EXPANDTABS)) a = tab - x % tab;
        r.text.push_back(c);
        r.advance.push_back(static_cast<int16_t>(a));
        x += a;
    }
    return r;
}

// Copies the half-open range from..to as a new line and rebases the underline: run index 12 is
// index 2 in a line starting at 10. Outside the range it stays -1.
void Append(std::vector<Line>& lines, const Run& run, size_t from, size_t to) {
    Line l;
    for (size_t i = from; i < to; ++i) {
        if (static_cast<int>(i) == run.underlined) l.underlined = static_cast<int>(l.text.size());
        l.text.push_back(run.text[i]);
        l.advance.push_back(run.advance[i]);
        l.width += run.advance[i];
    }
    lines.push_back(std::move(l));
}

// Breaks a paragraph between words so that each line fits the width; a
// word wider than the width keeps a line of its own. The blanks at a break
// are dropped.
void WrapRun(std::vector<Line>& lines, const Run& run, int width) {
    const size_t n = run.text.size();
    size_t start = 0;
    while (true) {
        int w = 0;
        size_t end = start, lastBreak = std::string::npos;
        while (end < n) {
            if (run.text[end] == ' ') lastBreak = end;
            // Blanks may run past the width, and the first character is taken however wide it is,
            // so each pass moves forward. At 10 pixels a character and width 50, "ab cd ef" stops
            // at "e" and breaks at the blank before it.
            if (w + run.advance[end] > width && run.text[end] != ' ' && end > start) break;
            w += run.advance[end];
            ++end;
        }
        // An empty paragraph also ends here and adds an empty line, which keeps its height in the
        // layout.
        if (end >= n) {
            Append(lines, run, start, n);
            return;
        }
        size_t cut = lastBreak != std::string::npos && lastBreak > start ? lastBreak : end;
        if (lastBreak == std::string::npos || lastBreak <= start) {
            // One long word: it runs on to the next blank.
            while (cut < n && run.text[cut] != ' ') ++cut;
        }
        size_t trimmed = cut;
        while (trimmed > start && run.text[trimmed - 1] == ' ') --trimmed;
        Append(lines, run, start, trimmed);
        while (cut < n && run.text[cut] == ' ') ++cut;
        // Blanks that end the paragraph do not start another line.
        if (cut >= n) return;
        start = cut;
    }
}

std::vector<Line> Layout(const RealFont& font, const uint8_t* s, int n, UINT format, int width, int extra) {
    std::vector<Line> lines;
    if (n <= 0) return lines;
    // Line breaks are not looked for here; they stay in the text as ordinary characters.
    if (format & DT_SINGLELINE) {
        Run r = MakeRun(font, s, n, format, extra);
        Append(lines, r, 0, r.text.size());
        return lines;
    }
    int i = 0;
    while (true) {
        int j = i;
        while (j < n && s[j] != '\n' && s[j] != '\r') ++j;
        Run r = MakeRun(font, s + i, j - i, format, extra);
        if (format & DT_WORDBREAK)
            WrapRun(lines, r, width);
        else
            Append(lines, r, 0, r.text.size());
        if (j >= n) break;
        // CR, LF and the pair CR LF each count as one break, so "a", two pairs and "b" make three
        // lines. A break at the very end adds no line.
        if (s[j] == '\r' && j + 1 < n && s[j + 1] == '\n') ++j;
        i = j + 1;
        if (i >= n) break;
    }
    return lines;
}

}  // namespace
}  // namespace gdi

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    gdi::DcObj* dc = gdi::GetDcObj(hdc);
    if (!dc || !rect || (!text && count != 0)) return 0;
    // A negative count means null-terminated text, cut to 32767 characters.
    if (count < 0) count = static_cast<int>(std::min<size_t>(std::strlen(text), 0x7FFF));
    const gdi::RealFont& font = gdi::DcFont(dc);
    const int lineHeight = font.Height() + ((format & DT_EXTERNALLEADING) ? font.font->externalLeading : 0);
    const int width = rect->right - rect->left;
    std::vector<gdi::Line> lines =
        gdi::Layout(font, reinterpret_cast<const uint8_t*>(text), count, format, width, dc->textCharExtra);
    int widest = 0;
    for (const gdi::Line& l : lines) widest = std::max(widest, l.width);
    const int height = lineHeight * static_cast<int>(lines.size());

    // Only measures: left and top stay and nothing is painted. With word wrap the right edge can
    // grow for a long word but never shrinks: 10 to 110 with a widest line of 130 becomes 10 to
    // 140.
    if (format & DT_CALCRECT) {
        int right = rect->left + widest;
        if (format & DT_WORDBREAK) right = std::max<int>(rect->right, right);
        rect->right = static_cast<int16_t>(gdi::Coord16(right));
        rect->bottom = static_cast<int16_t>(gdi::Coord16(rect->top + height));
        return height;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies to single lines only: a 16-pixel line in a height of 40
        // starts 12 below the top.
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    }
    RECT clip = gdi::SurfaceRect(dc, *rect);
    for (const gdi::Line& l : lines) {
        int x = rect->left;
        // A centred line wider than the rectangle starts left of it.
        if (format & DT_CENTER) x = rect->left + (width - l.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - l.width;
        // The advances already hold the extra spacing, so 0 is passed to avoid adding it twice.
        gdi::TextLine line{l.text.data(), static_cast<int>(l.text.size()), l.advance.data(), 0, l.underlined};
        gdi::PaintLine(dc, font, dc->SurfaceX(gdi::Coord16(x)), dc->SurfaceY(gdi::Coord16(y)), line,
                       dc->bkMode == OPAQUE, (format & DT_NOCLIP) ? nullptr : &clip);
        y += lineHeight;
    }
    return height;
}
