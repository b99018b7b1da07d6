// Design document windows on real files: the opener's dispatch by content,
// closing the front document first, Open, Save, Save As and Revert with
// their states, alerts and untitled marks, failed saves that leave the old
// file as it was, read-only files, the view-window fields, and a document
// that goes through Save and Open byte for byte.
#include "design/design_doc_window.h"

#include "platform/pool.h"
#include "platform/shell.h"
#include "tests/design/doc_window_fixture.h"
#include "world/texture.h"
#include "world/texture_library.h"

namespace {

using namespace doc_window_fixture;

// A design document whose own chunks answer what the test sets: a write of
// the head chunks and a read of an unknown chunk fail with `result`.
class ScriptedModel : public O_DesignDocument {
public:
    // A set result returns before the base class writes its head chunks, so the save fails in the
    // middle of the document. With 0 the real writer runs.
    int16_t WriteHeadChunks(O_Stream* s) override { return result ? result : O_DesignDocument::WriteHeadChunks(s); }
    // A set readResult returns without reading the chunk's body, and the caller sees it as the
    // outcome of that chunk. With 0 the real reader runs.
    int16_t ReadExtraChunk(O_Stream* s, uint32_t tag) override {
        return readResult ? readResult : O_DesignDocument::ReadExtraChunk(s, tag);
    }
    int16_t result = 0;
    int16_t readResult = 0;
};

// The window's model replaced by a scripted one, holding one box (modified)
// or nothing.
ScriptedModel* UseScriptedModel(O_DesignDocWindow* w, int16_t result, bool withBox = true) {
    auto* model = new ScriptedModel;
    model->Init(w);
    model->SetOwnerWindow(w);
    model->result = result;
    // The old model is held here until the new one is in place, so the window's model field never
    // names a destroyed document.
    O_Document* old = w->model;
    w->model = model;
    old->Destroy();
    // Both menus keep a document pointer of their own. Without these two calls they would go on
    // pointing at the destroyed model.
    w->fileMenu->SetDocument(model);
    w->editMenu->SetDocument(model);
    // The box and the modified flag give Save something to write. Without them the window counts
    // as empty and unmodified, which Open needs to read into this same window.
    if (withBox) {
        design_fixture::AddBox(model->Root(), 0, 0, 0, 5, 5, 5);
        model->SetModified(1);
    }
    return model;
}

// The inherited fixture supplies dir, a folder prefix to which file names are appended directly,
// and script, which holds the user's prepared answers and records the alerts, questions and
// dialogs that came up.
class DesignDocWindowTest : public DocWindowTest {};

TEST_F(DesignDocWindowTest, NoFileOpensAnUntitledDesignDocument) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWindowKind(), WINDOW_KIND_DESIGN);
    EXPECT_EQ(Title(w), "Untitled");
    EXPECT_EQ(w->IsUntitled(), 1);
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_EQ(w->IsEmptyDocument(), 1);
    ASSERT_NE(dynamic_cast<O_DesignDocument*>(w->model), nullptr);
    EXPECT_EQ(w->fileMenu->document, w->model);
    EXPECT_EQ(w->editMenu->document, w->model);
    EXPECT_EQ(w->gallery2DIndex, -1);
    EXPECT_EQ(w->gallery3DIndex, -1);
    // The file object waits for Save As: a document file with both types.
    ASSERT_NE(w->file, nullptr);
    EXPECT_EQ(w->file->GetTypeCode(), DOCUMENT_TYPE_TLV);
    char subtitle[256];
    w->GetSubtitle(subtitle);
    EXPECT_STREQ(subtitle, EDITION_TITLE);
    EXPECT_EQ(w->IsParked(), 0);
    EXPECT_TRUE(script.alerts.empty());
}

TEST_F(DesignDocWindowTest, TheOpenerLooksAtContentNotAtExtensions) {
    const std::string document = MakeDocumentFile("SRC.TLV", 3);
    // The size field reads 4, the length of the form type that follows it. The explicit length
    // given to std::string matters: without it the literal would end at its first zero byte and
    // the field would be lost.
    const std::string form = std::string("FORM") + std::string("\0\0\0\4", 4);
    WriteAll(dir + "LIB.TLV", form + "TCLP");
    WriteAll(dir + "TEXT.TLV", "a text file that happens to be long enough");
    // Only the 8 header bytes are there, with no form type after them, so the content cannot be
    // recognised although the extension is right.
    WriteAll(dir + "SHORT.TLV", form);
    struct Case {
        std::string name;
        std::string bytes;  // empty: no such file is written
        bool opens;         // a document read from it
    };
    // The first three cases hold the same bytes under different extensions, one of them made up,
    // and all open. The last three have the usual extension but no document behind it, and all
    // fail.
    const Case cases[] = {
        {"PLAN.TLV", document, true},  {"PLAN.AML", document, true}, {"PLAN.XYZ", document, true},
        {"TEXT.TLV", "", false},       {"SHORT.TLV", "", false},     {"MISSING.TLV", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh script for each case keeps the alert count below to this case alone.
        script = Script{};
        if (!c.bytes.empty()) WriteAll(dir + c.name, c.bytes);
        OpenDocumentPath((dir + c.name).c_str(), OPEN_GIVEN_FILE);
        O_DesignDocWindow* w = Front();
        ASSERT_NE(w, nullptr);
        if (c.opens) {
            EXPECT_EQ(Title(w), c.name);
            EXPECT_EQ(w->IsUntitled(), 0);
            EXPECT_EQ(ObjectCount(w), 3);
            EXPECT_EQ(w->IsModified(), 0);
            EXPECT_TRUE(script.alerts.empty());
        } else {
            // An empty untitled window stays, and the message names the whole path.
            EXPECT_EQ(Title(w), "Untitled");
            EXPECT_EQ(w->IsUntitled(), 1);
            EXPECT_EQ(w->IsEmptyDocument(), 1);
            ASSERT_EQ(script.alerts.size(), 1u);
            // The expected text has the full stop inside the closing quotation mark, straight
            // after the file name.
            EXPECT_EQ(script.alerts[0], "Cannot load \"" + dir + c.name + ".\"");
        }
        EXPECT_EQ(DocumentCount(), 1);
        CloseAll();
    }
}

TEST_F(DesignDocWindowTest, AnObjectLibraryGoesToTheGalleries) {
    const std::string form = std::string("FORM") + std::string("\0\0\0\4", 4);
    WriteAll(dir + "CHAIRS.TLV", form + "TCLP");
    const std::string path = dir + "CHAIRS.TLV";

    // Not one of the libraries found at start-up: nothing happens.
    uint64_t blocks = PoolUsedBlocks();
    // The block count was taken just before this call, so an equal count afterwards shows that the
    // open kept no memory.
    OpenDocumentPath(path.c_str(), OPEN_GIVEN_FILE);
    // The library is looked up by its bare file name, without the folder.
    EXPECT_EQ(script.libraryLookups, std::vector<std::string>{"CHAIRS.TLV"});
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_EQ(PoolUsedBlocks(), blocks);  // the file object went too

    // A known library without a document: an empty document window shows it.
    script.libraryIndex = 2;
    // The lookup now answers with index 2, so the same path that did nothing before brings up a
    // window.
    OpenDocumentPath(path.c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->IsEmptyDocument(), 1);

    // With a document in front it is shown there, and nothing is closed.
    w->model->SetModified(1);
    // The front document is marked modified, so closing it would have raised the save question.
    // The empty question list below shows that no close was tried.
    OpenDocumentPath(path.c_str(), OPEN_GIVEN_FILE);
    EXPECT_EQ(Front(), w);
    EXPECT_TRUE(script.saveQuestions.empty());
    EXPECT_TRUE(script.alerts.empty());
}

TEST_F(DesignDocWindowTest, OpeningClosesTheFrontDocumentAsTheUserAnswers) {
    const std::string first = MakeDocumentFile("FIRST.TLV", 1);
    MakeDocumentFile("SECOND.TLV", 2);
    struct Case {
        const char* what;
        int16_t answer;
        bool readOnly;  // the front document's save fails
        bool opened;
    };
    // The answers are 1 for yes, 2 for no and 3 for cancel. The last case also answers yes, but
    // its front file cannot be written, so the open has to stop just as for a cancel.
    const Case cases[] = {
        {"cancel", 3, false, false}, {"no", 2, false, true}, {"yes", 1, false, true}, {"failed save", 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(dir + "FIRST.TLV", first);
        // The front file must be writable when it is opened. A read-only one would mark the window
        // untitled, and the save would then ask for a name instead of failing.
        chmod((dir + "FIRST.TLV").c_str(), 0644);
        OpenDocumentPath((dir + "FIRST.TLV").c_str(), OPEN_GIVEN_FILE);
        O_DesignDocWindow* front = Front();
        ASSERT_NE(front, nullptr);
        design_fixture::AddBox(front->model->Root(), 50, 50, 0, 60, 60, 5);
        front->model->SetModified(1);
        // The permission is taken away only after the file was opened, so the window still treats
        // it as its own file and the save runs into the refusal. Where the permission does not
        // stop writing, the case cannot be tested.
        if (c.readOnly && !MakeReadOnly("FIRST.TLV")) GTEST_SKIP() << "read-only files are writable here";
        // The reset drops what the first open recorded. It also clears the answer, so saveAnswer
        // has to be set after it.
        script = Script{};
        script.saveAnswer = c.answer;

        // The baseline includes the open, edited front document, so any difference afterwards
        // comes from the second open.
        uint64_t blocks = PoolUsedBlocks();
        OpenDocumentPath((dir + "SECOND.TLV").c_str(), OPEN_GIVEN_FILE);
        EXPECT_EQ(script.saveQuestions, std::vector<std::string>{"FIRST.TLV"});
        EXPECT_EQ(DocumentCount(), 1);
        if (c.opened) {
            EXPECT_EQ(Title(Front()), "SECOND.TLV");
            EXPECT_EQ(ObjectCount(Front()), 2);
        } else {
            // Everything stays as it was, and the file object made for the
            // open is not left behind.
            EXPECT_EQ(Front(), front);
            EXPECT_EQ(front->IsModified(), 1);
            EXPECT_EQ(PoolUsedBlocks(), blocks);
        }
        // Yes wrote the edit; a failed save and the others left the file.
        if (c.answer == 1 && !c.readOnly) EXPECT_NE(ReadAll(dir + "FIRST.TLV"), first);
        else EXPECT_EQ(ReadAll(dir + "FIRST.TLV"), first);
        // The listing also shows that no backup or half-written file stays in the folder,
        // whichever way the user answered.
        EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST.TLV", "SECOND.TLV"}));
        CloseAll();
    }
}

TEST_F(DesignDocWindowTest, SaveOfAnUntitledDocumentAsksForANameAndTitlesTheWindow) {
    O_DesignDocWindow* w = NewDocumentWith(1);
    // Cancelled: nothing is written, the window stays untitled and modified.
    script.choices.push_back("");
    // Save returns 1 for a cancelled dialog as it does for a failure. The missing alert is what
    // sets a cancel apart.
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 1);
    EXPECT_EQ(script.dialogs, std::vector<std::string>{"save"});
    EXPECT_EQ(Title(w), "Untitled");
    EXPECT_EQ(w->IsUntitled(), 1);
    EXPECT_EQ(w->IsModified(), 1);
    EXPECT_TRUE(Names().empty());
    EXPECT_TRUE(script.alerts.empty());

    script.choices.push_back(dir + "HOUSE.TLV");
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_EQ(Title(w), "HOUSE.TLV");
    EXPECT_EQ(w->IsUntitled(), 0);
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"HOUSE.TLV"});

    // Unmodified and not empty: nothing to do, and no dialog.
    WriteAll(dir + "HOUSE.TLV", "MARK");
    // The marker was written behind the window's back. Any write by this Save would replace it, so
    // finding it again proves that the file was not touched.
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_EQ(ReadAll(dir + "HOUSE.TLV"), "MARK");
    // The two dialogs are the cancelled one and the one that chose HOUSE.TLV; the third Save added
    // none.
    EXPECT_EQ(script.dialogs.size(), 2u);
}

// An unmodified document normally makes Save return without writing. An empty one is the
// exception, so that a new document can be given a name and a file.
TEST_F(DesignDocWindowTest, AnEmptyUnmodifiedDocumentIsStillWritten) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    script.choices.push_back(dir + "EMPTY.TLV");
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    // The form type is read back from the window's file, which shows that a recognisable document
    // was written and not just a file of that name.
    EXPECT_EQ(DocumentFormType(w->file), FORM_TYPE_DOCUMENT);
}

TEST_F(DesignDocWindowTest, AWriteFailureAtAnyPointLeavesTheOldFileAsItWas) {
    const std::string old = MakeDocumentFile("PLAN.TLV", 0);
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    design_fixture::AddBox(w->model->Root(), 40, 0, 0, 45, 5, 5);
    w->model->SetModified(1);

    // Every write of the backup copy and of the document, in turn.
    int32_t failures = 0;
    // Each round lets n writes through before the failure. If a save needs k writes, rounds 0 to k
    // - 1 fail and round k succeeds and ends the loop, leaving failures at k. The upper limit only
    // stops a save that never succeeds.
    for (int32_t n = 0; n < 100000; ++n) {
        script.alerts.clear();
        FailFileWritesAfter(n);
        int16_t saved = w->Save(SAVE_MODE_SAVE);
        // The value -1 switches the failure off again, and this happens before the checks so that
        // nothing after the save is affected by it.
        FailFileWritesAfter(-1);
        if (saved == 0) break;
        ++failures;
        SCOPED_TRACE(n);
        // These are ASSERTs because each round builds on the state the last one left. Once the
        // file or the window is damaged, later rounds would say nothing useful.
        ASSERT_EQ(ReadAll(dir + "PLAN.TLV"), old);
        ASSERT_EQ(Names(), std::vector<std::string>{"PLAN.TLV"});
        ASSERT_EQ(w->IsModified(), 1);
        ASSERT_EQ(Title(w), "PLAN.TLV");
        ASSERT_EQ(w->IsUntitled(), 0);
        ASSERT_EQ(script.alerts, std::vector<std::string>{"Error in saving file \"PLAN.TLV.\""});
    }
    // Without this check the test would pass even if no write had ever been made to fail. More
    // than two failures show that several different points were reached.
    EXPECT_GT(failures, 2);
    EXPECT_NE(ReadAll(dir + "PLAN.TLV"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"PLAN.TLV"});
    EXPECT_EQ(w->IsModified(), 0);
}

TEST_F(DesignDocWindowTest, SaveAsOntoAnExistingFileKeepsItWhenTheSaveFails) {
    WriteAll(dir + "OTHER.TLV", "SOMEONE ELSE'S FILE");
    O_DesignDocWindow* w = NewDocumentWith(2);
    for (int32_t n : {0, 1, 3, 8}) {
        SCOPED_TRACE(n);
        // Every round shows the dialog again, because the window is still untitled, so each needs
        // a choice of its own.
        script.choices.push_back(dir + "OTHER.TLV");
        FailFileWritesAfter(n);
        EXPECT_EQ(w->Save(SAVE_MODE_SAVE_AS), 1);
        FailFileWritesAfter(-1);
        EXPECT_EQ(ReadAll(dir + "OTHER.TLV"), "SOMEONE ELSE'S FILE");
        EXPECT_EQ(Names(), std::vector<std::string>{"OTHER.TLV"});
        EXPECT_EQ(w->IsModified(), 1);
        // The window may take over the chosen name only after a whole save, so after a failure it
        // is still untitled and the next Save asks again.
        EXPECT_EQ(w->IsUntitled(), 1);
    }
}

TEST_F(DesignDocWindowTest, FailedSaveStatesKeepTheDocumentModified) {
    struct Case {
        int16_t result;
        bool alert;
    };
    // Only a cancel goes without a message: not enough memory is a failed
    // save the user must hear of too.
    const Case cases[] = {{-2, false}, {-3, true}, {-1, true}};
    MakeDocumentFile("PLAN.TLV", 1);
    const std::string old = ReadAll(dir + "PLAN.TLV");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
        O_DesignDocWindow* w = Front();
        ASSERT_NE(w, nullptr);
        // The model is exchanged after the open, so the window keeps its title and its file while
        // the writing now gives the case's result.
        UseScriptedModel(w, c.result);
        script = Script{};
        EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 1);
        EXPECT_EQ(w->IsModified(), 1);
        EXPECT_EQ(ReadAll(dir + "PLAN.TLV"), old);
        EXPECT_EQ(Names(), std::vector<std::string>{"PLAN.TLV"});
        if (c.alert) EXPECT_EQ(script.alerts, std::vector<std::string>{"Error in saving file \"PLAN.TLV.\""});
        else EXPECT_TRUE(script.alerts.empty());
        CloseAll();
    }
}

TEST_F(DesignDocWindowTest, AFailedReadKeepsTheTitleAndMarksTheWindowUntitled) {
    MakeDocumentFile("PLAN.TLV", 2);
    struct Case {
        int16_t result;
        const char* alert;  // null: none
    };
    // For a read, -2 is a silent cancel, -3 has a message of its own about memory, and -1 gets the
    // general one. A save gives -3 and -1 the same message.
    const Case cases[] = {{-2, nullptr},
                          {-3, "There was not enough memory to load \"PLAN.TLV.\""},
                          {-1, "Error in loading file \"PLAN.TLV.\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
        O_DesignDocWindow* w = Front();
        ASSERT_NE(w, nullptr);
        // No box is added, because a window with content would not read the chosen file into
        // itself. The scripted model would then never see the chunks.
        UseScriptedModel(w, 0, false)->readResult = c.result;
        script = Script{};
        script.choices.push_back(dir + "PLAN.TLV");
        // An empty window reads the chosen file itself.
        EXPECT_EQ(w->Open(OPEN_WITH_DIALOG), 1);
        EXPECT_EQ(script.dialogs, std::vector<std::string>{"open"});
        EXPECT_EQ(Title(w), "Untitled");
        EXPECT_EQ(w->IsUntitled(), 1);
        EXPECT_EQ(w->IsModified(), 0);
        if (c.alert) EXPECT_EQ(script.alerts, std::vector<std::string>{c.alert});
        else EXPECT_TRUE(script.alerts.empty());
        CloseAll();
    }
}

TEST_F(DesignDocWindowTest, AReadOnlyDocumentIsReadAndItsSaveAsksForANewName) {
    MakeDocumentFile("LOCKED.TLV", 2);
    // Here the file is read-only before it is opened, so the window learns of it while reading,
    // not at the first save.
    if (!MakeReadOnly("LOCKED.TLV")) GTEST_SKIP() << "read-only files are writable here";
    const std::string locked = ReadAll(dir + "LOCKED.TLV");
    OpenDocumentPath((dir + "LOCKED.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ObjectCount(w), 2);
    EXPECT_EQ(script.alerts,
              std::vector<std::string>{"\"LOCKED.TLV\" is a read-only file, changes cannot be saved to it."});
    // The content was read in full, yet the window counts as untitled. That mark is what sends the
    // next Save to the name dialog instead of to the locked file.
    EXPECT_EQ(w->IsUntitled(), 1);
    EXPECT_EQ(w->IsModified(), 0);

    // The next Save is a Save As.
    design_fixture::AddBox(w->model->Root(), 40, 0, 0, 45, 5, 5);
    w->model->SetModified(1);
    script = Script{};
    script.choices.push_back(dir + "FREE.TLV");
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_EQ(script.dialogs, std::vector<std::string>{"save"});
    EXPECT_EQ(Title(w), "FREE.TLV");

    // The read-only flag of the first file does not stick to the new one.
    design_fixture::AddBox(w->model->Root(), 60, 0, 0, 65, 5, 5);
    w->model->SetModified(1);
    const std::string before = ReadAll(dir + "FREE.TLV");
    // If the window still counted as read-only, this Save would raise the alert or ask for a name
    // again. It has to write straight to FREE.TLV.
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_TRUE(script.alerts.empty());
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_NE(ReadAll(dir + "FREE.TLV"), before);
    EXPECT_EQ(ReadAll(dir + "LOCKED.TLV"), locked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"FREE.TLV", "LOCKED.TLV"}));
}

TEST_F(DesignDocWindowTest, SavingOntoAFileThatBecameReadOnlyIsNotASuccess) {
    const std::string old = MakeDocumentFile("PLAN.TLV", 1);
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    // The file loses its permission only after the open, so the window is titled and Save goes to
    // the file itself without a dialog.
    if (!MakeReadOnly("PLAN.TLV")) GTEST_SKIP() << "read-only files are writable here";
    design_fixture::AddBox(w->model->Root(), 40, 0, 0, 45, 5, 5);
    w->model->SetModified(1);
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 1);
    // The edits stay in memory, so closing still asks.
    EXPECT_EQ(w->IsModified(), 1);
    EXPECT_EQ(ReadAll(dir + "PLAN.TLV"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"PLAN.TLV"});
    EXPECT_EQ(script.alerts,
              std::vector<std::string>{"\"PLAN.TLV\" is a read-only file, changes cannot be saved to it."});
}

TEST_F(DesignDocWindowTest, RevertReadsTheFileAgainAfterAsking) {
    MakeDocumentFile("PLAN.TLV", 2);
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);

    // Unmodified: nothing to revert, and the window should not stay.
    EXPECT_EQ(w->Open(OPEN_REVERT), 1);
    EXPECT_TRUE(script.discardQuestions.empty());

    design_fixture::AddBox(w->model->Root(), 40, 0, 0, 45, 5, 5);
    w->model->SetModified(1);
    O_Document* edited = w->model;
    // Answer 0 keeps the edits. Open still returns 0, since 1 would tell the caller that the
    // window should not stay.
    script.discardAnswer = 0;
    EXPECT_EQ(w->Open(OPEN_REVERT), 0);
    // The same pointer as before shows that the model was not replaced by an equal one.
    EXPECT_EQ(w->model, edited);
    EXPECT_EQ(ObjectCount(w), 3);

    // Answer 1 discards the edits and loads the file into a new model, so the edited pointer must
    // not be used from here on.
    script.discardAnswer = 1;
    EXPECT_EQ(w->Open(OPEN_REVERT), 0);
    EXPECT_EQ(script.discardQuestions, (std::vector<std::string>{"PLAN.TLV", "PLAN.TLV"}));
    EXPECT_EQ(ObjectCount(w), 2);
    EXPECT_EQ(w->IsModified(), 0);
    EXPECT_EQ(Title(w), "PLAN.TLV");
    EXPECT_EQ(w->IsUntitled(), 0);
    EXPECT_TRUE(script.alerts.empty());
}

TEST_F(DesignDocWindowTest, RevertOfAModifiedDocumentThatIsNowEmptyReloadsIt) {
    MakeDocumentFile("PLAN.TLV", 2);
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    // Every object deleted: the world is empty, the document modified.
    O_Object3D* root = w->model->Root();
    // Detaching takes the child out of the root's list, so the count falls by one each round and
    // Child(0) is then the next object. The child is destroyed only once nothing in the tree
    // refers to it.
    while (root->ChildCount() > 0) {
        O_Object3D* child = root->Child(0);
        O_Object3D::DetachChild(root, child);
        child->Destroy();
    }
    w->model->SetModified(1);
    // The window now looks like a fresh empty document, and only the modified flag says that there
    // is something to revert.
    ASSERT_EQ(w->IsEmptyDocument(), 1);

    // Through the File menu, which destroys a window whose revert refused.
    w->fileMenu->Command(FILE_REVERT, 0);
    // A refused revert would have destroyed w, so it is compared with the front window before
    // anything is read through it.
    ASSERT_EQ(Front(), w);
    EXPECT_EQ(ObjectCount(w), 2);
    EXPECT_EQ(w->IsModified(), 0);
}

TEST_F(DesignDocWindowTest, RevertOfAnUntitledDocumentStartsAnEmptyOne) {
    O_DesignDocWindow* w = NewDocumentWith(2);
    ASSERT_EQ(w->IsModified(), 1);
    w->fileMenu->Command(FILE_REVERT, 0);
    EXPECT_EQ(script.discardQuestions, std::vector<std::string>{"Untitled"});
    // The front window is fetched anew here, because the revert may have put another window in the
    // place of w.
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_EQ(Front()->IsEmptyDocument(), 1);
    EXPECT_EQ(Front()->IsModified(), 0);
    EXPECT_EQ(Front()->IsUntitled(), 1);
}

TEST_F(DesignDocWindowTest, FilesDroppedOnTheFrameOpenInTurn) {
    MakeDocumentFile("FIRST.TLV", 1);
    MakeDocumentFile("SECOND.TLV", 2);
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    ASSERT_NE(Front(), nullptr);
    // The pending messages are worked off first, so that the frame has its final place before its
    // rectangle is read.
    driver::RunUntilIdle();
    RECT r;
    GetWindowRect(Front()->FrameWindow(), &r);
    // A point 100 pixels in from the top left corner lies inside the frame, so the drop lands on
    // this window. POINT has 16-bit coordinates here, hence the casts.
    POINT at{int16_t(r.left + 100), int16_t(r.top + 100)};
    ASSERT_TRUE(DropHostFiles(at, {dir + "FIRST.TLV", dir + "SECOND.TLV"}));
    // The opens triggered by the drop may still be waiting as messages, so the queue is run dry
    // before the result is checked.
    driver::RunUntilIdle();
    // One document at a time: the second replaced the first.
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Title(Front()), "SECOND.TLV");
    EXPECT_EQ(ObjectCount(Front()), 2);
    EXPECT_EQ(DocumentCount(), 1);
    EXPECT_TRUE(script.alerts.empty());
}

TEST_F(DesignDocWindowTest, AFailedReadIsReportedAndLeavesNoWindow) {
    std::string bytes = MakeDocumentFile("PLAN.TLV", 3);
    // A version from the future is refused.
    ASSERT_EQ(bytes.substr(12, 4), "VERS");
    // FORM, its size and the form type fill bytes 0 to 11, VERS stands at 12 and its chunk size at
    // 16, so byte 20 is the first byte of the version itself.
    bytes[20] = 0x05;
    WriteAll(dir + "NEWER.TLV", bytes);
    uint64_t blocks = PoolUsedBlocks();
    OpenDocumentPath((dir + "NEWER.TLV").c_str(), OPEN_GIVEN_FILE);
    // The refused window went, its file and its memory with it.
    EXPECT_EQ(PoolUsedBlocks(), blocks);
    EXPECT_EQ(script.alerts, std::vector<std::string>{"Error in loading file \"NEWER.TLV.\""});
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DesignDocWindowTest, OpenWithDialogReadsIntoAnEmptyWindowOrGoesToANewOne) {
    MakeDocumentFile("PLAN.TLV", 2);
    // The choice has to be queued before the call, because the dialog runs inside
    // OpenDocumentPath.
    script.choices.push_back(dir + "PLAN.TLV");
    OpenDocumentPath(nullptr, OPEN_WITH_DIALOG);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(script.dialogs, std::vector<std::string>{"open"});
    EXPECT_EQ(Title(w), "PLAN.TLV");
    EXPECT_EQ(ObjectCount(w), 2);

    // Cancelled: the new window does not stay.
    CloseAll();
    // An empty choice stands for a cancelled dialog.
    script.choices.push_back("");
    OpenDocumentPath(nullptr, OPEN_WITH_DIALOG);
    EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(DesignDocWindowTest, ADocumentSavedClosedAndOpenedIsSavedToTheSameBytes) {
    const std::string saved = MakeDocumentFile("ROUND.TLV", 4);
    ASSERT_GT(saved.size(), 24u);
    OpenDocumentPath((dir + "ROUND.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(ObjectCount(w), 4);
    // Nothing was edited, but the flag makes Save write. Without it Save would return at once, and
    // the comparison below would pass on the untouched file.
    w->model->SetModified(1);
    EXPECT_EQ(w->Save(SAVE_MODE_SAVE), 0);
    EXPECT_EQ(ReadAll(dir + "ROUND.TLV"), saved);
    // The backup went once the save was whole.
    EXPECT_EQ(Names(), std::vector<std::string>{"ROUND.TLV"});
}

TEST_F(DesignDocWindowTest, ViewWindowFieldsNeverOutliveTheirWindows) {
    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    // Each window made here joins the document window's own list, the one that a new model empties
    // further down. The test therefore destroys none of them itself.
    auto add = [&] {
        O_Window* v = new O_Window;
        v->Init(Rect{0, 0, 100, 100}, "View", WindowSize{0, 0}, WindowSize{WINDOW_SIZE_MAX, WINDOW_SIZE_MAX},
                WindowSize{0, 0}, 0, CLOSE_DESTROY);
        w->AddWindow(v);
        return v;
    };
    O_Window* design = add();
    O_Window* walk = add();
    w->SetDesignWindow(design);
    w->SetWalkWindow(walk);
    EXPECT_EQ(w->GetDesignWindow(), design);
    // Forgetting clears only the field that names this window. The window itself stays in the
    // list, so it can be set as the walk window again below.
    w->ForgetViewWindow(walk);
    EXPECT_EQ(w->GetWalkWindow(), nullptr);
    EXPECT_EQ(w->GetDesignWindow(), design);

    // A new model destroys every window of the frame, and the fields follow.
    w->SetWalkWindow(walk);
    // After this call design and walk point at destroyed windows. The checks below compare the
    // fields with null and never follow the old pointers.
    NewDesignDocument(w, NEW_MODEL_KIND);
    EXPECT_EQ(w->Windows()->Count(), 0);
    EXPECT_EQ(w->GetDesignWindow(), nullptr);
    EXPECT_EQ(w->GetWalkWindow(), nullptr);
    w->FrameMoved();  // nothing left to move
}

TEST_F(DesignDocWindowTest, FindsTheWindowOfAFileOnlyInTheSameFolder) {
    MakeDocumentFile("PLAN.TLV", 1);
    std::filesystem::create_directory(dir + "other");
    WriteAll(dir + "other/PLAN.TLV", ReadAll(dir + "PLAN.TLV"));
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    O_DesignDocWindow* w = Front();
    ASSERT_NE(w, nullptr);
    struct Case {
        std::string path;
        bool found;
    };
    // The second path has the same name and the same bytes, and only its folder differs. The third
    // names a file that was never written, which InitFromPath accepts all the same.
    const Case cases[] = {{dir + "PLAN.TLV", true}, {dir + "other/PLAN.TLV", false}, {dir + "PLAN.AML", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto* file = new O_FileStream;
        ASSERT_EQ(file->InitFromPath(c.path.c_str()), 0);
        EXPECT_EQ(w->IsSameFile(file), c.found ? 1 : 0);
        // With null as the first argument no window is left out of the search, so w can be found.
        EXPECT_EQ(FindDocWindowForFile(nullptr, file), c.found ? w : nullptr);
        // The window itself is never the other window.
        EXPECT_EQ(FindDocWindowForFile(w, file), nullptr);
        file->Destroy();
    }
}

TEST_F(DesignDocWindowTest, ClosingTheDocumentHandsTheFrameToTheBaseWindow) {
    O_DesignDocWindow* w = NewDocumentWith(1);
    // The handle is noted before the close, because w cannot be asked for it once it is gone.
    HWND frame = w->FrameWindow();
    ASSERT_NE(frame, HWND(0));
    script.saveAnswer = 2;
    w->fileMenu->Command(FILE_CLOSE, 0);
    EXPECT_EQ(DocumentCount(), 0);
    // Equal handles show that the frame was passed on, not closed and created again.
    EXPECT_EQ(ApplicationDocument->FrameWindow(), frame);
    // The next document takes the same frame.
    OpenDocumentPath(nullptr, OPEN_EMPTY);
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->FrameWindow(), frame);
}

}  // namespace

namespace {

using namespace doc_window_fixture;

// The tests watch two global lists: Init enters a texture in sharedTextures, and BroughtTexture
// appends it to pictureTextures. Both entries must be gone once the owning model is.
class DocumentTexturesTest : public DocWindowTest {
protected:
    // A picture texture the window's document brought with its file.
    static Texture* BroughtTexture(O_DesignDocWindow* w) {
        auto* t = new Texture;
        // This is an EXPECT because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_EQ(t->Init(sharedTextures), 0);
        // The owner is the model the window has at this moment, so the texture has to be made
        // before the revert or the close replaces that model.
        t->ownerDocument = w->model;
        pictureTextures->Append(&t);
        return t;
    }
    // Find is given the address of the pointer, since the list holds pointers, and a negative
    // index means that the texture is not listed.
    static bool Shared(Texture* t) { return sharedTextures->Find(&t) >= 0; }
};

TEST_F(DocumentTexturesTest, TheTexturesADocumentBroughtGoWhenItsModelIsReplaced) {
    MakeDocumentFile("PLAN.TLV", 1);
    const char* ways[] = {"revert", "close"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
        O_DesignDocWindow* w = Front();
        ASSERT_NE(w, nullptr);
        Texture* t = BroughtTexture(w);
        ASSERT_TRUE(Shared(t));
        // Open refuses to revert an unmodified document, so without the flag the first way would
        // never replace the model.
        w->model->SetModified(1);
        if (std::string(way) == "revert") {
            EXPECT_EQ(w->Open(OPEN_REVERT), 0);
        } else {
            script.saveAnswer = 2;
            w->fileMenu->Command(FILE_CLOSE, 0);
        }
        // The counts are checked instead of looking for t, which may already be freed by now.
        EXPECT_EQ(pictureTextures->Count(), 0);
        EXPECT_EQ(sharedTextures->Count(), 0);
        CloseAll();
    }
}

}  // namespace
