// The natives of the credits, the highscore table and the debug console, called from script on a Game's context:
// what the screens and the console class hold or are asked afterwards.
#include "nativetesting.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/highscoretable.h"
#include "utils/cp1251.h"

#include "core/refcountable.h"
#include "scene/scene.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using game::console::DebugConsole;
using gametesting::LogCapture;
using lyr::Vector;

// The bytes are written as escapes so that the text does not depend on the encoding the compiler
// assumes for this file. The tests put it into script code as UTF-8 and expect the screens to hold
// it converted by utf8_to_cp1251: 14 bytes go in, 7 come out.
const std::string russian = "\xd0\xa0\xd0\xb5\xd0\xba\xd0\xbe\xd1\x80\xd0\xb4\xd1\x8b";  // "Рекорды" in UTF-8

// Builds the vector type the screens return, so a getter's result can be compared whole, in order
// and length, by one EXPECT_EQ.
Vector<lyr::String> texts(std::initializer_list<std::string> list)
{
    Vector<lyr::String> out;
    for (const std::string& text : list) {
        out.push_back(text);
    }
    return out;
}

/// The console's class-wide settings, put back after each test.
struct ConsoleSettings
{
    // These initializers read the current settings when the object is made. The object must
    // therefore be made before a test changes any of them.
    double opening = DebugConsole::openingTime();
    double rotation = DebugConsole::rotationTime();
    lyr::String font = DebugConsole::font();
    unsigned int size = DebugConsole::fontSize();
    unsigned int padding = DebugConsole::padding();
    unsigned int width = DebugConsole::lineWidth();
    double blinking = DebugConsole::blinkingTime();

    // The settings belong to the class and not to a game, so deleting the game does not reset
    // them. Font and size go back in one call because the setter takes both.
    void restore() const
    {
        DebugConsole::setOpeningTime(opening);
        DebugConsole::setRotationTime(rotation);
        DebugConsole::setFont(font, size);
        DebugConsole::setPadding(padding);
        DebugConsole::setLineWidth(width);
        // The getter returns a double and the setter takes an unsigned int, so the cast spells out
        // the narrowing: 400.0 goes back as 400.
        DebugConsole::setBlinkingTime(static_cast<unsigned int>(blinking));
    }
};

class ScreenNatives : public gametesting::NativeTest
{
protected:
    // googletest runs this even after a failed assertion, so a test that stops halfway does not
    // pass its console settings on to the next one.
    void TearDown() override
    {
        saved.restore();
        NativeTest::TearDown();
    }

    // Filled while the fixture is constructed, which is before SetUp and before the test body;
    // googletest makes a new fixture for each test.
    ConsoleSettings saved;
};

TEST_F(ScreenNatives, SettersReachTheScreensAndTheConsole)
{
    game::HighscoreTable* table = game->highscore();
    game::Credits* credits = game->credits();
    // A row proves its effect by a check that reads the value back, by the recorded calls, or by
    // neither when nothing may happen. An empty list of calls is itself a claim: no wrapped
    // operation was reached.
    struct Case
    {
        const char* name;
        std::string code;
        std::function<void()> check;
        std::vector<std::string> calls;
    };
    // The rows share one game and run in order, which the last three depend on: a save before the
    // load records nothing, the load is recorded, and only then does the same save reach the
    // console.
    const Case cases[] = {
        {"highscore name length", "_set_highscore_max_editable_length(12)",
         [&] { EXPECT_EQ(table->maxEditableLength(), 12u); }, {}},
        {"highscore paddings in order", "_set_highscore_paddings(1, 2.5, 3, 4, 5)",
         [&] { EXPECT_EQ(table->paddings(), (Vector<double>{1, 2.5, 3, 4, 5})); }, {}},
        {"highscore titles, English first", "_set_highscore_titles('Highscores', '" + russian + "')",
         [&] { EXPECT_EQ(table->titles(), texts({"Highscores", utf8_to_cp1251(russian)})); }, {}},
        {"highscore leaving hints", "_set_highscore_screen_leaving_hints('Esc: back', 'Esc')",
         [&] { EXPECT_EQ(table->screenLeavingHints(), texts({"Esc: back", "Esc"})); }, {}},
        {"highscore typing hints", "_set_highscore_typing_hints('Type', '')",
         [&] { EXPECT_EQ(table->typingHints(), texts({"Type", ""})); }, {}},
        {"highscore bottom label", "_set_highscore_bottom_label_properties('Mono', 18, {r: 1, g: 2, b: 3, a: 4})",
         nullptr, {"HighscoreTable::setBottomLabelProperties Mono 18 rgba(1,2,3,4)"}},
        {"highscore inner paddings", "_set_highscore_inner_paddings(6, 7, 8.5, '.', '...')", nullptr,
         {"HighscoreTable::setInnerPaddings 6 7 8.5 . ..."}},
        {"credits margins", "_game_credits_set_offset(10, 20, 30, 40)",
         [&] { EXPECT_EQ(credits->offset(), (Vector<unsigned int>{10, 20, 30, 40})); }, {}},
        {"credits roll", "_game_credits_set_credits_roll_properties('Sans', 'Serif', 22, 4)", nullptr,
         {"Credits::setCreditsRollProperties Sans Serif 22 4"}},
        {"credits hint", "_game_credits_set_hint_properties('Sans', 16, 2)", nullptr,
         {"Credits::setHintProperties Sans 16 2"}},
        {"credits header", "_game_credits_set_header_properties('Serif', 30, new lyr.AColor(255, 0, 0, 10))", nullptr,
         {"Credits::setHeaderFontProperties Serif 30 rgba(255,0,0,10)"}},
        {"credits underlay", "_game_credits_set_underlay_properties(0.5, 12, {r: 0, g: 0, b: 0},"
                             " {r: 9, g: 9, b: 9, a: 200})",
         nullptr, {"Credits::setUnderlayProperties 0.5 12 rgba(0,0,0,0) rgba(9,9,9,200)"}},
        {"credits titles", "_game_credits_set_title_texts(['Credits', '" + russian + "'])",
         [&] { EXPECT_EQ(credits->titleTexts(), texts({"Credits", utf8_to_cp1251(russian)})); }, {}},
        {"credits hint templates", "_game_credits_set_template_hints(['{0} to leave'])",
         [&] { EXPECT_EQ(credits->templateHints(), texts({"{0} to leave"})); }, {}},
        {"credits link templates", "_game_credits_set_link_templates([])",
         [&] { EXPECT_TRUE(credits->linkTemplates().empty()); }, {}},
        {"console opening time", "_game_console_debugconsole_set_opening_time(250.5)",
         [] { EXPECT_EQ(DebugConsole::openingTime(), 250.5); }, {}},
        {"console rotation time", "_game_console_debugconsole_set_rotation_time(1200)",
         [] { EXPECT_EQ(DebugConsole::rotationTime(), 1200.0); }, {}},
        {"console font", "_game_console_debugconsole_set_font('Mono', 14)",
         [] {
             EXPECT_EQ(DebugConsole::font(), "Mono");
             EXPECT_EQ(DebugConsole::fontSize(), 14u);
         },
         {}},
        {"console padding", "_game_console_debugconsole_set_padding(6)",
         [] { EXPECT_EQ(DebugConsole::padding(), 6u); }, {}},
        {"console line width", "_game_console_debugconsole_set_line_width(3)",
         [] { EXPECT_EQ(DebugConsole::lineWidth(), 3u); }, {}},
        {"console blinking time", "_game_console_debugconsole_set_blinking_time(400)",
         [] { EXPECT_EQ(DebugConsole::blinkingTime(), 400.0); }, {}},
        {"console history length", "_game_console_debugconsole_set_history_max_commands(25)",
         [&] { EXPECT_EQ(game->debugConsole()->historyMaxCommands(), 25u); }, {}},
        // The history's file is written only once it was read.
        {"console save before the history is read", "_game_console_debugconsole_save()", nullptr, {}},
        {"console load", "_game_console_debugconsole_try_load()", nullptr, {"DebugConsole::tryLoad"}},
        {"console save", "_game_console_debugconsole_save()", nullptr, {"DebugConsole::save"}},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so a failure message needs the row's name to tell
        // which one broke.
        SCOPED_TRACE(c.name);
        run(c.code);
        // Rows without a check hold an empty std::function, and calling that would throw.
        if (c.check) {
            c.check();
        }
        // Taking the calls also empties the record, so a row is compared with its own lines and
        // not with those of earlier rows.
        EXPECT_EQ(takeCalls(), c.calls);
    }
}

TEST_F(ScreenNatives, ArgumentsAreCheckedBeforeTheNativeRuns)
{
    // The rows cover a wrong count and a wrong type. An array counts as one argument and is not
    // spread over two parameters, and the text '12' is refused where a number is wanted instead of
    // being converted.
    const gametesting::ArgumentCase cases[] = {
        {"_set_highscore_titles('Highscores')", "Error: Function expects 2 arguments, but 1 given"},
        {"_set_highscore_titles(['Highscores', 'x'])",
         "Error: Function expects 2 arguments, but 1 given"},
        {"_set_highscore_max_editable_length('12')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type unsigned int"},
        {"_set_highscore_bottom_label_properties('Mono', 18, 5)",
         "TypeError: Invalid type passed for argument #3. Argument #3 must have type lyr::AColor"},
        {"_game_credits_set_title_texts('Credits')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Vector<lyr::String>"},
        {"_game_credits_set_offset(1, 2, 3)", "Error: Function expects 4 arguments, but 3 given"},
        {"_game_credits_update({})",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Scene*"},
        {"_game_console_debugconsole_set_font(14, 'Mono')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::String"},
        {"_game_console_debugconsole_set_padding()", "Error: Function expects 1 arguments, but 0 given"},
        {"game_disable_display_debug_console(false)", "Error: Function expects 0 arguments, but 1 given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(error(c.code), c.expected);
    }
    // After all the refused calls nothing may have changed: no operation was recorded, and the
    // values still are what a new game starts with.
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(game->highscore()->titles().empty());
    EXPECT_EQ(game->highscore()->maxEditableLength(), 0u);
    EXPECT_EQ(game->credits()->offset(), (Vector<unsigned int>{0, 0, 0, 0}));
    // The font is class-wide and has no fixed starting value here, so it is compared with the one
    // saved before the test.
    EXPECT_EQ(DebugConsole::font(), saved.font);
    EXPECT_TRUE(game->debugConsole()->canBeDisplayed());
}

TEST_F(ScreenNatives, CreditsUpdateTakesTheScene)
{
    // The Ref keeps the scene alive for the whole test, while the script global is set from a
    // plain pointer.
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    setGlobal<lyr::Scene*>("scene", scene.get());
    run("_game_credits_update(scene);");
    EXPECT_EQ(takeCalls(), std::vector<std::string>{fmt::format("Credits::update {0}",
                                                                static_cast<const void*>(scene.get()))});

    // A null scene: a WARNING naming the native, and the credits are not asked.
    LogCapture log;
    run("_game_credits_update(null);");
    EXPECT_TRUE(takeCalls().empty());
    const auto warnings = log.atLeast(lyr::log::WARNING);
    // This has to be an ASSERT: the next lines read warnings[0], which does not exist if nothing
    // was logged.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
    EXPECT_NE(warnings[0].text.find("_game_credits_update"), std::string::npos);
}

TEST_F(ScreenNatives, ConsoleHistoryLoadIsTimedAndLogged)
{
    // The load takes 12 ms on the manual clock.
    gametesting::nativeCallHook() = [this](const std::string& call) {
        // The hook runs after the call is noted and before the real load starts, so the 12 ms pass
        // within the span the native measures. Other calls leave the clock alone.
        if (call == "DebugConsole::tryLoad") {
            clock.advance(12);
        }
    };
    EXPECT_FALSE(game->hasReadConsoleHistory());
    LogCapture log;
    // Nothing was read (the console reads no file yet): the line is written all the same.
    run("_game_console_debugconsole_try_load();");
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"DebugConsole::tryLoad"});
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        // Other lines may be logged during the load, so only those about the history are kept;
        // comparing the whole list then shows that there is exactly one.
        if (line.text.find("console history") != std::string::npos) {
            EXPECT_EQ(line.priority, lyr::log::DEBUG);
            lines.push_back(line.text);
        }
    }
    EXPECT_EQ(lines, std::vector<std::string>{"Loaded console history in 12 ms"});
    // From now on the exit may write the history back.
    EXPECT_TRUE(game->hasReadConsoleHistory());
}

TEST_F(ScreenNatives, DisablingTheConsoleKeepsItClosed)
{
    game::console::DebugConsole* console = game->debugConsole();
    // The console is opened first, so the native has to close it as well as forbid it; on a closed
    // console the isDisplayed check would prove nothing.
    console->toggle();
    run("game_disable_display_debug_console();");
    EXPECT_FALSE(console->canBeDisplayed());
    EXPECT_FALSE(console->isDisplayed());
    // A toggle would normally open the closed console; while it is disabled it has to stay closed.
    console->toggle();
    EXPECT_FALSE(console->isDisplayed());
    // Only the game switches it on again.
    run("game_disable_display_debug_console();");
    // The native has now run twice and a single enable undoes both, so disabling is a plain state
    // and not a count.
    game->enableDisplayDebugConsole();
    EXPECT_TRUE(console->canBeDisplayed());
}

} // namespace
