#include "os/sdl/closesignals.h"

#include <gtest/gtest.h>

#include <csignal>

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
    static volatile std::sig_atomic_t seen = 0;
    std::signal(SIGHUP, [](int) { seen = 1; });
    lyr::os::installCloseSignalHandlers();
    lyr::os::removeCloseSignalHandlers();
    std::raise(SIGHUP);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(lyr::os::takeCloseSignal());
    std::signal(SIGHUP, SIG_DFL);
}

TEST(CloseSignals, SecondSignalBeforeTheFirstIsTakenEndsTheProcess)
{
    EXPECT_EXIT(
        {
            lyr::os::installCloseSignalHandlers();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
