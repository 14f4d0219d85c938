/*
 * Tests a container that applies commands at once while unlocked, and queues them while locked
 * until performQueuedActions() walks the queue. IntContainer supplies the apply steps and records
 * their effect in a vector, so the tests can compare which commands took effect and in what order.
 * The table-driven test runs short command strings through apply(), both locked and unlocked, and
 * the other tests cover insertion, commands queued during the walk, and destruction with a filled
 * queue.
 */
#include "core/temporarilyimmutablecontainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Values are ints; removal takes an int too. insertNow is left to the base unless `Inserting` is set.
class IntContainer : public lyr::TemporarilyImmutableContainerWithHeterogeneousCommands<int, int>
{
public:
    void addNow(int value) override
    {
        items.push_back(value);
        // Calling add() from inside the apply step lets a test queue a command during the walk.
        // requeueValue must differ from requeueOn, or each applied value would add itself again.
        if (value == requeueOn) {
            add(requeueValue);
        }
    }
    void removeNow(int value) override { std::erase(items, value); }
    void clearNow() override { items.clear(); }

    void lock() { lockChanges(); }
    void unlock() { unlockChanges(); }

    std::vector<int> items;
    // The value -1 keeps requeueing off, because the command strings yield only 0 to 9.
    int requeueOn = -1;
    int requeueValue = 0;
};

class InsertingContainer : public IntContainer
{
public:
    void insertNow(int value, unsigned int position) override
    {
        // Clamping turns a position past the end into an append; without it the iterator would lie
        // beyond end().
        items.insert(items.begin() + std::min<size_t>(position, items.size()), value);
    }
};

struct Case
{
    const char* name;
    bool locked;
    std::string ops; // a<n> add, r<n> remove, c clear, i<n> insert n at 0
    std::vector<int> expected;
};

void apply(IntContainer& c, const std::string& ops)
{
    for (size_t i = 0; i < ops.size(); ++i) {
        const char op = ops[i];
        // Takes at most one digit and steps past it, so the loop's next character is a command
        // again. In "a1ca2" the c has no digit and gets 0, which clear() ignores.
        const int value = i + 1 < ops.size() && std::isdigit(static_cast<unsigned char>(ops[i + 1])) ? ops[++i] - '0' : 0;
        switch (op) {
        case 'a': c.add(value); break;
        case 'r': c.remove(value); break;
        case 'c': c.clear(); break;
        case 'i': c.insert(value, 0); break;
        default: break;
        }
    }
}

TEST(TemporarilyImmutableContainer, CommandsApplyInOrder)
{
    const Case cases[] = {
        {"unlocked add applies at once", false, "a1a2", {1, 2}},
        {"locked add then remove leaves it out", true, "a1r1", {}},
        {"locked remove then add leaves it in", true, "r1a1", {1}},
        {"locked clear then add leaves only the add", true, "a1ca2", {2}},
        {"insert is ignored without insertNow", true, "a1i2", {1}},
        {"unlocked insert is ignored without insertNow", false, "a1i2", {1}},
        {"empty queue changes nothing", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntContainer container;
        if (c.locked) {
            container.lock();
        }
        apply(container, c.ops);
        if (c.locked) {
            EXPECT_TRUE(container.items.empty()) << "nothing applies while locked";
            container.unlock();
            EXPECT_TRUE(container.items.empty()) << "unlocking applies nothing by itself";
            container.performQueuedActions();
        }
        EXPECT_EQ(container.items, c.expected);
        EXPECT_EQ(container.queuedCount(), 0u);
    }
}

TEST(TemporarilyImmutableContainer, OverriddenInsertNowApplies)
{
    InsertingContainer container;
    container.add(1);
    container.insert(2, 0);
    EXPECT_EQ(container.items, (std::vector<int>{2, 1}));
    container.lock();
    container.insert(3, 1);
    container.unlock();
    container.performQueuedActions();
    EXPECT_EQ(container.items, (std::vector<int>{2, 3, 1}));
}

TEST(TemporarilyImmutableContainer, CommandQueuedByANowOperationAppliesInTheSamePass)
{
    IntContainer container;
    container.requeueOn = 1;
    container.requeueValue = 7;
    container.lock();
    container.add(1);
    // Still locked while applying: the add of 7 made by addNow(1) is queued and must be picked up in this walk.
    container.performQueuedActions();
    EXPECT_EQ(container.items, (std::vector<int>{1, 7}));
    EXPECT_EQ(container.queuedCount(), 0u);
}

TEST(TemporarilyImmutableContainer, DestructionDiscardsQueuedCommands)
{
    auto* container = new IntContainer;
    container->lock();
    container->add(1);
    EXPECT_EQ(container->queuedCount(), 1u);
    // The container is still locked with one command queued. Nothing can be checked after the
    // delete, so a failure here would show only as a crash or in a memory checker.
    delete container;
}

} // namespace
