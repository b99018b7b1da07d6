/*
 * Pins down the bytes that field, version and tag transfers put on a stream, and what a read
 * leaves in memory when its input is short, too long or unknown. The stream's mode picks the
 * direction, so the same call writes in one test and reads in another. Write checks collect the
 * output of a fresh stream; read checks wrap literal bytes, using a chunk where the body has to
 * run out early. Because expected bytes are spelled out, a layout change made to reading and
 * writing alike still fails here.
 */
#include "core/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/types.h"
#include "tests/core/field_streams.h"

namespace {

// Runs a single transfer on a fresh write stream. The result check sits inside the lambda, so a
// failing transfer is reported even though its bytes are still returned to the caller.
Bytes WriteField(void* field, int16_t kind, int32_t capacity = FIELD_STRING_CAPACITY) {
    return Written([&](O_Stream* s) { EXPECT_EQ(TransferField(s, field, kind, capacity), 0); });
}

TEST(TransferField, WritesEachKindByteForByte) {
    int32_t long1 = 0x12345678;
    EXPECT_EQ(WriteField(&long1, FIELD_LONG), (Bytes{0x12, 0x34, 0x56, 0x78}));
    uint16_t lowFirst[2] = {0x5678, 0x1234};  // a long in memory, low word first
    // Words go out in memory order, each with its high byte first, so the file gets 56 78 12 34
    // and not the 12 34 56 78 of FIELD_LONG.
    EXPECT_EQ(WriteField(lowFirst, FIELD_LONG_LOW_FIRST), (Bytes{0x56, 0x78, 0x12, 0x34}));
    Rect r{1, -2, 0x0304, -0x7FFF};
    // Negative values go out as two's complement words: -2 is FF FE and -0x7FFF is 80 01.
    EXPECT_EQ(WriteField(&r, FIELD_RECT), (Bytes{0, 1, 0xFF, 0xFE, 3, 4, 0x80, 0x01}));
    uint16_t three[3] = {0xA1B2, 0, 0x00FF};
    EXPECT_EQ(WriteField(three, FIELD_SHORT3), (Bytes{0xA1, 0xB2, 0, 0, 0, 0xFF}));
    EXPECT_EQ(WriteField(three, FIELD_SHORT3_B), (Bytes{0xA1, 0xB2, 0, 0, 0, 0xFF}));
    int32_t point[2] = {0x00018000, -0x10000};
    EXPECT_EQ(WriteField(point, FIELD_POINT2), (Bytes{0, 1, 0x80, 0, 0xFF, 0xFF, 0, 0}));
    int32_t vec[3] = {1, 0x7FFFFFFF, int32_t(0x80000000u)};
    Bytes vecBytes{0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0};
    for (int16_t kind : {FIELD_POSITION, FIELD_ROTATION, FIELD_VECTOR3})
        EXPECT_EQ(WriteField(vec, kind), vecBytes) << kind;
    Colour c{0x1234, 0xABCD, 0x00FF};
    // A zero byte leads, then the high byte of each channel: 0x1234 gives 12, 0xABCD gives AB, and
    // 0x00FF gives 00 because its low byte is dropped.
    EXPECT_EQ(WriteField(&c, FIELD_COLOR), (Bytes{0x00, 0x12, 0xAB, 0x00}));
    uint16_t c4[4] = {0x1234, 0xABCD, 0x00FF, 0xFFFF};
    // The fourth word in memory is written first, so 0xFFFF supplies the leading FF ahead of the
    // other three channels.
    EXPECT_EQ(WriteField(c4, FIELD_COLOR4), (Bytes{0xFF, 0x12, 0xAB, 0x00}));
}

TEST(TransferField, StringKindsPadToAnEvenSize) {
    char text[256] = "";
    // The length byte counts towards the even size: an empty string takes one byte plus a pad,
    // "abc" fills four exactly, and "ab" needs a pad after three.
    EXPECT_EQ(WriteField(text, FIELD_CSTRING), (Bytes{0x00, 0x00}));
    std::strcpy(text, "abc");
    EXPECT_EQ(WriteField(text, FIELD_CSTRING), (Bytes{0x03, 'a', 'b', 'c'}));
    std::strcpy(text, "ab");
    EXPECT_EQ(WriteField(text, FIELD_CSTRING), (Bytes{0x02, 'a', 'b', 0x00}));
    uint8_t p[256] = {3, 'x', 'y', 'z'};
    EXPECT_EQ(WriteField(p, FIELD_PSTRING), (Bytes{0x03, 'x', 'y', 'z'}));
    // The characters stay in the buffer; the length byte alone decides how many are written.
    p[0] = 0;
    EXPECT_EQ(WriteField(p, FIELD_PSTRING), (Bytes{0x00, 0x00}));
    p[0] = 2;
    EXPECT_EQ(WriteField(p, FIELD_PSTRING), (Bytes{0x02, 'x', 'y', 0x00}));
}

TEST(TransferField, LongStringsAreCutAt255) {
    std::string longText(300, 'q');
    char buffer[301];
    std::memcpy(buffer, longText.c_str(), 301);
    Bytes bytes = WriteField(buffer, FIELD_CSTRING);
    ASSERT_EQ(bytes.size(), 256u);  // 255 is odd: no pad
    EXPECT_EQ(bytes[0], 255);
    char back[256];
    // The filler makes the length check meaningful: strlen gives 255 only if the read put a
    // terminator in the last byte of the buffer.
    std::memset(back, 'z', sizeof back);
    O_Stream* r = ReaderOf(bytes);
    EXPECT_EQ(TransferField(r, back, FIELD_CSTRING), 0);
    EXPECT_EQ(std::strlen(back), 255u);
    r->Destroy();

    // An unterminated buffer is measured within its 256 bytes only.
    char unterminated[260];
    std::memset(unterminated, 'u', sizeof unterminated);
    EXPECT_EQ(WriteField(unterminated, FIELD_CSTRING).size(), 256u);
    // A write may use the full capacity, 10 characters here, since the file form needs no
    // terminator. A read has to give up one byte of it.
    EXPECT_EQ(WriteField(unterminated, FIELD_CSTRING, 10)[0], 10);  // a smaller buffer
}

TEST(TransferField, ReadsBackWhatWasWritten) {
    int32_t longs[3] = {-5, 0x01020304, 0x7FFF0001};
    uint16_t words[4] = {0xFFFF, 1, 0x8000, 0x1234};
    Colour colour{0x1234, 0xABCD, 0x00FF};
    uint16_t colour4[4] = {0xFFFF, 0x8080, 0x0101, 0xF0F0};
    char text[256] = "hello";
    uint8_t ptext[256] = {4, 'w', 'a', 'l', 'k'};
    // Fields follow each other with nothing between them to mark a kind, so the reads below must
    // repeat this exact order.
    Bytes bytes = Written([&](O_Stream* s) {
        TransferField(s, &longs[0], FIELD_LONG);
        TransferField(s, words, FIELD_LONG_LOW_FIRST);
        TransferField(s, words, FIELD_RECT);
        TransferField(s, longs, FIELD_VECTOR3);
        TransferField(s, &colour, FIELD_COLOR);
        TransferField(s, colour4, FIELD_COLOR4);
        TransferField(s, text, FIELD_CSTRING);
        TransferField(s, ptext, FIELD_PSTRING);
    });
    int32_t l = 0, v[3] = {};
    uint16_t w2[2] = {}, w4[4] = {}, c4[4] = {};
    Colour c{};
    char t[256] = {};
    uint8_t pt[256] = {};
    O_Stream* r = ReaderOf(bytes);
    EXPECT_EQ(TransferField(r, &l, FIELD_LONG), 0);
    EXPECT_EQ(TransferField(r, w2, FIELD_LONG_LOW_FIRST), 0);
    EXPECT_EQ(TransferField(r, w4, FIELD_RECT), 0);
    EXPECT_EQ(TransferField(r, v, FIELD_VECTOR3), 0);
    EXPECT_EQ(TransferField(r, &c, FIELD_COLOR), 0);
    EXPECT_EQ(TransferField(r, c4, FIELD_COLOR4), 0);
    EXPECT_EQ(TransferField(r, t, FIELD_CSTRING), 0);
    EXPECT_EQ(TransferField(r, pt, FIELD_PSTRING), 0);
    // Ending exactly at the end shows that the pad after the four characters of "walk" was
    // consumed too.
    EXPECT_EQ(r->GetPosition(), int32_t(bytes.size()));
    r->Destroy();
    EXPECT_EQ(l, -5);
    EXPECT_EQ(w2[0], 0xFFFF);
    EXPECT_EQ(w2[1], 1);
    EXPECT_EQ(std::memcmp(w4, words, sizeof w4), 0);
    EXPECT_EQ(std::memcmp(v, longs, sizeof v), 0);
    // Channels come back as their high byte x 256.
    EXPECT_EQ(c, (Colour{0x1200, 0xAB00, 0x0000}));
    EXPECT_EQ(c4[0], 0xFF00);
    EXPECT_EQ(c4[1], 0x8000);
    EXPECT_EQ(c4[2], 0x0100);
    EXPECT_EQ(c4[3], 0xF000);
    EXPECT_STREQ(t, "hello");
    EXPECT_EQ(std::memcmp(pt, ptext, 5), 0);
}

// A length byte from the file may promise more than the buffer holds: what
// fits is kept, the rest skipped, and the next field still lines up.
TEST(TransferField, StringReadsStayInsideTheirBuffer) {
    Bytes bytes(41, 'k');
    bytes[0] = 40;
    for (uint8_t b : {0, 0, 0, 0, 7}) bytes.push_back(b);  // pad (40 is even), then a long
    for (int16_t kind : {FIELD_PSTRING, FIELD_CSTRING}) {
        uint8_t buffer[16];
        // Capacity is passed as 8 for a 16-byte buffer, so the upper half acts as a guard that
        // must keep its 0xEE.
        std::memset(buffer, 0xEE, sizeof buffer);
        O_Stream* r = ReaderOf(bytes);
        EXPECT_EQ(TransferField(r, buffer, kind, 8), 0) << kind;
        for (int i = 8; i < 16; ++i) EXPECT_EQ(buffer[i], 0xEE) << kind << " byte " << i;
        if (kind == FIELD_PSTRING) {
            // One of the 8 bytes holds the length, leaving 7 characters; the stored length is
            // lowered from 40 to match.
            EXPECT_EQ(buffer[0], 7);
            EXPECT_EQ(buffer[1], 'k');
        } else {
            // Seven characters plus the terminator fill the 8 bytes.
            EXPECT_EQ(std::strlen(reinterpret_cast<char*>(buffer)), 7u);
        }
        int32_t after = 0;
        EXPECT_EQ(TransferField(r, &after, FIELD_LONG), 0);
        // Reading 7 requires that the 33 characters that did not fit and the pad were skipped.
        EXPECT_EQ(after, 7);
        r->Destroy();
    }
}

TEST(TransferField, ShortBodiesStopAtTheFirstFailure) {
    // A long cut between its words keeps its new high word and old low word.
    O_Stream* r = ChunkReaderOf(MakeTag("TEST"), {0x12, 0x34});
    int32_t value = 0x0000ABCD;
    EXPECT_EQ(TransferField(r, &value, FIELD_LONG), 1);
    EXPECT_EQ(value, 0x1234ABCD);
    r->Destroy();

    // A string whose characters run out is still terminated at its length.
    r = ChunkReaderOf(MakeTag("TEST"), {0x05, 'a', 'b'});
    char text[256];
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(TransferField(r, text, FIELD_CSTRING), 1);
    // Five is the promised length: 'a' and 'b' arrive, positions 2 to 4 keep the filler, and the
    // terminator lands at index 5. Comparing six characters includes it.
    EXPECT_EQ(std::string(text, 6), std::string("abzzz") + '\0');
    r->Destroy();

    // Without a length byte the string stays as it was.
    r = ChunkReaderOf(MakeTag("TEST"), {});
    std::strcpy(text, "kept");
    EXPECT_EQ(TransferField(r, text, FIELD_CSTRING), 1);
    EXPECT_STREQ(text, "kept");
    Colour c{1, 2, 3};
    EXPECT_EQ(TransferField(r, &c, FIELD_COLOR), 1);
    EXPECT_EQ(c, (Colour{1, 2, 3}));
    r->Destroy();

    // Three words with two present: the third stays.
    r = ChunkReaderOf(MakeTag("TEST"), {0, 1, 0, 2});
    uint16_t words[3] = {9, 9, 9};
    EXPECT_EQ(TransferField(r, words, FIELD_SHORT3), 1);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(words[2], 9);
    r->Destroy();
}

TEST(TransferField, UnknownKindMovesNothing) {
    int32_t v = 5;
    O_Stream* r = ReaderOf({1, 2, 3, 4});
    EXPECT_EQ(TransferField(r, &v, 100), -1111);
    EXPECT_EQ(TransferField(r, &v, 114), -1111);
    // An unknown kind must consume no input, as its size cannot be known.
    EXPECT_EQ(r->GetPosition(), 0);
    EXPECT_EQ(v, 5);
    r->Destroy();
}

TEST(TransferFormatVersion, WritesAndStoresTheVersion) {
    O_Stream* w = new O_Stream;
    w->Init(STREAM_WRITE);
    EXPECT_EQ(TransferFormatVersion(w), 0);
    EXPECT_EQ(w->GetVersion(), 0x01000000);
    EXPECT_EQ(ContentsOf(w), (Bytes{1, 0, 0, 0}));
    w->Destroy();

    // Reading takes whatever version the bytes hold and does not insist on the 0x01000000 that
    // writing produces.
    O_Stream* r = ReaderOf({0x02, 0, 0, 1});
    EXPECT_EQ(TransferFormatVersion(r), 0);
    EXPECT_EQ(r->GetVersion(), 0x02000001);
    r->Destroy();
    r = ChunkReaderOf(MakeTag("VERS"), {1, 0});
    // A recognisable earlier version shows whether the two-byte body, half of what is needed,
    // changed anything.
    r->SetVersion(77);
    EXPECT_EQ(TransferFormatVersion(r), 1);
    EXPECT_EQ(r->GetVersion(), 77);  // a failed read stores nothing
    r->Destroy();
}

// The result means "matched" when reading, 1 for yes and 0 for no, while a successful write also
// returns 0.
TEST(TransferTag, WritesOrMatchesTheKind) {
    EXPECT_EQ(Written([](O_Stream* s) { EXPECT_EQ(TransferTag(s, MakeTag("PRSM")), 0); }),
              (Bytes{'P', 'R', 'S', 'M'}));
    O_Stream* r = ReaderOf({'F', 'E', 'A', 'T', 'P', 'R', 'S', 'M'});
    EXPECT_EQ(TransferTag(r, MakeTag("PRSM")), 0);  // mismatch, four bytes consumed
    EXPECT_EQ(r->GetPosition(), 4);
    // The mismatch moved past FEAT, so this second call compares the next four bytes and matches.
    EXPECT_EQ(TransferTag(r, MakeTag("PRSM")), 1);
    EXPECT_EQ(TransferTag(r, MakeTag("PRSM")), 0);  // at the end
    r->Destroy();
    r = ChunkReaderOf(MakeTag("CLIP"), {});
    EXPECT_EQ(TransferTag(r, 0), 0);  // a failed read never matches, even a zero tag
    r->Destroy();
}

}  // namespace
