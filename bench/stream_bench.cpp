// Writing and reading a large nested chunk tree of typed values through the
// memory stream, in MB/s, beside memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/stream.h"
#include "core/types.h"

namespace {

constexpr int32_t OBJECTS = 10000;
constexpr int32_t POINTS = 64;

// One object: a form of a name, a placement of longs, a record of words and
// doubles and a point list, the shapes the document chunks have.
int16_t TransferObject(O_Stream* s, int32_t index) {
    // The status codes are OR-ed together, so a nonzero code from any call survives to the return
    // value.
    int16_t r = s->BeginChunk(MakeTag("FORM"));
    // The type is a plain long at the head of the FORM's contents, ahead of the child chunks.
    // ReadTree has to consume it before it asks for the next chunk header.
    uint32_t type = MakeTag("OBJT");
    r |= s->TransferValue(&type, VALUE_LONG);
    r |= s->BeginChunk(MakeTag("NAME"));
    // A length byte comes first: 11 counts the characters of "object name", and the rest of the
    // array is zero. ReadTree adds that byte to its sum.
    uint8_t name[16] = {11, 'o', 'b', 'j', 'e', 'c', 't', ' ', 'n', 'a', 'm', 'e'};
    r |= s->TransferValue(name, VALUE_STRING, sizeof name);
    r |= s->EndChunk();
    r |= s->BeginChunk(MakeTag("POSN"));
    for (int32_t k = 0; k < 12; ++k) {
        int32_t v = index * 12 + k;
        r |= s->TransferValue(&v, VALUE_LONG);
    }
    r |= s->EndChunk();
    r |= s->BeginChunk(MakeTag("SURF"));
    // Eight words and then four doubles, with nothing in the data to tell them apart; ReadTree
    // must use the same counts in the same order.
    for (int16_t k = 0; k < 8; ++k) r |= s->TransferValue(&k, VALUE_WORD);
    for (int k = 0; k < 4; ++k) {
        double d = index * 0.25 + k;
        r |= s->TransferValue(&d, VALUE_DOUBLE);
    }
    r |= s->EndChunk();
    r |= s->BeginChunk(MakeTag("PNTS"));
    for (int32_t k = 0; k < POINTS; ++k) r |= s->TransferValue(&k, VALUE_LONG);
    r |= s->EndChunk();
    // This closes the FORM opened at the top, after the PNTS chunk has been closed. Every
    // BeginChunk here is paired with one EndChunk.
    r |= s->EndChunk();
    return r;
}

// The caller owns the returned stream and releases it with Destroy.
O_Stream* WriteTree() {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    s->BeginChunk(MakeTag("FORM"));
    uint32_t type = MakeTag("BNCH");
    s->TransferValue(&type, VALUE_LONG);
    for (int32_t i = 0; i < OBJECTS; ++i) TransferObject(s, i);
    s->EndChunk();
    return s;
}

int64_t Length(O_Stream* s) {
    int32_t length = 0;
    s->GetLength(&length);
    return length;
}

// Reads every value back with the readers' loop, dispatching on the tags.
int64_t ReadTree(O_Stream* s) {
    int64_t sum = 0;
    // Rewinding lets each benchmark iteration read the same stream from the start.
    s->SetPosition(0);
    s->ReadChunkHeader();
    uint32_t type = 0;
    s->TransferValue(&type, VALUE_LONG);
    // Three levels are walked: this loop takes the objects until a header is not FORM, and the
    // inner one takes an object's chunks until the tag is 0.
    while (s->ReadChunkHeader() == MakeTag("FORM")) {
        s->TransferValue(&type, VALUE_LONG);
        while (uint32_t tag = s->ReadChunkHeader()) {
            if (tag == MakeTag("NAME")) {
                // Room for a length byte and the 255 characters it can announce at most.
                uint8_t name[256];
                s->TransferValue(name, VALUE_STRING);
                sum += name[0];
            } else if (tag == MakeTag("POSN") || tag == MakeTag("PNTS")) {
                // The list's length is not stored in the data read here; the loop runs until a
                // transfer stops returning STREAM_OK. One branch thus serves both the 12 longs of
                // POSN and the 64 of PNTS.
                int32_t v = 0;
                while (s->TransferValue(&v, VALUE_LONG) == STREAM_OK) sum += v;
            } else if (tag == MakeTag("SURF")) {
                int16_t w = 0;
                for (int k = 0; k < 8; ++k) s->TransferValue(&w, VALUE_WORD), sum += w;
                double d = 0;
                for (int k = 0; k < 4; ++k) s->TransferValue(&d, VALUE_DOUBLE), sum += int64_t(d);
            }
            // Runs for each tag, including one that no branch handles, so the next header is read
            // from the enclosing chunk.
            s->EndChunk();
        }
        s->EndChunk();
    }
    s->EndChunk();
    return sum;
}

void ReportBytes(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB/s"] =
        benchmark::Counter(double(bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["bytes"] = double(bytes);
}

void BM_WriteChunkTree(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state) {
        // Creating, growing and destroying the stream are all inside the timed loop, so the figure
        // includes its memory management.
        O_Stream* s = WriteTree();
        bytes = Length(s);
        benchmark::DoNotOptimize(s->Buffer()->Data());
        s->Destroy();
    }
    ReportBytes(state, bytes);
}

void BM_ReadChunkTree(benchmark::State& state) {
    O_Stream* s = WriteTree();
    // TransferValue serves both directions; the stream's mode decides whether it stores or loads,
    // so the switch must precede ReadTree.
    s->SetMode(STREAM_READ);
    // The sum is handed to DoNotOptimize so that the compiler cannot discard the reads.
    for (auto _ : state) benchmark::DoNotOptimize(ReadTree(s));
    ReportBytes(state, Length(s));
    s->Destroy();
}

// The same bytes copied with memcpy: the ceiling for moving them at all.
void BM_MemcpySameBytes(benchmark::State& state) {
    O_Stream* s = WriteTree();
    int64_t bytes = Length(s);
    // Allocated ahead of the loop, so that only the copy is timed.
    std::vector<uint8_t> target(static_cast<size_t>(bytes));
    for (auto _ : state) {
        std::memcpy(target.data(), s->Buffer()->Data(), size_t(bytes));
        benchmark::ClobberMemory();
    }
    ReportBytes(state, bytes);
    s->Destroy();
}

}  // namespace

BENCHMARK(BM_WriteChunkTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadChunkTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
