/*
 * Tests states, their handlers, children, variables, shared data and the way to their machine,
 * mainly through side effects. Handlers append names to a log whose joined text shows which ran
 * and in what order, and counting subclasses bump an integer in their destructors, which shows
 * when a deletion happens. Logs and counters are locals declared before the state or machine that
 * uses them, because handlers and destructors write to them until the end. States take over the
 * raw pointers given to them, so a test that inspects an object after its removal first takes a
 * reference of its own.
 */
#include "hfsm/machine.h"
#include "hfsm/state.h"
#include "hfsm/transition.h"
#include "tests/support/eventlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lyr::hfsm;

namespace
{

using lyrtest::Log;
using lyrtest::joined;

// The counter belongs to the test and must outlive the handler, since the destructor writes
// through the pointer.
class CountedHandler : public AbstractHandler
{
public:
    CountedHandler(std::function<void()> body, int* destroyed) : m_body(std::move(body)), m_destroyed(destroyed) {}
    ~CountedHandler() override { ++*m_destroyed; }
    void invoke() override { m_body(); }

private:
    std::function<void()> m_body;
    int* m_destroyed;
};

// Shows the moment when the last reference to a state goes away; the counter must outlive the
// state here too.
class CountedState : public State
{
public:
    explicit CountedState(int* destroyed) : m_destroyed(destroyed) {}
    ~CountedState() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// The lambda copies the name but refers to the log, so a temporary string may be passed while the
// log has to outlive the handler. The state that receives the raw pointer deletes it.
AbstractHandler* logging(Log& log, const std::string& name)
{
    return new FunctionHandler([&log, name] { log.push_back(name); });
}

TEST(State, HandlersRunInOrderAndMayGrowDuringTheWalk)
{
    Log log;
    auto state = lyr::makeRef<State>();
    // A null handler is dropped, not stored.
    state->handleEnterWith(nullptr);
    EXPECT_TRUE(state->enterHandlers().empty());
    state->handleEnterWith(logging(log, "A"));
    state->handleEnterWith(new FunctionHandler([&] {
        log.push_back("B");
        // A and B are logged at this point, so the size is 2 and one more handler is added to the
        // list being walked. The same walk must still reach it.
        if (log.size() < 3) {
            state->handleEnterWith(logging(log, "late"));
        }
    }));
    state->handleLeaveWith(logging(log, "leave"));
    state->enter();
    EXPECT_EQ(joined(log), "A B late");
    // Enter and leave handlers live in separate lists, so after the clear only the leave name may
    // show up.
    log.clear();
    state->leave();
    EXPECT_EQ(joined(log), "leave");
}

TEST(State, RemovingHandlers)
{
    int destroyed = 0;
    Log log;
    {
        auto state = lyr::makeRef<State>();
        auto* twice = new CountedHandler([&] { log.push_back("twice"); }, &destroyed);
        state->handleEnterWith(logging(log, "a"));
        state->handleEnterWith(twice);
        state->handleEnterWith(logging(log, "b"));
        state->handleEnterWith(twice);
        // The handler sits in the list twice. One removal takes out both entries yet deletes the
        // object once, hence a count of 1 and not 2.
        state->removeEnterHandler(twice);
        EXPECT_EQ(destroyed, 1);
        state->enter();
        EXPECT_EQ(joined(log), "a b");

        // Removal from inside the walk: the running handler finishes, a later one no longer runs, and
        // both are deleted once the walk ends.
        log.clear();
        // Both pointers exist before the lambda because it captures them by reference; it reads
        // them only when leave() runs, after both were assigned.
        AbstractHandler* later = nullptr;
        AbstractHandler* self = nullptr;
        self = new CountedHandler(
            [&] {
                log.push_back("self");
                state->removeLeaveHandler(later);
                state->removeLeaveHandler(self);
                EXPECT_EQ(destroyed, 1) << "nothing is deleted mid-walk";
            },
            &destroyed);
        later = new CountedHandler([&] { log.push_back("later"); }, &destroyed);
        state->handleLeaveWith(self);
        state->handleLeaveWith(later);
        state->handleLeaveWith(logging(log, "last"));
        state->leave();
        EXPECT_EQ(joined(log), "self last");
        // One from the earlier removal plus the two removed during the walk.
        EXPECT_EQ(destroyed, 3);
        EXPECT_EQ(state->leaveHandlers().size(), 1u);

        // A handler that is in no list is deleted too.
        state->removeLeaveHandler(new CountedHandler([] {}, &destroyed));
        EXPECT_EQ(destroyed, 4);
        state->removeEnterHandler(nullptr);
    }
    // Destroying the state adds nothing: the removed handlers are already gone and the remaining
    // ones do not count.
    EXPECT_EQ(destroyed, 4);
}

TEST(State, Children)
{
    int destroyed = 0;
    Machine machine;
    State* root = machine.root();
    root->addChild("a");
    State* a = root->child("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(a->machine(), &machine);
    // The parent already belongs to the machine, so the new grandchild gets the machine pointer
    // through it.
    a->addChild("b");
    EXPECT_EQ(root->child("a/b"), nullptr) << "a child name is one path part";
    EXPECT_EQ(root->child("missing"), nullptr);
    EXPECT_EQ(a->child("b")->machine(), &machine);

    auto* first = new CountedState(&destroyed);
    root->addChild("x", first);
    EXPECT_EQ(first->refsCount(), 1);
    // The parent holds the only reference. Releasing the old entry before taking the new one would
    // destroy the very state being stored.
    root->addChild("x", first);
    EXPECT_EQ(first->refsCount(), 1) << "adding the stored state again changes nothing";
    root->addChild("x", new State());
    EXPECT_EQ(destroyed, 1) << "a replaced child nobody else holds is destroyed";

    auto* held = new CountedState(&destroyed);
    // This second reference keeps the state alive after removeChild, so its count and parent can
    // still be read.
    lyr::Ref<State> keep(held);
    root->addChild("y", held);
    root->removeChild("y");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(held->refsCount(), 1);
    EXPECT_EQ(held->parent(), root) << "removeChild leaves the back pointers alone";
    // Removing a name that is no longer there has no effect.
    root->removeChild("y");
}

TEST(State, VariablesAndSharedData)
{
    auto state = lyr::makeRef<State>();
    EXPECT_FALSE(state->getVariable("n").exists());
    state->setVariable("n", lyr::db::Variant(1));
    // A second set under the same name replaces the value.
    state->setVariable("n", lyr::db::Variant(2));
    ASSERT_TRUE(state->getVariable("n").exists());
    EXPECT_EQ(state->getVariable("n").value().get<int>().value(), 2);

    auto* shared = new Shared();
    state->setShared(shared);
    EXPECT_EQ(shared->refsCount(), 1);
    state->setShared(shared);
    EXPECT_EQ(shared->refsCount(), 1) << "the same shared object stays held once";
    shared->setVariable("n", lyr::db::Variant(7));
    EXPECT_EQ(state->getVariable("n").value().get<int>().value(), 2) << "shared variables are separate";
    EXPECT_EQ(shared->getVariable("n").value().get<int>().value(), 7);
    EXPECT_FALSE(shared->getVariable("m").exists());

    // Without this reference the object would die in setShared(nullptr) and the count below could
    // not be read.
    lyr::Ref<Shared> keep(shared);
    state->setShared(nullptr);
    EXPECT_EQ(shared->refsCount(), 1);
    EXPECT_EQ(state->shared(), nullptr);
}

TEST(State, CopyTakesReferencesButNoHandlers)
{
    Log log;
    auto original = lyr::makeRef<State>();
    original->handleEnterWith(logging(log, "enter"));
    original->addChild("c");
    original->setShared(new Shared());
    original->setVariable("v", lyr::db::Variant(3));
    {
        // The copy refers to the same child and shared object instead of cloning them, so each
        // count goes from 1 to 2 and falls back when the copy leaves this scope.
        State copy(*original);
        EXPECT_EQ(copy.child("c"), original->child("c"));
        EXPECT_EQ(original->child("c")->refsCount(), 2);
        EXPECT_EQ(original->shared()->refsCount(), 2);
        EXPECT_TRUE(copy.enterHandlers().empty());
        EXPECT_EQ(copy.getVariable("v").value().get<int>().value(), 3);
    }
    EXPECT_EQ(original->child("c")->refsCount(), 1);
    EXPECT_EQ(original->shared()->refsCount(), 1);
}

TEST(Handlers, MachineOfAHandler)
{
    Machine machine;
    FunctionHandler handler([] {});
    EXPECT_EQ(handler.machine(), nullptr);

    auto transition = lyr::makeRef<Transition>();
    handler.setTransition(transition.get());
    EXPECT_EQ(handler.machine(), nullptr) << "a transition outside a repository has no machine";
    // Adding the transition to a machine gives the handler a machine to find through it.
    machine.addTransition("", "x", transition.get());
    EXPECT_EQ(handler.machine(), &machine);

    auto loose = lyr::makeRef<State>();
    handler.setState(loose.get());
    EXPECT_EQ(handler.machine(), nullptr) << "the state comes first, and this one has no machine";
    handler.setState(machine.root());
    EXPECT_EQ(handler.machine(), &machine);
    EXPECT_EQ(handler.state(), machine.root());
    // Setting a state leaves the transition in place; it only takes precedence in the machine
    // lookup.
    EXPECT_EQ(handler.transition(), transition.get());
}

TEST(Metadata, NamesAndClasses)
{
    auto state = lyr::makeRef<State>();
    EXPECT_EQ(state->className(), "lyr::hfsm::State");
    EXPECT_TRUE(state->isInstanceOf("lyr::Object"));
    EXPECT_FALSE(state->isInstanceOf("lyr::hfsm::Machine"));
    EXPECT_EQ(Machine().className(), "lyr::hfsm::Machine");
    // These static names have to agree with what className() reports on an object.
    EXPECT_EQ(lyr::db::TypeName<State>::name(), "lyr::hfsm::State");
    EXPECT_EQ(lyr::db::TypeName<Shared>::baseName(), "lyr::hfsm::Shared");
    EXPECT_EQ(lyr::db::TypeName<Machine>::name(), "lyr::hfsm::Machine");
    EXPECT_EQ(lyr::db::TypeName<Transition>::name(), "lyr::hfsm::Transition");
    EXPECT_EQ(lyr::db::TypeName<AbstractHandler>::name(), "lyr::hfsm::AbstractHandler");
    EXPECT_TRUE(lyr::db::TypeName<Transition>::isLyrObject());
    // A handler has a registered type name but does not count as a lyr object, unlike a
    // transition.
    EXPECT_FALSE(lyr::db::TypeName<AbstractHandler>::isLyrObject());
}

} // namespace
