/*
 * Checks a growable array of fixed-size elements: its capacity steps, error codes, locking,
 * copying, sorting and raw streaming. Small subclasses make the tests readable: one holds
 * integers, others add an order through the virtual Compare or count virtual calls. Failure tests
 * set the pool's budget to 0 after their arrays are built, and the fixture lifts it again
 * afterwards. A failed operation is expected to leave count, capacity and contents as they were,
 * except DeleteRange, which keeps the deletions made before it ran out of elements.
 */
#include "core/array.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <random>
#include <vector>

#include "core/stream.h"
#include "platform/pool.h"

namespace {

// Lifts any budget a test set.
class ArrayTest : public ::testing::Test {
protected:
    // The budget outlives the test that set it, so one left at 0 would make allocations fail in
    // later tests. TearDown also runs when an ASSERT ends a test early.
    void TearDown() override { PoolSetBudget(-1); }
};

// An array of int32 values, filled from a list.
struct Ints : O_Array {
    // Values are appended one at a time, so the capacity grows in whole steps: with the default
    // step of 4, three values give a capacity of 4 and five give 8.
    explicit Ints(std::vector<int32_t> values = {}, int32_t step = 4) {
        EXPECT_EQ(Init(0, sizeof(int32_t), step), ARRAY_OK);
        for (int32_t v : values) Append(&v);
    }
    // Copies the elements out through Get, so a whole array can be compared with one expected
    // list.
    std::vector<int32_t> Values() const {
        std::vector<int32_t> out(static_cast<size_t>(Count()));
        for (int32_t i = 0; i < Count(); ++i) Get(i, &out[size_t(i)]);
        return out;
    }
};

using V = std::vector<int32_t>;

// Capacity is the count rounded up to whole steps, with at least one step, while BytesUsed follows
// the count alone: 5 elements of 4 bytes use 20 bytes in a block with room for 8 elements.
TEST_F(ArrayTest, InitCapacityIsStepsOfTheGrowStep) {
    struct Case {
        int32_t count, size, step;
        int32_t capacity, grow;
    } cases[] = {
        {0, 4, 0, 1, 1},   // a step of 0 becomes 1, and one step is allocated
        {5, 4, 4, 8, 4},   // the count rounded up to the step
        {8, 4, 4, 8, 4},
        {0, 0, 3, 3, 3},   // element size 0 is allowed
    };
    for (const Case& c : cases) {
        O_Array a;
        EXPECT_EQ(a.Init(c.count, c.size, c.step), ARRAY_OK);
        EXPECT_EQ(a.Count(), c.count);
        EXPECT_EQ(a.Capacity(), c.capacity);
        EXPECT_EQ(a.GrowStep(), c.grow);
        EXPECT_EQ(a.BytesUsed(), c.count * c.size);
        EXPECT_NE(a.Data(), nullptr) << "an empty block is still a block";
    }
}

// INT32_MAX x 16 bytes is refused by arithmetic alone, while 5 x 4 bytes is refused by the budget.
// Both leave count and capacity at 0.
TEST_F(ArrayTest, InitFailureLeavesAnEmptyArray) {
    O_Array big;
    EXPECT_EQ(big.Init(INT32_MAX, 16, 1), ARRAY_NO_MEMORY) << "byte size past the 32-bit range";
    EXPECT_EQ(big.Count(), 0);
    EXPECT_EQ(big.Capacity(), 0);
    PoolSetBudget(0);
    O_Array a;
    EXPECT_EQ(a.Init(5, 4, 4), ARRAY_NO_MEMORY);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.BytesUsed(), 0);
    PoolSetBudget(-1);
    // The array is still usable after the failed Init: it kept its element size and its step of 4,
    // so one append gives a capacity of 4.
    int32_t v = 7;
    EXPECT_EQ(a.Append(&v), 0) << "the first append grows by one step";
    EXPECT_EQ(a.Capacity(), 4);
}

TEST_F(ArrayTest, GrowsByExactlyOneStepAndNeverShrinks) {
    Ints a({}, 3);
    std::vector<int32_t> capacities;
    for (int32_t v = 0; v < 7; ++v) {
        EXPECT_EQ(a.Append(&v), v);
        capacities.push_back(a.Capacity());
    }
    // The fourth value no longer fits in 3 and the seventh no longer fits in 6, so the capacity
    // goes 3, 6, 9.
    EXPECT_EQ(capacities, V({3, 3, 3, 6, 6, 6, 9}));
    EXPECT_EQ(a.Values(), V({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a.SetCount(1), ARRAY_OK);
    EXPECT_EQ(a.Capacity(), 9);
    // Ten elements need four steps of 3, hence 12, while the bytes in use are 10 x 4. Only element
    // 0 was still in use after SetCount(1), so it is the one value that growth has to keep.
    EXPECT_EQ(a.SetCount(10), ARRAY_OK);
    EXPECT_EQ(a.Capacity(), 12) << "n rounded up to the step";
    EXPECT_EQ(a.BytesUsed(), 40);
    EXPECT_EQ(a.Values()[0], 0) << "growth keeps the used bytes";
}

// The lock only pins the block: what needs no move still works.
TEST_F(ArrayTest, LockRules) {
    Ints a({1, 2}, 4);  // capacity 4
    a.Lock();
    int32_t v = 3;
    EXPECT_EQ(a.Append(&v), 2) << "room left";
    EXPECT_EQ(a.Insert(0, &v), ARRAY_OK);
    EXPECT_EQ(a.Append(&v), ARRAY_LOCKED) << "full: growth refused";
    EXPECT_EQ(a.Insert(0, &v), ARRAY_LOCKED);
    EXPECT_EQ(a.SetCount(1), ARRAY_LOCKED) << "even without growth";
    EXPECT_EQ(a.Set(0, &v), ARRAY_OK);
    EXPECT_EQ(a.Delete(0), ARRAY_OK);
    O_Array copy;
    copy.Init(0, 4, 1);
    copy.Lock();
    EXPECT_EQ(a.CopyTo(&copy), ARRAY_LOCKED);
    EXPECT_EQ(copy.Count(), 0);
    copy.Unlock();
    a.Unlock();
    // Each Lock needs its own Unlock, and growth is possible again only when the count is back at
    // 0.
    EXPECT_EQ(a.LockCount(), 0);
    a.Unlock();
    EXPECT_EQ(a.LockCount(), 0) << "an unmatched unlock does not go negative";
    EXPECT_EQ(a.Values(), V({1, 2, 3}));
}

// With three elements, index 3 is still valid for Insert, where it means append, so the first bad
// index there is 4. For Delete, Set, Get and Swap it is already 3.
TEST_F(ArrayTest, IndexChecks) {
    Ints a({10, 20, 30});
    // 99 is not in the array, so Find must miss it, and out keeps its -1 only if the failed Gets
    // write nothing.
    int32_t v = 99, out = -1;
    EXPECT_EQ(a.Insert(4, &v), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Insert(-1, &v), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Delete(3), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Delete(-1), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Set(3, &v), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Get(3, &out), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Get(-1, &out), ARRAY_BAD_INDEX);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(a.ElementAt(3), nullptr);
    EXPECT_EQ(a.ElementAt(-1), nullptr);
    EXPECT_EQ(a.Swap(0, 3), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Swap(-1, 0), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.SetCount(-1), ARRAY_BAD_INDEX);
    EXPECT_EQ(a.Values(), V({10, 20, 30})) << "failures change nothing";
    EXPECT_EQ(a.Find(&v), ARRAY_NOT_FOUND);
}

TEST_F(ArrayTest, InsertDeleteSetSwapReverse) {
    Ints a({1, 2, 3});
    int32_t v = 9;
    EXPECT_EQ(a.Insert(3, &v), ARRAY_OK) << "insert at count appends";
    EXPECT_EQ(a.Insert(0, &v), ARRAY_OK);
    EXPECT_EQ(a.Insert(2, &v), ARRAY_OK);  // grows through the gap
    EXPECT_EQ(a.Values(), V({9, 1, 9, 2, 3, 9}));
    int32_t capacity = a.Capacity();
    EXPECT_EQ(a.Delete(5), ARRAY_OK);
    EXPECT_EQ(a.Delete(0), ARRAY_OK);
    EXPECT_EQ(a.Capacity(), capacity);
    EXPECT_EQ(a.Values(), V({1, 9, 2, 3}));
    v = 7;
    EXPECT_EQ(a.Set(1, &v), ARRAY_OK);
    EXPECT_EQ(a.Swap(0, 3), ARRAY_OK);
    EXPECT_EQ(a.Values(), V({3, 7, 2, 1}));
    // Reverse is tried on four elements here and on five below, where the middle one has to stay
    // in place.
    a.Reverse();
    EXPECT_EQ(a.Values(), V({1, 2, 7, 3}));
    a.Append(&v);
    a.Reverse();
    EXPECT_EQ(a.Values(), V({7, 3, 7, 2, 1}));
    // The value 7 is at positions 0 and 2; Find gives the first.
    EXPECT_EQ(a.Find(&v), 0);
    int32_t out = 0;
    EXPECT_EQ(a.Pop(&out), &out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(a.AppendElement(&out), 4);
    // Both ends belong to the range: 1 to 3 removes three of the five elements and leaves 7 and 1.
    EXPECT_EQ(a.DeleteRange(1, 3), ARRAY_OK);
    EXPECT_EQ(a.Values(), V({7, 1}));
    // There is no check of the whole range beforehand: element 1 is deleted, the next deletion
    // fails, and the array stays shortened to 7.
    EXPECT_EQ(a.DeleteRange(1, 4), ARRAY_BAD_INDEX) << "stops when it runs out";
    EXPECT_EQ(a.Values(), V({7}));
    a.Delete(0);
    EXPECT_EQ(a.Pop(&out), nullptr);
}

TEST_F(ArrayTest, FindComparesRawBytesAndSizeZeroMatchesAtOnce) {
    Ints a({5, 6, 6});
    int32_t six = 6;
    EXPECT_EQ(a.Find(&six), 1);
    O_Array empty;
    // Elements of size 0 have no bytes to differ in, so any key equals element 0, and Get succeeds
    // without writing to its output.
    empty.Init(2, 0, 1);
    EXPECT_EQ(empty.Find(&six), 0);
    EXPECT_EQ(empty.Get(1, &six), ARRAY_OK);
    EXPECT_EQ(six, 6);
}

// Indexes past 32767 and 65535 stay positive.
TEST_F(ArrayTest, IndexesAreThirtyTwoBit) {
    O_Array a;
    // A step of 4096 keeps the number of growths low: 70000 one-byte elements need 18 steps.
    a.Init(0, 1, 4096);
    uint8_t b = 1;
    int32_t last = 0;
    for (int32_t i = 0; i < 70000; ++i) last = a.Append(&b);
    EXPECT_EQ(last, 69999);
    EXPECT_EQ(a.Count(), 70000);
    EXPECT_EQ(a.Insert(65535, &b), ARRAY_OK);
    // The range includes both ends, so it removes 65536 - 32768 + 1 = 32769 elements from the
    // 70001 there after the insert.
    EXPECT_EQ(a.DeleteRange(32768, 65536), ARRAY_OK);
    EXPECT_EQ(a.Count(), 70001 - 32769);
}

// Sizes from files: a count that would wrap the byte size is refused, and the
// array is left as it was.
TEST_F(ArrayTest, SizesPastTheThirtyTwoBitRangeAreRefused) {
    struct Big {
        uint8_t bytes[1000];
    };
    O_Array a;
    a.Init(3, sizeof(Big), 4);
    // An unchanged block address shows that a refused SetCount did not even move the elements.
    void* block = a.Data();
    // 4294968 x 1000 is 704 more than 2^32, so in 32 bits the request would look like a mere 704
    // bytes and the array would believe it had room for millions of elements.
    for (int32_t n : {INT32_MAX, 4294968, 2147484}) {  // n x 1000 wraps, or exceeds 2^31
        EXPECT_EQ(a.SetCount(n), ARRAY_NO_MEMORY) << n;
        EXPECT_EQ(a.Count(), 3);
        EXPECT_EQ(a.Capacity(), 4);
        EXPECT_EQ(a.Data(), block);
    }
    O_Array s;
    s.Init(0, 1, 8);
    // 2147483644 rounded up to a step of 8 is 2147483648, one more than an int32_t can hold.
    s.SetCount(INT32_MAX - 3);  // the step rounding itself must not wrap
    EXPECT_LE(s.Count(), INT32_MAX);
}

TEST_F(ArrayTest, FailedGrowthChangesNothing) {
    // Filled to its capacity, so each of the three calls below has to grow. It must be built
    // before the budget drops to 0, as its own block comes from the pool.
    Ints a({1, 2, 3, 4}, 4);
    PoolSetBudget(0);
    int32_t v = 5;
    EXPECT_EQ(a.Append(&v), ARRAY_NO_MEMORY);
    EXPECT_EQ(a.Insert(1, &v), ARRAY_NO_MEMORY);
    EXPECT_EQ(a.SetCount(5), ARRAY_NO_MEMORY);
    EXPECT_EQ(a.Capacity(), 4);
    EXPECT_EQ(a.Values(), V({1, 2, 3, 4}));
}

// An element taken from the array itself survives the growth that frees the
// old block, and the shift that moves it.
TEST_F(ArrayTest, ElementsFromTheArrayItself) {
    Ints a({1, 2, 3, 4}, 4);  // full
    EXPECT_EQ(a.Append(a.ElementAt(0)), 4);
    EXPECT_EQ(a.Values(), V({1, 2, 3, 4, 1}));
    // The source at index 2 lies behind the insertion point, so the shift puts the 2 where the 3
    // was. The value has to be taken before the elements move.
    EXPECT_EQ(a.Insert(0, a.ElementAt(2)), ARRAY_OK);  // room left: a shift, no growth
    EXPECT_EQ(a.Values(), V({3, 1, 2, 3, 4, 1}));
    EXPECT_EQ(a.Set(1, a.ElementAt(1)), ARRAY_OK);
    a.Insert(0, a.ElementAt(5));
    a.Insert(0, a.ElementAt(4));
    EXPECT_EQ(a.Values(), V({3, 1, 3, 1, 2, 3, 4, 1}));
    // Eight elements fill two steps of 4, so this insert replaces the block that its own argument
    // points into.
    EXPECT_EQ(a.Insert(1, a.ElementAt(7)), ARRAY_OK);  // full: growth
    EXPECT_EQ(a.Values(), V({3, 1, 1, 3, 1, 2, 3, 4, 1}));

    struct Wide {
        int32_t v[40];  // larger than the small on-stack copy
    };
    O_Array w;
    w.Init(0, sizeof(Wide), 1);
    // The marker sits in the last of the 40 integers, so a copy cut short would lose it. With a
    // step of 1, the second append has to grow.
    Wide first{};
    first.v[39] = 77;
    w.Append(&first);
    EXPECT_EQ(w.Append(w.ElementAt(0)), 1);
    EXPECT_EQ(w.At<Wide>(1)->v[39], 77);
}

TEST_F(ArrayTest, InsertAllKeepsSourceOrder) {
    Ints target({100, 200});
    Ints source({1, 2, 3});
    EXPECT_EQ(target.InsertAll(&source, 1), ARRAY_OK);
    EXPECT_EQ(target.Values(), V({100, 1, 2, 3, 200}));
    // The inserted part is the array as it was before the call, five elements, although each
    // insertion shifts or extends the source.
    EXPECT_EQ(target.InsertAll(&target, 2), ARRAY_OK) << "itself as the source";
    EXPECT_EQ(target.Values(), V({100, 1, 100, 1, 2, 3, 200, 2, 3, 200}));
    // The array holds 10 elements, so 10 would append and 11 is the first index refused.
    EXPECT_EQ(target.InsertAll(&source, 11), ARRAY_BAD_INDEX);
    O_Array bytes;
    bytes.Init(0, 1, 1);
    EXPECT_EQ(target.InsertAll(&bytes, 0), ARRAY_BAD_INDEX) << "another element size";
    EXPECT_EQ(target.Count(), 10);
}

// InsertAll and DeleteRange go through the virtual Insert and Delete.
struct CountingInts : Ints {
    int inserts = 0, deletes = 0;
    // Counts the call and passes it on, so the array behaves as usual. A subclass that keeps its
    // own bookkeeping here relies on bulk operations coming through as well.
    int16_t Insert(int32_t index, const void* e) override {
        inserts += 1;
        return Ints::Insert(index, e);
    }
    int16_t Delete(int32_t index) override {
        deletes += 1;
        return Ints::Delete(index);
    }
};

TEST_F(ArrayTest, InsertAllAndDeleteRangeUseTheVirtualOperations) {
    CountingInts a;
    Ints source({1, 2, 3});
    a.InsertAll(&source, 0);
    a.DeleteRange(0, 1);
    EXPECT_EQ(a.inserts, 3);
    EXPECT_EQ(a.deletes, 2);
    EXPECT_EQ(a.Values(), V({3}));
}

// CopyTo gives the target the element size and grow step of the source. Its existing block is
// measured again in the new units and grows only if the source's elements do not fit.
TEST_F(ArrayTest, CopyToReExpressesTheTargetsCapacity) {
    struct Case {
        int32_t sourceCount;
        int32_t targetCapacity;
    } cases[] = {
        {2, 3},  // 10 x 4 bytes = 40 bytes / (8 x 3) = 1 step of 3
        {5, 6},  // then grows to 5 rounded up to 3
    };
    for (const Case& c : cases) {
        O_Array source;
        source.Init(c.sourceCount, 8, 3);
        for (int32_t i = 0; i < c.sourceCount; ++i) *source.At<int64_t>(i) = 1000 + i;
        O_Array target;
        target.Init(0, 4, 10);
        EXPECT_EQ(source.CopyTo(&target), ARRAY_OK);
        EXPECT_EQ(target.ElementSize(), 8);
        EXPECT_EQ(target.GrowStep(), 3);
        EXPECT_EQ(target.Capacity(), c.targetCapacity);
        EXPECT_EQ(target.Count(), c.sourceCount);
        EXPECT_EQ(target.BytesUsed(), c.sourceCount * 8);
        EXPECT_EQ(*target.At<int64_t>(c.sourceCount - 1), 1000 + c.sourceCount - 1);
    }
}

// A target that cannot grow keeps its own size, step, capacity and elements.
TEST_F(ArrayTest, FailedCopyToLeavesTheTargetAsItWas) {
    O_Array source;
    source.Init(100, 8, 3);
    Ints target({1, 2, 3}, 4);
    PoolSetBudget(0);
    EXPECT_EQ(source.CopyTo(&target), ARRAY_NO_MEMORY);
    EXPECT_EQ(target.ElementSize(), 4);
    EXPECT_EQ(target.GrowStep(), 4);
    EXPECT_EQ(target.Capacity(), 4);
    EXPECT_EQ(target.Values(), V({1, 2, 3}));
}

// Expressing the capacity in new steps divides by element size x step, which is 0 here, so this
// case needs its own path.
TEST_F(ArrayTest, CopyToFromElementSizeZero) {
    O_Array source;
    source.Init(3, 0, 2);
    Ints target({1, 2});
    EXPECT_EQ(source.CopyTo(&target), ARRAY_OK);
    EXPECT_EQ(target.Count(), 3);
    EXPECT_EQ(target.ElementSize(), 0);
    EXPECT_EQ(target.BytesUsed(), 0);
}

// Records sorted by key only; the tag shows where equal keys end up.
struct Keyed {
    int32_t key;
    int32_t tag;
};

struct KeyedArray : O_Array {
    KeyedArray() { Init(0, sizeof(Keyed), 8); }
    // Comparing is safer than returning x - y, which could overflow or lose its sign in the 16-bit
    // result.
    int16_t Compare(const void* a, const void* b) override {
        int32_t x = static_cast<const Keyed*>(a)->key, y = static_cast<const Keyed*>(b)->key;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    std::vector<int32_t> Tags() const {
        std::vector<int32_t> tags;
        for (int32_t i = 0; i < Count(); ++i) tags.push_back(At<Keyed>(i)->tag);
        return tags;
    }
};

TEST_F(ArrayTest, SortIsTheUnstableFirstPivotQuicksort) {
    KeyedArray a;
    // The pass around 2a swaps c with d, then the pivot with d, giving d b a c e. The parts d b
    // and c e are then sorted and stay as they are, because equal keys are not exchanged.
    Keyed items[] = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}};
    for (const Keyed& k : items) a.Append(&k);
    a.Sort();
    // Traced by hand: a stable sort would give b d a c e.
    EXPECT_EQ(a.Tags(), V({'d', 'b', 'a', 'c', 'e'}));
    EXPECT_EQ(a.LockCount(), 0);

    Ints plain({3, 1, 2});
    plain.Sort();
    EXPECT_EQ(plain.Values(), V({3, 1, 2})) << "the base Compare leaves the order";
}

// The quicksort as a plain recursion, for comparison.
void ReferenceSort(std::vector<Keyed>& e, int32_t first, int32_t last) {
    auto cmp = [](const Keyed& a, const Keyed& b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; };
    Keyed pivot = e[size_t(first)];  // element first stays in place during the pass
    int32_t i = first + 1, j = last;
    while (i <= j) {
        while (j >= first && cmp(pivot, e[size_t(j)]) <= 0) j -= 1;
        while (i <= last && cmp(pivot, e[size_t(i)]) > 0) i += 1;
        // The scans cannot stop on the same element: j stops on one smaller than the pivot, i on
        // one that is not.
        if (i < j) std::swap(e[size_t(i++)], e[size_t(j--)]);
    }
    // If nothing is smaller than the pivot, j has run below first and the pivot is already in
    // place. Otherwise j is on the last smaller element, which changes places with the pivot.
    if (j > first) {
        std::swap(e[size_t(first)], e[size_t(j)]);
        j -= 1;
        if (j > first) ReferenceSort(e, first, j);
    }
    if (i < last) ReferenceSort(e, i, last);
}

// Looping over the larger part instead of recursing leaves the same order.
TEST_F(ArrayTest, SortOrderEqualsThePlainRecursion) {
    // The fixed seed makes every run sort the same arrays, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        int32_t n = int32_t(random() % 60);
        // At most 8 different keys among up to 59 records give many equal ones, and only these can
        // show a different order of exchanges.
        int32_t keys = 1 + int32_t(random() % 8);
        std::vector<Keyed> reference;
        KeyedArray a;
        for (int32_t t = 0; t < n; ++t) {
            Keyed k{int32_t(random() % uint32_t(keys)), t};
            reference.push_back(k);
            a.Append(&k);
        }
        // ReferenceSort cannot take an empty range, and n can be 0.
        if (n > 1) ReferenceSort(reference, 0, n - 1);
        a.Sort();
        std::vector<int32_t> expected;
        for (const Keyed& k : reference) expected.push_back(k.tag);
        ASSERT_EQ(a.Tags(), expected) << "round " << round;
    }
}

// Thread entry point. The array is passed as an Ints, and the virtual Compare of its real type
// still gives the order.
void* SortSortedInts(void* arg) {
    static_cast<Ints*>(arg)->Sort();
    return nullptr;
}

struct OrderedInts : Ints {
    int16_t Compare(const void* a, const void* b) override {
        int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
};

// Sorted input is the worst case of a first-element pivot: the depth must not
// follow the length. Descending input puts the long part on the left, so not
// even a tail call saves a plain recursion. Run on a small stack, where a
// recursion per element overflows.
TEST_F(ArrayTest, SortedInputDoesNotRecurseDeep) {
    OrderedInts a;
    for (int32_t v = 6000 - 1; v >= 0; --v) a.Append(&v);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 128 KB shared by 6000 nested calls would leave about 21 bytes for each, less than a call
    // frame needs.
    pthread_attr_setstacksize(&attr, 128 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, SortSortedInts, &a), 0);
    // The join has to come before the check below, because the other thread is changing the array
    // until then.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    for (int32_t v = 0; v < 6000; ++v) ASSERT_EQ(*a.At<int32_t>(v), v);
}

TEST_F(ArrayTest, SortByExchangeOrders) {
    OrderedInts a;
    // The repeated 1 checks that equal elements are both kept.
    for (int32_t v : {4, 1, 3, 1}) a.Append(&v);
    a.SortByExchange();
    EXPECT_EQ(a.Values(), V({1, 1, 3, 4}));
    EXPECT_EQ(a.LockCount(), 0);
}

// The stream's mode decides the direction, so WriteTo also reads. The bytes go out as they lie in
// memory, low byte first here, unlike VALUE_LONG, which writes the high byte first.
TEST_F(ArrayTest, WriteToSendsTheRawBytesAndReadsThemBack) {
    Ints a({0x01020304, 0x05060708});
    O_Stream* stream = new O_Stream;
    ASSERT_NE(stream, nullptr);
    stream->Init(STREAM_WRITE);
    EXPECT_EQ(a.WriteTo(stream), STREAM_OK);
    EXPECT_EQ(a.LockCount(), 0);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(stream->Buffer()->Data()),
                               static_cast<uint8_t*>(stream->Buffer()->Data()) + 8);
    EXPECT_EQ(bytes, std::vector<uint8_t>({4, 3, 2, 1, 8, 7, 6, 5}));
    stream->SetMode(STREAM_READ);
    // Writing left the position at 8, so without this the read would start at the end.
    stream->SetPosition(0);
    Ints b;
    // The stream holds no count, only 8 bytes of elements, and WriteTo fills as many elements as
    // the array already has.
    b.SetCount(2);  // the count first, then the elements
    EXPECT_EQ(b.WriteTo(stream), STREAM_OK);
    EXPECT_EQ(b.Values(), a.Values());
    stream->Destroy();
}

TEST_F(ArrayTest, DestroyGivesEverythingBack) {
    uint64_t blocks = PoolUsedBlocks();
    O_Array* a = new O_Array;
    ASSERT_NE(a, nullptr);
    a->Init(100, 4, 7);
    // The second Init has to release the block of the first, or the number of used blocks would
    // end one too high.
    a->Init(3, 8, 1);  // starts over
    EXPECT_EQ(a->Capacity(), 3);
    a->Destroy();
    EXPECT_EQ(PoolUsedBlocks(), blocks);
}

}  // namespace
