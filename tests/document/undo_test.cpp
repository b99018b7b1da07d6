// The undo manager: one kept group, the factory by mode, Execute and Reverse
// over per-target record lists, records that failed staying out of undo,
// discarding by owner; and the ruler-mark records with their ownership.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/array.h"
#include "document/ruler_mark.h"
#include "document/ruler_mark_undo.h"
#include "document/undo.h"

namespace {

// A record that logs what is done to it: "A<target><tag>" for an Apply,
// "F" for a Refresh. The type says which of them fails, and only on target a.
std::vector<std::string> g_log;
int g_live = 0;

constexpr int16_t FAILS = 2;          // its Apply answers -1 on target a
constexpr int16_t REFRESH_FAILS = 3;  // its Refresh answers -1 on target a

class LogRecord : public O_UndoRecord {
public:
    void Init() override {
        O_UndoRecord::Init();
        ++g_live;
    }
    void Delete() override {
        --g_live;
        O_UndoRecord::Delete();
    }
    int16_t Apply() override {
        g_log.push_back("A" + std::string(1, target) + std::to_string(tag) + (inverse ? "'" : ""));
        return type == FAILS && target == 'a' ? -1 : 0;
    }
    int16_t Refresh() override {
        g_log.push_back("F" + std::string(1, target));
        return type == REFRESH_FAILS && target == 'a' ? -1 : 0;
    }
    int16_t Reverse() override {
        inverse = !inverse;
        return 0;
    }
    O_UndoRecord* Clone() const override {
        LogRecord* c = new LogRecord;
        c->Init();
        CopyBaseTo(c);
        c->tag = tag;
        return c;
    }
    void BindTo(void* t, void*) override { target = *static_cast<char*>(t); }
    void* Target() const override { return const_cast<char*>(&targetName); }

    char target = '?';
    char targetName = 0;
    int tag = 0;
    bool inverse = false;
};

O_UndoRecord* MakeLog(int16_t type) {
    if (type < 1 || type > 3) return nullptr;
    LogRecord* r = new LogRecord;
    r->Init();
    return r;
}

class UndoTest : public testing::Test {
protected:
    void SetUp() override {
        previous = InstallUndoFactory(UNDO_MODE_OBJECTS, MakeLog);
        ASSERT_EQ(StartUndo(), 0);
        g_log.clear();
        g_live = 0;
    }
    void TearDown() override {
        StopUndo();
        InstallUndoFactory(UNDO_MODE_OBJECTS, previous);
        EXPECT_EQ(g_live, 0) << "records leaked";
    }
    // A group of records tagged 1..n (types as given), bound to the targets.
    O_UndoGroup* Group(std::vector<int16_t> types, const std::string& targets) {
        O_UndoGroup* g = BeginUndoGroup(UNDO_MODE_OBJECTS);
        int tag = 1;
        for (int16_t t : types) static_cast<LogRecord*>(g->AddRecord(t))->tag = tag++;
        for (const char& c : targets) g->BindTarget(const_cast<char*>(&c), nullptr, UNDO_MODE_OBJECTS);
        return g;
    }
    std::string Log() {
        std::string s;
        for (auto& e : g_log) s += e + " ";
        g_log.clear();
        return s;
    }
    UndoFactory previous = nullptr;
};

TEST_F(UndoTest, ExecuteGoesTargetByTargetAndReverseTurnsTheWholeGroup) {
    O_UndoGroup* g = Group({1, 1}, "abc");
    EXPECT_EQ(g->Execute(), 0);
    EXPECT_EQ(Log(), "Aa1 Aa2 Fa Ab1 Ab2 Fb Ac1 Ac2 Fc ");
    g->Reverse();
    g->Execute();
    EXPECT_EQ(Log(), "Ac2' Ac1' Fc Ab2' Ab1' Fb Aa2' Aa1' Fa ");
    g->Reverse();  // a second undo redoes
    g->Execute();
    EXPECT_EQ(Log(), "Aa1 Aa2 Fa Ab1 Ab2 Fb Ac1 Ac2 Fc ");
    EXPECT_EQ(g->templates->Count(), 2);
}

TEST_F(UndoTest, OneGroupIsKeptAndBeginningAnotherDiscardsIt) {
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
    Group({1, 1}, "ab");
    EXPECT_EQ(g_live, 6);
    O_UndoGroup* second = Group({1}, "a");
    EXPECT_EQ(CurrentUndoGroup(), second);
    EXPECT_EQ(g_live, 2);
    // An empty group only clears undo.
    O_UndoGroup* empty = BeginUndoGroup(UNDO_MODE_NONE);
    EXPECT_EQ(g_live, 0);
    EXPECT_EQ(empty->AddRecord(1), nullptr);
    EXPECT_EQ(empty->CollectTargets(7, nullptr), 0);
}

TEST_F(UndoTest, FactoryTakesOnlyItsOwnTypes) {
    O_UndoGroup* g = BeginUndoGroup(UNDO_MODE_OBJECTS);
    EXPECT_EQ(g->AddRecord(19), nullptr);
    ASSERT_NE(g->AddRecord(1), nullptr);
    EXPECT_EQ(g->templates->Count(), 1);
    EXPECT_EQ((*g->templates->At<O_UndoRecord*>(0))->GetMode(), UNDO_MODE_OBJECTS);
    // No target bound: nothing runs, nothing is found.
    EXPECT_EQ(g->Execute(), 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(g->FindRecord(1), nullptr);
    O_Array* list = NewArray(0, sizeof(void*), 4);
    EXPECT_EQ(g->CollectTargets(1, list), 0);
    list->Destroy();
    // A mode without a factory makes nothing.
    UndoFactory features = InstallUndoFactory(UNDO_MODE_FEATURES, nullptr);
    EXPECT_EQ(BeginUndoGroup(UNDO_MODE_FEATURES)->AddRecord(1), nullptr);
    InstallUndoFactory(UNDO_MODE_FEATURES, features);
}

TEST_F(UndoTest, AFailedRecordStaysOutOfUndoAndRedo) {
    // Target a: record 2 fails, record 3 never runs; target b runs whole.
    O_UndoGroup* g = Group({1, FAILS, 1}, "ab");
    g->Execute();
    EXPECT_EQ(Log(), "Aa1 Aa2 Fa Ab1 Ab2 Ab3 Fb ");
    g->Reverse();
    g->Execute();
    // Only what happened is taken back.
    EXPECT_EQ(Log(), "Ab3' Ab2' Ab1' Fb Aa1' Fa ");
    g->Reverse();
    g->Execute();
    EXPECT_EQ(Log(), "Aa1 Fa Ab1 Ab2 Ab3 Fb ");
}

TEST_F(UndoTest, AFailedRefreshStopsExecutionAndTheRestNeverRuns) {
    O_UndoGroup* g = Group({REFRESH_FAILS}, "ab");
    EXPECT_EQ(g->Execute(), -1);
    EXPECT_EQ(Log(), "Aa1 Fa ");
    g->Reverse();
    g->Execute();
    EXPECT_EQ(Log(), "Fb Aa1' Fa ");
}

TEST_F(UndoTest, CollectTargetsAndFindRecord) {
    O_UndoGroup* g = Group({1, 3}, "xy");
    O_Array* list = NewArray(0, sizeof(void*), 4);
    EXPECT_EQ(g->CollectTargets(2, list), UNDO_MODE_OBJECTS);
    EXPECT_EQ(list->Count(), 0);  // the flags leave mode 1 out
    EXPECT_EQ(g->CollectTargets(1, list), UNDO_MODE_OBJECTS);
    EXPECT_EQ(list->Count(), 2);
    list->Destroy();
    ASSERT_NE(g->FindRecord(3), nullptr);
    EXPECT_EQ(static_cast<LogRecord*>(g->FindRecord(3))->target, 'x');
    g->DropLastRecord(3);
    g->Execute();
    EXPECT_EQ(Log(), "Ax1 Ax2 Fx Ay1 Fy ");
}

TEST_F(UndoTest, AGroupIsDiscardedWhenItsOwnerGoes) {
    int document = 0, otherDocument = 0, markOwner = 0;
    BeginUndoGroup(UNDO_MODE_OBJECTS, &document, &markOwner);
    DiscardUndoFor(&otherDocument);
    EXPECT_NE(CurrentUndoGroup(), nullptr);
    DiscardUndoFor(&markOwner);
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
    BeginUndoGroup(UNDO_MODE_OBJECTS, &document, nullptr);
    DiscardUndoFor(nullptr);
    EXPECT_NE(CurrentUndoGroup(), nullptr);
    DiscardUndoFor(&document);
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
}

// ---- Ruler marks ---------------------------------------------------------------

class RulerMarkUndoTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartUndo(), 0);
        list = NewArray(0, sizeof(O_RulerMark*), 4);
        for (int i = 0; i < 2; ++i) {
            O_RulerMark* m = O_RulerMark::New();
            m->SetPosition(i * FIXED_ONE);
            list->Append(&m);
        }
    }
    void TearDown() override {
        StopUndo();
        for (int32_t i = 0; i < list->Count(); ++i) (*list->At<O_RulerMark*>(i))->Free();
        list->Destroy();
    }
    // One mark edit: a move by delta, then the given record (43 or 44, or 0).
    O_UndoGroup* Edit(O_RulerMark* mark, Fixed delta, uint8_t ends, int16_t then) {
        O_UndoGroup* g = BeginUndoGroup(UNDO_MODE_RULER_MARKS, nullptr, this);
        auto* move = static_cast<O_RulerMarkUndo*>(g->AddRecord(UNDO_MOVE_MARK));
        move->SetMarkList(list);
        move->SetDelta(delta);
        move->SetEnds(ends);
        if (then) static_cast<O_RulerMarkUndo*>(g->AddRecord(then))->SetMarkList(list);
        g->BindTarget(mark, nullptr, UNDO_MODE_RULER_MARKS);
        g->Execute();
        return g;
    }
    O_RulerMark* MarkAt(int32_t i) { return *list->At<O_RulerMark*>(i); }
    O_Array* list = nullptr;
};

TEST_F(RulerMarkUndoTest, ANewMarkIsAddedUndoneAndFreedWithTheGroup) {
    O_RulerMark* fresh = O_RulerMark::New();
    O_UndoGroup* g = Edit(fresh, 5 * FIXED_ONE, MARK_END_FIRST, UNDO_ADD_MARK);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(MarkAt(2), fresh);
    EXPECT_EQ(fresh->Position(), 5 * FIXED_ONE);
    g->Reverse();
    g->Execute();
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(fresh->Position(), 0);
    // The group now owns the mark: discarding it frees the mark (checked by
    // the sanitizers' leak check).
    DiscardUndoFor(this);
    EXPECT_EQ(CurrentUndoGroup(), nullptr);
}

TEST_F(RulerMarkUndoTest, AMarkDraggedOffComesBackAtTheEnd) {
    O_RulerMark* first = MarkAt(0);
    O_UndoGroup* g = Edit(first, FIXED_ONE, MARK_END_FIRST, UNDO_DELETE_MARK);
    ASSERT_EQ(list->Count(), 1);
    g->Reverse();
    g->Execute();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(MarkAt(1), first);
    EXPECT_EQ(first->Position(), 0);
    g->Reverse();
    g->Execute();
    EXPECT_EQ(list->Count(), 1);
    g->Reverse();
    g->Execute();  // back in the list, so the list frees it, not the group
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(RulerMarkUndoTest, DeletingAMarkThatIsNotListedTakesNothing) {
    O_RulerMark* stranger = O_RulerMark::New();
    Edit(stranger, FIXED_ONE, MARK_END_FIRST, UNDO_DELETE_MARK);
    EXPECT_EQ(list->Count(), 2);
    StopUndo();  // the record must not free a mark it never took
    stranger->Free();
}

TEST_F(RulerMarkUndoTest, MovesByEnd) {
    struct Case {
        uint8_t ends;
        Fixed first, second;
    } cases[] = {{MARK_END_FIRST, 2 * FIXED_ONE, 0},
                 {MARK_END_SECOND, 0, 2 * FIXED_ONE},
                 {MARK_END_BOTH, 2 * FIXED_ONE, 2 * FIXED_ONE},
                 {0, 0, 0},
                 {4, 0, 0}};
    for (const Case& c : cases) {
        O_RulerMark* m = MarkAt(0);
        m->SetPosition(0);
        m->SetEndPosition(0);
        O_UndoGroup* g = Edit(m, 2 * FIXED_ONE, c.ends, 0);
        EXPECT_EQ(m->Position(), c.first) << int(c.ends);
        EXPECT_EQ(m->EndPosition(), c.second) << int(c.ends);
        g->Reverse();
        g->Execute();
        EXPECT_EQ(m->Position(), 0);
        EXPECT_EQ(m->EndPosition(), 0);
    }
}

}  // namespace
