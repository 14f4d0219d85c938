#include "jsglue/pointerset.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{

// Random inserts and erases against std::set, through growth and runs of neighbouring slots (erasing from the
// middle of a run must keep every later member of it reachable).
TEST(JsgluePointerSet, FollowsAReferenceSet)
{
    std::vector<int> storage(5000);
    jsglue::PointerSet<int> set;
    std::set<int*> reference;
    std::mt19937 random(7);
    for (int step = 0; step < 40000; ++step) {
        int* p = &storage[random() % storage.size()];
        if (random() % 3 == 0) {
            EXPECT_EQ(set.erase(p), reference.erase(p) == 1);
        } else {
            EXPECT_EQ(set.insert(p), reference.insert(p).second);
        }
        if (step % 997 == 0) {
            for (int& value : storage) {
                ASSERT_EQ(set.contains(&value), reference.count(&value) == 1) << step;
            }
        }
    }
    EXPECT_EQ(set.size(), reference.size());
    const std::vector<int*> members = set.members();
    EXPECT_EQ(std::set<int*>(members.begin(), members.end()), reference);
    EXPECT_FALSE(set.insert(nullptr));
    EXPECT_FALSE(set.contains(nullptr));
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(&storage[0]));
    EXPECT_FALSE(set.erase(&storage[0]));
}

} // namespace
