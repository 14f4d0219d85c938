// The console's log target on its own: lines cut at the line length with their priority, the newest ten kept, a new
// line length cutting the kept lines again.
#include "game/console/consoletarget.h"

#include "log/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::console::ConsoleTarget;

lyr::log::Message message(const std::string& text, lyr::log::Priority priority = lyr::log::DEBUG,
                          const std::string& userPriority = "")
{
    return lyr::log::Message("", text, 0, priority, userPriority, nullptr, 0);
}

std::vector<std::string> lines(const ConsoleTarget& target)
{
    std::vector<std::string> result;
    for (const lyr::String& line : target) {
        result.push_back(line);
    }
    return result;
}

std::vector<size_t> lengths(const ConsoleTarget& target)
{
    std::vector<size_t> result;
    for (const lyr::String& line : target) {
        result.push_back(line.size());
    }
    return result;
}

TEST(ConsoleTarget, CutsMessagesWithTheirPriorityIntoPiecesOfTheLineLength)
{
    ConsoleTarget target;
    target.update(66);
    // "[DEBUG]" and 143 more characters.
    target.receive(message(std::string(143, 'x')));
    EXPECT_EQ(lengths(target), (std::vector<size_t>{66, 66, 18}));
    EXPECT_EQ(lines(target).front().substr(0, 8), "[DEBUG]x");

    target.receive(message("> 1+1", lyr::log::USER, "CONSOLE"));
    target.receive(message("plain", lyr::log::USER));
    target.receive(message(""));
    const std::vector<std::string> kept = lines(target);
    EXPECT_EQ(std::vector<std::string>(kept.end() - 3, kept.end()),
              (std::vector<std::string>{"[CONSOLE]> 1+1", "[USER]plain", "[DEBUG]"}));
}

TEST(ConsoleTarget, KeepsTheNewestTenLines)
{
    ConsoleTarget target;
    for (int i = 0; i < 11; ++i) {
        target.receive(message("line " + std::to_string(i)));
    }
    const std::vector<std::string> kept = lines(target);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), "[DEBUG]line 1");
    EXPECT_EQ(kept.back(), "[DEBUG]line 10");
}

TEST(ConsoleTarget, ANewLineLengthCutsTheKeptLinesAgain)
{
    ConsoleTarget target;
    EXPECT_EQ(target.lineLength(), 100u);
    target.receive(message(std::string(93, 'a')));  // 100 characters
    target.receive(message("b"));
    target.update(33);
    EXPECT_EQ(lengths(target), (std::vector<size_t>{33, 33, 33, 1, 8}));
    // The same length again changes nothing; a longer one does not join the pieces.
    target.update(33);
    target.update(66);
    EXPECT_EQ(lengths(target), (std::vector<size_t>{33, 33, 33, 1, 8}));
    // Cutting more keeps the newest ten pieces.
    target.update(4);
    EXPECT_EQ(lines(target).back(), "UG]b");
    EXPECT_EQ(lines(target).size(), 10u);
    // A line length of 0 cuts into single characters instead of stalling.
    target.update(0);
    target.receive(message("xyz"));
    const std::vector<std::string> kept = lines(target);
    EXPECT_EQ(std::vector<std::string>(kept.end() - 3, kept.end()), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ConsoleTarget, CopiesItsLinesForTheConsole)
{
    ConsoleTarget target;
    lyr::String copies[ConsoleTarget::TOTAL_DISPLAYED_LINES];
    EXPECT_EQ(target.copyLines(copies), 0u);
    target.receive(message("one"));
    target.receive(message("two"));
    EXPECT_FALSE(target.changedElsewhere());
    ASSERT_EQ(target.copyLines(copies), 2u);
    EXPECT_EQ(std::string(copies[0]), "[DEBUG]one");
    EXPECT_EQ(std::string(copies[1]), "[DEBUG]two");
}

} // namespace
