/*
 * Tests a hierarchical state machine: how paths name states, which handlers run on a change, and
 * who holds states and transitions. The handlers write short marks to a log, and the tests compare
 * the joined log with the expected order of leave, transition and enter. Reference counts and back
 * pointers show ownership when states, transitions or whole machines are removed or copied. The
 * last tests drive the machine from a pipeline task and use its current state as a condition for
 * input handlers.
 */
#include "hfsm/currentstatecheck.h"
#include "hfsm/machine.h"
#include "hfsm/machinestatechangetask.h"
#include "input/controls.h"
#include "pipeline/pipeline.h"
#include "tests/support/eventlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lyr::hfsm;
using lyr::String;

namespace
{

using lyrtest::Log;
using lyrtest::joined;

// The handler refers to the log instead of copying it, so the log must outlive the state or
// transition that gets the handler.
AbstractHandler* logging(Log& log, const std::string& name)
{
    return new FunctionHandler([&log, name] { log.push_back(name); });
}

// Every state logs "+path" on enter and "-path" on leave; the root is "".
class MachineTest : public ::testing::Test
{
protected:
    void addLogged(const String& path)
    {
        ASSERT_TRUE(machine.addState(path, nullptr, true));
        watch(path);
    }
    // The state must already exist, since the lookup result is used unchecked. An empty path
    // watches the root.
    void watch(const String& path)
    {
        State* state = machine.state(path);
        state->handleEnterWith(logging(log, "+" + path));
        state->handleLeaveWith(logging(log, "-" + path));
    }
    // The returned pointer is a plain one; the machine's repository holds the transition, so it is
    // valid only until it is replaced or removed there.
    Transition* addLoggedTransition(const String& from, const String& to)
    {
        auto* transition = new Transition();
        transition->handleWith(logging(log, from + ">" + to));
        machine.addTransition(from, to, transition);
        return transition;
    }
    // Clearing first limits the result to the marks of this one change; an empty result means that
    // no logging handler ran.
    std::string enter(const String& path)
    {
        log.clear();
        machine.enterState(path);
        return joined(log);
    }

    // Declared before the machine so that it is destroyed after it, as the handlers keep a
    // reference to it.
    Log log;
    lyr::Ref<Machine> holder = lyr::makeRef<Machine>();
    Machine& machine = *holder;
};

TEST_F(MachineTest, PathResolution)
{
    ASSERT_TRUE(machine.addState("a"));
    EXPECT_FALSE(machine.addState("a/b/c")) << "missing intermediate state without force";
    // The failed call must leave nothing half built, so not even the first missing part was
    // created.
    EXPECT_FALSE(machine.stateExists("a/b"));
    EXPECT_TRUE(machine.addState("a/b/c", nullptr, true));
    ASSERT_TRUE(machine.addState(" x "));
    ASSERT_TRUE(machine.addState("a /  b", nullptr, true));
    EXPECT_FALSE(machine.addState("///")) << "a path of slashes has no part to add under";

    // Spaces are trimmed from the ends of the whole path only, and empty parts between slashes are
    // skipped. So "a//b/" finds a/b, while "a / b" looks for a child ' b' of 'a ' and finds none.
    // A tab is not trimmed.
    const struct
    {
        const char* path;
        const char* resolves; // path of the state it must give, nullptr for none, "" for the root
    } rows[] = {
        {"", ""},        {"  ", ""},        {"///", ""},       {"x", "x"},           {" x", "x"},
        {"/x/", "x"},    {"a//b/", "a/b"},  {"/a/b", "a/b"},   {"a/b/c", "a/b/c"},   {"a/b/c/d", nullptr},
        {"b", nullptr},  {"a / b", nullptr}, {"a /  b", "a /  b"}, {"\tx", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        State* found = machine.state(row.path);
        if (!row.resolves) {
            EXPECT_EQ(found, nullptr);
        } else if (std::string(row.resolves).empty()) {
            EXPECT_EQ(found, machine.root());
        } else {
            EXPECT_NE(found, nullptr);
            EXPECT_NE(found, machine.root());
        }
    }
    // 'a /  b' names the child '  b' of the child 'a '.
    ASSERT_NE(machine.root()->child("a "), nullptr);
    EXPECT_NE(machine.root()->child("a ")->child("  b"), nullptr);
    EXPECT_EQ(machine.state("x"), machine.root()->child("x"));
}

TEST_F(MachineTest, AddStateKeepsACallersStateOnFailure)
{
    auto mine = lyr::makeRef<State>();
    EXPECT_FALSE(machine.addState("no/such", mine.get()));
    // On failure the machine takes no reference, so the caller's state survives with its own one;
    // success below adds the second.
    EXPECT_EQ(mine->refsCount(), 1);
    EXPECT_TRUE(machine.addState("mine", mine.get()));
    EXPECT_EQ(mine->refsCount(), 2);
    EXPECT_EQ(mine->machine(), &machine);
    EXPECT_EQ(mine->parent(), machine.root());
}

TEST_F(MachineTest, EnteringRunsLeaveTransitionEnter)
{
    watch("");
    addLogged("x");
    addLogged("a/b/c");
    addLogged("a/d");
    addLogged("a/b/c/e");
    addLoggedTransition("", "x");
    addLoggedTransition("a/b/c", "a/d");

    // The rows build on each other, each starting in the state the last one left. The current path
    // is kept as text, trimmed but not normalised: " x " equals "x" and does nothing, while
    // "a//b/c" and "a/b/c" count as different and leave and enter the same state again. An unknown
    // path changes nothing. Going from a/b/c to its child e still leaves a/b/c, and parents passed
    // on the way get no enter call.
    const struct
    {
        const char* path;
        const char* expected;
        const char* current;
        const char* previous;
    } rows[] = {
        {"x", "- >x +x", "x", ""},
        {" x ", "", "x", ""},
        {"nowhere", "", "x", ""},
        {"a/b/c", "-x +a/b/c", "a/b/c", "x"},
        {"a/d", "-a/b/c a/b/c>a/d +a/d", "a/d", "a/b/c"},
        {"a/b/c", "-a/d +a/b/c", "a/b/c", "a/d"},
        {"a/b/c/e", "-a/b/c +a/b/c/e", "a/b/c/e", "a/b/c"},
        {"a//b/c", "-a/b/c/e +a/b/c", "a//b/c", "a/b/c/e"},
        {"a/b/c", "-a/b/c +a/b/c", "a/b/c", "a//b/c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(enter(row.path), row.expected);
        EXPECT_EQ(machine.currentState(), row.current);
        EXPECT_EQ(machine.previousState(), row.previous);
    }
}

// Both paths are updated before the enter handlers run, so a handler can read them and start
// another change. That nested change to b runs to its end inside the handler, and then the
// remaining handlers of a go on, which puts "after" last.
TEST_F(MachineTest, HandlersSeeTheNewPathsAndMayChangeStateAgain)
{
    addLogged("a");
    addLogged("b");
    machine.state("a")->handleEnterWith(new FunctionHandler([&] {
        log.push_back("now " + machine.currentState() + " was " + machine.previousState());
        machine.enterState("b");
    }));
    machine.state("a")->handleEnterWith(logging(log, "after"));
    // The two spaces after "was" are right: the previous path is empty, so the mark ends in a
    // space and the join adds another.
    EXPECT_EQ(enter("a"), "+a now a was  -a +b after");
    EXPECT_EQ(machine.currentState(), "b");
}

// The asked path is compared part by part with the start of the current one, without trimming or
// skipping slashes. In a/b/c, "a/b" matches but "a/b/", "/a" and " a" do not, and neither does
// "c", which is not at the start.
TEST_F(MachineTest, IsInStateByPrefix)
{
    addLogged("a/b/c");
    EXPECT_FALSE(machine.isInState("")) << "the root is in no state";
    machine.enterState("a/b/c");
    const struct
    {
        const char* path;
        bool inside;
    } rows[] = {{"a/b/c", true},  {"a/b", true},   {"a", true},   {"a/b/c/d", false}, {"b", false},
                {"", false},      {"a/b/", false}, {"/a", false}, {" a", false},      {"c", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(machine.isInState(row.path), row.inside);
    }
    addLogged("playing/pause");
    machine.enterState("playing/pause");
    EXPECT_TRUE(machine.isInState("playing"));
    EXPECT_FALSE(machine.isInState("pause"));
    EXPECT_FALSE(machine.isInState("playing/"));
    EXPECT_FALSE(machine.isInState("/playing"));
}

TEST_F(MachineTest, RemovingTheCurrentState)
{
    addLogged("x");
    addLogged("y");
    addLogged("x/y");
    addLoggedTransition("x", "y");
    addLoggedTransition("y", "x");
    addLoggedTransition("x/y", "y");
    addLoggedTransition("y", "x/y");
    machine.enterState("x");
    // Removing the current state runs no change: its path stays as the current text although the
    // state is gone.
    machine.removeState("x");
    EXPECT_EQ(machine.currentState(), "x");
    EXPECT_FALSE(machine.stateExists("x"));
    EXPECT_FALSE(machine.stateExists("x/y"));
    EXPECT_EQ(machine.transition("x", "y"), nullptr);
    EXPECT_EQ(machine.transition("y", "x"), nullptr);
    // Only transitions whose source or target is exactly "x" go with it. Those of the child path
    // stay in the repository even though the child state was removed with its parent.
    EXPECT_NE(machine.transition("x/y", "y"), nullptr);
    EXPECT_NE(machine.transition("y", "x/y"), nullptr);
    // No leave mark and no transition mark, because the state behind "x" and the transition to y
    // no longer exist.
    EXPECT_EQ(enter("y"), "+y");

    machine.removeState("no/such/state");
    // Slashes alone remove nothing, although state("///") resolves to the root.
    machine.removeState("///");
    EXPECT_TRUE(machine.stateExists("y"));
    State* oldRoot = machine.root();
    // A blank path does mean the root: it is replaced by a new empty one that belongs to the same
    // machine, and the states below the old one are gone.
    machine.removeState("  ");
    EXPECT_NE(machine.root(), oldRoot);
    EXPECT_EQ(machine.root()->machine(), &machine);
    EXPECT_FALSE(machine.stateExists("y"));
    EXPECT_EQ(machine.currentState(), "y");
}

TEST_F(MachineTest, ReplacingTheRoot)
{
    addLogged("x");
    auto fresh = lyr::makeRef<State>();
    // Adding at the empty path swaps the root itself, so the children of the old root are no
    // longer reachable.
    EXPECT_TRUE(machine.addState("", fresh.get()));
    EXPECT_EQ(machine.root(), fresh.get());
    EXPECT_EQ(fresh->machine(), &machine);
    EXPECT_FALSE(machine.stateExists("x"));
}

TEST_F(MachineTest, RemovingAStateFromItsOwnHandler)
{
    addLogged("x");
    // The state is taken out of the tree while its enter handlers are being run. It has to stay
    // alive until that loop ends, or the second handler would be read from freed memory.
    machine.state("x")->handleEnterWith(new FunctionHandler([&] { machine.removeState("x"); }));
    machine.state("x")->handleEnterWith(logging(log, "still running"));
    EXPECT_EQ(enter("x"), "+x still running");
    EXPECT_FALSE(machine.stateExists("x"));
}

TEST_F(MachineTest, TransitionsInTheRepository)
{
    addLogged("a");
    addLogged("b");
    int destroyed = 0;
    // Counts destructions, which shows exactly when the repository lets go of a transition.
    struct Counted : Transition
    {
        explicit Counted(int& d) : destroyed(d) {}
        ~Counted() override { ++destroyed; }
        int& destroyed;
    };
    auto* first = new Counted(destroyed);
    machine.addTransition("a", "b", first);
    EXPECT_EQ(first->repository(), machine.transitions());
    EXPECT_EQ(first->machine(), &machine);
    // Replacing an entry with itself must not release the old reference first, as the only one
    // would drop to zero and destroy the transition.
    machine.addTransition("a", "b", first);
    EXPECT_EQ(first->refsCount(), 1) << "the same transition again stays held once";
    addLoggedTransition("a", "b");
    EXPECT_EQ(destroyed, 1) << "the second transition replaces and releases the first";

    machine.enterState("a");
    EXPECT_EQ(enter("b"), "-a a>b +b");

    machine.addTransition("b", "a", nullptr);
    EXPECT_EQ(enter("a"), "-b +a") << "a null transition runs nothing";
    machine.removeTransition("b", "a");
    // Removing an entry twice, or one from an unknown source, has no effect.
    machine.removeTransition("b", "a");
    machine.removeTransition("nowhere", "a");
    machine.addTransition("b", "a", nullptr);
    EXPECT_TRUE(machine.transitions()->transitions().contains("b"));

    machine.removeTransition("a", "b");
    EXPECT_EQ(machine.transition("a", "b"), nullptr);
    EXPECT_TRUE(machine.transitions()->transitions().contains("a")) << "the source entry stays";
    EXPECT_EQ(enter("b"), "-a +b");
}

// Parent, machine and repository are back pointers that hold nothing: each reads as null once its target is gone.
TEST_F(MachineTest, BackPointersForgetWhatWasDestroyed)
{
    ASSERT_TRUE(machine.addState("menu/options", nullptr, true));
    // This reference keeps the child alive after its parent is removed, so its pointers can still
    // be examined.
    lyr::Ref<State> options(machine.state("menu/options"));
    auto transition = lyr::makeRef<Transition>();
    machine.addTransition("menu", "menu/options", transition.get());
    machine.removeState("menu");
    EXPECT_EQ(options->parent(), nullptr) << "the parent went with the removed subtree";
    EXPECT_EQ(options->machine(), &machine) << "removal leaves the machine pointer";
    EXPECT_EQ(transition->repository(), machine.transitions()) << "removal leaves the repository pointer";

    auto loose = lyr::makeRef<State>();
    // Setting a parent takes no reference, so clearing loose destroys it and the child's parent
    // reads as null.
    options->setParent(loose.get());
    EXPECT_EQ(options->parent(), loose.get());
    loose = nullptr;
    EXPECT_EQ(options->parent(), nullptr);

    // This destroys the machine itself; the fixture's machine reference must not be used from here
    // on.
    holder = nullptr;
    EXPECT_EQ(options->machine(), nullptr);
    EXPECT_EQ(transition->repository(), nullptr);
    EXPECT_EQ(transition->machine(), nullptr);
}

// Copies take no handler, so each is deleted once (the sanitizers check it); what they share they hold.
TEST_F(MachineTest, CopiesOfTransitionsAndMachines)
{
    addLogged("a");
    addLogged("b");
    machine.root()->handleEnterWith(logging(log, "+root"));
    Transition* ab = addLoggedTransition("a", "b");
    machine.enterState("a");

    // The copy keeps the link to the machine but is not entered in the repository, so the count of
    // the original stays at 1.
    lyr::Ref<Transition> transitionCopy = lyr::makeRef<Transition>(*ab);
    EXPECT_TRUE(transitionCopy->handlers().empty());
    EXPECT_EQ(transitionCopy->machine(), &machine);
    EXPECT_EQ(ab->refsCount(), 1) << "the repository does not hold the copy";

    // The copy gets its own root and repository but shares the states and transitions inside them.
    // That is why the counts of state a and of ab both rise to 2, one for each machine.
    lyr::Ref<Machine> copy = lyr::makeRef<Machine>(machine);
    EXPECT_EQ(copy->currentState(), "a");
    EXPECT_NE(copy->root(), machine.root());
    EXPECT_TRUE(copy->root()->enterHandlers().empty());
    EXPECT_EQ(copy->root()->machine(), copy.get());
    EXPECT_EQ(copy->state("a"), machine.state("a")) << "below the root the states are shared";
    EXPECT_EQ(machine.state("a")->refsCount(), 2);
    EXPECT_NE(copy->transitions(), machine.transitions());
    EXPECT_EQ(copy->transition("a", "b"), ab);
    EXPECT_EQ(ab->refsCount(), 2);
    EXPECT_EQ(copy->transitions()->machine(), copy.get());

    log.clear();
    copy->enterState("b");
    // The shared states and transition bring their handlers along, so the copy writes the same
    // marks, while each machine keeps its own current path.
    EXPECT_EQ(joined(log), "-a a>b +b");
    EXPECT_EQ(machine.currentState(), "a");
    copy->addState("c");
    EXPECT_FALSE(machine.stateExists("c")) << "a state added below the copy's root is the copy's";

    // Destroying the original drops its references only; what it shared lives on through the copy,
    // which can still change state below.
    holder = nullptr;
    EXPECT_EQ(ab->refsCount(), 1);
    EXPECT_EQ(transitionCopy->machine(), nullptr);
    log.clear();
    copy->enterState("a");
    EXPECT_EQ(joined(log), "-b +a");
}

TEST_F(MachineTest, StateChangeTaskRunsInsideAPipeline)
{
    addLogged("playing");
    addLogged("titlescreen");
    lyr::pipeline::Pipeline pipeline;
    pipeline.appendStateTransition(&machine, "playing");
    // Appending only queues the change; the machine moves when the pipeline runs.
    EXPECT_EQ(machine.currentState(), "");
    pipeline.run();
    EXPECT_EQ(machine.currentState(), "playing");
    EXPECT_TRUE(pipeline.userSteps().empty()) << "the task is discarded after it ran";

    // Appended from a step of the running pipeline, it runs in the same pass.
    pipeline.append(new lyr::pipeline::Task(lyr::pipeline::makeFunction([&] {
        // The path with spaces shows that the task's target is trimmed like a direct enterState
        // call.
        pipeline.appendStateTransition(&machine, " titlescreen ");
    })));
    pipeline.run();
    EXPECT_EQ(machine.currentState(), "titlescreen");
    EXPECT_TRUE(pipeline.userSteps().empty());
}

TEST_F(MachineTest, CurrentStateCondition)
{
    addLogged("playing");
    addLogged("playing/pause");
    lyr::input::Controls controls;
    int calls = 0;
    // Multiplying a machine by a path makes a condition, and & joins it to the event type, so the
    // handler runs only when both hold.
    controls.add(lyr::input::ET_KeyPress & (&machine * String("playing")),
                 new lyr::input::VoidStdFunctionHandler([&] { ++calls; }));
    const lyr::input::KeyPressEvent press;
    controls.postEvent(lyr::input::ET_KeyPress, press);
    EXPECT_EQ(calls, 0);
    // The stored path is trimmed to "playing", so it equals the path in the condition.
    machine.enterState("  playing ");
    controls.postEvent(lyr::input::ET_KeyPress, press);
    EXPECT_EQ(calls, 1);
    machine.enterState("playing/pause");
    controls.postEvent(lyr::input::ET_KeyPress, press);
    // Unlike isInState, the condition compares the whole path, so "playing/pause" is not
    // "playing".
    EXPECT_EQ(calls, 1) << "a child state does not count";

    CurrentStateCheck check(&machine, "playing/pause");
    std::unique_ptr<lyr::input::AbstractHandlerCondition> clone(check.clone());
    // The clone reads the machine's state when it is checked and ignores the kind of event: a quit
    // event passes here, and a key press fails after the state has changed.
    EXPECT_TRUE(clone->check(lyr::input::QuitEvent()));
    machine.enterState("playing");
    EXPECT_FALSE(clone->check(press));
    // Without a machine the check fails, even for an empty path.
    EXPECT_FALSE(CurrentStateCheck(nullptr, "").check(press));
}

} // namespace
