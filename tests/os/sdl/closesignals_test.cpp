/*
 * Checks how close signals become a request that the program's loop takes, and how the handlers
 * are installed, held, released and removed. std::raise returns only after the handler has run, so
 * the flag can be read on the next line. Handlers and flag belong to the whole process, so the
 * tests that stay in this process remove the handlers at the end and leave no request untaken.
 * Cases in which a signal may end the process run in a child.
 */
#include "os/sdl/closesignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

TEST(CloseSignals, EachSignalRaisesTheFlagOnce)
{
    lyr::os::installCloseSignalHandlers();
    lyr::os::installCloseSignalHandlers();  // a second install keeps one handler
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo);
        EXPECT_FALSE(lyr::os::takeCloseSignal());
        std::raise(signo);
        EXPECT_TRUE(lyr::os::takeCloseSignal());
        EXPECT_FALSE(lyr::os::takeCloseSignal());
    }
    lyr::os::removeCloseSignalHandlers();
}

TEST(CloseSignals, RemovingRestoresThePreviousHandler)
{
    // Static because only a lambda without captures converts to a plain signal handler; volatile
    // sig_atomic_t is a type that a handler may write.
    static volatile std::sig_atomic_t seen = 0;
    seen = 0;
    std::signal(SIGHUP, [](int) { seen = 1; });
    lyr::os::installCloseSignalHandlers();
    lyr::os::removeCloseSignalHandlers();
    std::raise(SIGHUP);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(lyr::os::takeCloseSignal());
    // Puts back the default action, or a later SIGHUP would still land in this test's lambda.
    std::signal(SIGHUP, SIG_DFL);
}

TEST(CloseSignals, AHeldHandlerOutlivesItsRemovalUntilReleased)
{
    static volatile std::sig_atomic_t seen = 0;
    seen = 0;
    std::signal(SIGHUP, [](int) { seen = 1; });
    lyr::os::installCloseSignalHandlers();
    // The hold has to come before the removal, which then waits for the release: the first SIGHUP
    // still raises the flag, and the second reaches the earlier handler.
    lyr::os::holdCloseSignalHandlers();
    lyr::os::removeCloseSignalHandlers();
    std::raise(SIGHUP);
    EXPECT_EQ(seen, 0) << "removed while held";
    EXPECT_TRUE(lyr::os::takeCloseSignal());
    lyr::os::releaseCloseSignalHandlers();
    std::raise(SIGHUP);
    EXPECT_EQ(seen, 1) << "not put back on release";
    EXPECT_FALSE(lyr::os::takeCloseSignal());
    std::signal(SIGHUP, SIG_DFL);
}

// A shutdown or a logout sends SIGTERM and SIGHUP at once, before the loop can take the first: one request, which the
// program answers by saving and ending as on one signal.
TEST(CloseSignals, SignalsArrivingTogetherAreOneRequest)
{
    struct Row
    {
        const char* name;
        std::vector<int> signals;
    };
    const Row rows[] = {
        {"SIGTERM then SIGHUP", {SIGTERM, SIGHUP}},
        {"two SIGTERMs", {SIGTERM, SIGTERM}},
        {"SIGINT, SIGTERM and SIGHUP", {SIGINT, SIGTERM, SIGHUP}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The child exits with 0 only if the first take finds a request and the second finds none.
        // Status 2 covers both a lost request and one counted twice, and a child killed by its
        // second signal fails as well.
        EXPECT_EXIT(
            {
                lyr::os::installCloseSignalHandlers();
                for (int signo : row.signals) {
                    std::raise(signo);
                }
                const bool taken = lyr::os::takeCloseSignal();
                std::exit(taken && !lyr::os::takeCloseSignal() ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(CloseSignals, ASignalAfterTheLoopTookTheRequestIsANewRequest)
{
    lyr::os::installCloseSignalHandlers();
    std::raise(SIGTERM);
    EXPECT_TRUE(lyr::os::takeCloseSignal());
    // Taking the first request makes the program count as answering again, so this signal raises
    // the flag and does not end the process.
    std::raise(SIGHUP);
    EXPECT_TRUE(lyr::os::takeCloseSignal());
    lyr::os::removeCloseSignalHandlers();
}

// A program that does not take the request within the grace period is stuck: the user's further signal ends it.
TEST(CloseSignals, AFurtherSignalEndsAProgramThatLeftTheRequestUntakenForTheGrace)
{
    // The grace is shortened in the child alone. The 300 ms sleep is well past its 100 ms, so the
    // SIGHUP must kill the process; if it survived, it would reach exit(0) and fail the
    // expectation of death by that signal.
    EXPECT_EXIT(
        {
            lyr::os::setCloseSignalGrace(std::chrono::milliseconds(100));
            lyr::os::installCloseSignalHandlers();
            std::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::raise(SIGHUP);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGHUP), "has not answered a close signal for [0-9]+ ms: ending it without saving");
}

}  // namespace
