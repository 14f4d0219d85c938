/*
 * Tests the console writer at the level of bytes, on a pseudo-terminal, a pipe and an invalid
 * descriptor. On a terminal, colour changes become ANSI escape codes; on a pipe only the text and
 * its line break are written. The console does not close the descriptor it is given, so the tests
 * close it after the console is gone. The last test checks that a vanished reader leaves the
 * signal state of the thread and process unchanged.
 */
#include "os/consoleimpl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// A pseudo-terminal in raw mode: what the console writes to the slave side is read back from the master.
class Pty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0);
        // Without raw mode the terminal would send "\r\n" for "\n", and the exact comparisons
        // would fail.
        termios mode{};
        ASSERT_EQ(::tcgetattr(m_slave, &mode), 0);
        ::cfmakeraw(&mode);
        ASSERT_EQ(::tcsetattr(m_slave, TCSANOW, &mode), 0);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override
    {
        ::close(m_master);
        ::close(m_slave);
    }
    std::string readAll()
    {
        std::string text;
        char buffer[256];
        for (;;)
        {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            // The master does not block, so read returns -1 once it is drained. What was read is
            // gone, and the next call starts after it.
            if (n <= 0)
                return text;
            text.append(buffer, static_cast<size_t>(n));
        }
    }

    int m_master = -1;
    int m_slave = -1;
};

struct ColorCase
{
    lyr::log::Color color;
    int code;
};

TEST(ConsoleImpl, AnsiCodesKeepTheColourNames)
{
    using namespace lyr::log;
    // Plain colours lie from 30 to 37 and light ones 60 higher, as with BLUE 34 and LIGHT_BLUE 94.
    // The values 17 and -1 name no colour and give 0, the reset code.
    const ColorCase cases[] = {
        {NONE, 0},          {LIGHT_RED, 91},    {LIGHT_GREEN, 92}, {LIGHT_BLUE, 94}, {RED, 31},
        {GREEN, 32},        {BLUE, 34},         {WHITE, 97},       {GRAY, 37},       {DARK_GRAY, 90},
        {BLACK, 30},        {YELLOW, 93},       {DARK_YELLOW, 33}, {LIGHT_MAGENTA, 95}, {MAGENTA, 35},
        {LIGHT_CYAN, 96},   {CYAN, 36},         {static_cast<Color>(17), 0}, {static_cast<Color>(-1), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.color));
        EXPECT_EQ(lyr::os::ConsoleImpl::ansiCode(c.color), c.code);
    }
}

TEST_F(Pty, ColouredLinesOnATerminal)
{
    using namespace lyr::log;
    {
        lyr::os::ConsoleImpl console(m_slave);
        ASSERT_TRUE(console.valid());
        EXPECT_TRUE(console.colored());
        console.createConsole();
        // A reset goes out before the new code, so nothing of an earlier colour pair remains.
        console.setColorMode(RED, NONE);
        console.print("abc");
        console.clearColorMode();
        EXPECT_EQ(readAll(), "\x1b[0m\x1b[31mabc\n\x1b[0m");

        // A background code is the text code plus 10: BLUE is 34 as text and 44 here.
        console.setColorMode(LIGHT_RED, BLUE);
        console.print("x");
        EXPECT_EQ(readAll(), "\x1b[0m\x1b[91;44mx\n");

        console.setColorMode(NONE, NONE);
        EXPECT_EQ(readAll(), "\x1b[0m");
        // Leaves a background colour set when the scope ends, so the destructor has something to
        // undo.
        console.setColorMode(NONE, GREEN);
        EXPECT_EQ(readAll(), "\x1b[0m\x1b[42m");
    }
    EXPECT_EQ(readAll(), "\x1b[0m") << "the destructor restores the console's colours";
}

TEST(ConsoleImpl, PlainTextWhenNotATerminal)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        lyr::os::ConsoleImpl console(fds[1]);
        EXPECT_TRUE(console.valid());
        EXPECT_FALSE(console.colored());
        // Accepted but without effect on a pipe, so no escape codes end up in redirected output.
        console.setColorMode(lyr::log::YELLOW, lyr::log::NONE);
        console.print("abc");
        console.clearColorMode();
    }
    ::close(fds[1]);
    char buffer[64];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    // Casting a failed read's -1 to size_t would give a huge length, so it counts as no text.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "abc\n");
}

TEST(ConsoleImpl, InvalidDescriptorDoesNothing)
{
    lyr::os::ConsoleImpl console(-1);
    EXPECT_FALSE(console.valid());
    // Passes if the calls simply return; there is no output to compare.
    console.setColorMode(lyr::log::RED, lyr::log::NONE);
    console.print("ignored");
    console.clearColorMode();
}

// `zelt | head`: the reader has gone. The write fails quietly instead of ending the process with SIGPIPE, and
// the thread's signal mask, pending signals and the process-wide disposition are as they were.
TEST(ConsoleImpl, ClosedPipeIsIgnored)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    sigset_t maskBefore;
    // With a null new set the call changes nothing and only reads the current mask.
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore), 0);
    {
        lyr::os::ConsoleImpl console(fds[1]);
        console.print("nobody reads this");
        console.print("nor this");
    }
    ::close(fds[1]);

    sigset_t maskAfter;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter), 0);
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    // A SIGPIPE left pending would be delivered as soon as the thread unblocks it.
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    struct sigaction action{};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &action), 0);
    // Rules out that the console ignores the signal for the whole process. It also needs the test
    // to be started with the default disposition.
    EXPECT_EQ(action.sa_handler, SIG_DFL);
}

}
