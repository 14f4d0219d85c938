// The defeat and victory screens on the staged content, configured by the game's own screens.js, with a real Game
// whose screen changes, sounds and tree loading are recorded (screencalls.h); the flights run on a manual clock.
#include "game/defeatscreen.h"
#include "game/victoryscreen.h"

#include "gametesting.h"
#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/highscoretable.h"
#include "game/leveltransition.h"
#include "game/randomdraws.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "input/events.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "resource/factory.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using gametesting::CountingSound;
using screentesting::Rgb;

// A file that cannot be opened gives an empty string rather than an error, which is why SetUp
// checks the result before it evaluates the script.
std::string readScript(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Corner 0 of a label's area lies on its upper edge. Heights grow upwards from the bottom of the
// screen, so a larger value is higher up.
double top(lyr::Label* label)
{
    return label->area()[0].y();
}

// The lower edge is the upper one less the height: a top at 90 with a height of 42 gives 48.
double bottom(lyr::Label* label)
{
    const lyr::Rect2D area = label->area();
    return area[0].y() - area.height();
}

// The search gives a negative index for an instance the renderer does not hold. This is how the
// tests tell whether a flight or a bob has been added yet.
bool inRenderer(lyr::Renderer* renderer, lyr::animations::Instance* instance)
{
    return renderer->animations()->find(instance) >= 0;
}

// Each test gets a fresh Game on a manual clock, with both screens configured by screens.js. The
// transition's callbacks are only recorded, so a test has to call onClear and onReady itself, in
// the order the transition would.
class EndScreensTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a renderer that may not have been set up.
        if (HasFatalFailure()) {
            return;
        }
        // The record is shared by all tests in the process, so it is emptied both here and in
        // TearDown. Otherwise the calls, callbacks or sound of one test would show up in another.
        gametesting::screenCalls().clear();
        // The manual clock is in place before the Game is built, and TearDown takes it away only
        // after the Game is gone. The game therefore lives wholly on manual time.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        // With default and actual resolution equal, font sizes come out as the script gave them.
        // Tests that want scaling change the actual resolution alone.
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        game = std::make_unique<Game>(renderer);
        // Both pointers are borrowed from the game and dangle once it is reset.
        defeat = game->defeatScreen();
        victory = game->victoryScreen();
        // The scripts reach both screens as members of this object, so it has to exist before
        // screens.js runs.
        run("game = {};");
        std::string error;
        ASSERT_TRUE(defeat->tryInitContext(*game->context(), error)) << error;
        ASSERT_TRUE(victory->tryInitContext(*game->context(), error)) << error;
        // The highscore and credits natives screens.js also calls do nothing here.
        run("function ignored() {}\n"
            "_set_highscore_max_editable_length = _set_highscore_paddings = _set_highscore_titles = "
            "_set_highscore_typing_hints = _set_highscore_screen_leaving_hints = "
            "_set_highscore_bottom_label_properties = _set_highscore_inner_paddings = ignored;\n"
            "_game_credits_set_offset = _game_credits_set_credits_roll_properties = "
            "_game_credits_set_hint_properties = _game_credits_set_header_properties = "
            "_game_credits_set_underlay_properties = _game_credits_set_title_texts = "
            "_game_credits_set_template_hints = _game_credits_set_link_templates = ignored;");
        // The path is relative, so the tests depend on the directory they are started from.
        const std::string look = readScript("../scripts/screens.js");
        // An empty script would evaluate without an error and leave the screens unconfigured. The
        // tests would then fail far from the cause.
        ASSERT_FALSE(look.empty());
        run(look);
    }
    void TearDown() override
    {
        // The game goes first, while the clock, the renderer and the recorder it uses are still
        // there.
        game.reset();
        scopedClock.reset();
        // The window size lives in the renderer's settings, which one of the victory tests
        // changes, so it is put back for whatever uses the renderer next.
        renderer->settings()->setScreenWidth(Width);
        renderer->settings()->setScreenHeight(Height);
        ScreenResolution::setActualResolution(800, 600);
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    void run(const std::string& code)
    {
        // The assertion below returns from run alone. The calling test is marked as failed but
        // carries on with its next line, unless it checks for the failure itself.
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    bool runs(const std::string& code)
    {
        // Reports success as a value and records no failure, for scripts that are expected to be
        // refused.
        lyr::String error;
        return game->context()->eval(code, true, &error);
    }
    /// Loads a list into a tree of its own, a subtree of the default tree, that reads sounds too (as the game's).
    void loadTree(const std::string& name)
    {
        lyr::resource::Tree* subtree = makeTree();
        // The sound type has to be registered on this tree's own factory before the list is read,
        // since the lists of the screens may name sounds.
        lyr::irrklang::registerSoundType(*subtree->factory());
        const std::string list = "resources/base/" + name + ".json";
        const lyr::Maybe<lyr::String> errors = subtree->tryLoadFromFile(list);
        ASSERT_FALSE(errors.exists()) << list << ": " << (errors.exists() ? errors.value() : "");
        renderer->addTree(name, subtree);
        ASSERT_TRUE(tree->addSubtree(subtree));
        // The name is noted for clean-up. A test in which the screen itself removes the tree
        // empties this list afterwards.
        extraTrees.push_back(name);
    }
    // An expression that fails to evaluate counts as false, so a missing function fails the
    // expectation instead of stopping the test.
    bool truthOf(const std::string& expression) { return game->evalAndGet<bool>(expression).valueOr(false); }
    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }

    /// Enters the screen, then clears the scenes and shows it as the transition does.
    void enterAndShow(const std::function<void()>& enter)
    {
        // Entering only hands the callbacks to the recorder. The clear has to come before onClear,
        // because onClear puts the screen's scene into the renderer and a later clear would take
        // it out again.
        enter();
        ASSERT_TRUE(gametesting::screenCalls().onClear);
        renderer->clear();
        gametesting::screenCalls().onClear();
    }
    /// Advances the clock, then runs one frame.
    void after(double ms)
    {
        // There is one frame however long the step is. Since an instance added in a frame starts
        // with the next one, the size of the steps affects when a flight begins and lands.
        clock.advance(ms);
        frame();
    }

    // Declared before scopedClock, which holds its address, so that it is also destroyed after it.
    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    game::DefeatScreen* defeat = nullptr;
    game::VictoryScreen* victory = nullptr;
    lyr::input::KeyPressEvent anyKey;
};

// ---- The defeat screen

TEST_F(EndScreensTest, DefeatScriptApiReachesTheSettersAndScreensItsNumbers)
{
    // Strict equality shows that both names stand for the same function object, not merely for two
    // functions that behave alike.
    EXPECT_TRUE(truthOf("game.DefeatScreen.setTexts === defeat_screen_set_texts &&"
                        " game.DefeatScreen.setBackground === defeat_screen_set_background &&"
                        " game.DefeatScreen.setFontProperties === defeat_screen_set_font_properties &&"
                        " game.DefeatScreen.setSpacingProperties === defeat_screen_set_spacing_properties &&"
                        " game.DefeatScreen.setAnimationProperties === defeat_screen_set_animation_properties"));
    // What screens.js gave.
    EXPECT_EQ(std::string(defeat->backgroundName()), "defeat/background");
    EXPECT_EQ(std::string(defeat->text(0)), "GAME OVER");
    // The text is held in cp1251, one byte per letter. This lets the screen, and the tests, index
    // it letter by letter, which UTF-8 would not allow for Russian.
    EXPECT_EQ(defeat->text(1), utf8_to_cp1251("КОНЕЦ ИГРЫ"));
    EXPECT_NE(defeat->font(), nullptr);
    EXPECT_EQ(defeat->fontSize(), 64u);
    EXPECT_EQ(defeat->color(), lyr::AColor(255, 96, 96, 0));
    EXPECT_EQ(defeat->letterSpacing(), 6u);
    EXPECT_EQ(defeat->scatterSpacing(), 24u);
    EXPECT_EQ(defeat->topOffset(), 200u);
    EXPECT_DOUBLE_EQ(defeat->scatterHeight(), 0.6);
    EXPECT_DOUBLE_EQ(defeat->totalTime(), 3000);

    // An unknown font keeps font, size and colour; wrong arguments fail before the native runs.
    lyr::Font* font = defeat->font();
    // The evaluation itself succeeds here: an unknown font raises no script error, it just leaves
    // the values as they were.
    run("game.DefeatScreen.setFontProperties('No Such Font', 20, {r: 1, g: 2, b: 3, a: 0});");
    EXPECT_EQ(defeat->font(), font);
    EXPECT_EQ(defeat->fontSize(), 64u);
    EXPECT_FALSE(runs("game.DefeatScreen.setTexts('only one');"));
    EXPECT_FALSE(runs("game.DefeatScreen.setSpacingProperties('a', 'b', 'c', 'd');"));
    EXPECT_EQ(defeat->letterSpacing(), 6u);

    // One bad call each, with the total time and font size expected after it.
    struct Case
    {
        const char* code;
        double total;
        unsigned int size;
    };
    // A time that is no number is taken as 0; a bad size or amplitude changes nothing; one WARNING each.
    const Case cases[] = {
        {"game.DefeatScreen.setAnimationProperties(NaN, 600, 6, 1200);", 0, 64},
        {"game.DefeatScreen.setAnimationProperties(3000, 600, Infinity, 1200);", 3000, 64},
        {"game.DefeatScreen.setFontProperties('Barcade Brawl Regular', 0, {r: 1, g: 2, b: 3, a: 0});", 3000, 64},
        {"game.DefeatScreen.setFontProperties('Barcade Brawl Regular', 2401, {r: 1, g: 2, b: 3, a: 0});", 3000, 64},
        {"game.DefeatScreen.setSpacingProperties(6, 24, 200, NaN);", 3000, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Restores the total of 3000 that the NaN row sets to 0. It runs before the log capture
        // starts, so that only the call under test can add a warning.
        run("game.DefeatScreen.setAnimationProperties(3000, 600, 6, 1200);");
        gametesting::LogCapture log;
        run(c.code);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("defeat_screen_set_"), std::string::npos);
        EXPECT_DOUBLE_EQ(defeat->totalTime(), c.total);
        // Holds for every row, including the one that passes Infinity: a refused amplitude leaves
        // the 6 set just above.
        EXPECT_DOUBLE_EQ(defeat->bobAmplitude(), 6);
        EXPECT_DOUBLE_EQ(defeat->scatterHeight(), 0.6);
        EXPECT_EQ(defeat->fontSize(), c.size);
    }
}

// Checks the two layouts of the same labels: the scattered row the letters start from, and the
// word their flights end in. The expected positions are computed from the measured letter sizes,
// so they do not depend on the font's metrics.
TEST_F(EndScreensTest, DefeatBuildsAScatteredReversedRowAndACentredWord)
{
    // The blank gets a label but no flight, hence 9 labels and 8 flights for GAME OVER. The size
    // follows the screen height: 64 at 600 becomes 128 at 1200.
    struct Case
    {
        const char* name;
        unsigned int language;
        double width, height;
        size_t labels, flights;
        unsigned int size;
    };
    const Case cases[] = {
        {"GAME OVER at 800 x 600", 0, 800, 600, 9, 8, 64},
        {"twice the default height", 0, 1600, 1200, 9, 8, 128},
        {"Russian", 1, 800, 600, 10, 9, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->config().m_language = c.language;
        ScreenResolution::setActualResolution(c.width, c.height);
        const double W = c.width, H = c.height;
        // Drawing from a copy foretells the first number the build will use without moving the
        // screen's own generator on.
        std::mt19937 copy = defeat->generator();
        const double firstU = game::uniformUnit(copy);
        defeat->build();
        const lyr::Vector<lyr::Label*>& letters = defeat->letters();
        ASSERT_EQ(letters.size(), c.labels);
        ASSERT_EQ(defeat->flightInstances().size(), c.flights);
        ASSERT_EQ(defeat->bobInstances().size(), c.flights);
        const lyr::String text = defeat->text(c.language);
        // Here sum is the width of all letters without gaps, and m the height of the tallest one.
        // Both layouts are derived from them.
        double sum = 0, m = 0;
        for (size_t i = 0; i < letters.size(); ++i) {
            EXPECT_EQ(letters[i]->string(), lyr::String(std::string(1, text[i])));
            EXPECT_EQ(letters[i]->size(), c.size);
            sum += letters[i]->area().width();
            m = std::max(m, letters[i]->area().height());
        }
        // Reversed: the last letter leftmost, each next one scatter spacing further right; tops within [m, 0.6 H].
        const size_t n = letters.size();
        // The left edge of a row centred on W / 2. Nine letters have eight gaps of 24, so the row
        // is 192 + sum wide and starts half of that left of the centre. The gap stays 24 at twice
        // the resolution too; only the letters grow.
        double x = W / 2 - ((n - 1) * 24.0 + sum) / 2;
        // The index is unsigned, so it is compared before it is decremented. The loop handles k =
        // 0 and then stops instead of wrapping round.
        for (size_t k = n; k-- > 0;) {
            EXPECT_NEAR(letters[k]->point().x(), x, 1e-6) << k;
            // A top of at least m keeps even the tallest letter above the lower edge of the
            // screen.
            EXPECT_GE(top(letters[k]), m - 1e-9);
            EXPECT_LE(top(letters[k]), 0.6 * H + 1e-9);
            x += 24 + letters[k]->area().width();
        }
        // The draw is spread over the range from m to 0.6 H. With H = 600, m = 60 and a draw of
        // 0.5 the top would be 60 + 0.5 * 300 = 210. Placing the letters in another order would
        // give this draw to another letter.
        EXPECT_NEAR(top(letters[n - 1]), m + firstU * (0.6 * H - m), 1e-9) << "the first draw places the last letter";

        // The final word: centred on W / 2, its bottom edge 200 below the top; a blank neither flies nor bobs.
        size_t flight = 0;
        // The same centring as above with the narrower gap: nine letters now have eight gaps of 6,
        // so 48 + sum in all.
        x = W / 2 - ((n - 1) * 6.0 + sum) / 2;
        for (size_t i = 0; i < n; ++i) {
            const double w = letters[i]->area().width();
            const double h = letters[i]->area().height();
            if (text[i] != ' ') {
                // Flights are counted apart from letters. After the blank at index 4 of GAME OVER,
                // letter 5 belongs to flight 4.
                auto* movement = dynamic_cast<lyr::animations::SimpleMovement*>(defeat->flightAnimations()[flight]);
                ASSERT_NE(movement, nullptr);
                // Movements aim at the centre of a letter, while x is its left edge and H - 200
                // its bottom edge, so half the width and half the height are added.
                EXPECT_NEAR(movement->endingPoint().x(), x + w / 2, 1e-6) << i;
                EXPECT_NEAR(movement->endingPoint().y(), H - 200 + h / 2, 1e-6) << i;
                EXPECT_DOUBLE_EQ(movement->time(), 600);
                EXPECT_FALSE(movement->looped());
                auto* bob = dynamic_cast<lyr::animations::SimpleMovement*>(defeat->bobAnimations()[flight]);
                ASSERT_NE(bob, nullptr);
                // The bob swings by the amplitude of 6 to either side of the landing point. At H =
                // 600 the bottom edge moves between 394 and 406.
                EXPECT_NEAR(bob->startingPoint().y(), H - 200 + h / 2 - 6, 1e-6);
                EXPECT_NEAR(bob->endingPoint().y(), H - 200 + h / 2 + 6, 1e-6);
                EXPECT_TRUE(bob->looped());
                EXPECT_EQ(defeat->flightInstances()[flight]->object(), letters[i]);
                ++flight;
            }
            // Runs for the blank as well, which has no flight but still takes up its width in the
            // word.
            x += 6 + w;
        }
        // The loop has added one gap too many after the last letter, hence the 6 taken off.
        EXPECT_NEAR(x - 6, W / 2 + ((n - 1) * 6.0 + sum) / 2, 1e-6) << "centred";
    }

    // A text never set gives no label.
    game::DefeatScreen unset;
    // The build needs the game for the language and the renderer's world, so it is set even on a
    // screen that has no texts.
    unset.setGame(game.get());
    unset.build();
    EXPECT_TRUE(unset.letters().empty());
    EXPECT_TRUE(unset.flightInstances().empty());
}

// Follows one visit from entry to the release of its tree. With a total of 3000, a flight time of
// 600 and eight flights, the starts lie (3000 - 600) / 8 = 300 ms apart.
TEST_F(EndScreensTest, DefeatLettersFlyInTurnThenBobAndAKeyHandsTheScoreOverOnce)
{
    ASSERT_NO_FATAL_FAILURE(loadTree("defeat_base"));
    CountingSound sound;
    gametesting::screenCalls().sound = &sound;
    gametesting::screenCalls().lastPlayerScore = 75;

    defeat->enterScreen();
    EXPECT_EQ(calls(), std::vector<std::string>{"LevelTransition::startTransition defeat 0"});
    // A key while the transition runs is no key of this screen.
    defeat->keyPressed(anyKey);
    EXPECT_EQ(calls().size(), 1u);
    // Runs the loading tasks that entering the screen queued. Until then nothing has been loaded.
    game->transition()->prefetch();
    EXPECT_EQ(calls().back(), "Game::performLoadingTree defeat_base defeat_base");

    calls().clear();
    // The steps of enterAndShow are written out here because the early key and the loading are
    // checked between them.
    renderer->clear();
    gametesting::screenCalls().onClear();
    ASSERT_EQ(renderer->scenes().size(), 1u);
    EXPECT_TRUE(defeat->background()->visible());
    frame();
    screenshot("defeat_scattered");
    EXPECT_GT(brightness(lyr::Rect2D(0, 0, 800, 600)), 60) << "the dusk behind the letters";

    gametesting::screenCalls().onReady();
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::playSound gameover music"});
    // The screen takes a reference to the sound, which the key has to give back below: one stop
    // and one drop.
    EXPECT_EQ(sound.grabs, 1);

    // Eight flights: starts 300 ms apart, each flight's end adding its bob.
    const lyr::Vector<lyr::animations::Instance*>& flights = defeat->flightInstances();
    const lyr::Vector<lyr::animations::Instance*>& bobs = defeat->bobInstances();
    ASSERT_EQ(flights.size(), 8u);
    // The clock has not moved since onReady, so this frame is at 0 ms and adds the first flight
    // alone.
    frame();
    EXPECT_TRUE(inRenderer(renderer, flights[0]));
    EXPECT_FALSE(inRenderer(renderer, flights[1]));
    after(299);
    EXPECT_FALSE(inRenderer(renderer, flights[1]));
    after(1);
    EXPECT_TRUE(inRenderer(renderer, flights[1]));
    after(300);
    EXPECT_TRUE(inRenderer(renderer, flights[2]));
    // Flight 1 was added at 300 ms and began with this frame at 600 ms, so it is still in the air.
    EXPECT_FALSE(inRenderer(renderer, bobs[1]));

    // A key at 1000 ms: what has not started never starts, the sound stops, the score is handed over once.
    after(400);
    // Its start was due at 900 ms and is caught by this frame at 1000 ms. The next one would be
    // due at 1200 ms, after the key.
    ASSERT_TRUE(inRenderer(renderer, flights[3]));
    // An instance added in a frame starts with the next one: the first letter, started at 299 ms, has landed.
    EXPECT_TRUE(inRenderer(renderer, bobs[0]));
    defeat->keyPressed(anyKey);
    // The second key finds the screen already leaving and has no effect, as the counts below show.
    defeat->keyPressed(anyKey);
    EXPECT_TRUE(defeat->isLeaving());
    EXPECT_EQ(sound.stops, 1);
    EXPECT_EQ(sound.drops, 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Game::playSound gameover music", "Game::enterHighscoreScreen"}));
    const lyr::Vector<game::HighscoreTable::Entry>& rows = game->highscore()->rows();
    ASSERT_EQ(rows.size(), 10u);
    // A score of 75 takes the fifth place in the table. Handed over twice, it would fill the sixth
    // row as well.
    EXPECT_EQ(rows[4].score, 75u);
    EXPECT_NE(rows[5].score, 75u) << "submitted once";
    // Thirty steps of 100 ms lead to 4000 ms, well past the last start at 7 * 300 = 2100 ms and
    // its landing, so a start that was still pending would have shown.
    for (int i = 0; i < 30; ++i) {
        after(100);
    }
    for (size_t i = 4; i < flights.size(); ++i) {
        EXPECT_FALSE(inRenderer(renderer, flights[i])) << i;
    }
    // Flight 2 was added at 600 ms and began at 1000 ms, so it lands at about 1600 ms, when the
    // screen is already leaving.
    EXPECT_FALSE(inRenderer(renderer, bobs[2])) << "a flight ending after the key adds no bob";

    // The highscore transition's after-clear pass.
    renderer->clear();
    // The key only queues the release. The picture and its tree are let go after the clear, when
    // no scene draws them any more.
    ASSERT_TRUE(game->transition()->hasTasksToExecutedAfterClear());
    game->transition()->executeAfterClearTasks();
    EXPECT_FALSE(defeat->background()->visible());
    EXPECT_EQ(defeat->background()->texture(), nullptr);
    EXPECT_EQ(renderer->tree("defeat_base"), nullptr);
    // The screen has removed the tree, so its name must not stay in the clean-up list.
    extraTrees.clear();
}

TEST_F(EndScreensTest, DefeatLettersOfAnEarlierVisitNeverStartInTheNext)
{
    ASSERT_NO_FATAL_FAILURE(loadTree("defeat_base"));
    // The long total spreads the starts widely, so that most of the first visit's are still to
    // come when the second begins.
    run("game.DefeatScreen.setAnimationProperties(20000, 600, 6, 1200);");
    // Taken before the first visit, so that anything left over from either visit shows up in the
    // count at the end.
    const unsigned int before = renderer->animations()->count();
    ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { defeat->enterScreen(); }));
    gametesting::screenCalls().onReady();
    after(1000);
    defeat->keyPressed(anyKey);
    // The highscore screen left at once, and the defeat again.
    ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { defeat->enterScreen(); }));
    gametesting::screenCalls().onReady();
    // Copies of the lists as the second build made them. The first visit's instances are no longer
    // among them.
    const lyr::Vector<lyr::animations::Instance*> second = defeat->flightInstances();
    const lyr::Vector<lyr::animations::Instance*> bobs = defeat->bobInstances();
    ASSERT_EQ(second.size(), 8u);
    frame();
    EXPECT_TRUE(inRenderer(renderer, second[0])) << "the second visit's letters fly as the first's did";
    // Sixty steps of 200 ms make 12 s. Starts at 0, 2425, 4850, 7275 and 9700 ms have landed by
    // then; the sixth, at 12125 ms, is yet to come.
    for (int i = 0; i < 60; ++i) {
        after(200);
    }
    // The second visit's step is (20000 - 600) / 8 = 2425 ms: by 12 s five letters have landed and bob; none of
    // the first visit's remaining starts added anything.
    for (size_t i = 0; i < bobs.size(); ++i) {
        EXPECT_EQ(inRenderer(renderer, bobs[i]), i < 5) << i;
    }
    // Landed flights are gone from the renderer and the five bobs remain. Five more starts of the
    // first visit, from 2425 to 12125 ms after its own beginning, have come due in this time and
    // would have raised the count.
    EXPECT_EQ(renderer->animations()->count(), before + 5);
}

TEST_F(EndScreensTest, DefeatBackgroundSpansTheHeightAndIsLeftAloneWhenMissing)
{
    ASSERT_NO_FATAL_FAILURE(loadTree("defeat_base"));
    ScreenResolution::setActualResolution(1280, 720);
    // Called directly, since placing the picture needs its loaded tree but neither the transition
    // nor the letters' flights.
    defeat->onPopulated();
    const lyr::Rect2D area = defeat->background()->area();
    // At 720 high the picture is 960 wide, a ratio of 4 to 3, which leaves (1280 - 960) / 2 = 160
    // free on each side. Taking the smaller and larger corner makes the check independent of the
    // corner order.
    EXPECT_NEAR(std::min(area[0].x(), area[2].x()), 160, 1e-6);
    EXPECT_NEAR(std::max(area[0].x(), area[2].x()), 1120, 1e-6);
    EXPECT_NEAR(std::min(area[0].y(), area[2].y()), 0, 1e-6);
    EXPECT_NEAR(std::max(area[0].y(), area[2].y()), 720, 1e-6);

    // Options never found: hidden and unplaced.
    game::DefeatScreen missing;
    missing.setGame(game.get());
    missing.setBackground("no/such/picture");
    const lyr::Rect2D before = missing.background()->area();
    missing.onPopulated();
    EXPECT_FALSE(missing.background()->visible());
    EXPECT_EQ(missing.background()->area(), before);
}

TEST_F(EndScreensTest, DefeatGoesWithTheGameMidFlightWithTheWindowOpen)
{
    CountingSound sound;
    gametesting::screenCalls().sound = &sound;
    ASSERT_NO_FATAL_FAILURE(loadTree("defeat_base"));
    ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { defeat->enterScreen(); }));
    gametesting::screenCalls().onReady();
    // At 710 ms some letters are flying while the starts due from 900 ms on still wait, so the
    // game is destroyed with both kinds pending.
    after(700);
    after(10);
    game.reset();
    // The starts left behind went with the game's steps; the renderer draws on.
    after(3000);
    // No key was pressed, so the reference to the sound is given back by the destruction itself.
    EXPECT_EQ(sound.grabs, sound.drops);
}

// ---- The victory screen

TEST_F(EndScreensTest, VictoryScriptApiReachesTheSettersAndScreensItsNumbers)
{
    EXPECT_TRUE(truthOf("game.VictoryScreen.setBackgrounds === _victory_screen_set_backgrounds &&"
                        " game.VictoryScreen.setTopStrings === _victory_screen_set_top_strings &&"
                        " game.VictoryScreen.setBottomStrings === _victory_screen_set_bottom_strings &&"
                        " game.VictoryScreen.setOffsets === _victory_screen_set_offsets &&"
                        " game.VictoryScreen.setTopLabelFontProperties === "
                        "_victory_screen_set_top_label_font_properties &&"
                        " game.VictoryScreen.setBottomLabelFontProperties === "
                        "_victory_screen_set_bottom_label_font_properties"));
    EXPECT_EQ(victory->backgrounds().size(), 3u);
    // Has to be fatal, because the next line reads the second element.
    ASSERT_EQ(victory->topStrings().size(), 2u);
    EXPECT_EQ(victory->topStrings()[1], utf8_to_cp1251("Башня пала"));
    EXPECT_EQ(victory->bottomStrings()[1], utf8_to_cp1251("Спасибо за игру"));
    EXPECT_EQ(victory->topLabel()->size(), 48u);
    EXPECT_EQ(victory->bottomLabel()->size(), 26u);

    run("game.VictoryScreen.setBackgrounds({'640X480': [['a', 'b']]});");
    ASSERT_EQ(victory->backgrounds().size(), 1u) << "the whole table replaced";
    lyr::Font* font = victory->topLabel()->font();
    run("game.VictoryScreen.setTopLabelFontProperties('No Such Font', 12, {r: 1, g: 2, b: 3, a: 0});");
    EXPECT_EQ(victory->topLabel()->font(), font);
    EXPECT_EQ(victory->topLabel()->size(), 48u);
    // A pair without its background is refused as a whole: the table keeps the single entry set
    // above.
    EXPECT_FALSE(runs("game.VictoryScreen.setBackgrounds({'800X600': [['only a tree']]});"));
    EXPECT_FALSE(runs("game.VictoryScreen.setOffsets(1);"));
    EXPECT_EQ(victory->backgrounds().size(), 1u);

    // Each call has one bad value, a NaN offset or a font size of 0. It evaluates without a script
    // error, logs one warning and leaves the top offset at 60 and the size at 26.
    for (const char* code : {"game.VictoryScreen.setOffsets(NaN, 10);",
                             "game.VictoryScreen.setBottomLabelFontProperties('DejaVu Sans', 0, {r: 1, g: 2, b: 3, a: 0});"}) {
        SCOPED_TRACE(code);
        gametesting::LogCapture log;
        run(code);
        const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("_victory_screen_set_"), std::string::npos);
        EXPECT_DOUBLE_EQ(victory->topOffset(), 60);
        EXPECT_EQ(victory->bottomLabel()->size(), 26u);
    }
}

// The key is the window's width and height joined by a capital X. There is no nearest match: 801 x
// 600 finds nothing although 800X600 is in the table.
TEST_F(EndScreensTest, VictoryTreesMatchTheWindowsResolutionKeyExactly)
{
    run("game.VictoryScreen.setBackgrounds({'800X600': [['a', 'a/bg']], '1024X768': [['b', 'b/bg'], ['c', 'c/bg']]});");
    struct Case
    {
        unsigned int width, height;
        const char* first;
        size_t count;
    };
    const Case cases[] = {{800, 600, "a", 1}, {1024, 768, "b", 2}, {1280, 720, "", 0}, {801, 600, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "X" + std::to_string(c.height));
        // The key comes from the renderer's settings, not from ScreenResolution, so these are what
        // the cases change.
        renderer->settings()->setScreenWidth(c.width);
        renderer->settings()->setScreenHeight(c.height);
        const game::VictoryScreen::Backgrounds pairs = victory->treesWithBackgrounds();
        // Fatal, so that the first pair is not read from a list that came out shorter than
        // expected.
        ASSERT_EQ(pairs.size(), c.count);
        if (c.count) {
            EXPECT_EQ(std::string(pairs[0].first), c.first);
        }
    }
}

TEST_F(EndScreensTest, VictoryEntryMarksTheGameFinishedAndQueuesTheChosenTreeFirst)
{
    // Two pairs: twenty visits with the game's generator seeded pick both, each tree queued before the base.
    game->reseedGenerator(7);
    std::set<std::string> picked;
    for (int visit = 0; visit < 20; ++visit) {
        calls().clear();
        victory->enterScreen();
        // The load calls appear only now; entering the screen just queues them.
        game->transition()->prefetch();
        ASSERT_EQ(calls().size(), 4u);
        EXPECT_EQ(calls()[0], "Game::invalidateAndSaveProgress");
        EXPECT_EQ(calls()[1], "LevelTransition::startTransition victory 0");
        const std::string tree = victory->chosen() == 0 ? "victory_dawn" : "victory_dusk";
        EXPECT_EQ(calls()[2], "Game::performLoadingTree " + tree + " " + tree);
        EXPECT_EQ(calls()[3], "Game::performLoadingTree victory_base victory_base");
        picked.insert(tree);
    }
    EXPECT_EQ(picked.size(), 2u);

    struct Case
    {
        const char* table;
        int chosen;
        size_t loads;
    };
    // With a single pair the choice is bound to be 0, and its tree and the base are loaded. A
    // table without the window's key gives -1, and the base alone is loaded.
    const Case cases[] = {
        {"{'800X600': [['victory_wide', 'victory_wide/background']]}", 0, 2},
        {"{'1024X768': [['victory_wide', 'victory_wide/background']]}", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        run(std::string("game.VictoryScreen.setBackgrounds(") + c.table + ");");
        calls().clear();
        victory->enterScreen();
        game->transition()->prefetch();
        EXPECT_EQ(victory->chosen(), c.chosen);
        EXPECT_EQ(gametesting::screenCalls().count("Game::performLoadingTree"), static_cast<int>(c.loads));
        EXPECT_EQ(calls().back(), "Game::performLoadingTree victory_base victory_base");
    }
}

// The picture is scaled to the full width and centred in height. An 800 x 600 picture at 1280 x
// 720 grows by 1.6 to 1280 x 960 and so reaches from (720 - 960) / 2 = -120 to 840.
TEST_F(EndScreensTest, VictoryShowsThePictureScaledToTheWidthAndBothTexts)
{
    for (const char* tree : {"victory_dawn", "victory_wide"}) {
        ASSERT_NO_FATAL_FAILURE(loadTree(tree));
    }
    CountingSound sound;
    gametesting::screenCalls().sound = &sound;
    struct Case
    {
        const char* name;
        const char* table;
        double width, height;
        double y0, y1;
        bool shown;
    };
    const Case cases[] = {
        {"800 x 600 at 800 x 600", "{'800X600': [['victory_dawn', 'victory_dawn/background']]}", 800, 600, 0, 600, true},
        {"800 x 600 at 1280 x 720", "{'800X600': [['victory_dawn', 'victory_dawn/background']]}", 1280, 720, -120, 840,
         true},
        {"wide at 1280 x 720", "{'800X600': [['victory_wide', 'victory_wide/background']]}", 1280, 720, 0, 720, true},
        {"missing options", "{'800X600': [['victory_dawn', 'victory_dawn/none']]}", 800, 600, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("game.VictoryScreen.setBackgrounds(") + c.table + ");");
        // Only the actual resolution changes, not the window size in the renderer's settings, so
        // the key 800X600 fits in every case.
        ScreenResolution::setActualResolution(c.width, c.height);
        ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { victory->enterScreen(); }));
        auto* scene = dynamic_cast<lyr::Scene*>(renderer->scenes().back());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(victory->background()->visible(), c.shown);
        // A picture that was not found is left out of the scene altogether, not just hidden in it.
        EXPECT_EQ(scene->findLayer(victory->background()) >= 0, c.shown);
        if (c.shown) {
            const lyr::Rect2D area = victory->background()->area();
            EXPECT_NEAR(std::min(area[0].x(), area[2].x()), 0, 1e-6);
            EXPECT_NEAR(std::max(area[0].x(), area[2].x()), c.width, 1e-6);
            EXPECT_NEAR(std::min(area[0].y(), area[2].y()), c.y0, 1e-6);
            EXPECT_NEAR(std::max(area[0].y(), area[2].y()), c.y1, 1e-6);
        }
        // The top label hangs 60 below the top, the bottom label stands 48 above the bottom, both centred.
        lyr::Label* topLabel = victory->topLabel();
        EXPECT_EQ(std::string(topLabel->string()), "The tower has fallen");
        // Labels are placed on whole pixels, hence the rounding down. At a height of 600 the top
        // label's point is at 540, at 720 it is at 660.
        EXPECT_EQ(topLabel->point().x(), std::floor(c.width / 2 - topLabel->area().width() / 2));
        EXPECT_EQ(topLabel->point().y(), std::floor(c.height - 60));
        EXPECT_EQ(std::string(victory->bottomLabel()->string()), "Thank you for playing");
        EXPECT_NEAR(bottom(victory->bottomLabel()), 48, 1.0);
        // Leaving releases the tree the visit had chosen, so the loop below loads it again for the
        // next case.
        victory->keyPressed(anyKey);
        game->transition()->executeAfterClearTasks();
        for (const char* tree : {"victory_dawn", "victory_wide"}) {
            if (!renderer->tree(tree)) {
                ASSERT_NO_FATAL_FAILURE(loadTree(tree));
            }
        }
    }
    // One for each case, the one with the missing picture included: the texts and the music do not
    // depend on it.
    EXPECT_EQ(gametesting::screenCalls().count("Game::playSound victory music"), 4);
    EXPECT_EQ(sound.grabs, 4);
    EXPECT_EQ(sound.stops, 4);
    EXPECT_EQ(sound.grabs, sound.drops);
    gametesting::screenCalls().sound = nullptr;

    // Bottom edges whatever the font size; texts never set are empty; language 1 shows the converted strings.
    ScreenResolution::setActualResolution(800, 600);
    // Two sizes far apart show that the offset is measured to the label's bottom edge. Measured to
    // its top, the edge would move with the font size.
    for (unsigned int size : {20u, 40u}) {
        victory->setBottomLabelFontProperties("DejaVu Sans", size, lyr::AColor(255, 255, 255, 0));
        victory->onPopulated();
        EXPECT_NEAR(bottom(victory->bottomLabel()), 48, 1.0) << size;
    }
    game->config().m_language = 1;
    victory->onPopulated();
    EXPECT_EQ(victory->topLabel()->string(), utf8_to_cp1251("Башня пала"));
    game::VictoryScreen unset;
    unset.setGame(game.get());
    unset.onPopulated();
    EXPECT_TRUE(unset.topLabel()->string().empty());
    EXPECT_TRUE(unset.bottomLabel()->string().empty());
}

TEST_F(EndScreensTest, VictoryKeyHandsTheScoreOverAndLetsGoOfTheTreesNamedAtTheKey)
{
    ASSERT_NO_FATAL_FAILURE(loadTree("victory_base"));
    ASSERT_NO_FATAL_FAILURE(loadTree("victory_dawn"));
    run("game.VictoryScreen.setBackgrounds({'800X600': [['victory_dawn', 'victory_dawn/background']]});");
    CountingSound sound;
    gametesting::screenCalls().sound = &sound;
    gametesting::screenCalls().lastPlayerScore = 75;
    ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { victory->enterScreen(); }));
    EXPECT_TRUE(victory->background()->visible());
    frame();
    screenshot("victory_dawn");
    // The area covers the upper half of the screen, since y grows upwards.
    EXPECT_GT(brightness(lyr::Rect2D(0, 300, 800, 600)), 200) << "the sky at dawn";

    calls().clear();
    victory->keyPressed(anyKey);
    // As on the defeat screen, a second key must neither submit the score nor drop the sound
    // again.
    victory->keyPressed(anyKey);
    EXPECT_EQ(sound.stops, 1);
    EXPECT_EQ(sound.drops, 1);
    EXPECT_EQ(calls(), std::vector<std::string>{"Game::enterHighscoreScreen"});
    EXPECT_EQ(game->highscore()->rows()[4].score, 75u);
    EXPECT_NE(game->highscore()->rows()[5].score, 75u) << "submitted once";

    // A table replaced after the key changes nothing: the tree was named at the key.
    run("game.VictoryScreen.setBackgrounds({'800X600': [['victory_wide', 'victory_wide/background']]});");
    renderer->clear();
    // The tasks run after the table has changed, so looking the tree up now would name
    // victory_wide and leave victory_dawn loaded.
    game->transition()->executeAfterClearTasks();
    EXPECT_FALSE(victory->background()->visible());
    EXPECT_EQ(victory->background()->texture(), nullptr);
    EXPECT_EQ(renderer->tree("victory_base"), nullptr);
    EXPECT_EQ(renderer->tree("victory_dawn"), nullptr);
    extraTrees.clear();

    // A list replaced between the entry and the key by an empty one: the tree the entry loaded goes all the same.
    ASSERT_NO_FATAL_FAILURE(loadTree("victory_dawn"));
    run("game.VictoryScreen.setBackgrounds({'800X600': [['victory_dawn', 'victory_dawn/background']]});");
    ASSERT_NO_FATAL_FAILURE(enterAndShow([&] { victory->enterScreen(); }));
    // The window's key now has no pairs, so the tree cannot be found through the table at the key.
    // The screen has to rely on what it kept from the entry.
    run("game.VictoryScreen.setBackgrounds({'800X600': []});");
    victory->keyPressed(anyKey);
    game->transition()->executeAfterClearTasks();
    EXPECT_EQ(renderer->tree("victory_dawn"), nullptr) << "the tree loaded at the entry";
    extraTrees.clear();
}

} // namespace
