/*
 * Checks that a thread runs its function object and reports the returned value, and that a clock
 * installed for a scope replaces the default one and is taken out again at the end.
 */
#include "os/threadimpl.h"

#include "os/clock.h"
#include "os/threadfunction.h"

#include <gtest/gtest.h>

namespace
{

class Returns : public lyr::AbstractThreadExecutableFunction
{
public:
    explicit Returns(int v) : m_v(v) {}
    int execute() override { return m_v; }
    AbstractThreadExecutableFunction* clone() const override { return new Returns(m_v); }

private:
    int m_v;
};

TEST(ThreadImpl, RunsAndReportsExitCode)
{
    lyr::os::ThreadImpl t(new Returns(3));
    EXPECT_FALSE(t.started());
    // Before the thread has run, the exit code reads as Cancelled.
    EXPECT_EQ(t.exitCode(), lyr::os::ThreadImpl::Cancelled);
    ASSERT_TRUE(t.run());
    EXPECT_TRUE(t.started());
    // Nothing here joins the thread, so the calls themselves must wait for its end before 3 can be
    // read.
    EXPECT_EQ(t.exitCode(), 3);
    EXPECT_FALSE(t.stopRequested());
}

TEST(Clock, InstalledClockIsTheDefault)
{
    const lyr::os::Clock* steady = lyr::os::Clock::current();
    EXPECT_EQ(steady, lyr::os::SteadyClock::instance());
    lyr::os::ManualClock manual;
    {
        lyr::os::ScopedClock installed(&manual);
        EXPECT_EQ(lyr::os::Clock::current(), &manual);
        manual.advance(1.5);
        // The counter is in milliseconds while advance takes seconds: 1.5 becomes 1500.
        EXPECT_EQ(manual.counter(), 1500);
    }
    EXPECT_EQ(lyr::os::Clock::current(), steady);
}

}
