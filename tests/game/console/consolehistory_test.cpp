// The console's command history: walking it with Up and Down, entering lines, the maximum, and the file next to the
// executable (read and written in a temporary folder).
#include "game/console/consolehistory.h"

#include "tests/game/gametesting.h"
#include "tests/log/logtesting.h"

#include "log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using game::console::ConsoleHistory;

/// The input line as the console drives it: each step through the history hands over the line first.
struct Input
{
    ConsoleHistory& history;
    std::string text;

    std::string up()
    {
        history.setLastEditedCommand(text);
        text = history.goPrevious();
        return text;
    }
    std::string down()
    {
        history.setLastEditedCommand(text);
        text = history.goNext();
        return text;
    }
    void enter()
    {
        history.pushCommand(text);
        text.clear();
    }
};

std::vector<std::string> commands(const ConsoleHistory& history)
{
    return {history.commands().begin(), history.commands().end()};
}

ConsoleHistory withCommands(unsigned int maximum, const std::vector<std::string>& lines)
{
    ConsoleHistory history;
    history.setMaxCommands(maximum);
    for (const std::string& line : lines) {
        history.pushCommand(line);
    }
    history.clearLastEditedCommand();
    return history;
}

TEST(ConsoleHistoryWalk, UpAndDownRememberTheLineBeingTyped)
{
    ConsoleHistory history = withCommands(10, {"a", "b", "c"});
    Input input{history, "x"};
    std::vector<std::string> shown;
    shown.push_back(input.up());
    shown.push_back(input.up());
    shown.push_back(input.down());
    shown.push_back(input.down());
    shown.push_back(input.down());
    shown.push_back(input.up());
    EXPECT_EQ(shown, (std::vector<std::string>{"c", "b", "c", "x", "", "c"}));

    // Up past the oldest stays there; with no commands Up gives the line being typed back.
    input.up();
    input.up();
    EXPECT_EQ(input.up(), "a");
    ConsoleHistory empty = withCommands(10, {});
    Input typing{empty, "draft"};
    EXPECT_EQ(typing.up(), "draft");
    EXPECT_EQ(typing.down(), "");
}

TEST(ConsoleHistoryWalk, AnEditedRecalledCommandBecomesTheLineBeingTyped)
{
    ConsoleHistory history = withCommands(10, {"a", "b", "c"});
    Input input{history, ""};
    input.up();
    EXPECT_EQ(input.up(), "b");
    input.text = "bz";
    EXPECT_EQ(input.up(), "c");
    EXPECT_EQ(history.lastEditedCommand(), "bz");
    EXPECT_EQ(input.down(), "bz");
}

TEST(ConsoleHistoryEnter, RecalledUnchangedEmptyAndRepeatedLines)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> typed;  // "^" is Up, "v" Down, "!" Enter; anything else is typed as the line
        std::vector<std::string> expected;
        const char* upAfterwards;
    };
    const Case cases[] = {
        {"a recalled command entered unchanged is not appended", {"^", "^", "!"}, {"a", "b", "c"}, "a"},
        {"an empty line adds nothing", {"", "!"}, {"a", "b", "c"}, "c"},
        {"the newest command typed afresh is appended again", {"c", "!"}, {"a", "b", "c", "c"}, "c"},
        {"a recalled command changed is appended", {"^", "b2", "!"}, {"a", "b", "c", "b2"}, "b2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleHistory history = withCommands(10, {"a", "b", "c"});
        Input input{history, ""};
        for (const std::string& step : c.typed) {
            if (step == "^") {
                input.up();
            } else if (step == "v") {
                input.down();
            } else if (step == "!") {
                input.enter();
            } else {
                input.text = step;
            }
        }
        EXPECT_EQ(commands(history), c.expected);
        EXPECT_EQ(history.lastEditedCommand(), "");
        EXPECT_EQ(input.up(), c.upAfterwards);
    }
}

TEST(ConsoleHistoryMaximum, KeepsTheNewestCommandsAndAPositionWithinThem)
{
    ConsoleHistory three = withCommands(3, {"a", "b", "c"});
    three.pushCommand("d");
    EXPECT_EQ(commands(three), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(three.position(), 3u);

    // The default maximum keeps nothing.
    ConsoleHistory none;
    none.pushCommand("a");
    EXPECT_TRUE(none.commands().empty());
    EXPECT_EQ(none.position(), 0u);

    // Walking at the newest of three when the maximum drops to 1: the same command stays shown.
    ConsoleHistory walking = withCommands(3, {"a", "b", "c"});
    Input input{walking, ""};
    input.up();
    ASSERT_EQ(walking.position(), 2u);
    walking.setMaxCommands(1);
    EXPECT_EQ(commands(walking), std::vector<std::string>{"c"});
    EXPECT_EQ(walking.position(), 0u);
    EXPECT_EQ(input.down(), "");
    EXPECT_EQ(input.up(), "c");
}

class ConsoleHistoryFile : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        // The working folder is read first: one of the test's own, never the staged bin/.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(work());
        log = new logtesting::RecordingTarget();
        lyr::log::Log::ref()->addTarget(log);
    }
    void TearDown() override
    {
        lyr::log::Log::ref()->removeTarget(log);
        std::filesystem::current_path(previous);
        TemporaryFolder::TearDown();
    }
    std::filesystem::path file() const { return bin() / "console_history.txt"; }
    int logged(const std::string& text, lyr::log::Priority priority) const
    {
        int count = 0;
        for (const logtesting::Received& r : log->received) {
            count += r.text == text && r.priority == priority ? 1 : 0;
        }
        return count;
    }

    std::filesystem::path previous;
    logtesting::RecordingTarget* log = nullptr;
};

TEST_F(ConsoleHistoryFile, CarriageReturnsAndBlankLinesAreDroppedAndLinesJoinedByLineFeeds)
{
    gametesting::writeFile(file(), "a\r\n\r\nb\r\n");
    ConsoleHistory history;
    history.setMaxCommands(50);
    ASSERT_TRUE(history.tryLoad());
    EXPECT_EQ(commands(history), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(history.position(), 2u);
    ASSERT_TRUE(history.save());
    EXPECT_EQ(gametesting::readFile(file()), "a\nb");

    // A pasted line break is saved within one command and read back as two; a lone carriage return goes too.
    history.pushCommand("x\ny");
    history.pushCommand("p\rq");
    ASSERT_TRUE(history.save());
    ConsoleHistory again;
    again.setMaxCommands(50);
    ASSERT_TRUE(again.tryLoad());
    EXPECT_EQ(commands(again), (std::vector<std::string>{"a", "b", "x", "y", "pq"}));
}

TEST_F(ConsoleHistoryFile, LoadingKeepsOnlyTheNewestUpToTheMaximum)
{
    gametesting::writeFile(file(), "a\nb\nc\nd");
    ConsoleHistory unset;
    EXPECT_TRUE(unset.tryLoad());
    EXPECT_TRUE(unset.commands().empty());
    ConsoleHistory two;
    two.setMaxCommands(2);
    ASSERT_TRUE(two.tryLoad());
    EXPECT_EQ(commands(two), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(two.position(), 2u);
}

// The working folder's file is read first, else the one next to the executable; one that cannot be read is not, and
// the load says the file it read and each file it could not read, with why (the size read is the caller's: the
// game's is the real one).
TEST_F(ConsoleHistoryFile, TheLoadSaysWhichFileItReadAndWhyOthersCouldNotBe)
{
    const std::string beside = file().string();
    const std::string inWork = "console_history.txt";
    const std::string tooLarge = "it holds 8 bytes, more than the 7 a console history can";
    using Unread = std::vector<std::pair<std::string, std::string>>;
    const struct
    {
        const char* name;
        const char* inWork; // null: none
        std::function<void(const std::filesystem::path&)> besideExecutable;
        std::string read; // empty: none
        Unread unread;
        std::vector<std::string> commands;
    } rows[] = {
        {"at the size read", nullptr, [](const auto& f) { gametesting::writeFile(f, "a\nb\nc\nd"); }, beside, {},
         {"a", "b", "c", "d"}},
        {"beyond it", nullptr, [](const auto& f) { gametesting::writeFile(f, "a\nb\nc\nde"); }, "",
         {{beside, tooLarge}}, {"kept"}},
        {"a folder", nullptr, [](const auto& f) { std::filesystem::create_directories(f); }, "",
         {{beside, "it is not a regular file"}}, {"kept"}},
        {"none", nullptr, [](const auto&) {}, "", {}, {"kept"}},
        {"the working folder's first", "a\nb\nc", [](const auto& f) { gametesting::writeFile(f, "x"); }, inWork, {},
         {"a", "b", "c"}},
        {"the working folder's beyond the size read", "a\nb\nc\nde", [](const auto&) {}, "", {{inWork, tooLarge}},
         {"kept"}},
        {"the working folder's beyond the size read, the other read", "a\nb\nc\nde",
         [](const auto& f) { gametesting::writeFile(f, "x"); }, beside, {{inWork, tooLarge}}, {"x"}},
        {"both beyond it", "a\nb\nc\nde", [](const auto& f) { gametesting::writeFile(f, "a\nb\nc\nde"); }, "",
         {{inWork, tooLarge}, {beside, tooLarge}}, {"kept"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(file());
        std::filesystem::remove_all(work() / "console_history.txt");
        if (row.inWork) {
            gametesting::writeFile(work() / "console_history.txt", row.inWork);
        }
        row.besideExecutable(file());
        ConsoleHistory history = withCommands(5, {"kept"});
        game::GameFileReading reading;
        EXPECT_EQ(history.tryLoad(&reading, 7), !row.read.empty());
        EXPECT_EQ(std::string(reading.read), row.read);
        Unread unread;
        for (const game::GameFileReading::Unread& copy : reading.unread) {
            unread.emplace_back(copy.path, copy.why);
            EXPECT_EQ(std::string(ConsoleHistory::whyUnreadableFile(copy.path, 7)), std::string(copy.why));
        }
        EXPECT_EQ(unread, row.unread);
        EXPECT_EQ(commands(history), row.commands);
    }
    std::filesystem::remove_all(file());
}

// What the save writes is what the load takes: only the newest commands that fit in the size read (a WARNING counts
// the oldest left out), and read back they are the commands kept. When not even the newest fits, nothing is written:
// the file stays as it was.
TEST_F(ConsoleHistoryFile, TheSaveKeepsTheNewestCommandsThatFitInTheSizeRead)
{
    const std::string before = "older\nlines";
    const struct
    {
        const char* name;
        std::vector<std::string> commands;
        uintmax_t most;
        bool saved;
        std::string written; // what the file then holds
        const char* warning; // null: none
    } rows[] = {
        {"at the size", {"a", "b", "c"}, 5, true, "a\nb\nc", nullptr},
        {"one byte beyond it", {"a", "b", "c"}, 4, true, "b\nc",
         "console_history.txt: the oldest 1 of 3 commands are not saved: the file can hold at most 4 bytes"},
        {"a long old command", {"abcdef", "g", "h"}, 6, true, "g\nh",
         "console_history.txt: the oldest 1 of 3 commands are not saved: the file can hold at most 6 bytes"},
        {"the newest alone beyond it", {"a", "bcdef"}, 4, false, before,
         "console_history.txt: not saved: the newest command alone takes 5 bytes, more than the 4 the file can "
         "hold; the file is left as it is"},
        {"no room", {"a"}, 0, false, before,
         "console_history.txt: not saved: the newest command alone takes 1 bytes, more than the 0 the file can "
         "hold; the file is left as it is"},
        {"no commands", {}, 4, true, "", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gametesting::writeFile(file(), before);
        log->received.clear();
        ConsoleHistory history = withCommands(10, row.commands);
        EXPECT_EQ(history.save(row.most), row.saved);
        EXPECT_EQ(gametesting::readFile(file()), row.written);
        std::vector<std::string> warnings;
        for (const logtesting::Received& r : log->received) {
            if (r.priority == lyr::log::WARNING) {
                warnings.push_back(r.text);
            }
        }
        EXPECT_EQ(warnings, row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>());
        EXPECT_EQ(commands(history), row.commands) << "the history itself keeps them";
        if (!row.saved) {
            continue;
        }
        ConsoleHistory again = withCommands(10, {"kept"});
        EXPECT_TRUE(again.tryLoad(nullptr, row.most));
        const std::vector<std::string> read = commands(again);
        EXPECT_TRUE(std::equal(read.rbegin(), read.rend(), row.commands.rbegin()));
    }
    std::filesystem::remove_all(file());
}

TEST_F(ConsoleHistoryFile, AMissingOrUnwritableFileIsLoggedAndChangesNothing)
{
    ConsoleHistory history = withCommands(5, {"kept"});
    history.setLastEditedCommand("draft");
    EXPECT_FALSE(history.tryLoad());
    EXPECT_EQ(commands(history), std::vector<std::string>{"kept"});
    EXPECT_EQ(history.lastEditedCommand(), "draft");
    EXPECT_EQ(logged("Unable to load console_history.txt", lyr::log::DEBUG), 1);

    // A folder where the file should be can be neither replaced nor read as the history.
    std::filesystem::create_directories(file());
    EXPECT_FALSE(history.save());
    EXPECT_EQ(logged("Unable to save console_history.txt", lyr::log::DEBUG), 1);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_EQ(commands(history), std::vector<std::string>{"kept"});
}

} // namespace
