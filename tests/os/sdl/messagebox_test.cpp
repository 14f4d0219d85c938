/*
 * Checks that with LYR_NONINTERACTIVE set each kind of message box writes one tagged line to
 * standard error and returns true.
 */
#include "os/sdl/messagebox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MessageBox, NonInteractiveWritesToStandardErrorAndReturns)
{
    // The variable stays set for the rest of the process, so tests that run later in this program
    // see it too.
    setenv("LYR_NONINTERACTIVE", "1", 1);
    const struct {
        const char* name;
        bool (*show)(const char*, const char*);
        const char* expected;
    } cases[] = {
        {"error", lyr::os::MessageBoxError, "[error] Caption: Body text"},
        {"information", lyr::os::MessageBoxInformation, "[information] Caption: Body text"},
        {"warning", lyr::os::MessageBoxWarning, "[warning] Caption: Body text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        // The body is passed first and the caption second, though the written line has them the
        // other way round.
        EXPECT_TRUE(c.show("Body text", "Caption"));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(c.expected) + "\n");
    }
}

TEST(MessageBox, NullTextsAreShownEmpty)
{
    setenv("LYR_NONINTERACTIVE", "1", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(lyr::os::MessageBoxError(nullptr, nullptr));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[error] : \n");
}

}  // namespace
