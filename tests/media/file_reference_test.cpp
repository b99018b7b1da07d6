// "FPTH" file references: the absolute form, and the form relative to the
// document's own file that finds pictures moved along with the document.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/file_stream.h"
#include "core/stream.h"
#include "platform/kernel.h"

namespace {

std::string MakeFolder(const std::string& path) {
    mkdir(path.c_str(), 0700);
    return path + "/";
}

void Touch(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

O_FileStream* Named(const std::string& dir, const char* name, const char* ext) {
    auto* f = new O_FileStream;
    f->Init(10, 0, 0, "", "");
    f->SetPathParts(dir.c_str(), name, ext);
    return f;
}

std::vector<uint8_t> Written(O_FileStream* file) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    EXPECT_EQ(file->WriteReference(s), 0);
    int32_t n = 0;
    s->GetLength(&n);
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    if (n > 0) s->Transfer(bytes.data(), n);
    s->Destroy();
    return bytes;
}

// Reads the reference into a fresh file object; its directory, or "" when
// the file was not found.
std::string Found(const std::vector<uint8_t>& bytes, O_FileStream* base) {
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
    s->SetMode(STREAM_READ);
    s->SetPosition(0);
    O_FileStream* file = Named("", "x", "");
    file->SetBaseFile(base);
    std::string dir = file->WriteReference(s) == 0 ? std::string(file->directory) : std::string();
    file->Destroy();
    s->Destroy();
    return dir;
}

// The program's form of a host folder: references find files in that form.
std::string Platform(const std::string& host) {
    char out[400];
    return HostToPlatformPath(host.c_str(), out, sizeof out) ? std::string(out) : std::string();
}

struct Layout {
    std::string root, plans, tex, house;
};

Layout MakeLayout(const char* top) {
    char pattern[] = "/tmp/zs_fpth_XXXXXX";
    const char* made = mkdtemp(pattern);
    Layout l;
    l.root = MakeFolder(std::string(made ? made : "/tmp") + "/" + top);
    l.plans = MakeFolder(l.root + "PLANS");
    l.tex = MakeFolder(l.plans + "TEX");
    l.house = MakeFolder(l.plans + "HOUSE");
    Touch(l.tex + "BRICK.BMP");
    Touch(l.house + "HOUSE.TLV");
    return l;
}

}  // namespace

TEST(FileReference, RelativePartLeadsFromTheBaseFilesFolder) {
    Layout l = MakeLayout("A");
    O_FileStream* brick = Named(l.tex, "BRICK", "BMP");
    O_FileStream* house = Named(l.house, "HOUSE", "TLV");
    brick->SetBaseFile(house);
    std::vector<uint8_t> bytes = Written(brick);
    // ... "BRICK.BMP", the components, then up 1 and the one component TEX.
    const std::vector<uint8_t> tail = {0, 1, 0, 1, 3, 'T', 'E', 'X'};
    ASSERT_GE(bytes.size(), 8 + 10 + tail.size());
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 18), "\x09" "BRICK.BMP");
    size_t body = (size_t(bytes[4]) << 24 | size_t(bytes[5]) << 16 | size_t(bytes[6]) << 8 | bytes[7]);
    ASSERT_EQ(bytes.size(), 8 + body + (body & 1));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8 + body - tail.size(), bytes.begin() + 8 + body), tail);

    // A file in the base file's own folder: up 0, nothing leads down.
    O_FileStream* beside = Named(l.house, "HOUSE", "TLV");
    beside->SetBaseFile(house);
    std::vector<uint8_t> own = Written(beside);
    const std::vector<uint8_t> zeros = {0, 0, 0, 0};
    size_t ownBody = own.size() - 8 - ((own.size() - 8) & 1);
    EXPECT_EQ(std::vector<uint8_t>(own.begin() + 8 + ownBody - 4, own.begin() + 8 + ownBody), zeros);
    beside->Destroy();
    brick->Destroy();
    house->Destroy();
}

TEST(FileReference, MovedTogetherTheFileIsFoundRelativeToTheDocument) {
    Layout l = MakeLayout("A");
    O_FileStream* house = Named(l.house, "HOUSE", "TLV");
    O_FileStream* brick = Named(l.tex, "BRICK", "BMP");
    std::vector<uint8_t> absolute = Written(brick);
    brick->SetBaseFile(house);
    std::vector<uint8_t> relative = Written(brick);
    EXPECT_EQ(Found(relative, house), Platform(l.tex));  // the absolute place first

    // The whole folder moves; the document is opened at its new place.
    std::string moved = l.root.substr(0, l.root.size() - 2) + "B/";
    ASSERT_EQ(std::rename(l.root.c_str(), moved.c_str()), 0);
    O_FileStream* movedHouse = Named(moved + "PLANS/HOUSE/", "HOUSE", "TLV");
    EXPECT_EQ(Found(relative, movedHouse), Platform(moved + "PLANS/TEX/"));
    EXPECT_EQ(Found(relative, nullptr), "");      // no base file: absolute only
    EXPECT_EQ(Found(absolute, movedHouse), "");  // written without a base file
    movedHouse->Destroy();
    brick->Destroy();
    house->Destroy();
}
