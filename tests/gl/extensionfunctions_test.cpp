/*
 * Exercises the table of GL entry points and the reading of version texts with no window or
 * driver. A RecordingHost lends its OpenGL object, a fake lookup decides which names resolve, and
 * the log lines come back through the host. The lookup must be set before tryInit, because that
 * call runs it.
 */
#include "gl/extensionfunctions.h"
#include "gl/opengl.h"

#include "gltestsupport_nogl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

using lyr::OpenGL;
using lyr::os::ExtensionFunctions;

namespace
{

// A lookup that finds every name except `missing`; the pointers are never called.
ExtensionFunctions* makeTable(lyr::test::RecordingHost& host, const char* missing, std::atomic<int>* lookups = nullptr)
{
    ExtensionFunctions* f = host.openGLInfo()->extensionFunctions();
    f->setLookup([missing, lookups](const char* name) -> void* {
        if (lookups) {
            ++*lookups;
        }
        // Static storage gives found names a non-null address that stays valid after the lambda
        // returns.
        static char dummy;
        return missing && std::strcmp(name, missing) == 0 ? nullptr : &dummy;
    });
    return f;
}

} // namespace

TEST(ExtensionFunctions, MissingEntryPointIsLoggedOnceAndThrowsWhenCalled)
{
    lyr::test::RecordingHost host;
    ExtensionFunctions* f = makeTable(host, "glBindSampler");
    f->tryInit();
    EXPECT_FALSE(f->initialized());
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].priority, 6);
    EXPECT_EQ(host.lines[0].text, "glGetProcAddress: function\"glBindSampler\" not found");
    try {
        f->glBindSampler(0, 0);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "glBindSampler() is unavailable on this platform");
    }
    // The table stays uninitialised, so the next tryInit looks up and logs again.
    f->tryInit();
    EXPECT_EQ(host.lines.size(), 2u);
}

TEST(ExtensionFunctions, CompleteTableInitialisesOnceAcrossThreads)
{
    lyr::test::RecordingHost host;
    // Atomic because either thread may be the one that runs the lookups.
    std::atomic<int> lookups{0};
    ExtensionFunctions* f = makeTable(host, nullptr, &lookups);
    std::thread a([f] { f->tryInit(); });
    std::thread b([f] { f->tryInit(); });
    a.join();
    b.join();
    EXPECT_TRUE(f->initialized());
    // One lookup per function proves a single pass; if both threads had filled the table, the
    // count would be twice as high.
    EXPECT_EQ(lookups.load(), ExtensionFunctions::functionCount());
    EXPECT_TRUE(host.lines.empty());
}

TEST(ExtensionFunctions, WrapperBeforeInitThrows)
{
    ExtensionFunctions f;
    EXPECT_THROW(f.glUniform1f(0, 1.0f), std::logic_error);
    EXPECT_THROW(f.glCreateProgram(), std::logic_error);
}

TEST(OpenGLVersion, ParsesVersionTexts)
{
    struct Row
    {
        const char* text;
        int major;
        int minor;
        double number;
    };
    // The minor part is a whole number, not a decimal fraction: "3.10" parses to 3 and 10, yet as
    // a double it becomes 3.1.
    const Row rows[] = {
        {"4.6.0 NVIDIA 535.1", 4, 6, 4.6}, {"3.10", 3, 10, 3.1}, {"2.1 Mesa", 2, 1, 2.1}, {"4.0", 4, 0, 4.0},
        {"3.12", 3, 12, 3.12},             {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, 4.5},
        {"garbage", 0, 0, 0.0},            {"3", 3, 0, 3.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int major = 0, minor = 0;
        OpenGL::parseVersion(row.text, major, minor);
        EXPECT_EQ(major, row.major);
        EXPECT_EQ(minor, row.minor);
        EXPECT_NEAR(OpenGL::versionToDouble(major, minor), row.number, 1e-9);
    }
}

TEST(OpenGLVersion, NoContextLeavesTextsEmptyAndRetries)
{
    lyr::test::RecordingHost host;
    OpenGL* gl = host.openGLInfo();
    EXPECT_EQ(gl->version().first, 0);
    EXPECT_TRUE(gl->versionAsString().empty());
    EXPECT_FALSE(gl->supportsExtension("GL_ARB_texture_rectangle"));
    int made = 0;
    // The empty function returned here stands for a context that could not be made, so the vendor
    // text stays unread and the second vendor() asks again.
    OpenGL::setTemporaryContextMaker([&made](lyr::GLHost*) -> std::function<void()> {
        ++made;
        return {};
    });
    gl->vendor();
    gl->vendor();
    // The maker is static and captures the local counter by reference, so it has to be replaced
    // before this test returns.
    OpenGL::setTemporaryContextMaker({});
    EXPECT_EQ(made, 2);
}
