// File streams on disk: opening, byte moves, gaps, failures injected into
// writes, and the file-system operations, on files in a scratch folder named
// in the program's own path form.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/types.h"
#include "platform/kernel.h"
#include "tests/app/scratch_folder.h"
#include "platform/pool.h"

namespace {

// Places and sizes from a fixed sequence: numbers below n.
struct Scatter {
    // Carried from call to call, so a given starting seed replays the same places and sizes on
    // each run and a failure can be reproduced.
    uint32_t seed;
    // One linear congruential step, wrapping at 32 bits. The shift drops the low bits, which
    // repeat with a short period. The answer lies in 0 to n - 1, so n must not be 0. Seed 7 steps
    // to 3429651764, shifted 13397077, which gives 5 for n = 16.
    int32_t operator()(uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % n);
    }
};

// The folder is held twice: host in the system's form, for looking at files behind the streams'
// backs, and dir in the program's form, for naming the streams. Both end in a separator, so names
// are simply appended.
class FileStreamDisk : public ::testing::Test {
protected:
    // The ScratchFolder object ends with this method, so both of its strings are copied into the
    // fixture; TearDown removes the folder itself.
    void SetUp() override {
        ScratchFolder folder("zs_fsdisk");
        host = folder.host;
        dir = folder.dir;
    }
    // The write-failure and pool settings outlive a test, and a failed ASSERT can leave one before
    // it resets them, so they are lifted here first. The streams go next, while their folder still
    // exists, and the folder last.
    void TearDown() override {
        FailFileWritesAfter(-1);
        PoolSetBudget(-1);
        for (O_FileStream* s : streams) s->Destroy();
        std::system(("chmod -R u+w " + host + " && rm -rf " + host).c_str());
    }
    // The fixture owns the stream and destroys it in TearDown, so a test must not call Destroy on
    // it. Nothing is opened yet, and the default mode starts out reading.
    O_FileStream* Make(const char* name, const char* ext, int16_t mode = 10) {
        auto* s = new O_FileStream;
        s->Init(mode, 0, 0, "", "");
        s->SetPathParts(dir.c_str(), name, ext);
        streams.push_back(s);
        return s;
    }
    void WriteHost(const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen((host + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Reads through the C library, so a test compares the bytes on disk and not what the stream
    // believes. A missing file gives "<missing>", which keeps it apart from an empty one.
    std::string ReadHost(const std::string& name) {
        FILE* f = std::fopen((host + name).c_str(), "rb");
        if (!f) return "<missing>";
        std::string out;
        int c;
        while ((c = std::fgetc(f)) != EOF) out += char(c);
        std::fclose(f);
        return out;
    }
    // Writes text through a new stream, closing it: the close result.
    int16_t Save(O_FileStream* s, const std::string& text) {
        s->SetMode(STREAM_WRITE);
        // 99 marks a failed open, so it is not mistaken for a result of Transfer or Close.
        if (s->Open() != 0) return 99;
        // Transfer takes one non-const pointer for both directions, hence the cast; when writing,
        // the text is the source.
        int16_t r = s->Transfer(const_cast<char*>(text.data()), int32_t(text.size()));
        int16_t c = s->Close();
        // The file is closed even after a failed transfer, and the earlier failure is the one
        // reported.
        return r != 0 ? r : c;
    }
    std::string host, dir;
    std::vector<O_FileStream*> streams;
};

TEST_F(FileStreamDisk, OpensInItsDirectionAndJudgesReadOnlyByTheOwnersWriteBit) {
    O_FileStream* s = Make("Long File Name", "tlv");
    EXPECT_EQ(s->Exists(), -1);
    EXPECT_EQ(s->Open(), 1);  // reading a missing file
    EXPECT_EQ(Save(s, "hello"), 0);
    EXPECT_EQ(ReadHost("Long File Name.tlv"), "hello");  // the long name, whole
    EXPECT_EQ(s->Exists(), 0);

    // Clears the write bits for everyone. Root could still open such a file for writing, so the
    // refusal below has to come from the stream's own look at the mode bits, not from the system.
    chmod((host + "Long File Name.tlv").c_str(), 0444);
    s->SetMode(STREAM_READ);
    ASSERT_EQ(s->Open(), 0);
    EXPECT_EQ(s->IsReadOnly(), 1);
    EXPECT_EQ(s->Close(), 0);
    s->SetMode(STREAM_WRITE);
    EXPECT_EQ(s->Open(), 1);  // even for root
    EXPECT_EQ(ReadHost("Long File Name.tlv"), "hello");
}

TEST_F(FileStreamDisk, CloseOfAStreamThatNeverOpenedAnswersZero) {
    O_FileStream* s = Make("never", "bin");
    EXPECT_EQ(s->Close(), 0);
    EXPECT_EQ(s->nameConfirmed, 1);
}

TEST_F(FileStreamDisk, OpeningAnOpenStreamIsRefused) {
    O_FileStream* s = Make("twice", "bin", 2);
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    EXPECT_EQ(s->Open(), 1);
    EXPECT_EQ(s->RunDialog(), 1);
    // The two refused calls must not disturb the stream: it is still open after them.
    EXPECT_EQ(s->IsOpen(), 1);
}

TEST_F(FileStreamDisk, BlocksOverSixtyFourKilobytesMoveWhole) {
    O_FileStream* s = Make("big", "bin");
    // More than three times 65536, so a count cut to 16 bits would lose data.
    std::vector<uint8_t> data(200000);
    // i * 7 alone repeats every 256 bytes. The shifted term changes every 512, so a block
    // displaced by 64 KB shows: byte 0 is 0, byte 65536 is 128.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 9));
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    ASSERT_EQ(s->Transfer(data.data(), int32_t(data.size())), STREAM_OK);
    EXPECT_EQ(s->GetPosition(), 200000);
    std::vector<uint8_t> back(data.size());
    // The direction changes on the open stream, without closing it; SeekTransfer then goes back to
    // offset 0.
    s->SetMode(STREAM_READ);
    ASSERT_EQ(s->SeekTransfer(back.data(), int32_t(back.size()), 0), STREAM_OK);
    EXPECT_EQ(back, data);
    int32_t length = 0;
    EXPECT_EQ(s->GetLength(&length), 0);
    EXPECT_EQ(length, 200000);
}

TEST_F(FileStreamDisk, AFailedWriteIsReportedAndLaterWritesLandAtThePosition) {
    O_FileStream* s = Make("fail", "bin");
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    ASSERT_EQ(s->Transfer(const_cast<char*>("abcd"), 4), STREAM_OK);
    // The argument is how many more writes may succeed: 0 fails the next one, -1 ends the
    // failures.
    FailFileWritesAfter(0);
    EXPECT_EQ(s->Transfer(const_cast<char*>("XY"), 2), STREAM_SHORT);
    EXPECT_EQ(s->GetPosition(), 4);  // the position stays
    FailFileWritesAfter(-1);
    // Lands at 4, where the failed write would have begun, so the file reads "abcdef" with neither
    // a hole nor a trace of "XY".
    ASSERT_EQ(s->Transfer(const_cast<char*>("ef"), 2), STREAM_OK);
    EXPECT_EQ(s->Close(), 0);
    EXPECT_EQ(ReadHost("fail.bin"), "abcdef");
}

TEST_F(FileStreamDisk, AFullDiskShowsAtTheLatestWhenTheFileCloses) {
    // /dev/full is a Linux device that opens normally but fails writes as if the disk were full.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    auto* s = new O_FileStream;
    s->Init(10, 0, 0, "", "");
    // Drive C stands for the system's root, so these parts name /dev/full. Make would put the file
    // in the scratch folder, so the stream is built and registered by hand.
    s->SetPathParts("C:\\dev\\", "full", "");
    streams.push_back(s);
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    std::vector<uint8_t> data(100, 1);
    int16_t r = s->Transfer(data.data(), int32_t(data.size()));
    int16_t c = s->Close();
    // 100 bytes may wait in a buffer until the close, so either call may be the one to report the
    // failure; what must not happen is that both answer 0.
    EXPECT_TRUE(r != 0 || c != 0);
}

// Both directions share one position. The read of 2 at 3 leaves it at 5, "ab" fills 5 and 6, and
// the next read therefore starts at 7 and gets "78".
TEST_F(FileStreamDisk, ReadsAndWritesAlternateAtTheirOwnPositions) {
    O_FileStream* s = Make("mix", "bin");
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    ASSERT_EQ(s->Transfer(const_cast<char*>("0123456789"), 10), STREAM_OK);
    char two[3] = {};
    s->SetMode(STREAM_READ);
    ASSERT_EQ(s->SeekTransfer(two, 2, 3), STREAM_OK);
    EXPECT_STREQ(two, "34");
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Transfer(const_cast<char*>("ab"), 2), STREAM_OK);  // at 5
    s->SetMode(STREAM_READ);
    ASSERT_EQ(s->Transfer(two, 2), STREAM_OK);
    EXPECT_STREQ(two, "78");
    ASSERT_EQ(s->Close(), 0);
    EXPECT_EQ(ReadHost("mix.bin"), "01234ab789");
}

TEST_F(FileStreamDisk, ReadsAnywhereSeeTheFileAsItsWritesLeftIt) {
    // Reads of every size at scattered places, across the file's end and
    // beyond it, between writes over bytes already read and past the end,
    // and with no memory to read ahead into: each delivers the file's bytes.
    std::string model(100000, 0);
    for (size_t i = 0; i < model.size(); ++i) model[i] = char(i * 13 + (i >> 8));
    WriteHost("scan.bin", model);
    O_FileStream* s = Make("scan", "bin");
    ASSERT_EQ(s->Open(), 0);
    Scatter next{7u};
    auto check = [&](int32_t at, int32_t count) {
        std::string back(size_t(count), '?');
        int16_t r = s->SeekTransfer(back.data(), count, at);
        // The bytes the file can deliver from there. With 100000 bytes, a read of 4 at 99998 gets
        // 2, answers STREAM_SHORT and ends at 100000; a read at 100010 gets 0 and leaves the
        // position at 100010.
        int32_t there = std::max(0, std::min(count, int32_t(model.size()) - at));
        EXPECT_EQ(r, there == count ? STREAM_OK : STREAM_SHORT) << at << "+" << count;
        EXPECT_EQ(s->GetPosition(), at + there) << at << "+" << count;
        // The start is clamped to the size because substr throws when it begins past the end of
        // the string.
        EXPECT_EQ(back.substr(0, size_t(there)), model.substr(size_t(std::min<int32_t>(at, int32_t(model.size()))), size_t(there)))
            << at << "+" << count;
    };
    // Makes the same change to the file and to the model, which fills a gap with zeros, and goes
    // back to reading because scan and check expect that mode.
    auto write = [&](int32_t at, const std::string& bytes) {
        s->SetMode(STREAM_WRITE);
        ASSERT_EQ(s->SeekTransfer(const_cast<char*>(bytes.data()), int32_t(bytes.size()), at), STREAM_OK);
        s->SetMode(STREAM_READ);
        if (model.size() < size_t(at) + bytes.size()) model.resize(size_t(at) + bytes.size(), 0);
        model.replace(size_t(at), bytes.size(), bytes);
    };
    auto scan = [&] {
        for (int i = 0; i < 400; ++i) {
            // One read in 50 may be as large as 70000 bytes and the rest stay within 16; adding 1
            // rules out empty reads.
            int32_t size = i % 50 == 0 ? 1 + next(70000) : 1 + next(16);
            check(next(uint32_t(model.size()) + 20), size);
        }
        // After the scattered reads comes a straight run in small steps that goes on past the end,
        // so the last reads deliver nothing.
        for (int32_t at = 0; at < int32_t(model.size()) + 8; at += 4) check(at, 4);
        int32_t length = 0;
        EXPECT_EQ(s->GetLength(&length), 0);
        EXPECT_EQ(length, int32_t(model.size()));
    };
    s->SetMode(STREAM_READ);
    scan();
    // These bytes have been read by the first scan, so data kept from then would show up as stale
    // in the second.
    write(40000, "written over bytes read before");
    write(40, "and near the start");
    // Begins 3 bytes before the end: 12 bytes at 99997 stretch the file from 100000 to 100009.
    write(int32_t(model.size()) - 3, "past the end");
    // Starts at 100014, so the five bytes from 100009 on must read as zeros.
    write(int32_t(model.size()) + 5, "after a gap");
    scan();
    // With no pool memory to be had, reads must still deliver the same bytes and results.
    PoolSetBudget(0);
    scan();
    PoolSetBudget(-1);
    FailFileWritesAfter(0);
    s->SetMode(STREAM_WRITE);
    // The model is left alone here: the last scan checks that the refused bytes do not show up in
    // later reads.
    EXPECT_EQ(s->SeekTransfer(const_cast<char*>("lost"), 4, 10), STREAM_SHORT);
    FailFileWritesAfter(-1);
    s->SetMode(STREAM_READ);
    scan();
    ASSERT_EQ(s->Close(), 0);
    EXPECT_EQ(ReadHost("scan.bin"), model);
}

TEST_F(FileStreamDisk, WritesAnywhereReachTheFileAsTheyWereMade) {
    // Runs of small writes with patches behind them (as chunk lengths are
    // patched), writes past the end and over a gap, large ones, and reads
    // and lengths between them: the file holds every byte as last written.
    O_FileStream* s = Make("patch", "bin");
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    std::string model;
    Scatter next{99u};
    auto write = [&](int32_t at, int32_t count) {
        std::string bytes(size_t(count), 0);
        // Only letters are written, so a zero in the file can come from nothing but a gap.
        for (char& c : bytes) c = char('a' + next(26));
        s->SetMode(STREAM_WRITE);
        ASSERT_EQ(s->SeekTransfer(bytes.data(), count, at), STREAM_OK) << at << "+" << count;
        EXPECT_EQ(s->GetPosition(), at + count);
        if (model.size() < size_t(at + count)) model.resize(size_t(at + count), 0);
        model.replace(size_t(at), size_t(count), bytes);
    };
    // Of 100 picks, 60 append, 25 patch four bytes, 3 may leave a gap, 2 write a large block, 7
    // read and 3 ask for the length. While the file is empty, a read pick asks for the length
    // instead, since next(0) would divide by zero.
    for (int i = 0; i < 3000; ++i) {
        int32_t size = int32_t(model.size());
        int pick = next(100);
        if (pick < 60) {
            write(size, 1 + next(12));
        } else if (pick < 85) {
            // Keeps the patch inside the file: with 10 bytes the start is 0 to 6, and 6 + 4 ends
            // exactly at 10. Files of up to 4 bytes are patched at 0, which may lengthen them.
            write(size > 4 ? next(uint32_t(size - 3)) : 0, 4);
        } else if (pick < 88) {
            write(size + next(40), 1 + next(8));
        } else if (pick < 90) {
            // size + 1 lets the start be the end itself, so a large block can overwrite, straddle
            // the end or append.
            write(next(uint32_t(size + 1)), 30000 + next(20000));
        } else if (pick < 97 && size > 0) {
            int32_t at = next(uint32_t(size)), count = 1 + next(64);
            std::string back(size_t(count), '?');
            s->SetMode(STREAM_READ);
            int32_t there = std::min(count, size - at);
            EXPECT_EQ(s->SeekTransfer(back.data(), count, at), there == count ? STREAM_OK : STREAM_SHORT);
            EXPECT_EQ(back.substr(0, size_t(there)), model.substr(size_t(at), size_t(there))) << at << "+" << count;
        } else {
            int32_t length = 0;
            // The length must count bytes written a moment ago, whichever direction the stream was
            // last used in.
            EXPECT_EQ(s->GetLength(&length), 0);
            EXPECT_EQ(length, size);
        }
    }
    ASSERT_EQ(s->Close(), 0);
    EXPECT_EQ(ReadHost("patch.bin"), model);
}

TEST_F(FileStreamDisk, GapsOpenAndCloseWithinTheFile) {
    O_FileStream* s = Make("gap", "bin");
    s->SetMode(STREAM_WRITE);
    ASSERT_EQ(s->Open(), 0);
    ASSERT_EQ(s->Transfer(const_cast<char*>("ABCDEFGH"), 8), STREAM_OK);
    // Makes room for 3 bytes at 2 by moving "CDEFGH" up, so the length grows from 8 to 11. The
    // gap's content is not checked; the next line fills it, giving "ABxyzCDEFGH".
    EXPECT_EQ(s->InsertBytes(2, 3), 0);
    EXPECT_EQ(s->SeekTransfer(const_cast<char*>("xyz"), 3, 2), 0);
    EXPECT_EQ(s->GetMode(), STREAM_WRITE);
    EXPECT_EQ(s->InsertBytes(11, 4), 0);  // at the end: nothing moves
    int32_t length = 0;
    s->GetLength(&length);
    EXPECT_EQ(length, 11);
    // Moves bytes 2 to 10 down to 0, giving "xyzCDEFGH" with the old "GH" still behind it. The
    // second call moves that "GH" to 7, over an equal pair, so the 11 bytes stay "xyzCDEFGHGH".
    EXPECT_EQ(s->DeleteBytes(0, 2), 0);
    // The file keeps its length: the last two bytes stay behind the new end.
    EXPECT_EQ(s->DeleteBytes(7, 2), 0);
    s->GetLength(&length);
    EXPECT_EQ(length, 11);

    // With 11 bytes: a negative start, a start past the end, a range ending at 12, and a negative
    // count.
    struct Bad {
        int32_t at, count;
    } bad[] = {{-1, 1}, {12, 1}, {10, 2}, {0, -1}};
    for (const Bad& b : bad) EXPECT_EQ(s->DeleteBytes(b.at, b.count), STREAM_BEYOND_END) << b.at << "," << b.count;
    EXPECT_EQ(s->InsertBytes(12, 1), STREAM_BEYOND_END);
    EXPECT_EQ(s->InsertBytes(-1, 1), STREAM_BEYOND_END);
    // Moving bytes needs memory from the pool. When it is refused, both calls must leave the file
    // as it was, which the final comparison checks.
    PoolSetBudget(0);
    EXPECT_EQ(s->InsertBytes(0, 4), STREAM_NO_MEMORY);
    EXPECT_EQ(s->DeleteBytes(0, 4), STREAM_NO_MEMORY);
    PoolSetBudget(-1);
    ASSERT_EQ(s->Close(), 0);
    EXPECT_EQ(ReadHost("gap.bin"), "xyzCDEFGHGH");
}

TEST_F(FileStreamDisk, CopyToCopiesAndRefusesToCopyAFileOntoItself) {
    WriteHost("src.bin", std::string(3000, 'q') + "end");
    O_FileStream* src = Make("src", "bin");
    O_FileStream* dst = Make("dst", "bin");
    // The receiver is the target and the argument the source.
    EXPECT_EQ(dst->CopyTo(src), 0);
    EXPECT_EQ(ReadHost("dst.bin"), std::string(3000, 'q') + "end");
    EXPECT_EQ(src->GetMode(), STREAM_READ);  // restored

    // The two spellings differ, so comparing names would not reveal that both streams reach one
    // file; its content must survive the refused copy.
    O_FileStream* same = Make("SRC", "bin");  // reaches src.bin through the lookup
    EXPECT_EQ(same->CopyTo(src), -1);
    EXPECT_EQ(ReadHost("src.bin"), std::string(3000, 'q') + "end");

    WriteHost("empty.bin", "");
    O_FileStream* empty = Make("empty", "bin");
    O_FileStream* target = Make("fromEmpty", "bin");
    EXPECT_EQ(target->CopyTo(empty), 0);
    // An empty source still creates its target: the answer is "" and not "<missing>".
    EXPECT_EQ(ReadHost("fromEmpty.bin"), "");
}

TEST_F(FileStreamDisk, CopyToDeletesOnlyATargetItOpened) {
    // A read-only target is not opened, and stays.
    WriteHost("src.bin", "data");
    WriteHost("locked.bin", "keep");
    chmod((host + "locked.bin").c_str(), 0444);
    O_FileStream* src = Make("src", "bin");
    O_FileStream* locked = Make("locked", "bin");
    EXPECT_NE(locked->CopyTo(src), 0);
    EXPECT_EQ(ReadHost("locked.bin"), "keep");

    // A missing source: the target this call made goes again.
    O_FileStream* missing = Make("missing", "bin");
    O_FileStream* made = Make("made", "bin");
    EXPECT_NE(made->CopyTo(missing), 0);
    EXPECT_EQ(ReadHost("made.bin"), "<missing>");
    EXPECT_EQ(made->IsOpen(), 0);
    EXPECT_EQ(missing->IsOpen(), 0);
}

TEST_F(FileStreamDisk, AWriteFailureAtEveryWriteOfACopyIsReported) {
    WriteHost("src.bin", std::string(5000, 's'));
    O_FileStream* src = Make("src", "bin");
    // n writes succeed before the failure, so the loop needs a copy of 5000 bytes to make at least
    // five writes. If CopyTo made fewer, the pass with n = 4 would copy successfully and this test
    // would fail.
    for (int32_t n = 0; n < 5; ++n) {
        O_FileStream* dst = Make("dst", "bin");
        FailFileWritesAfter(n);
        EXPECT_NE(dst->CopyTo(src), 0) << n;
        FailFileWritesAfter(-1);
        EXPECT_EQ(ReadHost("dst.bin"), "<missing>") << n;
        EXPECT_EQ(ReadHost("src.bin"), std::string(5000, 's'));
    }
}

TEST_F(FileStreamDisk, RenameNeverReplacesAndAdoptsTheNewNameEitherWay) {
    WriteHost("a.tlv", "A");
    WriteHost("b.TMP", "B");
    O_FileStream* s = Make("a", "tlv");
    EXPECT_EQ(s->Rename("my.house.bak"), 0);
    EXPECT_EQ(ReadHost("my.house.bak"), "A");
    EXPECT_STREQ(s->name, "my.house");
    EXPECT_STREQ(s->extension, "bak");

    // On a file system that tells case apart, the system's own rename would not see "b.TMP" in the
    // way, so the check must use the lookup that ignores case.
    EXPECT_NE(s->Rename("B.TMP"), 0);  // exists, as a case variant
    EXPECT_EQ(ReadHost("b.TMP"), "B");
    EXPECT_EQ(ReadHost("my.house.bak"), "A");
    EXPECT_STREQ(s->name, "B");  // adopted all the same
    EXPECT_STREQ(s->extension, "TMP");

    // A name that does not fit is refused before anything is adopted, unlike the clash above.
    EXPECT_EQ(s->Rename((std::string(64, 'n') + ".x").c_str()), -1);
    EXPECT_STREQ(s->name, "B");

    O_FileStream* b = Make("b", "TMP");
    EXPECT_EQ(b->Delete(), 0);
    EXPECT_EQ(ReadHost("b.TMP"), "<missing>");
    EXPECT_NE(b->Delete(), 0);
}

TEST_F(FileStreamDisk, DirectoriesAreMadeLevelByLevelAndEntered) {
    O_FileStream* s = Make("", "");
    // Only the folder part is created; "x" merely completes the name.
    s->SetPathParts((dir + "one\\two\\three\\").c_str(), "x", "");
    EXPECT_EQ(s->MakeDirectory(), 0);
    struct stat st;
    EXPECT_EQ(stat((host + "one/two/three").c_str(), &st), 0);
    EXPECT_EQ(s->MakeDirectory(), 0);  // exists already

    O_FileStream* sub = Make("one", "");
    // The stream's name is moved onto the end of its folder and then cleared. This works only for
    // a folder that exists, as the call with "nothing" shows.
    EXPECT_EQ(sub->EnterSubdirectory(), 0);
    EXPECT_EQ(std::string(sub->directory), dir + "one\\");
    EXPECT_STREQ(sub->name, "");
    sub->SetName("nothing");
    EXPECT_EQ(sub->EnterSubdirectory(), -1);

    WriteHost("plain", "");
    O_FileStream* blocked = Make("", "");
    blocked->SetPathParts((dir + "plain\\deeper\\").c_str(), "x", "");
    EXPECT_EQ(blocked->MakeDirectory(), -1);  // a file stands in the way
}

TEST_F(FileStreamDisk, UseWindowsDirectoryTakesTheLayersFolder) {
    // The override is given in the system's form and comes back from the stream in the program's
    // form, with a closing backslash. It is lifted before the checks so that it does not reach
    // later tests.
    SetWindowsDirectoryOverride((host + "win").c_str());
    O_FileStream* s = Make("DEFAULTS", "INI");
    EXPECT_EQ(s->UseWindowsDirectory(), 0);
    SetWindowsDirectoryOverride(nullptr);
    EXPECT_EQ(std::string(s->directory), dir + "win\\");
}

}  // namespace
