/*
 * Tests the reference count kept inside RefCountable objects and the Ref pointer that owns one of
 * those references. Tracked objects raise a counter belonging to the test when they are destroyed,
 * so each test can check the count and the actual deletion separately.
 */
#include "core/refcountable.h"

#include <gtest/gtest.h>

namespace
{

// Records its own destruction so tests can see when (and how often) delete happened.
class Tracked : public lyr::RefCountable
{
public:
    explicit Tracked(int* deletions) : m_deletions(deletions) {}
    ~Tracked() override { ++*m_deletions; }

private:
    // Borrowed from the test and written by the destructor, so the counter must outlive the
    // object.
    int* m_deletions;
};

// Gives the Ref test a more derived type to convert to a Ref of the base.
class Derived : public Tracked
{
public:
    using Tracked::Tracked;
};

TEST(RefCountable, CountsAndDeletesAtExactlyZero)
{
    int deletions = 0;
    auto* object = new Tracked(&deletions);
    EXPECT_EQ(object->refsCount(), 0);
    object->addRef();
    object->addRef();
    EXPECT_EQ(object->refsCount(), 2);
    object->delRef();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->refsCount(), 1);
    object->delRef();
    EXPECT_EQ(deletions, 1);
}

TEST(RefCountable, DelRefOnFreshObjectGoesNegativeAndKeepsIt)
{
    int deletions = 0;
    auto* object = new Tracked(&deletions);
    // The count goes from 0 to -1 and never lands on zero, so the object survives and the test has
    // to delete it itself.
    object->delRef();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(object->refsCount(), -1);
    delete object;
    EXPECT_EQ(deletions, 1);
}

TEST(RefCountable, DelRefInstance)
{
    lyr::RefCountable::delRefInstance(nullptr);

    int deletions = 0;
    auto* object = new Tracked(&deletions);
    object->addRef();
    lyr::RefCountable::delRefInstance(object);
    EXPECT_EQ(deletions, 1);
}

TEST(RefCountable, CopyDoesNotCopyOwners)
{
    int deletions = 0;
    // These objects live on the stack, so their counts must not be brought back to zero with
    // delRef(), which would delete them.
    Tracked a(&deletions);
    a.addRef();
    Tracked b(a);
    EXPECT_EQ(b.refsCount(), 0);
    Tracked c(&deletions);
    c.addRef();
    c.addRef();
    // Assignment leaves the target's own count alone: c keeps its 2 although a has 1.
    c = a;
    EXPECT_EQ(c.refsCount(), 2);
}

TEST(Ref, HoldsOneReferenceForItsLifetime)
{
    int deletions = 0;
    {
        lyr::Ref<Tracked> ref(new Tracked(&deletions));
        EXPECT_EQ(ref->refsCount(), 1);
        {
            lyr::Ref<Tracked> copy = ref;
            EXPECT_EQ(ref->refsCount(), 2);
            EXPECT_TRUE(copy == ref);
        }
        EXPECT_EQ(ref->refsCount(), 1);
        lyr::Ref<Tracked> moved = std::move(ref);
        EXPECT_FALSE(ref);
        EXPECT_EQ(moved->refsCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(Ref, ResetAssignAdoptDetach)
{
    int deletions = 0;
    lyr::Ref<Tracked> ref = lyr::makeRef<Tracked>(&deletions);
    ref.reset(new Tracked(&deletions));
    EXPECT_EQ(deletions, 1);

    // Self-assignment and reset to the held object must not free it on the way.
    ref = *&ref;
    // The count is 1 here, so releasing the old object before taking the new reference would
    // delete the very object being stored.
    ref.reset(ref.get());
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(ref->refsCount(), 1);

    // detach() gives up the pointer without lowering the count and adopt() takes it over without
    // raising it, so the count stays at 1 throughout.
    Tracked* raw = ref.detach();
    EXPECT_FALSE(ref);
    EXPECT_EQ(raw->refsCount(), 1);
    lyr::Ref<Tracked> adopted = lyr::Ref<Tracked>::adopt(raw);
    EXPECT_EQ(raw->refsCount(), 1);

    lyr::Ref<lyr::RefCountable> base = lyr::Ref<Derived>(new Derived(&deletions));
    EXPECT_EQ(base->refsCount(), 1);
    base = nullptr;
    EXPECT_EQ(deletions, 2);
    adopted = nullptr;
    EXPECT_EQ(deletions, 3);
}

} // namespace
