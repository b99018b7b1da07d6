// Moving a document to and from its file: the backup names, a good save
// that leaves no backup, failed saves at every point that leave the old file
// as it was, Save As onto existing and new files, and the read states.
#include "document/document_transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/stream.h"
#include "raster/port_services.h"

namespace {

// Filled by the alert hook that SetUp installs and emptied there, so a test counts just its own
// alerts. It stands at namespace scope because the hook captures nothing.
std::vector<std::string> Alerts;

// The name of the n-th backup candidate of a document file of that base name.
std::string Candidate(const char* base, int32_t n) {
    auto* file = new O_FileStream;
    file->Init(10, 0, 0, "", "");
    file->SetPathParts("", base, "TLV");
    auto* backup = new O_FileStream;
    backup->Init(10, 0, 0, "", "");
    char out[80] = {};
    // The buffer starts zeroed, so a refused candidate comes back as an empty string. The name is
    // copied out before both streams are destroyed.
    if (SetBackupCandidate(backup, file, n) == 0) backup->GetFileName(out, sizeof out);
    backup->Destroy();
    file->Destroy();
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A document that writes its text, failing with `result` once `cut` bytes
// are written (cut < 0: never); reading keeps what it read.
struct FakeDocument {
    std::string text = "NEW CONTENT OF THE DOCUMENT";
    // Tested before a byte is written: 0 stops before anything reaches the file, and 5 lets "NEW
    // C" through.
    int32_t cut = -1;
    int16_t result = 0;
    std::string read;

    // The transfer calls this with the document as an untyped pointer, hence static. One function
    // serves both directions, and the stream's mode picks the branch.
    static int16_t Serialize(void* d, O_Stream* s) {
        auto* doc = static_cast<FakeDocument*>(d);
        if (s->GetMode() == STREAM_READ) {
            char c;
            while (s->Transfer(&c, 1) == 0) doc->read.push_back(c);
            // The result is given after the stream has run dry, so a read can fail and still have
            // collected the whole file.
            return doc->result;
        }
        for (size_t i = 0; i < doc->text.size(); ++i) {
            if (int32_t(i) == doc->cut) return doc->result;
            int16_t r = s->Transfer(&doc->text[i], 1);
            // An error of the stream itself goes out unchanged and takes precedence over the
            // planned result.
            if (r != 0) return r;
        }
        // Reached with a cut only when the cut lies at or past the end of the text; the failure
        // then comes after a complete write.
        return doc->cut >= 0 ? doc->result : 0;
    }
};

class DocumentTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the serial keep the folders of parallel runs and of successive tests
        // apart. The trailing slash lets file names be appended directly.
        dir = ::testing::TempDir() + "zs_transfer_" + std::to_string(getpid()) + "_" + std::to_string(++serial) + "/";
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        RasterServiceTable s{};
        s.showAlert = [](const char* text) { Alerts.push_back(text); };
        InstallRasterServices(s);
        Alerts.clear();
    }
    void TearDown() override {
        // The fixture owns the streams that File hands out, so tests must not destroy them. They
        // go before the folder is removed.
        for (O_FileStream* f : files) f->Destroy();
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        InstallRasterServices(DefaultRasterServices());
    }
    // Sets just the path and the mode; nothing is opened or created on disk, so the name may
    // belong to a missing file.
    O_FileStream* File(const char* base, const char* ext, int16_t mode) {
        auto* f = new O_FileStream;
        f->Init(10, 0, 0, "", "");
        f->SetPathParts(dir.c_str(), base, ext);
        f->SetMode(mode);
        files.push_back(f);
        return f;
    }
    // Also used for reading: the direction comes from the mode given to File, not from this
    // method's name or the type.
    int16_t Save(O_FileStream* f, FakeDocument* doc, int16_t type = SAVE_MODE_SAVE) {
        return TransferDocumentFile({f, type, FakeDocument::Serialize, doc});
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        FILE* p = popen(("ls '" + dir + "'").c_str(), "r");
        char line[256];
        while (p && fgets(line, sizeof line, p)) {
            std::string s(line);
            // fgets keeps the line end, which would make the comparisons with plain names fail.
            if (!s.empty() && s.back() == '\n') s.pop_back();
            out.push_back(s);
        }
        if (p) pclose(p);
        return out;
    }
    std::string dir;
    std::vector<O_FileStream*> files;
    static inline int serial = 0;
};

TEST(BackupNames, SuffixesStayWithinEightCharacters) {
    struct Case {
        const char* base;
        int32_t n;
        const char* name;
    };
    // The number takes the place of trailing letters only when it would not fit: "ABCDEFG" with 12
    // would need nine characters, so one letter goes and "ABCDEF12" remains. Candidate 0 carries
    // no number.
    const Case cases[] = {
        {"PLAN", 0, "PLAN.TMP"},         {"PLAN", 2, "PLAN2.TMP"},
        {"ABCDEFGH", 0, "ABCDEFGH.TMP"}, {"ABCDEFGH", 1, "ABCDEFG1.TMP"},
        {"ABCDEFGH", 2, "ABCDEFG2.TMP"}, {"ABCDEFGH", 10, "ABCDEF10.TMP"},
        {"ABCDEFG", 12, "ABCDEF12.TMP"},
    };
    for (const Case& c : cases) EXPECT_EQ(Candidate(c.base, c.n), c.name) << c.base << " " << c.n;
}

TEST_F(DocumentTransferTest, GoodSaveUsesTheFirstFreeBackupAndDeletesIt) {
    WriteAll(dir + "PLAN.TLV", "OLD");
    WriteAll(dir + "PLAN.TMP", "a");
    WriteAll(dir + "PLAN1.TMP", "b");
    FakeDocument doc;
    EXPECT_EQ(Save(File("PLAN", "TLV", STREAM_WRITE), &doc), TRANSFER_DONE);
    EXPECT_EQ(ReadAll(dir + "PLAN.TLV"), doc.text);
    // Both earlier candidates are taken, so the backup had to be PLAN2.TMP; its absence here shows
    // that it was deleted after the save.
    EXPECT_EQ(Names(), (std::vector<std::string>{"PLAN.TLV", "PLAN.TMP", "PLAN1.TMP"}));
    EXPECT_EQ(ReadAll(dir + "PLAN.TMP"), "a");
}

TEST_F(DocumentTransferTest, FailedSaveAtAnyPointLeavesTheOldFile) {
    const std::string old = "THE OLD DOCUMENT, INTACT";
    struct Case {
        int32_t cut;
        int16_t result;
        int16_t state;
    };
    // The text has 27 characters, so the cuts run from nothing written to all but the last byte.
    // Results -2 and -3 have states of their own; the others tried, positive or negative, end as a
    // plain error.
    const Case cases[] = {
        {0, -2, TRANSFER_CANCELLED}, {5, -2, TRANSFER_CANCELLED}, {5, -3, TRANSFER_NO_MEMORY},
        {12, 1, TRANSFER_ERROR},     {26, -1, TRANSFER_ERROR},    {3, -4, TRANSFER_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        // Both files are written anew in each pass, so damage done by one case cannot carry over
        // into the next.
        WriteAll(dir + "PLAN.TLV", old);
        // Occupying the first candidate pushes the backup to PLAN1.TMP and shows that restoring
        // does not touch a file that merely looks like a backup.
        WriteAll(dir + "PLAN.TMP", "kept");
        FakeDocument doc;
        doc.cut = c.cut;
        doc.result = c.result;
        EXPECT_EQ(Save(File("PLAN", "TLV", STREAM_WRITE), &doc), c.state);
        EXPECT_EQ(ReadAll(dir + "PLAN.TLV"), old);
        EXPECT_EQ(Names(), (std::vector<std::string>{"PLAN.TLV", "PLAN.TMP"}));
        EXPECT_EQ(ReadAll(dir + "PLAN.TMP"), "kept");
    }
}

TEST_F(DocumentTransferTest, SaveAsOntoAnExistingFileIsProtectedAndOntoANewOneIsNot) {
    WriteAll(dir + "OTHER.TLV", "SOMEONE ELSE'S FILE");
    FakeDocument doc;
    // Four bytes, "NEW ", get through before the cancel. The same document serves both saves, so
    // the outcomes differ only because one target already exists.
    doc.cut = 4;
    doc.result = -2;
    EXPECT_EQ(Save(File("OTHER", "TLV", STREAM_WRITE), &doc, SAVE_MODE_SAVE_AS), TRANSFER_CANCELLED);
    EXPECT_EQ(ReadAll(dir + "OTHER.TLV"), "SOMEONE ELSE'S FILE");
    EXPECT_EQ(Names(), std::vector<std::string>{"OTHER.TLV"});

    // A new name keeps whatever was written.
    EXPECT_EQ(Save(File("FRESH", "TLV", STREAM_WRITE), &doc, SAVE_MODE_SAVE_AS), TRANSFER_CANCELLED);
    EXPECT_EQ(ReadAll(dir + "FRESH.TLV"), "NEW ");
}

TEST_F(DocumentTransferTest, ExistingEntriesAreNeverTakenForFreeBackups) {
    // A directory named like the first backup is passed over, not removed.
    WriteAll(dir + "PLAN.TLV", "OLD");
    ASSERT_EQ(mkdir((dir + "PLAN.TMP").c_str(), 0755), 0);
    FakeDocument doc;
    // Failing after one byte means the old text has to be brought back, which a save that
    // succeeded would not show.
    doc.cut = 1;
    doc.result = 1;
    EXPECT_EQ(Save(File("PLAN", "TLV", STREAM_WRITE), &doc), TRANSFER_ERROR);
    struct stat info;
    ASSERT_EQ(stat((dir + "PLAN.TMP").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(ReadAll(dir + "PLAN.TLV"), "OLD");
    EXPECT_EQ(Names(), (std::vector<std::string>{"PLAN.TLV", "PLAN.TMP"}));
}

TEST_F(DocumentTransferTest, ExhaustedBackupNamesStopTheSaveBeforeWriting) {
    WriteAll(dir + "P.TLV", "OLD");
    // The names come from the same helper that the naming test checks, so this fills exactly the
    // candidates from 0 up to the limit.
    for (int32_t n = 0; n < BACKUP_CANDIDATE_LIMIT; ++n) {
        FILE* f = std::fopen((dir + Candidate("P", n)).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    FakeDocument doc;
    // The document has no cut set, so the error comes from the search for a backup name and not
    // from the serializer.
    EXPECT_EQ(Save(File("P", "TLV", STREAM_WRITE), &doc), TRANSFER_ERROR);
    EXPECT_EQ(ReadAll(dir + "P.TLV"), "OLD");
}

TEST_F(DocumentTransferTest, AFileThatCannotBeOpenedIsAnErrorAndNoBackupStays) {
    // The document's name is now a directory: the copy fails, nothing is written.
    ASSERT_EQ(mkdir((dir + "DIR.TLV").c_str(), 0755), 0);
    FakeDocument doc;
    EXPECT_EQ(Save(File("DIR", "TLV", STREAM_WRITE), &doc), TRANSFER_ERROR);
    EXPECT_EQ(Names(), std::vector<std::string>{"DIR.TLV"});
    // A file in a folder that does not exist cannot be opened.
    O_FileStream* lost = File("LOST", "TLV", STREAM_WRITE);
    lost->SetPathParts((dir + "nowhere/").c_str(), "LOST", "TLV");
    EXPECT_EQ(Save(lost, &doc, SAVE_MODE_SAVE_AS), TRANSFER_ERROR);
}

TEST_F(DocumentTransferTest, ReadOnlyFlagIsTestedAfreshOnEveryOpen) {
    // A flag left from an earlier read-only open does not make a save of a
    // writable file look read-only.
    O_FileStream* f = File("PLAN", "TLV", STREAM_WRITE);
    f->readOnly = 1;
    FakeDocument doc;
    // Creates PLAN.TLV, so that the plain save after it meets an existing file, through the same
    // stream.
    EXPECT_EQ(Save(f, &doc, SAVE_MODE_SAVE_AS), TRANSFER_DONE);
    EXPECT_EQ(Save(f, &doc), TRANSFER_DONE);
    EXPECT_EQ(f->readOnly, 0);
    EXPECT_TRUE(Alerts.empty());
}

TEST_F(DocumentTransferTest, ReadOnlyFilesAreReadButNeverWritten) {
    WriteAll(dir + "LOCKED.TLV", "PROTECTED");
    ASSERT_EQ(chmod((dir + "LOCKED.TLV").c_str(), 0444), 0);
    FakeDocument doc;
    // The read-only state replaces the done state even though the whole content was read.
    EXPECT_EQ(Save(File("LOCKED", "TLV", STREAM_READ), &doc, 8), TRANSFER_READ_ONLY);
    EXPECT_EQ(doc.read, "PROTECTED");
    ASSERT_EQ(Alerts.size(), 1u);
    EXPECT_EQ(Alerts[0], "\"LOCKED.TLV\" is a read-only file, changes cannot be saved to it.");

    // A save stops before anything is made and reports the file read-only,
    // which the window treats as not saved.
    EXPECT_EQ(Save(File("LOCKED", "TLV", STREAM_WRITE), &doc), TRANSFER_READ_ONLY);
    EXPECT_EQ(ReadAll(dir + "LOCKED.TLV"), "PROTECTED");
    EXPECT_EQ(Names(), std::vector<std::string>{"LOCKED.TLV"});
    // The list is not cleared between the two transfers, so this is one alert for the read and one
    // for the save.
    EXPECT_EQ(Alerts.size(), 2u);
}

TEST_F(DocumentTransferTest, ReadStates) {
    WriteAll(dir + "PLAN.TLV", "STORED");
    struct Case {
        int16_t result;
        int16_t state;
    };
    const Case cases[] = {{0, TRANSFER_DONE}, {-2, TRANSFER_CANCELLED}, {-3, TRANSFER_NO_MEMORY},
                          {-1, TRANSFER_ERROR}, {1, TRANSFER_ERROR}};
    for (const Case& c : cases) {
        // A fresh document for each case, because reading appends: a reused one would hold
        // "STOREDSTORED" after the second pass.
        FakeDocument doc;
        doc.result = c.result;
        EXPECT_EQ(Save(File("PLAN", "TLV", STREAM_READ), &doc, 8), c.state);
        EXPECT_EQ(doc.read, "STORED");
    }
    FakeDocument doc;
    EXPECT_EQ(Save(File("NONE", "TLV", STREAM_READ), &doc, 8), TRANSFER_ERROR);
    // The failed read must not have created NONE.TLV.
    EXPECT_EQ(Names(), std::vector<std::string>{"PLAN.TLV"});
}

TEST_F(DocumentTransferTest, FormTypeIsTheThirdLongWhateverTheExtension) {
    struct Case {
        const char* ext;
        std::string bytes;
        uint32_t type;
    };
    // The length is given explicitly because a string built from the literal alone would end at
    // its first zero byte.
    const std::string form = std::string("FORM") + std::string("\0\0\0\4", 4);
    const std::string tmdl = form + "TMDL";
    // The type is bytes 8 to 11 read with the high byte first: 'T' 'M' 'D' 'L' gives 0x544D444C.
    // With "TM" the file ends after ten bytes, too short for a third long, and the answer is 0.
    const Case cases[] = {
        {"TLV", tmdl, 0x544D444C},          {"AML", tmdl, 0x544D444C}, {"TXT", tmdl + "more", 0x544D444C},
        {"TLV", form + "TCLP", 0x54434C50}, {"TLV", form + "TM", 0}, {"TLV", "", 0},
    };
    for (const Case& c : cases) {
        WriteAll(dir + "DOC." + c.ext, c.bytes);
        // Write mode is set on purpose: looking up the type has to read the file, yet must leave
        // the stream closed and in the mode it had.
        O_FileStream* f = File("DOC", c.ext, STREAM_WRITE);
        EXPECT_EQ(DocumentFormType(f), c.type) << c.ext << " " << c.bytes.size();
        EXPECT_EQ(f->GetMode(), STREAM_WRITE);
        EXPECT_EQ(f->IsOpen(), 0);
    }
    EXPECT_EQ(DocumentFormType(File("MISSING", "TLV", STREAM_READ)), 0u);
}

TEST_F(DocumentTransferTest, SameFileNeedsTheSameFolder) {
    ASSERT_EQ(mkdir((dir + "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "b").c_str(), 0755), 0);
    O_FileStream* inA = File("PLAN", "TLV", STREAM_READ);
    inA->SetPathParts((dir + "a/").c_str(), "PLAN", "TLV");
    O_FileStream* inB = File("PLAN", "TLV", STREAM_READ);
    inB->SetPathParts((dir + "b/").c_str(), "PLAN", "TLV");
    O_FileStream* againA = File("PLAN", "TLV", STREAM_READ);
    againA->SetPathParts((dir + "a/").c_str(), "PLAN", "TLV");
    EXPECT_EQ(SameDocumentFile(inA, inB), 0);
    // PLAN.TLV does not exist in either folder yet, so equal paths are enough to count as the same
    // file.
    EXPECT_EQ(SameDocumentFile(inA, againA), 1);
    // Two spellings of one existing file are one file.
    WriteAll(dir + "a/PLAN.TLV", "x");
    O_FileStream* lower = File("plan", "tlv", STREAM_READ);
    lower->SetPathParts((dir + "a/").c_str(), "plan", "tlv");
    EXPECT_EQ(SameDocumentFile(inA, lower), 1);
    EXPECT_EQ(SameDocumentFile(inA, nullptr), 0);
}

}  // namespace
