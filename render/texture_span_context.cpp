/*
 * Draws single rows of a textured polygon into an offscreen target. SetupSpanContext does the work
 * common to the whole polygon: it checks target and texture, fetches the shade tables, picks the
 * span routine and works out the clip bounds. A TextureRowsLock must then be alive while rows are
 * drawn, because it supplies the texture's row pointers. DrawTexturedSpan clips a row and offers
 * it to the held spans; if they do not take it, RunTexturedSpan fills the context's one span
 * record and calls the routine.
 */
#include "render/texture_span_context.h"

#include <algorithm>

#include "raster/offscreen.h"
#include "raster/pixmap.h"
#include "raster/shade_tables.h"
#include "render/held_spans.h"

namespace {

bool PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The byte of a row holding pixel x, and the pixel's place within it.
int64_t ByteOf(PixelFormat f, int64_t x) {
    switch (f) {
    case PixelFormat::Packed4: return x >> 1;
    case PixelFormat::Planar4: return x >> 3;
    case PixelFormat::Bits8: return x;
    case PixelFormat::Bits16: return 2 * x;
    case PixelFormat::Bits24: return 3 * x;
    case PixelFormat::Bits32: return 4 * x;
    }
    return x;
}

// Pixel 13 is in byte 6 at place 1 when packed, and in byte 1 at place 5 when planar. The other
// formats start each pixel on a whole byte.
int16_t BitOffsetOf(PixelFormat f, int64_t x) {
    return int16_t(f == PixelFormat::Packed4 ? (x & 1) : f == PixelFormat::Planar4 ? (x & 7) : 0);
}

// The format the target's rows are written in. Depth 0 counts as 8 bits,
// written only where every row holds a byte per pixel.
bool TargetFormat(O_Offscreen* target, PixelFormat* out) {
    const PixelFormatBlock& b = target->format;
    if (SpanColumnOf(b.planes, b.bitsPerPixel) < 0) return false;
    if (b.planes * b.bitsPerPixel == 0) {
        *out = PixelFormat::Bits8;
        return b.directAccess && b.rowArray && b.widthBytes >= b.width;
    }
    return FormatFromLayout(b.planes, b.bitsPerPixel, out) && target->HasPixelFormat(*out);
}

// Dropping the high bits takes away multiples of 65536 texels, which leaves the position within a
// power-of-two texture unchanged.
Fixed Low32(int64_t v) { return Fixed(uint32_t(uint64_t(v))); }

}  // namespace

bool SetupSpanContext(const TextureMapping& mapping, O_Offscreen* target, SpanContext* out) {
    *out = SpanContext{};
    if (!target || !mapping.texture || !mapping.colourTable) return false;
    PixelFormat format;
    if (!TargetFormat(target, &format)) return false;
    // Looked up once per polygon rather than once per row.
    for (int parity : {0, 1}) {
        out->tables[parity] = ShadeTablesFor(format, *mapping.colourTable, parity);
        if (!out->tables[parity].a) return false;
    }
    const int32_t width = mapping.texture->Width(), height = mapping.texture->Height();
    // The sizes are stored as int16_t below, hence the upper bound; a size of 0 would turn its
    // mask into 0xFFFF.
    if (width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF) return false;

    SpanContext& c = *out;
    // Only the address is kept, so the mapping must outlive the context.
    c.mapping = &mapping;
    c.target = target;
    c.format = format;
    c.rows = target->format.rowArray;
    c.xOffset = target->OriginX();
    c.yOffset = target->OriginY();
    c.rowBytes = target->format.widthBytes;
    c.column = int16_t(SpanColumn(format));
    c.pixelType = int16_t(c.column + 2);
    c.width = int16_t(width);
    c.height = int16_t(height);
    // A width of 64 gives mask 63, which wraps a texel column. A width of 48 gives 47, which does
    // not, so such textures go without SPAN_POW2.
    c.uMask = uint16_t(width - 1);
    c.vMask = uint16_t(height - 1);
    c.colourTable = mapping.colourTable;
    // The flags add up to the row of the routine table. SPAN_POW2 needs both sizes to be powers of
    // two, since one routine serves both axes.
    const int row = (mapping.mirrorV ? SPAN_MIRROR_V : 0) | (mapping.mirrorU ? SPAN_MIRROR_U : 0) |
                    (mapping.transparent ? SPAN_TRANSPARENT : 0) |
                    (PowerOfTwo(width) && PowerOfTwo(height) ? SPAN_POW2 : 0);
    c.span = TextureSpanTable[size_t(row)][size_t(c.column)];
    Rect clip;
    target->GetClipRect(&clip);
    // Bounds are in drawing coordinates, and adding the offset gives the buffer position. With
    // xOffset 10 and a buffer 100 wide, x is held to -10 up to but not including 90, which maps to
    // columns 0 to 99.
    c.left = std::max<int64_t>(clip.left, -c.xOffset);
    c.top = std::max<int64_t>(clip.top, -c.yOffset);
    c.right = std::min<int64_t>(clip.right, int64_t(target->format.width) - c.xOffset);
    c.bottom = std::min<int64_t>(clip.bottom, int64_t(target->format.height) - c.yOffset);
    c.run.uMask = c.uMask;
    c.run.width = uint16_t(width);
    c.run.vMask = c.vMask;
    c.run.height = uint16_t(height);
    c.run.planeStep = target->format.widthBytes;
    return true;
}

// The context must outlive this lock, which writes to it again on destruction.
TextureRowsLock::TextureRowsLock(SpanContext* context) : context_(context) {
    O_Pixmap* texture = context_->mapping->texture;
    texture->Lock();
    context_->textureRows = texture->RowTable();
    context_->run.textureRows = context_->textureRows;
    context_->run.rowPitch = EvenRowPitch(context_->textureRows, context_->height);
}

TextureRowsLock::~TextureRowsLock() {
    context_->mapping->texture->Unlock();
    context_->textureRows = nullptr;
    // With the rows cleared, DrawTexturedSpan returns without drawing.
    context_->run.textureRows = nullptr;
    context_->run.rowPitch = 0;
}

void DrawTexturedSpan(SpanContext& c, int64_t y, int64_t x0, int64_t x1, int64_t u, int64_t du, int64_t v,
                      int64_t dv) {
    if (y < c.top || y >= c.bottom || !c.run.textureRows) return;
    const int64_t first = std::max(x0, c.left), end = std::min(x1, c.right);
    if (end - first <= 0) return;
    // Moves the texture start along with the clipped left edge. If x0 is -5, the edge 0 and du
    // half a texel, u advances by 2.5 texels.
    u += (first - x0) * du;
    v += (first - x0) * dv;
    // A span taken here is not drawn now; its coordinates are passed already clipped.
    if (HoldTexturedSpan(c, y, first, end, Low32(u), Low32(du), Low32(v), Low32(dv))) return;
    RunTexturedSpan(c, y, first, end, Low32(u), Low32(du), Low32(v), Low32(dv));
}

// Does no clipping of its own: the span must be nonempty and within the context's bounds, with the
// texture rows locked. The record belongs to the context, so each call overwrites the last one's
// values.
void RunTexturedSpan(SpanContext& c, int64_t y, int64_t first, int64_t end, Fixed u, Fixed du, Fixed v, Fixed dv) {
    const int64_t bx = first + c.xOffset, by = y + c.yOffset;
    // The table follows the parity of the drawing row y, not of the buffer row by.
    const ShadeSpanTables& t = c.tables[y & 1];
    TextureSpanRecord& r = c.run;
    r.count = int16_t(end - first);
    r.u = u;
    r.du = du;
    r.v = v;
    r.dv = dv;
    r.tableA = t.a;
    r.tableB = t.b;
    r.destination = c.rows[by] + ByteOf(c.format, bx);
    r.planarDestination = r.destination;
    // Polygons are scanned row after row: the next row's pixels here are
    // likely wanted next, and fetching them for writing takes long.
    if (by + 1 < c.target->format.height) {
        // The last buffer row has no successor, so the test above keeps this read inside the row
        // table.
        uint8_t* next = c.rows[by + 1] + ByteOf(c.format, bx);
        __builtin_prefetch(next, 1);
        __builtin_prefetch(next + 64, 1);
    }
    // The routine receives these two outside its record, so they must be set before the call.
    SpanFirstPixel = BitOffsetOf(c.format, bx);
    SpanPixelType = c.pixelType;
    c.span(&r);
}
