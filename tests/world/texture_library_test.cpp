/*
 * Checks how the textures of objects travel through document streams and library files. On
 * writing, each object's chunk comes first and hands out ids, then the table writes the textures
 * that got one. On reading, the object chunks make placeholders by id, and the table then names
 * them, drops them or merges them with textures already in the bound list. The ids live in the
 * textures themselves, so each pass is bracketed by a Bind to a list and a Clear that takes the
 * ids off again. Most tests go through WriteDocument and ReadDocument or compare with chunks built
 * by hand; the rest drive the library directly to reach failures, files and locks.
 */
#include "world/texture_library.h"

#include <gtest/gtest.h>

#include <string>

#include "core/service_fakes.h"
#include "media/media.h"
#include "raster/pixmap.h"
#include "texture_fixture.h"
#include "world/texture_refs.h"

namespace {

// The 8-bit pixel value that an image of 0xFF0000 reads back as.
constexpr uint8_t RED = 35;

// A memory stream whose writes at positions in [failFrom, failTo) fail.
class FailingStream : public O_Stream {
public:
    // A write fails when any of its bytes falls in the range. With failFrom 100 and failTo 108, 4
    // bytes at 96 pass, at 100 they fail and at 108 they pass again. A failed write never reaches
    // the base class, so nothing is stored. While both limits are 0 no write fails.
    int16_t Transfer(void* bytes, int32_t count) override {
        if (mode == STREAM_WRITE && position < failTo && position + count > failFrom) return STREAM_NO_MEMORY;
        return O_Stream::Transfer(bytes, count);
    }
    int32_t failFrom = 0;
    int32_t failTo = 0;
};

class TextureLibraryTest : public TextureTest {
protected:
    // TearDown empties and frees the lists made here, so tests must not free them.
    O_TextureList* NewList() {
        O_TextureList* l = NewTextureList();
        extraLists.push_back(l);
        return l;
    }
    // The object's "PLTX" body followed by "TXTB", as a document writes them.
    std::vector<uint8_t> WriteDocument(O_TextureList* from, std::initializer_list<O_Object3D*> objects,
                                       int16_t* tableResult = nullptr) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        // The order matters: Bind, then the objects, which give the textures their ids, then the
        // table, which writes only textures with an id. Clear comes last because it resets the
        // ids.
        library->Bind(s, from);
        for (O_Object3D* o : objects) {
            s->BeginChunk(MakeTag("PLTX"));
            EXPECT_EQ(SerializeObjectTextures(o, s), 0);
            s->EndChunk();
        }
        int16_t r = library->SerializeTable(s);
        if (tableResult) *tableResult = r;
        library->Clear(s);
        std::vector<uint8_t> bytes = StreamBytes(s);
        s->Destroy();
        return bytes;
    }
    // Reads "PLTX" bodies into the objects in order and the table: the table's result.
    int16_t ReadDocument(const std::vector<uint8_t>& bytes, O_TextureList* into,
                         std::initializer_list<O_Object3D*> objects, bool fresh = false,
                         const void* document = nullptr) {
        O_Stream* s = ReadStream(bytes);
        if (fresh)
            library->BindFresh(s, into);
        else
            library->Bind(s, into);
        // The pointer only tells documents apart; ForgetTextures is later called with the same
        // one.
        library->SetReadingDocument(document);
        // Objects are matched to "PLTX" chunks by position. Chunks beyond the last object, or with
        // other tags, are not read, and the loop relies on EndChunk to move past them.
        auto next = objects.begin();
        int16_t result = 0;
        while (uint32_t tag = s->ReadChunkHeader()) {
            if (tag == MakeTag("PLTX") && next != objects.end()) SerializeObjectTextures(*next++, s);
            // The "TXTB" header has been read by now, so this calls SerializeTextures for the
            // body. SerializeTable is the one that looks for the table itself.
            if (tag == TXTB_TAG) result = library->SerializeTextures(s);
            s->EndChunk();
        }
        library->Clear(s);
        s->Destroy();
        return result;
    }
    // The smallest object body, with one id for the inside and no "TATR". Negative ids are
    // allowed, to test how they are refused.
    static std::vector<uint8_t> Pltx(int32_t inside) {
        return Bytes().Chunk("PLTX", Bytes().Chunk("TXID", Bytes().Long(uint32_t(inside)))).b;
    }
    static std::vector<uint8_t> Table(const Bytes& body) { return Bytes().Chunk("TXTB", body).b; }
    // "TXID" must come first, since the reader skips what stands before it. With a name and
    // settings the body is 12 + 72 + 52 = 136 bytes. Passing null or false leaves that chunk out.
    static Bytes Entry(int32_t id, const char* name, bool settings = true) {
        Bytes e;
        e.Chunk("TXID", Bytes().Long(uint32_t(id)));
        if (name) e.Chunk("TXNM", Bytes().Text(name, 64));
        if (settings) e.Chunk("TXST", DefaultSettingsBody());
        return Bytes().Chunk("TXTE", e);
    }
    static std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(TextureLibraryTest, IdsFollowFirstReferenceAndUnusedTexturesAreNotWritten) {
    Texture* t1 = NewTexture("t1");
    Texture* t2 = NewTexture("t2");
    NewTexture("unused");
    O_Object3D* a = Box();
    O_Object3D* b = Box();
    // The list holds t1 before t2, but t2 is referenced first. This keeps the order of ids apart
    // from the order of the list.
    a->SetTexture(t2, SIDE_INSIDE);
    b->SetTexture(t1, SIDE_OUTSIDE);
    O_Stream* s = new O_Stream;
    s->Init(STREAM_WRITE);
    library->Bind(s, list);
    SerializeObjectTextures(a, s);
    SerializeObjectTextures(b, s);
    EXPECT_EQ(t2->fileId, 1);
    EXPECT_EQ(t1->fileId, 2);
    EXPECT_EQ(library->IdFor(nullptr), TEXTURE_NONE_ID);
    // The table goes to a stream of its own, so that its bytes can be compared without the object
    // chunks before them. The ids are found in the textures, not in the stream.
    O_Stream* table = new O_Stream;
    table->Init(STREAM_WRITE);
    EXPECT_EQ(library->SerializeTable(table), 0);
    library->Clear(s);
    EXPECT_EQ(t1->fileId, TEXTURE_NO_ID);
    // Media-less textures: id, name and settings, in list order (t1 first).
    std::vector<uint8_t> expected = Table(Bytes().Raw(Entry(2, "t1").b).Raw(Entry(1, "t2").b));
    EXPECT_EQ(StreamBytes(table), expected);
    s->Destroy();
    table->Destroy();
}

TEST_F(TextureLibraryTest, NameFieldIsWrittenWholeWithAZeroTail) {
    // The first name is longer on purpose: its letters past "stone" must not show up in the 64
    // bytes, which are 5 letters and 59 zeros.
    Texture* t = NewTexture("cobblestones");
    t->SetName("stone");
    t->settings.transparent = 1;
    t->settings.realWidth = 0x50000;
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_INSIDE);
    std::vector<uint8_t> bytes = WriteDocument(list, {box});
    Bytes settings;
    // The default settings with two changes: the first byte is transparent, and the third of the
    // four longs before the words is realWidth.
    settings.Byte(1).Byte(1).Byte(0).Long(0).Long(0).Long(0).Byte(0).Byte(0).Byte(0).Byte(0);
    settings.Long(0x10000).Long(0x10000).Long(0x50000).Long(0x200000).Word(2).Word(2).Byte(0).Byte(0).Word(0);
    Bytes entry;
    entry.Chunk("TXID", Bytes().Long(1)).Chunk("TXNM", Bytes().Text("stone", 64)).Chunk("TXST", settings);
    std::vector<uint8_t> expected =
        Join(Bytes().Chunk("PLTX", Bytes().Chunk("TXID", Bytes().Long(1)).Chunk("TATR", Bytes())).b,
             Table(Bytes().Chunk("TXTE", entry)));
    EXPECT_EQ(bytes, expected);
}

TEST_F(TextureLibraryTest, ImagesRoundTripThroughAMemoryStream) {
    Texture* t = BmpTexture("red", 0xFF0000);
    t->settings.flipU = 1;
    O_Object3D* box = Box();
    // Both sides count as separate uses, which is why useCount is 2 after the read although there
    // is one texture and one object.
    box->SetTexture(t, SIDE_BOTH);
    std::vector<uint8_t> first = WriteDocument(list, {box});

    O_TextureList* doc = NewList();
    O_Object3D* copy = Box();
    ASSERT_EQ(ReadDocument(first, doc, {copy}), 0);
    ASSERT_EQ(doc->Count(), 1);
    Texture* read = doc->At(0);
    EXPECT_EQ(copy->texture0, read);
    EXPECT_EQ(copy->texture2, read);
    EXPECT_STREQ(read->name, "red");
    EXPECT_EQ(read->settings.flipU, 1);
    ASSERT_NE(read->media, nullptr);
    // From a memory stream the image comes back as PICT media. Read from a file it becomes PixMap
    // media, as SavedImagesAreReadFromTheFileTheyWereSavedIn shows.
    EXPECT_EQ(read->media->mediaType, MEDIA_PICT);
    EXPECT_EQ(read->useCount, 2);
    ASSERT_NE(read->GetBitmap(0), nullptr);
    EXPECT_EQ(*read->GetBitmap(0)->PixelAt(3, 3), RED);
    EXPECT_EQ(pictureTextures->Count(), 1);  // brought with an image
    // Written again: the same bytes.
    EXPECT_EQ(WriteDocument(doc, {copy}), first);
    // The texture belongs to doc, and TearDown destroys it there. Setting the count to 0 only
    // forgets the entry, so that no pointer to a destroyed texture is left behind.
    pictureTextures->SetCount(0);
}

TEST_F(TextureLibraryTest, ReadTablesAgreeWithTheirHandMadeForm) {
    // Each case pairs an object body with a table. "<UNINITIALIZED>" is the name of a placeholder
    // that no entry has renamed, either because its id is absent from the table or because the
    // name came before the id. The 100-letter name fills its 64-byte field without a zero, so the
    // reader has to end it itself, at 63 characters or fewer.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t textures;       // left in the list
        bool boxHasTexture;
        const char* name;       // of the box's texture
    } cases[] = {
        {"void entry drops its texture", Join(Pltx(1), Table(Bytes().Chunk("TXTE",
              Bytes().Chunk("TXID", Bytes().Long(1)).Chunk("TXNM", Bytes().Text("x", 64)).Chunk("TXVD", Bytes())))),
         0, false, nullptr},
        {"absent id leaves a placeholder", Join(Pltx(5), Table(Bytes())), 1, true, "<UNINITIALIZED>"},
        {"entry named like itself", Join(Pltx(1), Table(Entry(1, "<UNINITIALIZED>"))), 1, true, "<UNINITIALIZED>"},
        {"two names in one entry", Join(Pltx(1), Table(Bytes().Chunk("TXTE", Bytes().Chunk("TXID", Bytes().Long(1))
              .Chunk("TXNM", Bytes().Text("a", 64)).Chunk("TXNM", Bytes().Text("a", 64))))), 1, true, "a"},
        {"long name is cut", Join(Pltx(1), Table(Entry(1, std::string(100, 'n').c_str()))), 1, true, nullptr},
        {"chunks before the id are skipped", Join(Pltx(1), Table(Bytes().Chunk("TXTE",
              Bytes().Chunk("TXNM", Bytes().Text("early", 64)).Chunk("TXID", Bytes().Long(1))))), 1, true,
         "<UNINITIALIZED>"},
        {"short id", Join(Pltx(-2), Table(Bytes().Chunk("TXTE", Bytes().Chunk("TXID", Bytes().Word(1))
              .Chunk("TXNM", Bytes().Text("n", 64))))), 0, false, nullptr},
    };
    for (Case& c : cases) {
        // A new list for each case, or a texture of an earlier case could be merged with by name.
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(c.bytes, doc, {box}), 0) << c.what;
        EXPECT_EQ(doc->Count(), c.textures) << c.what;
        EXPECT_EQ(box->texture0 != nullptr, c.boxHasTexture) << c.what;
        if (box->texture0 && c.name) {
            EXPECT_STREQ(box->texture0->name, c.name) << c.what;
        }
        if (box->texture0) {
            EXPECT_EQ(std::strlen(box->texture0->name) <= 63, true) << c.what;
            EXPECT_EQ(box->texture0->media, nullptr) << c.what;
            // The object is listed as a user, but without media there is nothing to hold, so
            // useCount stays 0.
            EXPECT_EQ(box->texture0->objectUsers->Count(), 1) << c.what;
            EXPECT_EQ(box->texture0->useCount, 0) << c.what;
            EXPECT_EQ(box->texture0->fileId, TEXTURE_NO_ID) << c.what;
        }
    }
}

TEST_F(TextureLibraryTest, IdsBelowOneNeverReachOtherTextures) {
    Texture* kept = BmpTexture("kept");
    O_Object3D* user = Box();
    user->SetTexture(kept, SIDE_INSIDE);
    // "TXVD" drops the texture that its entry finds. If -1 or 0 matched a texture that merely has
    // no id, "kept" would be renamed or destroyed under the object that uses it.
    std::vector<uint8_t> bytes = Table(Bytes()
        .Chunk("TXTE", Bytes().Chunk("TXID", Bytes().Long(uint32_t(-1))).Chunk("TXNM", Bytes().Text("renamed", 64))
                           .Chunk("TXVD", Bytes()))
        .Chunk("TXTE", Bytes().Chunk("TXID", Bytes().Long(0)).Chunk("TXVD", Bytes())));
    EXPECT_EQ(ReadDocument(bytes, list, {}), 0);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_STREQ(kept->name, "kept");
    EXPECT_EQ(user->texture0, kept);
    EXPECT_EQ(kept->useCount, 1);
    EXPECT_EQ(library->ById(-1), nullptr);
}

TEST_F(TextureLibraryTest, MediaLessEntriesDoNotStopTheTable) {
    O_TextureList* doc = NewList();
    O_Object3D* a = Box();
    O_Object3D* b = Box();
    // The second entry is the one that counts: its name arrives only if the reader goes on after
    // an entry without an image.
    std::vector<uint8_t> bytes = Join(Join(Pltx(1), Pltx(2)), Table(Bytes().Raw(Entry(1, "a").b).Raw(Entry(2, "b").b)));
    EXPECT_EQ(ReadDocument(bytes, doc, {a, b}), 0);
    ASSERT_EQ(doc->Count(), 2);
    EXPECT_STREQ(b->texture0->name, "b");
}

TEST_F(TextureLibraryTest, AMatchingNameMergesIntoThePresentTexture) {
    Texture* brick = BmpTexture("brick", 0x0000FF);
    O_TextureList* other = NewList();
    // The same name in another list, this time with an embedded picture. Reading it into the
    // shared list must keep brick and its own image.
    Texture* foreign = NewTexture("brick", other);
    foreign->MakePictMedia();
    O_Pixmap* picture = new O_Pixmap;
    ASSERT_EQ(picture->Init(Rect{0, 0, 4, 4}, 8), 0);
    foreign->LoadFromPicture(picture);
    picture->Delete();
    O_Object3D* source = Box();
    source->SetTexture(foreign, SIDE_INSIDE);
    std::vector<uint8_t> bytes = WriteDocument(other, {source});
    // Counted after the writing and just before the read, so that only the read can change it.
    const int32_t holders = library->holders->Count();

    O_Object3D* box = Box();
    ASSERT_EQ(ReadDocument(bytes, list, {box}), 0);
    EXPECT_EQ(box->texture0, brick);
    EXPECT_EQ(list->Count(), 1);
    // Brick had no users before. The one use is the box, moved over from the placeholder to the
    // present texture.
    EXPECT_EQ(brick->useCount, 1);
    EXPECT_EQ(library->holders->Count(), holders + 0);  // the duplicate's image was not read
    EXPECT_EQ(pictureTextures->Count(), 0);
}

TEST_F(TextureLibraryTest, CopyPasteAndUndoKeepTheCountsBalanced) {
    Texture* t = BmpTexture("tiles");
    O_Object3D* box = Box();
    box->SetTexture(t, SIDE_BOTH);
    ASSERT_EQ(t->useCount, 2);
    // Copy and paste in one document: the pasted texture is the present one.
    std::vector<uint8_t> clip = WriteDocument(list, {box});
    // Two uses from the box and two from the pasted one make 4. The media's count has to follow
    // the texture's, or the image would be dropped too early or kept too long.
    O_Object3D* pasted = world_builder::NewBox(world, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(ReadDocument(clip, list, {pasted}), 0);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(pasted->texture0, t);
    EXPECT_EQ(pasted->texture2, t);
    EXPECT_EQ(t->useCount, 4);
    EXPECT_EQ(t->media->useCount, 4);
    // A texture change and its undo, then undoing the paste.
    box->SetTextureAndMap(nullptr, SIDE_INSIDE);
    EXPECT_EQ(t->useCount, 3);
    box->SetTextureAndMap(t, SIDE_INSIDE);
    EXPECT_EQ(t->useCount, 4);
    // Destroying the object gives back both of its sides: 4 - 2 = 2. The list of users also has
    // one entry per side, so it is down to 2 as well.
    pasted->Destroy();
    EXPECT_EQ(t->useCount, 2);
    EXPECT_EQ(t->objectUsers->Count(), 2);
    // The last use is gone, and with it the loaded image; the texture itself stays in its list.
    box->SetTexture(nullptr, SIDE_BOTH);
    EXPECT_EQ(t->useCount, 0);
    EXPECT_EQ(t->media->useCount, 0);
    EXPECT_FALSE(Loaded(t));
}

TEST_F(TextureLibraryTest, TableWriteAnswersTheFirstFailureAndSkipsMissingImages) {
    Texture* withImage = BmpTexture("img");
    Texture* bare = NewTexture("bare");
    O_Object3D* a = Box();
    O_Object3D* b = Box();
    a->SetTexture(withImage, SIDE_INSIDE);
    b->SetTexture(bare, SIDE_INSIDE);
    // A value the table doesn't answer with on success, so the 0 below must really have been
    // stored.
    int16_t result = -99;
    WriteDocument(list, {a, b}, &result);
    EXPECT_EQ(result, 0);  // a media-less texture, written last, is no failure

    // A stream whose writes fail where the first image begins: the later
    // texture writes well, but the table must still report the failure.
    Texture* second = BmpTexture("second");
    b->SetTexture(second, SIDE_OUTSIDE);
    auto* s = new FailingStream;
    s->Init(STREAM_WRITE);
    // 8 + 8 + 12 + 72 = 100, the first byte after the name of the first entry. "img" was made
    // first, so it is first in the list and in the table.
    s->failFrom = 8 + 8 + 12 + 72;  // "TXTB" and "TXTE" headers, "TXID", "TXNM"
    s->failTo = s->failFrom + 8;
    library->Bind(s, list);
    // These calls are needed for the ids they hand out; without an id a texture would be left out
    // of the table.
    SerializeObjectTextures(a, s);
    SerializeObjectTextures(b, s);
    // Back to the start, over the object chunks, so that the table begins at byte 0 and the offset
    // 100 is right.
    s->SetPosition(0);
    EXPECT_NE(library->SerializeTable(s), 0);
    library->Clear(s);
    s->Destroy();
}

TEST_F(TextureLibraryTest, AnImageFileThatHasGoneDoesNotFailTheSave) {
    Texture* gone = BmpTexture("vanished");
    // This must come before SetTexture, which tries to load the image.
    std::remove((TextureScratch() + "vanished.BMP").c_str());
    O_Object3D* box = Box();
    box->SetTexture(gone, SIDE_INSIDE);  // listed; the image can't be loaded
    // The failed load leaves the count at 0, yet the object keeps the texture, so it still gets an
    // id and an entry in the table.
    ASSERT_EQ(gone->useCount, 0);
    int16_t result = -99;
    std::vector<uint8_t> bytes = WriteDocument(list, {box}, &result);
    EXPECT_EQ(result, 0);
    // Written without an image: it reads back as a texture without media.
    std::vector<uint8_t> expected =
        Join(Bytes().Chunk("PLTX", Bytes().Chunk("TXID", Bytes().Long(1)).Chunk("TATR", Bytes())).b,
             Table(Entry(1, "vanished")));
    EXPECT_EQ(bytes, expected);
}

TEST_F(TextureLibraryTest, LocksNestAndUnlockOnlyWhatTheyLocked) {
    Texture* used = BmpTexture("used");
    Texture* later = BmpTexture("later", 0x00FF00);
    O_Object3D* box = Box();
    box->SetTexture(used, SIDE_INSIDE);
    library->UnlockMedia();  // no lock: nothing happens
    EXPECT_EQ(library->lockDepth, 0);
    // The second image is loaded and locked by someone else, and unused.
    ASSERT_EQ(later->LoadMedia(), 0);
    later->GetBitmap(0)->Lock();
    // Only the outermost lock touches the bitmaps. The count of the used image goes to 1 here,
    // stays 1 through the second lock and the first unlock, and reaches 0 at the last unlock.
    library->LockMedia();
    library->LockMedia();
    EXPECT_EQ(used->GetBitmap(0)->NestingCount(), 1);
    // If the last unlock went by the textures in use at that time, it would take away the lock
    // that someone else holds on this image. Its count must still be 1 at the end.
    box->SetTexture(later, SIDE_OUTSIDE);  // used from now on, but not locked by the bracket
    library->UnlockMedia();
    EXPECT_EQ(used->GetBitmap(0)->NestingCount(), 1);
    library->UnlockMedia();
    EXPECT_EQ(used->GetBitmap(0)->NestingCount(), 0);
    EXPECT_EQ(later->GetBitmap(0)->NestingCount(), 1);
    // Gives back the lock the test took itself.
    later->GetBitmap(0)->Unlock();
}

TEST_F(TextureLibraryTest, PictureTexturesStayWhileAnotherDocumentUsesThem) {
    // Document A brings "mural" with its image; document B, read later,
    // names the same texture and is merged onto it.
    O_TextureList* files = NewList();
    Texture* mural = NewTexture("mural", files);
    mural->MakePictMedia();
    O_Pixmap* picture = new O_Pixmap;
    ASSERT_EQ(picture->Init(Rect{0, 0, 2, 2}, 8), 0);
    mural->LoadFromPicture(picture);
    picture->Delete();
    O_Object3D* source = Box();
    source->SetTexture(mural, SIDE_INSIDE);
    std::vector<uint8_t> bytes = WriteDocument(files, {source});
    // Only the addresses matter: they stand for the two documents.
    int docA = 0, docB = 0;

    // Each document gets a world of its own, so that closing one frees its objects and leaves the
    // other's alone.
    O_World* worldA = world_builder::NewWorld();
    O_Object3D* boxA = world_builder::AddBox(worldA->root, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(ReadDocument(bytes, list, {boxA}, false, &docA), 0);
    ASSERT_EQ(pictureTextures->Count(), 1);
    Texture* shared = boxA->texture0;
    O_World* worldB = world_builder::NewWorld();
    O_Object3D* boxB = world_builder::AddBox(worldB->root, 0, 0, 0, 1, 1, 1);
    ASSERT_EQ(ReadDocument(bytes, list, {boxB}, false, &docB), 0);
    EXPECT_EQ(boxB->texture0, shared);

    // A closes: its world goes, then its textures are forgotten.
    world_builder::FreeWorld(worldA);
    // A brought the texture, but boxB still uses it, so forgetting A's textures must leave it in
    // place. Freeing the world first matters: boxA's use has to be gone before this call, or it
    // would count as well.
    library->ForgetTextures(&docA);
    EXPECT_EQ(list->FindByName("mural"), shared);
    EXPECT_EQ(boxB->texture0->useCount, 1);
    // B closes: now nothing uses it.
    world_builder::FreeWorld(worldB);
    // With the last user gone, the texture leaves the shared list and the list of picture textures
    // together.
    library->ForgetTextures(&docB);
    EXPECT_EQ(list->FindByName("mural"), nullptr);
    EXPECT_EQ(pictureTextures->Count(), 0);
}

TEST_F(TextureLibraryTest, CancelAndShortageDropTheCurrentTexture) {
    std::vector<uint8_t> bytes = Join(Pltx(1), Table(Entry(1, "a")));
    {
        ScopedServiceFakes fakes;
        // The first progress step reports a cancel. The table answers -2, and the half-read
        // placeholder is taken from both the list and the box, so the object keeps no pointer to a
        // destroyed texture.
        fakes->cancelOnAdvance = 1;
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, doc, {box}), -2);
        EXPECT_EQ(doc->Count(), 0);
        EXPECT_EQ(box->texture0, nullptr);
    }
    {
        // Each block has its own fakes, which end with the block, so that a cancel or a shortage
        // doesn't carry over to the next one.
        ScopedServiceFakes fakes;
        fakes.SetMemoryShortage(true);
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, doc, {box}), -3);
        EXPECT_EQ(doc->Count(), 0);
    }
    {
        // Quiet while icons are built: no ticks, no cancel.
        ScopedServiceFakes fakes;
        fakes->cancelOnAdvance = 1;
        // With this set, progress is never advanced, so the cancel asked for above can't come
        // through. It is global and must go back to 0, or later tests would see no ticks either.
        progressQuiet = 1;
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, doc, {box}), 0);
        EXPECT_EQ(fakes->advanceCalls, 0);
        progressQuiet = 0;
    }
}

TEST_F(TextureLibraryTest, EverySubChunkTicksAlsoThoseBeforeTheId) {
    // Three sub-chunks, the first before the id, and the entry itself.
    std::vector<uint8_t> bytes = Join(Pltx(1), Table(Bytes().Chunk("TXTE",
        Bytes().Chunk("TXNM", Bytes().Text("early", 64)).Chunk("TXID", Bytes().Long(1))
               .Chunk("TXST", DefaultSettingsBody()))));
    {
        ScopedServiceFakes fakes;
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, NewList(), {box}), 0);
        // Three sub-chunks and one for the entry: 3 + 1 = 4. The skipped "TXNM" is among them.
        EXPECT_EQ(fakes->advanceCalls, 4);
    }
    {
        // A cancel on the skipped chunk stops the table before any texture.
        ScopedServiceFakes fakes;
        fakes->cancelOnAdvance = 1;
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, doc, {box}), -2);
        // The one tick is that of "TXNM", before "TXID" has been read, so the cancel comes before
        // the entry has found its texture.
        EXPECT_EQ(fakes->advanceCalls, 1);
    }
}

TEST_F(TextureLibraryTest, MissingReferencedFilesAreDroppedWhenBoundFresh) {
    // The file is written and removed at once. The stream object still knows the path, so
    // WriteReference yields a well-formed reference to a file that isn't there, and its bytes
    // become the "TXRF" body.
    O_FileStream* ghost = FileFor(WriteSolidBmp("ghost", 2, 2, 0));
    std::remove((TextureScratch() + "ghost.BMP").c_str());
    O_Stream* ref = new O_Stream;
    ref->Init(STREAM_WRITE);
    ASSERT_EQ(ghost->WriteReference(ref), 0);
    Bytes fpth;
    fpth.Raw(StreamBytes(ref));
    ref->Destroy();
    ghost->Destroy();
    std::vector<uint8_t> bytes = Join(Pltx(1), Table(Bytes().Chunk("TXTE",
        Bytes().Chunk("TXID", Bytes().Long(1)).Chunk("TXNM", Bytes().Text("ghost", 64)).Chunk("TXRF", fpth))));
    // Both ways of binding give the same result here: the placeholder is dropped and the box ends
    // without a texture.
    for (bool fresh : {true, false}) {
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        EXPECT_EQ(ReadDocument(bytes, doc, {box}, fresh), 0);
        EXPECT_EQ(doc->Count(), 0);  // no loose textures to share with either
        EXPECT_EQ(box->texture0, nullptr);
    }
}

// A file stream on the scratch folder, open in the direction.
O_FileStream* OpenFile(const char* name, const char* ext, int16_t mode) {
    // The direction is set before Open. The caller destroys the stream.
    auto* f = new O_FileStream;
    f->Init(10, 0, 0, "", "");
    f->SetPathParts(TextureScratch().c_str(), name, ext);
    f->SetMode(mode);
    EXPECT_EQ(f->Open(), 0);
    return f;
}

TEST_F(TextureLibraryTest, SavedImagesAreReadFromTheFileTheyWereSavedIn) {
    // A document file with one embedded image, read back: PixMap media.
    O_TextureList* files = NewList();
    Texture* mural = NewTexture("mural", files);
    mural->MakePictMedia();
    O_Pixmap* picture = new O_Pixmap;
    ASSERT_EQ(picture->Init(Rect{0, 0, 2, 2}, 8), 0);
    // i % 2 and i / 2 run through (0,0), (1,0), (0,1) and (1,1), so the whole 2 x 2 picture is
    // filled.
    for (int i = 0; i < 4; ++i) *picture->PixelAt(i % 2, i / 2) = RED;
    mural->LoadFromPicture(picture);
    picture->Delete();
    O_Object3D* source = Box();
    source->SetTexture(mural, SIDE_INSIDE);
    std::vector<uint8_t> bytes = WriteDocument(files, {source});
    FILE* f = std::fopen((TextureScratch() + "OLD.TLV").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    O_FileStream* old = OpenFile("OLD", "TLV", STREAM_READ);
    O_Object3D* box = Box();
    // ReadDocument works on a memory stream, so its loop is repeated here on the file, because
    // only a file gives PixMap media.
    library->Bind(old, list);
    while (uint32_t tag = old->ReadChunkHeader()) {
        if (tag == MakeTag("PLTX")) SerializeObjectTextures(box, old);
        if (tag == TXTB_TAG) {
            EXPECT_EQ(library->SerializeTextures(old), 0);
        }
        old->EndChunk();
    }
    library->Clear(old);
    old->Destroy();
    Texture* read = box->texture0;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->media->mediaType, MEDIA_PIXMAP);

    // Saved under another name, with the image further on in the file.
    O_FileStream* saved = OpenFile("NEW", "TLV", STREAM_WRITE);
    // This value moves all that follows further on. A position remembered from OLD.TLV would
    // therefore miss the image in NEW.TLV, and the test would notice if saving updated the file
    // but not the place.
    uint32_t lead = 0;
    saved->TransferValue(&lead, VALUE_LONG);
    library->Bind(saved, list);
    saved->BeginChunk(MakeTag("PLTX"));
    SerializeObjectTextures(box, saved);
    saved->EndChunk();
    EXPECT_EQ(library->SerializeTable(saved), 0);
    library->Clear(saved);
    saved->Close();
    saved->Destroy();
    // The texture stays in the shared list, which TearDown empties; only the extra entry is
    // forgotten.
    pictureTextures->SetCount(0);

    // The old file goes; the image comes from the new one.
    box->SetTexture(nullptr, SIDE_INSIDE);
    EXPECT_EQ(read->GetBitmap(0), nullptr);
    std::remove((TextureScratch() + "OLD.TLV").c_str());
    // Hold loads the image without an object that uses it, and the Release at the end balances it.
    ASSERT_EQ(read->Hold(), 0);
    ASSERT_NE(read->GetBitmap(0), nullptr);
    EXPECT_EQ(*read->GetBitmap(0)->PixelAt(1, 1), RED);
    read->Release();
}

TEST_F(TextureLibraryTest, AttachStopsWithOutOfMemoryOnAShortage) {
    Texture* t = BmpTexture("short");
    // While the texture carries an id, SetTexture only lists the objects as users, as it does
    // during a read. AttachAll later turns the listed users into counted ones.
    t->fileId = 1;
    O_Object3D* a = Box();
    O_Object3D* b = Box();
    a->SetTexture(t, SIDE_INSIDE);
    b->SetTexture(t, SIDE_INSIDE);
    t->fileId = TEXTURE_NO_ID;
    ASSERT_EQ(t->Hold(), 0);  // loaded before the shortage
    t->fileId = 1;
    ScopedServiceFakes fakes;
    fakes.SetMemoryShortage(true);
    // The shortage stops the walk after a has been counted and before b, and the caller gets -108.
    EXPECT_EQ(t->AttachAll(), -108);
    EXPECT_EQ(t->useCount, 1);  // the first user, then the walk stopped
    fakes.SetMemoryShortage(false);
    a->SetTexture(nullptr, SIDE_INSIDE);
    // b was listed but never counted, so clearing it must take nothing off: both counts have to
    // end at 0 and not below.
    b->SetTexture(nullptr, SIDE_INSIDE);
    t->Release();
    EXPECT_EQ(t->useCount, 0);
    EXPECT_EQ(t->media->useCount, 0);
}

// "FORM"s of type "TMDL", each holding the next, the innermost `inner`.
std::vector<uint8_t> NestedForms(int32_t levels, const std::vector<uint8_t>& inner) {
    // Built from the outside in with computed lengths. Nesting Chunk calls would copy all the
    // inner bytes again at each level, far too much for 60,000 of them.
    std::vector<uint8_t> out;
    for (int32_t i = 0; i < levels; ++i) {
        // Each head is 12 bytes, of which 8 don't count in its own length. With 2 levels around 20
        // bytes, the outer length is 24 - 8 + 20 = 36 and the inner one 12 - 8 + 20 = 24.
        uint32_t body = uint32_t(levels - i) * 12 - 8 + uint32_t(inner.size());
        Bytes head = Bytes().Tag("FORM").Long(body).Tag("TMDL");
        out.insert(out.end(), head.b.begin(), head.b.end());
    }
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

TEST_F(TextureLibraryTest, OnlyTheOutermostFormIsEnteredForItsTable) {
    struct Case {
        const char* what;
        int32_t levels;
        const char* name;  // of the box's texture after the read
    } cases[] = {
        {"table at the top", 0, "a"},
        {"table in the file's form", 1, "a"},
        {"table in a form inside the form", 2, "<UNINITIALIZED>"},
        // Deep enough to overflow the stack of a reader that enters each one.
        {"60,000 nested forms", 60000, "<UNINITIALIZED>"},
    };
    for (const Case& c : cases) {
        O_TextureList* doc = NewList();
        O_Object3D* box = Box();
        std::vector<uint8_t> bytes = Join(Pltx(1), NestedForms(c.levels, Table(Entry(1, "a"))));
        O_Stream* s = ReadStream(bytes);
        library->Bind(s, doc);
        // The object chunk is read by hand, which leaves the stream at the first form.
        // SerializeTable then has to find the table from there.
        ASSERT_EQ(s->ReadChunkHeader(), MakeTag("PLTX"));
        SerializeObjectTextures(box, s);
        s->EndChunk();
        // Not finding a table is no failure: the answer is 0, and the box keeps its placeholder.
        EXPECT_EQ(library->SerializeTable(s), 0) << c.what;
        library->Clear(s);
        s->Destroy();
        ASSERT_NE(box->texture0, nullptr) << c.what;
        EXPECT_STREQ(box->texture0->name, c.name) << c.what;
    }
}

TEST_F(TextureLibraryTest, LibraryFilesAreReadIntoTheSharedList) {
    // A texture-library file: a "TMDL" form with a texture table.
    O_TextureList* files = NewList();
    Texture* stone = NewTexture("stone", files);
    stone->MakePictMedia();
    O_Pixmap* picture = new O_Pixmap;
    ASSERT_EQ(picture->Init(Rect{0, 0, 4, 2}, 8), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) *picture->PixelAt(x, y) = RED;
    stone->LoadFromPicture(picture);
    picture->Delete();
    O_Object3D* source = Box();
    source->SetTexture(stone, SIDE_INSIDE);
    std::vector<uint8_t> table = WriteDocument(files, {source});
    std::vector<uint8_t> body = Bytes().Tag("TMDL").Raw(table).b;
    // The form's type is the first 4 bytes of its body, so it counts in the length of "FORM".
    std::vector<uint8_t> form = Bytes().Chunk("FORM", Bytes().Raw(body)).b;
    std::string path = TextureScratch() + "BASIC.TLB";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(form.data(), 1, form.size(), f);
    std::fclose(f);

    O_FileStream* file = new O_FileStream;
    file->Init(10, 0, 0, "", "");
    // The path is set but the file isn't opened; ReadTextureLibraries does that.
    file->SetPathParts(TextureScratch().c_str(), "BASIC", "TLB");
    // The fixture's shared lists make way for the scan's own.
    while (list->Count()) list->At(0)->Destroy();
    sharedTextures->Free();
    pictureTextures->Free();
    sharedTextures = pictureTextures = nullptr;
    // The stream is destroyed right after the scan. The texture must therefore keep what it needs
    // to find its image again, which Hold below puts to the test.
    ReadTextureLibraries(&file, 1);
    file->Destroy();
    ASSERT_NE(sharedTextures, nullptr);
    ASSERT_EQ(sharedTextures->Count(), 1);
    ASSERT_EQ(libraryLists->Count(), 2);
    EXPECT_EQ(looseTextures->Count(), 0);
    EXPECT_EQ(pictureTextures->Count(), 0);
    Texture* read = sharedTextures->At(0);
    EXPECT_STREQ(read->name, "stone");
    ASSERT_NE(read->media, nullptr);
    EXPECT_EQ(read->media->mediaType, MEDIA_PIXMAP);
    EXPECT_EQ(read->GetBitmap(0), nullptr);  // read again on first use
    ASSERT_EQ(read->Hold(), 0);
    ASSERT_NE(read->GetBitmap(0), nullptr);
    // The last pixel of the 4 x 2 picture, so a wrong row width or a short read would show.
    EXPECT_EQ(*read->GetBitmap(0)->PixelAt(3, 1), RED);
    read->Release();
    FreeTextureLibraries();
    // TearDown empties and frees these lists, so the test has to leave valid ones behind, with
    // list pointing to the new shared one.
    sharedTextures = NewTextureList();
    pictureTextures = NewTextureList();
    list = sharedTextures;
}

}  // namespace
