/*
 * Checks what the file and console targets really write by reading the bytes back, from a
 * temporary folder or from the master side of a pseudo-terminal. In most tests a Log passes
 * messages to the target, which drops those below its minimal priority and formats the rest. A
 * format that cannot be used is reported once in the output, after which the default format takes
 * over. Targets made with new are given to the log with no other reference, so removeTarget
 * deletes them and they must not be used afterwards.
 */
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "logtesting.h"
#include "os/consoleimpl.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using lyr::log::Log;

namespace
{

// Binary mode returns the bytes as they are. A file that cannot be opened gives an empty string,
// the same as an empty file.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs and tests that go on at the same time out of
        // each other's folder.
        dir = std::filesystem::temp_directory_path() /
              ("lyr_log_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        log.setTimeSource(logtesting::fixedTime);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Removes what an earlier case left in the folder.
    void emptyDir()
    {
        // remove_all deletes a link itself and not what it names, so a link to /dev/null left by a
        // case can be cleared this way.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(entry.path());
    }

    // Logs one message of every priority, in rising order, with the priority name as text.
    void logEveryPriority()
    {
        // Counts through the enum's values, so it relies on the priorities being consecutive and
        // in rising order.
        for (int p = lyr::log::LYRIX_INTERNAL; p <= lyr::log::FATAL; ++p)
            log.createAndBroadcast(lyr::log::priorityName(static_cast<lyr::log::Priority>(p)),
                                   static_cast<lyr::log::Priority>(p), nullptr, 0, "");
    }

    std::filesystem::path dir;
    Log log;
};

TEST_F(FileTargetTest, MinimalPriorityAndFormats)
{
    struct Case
    {
        const char* name;
        const char* format;
        // The lowest priority that is written: 4 lets WARNING, CRITICAL and FATAL through, 6 only
        // FATAL, and 0 all seven.
        int minimal;
        // The format takes arguments {0} to {4}, the last being the message text. "{5}" has no
        // argument, so one report comes first and the passing lines follow in the default format.
        const char* expected;
    } cases[] = {
        {"warnings and above", "{4}", 4, "WARNING\nCRITICAL\nFATAL\n"},
        {"everything", "{1}", 0, "LYRIX\nUSER\nDEBUG\nMESSAGE\nWARNING\nCRITICAL\nFATAL\n"},
        {"default format without file and subsystem", lyr::log::DefaultFormat, 6,
         "2020-03-01 17:05:09: [FATAL] FATAL\n"},
        {"bad format is reported once and falls back", "{5}", 5,
         "Bad log format \"{5}\": argument not found\n"
         "2020-03-01 17:05:09: [CRITICAL] CRITICAL\n"
         "2020-03-01 17:05:09: [FATAL] FATAL\n"},
        {"unmatched brace", "{4", 6,
         "Bad log format \"{4\": invalid format string\n"
         "2020-03-01 17:05:09: [FATAL] FATAL\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* target = new lyr::log::FileTarget(c.format, c.minimal);
        // All cases share this path. Opening truncates the file, so lines of the case before do
        // not show up.
        const auto path = dir / "log.txt";
        ASSERT_TRUE(target->open(path.string()));
        log.addTarget(target);
        logEveryPriority();
        log.removeTarget(target);  // deletes it, closing the file
        EXPECT_EQ(readFile(path), c.expected);
    }
}

TEST_F(FileTargetTest, LinesReachTheFileAtOnce)
{
    auto* target = new lyr::log::FileTarget("{4}");
    log.addTarget(target);
    // A target may be in the log before it has a file; what it gets until then is lost, not kept
    // for later.
    log.debug("dropped while no file is open");
    ASSERT_TRUE(target->open((dir / "a.txt").string()));
    log.debug("first");
    // Read while the target still has the file open, so the line must have left its buffer
    // already.
    EXPECT_EQ(readFile(dir / "a.txt"), "first\n") << "flushed without closing";
    // A line break inside the text is written as it is, with no second prefix.
    log.debug("multi\nline");
    EXPECT_EQ(readFile(dir / "a.txt"), "first\nmulti\nline\n");

    // Opening another file closes the first; opening an existing log truncates it.
    ASSERT_TRUE(target->open((dir / "b.txt").string()));
    log.debug("second");
    ASSERT_TRUE(target->open((dir / "a.txt").string()));
    log.debug("third");
    target->close();
    log.debug("dropped after close");
    EXPECT_EQ(readFile(dir / "a.txt"), "third\n");
    EXPECT_EQ(readFile(dir / "b.txt"), "second\n");

    // The folder "missing" does not exist and is not created, so the open fails.
    EXPECT_FALSE(target->open((dir / "missing" / "x.txt").string()));
    EXPECT_FALSE(target->isOpen());
    log.debug("dropped, no file");
}

// Opening a FIFO for writing normally blocks until a reader comes, which would freeze a program at
// its log file. The target must refuse such a path at once, say why, and leave what is there
// unchanged.
TEST_F(FileTargetTest, OnlyARegularFileIsOpenedAndNothingElseIsWaitedFor)
{
    const auto path = dir / "log.txt";
    struct Case
    {
        const char* name;
        // Puts the object under test at the log path. An ASSERT inside leaves only this function,
        // not the test.
        std::function<void()> make;
        // The FIFO a waiting open would need a reader on; empty when there is none.
        std::filesystem::path fifo;
        // Empty when the file is opened.
        const char* failure;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, path, "it is a FIFO"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, {}, "it is a folder"},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             std::filesystem::create_symlink(dir / "pipe", path);
         },
         dir / "pipe", "it is a FIFO"},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", path); }, {}, "it is a device"},
        {"a link to a regular file",
         [&] {
             std::ofstream(dir / "real.txt") << "old lines\n";
             std::filesystem::create_symlink(dir / "real.txt", path);
         },
         {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        emptyDir();
        c.make();
        // symlink_status looks at the link and not at what it names, so the check at the end would
        // notice a link replaced by a file.
        const auto kind = std::filesystem::symlink_status(path).type();
        auto* target = new lyr::log::FileTarget("{4}");
        log.addTarget(target);
        // Must exist before the open: were the open to wait for a reader, this would let it go on,
        // and the test would fail instead of hanging.
        lyrtest::FifoRelease release(c.fifo.string());
        const bool opened = target->open(path.string());
        // Logged in every case; where the open was refused, the line has to be dropped without
        // harm.
        log.debug("a line");
        EXPECT_FALSE(release.finish()) << "the open waited for a reader";
        EXPECT_EQ(opened, *c.failure == 0);
        EXPECT_EQ(target->isOpen(), opened);
        EXPECT_EQ(target->openFailure(), c.failure);
        log.removeTarget(target);
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "left as it was";
        if (opened)
        {
            // The file was opened through the link: "old lines" was truncated and the new line
            // written to the real file.
            EXPECT_EQ(readFile(dir / "real.txt"), "a line\n");
        }
    }
}

// Opened without following links, a link at the path is never opened, nor what it names created; a file is.
TEST_F(FileTargetTest, WithoutFollowingLinksALinkAtThePathIsNotOpened)
{
    const auto path = dir / "log.txt";
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool opened;
    } cases[] = {
        {"a link to a regular file",
         [&] {
             std::ofstream(dir / "real.txt") << "old lines\n";
             std::filesystem::create_symlink(dir / "real.txt", path);
         },
         false},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir / "new.txt", path); }, false},
        {"a regular file", [&] { std::ofstream(path) << "old lines\n"; }, true},
        {"nothing", [] {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        emptyDir();
        c.make();
        const auto kind = std::filesystem::symlink_status(path).type();
        // Used directly and never added to a log, so it can live on the stack without reference
        // counting.
        lyr::log::FileTarget target("{4}");
        // The second argument, false, turns off following links.
        EXPECT_EQ(target.open(path.string(), false), c.opened);
        EXPECT_EQ(target.isOpen(), c.opened);
        EXPECT_EQ(target.openFailure().empty(), c.opened);
        target.close();
        if (c.opened)
        {
            // An existing file is truncated and a missing one created, so both end up empty.
            EXPECT_EQ(readFile(path), "");
        }
        else
        {
            EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind) << "left as it was";
            // For the dangling link, an open that followed it would have created new.txt.
            EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));
            // Only the first case makes real.txt. Its old content shows that the refused open did
            // not truncate it either.
            if (std::filesystem::exists(dir / "real.txt"))
            {
                EXPECT_EQ(readFile(dir / "real.txt"), "old lines\n");
            }
        }
    }
}

// A console on a raw pseudo-terminal; returns what reached the terminal.
class ConsoleTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        // Raw mode stops the terminal from turning "\n" into "\r\n", so the tests can compare
        // exact bytes. The master is made non-blocking so that reading ends when nothing is left.
        termios mode{};
        ::tcgetattr(slave, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave, TCSANOW, &mode);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        log.setTimeSource(logtesting::fixedTime);
    }
    void TearDown() override
    {
        ::close(master);
        ::close(slave);
    }
    // Reading consumes the output, so each call returns just what was written since the one
    // before.
    std::string screen()
    {
        std::string text;
        char buffer[512];
        ssize_t n;
        // With nothing left to read, the non-blocking read returns -1 and ends the loop.
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    int master = -1;
    int slave = -1;
    Log log;
};

TEST_F(ConsoleTargetTest, ColoursByPriority)
{
    auto* target = new lyr::log::ConsoleTarget(new lyr::os::ConsoleImpl(slave), "{4}");
    log.addTarget(target);
    log.warning("w");
    log.debug("d");
    // Each line is a reset, the colour code, the text with its line break, and a reset: 93 for the
    // warning's yellow, 94 for the debug line's light blue.
    EXPECT_EQ(screen(), "\x1b[0m\x1b[93mw\n\x1b[0m"
                        "\x1b[0m\x1b[94md\n\x1b[0m");

    target->setColorForPriorityAndColoredOutput(lyr::log::WARNING, lyr::log::RED);
    log.warning("w");
    EXPECT_EQ(screen(), "\x1b[0m\x1b[31mw\n\x1b[0m") << "red comes out red";

    // The colours after the change above, which is why WARNING is RED here. The second of the pair
    // is the text colour; the first stays NONE throughout.
    struct Case
    {
        lyr::log::Priority priority;
        lyr::log::Color color;
    } colored[] = {
        {lyr::log::FATAL, lyr::log::LIGHT_RED},     {lyr::log::CRITICAL, lyr::log::LIGHT_MAGENTA},
        {lyr::log::WARNING, lyr::log::RED},         {lyr::log::MESSAGE, lyr::log::WHITE},
        {lyr::log::DEBUG, lyr::log::LIGHT_BLUE},    {lyr::log::USER, lyr::log::LIGHT_CYAN},
        {lyr::log::LYRIX_INTERNAL, lyr::log::MAGENTA},
    };
    for (const auto& c : colored)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(target->colors(c.priority).first, lyr::log::NONE);
        EXPECT_EQ(target->colors(c.priority).second, c.color);
    }
    log.removeTarget(target);
    // The last line already ended with a reset, so deleting the target writes no further one.
    EXPECT_EQ(screen(), "") << "nothing left to restore";
}

TEST_F(ConsoleTargetTest, PlainOutputNeverChangesColours)
{
    // Minimal priority 3 and no colours: the line must arrive without escape codes even though the
    // descriptor is a terminal.
    auto* target = new lyr::log::ConsoleTarget(new lyr::os::ConsoleImpl(slave), lyr::log::DefaultFormat, 3, false);
    log.addTarget(target);
    log.debug("filtered");
    // Entering S is a DEBUG message and is filtered like the one before, yet the subsystem still
    // shows in the warning's line.
    log.pushSubsystem("S");
    log.warning("w", "dir/file.cpp", 9);
    EXPECT_EQ(screen(), "2020-03-01 17:05:09: [WARNING] [file.cpp,9] S: w\n");
    log.removeTarget(target);
}

TEST_F(ConsoleTargetTest, BadFormatIsReportedNotThrown)
{
    // "{9}" has no argument. The two messages give one report and two lines in the default format,
    // so the bad format is not tried and reported again.
    auto* target = new lyr::log::ConsoleTarget(new lyr::os::ConsoleImpl(slave), "{0} {1} {9}", 0, false);
    log.addTarget(target);
    log.debug("x");
    log.debug("y");
    EXPECT_EQ(screen(), "Bad log format \"{0} {1} {9}\": argument not found\n"
                        "2020-03-01 17:05:09: [DEBUG] x\n"
                        "2020-03-01 17:05:09: [DEBUG] y\n");
    log.removeTarget(target);
}

TEST(ConsoleTarget, FallbackPairForPrioritiesWithoutEntry)
{
    // Only the colour table is tested, so an invalid descriptor will do.
    lyr::log::ConsoleTarget target(new lyr::os::ConsoleImpl(-1));
    const auto unknown = static_cast<lyr::log::Priority>(9);
    EXPECT_EQ(target.colors(unknown).second, lyr::log::NONE);
    target.setColorForPriorityAndColoredOutput(unknown, lyr::log::GREEN);
    EXPECT_EQ(target.colors(unknown).second, lyr::log::GREEN);
    // Setting a colour for a priority outside the table must not disturb the listed ones.
    EXPECT_EQ(target.colors(lyr::log::FATAL).second, lyr::log::LIGHT_RED);
}

}
