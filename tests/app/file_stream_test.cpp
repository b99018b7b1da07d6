// The file stream keeps the chunk contract of the memory stream, and reads
// clipped by a chunk's end or the file's end are never success.
#include "app/file_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "tests/core/chunk_contract.h"

namespace {

// A stream over a new file that is unlinked once open, so nothing is left
// behind whatever the test does.
O_FileStream* NewOpenFileStream() {
    static int serial = 0;
    auto* s = new O_FileStream;
    s->Init(1, MakeTag("TEXT"), 0, nullptr, nullptr);
    std::string name = "zs_file_stream_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    s->SetPathParts(::testing::TempDir().c_str(), name.c_str(), "bin");
    char path[400];
    s->GetPath(path, sizeof path);
    if (s->Open() != 0) {
        s->Destroy();
        return nullptr;
    }
    unlink(path);
    return s;
}

O_Stream* MakeFileStream() { return NewOpenFileStream(); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(File, ChunkContract, ::testing::Values(StreamFactory{"File", MakeFileStream}),
                         StreamFactoryName);

namespace {

TEST(FileStream, ClippedReadsDeliverWhatIsThereAndAnswerShort) {
    O_FileStream* s = NewOpenFileStream();
    ASSERT_NE(s, nullptr);
    uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(s->Transfer(data, 6), STREAM_OK);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    uint8_t got[8] = {};
    ASSERT_EQ(s->Transfer(got, 4), STREAM_OK);
    EXPECT_EQ(s->Transfer(got, 4), STREAM_SHORT);  // two bytes were left
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[1], 6);
    EXPECT_EQ(s->GetPosition(), 6);
    EXPECT_EQ(s->Transfer(got, 1), STREAM_SHORT);  // nothing left
    s->Destroy();
}

}  // namespace
