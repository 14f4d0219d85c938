#include "core/liveness.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace
{

struct Owner
{
    lyr::Liveness liveness;
};

struct Registered
{
    Registered() : liveness(this) {}
    lyr::RegisteredLiveness liveness;
};

TEST(Liveness, AWatchedPointerReadsNullOnceItsTargetIsGone)
{
    auto owner = std::make_unique<Owner>();
    lyr::WatchedPtr<Owner> watched(owner.get(), owner->liveness.record());
    EXPECT_EQ(watched.get(), owner.get());

    // A copied owner has a record of its own: the copy's end does not end the original.
    auto copy = std::make_unique<Owner>(*owner);
    lyr::WatchedPtr<Owner> watchedCopy(copy.get(), copy->liveness.record());
    copy.reset();
    EXPECT_EQ(watchedCopy.get(), nullptr);
    EXPECT_EQ(watched.get(), owner.get());

    Owner* address = owner.get();
    owner.reset();
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_EQ(watched.given(), address);
    EXPECT_EQ(lyr::WatchedPtr<Owner>().get(), nullptr);
}

TEST(Liveness, RegisteredRecordsAreFoundByAddressAndNotReusedByTheNextObjectThere)
{
    alignas(Registered) unsigned char storage[sizeof(Registered)];
    auto* first = new (storage) Registered();
    const auto watched = lyr::WatchedPtr<Registered>::registered(first);
    EXPECT_EQ(watched.get(), first);
    first->~Registered();
    EXPECT_EQ(watched.get(), nullptr);
    std::weak_ptr<const void> record;
    EXPECT_FALSE(lyr::RegisteredLiveness::find(storage, record));

    // A new object at the same address registers a new record; the old watch stays dead.
    auto* second = new (storage) Registered();
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_EQ(lyr::WatchedPtr<Registered>::registered(second).get(), second);
    second->~Registered();

    // Nothing registered there: the pointer is trusted as given.
    int plain = 0;
    EXPECT_EQ(lyr::WatchedPtr<int>::registered(&plain).get(), &plain);
}

} // namespace
