/*
 * Writes one chunk to a stream, then reads its header back through the same stream.
 */
#include "core/stream.h"
#include "core/types.h"

#include <gtest/gtest.h>

TEST(StreamSmoke, RoundTrip) {
    O_Stream* s = new O_Stream;
    ASSERT_NE(s, nullptr);
    s->Init(STREAM_WRITE);
    EXPECT_EQ(s->BeginChunk(MakeTag("NAME")), 0);
    uint8_t body[3] = {1, 2, 3};
    EXPECT_EQ(s->Transfer(body, 3), 0);
    EXPECT_EQ(s->EndChunk(), 0);
    int32_t len = 0;
    s->GetLength(&len);
    // Four bytes of tag, four of length, three of body and one pad byte make 12.
    EXPECT_EQ(len, 12);
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    EXPECT_EQ(s->ReadChunkHeader(), MakeTag("NAME"));
    EXPECT_EQ(s->ChunkBytesLeft(), 3);
    s->EndChunk();
    EXPECT_EQ(s->GetPosition(), 12);
    s->Destroy();
}
