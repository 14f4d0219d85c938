#include "os/sdl/displayloss.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace {

// Each case ends the process as a lost display does: with status 1, the exit handlers skipped (one that ran would
// abort), after its action ran on the thread that set it.
struct LossCase {
    const char* name;
    std::function<void()> action;
    bool from_other_thread;
    const char* output;
};

TEST(DisplayLoss, EndsTheProcessAfterTheActionWithoutExitHandlers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LossCase cases[] = {
        {"saves", [] { std::fputs("saved\n", stderr); }, false, "saved"},
        {"no action", nullptr, false, "was lost"},
        {"a throwing action", [] { throw std::runtime_error("disk full"); }, false, "failed"},
        {"an action that does not end", [] { std::this_thread::sleep_for(std::chrono::hours(1)); }, false,
         "did not end in time"},
        // The connection of another thread (a message box's) breaks first: the action still runs on its own thread,
        // whose display call finds the loss soon after.
        {"found on another thread", nullptr, true, "saved on its own thread"},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                alarm(60);  // a process that does not end fails instead of hanging the test
                std::atexit([] { std::abort(); });
                if (c.from_other_thread) {
                    const std::thread::id owner = std::this_thread::get_id();
                    lyr::os::setDisplayLostAction([owner] {
                        if (std::this_thread::get_id() != owner) {
                            std::abort();
                        }
                        std::fputs("saved on its own thread\n", stderr);
                    });
                    std::thread([] { lyr::os::endAfterDisplayLoss(":9"); }).detach();
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                } else {
                    lyr::os::setDisplayLostAction(c.action);
                }
                lyr::os::endAfterDisplayLoss(":9");
            },
            ::testing::ExitedWithCode(1), c.output);
    }
}

}  // namespace
