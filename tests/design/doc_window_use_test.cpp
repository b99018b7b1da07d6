// The File commands as a person meets them: a document named on the command
// line offers the same Save As dialog as one made with New, and a document
// file that was cut short never opens as if it were whole.
#include <string>

#include "design/design_doc_window.h"
#include "tests/design/doc_window_fixture.h"

namespace {

using namespace doc_window_fixture;

class DocWindowUseTest : public DocWindowTest {};

// What a dialog was asked to offer: its filter pairs (the NULs as '|') and
// its default extension; the dialog is then cancelled.
struct Offer {
    std::string filter, defaultExtension;
    bool operator==(const Offer&) const = default;
};
std::vector<Offer>* offers = nullptr;

BOOL RecordOffer(const char*, void* data) {
    auto* ofn = static_cast<OPENFILENAME*>(data);
    Offer o;
    for (const char* p = ofn->lpstrFilter; p && *p; p += std::strlen(p) + 1) o.filter += std::string(p) + "|";
    o.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    offers->push_back(o);
    return FALSE;
}

TEST_F(DocWindowUseTest, AFileFromTheCommandLineOffersTheDocumentTypesInSaveAs) {
    MakeDocumentFile("PLAN.TLV", 2);
    std::vector<Offer> seen;
    offers = &seen;
    AnswerCommonDialogs(RecordOffer);

    OpenDocumentPath(nullptr, OPEN_NEW_UNTITLED);
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(Front()->Save(SAVE_MODE_SAVE_AS), 1);
    // The same file named the way a command line or a drop names it.
    for (const std::string path : {dir + "PLAN.TLV", dir + "plan.tlv"}) {
        SCOPED_TRACE(path);
        OpenDocumentPath(path.c_str(), OPEN_GIVEN_FILE);
        O_DesignDocWindow* w = Front();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(ObjectCount(w), 2);
        EXPECT_EQ(w->Save(SAVE_MODE_SAVE_AS), 1);
    }
    AnswerCommonDialogs(AnswerDialog);
    offers = nullptr;

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Offer{"Tolvane (*.TLV)|*.TLV|", "TLV"}));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    // The file keeps its own name and extension.
    EXPECT_EQ(Title(Front()), "plan.tlv");
}

TEST_F(DocWindowUseTest, ADocumentFileCutShortGivesTheLoadErrorAndNoDocument) {
    const std::string whole = MakeDocumentFile("PLAN.TLV", 3);
    ASSERT_GT(whole.size(), 200u);
    // Cuts inside the preferences, at the start of the objects and between them.
    for (size_t cut : {size_t(40), whole.size() / 2, whole.size() - 20, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        script = Script{};
        WriteAll(dir + "CUT.TLV", whole.substr(0, cut));
        OpenDocumentPath((dir + "CUT.TLV").c_str(), OPEN_GIVEN_FILE);
        EXPECT_EQ(script.alerts, std::vector<std::string>{"Error in loading file \"CUT.TLV.\""});
        // No window names the damaged file, so nothing can be saved over it.
        EXPECT_EQ(Front(), nullptr);
        EXPECT_EQ(ReadAll(dir + "CUT.TLV"), whole.substr(0, cut));
        CloseAll();
    }
    // The whole file still opens.
    script = Script{};
    OpenDocumentPath((dir + "PLAN.TLV").c_str(), OPEN_GIVEN_FILE);
    ASSERT_NE(Front(), nullptr);
    EXPECT_EQ(ObjectCount(Front()), 3);
    EXPECT_TRUE(script.alerts.empty());
}

}  // namespace
