/*
 * Starts SDL video under different DISPLAY and SDL_VIDEODRIVER settings and checks whether it is
 * accepted or refused with a reason. The child reports through its exit status and a line on
 * standard error, and the parent compares both with the row.
 */
#include "os/sdl/sdlvideo.h"

#include "tests/support/deaddisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Null means "not set", which differs from an empty value and cannot be passed to setenv.
void setOrUnset(const char* name, const char* value)
{
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

// Each case runs in a fresh process: SDL's video, once started, stays for the process.
TEST(SdlVideo, WithoutADisplayVideoIsRefusedNamingItUnlessADriverWithoutOneIsAskedFor)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child runs the test program afresh instead of carrying on from a fork, so
    // it inherits no threads or SDL state. The flag is global, hence the saved value put back at
    // the end.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Kept in a named string because the rows store pointers into it.
    const std::string dead = lyrtest::deadDisplay();
    struct Row
    {
        const char* name;
        const char* display;
        const char* driver;
        int status;  // 0: video started; 1: refused
        std::string says;
    };
    // An empty DISPLAY gets the same message as an unset one. The dummy row has a dead display and
    // still starts, because that driver does not use it.
    const Row rows[] = {
        {"DISPLAY unset", nullptr, nullptr, 1, "Cannot open a display: DISPLAY is not set"},
        {"DISPLAY naming no server", dead.c_str(), nullptr, 1, "Cannot open the display \"" + dead + "\""},
        {"DISPLAY empty", "", nullptr, 1, "Cannot open a display: DISPLAY is not set"},
        {"the offscreen driver asked for", nullptr, "offscreen", 0, "started on offscreen"},
        {"the dummy driver asked for", dead.c_str(), "dummy", 0, "started on dummy"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(
            {
                setOrUnset("DISPLAY", row.display);
                unsetenv("WAYLAND_DISPLAY");
                setOrUnset("SDL_VIDEODRIVER", row.driver);
                std::string why;
                if (lyr::os::acquireVideo(&why)) {
                    std::fprintf(stderr, "started on %s\n", row.driver != nullptr ? row.driver : "a display");
                    // Ends without exit handlers or static destructors, so nothing run at exit can
                    // change the status. Standard error is unbuffered, so the line is already out.
                    std::_Exit(0);
                }
                std::fprintf(stderr, "%s\n", why.c_str());
                std::_Exit(1);
            },
            ::testing::ExitedWithCode(row.status), ::testing::HasSubstr(row.says));
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
