/*
 * Checks a simple start/stop timer and a pausable one against a clock that is moved by hand, so
 * spans can be compared exactly and nothing sleeps. A timer reads either the clock passed to its
 * constructor or the one installed globally through ScopedClock. The pausable timer is covered by
 * a table of small scripts, in which words call its methods and +N moves the clock. On the real
 * clock the tests can only require that a span is not negative.
 */
#include "threads/timer.h"

#include "os/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace
{

TEST(Timer, SpanBetweenStartAndStop)
{
    lyr::os::ManualClock clock;
    lyr::Timer timer(&clock);
    EXPECT_DOUBLE_EQ(timer.elapsed(), 0.0) << "before the first stop";
    // The first start mark was taken at construction, so the span up to the stop is 100 without a
    // call to start.
    clock.advance(100);
    timer.stop();
    EXPECT_DOUBLE_EQ(timer.elapsed(), 100.0);
    clock.advance(30);
    EXPECT_DOUBLE_EQ(timer.elapsed(), 100.0) << "elapsed does not read the counter";

    lyr::Timer copy(timer);
    EXPECT_DOUBLE_EQ(copy.elapsed(), 100.0);
    lyr::Timer assigned(&clock);
    assigned = timer;
    EXPECT_DOUBLE_EQ(assigned.elapsed(), 100.0);

    // The clock now reads 150 and the last stop was at 100, hence -50 after the start. The stop at
    // 155 then gives 155 - 150 = 5.
    clock.advance(20);
    timer.start();
    EXPECT_DOUBLE_EQ(timer.elapsed(), -50.0) << "old stop minus new start";
    clock.advance(5);
    timer.stop();
    EXPECT_DOUBLE_EQ(timer.elapsed(), 5.0);
}

TEST(Timer, SteadyClockByDefault)
{
    lyr::Timer timer;
    timer.stop();
    EXPECT_GE(timer.elapsed(), 0.0);
}

// A timer without a clock of its own reads the clock installed at each reading: one built before a test installs
// its clock follows it, and one built while it was installed outlives it (a renderer made in the first test).
TEST(Timer, ReadsTheClockInstalledAtEachReading)
{
    lyr::Timer before;
    auto clock = std::make_unique<lyr::os::ManualClock>();
    // Kept in an optional so the installation can be ended in the middle of the test.
    std::optional<lyr::os::ScopedClock> installed(std::in_place, clock.get());
    lyr::Timer during;
    lyr::PausableTimer pausable;
    // The mark from its construction came from another clock, so it has to start again before a
    // span on this clock means anything.
    before.start();
    pausable.start();
    clock->advance(40);
    before.stop();
    during.stop();
    EXPECT_DOUBLE_EQ(before.elapsed(), 40.0);
    EXPECT_DOUBLE_EQ(during.elapsed(), 40.0);
    EXPECT_DOUBLE_EQ(pausable.elapsed(), 40.0);

    // The clock is uninstalled before it is destroyed, so no reading can reach a deleted clock.
    installed.reset();
    clock.reset();
    // The old marks belong to the manual clock, so a new start and stop are needed on the steady
    // one.
    during.start();
    during.stop();
    EXPECT_GE(during.elapsed(), 0.0);
    pausable.start();
    EXPECT_GE(pausable.elapsed(), 0.0);
}

// Runs a script of words: start, pause, resume, stop, or +N to move the clock N ms.
double runScript(const std::string& script, lyr::os::ManualClock& clock, lyr::PausableTimer& timer)
{
    // The word "elapsed" reads the timer and drops the value. It lets a script show that reading
    // in the middle of a run does not disturb the count.
    std::istringstream words(script);
    std::string w;
    while (words >> w)
    {
        if (w[0] == '+')
            clock.advance(std::stod(w.substr(1)));
        else if (w == "start")
            timer.start();
        else if (w == "pause")
            timer.pause();
        else if (w == "resume")
            timer.resume();
        else if (w == "stop")
            timer.stop();
        else if (w == "elapsed")
            timer.elapsed();
        else
            ADD_FAILURE() << "unknown word " << w;
    }
    return timer.elapsed();
}

// Both expectations hold for the moment after the whole script has run.
struct PausableCase
{
    const char* script;
    double elapsed;
    bool running;
};

TEST(PausableTimer, StateTable)
{
    // Paused time is left out: 100, a pause of 50 and another 100 give 200. A stop on a stopped
    // timer moves the end to the present, so 100 and then 50 more read 150. Resuming a stopped
    // timer counts from zero, and stopping or pausing one that was resumed without a start gives
    // 0.
    const PausableCase cases[] = {
        // new
        {"", 0, false},
        {"+40 start +100", 100, true},
        {"+40 pause +50", 0, false},
        {"+40 stop +50", 0, false},
        {"resume +30", 30, true},
        {"resume +30 stop +10", 0, false},
        {"resume +30 pause +10", 0, false},
        // running
        {"start +100 start +10", 10, true},
        {"start +100 pause +50", 100, false},
        {"start +100 resume +10", 110, true},
        {"start +100 stop +50", 100, false},
        {"start +100 elapsed +10 elapsed +10", 120, true},
        // paused
        {"start +100 pause +50 start +5", 5, true},
        {"start +100 pause +50 pause +50", 100, false},
        {"start +100 pause +50 resume +100", 200, true},
        {"start +100 pause +50 stop", 100, false},
        // stopped
        {"start +100 stop +50 start +5", 5, true},
        {"start +100 stop +50 pause", 100, false},
        {"start +100 stop +50 resume +10", 10, true},
        {"start +100 stop +50 stop", 150, false},
        {"start +100 pause +50 resume +100 stop +50", 200, false},
        {"start +100 pause +50 resume +100 stop +50 stop", 250, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        // A new clock and timer for each row, so that no state carries over.
        lyr::os::ManualClock clock;
        lyr::PausableTimer timer(&clock);
        EXPECT_DOUBLE_EQ(runScript(c.script, clock, timer), c.elapsed);
        EXPECT_EQ(timer.running(), c.running);
    }
}

TEST(PausableTimer, UsesTheInstalledClock)
{
    lyr::os::ManualClock clock;
    // Declared after the clock, so it is destroyed first and the installation ends while the clock
    // still exists.
    lyr::os::ScopedClock installed(&clock);
    lyr::PausableTimer timer;
    timer.start();
    clock.advance(250);
    timer.pause();
    EXPECT_DOUBLE_EQ(timer.elapsed(), 250.0);
}

}
