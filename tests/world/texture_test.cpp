/*
 * Follows the counts that tie users to textures and textures to loaded images. An object side, a
 * surface or a feature is listed by its texture and, if the image can be loaded, also counted in
 * the texture and in its media holder. Textures opened from the same file share one holder, and
 * the image goes when the holder's count reaches zero. While a texture has a file id its users are
 * only listed, and AttachAll counts them later. The remaining tests cover names, finding and
 * merging in lists, and the stored settings.
 */
#include "world/texture.h"

#include <gtest/gtest.h>

#include <string>

#include "core/services.h"
#include "media/media.h"
#include "raster/pixmap.h"
#include "texture_fixture.h"
#include "world/feature.h"
#include "world/surface.h"

namespace {

class TextureUsersTest : public TextureTest {};

TEST_F(TextureUsersTest, BothSidesCountTwiceAndLoadOnce) {
    Texture* t = BmpTexture("brick");
    // Opening a file does not load its image; the first counted user does.
    EXPECT_FALSE(Loaded(t));
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_BOTH);
    // A box that shows the texture on both sides is listed once for each side, so clearing one
    // side takes away one entry and the image stays.
    EXPECT_EQ(t->objectUsers->Count(), 2);
    EXPECT_EQ(t->useCount, 2);
    EXPECT_EQ(t->media->useCount, 2);
    EXPECT_TRUE(Loaded(t));
    box->SetTexture(nullptr, SIDE_INSIDE);
    EXPECT_EQ(t->objectUsers->Count(), 1);
    EXPECT_TRUE(Loaded(t));
    box->SetTexture(nullptr, SIDE_OUTSIDE);
    EXPECT_EQ(t->useCount, 0);
    EXPECT_EQ(t->media->useCount, 0);
    EXPECT_FALSE(Loaded(t));
    EXPECT_EQ(t->RemoveObjectUser(box), ARRAY_NOT_FOUND);
}

TEST_F(TextureUsersTest, SharedHolderUnloadsWhenNoTextureUsesIt) {
    Texture* a = BmpTexture("shared");
    Texture* b = NewTexture("other name");
    O_FileStream* file = FileFor(a->media->media ? WriteSolidBmp("shared", 4, 4, 0xFF0000) : FileSpec{});
    ASSERT_EQ(b->OpenFile(file), 0);
    file->Destroy();
    // Sharing is decided by the file, not by the name: the two textures are named differently.
    EXPECT_EQ(a->media, b->media);  // same file, one holder
    O_Object3D* box = Box();
    box->SetTexture(a, SIDE_INSIDE);
    ASSERT_EQ(b->Hold(), 0);
    // One use comes from the box through a, the other from b's hold, which needs no user.
    EXPECT_EQ(a->media->useCount, 2);
    box->SetTexture(nullptr, SIDE_INSIDE);
    EXPECT_TRUE(Loaded(a));  // b's hold keeps it
    b->Release();
    EXPECT_FALSE(Loaded(a));
    b->Release();  // no hold left: nothing changes
    // An unmatched Release stops at zero. Going below would also take a use from the holder that
    // it never had.
    EXPECT_EQ(b->holdCount, 0);
    EXPECT_EQ(a->media->useCount, 0);
}

TEST_F(TextureUsersTest, ReadingListsUsersAndAttachCountsThem) {
    Texture* t = BmpTexture("read");
    // A file id marks the texture as still being read, so the SetTexture calls below list their
    // users without counting or loading.
    t->fileId = 3;
    O_Object3D* a = Box();
    O_Object3D* b = Box();
    a->SetTexture(t, SIDE_BOTH);
    b->SetTexture(t, SIDE_OUTSIDE);
    EXPECT_EQ(t->objectUsers->Count(), 3);
    EXPECT_EQ(t->useCount, 0);
    EXPECT_FALSE(Loaded(t));
    EXPECT_EQ(t->AttachAll(), 0);
    EXPECT_EQ(t->fileId, TEXTURE_NO_ID);
    EXPECT_EQ(t->useCount, 3);
    EXPECT_EQ(t->media->useCount, 3);
    // AttachAll counts the entries where they stand. Two sides of a and one of b give 3 before and
    // after, not 6.
    EXPECT_EQ(t->objectUsers->Count(), 3);
    EXPECT_TRUE(Loaded(t));
}

TEST_F(TextureUsersTest, AttachStopsAfterTheUserThatMetAMemoryShortage) {
    int stand_in = 0;
    auto* surface = reinterpret_cast<O_Surface*>(&stand_in);  // listed only, never touched
    // The first round walks the object list and the second the surface list, each with two
    // entries.
    for (bool objects : {true, false}) {
        Texture* t = BmpTexture(objects ? "short0" : "short1");
        t->fileId = 4;
        if (objects) {
            Box()->SetTexture(t, SIDE_BOTH);
        } else {
            t->AddSurfaceUser(surface);
            t->AddSurfaceUser(surface);
        }
        ASSERT_EQ(t->Hold(), 0);  // loaded before the shortage
        MemoryState = 1;
        EXPECT_EQ(t->AttachAll(), MEDIA_NO_MEMORY) << objects;
        // MemoryState is global, so it is put back before the removals and before the next round.
        MemoryState = 0;
        // Two entries are listed, yet the count is 1: the first is counted, the shortage is then
        // reported and the walk ends. The hold is kept in a counter of its own and does not show
        // here.
        EXPECT_EQ(t->useCount, 1) << objects;  // the first user of the walk only
        if (!objects) {
            // The entries point at an int, so they are taken off by hand before anything could
            // follow them. Two removals against one counted use must end at 0, not at -1.
            EXPECT_EQ(t->RemoveSurfaceUser(surface), 0);
            EXPECT_EQ(t->RemoveSurfaceUser(surface), 0);
            EXPECT_EQ(t->useCount, 0);
        }
        t->Release();
    }
}

TEST_F(TextureUsersTest, UncountedUsersGiveNothingBackWhenRemoved) {
    Texture* used = BmpTexture("counted");
    O_Object3D* drawer = Box();
    drawer->SetTexture(used, SIDE_INSIDE);
    // A user added while the texture had no media is listed, not counted.
    Texture* late = NewTexture("late");
    O_Object3D* box = Box();
    box->SetTexture(late, SIDE_INSIDE);
    EXPECT_EQ(late->objectUsers->Count(), 1);
    // Handing over the holder directly leaves an entry that was listed without being counted, on a
    // texture that now has media.
    late->media = used->media;
    box->SetTexture(nullptr, SIDE_INSIDE);
    // The other texture still draws the image: the counter must not fall.
    EXPECT_EQ(used->media->useCount, 1);
    EXPECT_EQ(late->useCount, 0);
    EXPECT_TRUE(Loaded(used));
    // A media-less texture attaches without counting and without failing.
    Texture* none = NewTexture("none");
    // A file id is set again so that the next SetTexture leaves the work to AttachAll.
    none->fileId = 1;
    box->SetTexture(none, SIDE_OUTSIDE);
    EXPECT_EQ(none->AttachAll(), 0);
    EXPECT_EQ(none->objectUsers->Count(), 1);
    box->SetTexture(nullptr, SIDE_OUTSIDE);
    EXPECT_EQ(none->useCount, 0);
}

TEST_F(TextureUsersTest, FailedLoadLeavesTheUserListedButUncounted) {
    Texture* t = NewTexture("gone");
    O_FileStream* file = FileFor(WriteSolidBmp("gone", 4, 4, 0xFF));
    ASSERT_EQ(t->OpenFile(file), 0);
    file->Destroy();
    // The file goes away after it was opened but before the first use, so the load inside
    // SetTexture is what fails.
    std::remove((TextureScratch() + "gone.BMP").c_str());
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_INSIDE);
    EXPECT_EQ(t->objectUsers->Count(), 1);
    EXPECT_EQ(t->useCount, 0);
    EXPECT_EQ(t->media->useCount, 0);
    // The entry was never counted, so taking it off must leave both counts at 0.
    box->SetTexture(nullptr, SIDE_INSIDE);
    EXPECT_EQ(t->media->useCount, 0);
    EXPECT_EQ(t->useCount, 0);
}

TEST_F(TextureUsersTest, DetachEmptiesEveryListAndUnloads) {
    Texture* t = BmpTexture("detach");
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_BOTH);
    O_Surface* surface = box->GetSurface(0);
    ASSERT_NE(surface, nullptr);
    surface->SetTexture(t, SIDE_INSIDE);
    auto* feature = new O_Feature;
    feature->Init();
    feature->SetTexture(t);
    // Two object sides, one surface and one feature make 4.
    EXPECT_EQ(t->useCount, 4);
    t->DetachUsers();
    EXPECT_EQ(t->objectUsers->Count() + t->surfaceUsers->Count() + t->featureUsers->Count(), 0);
    EXPECT_EQ(t->useCount, 0);
    EXPECT_FALSE(Loaded(t));
    // Detaching also clears the users' own pointers; emptying the lists alone would leave them
    // pointing at a texture that no longer knows them.
    EXPECT_EQ(box->texture0, nullptr);
    EXPECT_EQ(box->texture2, nullptr);
    EXPECT_EQ(surface->texture[0], nullptr);
    EXPECT_EQ(feature->GetTexture(), nullptr);
    feature->Destroy();
}

TEST_F(TextureUsersTest, LoopsOverUsersEndOnEntriesThatDoNotLetGo) {
    Texture* t = BmpTexture("stale");
    O_Object3D* box = Box();
    // An entry whose object no longer shows the texture.
    ASSERT_EQ(t->AddObjectUser(box), 0);
    Texture* other = NewTexture("other");
    t->MoveUsers(t);  // onto itself: nothing to do
    EXPECT_EQ(t->objectUsers->Count(), 1);
    t->MoveUsers(other);
    EXPECT_EQ(t->objectUsers->Count(), 0);
    EXPECT_EQ(t->useCount, 0);
    // The move removed the stale entry, so another is added for the same check on DetachUsers.
    ASSERT_EQ(t->AddObjectUser(box), 0);
    t->DetachUsers();
    EXPECT_EQ(t->objectUsers->Count(), 0);
    EXPECT_EQ(t->media->useCount, 0);
}

TEST_F(TextureUsersTest, MoveChangesOnlyTheSidesThatShowTheTexture) {
    Texture* first = BmpTexture("first");
    Texture* second = BmpTexture("second", 0x00FF00);
    Texture* third = BmpTexture("third", 0x0000FF);
    O_Object3D* box = Box();
    box->SetTexture(first, SIDE_INSIDE);
    box->SetTexture(second, SIDE_OUTSIDE);
    // Only the inside showed first. Its use passes to third, while the outside and the count of
    // second stay as they were.
    first->MoveUsers(third);
    EXPECT_EQ(box->texture0, third);
    EXPECT_EQ(box->texture2, second);
    EXPECT_EQ(first->useCount, 0);
    EXPECT_EQ(third->useCount, 1);
    EXPECT_EQ(second->useCount, 1);
}

TEST_F(TextureUsersTest, WithoutMediaTheQuestionsAnswerFixedValues) {
    Texture* t = NewTexture("bare");
    EXPECT_EQ(t->GetBitmap(0), nullptr);
    // The results start out nonzero, so the zeros checked below must have been written by the
    // calls.
    Colour c = {1, 1, 1};
    t->GetAverageColor(&c);
    EXPECT_TRUE(c == (Colour{0, 0, 0}));
    Rect r = {1, 1, 1, 1};
    t->GetLevelRect(&r, 0);
    EXPECT_EQ(r.right, 0);
    t->GetSourceRect(&r, 0);
    t->GetPreviewRect(&r);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(t->LoadMedia(), -1);
    EXPECT_EQ(t->Hold(), -1);
    EXPECT_EQ(t->GetPreview(), nullptr);
    EXPECT_EQ(t->RenderThumbnail(nullptr), -1);
    EXPECT_EQ(t->WritePictureData(nullptr), -1);
    EXPECT_EQ(t->NotifyDraw(), 0);
}

TEST_F(TextureUsersTest, OpenFileByType) {
    Texture* pic = NewTexture("pic");
    FileSpec spec = WriteSolidBmp("picture", 4, 4, 0);
    // Only the extension in the spec changes. The refusal must also leave the texture without a
    // holder.
    std::snprintf(spec.extension, sizeof spec.extension, "PIC");
    O_FileStream* file = FileFor(spec);
    EXPECT_EQ(pic->OpenFile(file), -1);
    EXPECT_EQ(pic->media, nullptr);
    file->Destroy();
    std::snprintf(spec.extension, sizeof spec.extension, "MOV");
    file = FileFor(spec);
    EXPECT_EQ(pic->OpenFile(file), -1);
    file->Destroy();
    // A three-letter type is packed into a four-byte code with a zero at the end, and "DIB" counts
    // as a BMP.
    EXPECT_EQ(Texture::MediaTypeFromCode(MakeTag("DIB\0")), MEDIA_BMP);
}

TEST_F(TextureUsersTest, NamesAreCutAndMadeUnique) {
    Texture* a = NewTexture(std::string(100, 'x').c_str());
    // Of the 100 characters given, 63 are kept.
    EXPECT_EQ(std::strlen(a->name), 63u);
    Texture* b = a->Duplicate();
    ASSERT_NE(b, nullptr);
    // A full name cannot grow: its last character becomes "+".
    EXPECT_EQ(std::string(b->name), std::string(62, 'x') + "+");
    Texture* c = NewTexture("wall");
    Texture* d = c->Duplicate();
    EXPECT_STREQ(d->name, "wall+");
    // Each copy adds one "+" to the name it was made from, so a copy of "wall+" becomes "wall++".
    Texture* e = d->Duplicate();
    EXPECT_STREQ(e->name, "wall++");
    EXPECT_EQ(e->settings.shaded, 1);
    // NewTexture does not make names unique, so a second "wall" can stand beside the first.
    EXPECT_TRUE(Texture::SameName(c, NewTexture("wall")));
    EXPECT_FALSE(Texture::SameName(c, d));
}

TEST_F(TextureUsersTest, ListsFindLoadAndMergeByImageFile) {
    Texture* brick = BmpTexture("brick");
    FileSpec brickSpec;
    brick->GetFileSpec(&brickSpec);
    FileSpec other = WriteSolidBmp("stone", 4, 4, 0x00FF00);
    EXPECT_EQ(list->FindBySpec("brick", brickSpec), brick);
    // Name and file must both match: this call has the wrong file, the next the wrong name.
    EXPECT_EQ(list->FindBySpec("brick", other), nullptr);
    EXPECT_EQ(list->FindBySpec("stone", brickSpec), nullptr);

    // Loading a file whose name is taken: a unique name, the same holder.
    O_FileStream* file = FileFor(brickSpec);
    Texture* again = list->GetOrLoad(file);
    file->Destroy();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->name, "brick+");
    EXPECT_EQ(again->media, brick->media);
    FileSpec pic = brickSpec;
    std::snprintf(pic.extension, sizeof pic.extension, "PIC");
    file = FileFor(pic);
    const int32_t before = list->Count();
    EXPECT_EQ(list->GetOrLoad(file), nullptr);
    // A file that is refused must not leave a half-made texture in the list.
    EXPECT_EQ(list->Count(), before);
    file->Destroy();

    // Same name, file and settings: the users move. Other settings: renamed.
    O_Object3D* box = Box();
    // Loading made the name unique, so it is set back by hand: merging needs two textures of the
    // same name.
    again->SetName("brick");
    box->SetTexture(again, SIDE_INSIDE);
    EXPECT_EQ(library->MergeDuplicate(brick, again), 1);
    EXPECT_EQ(box->texture0, brick);
    EXPECT_EQ(again->useCount, 0);
    // After the first merge both are still named "brick", so the setting is now the one
    // difference. The second merge returns 0, moves no users and renames the texture.
    again->settings.flipU = 1;
    EXPECT_FALSE(Texture::SameSettings(brick, again));
    EXPECT_EQ(library->MergeDuplicate(brick, again), 0);
    EXPECT_STREQ(again->name, "brick+");

    // Only used textures with a picture of their own count as the first picture.
    EXPECT_EQ(list->FirstPicture(), nullptr);  // brick is file media
    Texture* drawn = NewTexture("drawn");
    ASSERT_EQ(drawn->MakePictMedia(), 0);
    O_Pixmap* picture = new O_Pixmap;
    ASSERT_EQ(picture->Init(Rect{0, 0, 2, 2}, 8), 0);
    drawn->LoadFromPicture(picture);
    picture->Delete();
    // The picture is there, but no user has been counted yet.
    EXPECT_EQ(list->FirstPicture(), nullptr);  // not used yet
    O_Object3D* other3 = Box();
    other3->SetTexture(drawn, SIDE_OUTSIDE);
    EXPECT_NE(list->FirstPicture(), nullptr);
    EXPECT_EQ(list->FirstPicture(), drawn->GetBitmap(0));
}

TEST_F(TextureUsersTest, SettingsRoundTripWithSignExtendedBytes) {
    TextureSettings s = {};
    s.transparent = 0xFF;
    s.shaded = 1;
    s.scaleU = 0x18000;
    s.widthUnit = 5;
    s.realSizeV = 1;
    s.reserved4 = 0x1234;
    O_Stream* out = new O_Stream;
    out->Init(STREAM_WRITE);
    ASSERT_EQ(TransferTextureSettings(out, &s), 0);
    std::vector<uint8_t> bytes = StreamBytes(out);
    ASSERT_EQ(bytes.size(), size_t(TXST_BYTES));
    EXPECT_EQ(bytes[0], 0xFF);
    // Numbers are stored high byte first: 0x18000 fills bytes 19 to 22 as 00 01 80 00.
    EXPECT_EQ(bytes[19], 0x00);
    EXPECT_EQ(bytes[20], 0x01);
    EXPECT_EQ(bytes[21], 0x80);
    EXPECT_EQ(bytes[36], 5);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(bytes[41], 0x12);
    out->SetMode(STREAM_READ);
    out->SetPosition(0);
    TextureSettings back = {};
    ASSERT_EQ(TransferTextureSettings(out, &back), 0);
    // The field takes a single byte in the stream and is read back as signed, so 0xFF returns as
    // -1 and not as 255.
    EXPECT_EQ(back.transparent, -1);
    EXPECT_EQ(back.scaleU, 0x18000);
    EXPECT_EQ(back.reserved4, 0x1234);
    out->Destroy();
}

}  // namespace
