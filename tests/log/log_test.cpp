/*
 * Drives the log the way a caller would and checks what reaches its targets. Most tests use a
 * fixture whose Log has a fixed clock and one RecordingTarget, so whole output lines can be
 * compared exactly. Subsystem changes are logged as messages too, so expected counts and indexes
 * include the Entering and Leaving entries. Targets are reference counted: the log takes a
 * reference for each entry in its list, and a test that reads a target after removing it must hold
 * one of its own. The thread tests rely on the subsystem stack being kept per thread while the
 * target list is shared.
 */
#include "log/log.h"

#include "log/scope.h"
#include "logtesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using logtesting::RecordingTarget;
using lyr::log::Log;
using lyr::log::Message;
using lyr::log::Priority;

namespace
{

// The target has two owners, the fixture and the log. The fixture's reference lets a test remove
// the target from the log and still read what it received.
class LogTest : public ::testing::Test
{
protected:
    LogTest()
    {
        log.setTimeSource(logtesting::fixedTime);
        target->addRef();  // the test's own reference
        log.addTarget(target);
    }
    // Members are destroyed after this body, so the log still holds its reference here. The target
    // goes when the log gives that one back.
    ~LogTest() override { target->delRef(); }

    Log log;
    RecordingTarget* target = new RecordingTarget();
};

TEST(Message, PriorityNamesAndFileLine)
{
    struct Case
    {
        const char* name;
        Priority priority;
        const char* user;
        const char* file;
        int line;
        // A user name replaces the priority name just for USER messages that have one: "GAME"
        // shows for USER, while DEBUG stays "DEBUG".
        const char* priorityText;
        const char* fileline;
    } cases[] = {
        {"user with name", lyr::log::USER, "GAME", nullptr, 0, "GAME", ""},
        {"debug ignores the user name", lyr::log::DEBUG, "GAME", "c.txt", 0, "DEBUG", "c.txt,0"},
        {"user without name", lyr::log::USER, "", "a/b\\c.txt", 12, "USER", "c.txt,12"},
        {"internal", lyr::log::LYRIX_INTERNAL, "", "x\\y/z.cpp", 3, "LYRIX", "z.cpp,3"},
        {"fatal", lyr::log::FATAL, "", "plain", 7, "FATAL", "plain,7"},
        {"out of range", static_cast<Priority>(9), "", nullptr, 0, "UNKNOWN", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Message m("", "text", logtesting::fixedTime(), c.priority, c.user, c.file, c.line);
        EXPECT_STREQ(m.priorityAsString(), c.priorityText);
        EXPECT_EQ(m.fileline(), c.fileline);
        EXPECT_STREQ(m.timeAsString(), "2020-03-01 17:05:09");
    }
}

// Entering S is logged before the push takes effect and Leaving S before the pop does, so the
// first has no "S: " prefix and the last has one.
TEST_F(LogTest, GoldenLines)
{
    log.debug("Loaded", "src/c.cpp", 12);
    log.pushSubsystem("S");
    log.debug("Loaded", "src/c.cpp", 12);
    log.warning(42);
    log.user("hi", nullptr, 0, "GAME");
    log.popSubsystem();
    const std::vector<std::string> expected = {
        "2020-03-01 17:05:09: [DEBUG] [c.cpp,12] Loaded",
        "2020-03-01 17:05:09: [DEBUG] Entering S",
        "2020-03-01 17:05:09: [DEBUG] [c.cpp,12] S: Loaded",
        "2020-03-01 17:05:09: [WARNING] S: 42",
        "2020-03-01 17:05:09: [GAME] S: hi",
        "2020-03-01 17:05:09: [DEBUG] S: Leaving S",
    };
    // Stops the test on a wrong count, as the loop below indexes received by the expected size.
    ASSERT_EQ(target->received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(target->received[i].line, expected[i]);
}

TEST_F(LogTest, SubsystemStack)
{
    log.pushSubsystem("N", "f.cpp", 1);
    EXPECT_EQ(log.subsystem(), "N");
    log.message("inside");
    log.popSubsystem();
    EXPECT_EQ(log.subsystem(), "");
    log.popSubsystem();  // nothing left: logs nothing
    // The three are Entering N, "inside" and Leaving N; the extra pop added none.
    ASSERT_EQ(target->received.size(), 3u);
    EXPECT_EQ(target->received[0].subsystem, "");
    EXPECT_EQ(target->received[0].text, "Entering N");
    EXPECT_EQ(target->received[1].subsystem, "N");
    EXPECT_EQ(target->received[2].subsystem, "N");
    EXPECT_EQ(target->received[2].text, "Leaving N");
}

TEST_F(LogTest, ScopesLogEnteringAndLeaving)
{
    struct Case
    {
        const char* name;
        // Chooses the priority at which the scope logs its Entering and Leaving messages.
        bool internal;
        Priority priority;
    } cases[] = {
        {"engine scope", true, lyr::log::LYRIX_INTERNAL},
        {"game scope", false, lyr::log::DEBUG},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        target->received.clear();
        {
            lyr::log::Scope scope(std::string("Outer"), __FILE__, __LINE__, &log, c.internal);
            // Declared second, so destroyed first: Leaving Inner comes before Leaving Outer. The
            // two scopes also cover both string types as names.
            lyr::log::Scope inner(lyr::String("Inner"), __FILE__, __LINE__, &log, c.internal);
            log.debug("work");
        }
        EXPECT_FALSE(log.internalMode());
        EXPECT_EQ(log.subsystem(), "");
        ASSERT_EQ(target->received.size(), 5u);
        const char* texts[] = {"Entering Outer", "Entering Inner", "work", "Leaving Inner", "Leaving Outer"};
        const char* subsystems[] = {"", "Outer", "Inner", "Inner", "Outer"};
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(target->received[i].text, texts[i]);
            EXPECT_EQ(target->received[i].subsystem, subsystems[i]);
            // Entry 2 is "work", logged by the test body and not by a scope, so the case's
            // priority does not apply to it.
            if (i != 2)
            {
                EXPECT_EQ(target->received[i].priority, c.priority);
            }
        }
    }
}

TEST_F(LogTest, StreamableValuesEndAtZeroByte)
{
    log.debug(1234);
    // The explicit length 5 keeps the zero byte and "cd" in the string; without it the constructor
    // would stop at "ab" and the test would prove nothing.
    log.debug(std::string("ab\0cd", 5));
    log.debug(lyr::String("text"));
    // A fatal message is only logged; the program goes on.
    log.fatal("still running");
    ASSERT_EQ(target->received.size(), 4u);
    EXPECT_EQ(target->received[0].text, "1234");
    EXPECT_EQ(target->received[1].text, "ab");
    EXPECT_EQ(target->received[2].text, "text");
    EXPECT_EQ(target->received[3].priority, lyr::log::FATAL);
}

TEST(Log, TargetReferences)
{
    Log log;
    log.debug("nobody listens");  // no targets: dropped

    auto* target = new RecordingTarget();
    target->addRef();
    log.removeTarget(target);
    EXPECT_EQ(target->refsCount(), 1) << "removing an absent target leaves it alone";

    // Adding the same target twice makes two entries: 1 own reference + 2 = 3, and each message is
    // received twice.
    log.addTarget(target).addTarget(target);
    EXPECT_EQ(target->refsCount(), 3);
    log.debug("twice");
    EXPECT_EQ(target->received.size(), 2u);
    {
        // The copy takes a reference for each entry it copies, 3 + 2 = 5, and gives both back when
        // it is destroyed.
        Log copy(log);
        EXPECT_EQ(target->refsCount(), 5);
        copy.debug("copy");
        EXPECT_EQ(target->received.size(), 4u);
    }
    EXPECT_EQ(target->refsCount(), 3);
    // One call removes both entries, taking the count from 3 to the test's own 1.
    log.removeTarget(target);
    EXPECT_EQ(target->refsCount(), 1);
    EXPECT_TRUE(log.targets().empty());
    target->delRef();
}

TEST_F(LogTest, TargetsMayLogAndChangeTheListFromReceive)
{
    // No reference of its own is taken, so this target lives only as long as the log lists it.
    auto* late = new RecordingTarget();
    bool nested = false;
    target->hook = [&](const Message& m) {
        if (m.message() == "outer" && !nested)
        {
            nested = true;
            log.debug("nested");  // re-entrant on the same thread
            // Added after the nested broadcast has ended, so the new target misses "nested" but
            // still gets "outer", whose broadcast is in progress.
            log.addTarget(late);
        }
        if (m.message() == "remove me")
            log.removeTarget(target);  // the log keeps it alive until receive returns
    };
    log.debug("outer");
    ASSERT_EQ(target->received.size(), 2u);
    // "outer" comes first because the target records a message before it calls the hook.
    EXPECT_EQ(target->received[0].text, "outer");
    EXPECT_EQ(target->received[1].text, "nested");
    ASSERT_EQ(late->received.size(), 1u) << "a target appended during the broadcast gets the current message";
    EXPECT_EQ(late->received[0].text, "outer");

    log.debug("remove me");
    log.debug("after");
    EXPECT_EQ(target->received.back().text, "remove me");
    EXPECT_EQ(late->received.back().text, "after");
    // The hook refers to locals of this test, while the target outlives them in the fixture.
    target->hook = nullptr;
}

// Runs a given function from receive so that it can throw, and counts destructions. The counter is
// shared by all instances, so a test resets it before use.
class ThrowingTarget : public lyr::log::Target
{
public:
    explicit ThrowingTarget(std::function<void()> thrower) : m_throw(std::move(thrower)) {}
    ~ThrowingTarget() override { ++destroyed; }
    void receive(const Message&) override { m_throw(); }
    static inline int destroyed = 0;

private:
    std::function<void()> m_throw;
};

TEST_F(LogTest, ThrowingTargetDoesNotStopTheBroadcast)
{
    struct Case
    {
        const char* name;
        std::function<void()> thrower;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("broken target"); }},
        {"any other value", [] { throw 42; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        target->received.clear();
        ThrowingTarget::destroyed = 0;
        {
            Log other;
            // Added first, so the recording target is reached only if the broadcast goes on after
            // the exception. The log holds the sole reference, which makes its destructor delete
            // this target.
            other.addTarget(new ThrowingTarget(c.thrower));
            other.addTarget(target);
            other.debug("through");
            ASSERT_EQ(target->received.size(), 1u);
            EXPECT_EQ(target->received[0].text, "through");
            // The mutex was released: another thread can log.
            std::thread t([&] { other.debug("again"); });
            // If the broadcast had left the mutex locked, the other thread would never finish and
            // this join would hang.
            t.join();
            EXPECT_EQ(target->received.size(), 2u);
        }
        EXPECT_EQ(ThrowingTarget::destroyed, 1) << "the log gave back every reference it took";
    }
}

TEST_F(LogTest, ConcurrentScopesKeepPerThreadStacks)
{
    auto worker = [this](const char* name) {
        for (int i = 0; i < 200; ++i)
        {
            // Even rounds use an internal scope and odd ones a game scope, so the two threads
            // often differ in mode while they share the log.
            lyr::log::Scope scope(name, __FILE__, __LINE__, &log, i % 2 == 0);
            EXPECT_EQ(log.subsystem(), name);
            log.debug(name);
        }
    };
    std::thread a(worker, "A");
    std::thread b(worker, "B");
    a.join();
    b.join();
    EXPECT_EQ(log.subsystem(), "");
    EXPECT_FALSE(log.internalMode());
    // Both threads have been joined, so the entries can be read without a lock.
    for (const auto& r : target->received)
    {
        // The name after "Leaving " starts at character 8, so "Leaving A" gives "A". The remaining
        // entries are the Entering ones, logged while the stack was still empty.
        if (r.text == "A" || r.text == "B")
            EXPECT_EQ(r.subsystem, r.text) << "a message carries its own thread's subsystem";
        else if (r.text == "Leaving A" || r.text == "Leaving B")
            EXPECT_EQ(r.subsystem, r.text.substr(8));
        else
            EXPECT_EQ(r.subsystem, "");
    }
    // 2 threads x 200 rounds x 3 messages (Entering, the name, Leaving) = 1200.
    EXPECT_EQ(target->received.size(), 1200u);
}

// A thread that ends inside a scope leaves its stack behind; threads started later (which may get the dead
// thread's stack and thread-local storage) start with none.
TEST_F(LogTest, NewThreadsNeverInheritADeadThreadsStack)
{
    // The push has no matching pop, so the thread ends with "loader" still on its stack.
    std::thread loader([this] { log.pushSubsystem("loader"); });
    loader.join();
    // Several threads run one after another, since reuse of the dead thread's storage is likely
    // but not certain for a given one.
    for (int i = 0; i < 8; ++i)
    {
        // Differs from the expected empty text, so a thread that never stored its result would
        // fail the check.
        std::string seen = "not run";
        std::thread next([&] { seen = log.subsystem(); });
        next.join();
        EXPECT_EQ(seen, "") << "thread " << i;
    }
}

TEST(LogRef, OwnLogWithoutASource)
{
    EXPECT_NE(Log::ref(), nullptr);
    EXPECT_EQ(Log::ref(), Log::ref());
    // Static, so the lambda below can name it without a capture.
    static Log other;
    // The old source is kept and put back, or later tests in this process would log to this
    // object.
    const Log::Source previous = Log::setProcessLogSource([] { return &other; });
    EXPECT_EQ(Log::ref(), &other);
    Log::setProcessLogSource(previous);
    EXPECT_NE(Log::ref(), &other);
}

}
