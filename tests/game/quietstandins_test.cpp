// The quiet stand-ins: they keep what they are given, answer neutrally and touch no file.
#include "game/console/debugconsole.h"

#include "gametesting.h"

#include "input/events.h"
#include "plugins/jsglue/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// Drives the debug console in a temporary folder that holds one history file, checking that
// toggling, a key press, loading and saving neither show it nor change the folder, while its
// settings read back as set.
class QuietFiles : public gametesting::TemporaryFolder
{
};

TEST_F(QuietFiles, TheDebugConsoleIsNeverShownAndReadsAndWritesNoHistory)
{
    // Written first so that a load or save would have something to read or overwrite; the checks
    // below want the same text and still exactly one entry in the folder.
    gametesting::writeFile(bin() / "console_history.txt", "print(1)\n");
    game::console::DebugConsole console;
    console.toggle();
    EXPECT_FALSE(console.isDisplayed());
    console.handleKeyPress(lyr::input::KeyPressEvent());
    EXPECT_FALSE(console.tryLoad());
    EXPECT_FALSE(console.save());
    EXPECT_EQ(gametesting::readFile(bin() / "console_history.txt"), "print(1)\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(bin()), std::filesystem::directory_iterator()), 1);
    console.setHistoryMaxCommands(12);
    EXPECT_EQ(console.historyMaxCommands(), 12u);
    console.setCanBeDisplayed(false);
    EXPECT_FALSE(console.canBeDisplayed());

    // The class-wide settings, restored afterwards for the other tests.
    const lyr::String font = game::console::DebugConsole::font();
    // Font name and size are read before they are changed and put back from these copies; the
    // blinking time goes back to a fixed 500 instead.
    const unsigned int size = game::console::DebugConsole::fontSize();
    game::console::DebugConsole::setFont("DejaVu Sans Mono", 14);
    game::console::DebugConsole::setBlinkingTime(300);
    EXPECT_EQ(std::string(game::console::DebugConsole::font()), "DejaVu Sans Mono");
    EXPECT_EQ(game::console::DebugConsole::fontSize(), 14u);
    EXPECT_EQ(game::console::DebugConsole::blinkingTime(), 300.0);
    game::console::DebugConsole::setFont(font, size);
    game::console::DebugConsole::setBlinkingTime(500);
}

} // namespace
