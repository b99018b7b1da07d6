/*
 * Tests the in-memory stream. The shared ChunkContract suite runs on it through a factory, and the
 * MemoryStream fixture adds what concerns its byte buffer: gaps, inserted and deleted bytes,
 * growth and failed allocations. Failures are provoked by first filling the buffer or the chunk
 * stack and then setting the pool budget to 0, so the order of these two steps matters. Streams
 * start in write mode; to read back, a test sets the mode and the position first.
 */
#include "core/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/pool.h"
#include "tests/core/chunk_contract.h"

namespace {

O_Stream* MakeMemoryStream() {
    O_Stream* stream = new O_Stream;
    // A null from new is handed on, so the caller has to check the result.
    if (stream) stream->Init(STREAM_WRITE);
    return stream;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Memory, ChunkContract,
                         ::testing::Values(StreamFactory{"Memory", MakeMemoryStream}),
                         StreamFactoryName);

namespace {

class MemoryStream : public ::testing::Test {
protected:
    void SetUp() override {
        stream = MakeMemoryStream();
        ASSERT_NE(stream, nullptr);
    }
    void TearDown() override {
        // The budget outlives the stream, so it is lifted here whatever the test set, before the
        // next test allocates.
        PoolSetBudget(-1);
        stream->Destroy();
    }
    std::vector<uint8_t> Bytes() {
        // The buffer does not exist until the first write.
        if (!stream->Buffer()) return {};
        auto* data = static_cast<uint8_t*>(stream->Buffer()->Data());
        return std::vector<uint8_t>(data, data + stream->Buffer()->Count());
    }
    void Write(const char* text) {
        // One Transfer serves both directions, so its pointer is not const and the text needs the
        // cast.
        ASSERT_EQ(stream->Transfer(const_cast<char*>(text), int32_t(std::strlen(text))), STREAM_OK);
    }
    std::vector<uint8_t> Text(const char* text) { return {text, text + std::strlen(text)}; }
    // Fills the byte buffer up to exactly its capacity, so the next byte needs growth.
    void FillToCapacity(int32_t leave = 0) {
        // 4096 is the buffer's grow step. With leave at 4, 4092 bytes are written while the
        // capacity is already 4096, so four more fit without an allocation.
        std::vector<uint8_t> fill(size_t(4096 - leave), 'f');
        ASSERT_EQ(stream->Transfer(fill.data(), int32_t(fill.size())), STREAM_OK);
        ASSERT_EQ(stream->Buffer()->Capacity(), 4096);
    }

    O_Stream* stream = nullptr;
};

TEST_F(MemoryStream, StartsEmptyAtTopLevel) {
    EXPECT_EQ(stream->Kind(), STREAM_KIND_MEMORY);
    EXPECT_EQ(stream->GetMode(), STREAM_WRITE);
    EXPECT_EQ(stream->GetPosition(), 0);
    EXPECT_EQ(stream->ChunkLength(), NO_CHUNK);
    EXPECT_EQ(stream->Buffer(), nullptr);
    // Starts at -1 so that the 0 has to come from GetLength.
    int32_t length = -1;
    EXPECT_EQ(stream->GetLength(&length), STREAM_OK);
    EXPECT_EQ(length, 0);
    Write("x");
    ASSERT_NE(stream->Buffer(), nullptr);
    EXPECT_EQ(stream->Buffer()->GrowStep(), 4096);
}

TEST_F(MemoryStream, WritesOverwriteAndExtend) {
    Write("abcdef");
    stream->SetPosition(2);
    Write("XY");
    EXPECT_EQ(stream->GetPosition(), 4);
    EXPECT_EQ(Bytes(), Text("abXYef"));
    // Byte 5 is overwritten and two more are added, so the length goes from 6 to 8.
    stream->SetPosition(5);
    Write("123");
    EXPECT_EQ(Bytes(), Text("abXYe123"));
}

// Old bytes beyond a shortened end must not come back as gap bytes.
TEST_F(MemoryStream, GapsAreZeroEvenOverOldBytes) {
    Write("abcdefgh");
    ASSERT_EQ(stream->SetLength(0), STREAM_OK);
    stream->SetPosition(4);
    Write("XY");
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({0, 0, 0, 0, 'X', 'Y'}));
}

TEST_F(MemoryStream, InsertAndDeleteBytes) {
    Write("abcdef");
    stream->SetPosition(1);
    // The tail cdef moves from 2 to 5 and bytes 2 to 4 are not cleared, which leaves ab, cde and
    // cdef.
    EXPECT_EQ(stream->InsertBytes(2, 3), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 1) << "the position does not move";
    EXPECT_EQ(Bytes(), Text("abcdecdef")) << "the gap keeps the old bytes";
    EXPECT_EQ(stream->InsertBytes(9, 2), STREAM_OK);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({'a', 'b', 'c', 'd', 'e', 'c', 'd', 'e', 'f', 0, 0}))
        << "growth at the end is zero-filled";
    EXPECT_EQ(stream->DeleteBytes(2, 3), STREAM_OK);
    EXPECT_EQ(stream->DeleteBytes(6, 2), STREAM_OK);
    EXPECT_EQ(Bytes(), Text("abcdef"));
    // Deleting nothing right at the end is still a valid range.
    EXPECT_EQ(stream->DeleteBytes(6, 0), STREAM_OK);
}

TEST_F(MemoryStream, BadInsertAndDeleteRangesMoveNothing) {
    Write("abcdef");
    struct Case {
        int32_t at, count;
    } inserts[] = {{-1, 2}, {7, 1}, {0, -1}}, deletes[] = {{-1, 1}, {5, 2}, {7, 0}, {0, -1}, {2, INT32_MAX}};
    // An insert may start at the end, which is 6 here, but not at 7.
    for (const Case& c : inserts) EXPECT_EQ(stream->InsertBytes(c.at, c.count), STREAM_BEYOND_END) << c.at;
    // Start 7 fails even with count 0, and 2 + INT32_MAX has to be refused without the sum
    // wrapping.
    for (const Case& c : deletes) EXPECT_EQ(stream->DeleteBytes(c.at, c.count), STREAM_BEYOND_END) << c.at;
    // The start is valid here, but the new length would not fit into a signed 32-bit number.
    EXPECT_EQ(stream->InsertBytes(3, INT32_MAX), STREAM_NO_MEMORY);
    EXPECT_EQ(Bytes(), Text("abcdef"));
}

TEST_F(MemoryStream, SetLengthShortensAndZeroFillsGrowth) {
    Write("abcdef");
    EXPECT_EQ(stream->SetLength(2), STREAM_OK);
    EXPECT_EQ(stream->Buffer()->Capacity(), 4096);
    // Bytes 2 and 3 held c and d before the cut; growing again must show zeros in their place.
    EXPECT_EQ(stream->SetLength(4), STREAM_OK);
    EXPECT_EQ(Bytes(), std::vector<uint8_t>({'a', 'b', 0, 0}));
    // A negative length is answered with an array code, not with one of the stream codes.
    EXPECT_EQ(stream->SetLength(-1), ARRAY_BAD_INDEX);
    EXPECT_EQ(stream->SetLength(0), STREAM_OK);
    EXPECT_TRUE(Bytes().empty());
}

TEST_F(MemoryStream, WriteToPassesTheWholeBufferWhateverThePosition) {
    Write("hello");
    stream->SetPosition(3);
    O_Stream* target = MakeMemoryStream();
    ASSERT_NE(target, nullptr);
    // Transfers zero bytes, which leaves the position at 3, in the middle of the data.
    Write("");
    target->TransferValue(const_cast<char*>("!"), VALUE_BYTE);
    EXPECT_EQ(stream->WriteTo(target), STREAM_OK);
    auto* data = static_cast<uint8_t*>(target->Buffer()->Data());
    EXPECT_EQ(std::vector<uint8_t>(data, data + target->Buffer()->Count()), Text("!hello"));

    O_Stream* empty = MakeMemoryStream();
    // This stream was never written and has no buffer, which counts as zero bytes to pass on.
    EXPECT_EQ(empty->WriteTo(target), STREAM_OK);
    EXPECT_EQ(target->Buffer()->Count(), 6);
    empty->Destroy();
    target->Destroy();

    // Into itself: the buffer is pinned meanwhile, so the write fails cleanly.
    EXPECT_EQ(stream->WriteTo(stream), ARRAY_LOCKED);
    EXPECT_EQ(Bytes(), Text("hello"));
}

TEST_F(MemoryStream, CountOnlyMovesThePositionButNoBytes) {
    Write("abcd");
    stream->SetPosition(0);
    stream->SetCountOnly();
    Write("XY");
    EXPECT_EQ(stream->GetPosition(), 2);
    stream->SetMode(STREAM_READ);
    // The dashes show whether a read touches the memory: the position moves from 2 to 4, but out
    // stays as it was.
    char out[2] = {'-', '-'};
    EXPECT_EQ(stream->Transfer(out, 2), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 4);
    EXPECT_EQ(out[0], '-');
    stream->ClearCountOnly();
    EXPECT_EQ(Bytes(), Text("abcd"));
}

TEST_F(MemoryStream, OtherModesMoveNothing) {
    Write("ab");
    // With a mode that is neither reading nor writing, Transfer reports success and leaves the
    // position where it is.
    stream->SetMode(7);
    stream->SetPosition(0);
    char out[2] = {};
    EXPECT_EQ(stream->Transfer(out, 2), STREAM_OK);
    EXPECT_EQ(stream->GetPosition(), 0);
    EXPECT_EQ(out[0], 0);
}

TEST_F(MemoryStream, AFailedGrowthKeepsPositionAndBytes) {
    FillToCapacity();
    // With the buffer full, four more bytes need a larger block, which a budget of 0 refuses.
    PoolSetBudget(0);
    int32_t v = 1;
    EXPECT_EQ(stream->TransferValue(&v, VALUE_LONG), STREAM_NO_MEMORY);
    EXPECT_EQ(stream->GetPosition(), 4096);
    EXPECT_EQ(stream->Buffer()->Count(), 4096);
    EXPECT_EQ(stream->SeekTransfer(&v, 4, INT32_MAX - 1), STREAM_NO_MEMORY) << "past the 32-bit range";
}

// The length placeholder cannot be written: the chunk is not opened, and no
// later EndChunk patches a length over the tag.
TEST_F(MemoryStream, BeginChunkReportsAFailedPlaceholder) {
    FillToCapacity(4);  // room for the tag only
    PoolSetBudget(0);
    // The tag still fits and stays in the buffer, although the chunk is not opened.
    EXPECT_EQ(stream->BeginChunk(MakeTag("NAME")), STREAM_NO_MEMORY);
    EXPECT_EQ(stream->ChunkDepth(), 0);
    EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    std::vector<uint8_t> bytes = Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Text("NAME"));
}

// A chunk stack that cannot grow fails the chunk instead of losing the
// enclosing one, so the outer chunks still end with the right lengths.
TEST_F(MemoryStream, FailedPushLeavesTheNestingIntact) {
    for (int depth = 0; depth < 5; ++depth) ASSERT_EQ(stream->BeginChunk(MakeTag("NEST")), STREAM_OK);
    // Four enclosing chunks fill the stack's first step.
    PoolSetBudget(0);
    EXPECT_EQ(stream->BeginChunk(MakeTag("DEEP")), STREAM_NO_MEMORY);
    EXPECT_EQ(stream->ChunkDepth(), 5);
    EXPECT_EQ(stream->GetPosition(), 40) << "nothing written";
    uint32_t tag = MakeTag("DEEP");
    EXPECT_EQ(stream->TransferValue(&tag, VALUE_LONG), STREAM_OK);  // within the first 4096
    for (int depth = 0; depth < 5; ++depth) EXPECT_EQ(stream->EndChunk(), STREAM_OK);
    PoolSetBudget(-1);
    ByteList expected;
    // Each length also counts the 8-byte header of the chunk inside: 4, then 12, 20, 28 and 36
    // from the inside out.
    expected.Tag("NEST").Long(36).Tag("NEST").Long(28).Tag("NEST").Long(20).Tag("NEST").Long(12);
    expected.Tag("NEST").Long(4).Tag("DEEP");
    EXPECT_EQ(Bytes(), expected.bytes);
}

TEST_F(MemoryStream, FailedHeaderPushIsAFailedHeader) {
    ByteList bytes;
    bytes.Chunk("A   ", ByteList().Chunk("B   ", ByteList().Chunk("C   ", ByteList().Chunk(
                           "D   ", ByteList().Chunk("E   ", ByteList().Chunk("F   ", ByteList()))))));
    std::vector<uint8_t> raw = bytes.bytes;
    stream->Transfer(raw.data(), int32_t(raw.size()));
    stream->SetMode(STREAM_READ);
    stream->SetPosition(0);
    // The current chunk is held outside the stack, so five open chunks use only four entries.
    for (int depth = 0; depth < 5; ++depth) ASSERT_NE(stream->ReadChunkHeader(), 0u);
    PoolSetBudget(0);
    EXPECT_EQ(stream->ReadChunkHeader(), 0u) << "the stack cannot take a fifth entry";
    EXPECT_EQ(stream->ChunkDepth(), 5);
    // E's header is at 32, so its body starts at 40.
    EXPECT_EQ(stream->ChunkStart(), 40) << "E is still current";
    // Closing E skips the unread header of F, and the outer chunks end at the same byte, 48.
    for (int depth = 0; depth < 5; ++depth) stream->EndChunk();
    EXPECT_EQ(stream->ChunkDepth(), 0);
    EXPECT_EQ(stream->GetPosition(), int32_t(raw.size()));
}

// The pad byte is the one write of EndChunk that can need growth.
TEST_F(MemoryStream, EndChunkReportsAFailedPadByte) {
    // 4087 bytes of fill, 8 of header and 1 of body make 4096, so the pad byte is the first one to
    // need growth.
    FillToCapacity(9);
    ASSERT_EQ(stream->BeginChunk(MakeTag("ODD ")), STREAM_OK);
    uint8_t b = 1;
    stream->TransferValue(&b, VALUE_BYTE);  // the buffer is now full
    PoolSetBudget(0);
    EXPECT_EQ(stream->EndChunk(), STREAM_NO_MEMORY);
    // The chunk counts as closed even though its pad byte is lacking.
    EXPECT_EQ(stream->ChunkDepth(), 0);
}

}  // namespace

namespace {

TEST(StreamLifetime, AStreamOnTheStackFreesItsBlocks) {
    uint64_t blocks = PoolUsedBlocks();
    {
        O_Stream local;
        local.Init(STREAM_WRITE);
        // Nesting makes the stream hold a chunk stack besides its bytes, and both have to be freed
        // at the end of the scope without a call to Destroy.
        local.BeginChunk(MakeTag("A   "));
        local.BeginChunk(MakeTag("B   "));
        local.EndChunk();
        local.EndChunk();
        EXPECT_GT(PoolUsedBlocks(), blocks);
    }
    EXPECT_EQ(PoolUsedBlocks(), blocks);
}

}  // namespace
