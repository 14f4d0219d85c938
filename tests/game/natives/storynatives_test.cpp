// The natives of the story screens and of the player in story scenes, called from script on a Game's context:
// what the story screen and the player hold or are asked afterwards.
#include "nativetesting.h"

#include "game/player/player.h"
#include "game/story/disclaimerscreen.h"
#include "game/story/story1.h"
#include "game/story/story2.h"
#include "game/story/story3.h"
#include "game/storyscreen.h"
#include "utils/cp1251.h"

#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gametesting::LogCapture;
using lyr::Vector;

// Three letters take six bytes here and would take three in cp1251, so comparing with this string
// or with its converted form tells whether a native converted its text.
const std::string russian = "\xd0\x90\xd0\xba\xd1\x82";  // "Акт" in UTF-8

// Copies the bytes as they are, without any conversion. Where a native is expected to store
// cp1251, the expected entry has to be passed through utf8_to_cp1251 before it is given to this
// helper.
Vector<lyr::String> texts(std::initializer_list<std::string> list)
{
    Vector<lyr::String> out;
    for (const std::string& text : list) {
        out.push_back(text);
    }
    return out;
}

// The accessors ask the game again on each call and cache nothing. The sprite is the one piece of
// state the fixture adds, and it stays empty until placePlayer runs, which is what the test of a
// player without a sprite relies on.
class StoryNatives : public gametesting::NativeTest
{
protected:
    game::StoryScreen* story() { return game->storyScreen(); }
    game::story::DisclaimerScreen* disclaimer() { return story()->disclaimerScreen(); }
    game::story::Story1* story1() { return story()->story1Screen(); }
    game::story::Story2* story2() { return story()->story2Screen(); }
    game::player::Player* player() { return game->player(); }

    /// The player placed on a 64 x 96 sprite at (100, 200).
    void placePlayer()
    {
        // The fixture's Ref keeps the sprite alive while the player is handed a raw pointer. The
        // rectangle is given as two corners, so the size is 164 - 100 = 64 by 296 - 200 = 96, and
        // the middle is at x = (100 + 164) / 2 = 132, the point the walking test aims at.
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(100, 200, 164, 296));
        player()->init(sprite.get(), true);
    }
    /// The four corners of the player's area as "x,y x,y x,y x,y".
    std::string area()
    {
        // The joining is done in script, where whole numbers print without a decimal point: a
        // corner at (100, 200) gives "100,200". The script's r stays behind as a global of the
        // context.
        return text("var r = _game_player_area(); [r.p0(), r.p1(), r.p2(), r.p3()]"
                    ".map(function(p) { return p.x + ',' + p.y; }).join(' ')");
    }

    lyr::Ref<lyr::Sprite2D> sprite;
};

// The rows share one game and run in order, and what a row stores stays for the next ones. The
// checks that story 2 is still empty after story 1 was set hold only because the story 2 rows come
// later in the table.
TEST_F(StoryNatives, SettersReachTheStoryScreen)
{
    // The disclaimer's body text comes from its file, never from the native.
    story()->setDisclaimerTexts(texts({"body", "тело"}));
    struct Case
    {
        // Shown by SCOPED_TRACE, so a failure inside a check names its row.
        const char* name;
        std::string code;
        // Runs right after the row's script. The lambdas capture by reference and read the screens
        // through the fixture, so they see the state at the time of the call, not at the time the
        // table was built.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"disclaimer header and signature", "_story_screen_set_disclaimer_texts(['Notice', '" + russian +
                                                "'], ['The team'])",
         [&] {
             // The native turns the header into cp1251, so the Russian entry is compared in its
             // three-byte form.
             EXPECT_EQ(disclaimer()->headerTexts(), texts({"Notice", utf8_to_cp1251(russian)}));
             EXPECT_EQ(disclaimer()->signTexts(), texts({"The team"}));
             // Still the UTF-8 text given directly to the setter above: the native replaced the
             // header and the signature and left the body alone.
             EXPECT_EQ(disclaimer()->disclaimerTexts(), texts({"body", "тело"}));
         }},
        {"story 1 defaults", "_story1_set_default_positions([10, 20.5, -3])",
         [&] { EXPECT_EQ(story1()->defaultPositions(), (Vector<double>{10, 20.5, -3})); }},
        {"story 1 per resolution", "_story1_set_positions_for_resolutions(1024, 768, [1, 2]);"
                                   "_story1_set_positions_for_resolutions(800, 600, []);",
         [&] {
             ASSERT_NE(story1()->positionsForResolution(1024, 768), nullptr);
             EXPECT_EQ(*story1()->positionsForResolution(1024, 768), (Vector<double>{1, 2}));
             ASSERT_NE(story1()->positionsForResolution(800, 600), nullptr);
             // An empty list is still an entry: the lookup gives a pointer to an empty vector,
             // whereas a resolution that was never set gives null.
             EXPECT_TRUE(story1()->positionsForResolution(800, 600)->empty());
             // Width and height are not interchangeable: 1024 by 768 was set, so 768 by 1024 finds
             // nothing.
             EXPECT_EQ(story1()->positionsForResolution(768, 1024), nullptr);
             // The two stories keep separate tables. The same resolution is set for story 2 by a
             // later row.
             EXPECT_EQ(story2()->positionsForResolution(1024, 768), nullptr);
         }},
        {"story 1 texts per language", "_story1_set_texts([['One', 'Two'], ['" + russian + "']])",
         [&] {
             ASSERT_EQ(story1()->texts().size(), 2u);
             EXPECT_EQ(story1()->texts()[0], texts({"One", "Two"}));
             // Unlike the disclaimer's header, the story's texts are kept in UTF-8 as the script
             // gave them. The outer index picks the language and the inner lists may differ in
             // length, here two entries and one.
             EXPECT_EQ(story1()->texts()[1], texts({russian}));
             EXPECT_TRUE(story2()->texts().empty());
         }},
        {"story 2 defaults", "_story2_set_default_positions([7])",
         [&] { EXPECT_EQ(story2()->defaultPositions(), (Vector<double>{7})); }},
        {"story 2 per resolution", "_story2_set_positions_for_resolutions(1024, 768, [3, 4, 5])",
         [&] {
             ASSERT_NE(story2()->positionsForResolution(1024, 768), nullptr);
             EXPECT_EQ(*story2()->positionsForResolution(1024, 768), (Vector<double>{3, 4, 5}));
         }},
        {"story 2 texts", "_story2_set_texts([[], ['x']])",
         [&] {
             ASSERT_EQ(story2()->texts().size(), 2u);
             // An empty inner list keeps its place, so the list after it stays at index 1 instead
             // of sliding down to 0.
             EXPECT_TRUE(story2()->texts()[0].empty());
             EXPECT_EQ(story2()->texts()[1], texts({"x"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.code);
        c.check();
    }
    // The two that act rather than store reach the screen.
    run("_story_screen_start_loading_story3_cutscene(); var result = _game_story_screen_proceed_to_next_level();");
    // Starting the cut scene's load stops the title's theme first.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"StoryScreen::startLoadingStory3Cutscene", "MainTheme::stop",
                                                     "StoryScreen::proceedToNextLevel"}));
    // The call's result was kept in a global by the previous run. Adding it to an empty string
    // turns a native without a return value into the text "undefined".
    EXPECT_EQ(text("'' + result"), "undefined");
}

// The rows cover two kinds of refusal: a wrong number of arguments gives a plain Error, a wrong
// type gives a TypeError naming the argument, counted from 1, and the C++ type wanted. The state
// is checked once after the loop, so a single row that got through would show there.
TEST_F(StoryNatives, ArgumentsAreCheckedBeforeTheNativeRuns)
{
    // Values are not coerced: the string '768' is refused as an int, a string of source code is
    // refused as a function, and one bad element, as in [1, 'a'], refuses the whole list.
    const gametesting::ArgumentCase cases[] = {
        {"_story_screen_set_disclaimer_texts(['a'])", "Error: Function expects 2 arguments, but 1 given"},
        {"_story1_set_texts(['a', 'b'])", "TypeError: Invalid type passed for argument #1. Argument #1 must have "
                                          "type lyr::Vector<lyr::Vector<lyr::String>>"},
        {"_story2_set_positions_for_resolutions(1024, '768', [1])",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type int"},
        {"_story1_set_default_positions([1, 'a'])",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Vector<double>"},
        {"_game_player_force_reach_point(10)", "Error: Function expects 2 arguments, but 1 given"},
        {"_game_player_force_reach_point(10, 'order.push(1)')",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::jsglue::CompiledFunction"},
        {"_game_player_set_ball_repel_field_animation('field', 'frame', 100)",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::Vector<lyr::String>"},
        {"_game_story3_queue_sound()", "Error: Function expects 1 arguments, but 0 given"},
        {"_set_instances_object_to_player(5)",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::animations::Instance*"},
        {"_game_player_area(1)", "Error: Function expects 0 arguments, but 1 given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(error(c.code), c.expected);
    }
    // No handler ran.
    EXPECT_TRUE(takeCalls().empty());
    // The setters store without being recorded as calls, so their effect has to be looked for in
    // the screens themselves.
    EXPECT_TRUE(disclaimer()->headerTexts().empty());
    EXPECT_TRUE(story1()->texts().empty());
    // This is the resolution a converted '768' would have been stored under, so null shows that
    // the refused call left no entry.
    EXPECT_EQ(story2()->positionsForResolution(1024, 768), nullptr);
}

// placePlayer is deliberately not called. The natives have to run without an error, and what they
// would have changed keeps its initial value.
TEST_F(StoryNatives, PlayerWithoutASprite)
{
    lyr::Ref<lyr::animations::Instance> instance(new lyr::animations::Instance());
    // The script receives a raw pointer, so the Ref above has to live as long as the script uses
    // the global.
    setGlobal<lyr::animations::Instance*>("instance", instance.get());
    run("var ran = false;"
        "_game_player_set_player_visible(false);"
        "_set_instances_object_to_player(instance);"
        "_game_player_force_reach_point(10, function() { ran = true; });");
    // Without a sprite the area is a rectangle of zeros rather than an error.
    EXPECT_EQ(area(), "0,0 0,0 0,0 0,0");
    EXPECT_EQ(instance->object(), nullptr);
    // The function is dropped, not called at once: with no sprite there is nothing that could
    // reach the point.
    EXPECT_EQ(text("'' + ran"), "false");
}

TEST_F(StoryNatives, PlayerWithASprite)
{
    placePlayer();
    // The corners run around the rectangle from (100, 200): first along x, then along y, then
    // back.
    EXPECT_EQ(area(), "100,200 164,200 164,296 100,296");

    run("_game_player_set_player_visible(false);");
    // Hiding is tested before showing, so the second check sees a real change and not the state
    // the sprite began with.
    EXPECT_FALSE(sprite->visible());
    run("_game_player_set_player_visible(true);");
    EXPECT_TRUE(sprite->visible());

    lyr::Ref<lyr::animations::Instance> instance(new lyr::animations::Instance());
    setGlobal<lyr::animations::Instance*>("instance", instance.get());
    run("_set_instances_object_to_player(instance);");
    EXPECT_EQ(instance->object(), sprite.get());
    // The instance holds the sprite: the player may let it go.
    player()->init(nullptr, true);
    // Drops the fixture's own reference after the player's, so that the instance is what keeps the
    // sprite alive for the checks below.
    sprite.reset();
    ASSERT_NE(instance->object(), nullptr);
    // The cast is valid because the object was compared with the Sprite2D above. Reading the area
    // shows that the sprite still has its contents and not merely that the pointer is not null.
    EXPECT_EQ(static_cast<lyr::Sprite2D*>(instance->object())->area().p0(), lyr::Point2D(100, 200));
}

TEST_F(StoryNatives, NullInstanceIsLoggedAndLeftAlone)
{
    placePlayer();
    // Started after the player is placed, so nothing logged during the setup is counted.
    LogCapture log;
    run("_set_instances_object_to_player(null);");
    const auto warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    // atLeast also lets higher priorities through, so the exact level is checked separately.
    EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
    // The message has to name the native, so that the faulty script call can be found from the
    // log.
    EXPECT_NE(warnings[0].text.find("_set_instances_object_to_player"), std::string::npos);
}

TEST_F(StoryNatives, PlayerMovesOfStoryScenes)
{
    placePlayer();
    lyr::Ref<lyr::Way> way(new lyr::Way());
    // A way is set first so that the clearing native has something to clear; otherwise the null
    // check below would pass without it.
    player()->setHeightWay(way.get());
    run("_game_player_clear_height_way();"
        "_game_player_play_front_kick_animation();"
        "_game_player_play_fly_up_animation(true);"
        "_game_player_play_fly_up_animation(false);"
        "_game_player_stop();"
        "_game_player_set_ball_repel_field_animation('field', ['field_0', 'field_1'], 75);"
        "_game_player_toggle_has_repel_ball_field(true);");
    EXPECT_EQ(player()->heightWay(), nullptr);
    // The recorded calls are compared in script order. Clearing the height way leaves no entry, so
    // it is checked through the player, and stop, called without an argument in script, reaches
    // the player as false.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Player::playFrontKickAnimation", "Player::playFlyUpAnimation true",
                                                     "Player::playFlyUpAnimation false", "Player::stop false",
                                                     "Player::setBallRepelFieldAnimation field [field_0,field_1] 75",
                                                     "Player::toggleHasRepelBallField true"}));
}

TEST_F(StoryNatives, ForceReachPointRunsTheFunctionOnTheGamesContext)
{
    placePlayer();
    // The point is the player's middle: reached at once, within a step.
    player()->state()->walking_speed = 300;
    // The function is a bytecode copy: it sees globals, never the variables around the place that made it.
    run("var reached = [];"
        "(function() { var local = 'local';"
        "  _game_player_force_reach_point(132, function() { reached.push(typeof local); });"
        "})();");
    // One entry is expected, the word "undefined" that typeof gives for an unknown name. Had the
    // function not run, the joined text would be empty; had it seen its surroundings, it would be
    // "string".
    EXPECT_EQ(text("reached.join()"), "undefined");

    LogCapture log;
    run("_game_player_force_reach_point(132, function() { throw new Error('walk failed'); });"
        "reached.push('after');");
    // The array is a global and still holds the first entry. The added 'after' shows that the
    // exception did not end the script that started the walk.
    EXPECT_EQ(text("reached.join()"), "undefined,after");
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    // The script's exception ends up in the log as a single critical line that carries the message
    // of the Error.
    EXPECT_NE(critical[0].text.find("walk failed"), std::string::npos);
}

TEST_F(StoryNatives, Story3SoundsAreQueuedAndStopped)
{
    // Nothing queued: the stop does nothing.
    run("_game_story3_stop_all_current_sounds();");
    // Read before anything was queued. The call itself is recorded all the same and shows up in
    // the list compared below.
    EXPECT_TRUE(story()->getStory3Screen()->currentSounds().empty());
    run("_game_story3_queue_sound('sounds/click'); _game_story3_stop_all_current_sounds();");
    // The calls of both runs are here, because they were not taken in between: one stop from the
    // first run, then the queueing and the second stop.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Story3::stopAllCurrentSounds", "Story3::queueSound sounds/click",
                                                     "Story3::stopAllCurrentSounds"}));
    EXPECT_TRUE(story()->getStory3Screen()->currentSounds().empty());
}

} // namespace
