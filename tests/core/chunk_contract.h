// The chunk and typed-value contract that every stream kind keeps, written
// once. A stream kind's test file includes this header (once per test
// program) and instantiates the suite with a factory of its streams:
//
//     O_Stream* MakeFileStream() { ... a new, empty stream in write mode ... }
//     INSTANTIATE_TEST_SUITE_P(File, ChunkContract,
//                              ::testing::Values(StreamFactory{"File", MakeFileStream}),
//                              StreamFactoryName);
//
// The tests reach the stream only through its virtual operations and the
// chunk layer, and compare bytes with hand-computed expectations.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/stream.h"
#include "core/types.h"

// The test parameter: one kind of stream. The name becomes part of each test's name, so it must be
// unique within an instantiation and use only characters that GoogleTest accepts there.
struct StreamFactory {
    const char* name;
    // A new, empty stream in write mode; the test destroys it.
    O_Stream* (*make)();
};

// GoogleTest finds this by argument lookup and prints the name; without it the parameter would be
// shown as raw bytes.
inline void PrintTo(const StreamFactory& factory, std::ostream* os) { *os << factory.name; }

inline std::string StreamFactoryName(const ::testing::TestParamInfo<StreamFactory>& info) {
    return info.param.name;
}

// Expected stream contents, built from tags, big-endian longs and bytes.
struct ByteList {
    std::vector<uint8_t> bytes;

    // The array type admits only literals of four characters; the fifth element is the terminating
    // zero, which is left out.
    ByteList& Tag(const char (&tag)[5]) {
        bytes.insert(bytes.end(), tag, tag + 4);
        return *this;
    }
    // The highest byte goes first: 46 becomes 0, 0, 0, 46.
    ByteList& Long(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
        return *this;
    }
    ByteList& Raw(std::initializer_list<int> list) {
        for (int b : list) bytes.push_back(uint8_t(b));
        return *this;
    }
    // Stops at the first zero character and adds none of its own, so bodies with zero bytes need
    // Raw.
    ByteList& Text(const char* text) {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    // Adds the bytes as they are, without a header or padding, which lets a test place damaged
    // data inside a well-formed chunk.
    ByteList& Append(const ByteList& more) {
        bytes.insert(bytes.end(), more.bytes.begin(), more.bytes.end());
        return *this;
    }
    // The length counts the body alone, not the header or the pad byte: "abc" gives a length of 3
    // but takes 8 + 3 + 1 = 12 bytes.
    ByteList& Chunk(const char (&tag)[5], const ByteList& body) {
        Tag(tag).Long(uint32_t(body.bytes.size()));
        bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
        if (body.bytes.size() & 1) bytes.push_back(0);
        return *this;
    }
};

// Gives each test its own stream from the factory and destroys it afterwards. Tests write through
// the stream or place prepared bytes with Load, then check them with Contents or ReadTree.
class ChunkContract : public ::testing::TestWithParam<StreamFactory> {
protected:
    void SetUp() override {
        stream = GetParam().make();
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->GetMode(), STREAM_WRITE);
    }
    void TearDown() override {
        // The pointer is null if the factory failed, in SetUp or in a test that replaces its
        // stream.
        if (stream) stream->Destroy();
    }

    int32_t Length() {
        // Starts at -1 so that a GetLength that stores nothing is not taken for an empty stream.
        int32_t length = -1;
        stream->GetLength(&length);
        return length;
    }
    // Everything in the stream, read at top level; leaves it in read mode at 0.
    std::vector<uint8_t> Contents() {
        // Inside a chunk, reads stop at the chunk's end and would give only part of the stream.
        EXPECT_EQ(stream->ChunkDepth(), 0);
        stream->SetMode(STREAM_READ);
        // One byte more than the length keeps the buffer non-empty for an empty stream. The read
        // then comes back short, so its result is not checked, and the extra byte is cut off
        // below.
        std::vector<uint8_t> bytes(size_t(Length()) + 1);
        stream->SetPosition(0);
        stream->Transfer(bytes.data(), int32_t(bytes.size()));
        bytes.resize(size_t(Length()));
        stream->SetPosition(0);
        return bytes;
    }
    // Writes the bytes into the fresh stream and rewinds it for reading.
    void Load(const ByteList& list) {
        // Transfer takes a pointer it may also write through, so it gets a copy of the constant
        // list.
        std::vector<uint8_t> bytes = list.bytes;
        ASSERT_EQ(stream->Transfer(bytes.data(), int32_t(bytes.size())), STREAM_OK);
        stream->SetMode(STREAM_READ);
        stream->SetPosition(0);
    }
    // For write mode: it sends its own copy of the value, so in read mode the result would be
    // lost.
    int16_t Long(int32_t v) { return stream->TransferValue(&v, VALUE_LONG); }
    int32_t ReadLong() {
        int32_t v = 0;
        EXPECT_EQ(stream->TransferValue(&v, VALUE_LONG), STREAM_OK);
        return v;
    }

    // Reads a chunk tree with the readers' pattern: containers ("FORM",
    // "CAT ") read their type and recurse, other bodies are skipped. Lists
    // "tag@depth" for each chunk, and "end@depth" when a level's loop ends.
    std::vector<std::string> ReadTree(int depth = 0) {
        std::vector<std::string> seen;
        // Limits the headers read at one level, so a stream that keeps returning headers without
        // moving on fails the test instead of hanging it.
        for (int guard = 0; guard < 1000; ++guard) {
            uint32_t tag = stream->ReadChunkHeader();
            if (tag == 0) break;
            // The first character of a tag is in its highest byte.
            char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            seen.push_back(std::string(name) + "@" + std::to_string(depth));
            if (tag == MakeTag("FORM") || tag == MakeTag("CAT ")) {
                int32_t type = 0;
                // A container too short to hold its type is not entered, but the EndChunk below
                // still closes it.
                if (stream->TransferValue(&type, VALUE_LONG) == STREAM_OK) {
                    for (const std::string& s : ReadTree(depth + 1)) seen.push_back(s);
                }
            }
            stream->EndChunk();
        }
        seen.push_back("end@" + std::to_string(depth));
        return seen;
    }

    O_Stream* stream = nullptr;
};

TEST_P(ChunkContract, ChunkBytesPadOddBodies) {
    struct Case {
        const char* body;
        ByteList expected;
    } cases[] = {
        {"", ByteList().Tag("NAME").Long(0)},
        {"abc", ByteList().Tag("NAME").Long(3).Text("abc").Raw({0})},
        {"abcd", ByteList().Tag("NAME").Long(4).Text("abcd")},
    };
    int32_t at = 0;
    std::vector<uint8_t> all;
    for (Case& c : cases) {
        EXPECT_EQ(stream->BeginChunk(MakeTag("NAME")), STREAM_OK);
        EXPECT_EQ(stream->Transfer(const_cast<char*>(c.body), int32_t(std::strlen(c.body))), STREAM_OK);
        EXPECT_EQ(stream->EndChunk(), STREAM_OK);
        // The three chunks take 8, 12 and 12 bytes, so the positions to check are 8, 20 and 32.
        at += int32_t(c.expected.bytes.size());
        EXPECT_EQ(stream->GetPosition(), at);
        all.insert(all.end(), c.expected.bytes.begin(), c.expected.bytes.end());
    }
    EXPECT_EQ(Contents(), all);
}

// The outer length counts the inner chunks' headers, bodies and pad bytes.
TEST_P(ChunkContract, NestedChunksHandComputed) {
    // The length is not known when a chunk begins, so BeginChunk takes only the tag, and the right
    // length has to be in the stream once EndChunk has returned.
    ASSERT_EQ(stream->BeginChunk(MakeTag("FORM")), STREAM_OK);
    Long(int32_t(MakeTag("TEST")));
    stream->BeginChunk(MakeTag("NAME"));
    stream->Transfer(const_cast<char*>("abc"), 3);
    stream->EndChunk();
    stream->BeginChunk(MakeTag("VERS"));
    Long(0x01000000);
    stream->EndChunk();
    stream->BeginChunk(MakeTag("DATA"));
    stream->BeginChunk(MakeTag("SUBC"));
    uint8_t b = 0x7F;
    stream->TransferValue(&b, VALUE_BYTE);
    // NAME and VERS are closed by now, so the open chunks are FORM, DATA and SUBC.
    EXPECT_EQ(stream->ChunkDepth(), 3);
    stream->EndChunk();
    stream->EndChunk();
    EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    EXPECT_EQ(stream->ChunkDepth(), 0);
    ByteList expected;
    // 46 is the sum of 4 for the type, 12 for NAME, 12 for VERS and 18 for DATA. The whole stream
    // adds FORM's own header of 8 and comes to 54.
    expected.Tag("FORM").Long(46).Tag("TEST");
    expected.Tag("NAME").Long(3).Text("abc").Raw({0});
    expected.Tag("VERS").Long(4).Raw({1, 0, 0, 0});
    expected.Tag("DATA").Long(10).Tag("SUBC").Long(1).Raw({0x7F, 0});
    EXPECT_EQ(Contents(), expected.bytes);
    EXPECT_EQ(Length(), 54);
}

// The readers' loop: unread bodies are skipped with their pad byte, the end
// of each container ends its loop, and the container is current again then.
TEST_P(ChunkContract, ReaderPatternWalksTheTree) {
    ByteList inner;
    // KIDS is the type of the inner container and not a chunk, so it does not appear in the walk.
    inner.Tag("KIDS").Chunk("ONE ", ByteList().Text("x")).Chunk("TWO ", ByteList().Text("yz"));
    ByteList form;
    form.Tag("TEST").Chunk("NAME", ByteList().Text("abc")).Chunk("FORM", inner).Chunk("LAST", ByteList());
    Load(ByteList().Chunk("FORM", form).Chunk("TAIL", ByteList().Text("q")));
    EXPECT_EQ(ReadTree(), (std::vector<std::string>{"FORM@0", "NAME@1", "FORM@1", "ONE @2", "TWO @2",
                                                     "end@2", "LAST@1", "end@1", "TAIL@0", "end@0"}));
    EXPECT_EQ(stream->ChunkDepth(), 0);
    // The last body has one character, so the end at 74 is reached only if its pad byte is skipped
    // too.
    EXPECT_EQ(stream->GetPosition(), Length());
}

TEST_P(ChunkContract, EndChunkStopsJustPastBodyAndPadWhereverTheReaderStopped) {
    Load(ByteList().Chunk("ODD ", ByteList().Text("12345")).Chunk("NEXT", ByteList()));
    // Stops before the body, inside it and at its end. In all three cases the next chunk starts at
    // 8 + 5 + 1 = 14.
    for (int32_t readFirst : {0, 2, 5}) {
        stream->SetPosition(0);
        ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("ODD "));
        EXPECT_EQ(stream->ChunkBytesLeft(), 5);
        char scratch[5];
        stream->Transfer(scratch, readFirst);
        EXPECT_EQ(stream->ChunkBytesLeft(), 5 - readFirst);
        EXPECT_EQ(stream->EndChunk(), STREAM_OK);
        EXPECT_EQ(stream->GetPosition(), 14) << readFirst;
        EXPECT_EQ(stream->ReadChunkHeader(), MakeTag("NEXT"));
        stream->EndChunk();
    }
}

TEST_P(ChunkContract, ReadsStopAtTheChunkEnd) {
    // The body takes positions 8 to 16 and the stream ends at 18, so the two characters after the
    // chunk would show up if a read ran past its end.
    Load(ByteList().Chunk("BODY", ByteList().Text("abcdefgh")).Text("zz"));
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("BODY"));
    char buffer[10] = {};
    EXPECT_EQ(stream->Transfer(buffer, 4), STREAM_OK);
    EXPECT_EQ(stream->Transfer(buffer, 10), STREAM_SHORT) << "4 left: delivered, but short";
    EXPECT_EQ(std::string(buffer, 4), "efgh");
    EXPECT_EQ(stream->GetPosition(), 16);
    // Clears the earlier result, so that the check of buffer[0] shows whether the next read
    // delivered anything.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(stream->Transfer(buffer, 10), STREAM_SHORT) << "nothing left";
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(stream->Transfer(buffer, 0), STREAM_OK) << "a zero-byte read at the end is not short";
    EXPECT_EQ(stream->GetPosition(), 16);
    // Exactly at the chunk's end a read is short, but one position further it is refused, although
    // the stream itself still has a byte there.
    stream->SetPosition(17);
    EXPECT_EQ(stream->Transfer(buffer, 1), STREAM_BEYOND_END);
    EXPECT_EQ(stream->GetPosition(), 17) << "nothing read, position unchanged";
    // Goes back from 17 to the chunk's end at 16, which is why the next read gets both characters.
    stream->EndChunk();
    EXPECT_EQ(stream->ChunkDepth(), 0);
    EXPECT_EQ(stream->Transfer(buffer, 10), STREAM_SHORT) << "top level: bounded by the stream";
    EXPECT_EQ(std::string(buffer, 2), "zz");
}

TEST_P(ChunkContract, NegativePositionOrCountMovesNothing) {
    Load(ByteList().Text("abcd"));
    char buffer[4] = {'-', '-', '-', '-'};
    // The position itself may be set to a negative value; it is the transfer that refuses it.
    stream->SetPosition(-2);
    EXPECT_EQ(stream->Transfer(buffer, 2), STREAM_BEYOND_END);
    stream->SetPosition(0);
    EXPECT_EQ(stream->Transfer(buffer, -1), STREAM_BEYOND_END);
    EXPECT_EQ(std::string(buffer, 4), "----");
    EXPECT_EQ(stream->GetPosition(), 0);
    stream->SetMode(STREAM_WRITE);
    // Writes are tried as well, because a negative position or count must neither change the four
    // bytes nor the length.
    EXPECT_EQ(stream->SeekTransfer(buffer, 2, -4), STREAM_BEYOND_END);
    stream->SetPosition(0);
    EXPECT_EQ(stream->Transfer(buffer, -3), STREAM_BEYOND_END);
    EXPECT_EQ(Length(), 4);
    EXPECT_EQ(Contents(), ByteList().Text("abcd").bytes);
}

TEST_P(ChunkContract, WritePastTheEndZeroFillsTheGap) {
    char x = 'x';
    // The arguments are buffer, count and position: one byte at 5 in an empty stream leaves 0 to 4
    // as the gap, and these must read as zeros.
    EXPECT_EQ(stream->SeekTransfer(&x, 1, 5), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 6);
    EXPECT_EQ(Contents(), ByteList().Raw({0, 0, 0, 0, 0, 'x'}).bytes);
}

// The plain kinds put the high byte first and the _LE kinds the low byte first: 0x1234 goes out as
// 12 34 or 34 12. A string is a length byte followed by its characters, without terminator or
// padding.
TEST_P(ChunkContract, TypedValuesOnTheWire) {
    uint8_t b = 0xA5;
    int16_t w = int16_t(0x1234);
    int32_t l = int32_t(0x89ABCDEF);
    double d = 1.5;  // 0x3FF8000000000000
    EXPECT_EQ(stream->TransferValue(&b, VALUE_BYTE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&w, VALUE_WORD), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&l, VALUE_LONG), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&d, VALUE_DOUBLE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&w, VALUE_WORD_LE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&l, VALUE_LONG_LE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&d, VALUE_DOUBLE_LE), STREAM_OK);
    uint8_t text[4] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(stream->TransferValue(text, VALUE_STRING), STREAM_OK);
    // Written values are left as they were.
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(l, int32_t(0x89ABCDEF));
    EXPECT_EQ(d, 1.5);
    ByteList expected;
    expected.Raw({0xA5, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0});
    expected.Raw({0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 3, 'a', 'b', 'c'});
    EXPECT_EQ(Contents(), expected.bytes);

    // Contents has left the stream in read mode at 0, so the values come back in the order they
    // were written. There are no type marks between them, and a kind read out of order would shift
    // all that follow.
    uint8_t rb = 0;
    int16_t rw = 0, rw2 = 0;
    int32_t rl = 0, rl2 = 0;
    double rd = 0, rd2 = 0;
    uint8_t rtext[4] = {};
    EXPECT_EQ(stream->TransferValue(&rb, VALUE_BYTE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rw, VALUE_WORD), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rl, VALUE_LONG), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rd, VALUE_DOUBLE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rw2, VALUE_WORD_LE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rl2, VALUE_LONG_LE), STREAM_OK);
    EXPECT_EQ(stream->TransferValue(&rd2, VALUE_DOUBLE_LE), STREAM_OK);
    // The destination of 4 bytes is just large enough for the length byte and three characters.
    EXPECT_EQ(stream->TransferValue(rtext, VALUE_STRING, sizeof rtext), STREAM_OK);
    EXPECT_EQ(rb, b);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rl, l);
    EXPECT_EQ(rd, d);
    EXPECT_EQ(rw2, w);
    EXPECT_EQ(rl2, l);
    EXPECT_EQ(rd2, d);
    EXPECT_EQ(std::memcmp(rtext, text, 4), 0);
    EXPECT_EQ(stream->GetPosition(), Length());
}

TEST_P(ChunkContract, UnknownKindMovesNothing) {
    int32_t v = 7;
    // Reading is checked too, since a wrong kind could then overwrite v as well as move the
    // position.
    for (int16_t mode : {STREAM_WRITE, STREAM_READ}) {
        stream->SetMode(mode);
        for (int16_t kind : {0, 3, 5, 17, 101, -1}) {
            EXPECT_EQ(stream->TransferValue(&v, kind), STREAM_BAD_KIND) << kind;
        }
        EXPECT_EQ(stream->GetPosition(), 0);
        EXPECT_EQ(Length(), 0);
        EXPECT_EQ(v, 7);
    }
}

TEST_P(ChunkContract, StringsOfAnyLengthAndClippedToTheDestination) {
    // One length byte and up to 255 characters, the longest string that a length byte can
    // describe.
    uint8_t text[256];
    text[0] = 200;
    for (int i = 1; i <= 200; ++i) text[i] = uint8_t('A' + i % 26);
    ASSERT_EQ(stream->TransferValue(text, VALUE_STRING), STREAM_OK);
    int32_t after = 0;
    ASSERT_EQ(stream->TransferValue(&after, VALUE_LONG), STREAM_OK);
    EXPECT_EQ(Length(), 205) << "201 bytes of string, then the long";
    (void)Contents();

    // Without a size argument the destination must have room for any string, hence 256 bytes.
    uint8_t whole[256] = {};
    EXPECT_EQ(stream->TransferValue(whole, VALUE_STRING), STREAM_OK);
    EXPECT_EQ(std::memcmp(whole, text, 201), 0);

    // A destination of 10 bytes gets 9 characters and a length byte saying so;
    // the rest is skipped, so the next value is read where it lies.
    stream->SetPosition(0);
    // One byte larger than the size passed below, so that small[10] shows a write past the end.
    uint8_t small[11];
    std::memset(small, 0xEE, sizeof small);
    EXPECT_EQ(stream->TransferValue(small, VALUE_STRING, 10), STREAM_OK);
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(std::memcmp(small + 1, text + 1, 9), 0);
    EXPECT_EQ(small[10], 0xEE) << "nothing past the destination";
    // The position moves by the stored length, 1 + 200, and not by the 10 bytes delivered.
    // Otherwise the long after it would be read from the middle of the text.
    EXPECT_EQ(stream->GetPosition(), 201);
    EXPECT_EQ(stream->TransferValue(&after, VALUE_LONG), STREAM_OK);

    // A write sends no more than its source holds: a 4-byte source whose
    // length byte claims 200 sends a length of 3 and its 3 characters.
    stream->SetMode(STREAM_WRITE);
    // Appends behind the existing 205 bytes; the clipped string adds 4 and makes 209.
    stream->SetPosition(Length());
    EXPECT_EQ(stream->TransferValue(text, VALUE_STRING, 4), STREAM_OK);
    std::vector<uint8_t> bytes = Contents();
    ASSERT_EQ(bytes.size(), 209u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{3, text[1], text[2], text[3]}));
}

TEST_P(ChunkContract, TruncatedStringsSayWhatArrived) {
    // The length byte promises 10 characters and the stream ends after 3, so the result is short
    // and the stored length must be lowered to 3.
    Load(ByteList().Raw({10, 'a', 'b', 'c'}));
    uint8_t text[256];
    std::memset(text, 0xEE, sizeof text);
    EXPECT_EQ(stream->TransferValue(text, VALUE_STRING), STREAM_SHORT);
    EXPECT_EQ(text[0], 3);
    EXPECT_EQ(std::memcmp(text + 1, "abc", 3), 0);
}

// A header only counts when its tag and length were read in full and the
// length is a real one; the enclosing chunk stays current otherwise.
TEST_P(ChunkContract, DamagedHeadersAreFailedHeaders) {
    struct Case {
        const char* what;
        ByteList bytes;
    } cases[] = {
        {"cut tag", ByteList().Raw({'N', 'A'})},
        {"cut length", ByteList().Tag("NAME").Raw({0, 0})},
        {"negative length", ByteList().Tag("NAME").Long(0x80000000u).Text("abcd")},
        {"length -1", ByteList().Tag("NAME").Long(0xFFFFFFFFu).Text("abcd")},
        {"length -2", ByteList().Tag("NAME").Long(0xFFFFFFFEu)},
        {"zero tag", ByteList().Long(0).Long(0)},
    };
    for (Case& c : cases) {
        // Each case needs an empty stream. TearDown destroys only the last one, so the earlier
        // ones are destroyed here.
        stream->Destroy();
        stream = GetParam().make();
        ASSERT_NE(stream, nullptr);
        // Chunk gives the outer FORM a correct length around the damaged bytes, so the failure
        // stays inside it.
        Load(ByteList().Chunk("FORM", ByteList().Tag("TEST").Append(c.bytes)));
        // The bad header is not listed and ends level 1. Closing FORM then moves to its true end,
        // and level 0 finds no further header.
        EXPECT_EQ(ReadTree(), (std::vector<std::string>{"FORM@0", "end@1", "end@0"})) << c.what;
        EXPECT_EQ(stream->ChunkDepth(), 0) << c.what;
        EXPECT_EQ(stream->GetPosition(), Length()) << c.what;
    }
}

// The largest length a header can give: read clipped to the stream, and the
// seek past its end ends the container's loop.
TEST_P(ChunkContract, HugeLengthIsClippedToTheStream) {
    Load(ByteList().Chunk("FORM", ByteList().Tag("TEST").Tag("HUGE").Long(0x7FFFFFFF).Text("abcdef")));
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("FORM"));
    EXPECT_EQ(ReadLong(), int32_t(MakeTag("TEST")));
    // The body starts at 20, and 20 + 2147483647 + 1 pad byte does not fit in 32 signed bits. An
    // end computed that way would turn negative and send the reader backwards.
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("HUGE"));
    EXPECT_EQ(stream->ChunkBytesLeft(), 6) << "what the stream holds, not what the header claims";
    char buffer[16];
    EXPECT_EQ(stream->Transfer(buffer, 16), STREAM_SHORT);
    EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    EXPECT_GE(stream->GetPosition(), Length()) << "the end lies past the stream, never wrapped before it";
    EXPECT_EQ(stream->ReadChunkHeader(), 0u);
    // The failed header opened no chunk, so FORM is still the current one and needs its own
    // EndChunk.
    EXPECT_EQ(stream->ChunkDepth(), 1);
    stream->EndChunk();
    EXPECT_EQ(stream->ChunkDepth(), 0);
    EXPECT_EQ(stream->GetPosition(), Length());
}

// An inner chunk that runs past its container is read to its own length; the
// container's next header then fails and its own end puts the reader back.
TEST_P(ChunkContract, InnerChunkPastItsContainer) {
    ByteList form;
    form.Tag("TEST").Tag("LONG").Long(12).Text("abcd");  // claims 12, container ends after 4
    ByteList all;
    all.Chunk("FORM", form).Chunk("NEXT", ByteList().Text("wxyz")).Chunk("LAST", ByteList());
    Load(all);
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("FORM"));
    ReadLong();
    // FORM ends at 24, but LONG starts its body at 20 and claims 12 bytes, so it ends at 32,
    // inside the header of NEXT plus nothing more.
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("LONG"));
    char buffer[12];
    EXPECT_EQ(stream->Transfer(buffer, 12), STREAM_OK) << "clipped to its own chunk, not the container";
    // The length is given because the text starts with zero bytes, which would otherwise end it at
    // once.
    EXPECT_EQ(std::string(buffer, 12), std::string("abcd") + "NEXT" + std::string("\0\0\0\4", 4));
    stream->EndChunk();
    EXPECT_EQ(stream->ReadChunkHeader(), 0u);
    stream->EndChunk();
    // Closing LONG left the reader at 32. Closing FORM brings it back to 24, where NEXT begins, so
    // the neighbours are read as if nothing had happened.
    EXPECT_EQ(stream->GetPosition(), 24);
    EXPECT_EQ(ReadTree(), (std::vector<std::string>{"NEXT@0", "LAST@0", "end@0"}));
}

TEST_P(ChunkContract, ChunkBytesLeftNeverExceedsTheStream) {
    // Built from Tag and Long because Chunk would write the true length of 10.
    Load(ByteList().Tag("CLAM").Long(1000).Text("0123456789"));
    ASSERT_EQ(stream->ReadChunkHeader(), MakeTag("CLAM"));
    EXPECT_EQ(stream->ChunkBytesLeft(), 10);
    stream->SetPosition(15);
    // The stream is 18 bytes long, so 3 are left at 15, although the header's claim would still
    // allow 993.
    EXPECT_EQ(stream->ChunkBytesLeft(), 3);
    stream->SetPosition(40);
    EXPECT_EQ(stream->ChunkBytesLeft(), 0);
    stream->SetPosition(-5);
    EXPECT_EQ(stream->ChunkBytesLeft(), 0) << "nothing can be read there";
    stream->EndChunk();
}

TEST_P(ChunkContract, EndChunkAtTopLevelDoesNothing) {
    Long(0x11223344);
    // With no chunk open there is no length to fill in, so the four bytes and the position stay as
    // they are. The second call checks the same in read mode.
    EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 4);
    EXPECT_EQ(Contents(), ByteList().Long(0x11223344).bytes);
    EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 0);
}

TEST_P(ChunkContract, VersionAndKind) {
    // A new stream has version 0 until a caller sets one.
    EXPECT_EQ(stream->GetVersion(), 0);
    stream->SetVersion(0x01000000);
    EXPECT_EQ(stream->GetVersion(), 0x01000000);
    EXPECT_GE(stream->Kind(), STREAM_KIND_MEMORY);
}
