// O_BmpWriter: 24-bit uncompressed files byte for byte from ports of every
// depth, read back by the BMP reader, and every failure answered -1.
#include "media/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/stream.h"
#include "media/bmp_reader.h"
#include "app/file_stream.h"
#include "tests/app/framework_fixture.h"
#include "bmp_files.h"
#include "media_files_fixture.h"
#include "media_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Picture = std::vector<std::vector<uint32_t>>;  // top row first, 0xRRGGBB

// The header a w x h file of these writers has, from the format's layout.
Bytes ExpectedHeader(int32_t w, int32_t h) {
    // Bits are rounded up to whole bytes, then bytes up to a multiple of four. Width 3 is 72 bits,
    // so 9 bytes and a stride of 12; width 4 is 12 bytes already and stays at 12.
    const uint32_t stride = ((uint32_t(w) * 24 + 7) / 8 + 3) & ~3u;
    const uint32_t image = stride * uint32_t(h);
    Bytes b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header, so the 3 x 2 picture gives 54 +
    // 24 = 78.
    Put32(b, 54 + image);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, image);
    // The last sixteen bytes are the two resolutions, the colours used and the important colours,
    // all expected to be zero.
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    return b;
}

// Rows bottom first, blue-green-red, each padded with zeros to four bytes.
Bytes ExpectedRows(const Picture& p) {
    Bytes b;
    // Padding is judged by the size of the whole vector. That works because it holds nothing but
    // rows, so each row starts on a multiple of four.
    for (auto row = p.rbegin(); row != p.rend(); ++row) {
        for (uint32_t c : *row) {
            b.push_back(uint8_t(c));
            b.push_back(uint8_t(c >> 8));
            b.push_back(uint8_t(c >> 16));
        }
        while (b.size() % 4) b.push_back(0);
    }
    return b;
}

Bytes ExpectedFile(const Picture& p) {
    Bytes b = ExpectedHeader(int32_t(p[0].size()), int32_t(p.size()));
    // The rows are built in a vector of their own because 54 is not a multiple of four: padding
    // them behind the header would put the zeros in the wrong places.
    Bytes rows = ExpectedRows(p);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Copies out everything the stream holds, whatever its position. It leaves the stream in read
// mode, so a position left by the writer has to be checked before this call.
Bytes StreamBytes(O_Stream* s) {
    int32_t length = 0;
    s->GetLength(&length);
    Bytes b(static_cast<size_t>(length));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    if (length > 0) s->Transfer(b.data(), length);
    return b;
}

// A memory stream that refuses writes once `budget` bytes have gone
// through it (rewrites count again), as a full disk would.
class RefusingStream : public O_Stream {
public:
    int16_t Transfer(void* bytes, int32_t count) override {
        if (GetMode() == STREAM_WRITE) {
            // The test comes before the count, so a refused call stores nothing and uses up none
            // of the budget. A write that lands exactly on the budget still passes.
            if (written + count > budget) return STREAM_SHORT;
            written += count;
        }
        return O_Stream::Transfer(bytes, count);
    }
    int64_t budget = 0;
    int64_t written = 0;
};

// Each channel is either 0 or 0xFF, which lets the same picture be expected back from the
// low-depth ports as well. Three pixels a row also make every row need padding.
const Picture PRIMARIES = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFFFF00}};

class BmpWriterTest : public MediaTest {
protected:
    void TearDown() override {
        // A test that deletes the port itself must set the pointer to null, or it would be deleted
        // a second time here.
        if (port) port->Delete();
        MediaTest::TearDown();
    }
    // Overwrites the pointer without deleting an earlier port, so a caller in a loop has to delete
    // that one first. The size is taken from the first row, so the picture must not be empty.
    void MakePort(const Picture& p, int16_t depth) {
        port = new O_Offscreen;
        ASSERT_EQ(port->Init(Rect{0, 0, int16_t(p[0].size()), int16_t(p.size())}, depth, nullptr), 0);
        for (size_t y = 0; y < p.size(); ++y)
            for (size_t x = 0; x < p[y].size(); ++x) {
                const uint32_t c = p[y][x];
                // Multiplying by 0x101 repeats the byte in both halves of the 16-bit channel: 0x80
                // becomes 0x8080 and 0xFF becomes 0xFFFF, the full range.
                port->SetPixel(int16_t(x), int16_t(y),
                               Colour{uint16_t((c >> 16 & 0xFF) * 0x101), uint16_t((c >> 8 & 0xFF) * 0x101),
                                      uint16_t((c & 0xFF) * 0x101)});
            }
    }
    // Writes the port into the stream: the writer's answer.
    int16_t WriteInto(O_Stream* s) {
        // Only the writer is deleted here. The stream and the port stay with the caller, which
        // goes on to read or destroy them.
        auto* writer = new O_BmpWriter;
        writer->Init(s, port);
        const int16_t r = writer->Write();
        writer->Delete();
        return r;
    }
    Bytes WritePort(int16_t* result) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        *result = WriteInto(s);
        Bytes b = StreamBytes(s);
        s->Destroy();
        return b;
    }
    O_Offscreen* port = nullptr;
};

TEST_F(BmpWriterTest, PortsOfEveryDepthGiveTheSame24BitFile) {
    // Widths 3 and 1 pad their rows (9 -> 12, 3 -> 4 bytes); width 4 needs none.
    const Picture wide = {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    const Picture narrow = {{0x0000FF}, {0xFFFFFF}, {0xFF0000}};
    // A 1-bit port has only two colours, so it gets a picture of its own.
    const Picture blackWhite = {{0xFFFFFF, 0x000000, 0xFFFFFF}, {0x000000, 0x000000, 0xFFFFFF}};
    const struct {
        int16_t depth;
        const Picture* picture;
    } cases[] = {{32, &PRIMARIES}, {32, &wide}, {32, &narrow}, {24, &PRIMARIES},
                 {16, &PRIMARIES}, {8, &PRIMARIES}, {4, &PRIMARIES}, {1, &blackWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << "-bit port, " << (*c.picture)[0].size() << " wide");
        MakePort(*c.picture, c.depth);
        int16_t r = -2;
        const Bytes file = WritePort(&r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(file, ExpectedFile(*c.picture));
        EXPECT_TRUE(RecordedAlerts().empty());
        port->Delete();
        port = nullptr;
    }
}

TEST_F(BmpWriterTest, AWrittenFileReadsBackAsThePort) {
    // Most of these colours have three different channel values, so swapped channels would show,
    // and five pixels make 15 bytes, so the reader also has to skip a pad byte.
    const Picture p = {{0x102030, 0xFFFFFF, 0x808080, 0x000000, 0x0000FF},
                       {0x00FF00, 0xFF0000, 0x123456, 0xFEDCBA, 0x010203}};
    MakePort(p, 32);
    int16_t r = -2;
    const Bytes file = WritePort(&r);
    ASSERT_EQ(r, 0);

    O_Stream* s = StreamOf(file);
    auto* reader = new O_BmpReader;
    reader->Init(s);
    ASSERT_EQ(reader->Read(8), 0);
    // The picture is fetched before the reader is deleted and then belongs to the test, which
    // deletes it at the end.
    O_Offscreen* back = reader->Bitmap();
    reader->Delete();
    s->Destroy();
    Rect bounds;
    back->GetBounds(&bounds);
    EXPECT_EQ(bounds.right, 5);
    EXPECT_EQ(bounds.bottom, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Rgb(back, x, y), p[y][x]) << x << "," << y;
    back->Delete();
}

TEST_F(BmpWriterTest, AFileStartsWhereTheStreamIsAndCountsOnlyItsOwnBytes) {
    MakePort(PRIMARIES, 32);
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    uint8_t before[5] = {9, 9, 9, 9, 9};
    s->Transfer(before, 5);
    ASSERT_EQ(WriteInto(s), 0);
    // 78 is 14 + 40 + 2 rows of 12. The check has to come before StreamBytes, which moves the
    // position.
    EXPECT_EQ(s->GetPosition(), 5 + 78) << "left at the file's end";
    const Bytes all = StreamBytes(s);
    s->Destroy();
    Bytes expected(before, before + 5);
    // The sizes and the pixel offset inside are those of a file standing alone: 78 and 54, not 83
    // and 59.
    const Bytes file = ExpectedFile(PRIMARIES);
    expected.insert(expected.end(), file.begin(), file.end());
    // The image size is the rows' 24 bytes, not counted from the stream's start.
    EXPECT_EQ(all, expected);
}

TEST_F(BmpWriterTest, AStreamThatRefusesBytesFailsTheWrite) {
    // The 3 x 2 file is 78 bytes: 14 of file header, 40 of info header, 24 of
    // rows; then the first 38 are written again with the sizes.
    const struct {
        int64_t budget;
        const char* what;
    } cases[] = {{0, "file header"}, {20, "info header"}, {60, "rows"}, {78 + 10, "final headers"}};
    // Budget 20 takes the 14 bytes and leaves 6 for a header of 40; 60 leaves 6 for the rows; 88
    // lets the whole first pass through and leaves 10 for the 38 rewritten bytes.
    MakePort(PRIMARIES, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedAlerts().clear();
        // A fresh stream for each case starts its written count at zero again.
        auto* s = new RefusingStream;
        s->Init(STREAM_WRITE);
        s->budget = c.budget;
        EXPECT_EQ(WriteInto(s), -1);
        ASSERT_EQ(RecordedAlerts().size(), 1u);
        EXPECT_EQ(RecordedAlerts()[0], "An error occurred while writing the file.  Cannot write bitmap ");
        s->Destroy();
    }
}

TEST_F(BmpWriterTest, RowsTheBitmapCannotGiveFailWithTheDriverMessage) {
    MakePort(PRIMARIES, 32);
    // Bounds taller than the bitmap: rows 2 and 3 are not there.
    port->SetBounds(Rect{0, 0, 3, 4});
    // Starts as the success answer, so the -1 below can only come from the writer.
    int16_t r = 0;
    WritePort(&r);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(RecordedAlerts().size(), 1u);
    EXPECT_EQ(RecordedAlerts()[0], "Cannot interrogate the driver for bitmap data.  Cannot write bitmap ");
}

TEST_F(BmpWriterTest, BoundsNarrowerThanTheBitmapWriteRowsOfTheBoundsWidth) {
    // The transfer gives rows of the bitmap's 4 pixels; the file says 2 wide
    // and so holds the first 2 of each.
    MakePort({{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF}}, 32);
    port->SetBounds(Rect{0, 0, 2, 2});
    int16_t r = -2;
    const Bytes file = WritePort(&r);
    EXPECT_EQ(r, 0);
    // Two pixels are 6 bytes padded to 8, so the stride follows the bounds and not the bitmap's
    // 12-byte rows.
    EXPECT_EQ(file, ExpectedFile({{0xFF0000, 0x00FF00}, {0x000000, 0xFFFF00}}));
}

TEST_F(BmpWriterTest, AFileStreamGetsTheWholeFile) {
    MakePort(PRIMARIES, 32);
    const FileSpec spec = SpecOf("written", "BMP");
    auto* out = new O_FileStream;
    out->Init(10, 0, 0, "", "");
    out->SetFromSpec(spec);
    out->SetMode(STREAM_WRITE);
    ASSERT_EQ(out->Open(), 0);
    auto* writer = new O_BmpWriter;
    writer->Init(out, port);
    // These are the writer's values before Write; the file compared below still has zeros in its
    // resolution fields.
    EXPECT_EQ(writer->horizontalResolution, 72);
    EXPECT_EQ(writer->verticalUnit, 1);
    EXPECT_EQ(writer->Write(), 0);
    writer->Delete();
    out->Destroy();

    char path[400];
    std::snprintf(path, sizeof path, "%s%s.%s", spec.directory, spec.name, spec.extension);
    Bytes onDisk;
    // If the file can't be opened, onDisk stays empty and the comparison fails. The stream is
    // destroyed before this, so the file is read after the writing side is finished.
    if (FILE* f = std::fopen(path, "rb")) {
        // An int keeps EOF apart from the byte 0xFF, which this picture contains.
        for (int c; (c = std::fgetc(f)) != EOF;) onDisk.push_back(uint8_t(c));
        std::fclose(f);
    }
    EXPECT_EQ(onDisk, ExpectedFile(PRIMARIES));
}

// The export pattern: the writer draws the pane into its port, then writes.
class BmpWriterRenderTest : public FrameworkTest {};

TEST_F(BmpWriterRenderTest, RenderViewDrawsThePaneIntoThePortThatIsWritten) {
    TestFrame* frame = NewFrame();
    O_Window* window = NewWindow(frame, Rect{100, 100, 300, 250}, WF_PALETTE | WF_CAPTION);
    window->Show();
    driver::RunUntilIdle();
    TestPane* pane = NewPane();
    pane->place = Rect{0, 0, 2, 1};
    window->AddPane(pane);
    // Forgets draws recorded while the window was set up, so the check below sees only those made
    // by RenderView.
    pane->draws.clear();

    // The port starts black and the expected file is white, so the white pixels must come from the
    // pane's drawing.
    const Colour black{0, 0, 0};
    auto* port = new O_Offscreen;
    ASSERT_EQ(port->Init(Rect{0, 0, 2, 1}, 32, &black), 0);
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    auto* writer = new O_BmpWriter;
    writer->Init(s, port);
    EXPECT_EQ(writer->RenderView(pane), 0);
    EXPECT_FALSE(pane->draws.empty());
    EXPECT_EQ(writer->Write(), 0);
    writer->Delete();
    EXPECT_EQ(StreamBytes(s), ExpectedFile({{0xFFFFFF, 0xFFFFFF}}));
    s->Destroy();
    port->Delete();
}

}  // namespace
