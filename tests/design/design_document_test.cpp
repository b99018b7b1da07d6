// The design document's model: its new-document layer, its bounds, a save
// and read of its own chunks through the document file, a failed read that
// keeps the layers read, the rescale check and export routing.
#include "design/design_document.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/service_fakes.h"
#include "core/stream.h"
#include "design/layer.h"
#include "document/preferences.h"
#include "platform/kernel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Fixed W(int32_t v) { return Fixed(uint32_t(v) << 16); }

class RefusingWindow : public O_Commander {
public:
    int16_t Validate(double) override { return 1; }
};

class DesignDocumentTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zs_designdoc_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        SetWindowsDirectoryOverride(dir.c_str());
    }
    void TearDown() override {
        for (O_DesignDocument* d : docs) d->Destroy();
        SetWindowsDirectoryOverride(nullptr);
        std::filesystem::remove_all(dir);
    }
    O_DesignDocument* NewDocument() {
        auto* d = new O_DesignDocument;
        d->Init(nullptr);
        d->Broadcast(0, NOTICE_TYPE_DOCUMENT, NOTICE_NEW_DOCUMENT, 0);
        docs.push_back(d);
        return d;
    }
    static O_Layer* LayerAt(O_DesignDocument* d, int32_t i) {
        O_Layer* l = nullptr;
        d->parts.layers->Get(i, &l);
        return l;
    }
    static Bytes Write(O_Document* d) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        EXPECT_EQ(d->Serialize(s), 0);
        int32_t n = 0;
        s->GetLength(&n);
        const uint8_t* p = static_cast<const uint8_t*>(s->Buffer()->Data());
        Bytes out(p, p + n);
        s->Destroy();
        return out;
    }
    static int16_t Read(O_Document* d, const Bytes& bytes) {
        O_Stream* s = new O_Stream;
        s->Init(STREAM_WRITE);
        s->Transfer(const_cast<uint8_t*>(bytes.data()), int32_t(bytes.size()));
        s->SetMode(STREAM_READ);
        s->SetPosition(0);
        int16_t r = d->Serialize(s);
        s->Destroy();
        return r;
    }
    std::string dir;
    std::vector<O_DesignDocument*> docs;
    ScopedServiceFakes fakes;
};

TEST_F(DesignDocumentTest, NewDocumentHasOneLayerAndBoundsOfThreeHundred) {
    O_DesignDocument* d = NewDocument();
    ASSERT_EQ(d->parts.layers->Count(), 1);
    EXPECT_EQ(d->MakePart(d, PART_LAYER_LIST), d->parts.layers);
    EXPECT_EQ(d->MakePart(d, PART_ADDED_OBJECTS), d->parts.addedObjects);
    ASSERT_NE(d->parts.traceContainer, nullptr);
    Vec3 mn, mx;
    d->GetWorldBounds(&mn, &mx);
    EXPECT_LE(mn.x, W(-300));
    EXPECT_GE(mx.z, W(300));
    EXPECT_EQ(d->GetModified(), 0);
}

TEST_F(DesignDocumentTest, LayersAndCreditsRoundTripThroughTheDocumentFile) {
    O_DesignDocument* first = NewDocument();
    O_Layer* second = new O_Layer;
    second->Init("Roof");
    first->parts.layers->Append(&second);
    O_Array* text = new O_Array;
    text->Init(0, 1, 16);
    for (char c : std::string("credits")) text->Append(&c);
    first->parts.creditsText = text;
    const Bytes written = Write(first);

    O_DesignDocument* again = NewDocument();
    ASSERT_EQ(Read(again, written), 0);
    ASSERT_EQ(again->parts.layers->Count(), 2);
    EXPECT_STREQ(LayerAt(again, 1)->Name(), "Roof");
    ASSERT_NE(again->parts.creditsText, nullptr);
    EXPECT_EQ(again->parts.creditsText->Count(), 7);
    EXPECT_EQ(Write(again), written);
}

TEST_F(DesignDocumentTest, AFailedReadKeepsTheLayersItRead) {
    O_DesignDocument* source = NewDocument();
    O_Layer* extra = new O_Layer;
    extra->Init("Walls");
    source->parts.layers->Append(&extra);
    Bytes bytes = Write(source);
    // A version chunk that is refused, placed after the layers: the read
    // stops with the layers in, and the new-document notice adds no layer
    // on top of them.
    const Bytes bad = {'V', 'E', 'R', 'S', 0, 0, 0, 4, 3, 0, 0, 0};
    // Insert just before "ROOT".
    size_t at = 0;
    for (size_t i = 12; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'R' && bytes[i + 1] == 'O' && bytes[i + 2] == 'O' && bytes[i + 3] == 'T') at = i;
    ASSERT_GT(at, 0u);
    bytes.insert(bytes.begin() + long(at), bad.begin(), bad.end());
    uint32_t length = uint32_t(bytes.size() - 8);
    for (int k = 0; k < 4; ++k) bytes[4 + k] = uint8_t(length >> (24 - 8 * k));

    O_DesignDocument* d = NewDocument();
    EXPECT_EQ(Read(d, bytes), 1);
    ASSERT_EQ(d->parts.layers->Count(), 2);
    EXPECT_STREQ(LayerAt(d, 1)->Name(), "Walls");
}

TEST_F(DesignDocumentTest, ARefusedRescaleLeavesTheDepthBox) {
    O_DesignDocument* d = NewDocument();
    const Vec3 far = d->prefs->design->depthFar;
    ASSERT_NE(far.x, 0);
    // Out of range: refused before any window is asked.
    EXPECT_EQ(d->Validate(1.0e6), 1);
    EXPECT_EQ(d->prefs->design->depthFar.x, far.x);
    // A window that refuses: its answer, and the box stays.
    O_Commander* window = new RefusingWindow;
    d->windows->Append(&window);
    EXPECT_EQ(d->Validate(2.0), 1);
    EXPECT_EQ(d->prefs->design->depthFar.x, far.x);
    d->windows->SetCount(0);
    window->Destroy();
    // Accepted: the box follows the scale.
    EXPECT_EQ(d->Validate(2.0), 0);
    EXPECT_EQ(d->prefs->design->depthFar.x, far.x * 2);
}

TEST_F(DesignDocumentTest, ExportWithoutAViewIsRefused) {
    O_DesignDocument* d = NewDocument();
    EXPECT_EQ(d->Export(nullptr, 4), -1);  // a movie without a Walk View
    EXPECT_EQ(d->Export(nullptr, 1), -1);  // no active view: never back to the document
}

}  // namespace
