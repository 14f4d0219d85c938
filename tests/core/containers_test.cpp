/*
 * Exercises vectors, hashes, an optional-like value, tuples, a linked list and reference-counted
 * pointers. Plain containers are compared with expected contents. Owning ones hold objects whose
 * destructors raise a counter outside them, so a leak or an early delete shows up as a wrong
 * count. Most tests are sequences in which later expectations depend on the state left by earlier
 * lines, so the steps can't be reordered freely.
 */
#include "core/arcuptr.h"
#include "core/hash.h"
#include "core/linkedlist.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

using lyr::String;
using Ints = lyr::Vector<int>;

TEST(VectorTest, IndexAndValueOperations) {
    struct Case {
        const char* name;
        // The vector is passed by value, so an operation that changes it in place leaves the start
        // value of the row untouched.
        Ints (*op)(Ints);
        Ints start;
        Ints expected;
    };
    // An index equal to the size is the boundary: removeAt(3) on three elements does nothing,
    // while insert at 3 or 99 appends. In the chained row {1, 2, 3} becomes {0, 1, 2, 3},
    // removeAt(2) drops the 2, and removeAll(3) leaves {0, 1}.
    const Case cases[] = {
        {"removeAt past end", [](Ints v) { return v.removeAt(3); }, {1, 2, 3}, {1, 2, 3}},
        {"removeAt middle", [](Ints v) { return v.removeAt(1); }, {1, 2, 3}, {1, 3}},
        {"insert at size appends", [](Ints v) { return v.insert(9, 3); }, {1, 2, 3}, {1, 2, 3, 9}},
        {"insert far appends", [](Ints v) { return v.insert(9, 99); }, {1, 2, 3}, {1, 2, 3, 9}},
        {"insert at 0", [](Ints v) { return v.insert(9, 0); }, {1, 2, 3}, {9, 1, 2, 3}},
        {"insert at 1", [](Ints v) { return v.insert(9, 1); }, {1, 2, 3}, {1, 9, 2, 3}},
        {"removeAll", [](Ints v) { return v.removeAll(7); }, {7, 1, 7, 7, 2}, {1, 2}},
        {"removeFirst", [](Ints v) { return v.removeFirst(7); }, {7, 1, 7, 7, 2}, {1, 7, 7, 2}},
        {"removeFirst missing", [](Ints v) { return v.removeFirst(5); }, {1, 2}, {1, 2}},
        {"append vector", [](Ints v) { return v << Ints{4, 5}; }, {1}, {1, 4, 5}},
        {"append itself", [](Ints v) { return v << v; }, {1, 2}, {1, 2, 1, 2}},
        {"chained", [](Ints v) { return v.insert(0, 0).removeAt(2).removeAll(3); }, {1, 2, 3}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(c.start), c.expected);
    }
}

TEST(VectorTest, DeletesThroughABasePointerAndKeepsStandardInsert) {
    static_assert(std::has_virtual_destructor_v<lyr::Vector<int>>);
    std::unique_ptr<Ints> v = std::make_unique<Ints>(Ints{1, 2});
    v->std::vector<int>::insert(v->begin(), 0);
    // The unqualified call must still find the iterator-first form, although Vector also has an
    // insert that takes the value first and an index second.
    v->insert(v->end(), 3);
    EXPECT_EQ(*v, (Ints{0, 1, 2, 3}));
}

// The counter lives outside the object so that it can be read after the object is gone. The
// virtual destructor makes deletion through a Tracked pointer count in the derived counter too.
struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    virtual ~Tracked() { ++*deaths; }
    int* deaths;
};
struct DerivedTracked : Tracked {
    DerivedTracked(int* deaths, int* derivedDeaths) : Tracked(deaths), derivedDeaths(derivedDeaths) {}
    ~DerivedTracked() override { ++*derivedDeaths; }
    int* derivedDeaths;
};

TEST(PtrVectorTest, OwnsItsNonNullElements) {
    int deaths = 0, derivedDeaths = 0;
    // Declared outside the scope because the vector gives it up on removal, and the test has to
    // delete it at the end.
    Tracked* removed = new Tracked(&deaths);
    {
        lyr::PtrVector<Tracked> v;
        v.push_back(new Tracked(&deaths));
        v.push_back(nullptr);
        v.push_back(new DerivedTracked(&deaths, &derivedDeaths));
        v.push_back(removed);
        v.removeFirst(removed);  // removing does not delete
        EXPECT_EQ(deaths, 0);

        lyr::PtrVector<Tracked> moved(std::move(v));
        EXPECT_TRUE(v.empty());
        // The null entry counts towards the size even though there is nothing to delete for it.
        EXPECT_EQ(moved.size(), 3u);
    }
    // One plain and one derived object died with the vector that received them; the emptied source
    // deleted nothing a second time.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(derivedDeaths, 1);
    delete removed;
    static_assert(!std::is_copy_constructible_v<lyr::PtrVector<Tracked>>);
}

TEST(PtrVectorTest, MoveAssignmentDeletesTheOldElements) {
    int deaths = 0;
    lyr::PtrVector<Tracked> a, b;
    a.push_back(new Tracked(&deaths));
    b.push_back(new Tracked(&deaths));
    a = std::move(b);
    // Only the element that a held before died; the one from b is alive and now belongs to a.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a.size(), 1u);
}

TEST(UtilFreeTest, DeletesNonNullElementsAndLeavesTheVector) {
    int deaths = 0;
    lyr::Vector<Tracked*> v{new Tracked(&deaths), nullptr, new Tracked(&deaths)};
    // A plain Vector does not own what its pointers refer to, so they are deleted explicitly. The
    // entries stay in place, and their old targets must not be used afterwards.
    lyr::util::free(v);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(v.size(), 3u);
}

TEST(HashTest, MissingKeyGivesTheDefaultWithoutInserting) {
    lyr::Hash<String, int> h;
    // Unlike operator[] of the standard maps, this lookup adds no entry, so the hash is still
    // empty below.
    EXPECT_EQ(h["anything"], 0);
    EXPECT_TRUE(h.empty());
    EXPECT_FALSE(h.contains("anything"));

    lyr::Hash<int, Tracked*> pointers;
    EXPECT_EQ(pointers[5], nullptr);
    lyr::Hash<int, String> strings;
    EXPECT_EQ(strings[1], "");
    EXPECT_EQ(strings.size(), 0u);

    // The lookup is read-only: entries come only from insert.
    static_assert(!std::is_assignable_v<decltype(h[String("k")]), int>);
    static_assert(std::is_same_v<decltype(h[String("k")]), const int&>);
}

TEST(HashTest, InsertReplacesAndOperationsHaveStandardMeanings) {
    lyr::Hash<String, int> h;
    h.insert("a", 1).insert("a", 2).insert("b", 3);
    EXPECT_EQ(h.size(), 2u);
    EXPECT_EQ(h["a"], 2);

    auto it = h.find("b");
    ASSERT_NE(it, h.end());
    // Iterators from find give write access to the stored value, which is how an entry can change
    // without another insert.
    it->second = 4;
    EXPECT_EQ(h["b"], 4);
    EXPECT_EQ(h.find("zz"), h.end());

    int sum = 0;
    for (const auto& [key, value] : h) sum += value;
    // "a" holds 2 after its replacement and "b" holds 4 after the write through the iterator.
    EXPECT_EQ(sum, 6);

    const lyr::Hash<String, int> copy = h;
    EXPECT_EQ(h.erase("a"), 1u);
    EXPECT_EQ(h.erase("a"), 0u);
    EXPECT_FALSE(h.contains("a"));
    // The copy has its own entries, so erasing "a" from the original does not reach it.
    EXPECT_EQ(copy["a"], 2);

    h.setDefaultValue(-1);
    // The default value travels with the copy; it is not tied to the hash it was set on.
    const lyr::Hash<String, int> withDefault = h;
    EXPECT_EQ(withDefault["missing"], -1);
    h.clear();
    EXPECT_TRUE(h.empty());
}

TEST(PtrHashTest, OwnsItsValues) {
    int deaths = 0;
    {
        lyr::PtrHash<String, Tracked> h;
        Tracked* first = new Tracked(&deaths);
        h.insert("a", first);
        // Replacing normally deletes the old value, so without a check for the same pointer the
        // hash would keep one that it had just deleted.
        h.insert("a", first);  // same value: kept
        EXPECT_EQ(deaths, 0);
        h.insert("a", new Tracked(&deaths));  // replaced value is deleted
        EXPECT_EQ(deaths, 1);
        h.insert("b", new Tracked(&deaths));
        h.insert("c", nullptr);
        // A missing key and a stored null both read as nullptr; contains is what tells them apart.
        EXPECT_EQ(h["missing"], nullptr);
        EXPECT_TRUE(h.contains("c"));

        // take hands ownership to the caller without deleting, so the count stays at 1, whereas
        // erase below deletes the value.
        std::unique_ptr<Tracked> taken(h.take("b"));
        EXPECT_FALSE(h.contains("b"));
        EXPECT_EQ(deaths, 1);

        EXPECT_EQ(h.erase("a"), 1u);
        EXPECT_EQ(deaths, 2);
        h.insert("d", new Tracked(&deaths));

        lyr::PtrHash<String, Tracked> moved(std::move(h));
        EXPECT_TRUE(h.empty());
        // "c" with its null value and "d" are left: "b" was taken and "a" erased.
        EXPECT_EQ(moved.size(), 2u);
    }
    EXPECT_EQ(deaths, 4);  // "d" with the hash, "b" with the unique_ptr
    static_assert(!std::is_copy_constructible_v<lyr::PtrHash<String, Tracked>>);
}

TEST(MaybeTest, ValueFlagAndOutsideObject) {
    lyr::Maybe<int> fresh;
    EXPECT_FALSE(fresh.exists());
    // value() on an unset Maybe gives a default instead of failing, so a result of 0 does not
    // prove that a value exists; ask exists() or use valueOr.
    EXPECT_EQ(fresh.value(), 0);
    EXPECT_EQ(fresh.reference(), nullptr);
    EXPECT_EQ(fresh.valueOr(7), 7);

    lyr::Maybe<int> set;
    set.setValue(3);
    EXPECT_TRUE(set.exists());
    EXPECT_TRUE(static_cast<bool>(set));
    EXPECT_EQ(set.value(), 3);

    int outside = 1;
    lyr::Maybe<int> bound;
    bound.setReference(&outside);
    EXPECT_TRUE(bound.exists());
    // While an outside object is bound, setValue writes to that object rather than to storage of
    // its own.
    bound.setValue(9);
    EXPECT_EQ(outside, 9);
    EXPECT_EQ(bound.value(), 9);
    const lyr::Maybe<int> copy = bound;
    // A copy shares the binding, so the outside object has to outlive the copy as well.
    EXPECT_EQ(copy.reference(), &outside);

    bound.clear();
    EXPECT_FALSE(bound.exists());
    bound.setReference(nullptr);
    EXPECT_FALSE(bound.exists());

    const lyr::Maybe<String> implicitValue = String("x");
    EXPECT_TRUE(implicitValue.exists());
    EXPECT_EQ(implicitValue.value(), "x");
}

TEST(TuplesTest, AggregatesByPosition) {
    lyr::Pair<int, String> p{1, "a"};
    p.second = "b";
    EXPECT_EQ(p, (lyr::Pair<int, String>{1, "b"}));

    // The empty braces matter: they zero the numbers, which a plain declaration would leave
    // indeterminate.
    lyr::Triplet<int, double, char> t{};
    EXPECT_EQ(t.first, 0);
    t.third = 'c';
    EXPECT_EQ(t, (lyr::Triplet<int, double, char>{0, 0.0, 'c'}));

    const lyr::Quadruplet<int, int, int, int> q{1, 2, 3, 4};
    lyr::Quadruplet<int, int, int, int> copy = q;
    copy.fourth = 5;
    EXPECT_EQ(q.fourth, 4);
    EXPECT_NE(copy, q);
}

TEST(LinkedListTest, AddLookupAndPop) {
    lyr::LinkedList<String> list;
    list.add("a").add("b").add("c");
    EXPECT_EQ(list.count(), 3);
    // Adding moves the cache to the new last node, index 2 after three additions.
    EXPECT_EQ(list.cachedIndex(), 2);

    auto* middle = list.getNode(1);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(*middle->value, "b");
    EXPECT_EQ(list.cachedNode(), middle);
    EXPECT_EQ(middle->previous, list.first());
    EXPECT_EQ(middle->next, list.last());
    EXPECT_EQ(list.getNode(3), nullptr);
    EXPECT_EQ(list.getNode(-1), nullptr);

    EXPECT_EQ(list.popFront(), "a");
    EXPECT_EQ(list.first(), middle);
    EXPECT_EQ(middle->previous, nullptr);
    EXPECT_EQ(list.count(), 2);
    // The two failed lookups left the cache alone, and popping the front keeps the node but lowers
    // its index from 1 to 0, because every position shifts down.
    EXPECT_EQ(list.cachedNode(), middle);
    EXPECT_EQ(list.cachedIndex(), 0);

    EXPECT_EQ(list.popFront(), "b");
    EXPECT_EQ(list.popFront(), "c");
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.popFront(), "");  // empty list
}

TEST(LinkedListTest, LookupFromEveryStartReachesTheSameNode) {
    lyr::LinkedList<int> list;
    for (int i = 0; i < 10; ++i) list.add(i);
    // Visit in an order that starts walks from the first, last and cached node, both ways.
    const int32_t order[] = {0, 9, 5, 6, 4, 1, 8, 2, 7, 3};
    for (int32_t index : order) {
        SCOPED_TRACE(index);
        ASSERT_NE(list.getNode(index), nullptr);
        EXPECT_EQ(*list.getNode(index)->value, index);
        // Each lookup moves the cache to its result, so the request for 6 that follows 5 finds it
        // one step away.
        EXPECT_EQ(list.cachedIndex(), index);
    }
}

TEST(LinkedListTest, MakeClearResetsEveryField) {
    lyr::LinkedList<int> list;
    list.makeClear();
    EXPECT_EQ(list.count(), 0);
    list.add(1).add(2);
    list.makeClear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.last(), nullptr);
    EXPECT_EQ(list.cachedNode(), nullptr);
    EXPECT_EQ(list.cachedIndex(), 0);
}

struct Counted : lyr::RefCountable {
    explicit Counted(int* deaths = nullptr) : deaths(deaths) {}
    ~Counted() override {
        // The counter is optional because ARCUPtr can create the object through its default
        // constructor.
        if (deaths) ++*deaths;
    }
    int* deaths;
};

TEST(ARCUPtrTest, HoldsOneReference) {
    Counted* shared = nullptr;
    {
        // A default-constructed ARCUPtr creates its own object instead of holding null, and owns
        // the one reference to it.
        lyr::ARCUPtr<Counted> ptr;
        shared = ptr.get();
        EXPECT_EQ(shared->refsCount(), 1);
        // Raises the count to 2, so the end of the scope brings it back to 1 and the object
        // survives.
        shared->addRef();
    }
    EXPECT_EQ(shared->refsCount(), 1);  // alive: somebody else holds a reference
    int deaths = 0;
    shared->deaths = &deaths;
    shared->delRef();
    EXPECT_EQ(deaths, 1);

    {
        lyr::ARCUPtr<Counted> owned(new Counted(&deaths));
    }
    EXPECT_EQ(deaths, 2);
}

TEST(UtilClearReferencedTest, ReleasesEveryElementAndEmpties) {
    int deaths = 0;
    Counted* kept = new Counted(&deaths);
    // A new object starts with no references: two are added here and the clearing releases one,
    // which leaves 1. The other object gets a single reference and dies.
    kept->addRef();
    kept->addRef();
    Counted* dropped = new Counted(&deaths);
    dropped->addRef();
    lyr::Vector<Counted*> v{kept, dropped};
    lyr::util::clear_referenced(v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->refsCount(), 1);
    kept->delRef();
    EXPECT_EQ(deaths, 2);
}

}  // namespace
