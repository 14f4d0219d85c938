// The snow: the level's time limit, the warning label's blink and the bullets that fall once time is up, on a Game
// without a window, a manual clock and the gameplay process's real bullet registry.
#include "../actortesting.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"
#include "game/snow/snow.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "p2d/world.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "utils/cp1251.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{

using game::snow::Snow;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Reports = std::vector<std::pair<double, double>>;

// Matches the topWallOffset that SetUp puts into the script. The window is 600 high, so the top
// edge of the snow lies at 600 - 40 = 560. Change both together.
constexpr double TopWall = 40;

// Holds the gameplay process's own Snow with all it needs to warn and to emit: a player sprite in
// a scene, a physics world and one registered bullet type. Time moves only when a test advances
// the clock. snow->process() runs the countdown and the emissions, while frame() walks the blink,
// so many tests need both.
class SnowTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        snow = process->snow();
        scene = lyr::makeRef<lyr::Scene>();
        renderer->addScene(scene.get());
        // The warning label joins the scene of this sprite, so the sprite has to be in a scene
        // before the player is given it.
        playerSprite = lyr::makeRef<lyr::Sprite2D>();
        playerSprite->setArea(lyr::Rect2D(368, 0, 432, 96));
        scene->addNode(playerSprite.get());
        process->createWorld();
        process->world()->addGroup("bullet");
        game->player()->init(playerSprite.get(), false);
        lyr::resource::Folder* root = renderer->tree("")->root();
        // The names link up: the options named "flake" point to the texture "sheet", and the
        // bullet type "flake" is built on those options.
        root->addResource("sheet", new lyr::Texture(), true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "sheet";
        options->Rectangle = lyr::Rect2D(0, 0, 8, 8);
        root->addResource("flake", options, true);
        registry = process->bulletRegistry();
        registry->addBulletType("flake",
                                new game::bullets::BulletTypeSettings(renderer, "flake", lyr::AColor(255, 255, 255, 0), true));
        script("var game = {GameplayProcess: {topWallOffset: 40}};");
        snow->setBulletType("flake");
        // The blink lasts 1600 ms. The tests probe it at 1500 ms, still shown, and at 1700 ms,
        // gone.
        snow->setLabelProperties(1600, 8, lyr::AColor(255, 80, 80, 0), {"Hurry up!", "Быстрее!"}, "DejaVu Sans", 29);
        snow->setEmitFrequencyTimeDistribution(350, 900);
        snow->setAmountDistribution(1, 4);
        snow->setBoundsToEmitBullets(1);
        // The four pairs are the constant part of the speed, the amplitude, the period and the
        // initial phase, in that order. Each x and y is drawn between its minimum here and its
        // maximum below.
        snow->setMinSpeed({-25, -150}, {0, 0}, {900, 900}, {0, 0});
        snow->setMaxSpeed({25, -90}, {40, 0}, {1600, 1600}, {6.28, 0});
        // Drops whatever the setup itself reported, so that a test's first reports() holds only
        // its own.
        reports();
    }
    void TearDown() override
    {
        // The bullets go while the world still exists, and the base fixture goes last because the
        // process and its registry come from it.
        registry->reset();
        process->freeWorld();
        ActorTest::TearDown();
    }

    /// The reports since the last call.
    Reports reports()
    {
        Reports found;
        // The swap leaves the shared record empty, so each report is handed out once. Call it just
        // before the step to be checked to discard older ones.
        found.swap(gameplayCalls().remaining_time);
        return found;
    }
    std::vector<std::string> sounds()
    {
        std::vector<std::string> found;
        found.swap(gameplayCalls().sounds);
        return found;
    }
    size_t liveBullets() const { return registry->activeBullets().size(); }
    /// A new level from its start, the battle begun.
    void battle(double limit)
    {
        // The start offset and the emission flag are set by hand as well, so a battle begins at
        // zero even after a test that restored a saved state. What the start reports or plays is
        // thrown away at the end.
        snow->reset();
        snow->setStartTime(0);
        snow->setShouldEmitBullets(false);
        snow->setTimeToFinishLevel(limit);
        snow->start();
        reports();
        sounds();
    }
    /// Time up now: the label blinks.
    void timeUp(double limit = 1000)
    {
        // The clock moves by exactly the limit, which already counts as time up. A failed
        // assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well.
        battle(limit);
        clock.advance(limit);
        snow->process();
        ASSERT_TRUE(snow->isLabelShown());
    }
    /// The blink walked to its end; the first emission comes at the next process after the delay.
    void blinkOver()
    {
        // The blink counts its time from its first walk, so one frame has to pass before the clock
        // moves. 1700 ms is then beyond its 1600, and the second frame ends it.
        frame();
        clock.advance(1700);
        frame();
        ASSERT_FALSE(snow->isLabelShown());
    }

    // Owned by the gameplay process, like the registry below. The fixture deletes neither.
    Snow* snow = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Sprite2D> playerSprite;
    game::bullets::BulletRegistry* registry = nullptr;
};

// Follows one level through its phases: countdown, time up with label and sound, blink, random
// wait, first bullets, then a restart of the limit.
TEST_F(SnowTest, CountsDownBlinksTheWarningThenSnowsFromTheTop)
{
    battle(3000);
    clock.advance(1000);
    snow->process();
    // Each report is the time left and the limit: 3000 - 1000 = 2000 of 3000.
    EXPECT_EQ(reports(), (Reports{{2000, 3000}}));
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 1000.0);
    // The state to save is the emission flag and a time. While the flag is false, the time is that
    // spent of the limit; once it is true, it is the time since the blink ended or since the last
    // emission.
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{false, 1000}));
    EXPECT_FALSE(snow->isLabelShown());

    clock.advance(2000);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{0, 3000}}));
    EXPECT_EQ(sounds(), (std::vector<std::string>{"sounds/hurry_up"}));
    ASSERT_TRUE(snow->isLabelShown());
    EXPECT_EQ(snow->label()->scene(), scene.get()) << "the player sprite's scene";
    EXPECT_EQ(snow->label()->string(), "Hurry up!");
    ASSERT_NE(snow->labelInstance(), nullptr);
    EXPECT_GE(renderer->animations()->find(snow->labelInstance()), 0);
    EXPECT_TRUE(snow->isEmitting());
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), snow->timeToFinishLevel());
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 0})) << "held at 0 through the blink";

    // Nothing falls while the label blinks, nor is reported.
    frame();
    clock.advance(1500);
    frame();
    snow->process();
    EXPECT_TRUE(snow->isLabelShown());
    EXPECT_EQ(liveBullets(), 0u);
    EXPECT_TRUE(reports().empty());

    // 1500 + 200 = 1700 ms since the blink's first walk, past its 1600.
    clock.advance(200);
    frame();
    EXPECT_FALSE(snow->isLabelShown());
    EXPECT_EQ(snow->labelInstance(), nullptr);
    const double delay = snow->nextEmissionDelay();
    EXPECT_GE(delay, 350.0);
    EXPECT_LE(delay, 900.0);
    // Stops one millisecond short of the drawn delay. The next step adds 1.01 rather than 1, so
    // that rounding in the sum cannot leave it just below the delay.
    clock.advance(delay - 1);
    snow->process();
    EXPECT_EQ(liveBullets(), 0u);
    clock.advance(1.01);
    snow->process();
    ASSERT_GE(liveBullets(), 1u);
    EXPECT_LE(liveBullets(), 4u);
    // Each entry pairs the hash of the bullet's type with the bullet.
    for (const auto& [type, bullet] : registry->activeBullets()) {
        EXPECT_EQ(type, registry->bulletHash("flake"));
        EXPECT_NEAR(bullet->position().y(), 600 - TopWall, 1e-4);
        EXPECT_GE(bullet->position().x(), 0.0);
        EXPECT_LE(bullet->position().x(), 800.0);
        EXPECT_EQ(bullet->angle(), 0.0);
        const Point2D v = bullet->speed().constant_part;
        EXPECT_TRUE(v.x() >= -25 && v.x() <= 25 && v.y() >= -150 && v.y() <= -90) << v.x() << " " << v.y();
    }
    EXPECT_TRUE(sounds().empty()) << "the sound plays once, at the time-up";
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 0}));
    // The time in the state started again from 0 at the emission, so it now reads 200.
    clock.advance(200);
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 200}));

    // The time limit restarts (a hit on the player): the snow stops and the full time shows.
    snow->resetTimeToFinish();
    EXPECT_EQ(reports(), (Reports{{3000, 3000}}));
    EXPECT_FALSE(snow->isEmitting());
    // Bullets already falling stay; the restart only keeps new ones from being emitted. The 5000
    // ms below exceed the limit of 3000, so the label returns, and its blink holds the snow back
    // again.
    const size_t before = liveBullets();
    clock.advance(5000);
    snow->process();
    EXPECT_EQ(liveBullets(), before);
    EXPECT_TRUE(snow->isLabelShown()) << "5000 ms later the time is up again";
}

// Covers a restored countdown, a limit of zero, a restart in the middle of the blink, and a Snow
// disabled before and during the battle.
TEST_F(SnowTest, EdgeCasesOfTheTimeLimit)
{
    // A restored countdown goes on from its saved time: 15000 ms left, and the label 15000 ms after the battle.
    snow->setTimeToFinishLevel(60000);
    // The limit is set first, since loading the state reports the time left against it: 60000 -
    // 45000 = 15000.
    snow->reset();
    snow->setShouldEmitBullets(false);
    snow->loadFromState(lyr::Pair<bool, double>{false, 45000});
    EXPECT_EQ(reports().back(), (std::pair<double, double>{15000, 60000}));
    snow->start();
    clock.advance(14999);
    snow->process();
    EXPECT_EQ(reports(), (Reports{{1, 60000}}));
    EXPECT_DOUBLE_EQ(snow->elapsedTime(), 14999.0) << "without the start offset";
    EXPECT_FALSE(snow->isLabelShown());
    // 45000 restored + 14999 + 1 reaches the limit of 60000 exactly.
    clock.advance(1);
    snow->process();
    EXPECT_TRUE(snow->isLabelShown());
    EXPECT_EQ(snow->startTime(), 0.0) << "used up by the time-up";

    // A limit of 0 shows the label at the first frame after the start.
    battle(0);
    snow->process();
    EXPECT_TRUE(snow->isLabelShown());
    EXPECT_EQ(reports(), (Reports{{0, 0}}));

    // resetTimeToFinish during the blink takes the label off at once and out of the animations.
    lyr::animations::Instance* blink = snow->labelInstance();
    // The extra reference keeps the instance alive after the Snow lets go of it, so that its
    // pointer can still be looked up below. find gives a negative index for an instance that is
    // not running.
    ASSERT_NE(blink, nullptr);
    lyr::Ref<lyr::animations::Instance> held(blink);
    snow->setTimeToFinishLevel(5000);
    reports();
    snow->resetTimeToFinish();
    EXPECT_FALSE(snow->isLabelShown());
    EXPECT_EQ(snow->labelInstance(), nullptr);
    EXPECT_EQ(reports(), (Reports{{5000, 5000}}));
    frame();
    EXPECT_LT(renderer->animations()->find(blink), 0);
    // Longer than the blink would have lasted, so a blink that was still running would show here.
    // The countdown goes on undisturbed: 5000 - 2000 = 3000.
    clock.advance(2000);
    frame();
    snow->process();
    EXPECT_EQ(reports(), (Reports{{3000, 5000}}));
    EXPECT_EQ(liveBullets(), 0u);

    // Disabled before the battle: the start enables it. Disabled after it: silent while its timers run.
    snow->setEnabled(false);
    battle(1000);
    EXPECT_TRUE(snow->isEnabled());
    snow->setEnabled(false);
    // Three times the limit passes with no report, label or sound. Enabling it again brings the
    // label up at the next process without the clock moving.
    clock.advance(3000);
    snow->process();
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(snow->isLabelShown());
    EXPECT_TRUE(sounds().empty());
    snow->setEnabled(true);
    snow->process();
    EXPECT_TRUE(snow->isLabelShown()) << "the level timer ran on";
}

// Pauses in each phase for far longer than the phase lasts, then checks that only the time outside
// the pause counts.
TEST_F(SnowTest, APauseHoldsTheCountdownTheBlinkAndTheSnow)
{
    battle(1000);
    clock.advance(400);
    snow->pause();
    clock.advance(10000);
    snow->resume();
    clock.advance(100);
    snow->process();
    // 400 ms before the pause and 100 after it make 500 of 1000. The 10000 in between are not
    // counted.
    EXPECT_EQ(reports(), (Reports{{500, 1000}}));

    // Paused in the very frame the label came up, before its blink's first walk.
    clock.advance(500);
    snow->process();
    ASSERT_TRUE(snow->isLabelShown());
    snow->pause();
    frame();
    clock.advance(5000);
    frame();
    EXPECT_TRUE(snow->isLabelShown());
    snow->resume();
    // The frames during the pause did not use up any of the blink. It still shows 1500 ms after
    // the resume and is gone at 1700.
    clock.advance(1500);
    frame();
    EXPECT_TRUE(snow->isLabelShown());
    clock.advance(200);
    frame();
    EXPECT_FALSE(snow->isLabelShown());

    // Paused during the blink: held, and nothing falls until it has ended.
    ASSERT_NO_FATAL_FAILURE(timeUp());
    frame();
    clock.advance(800);
    frame();
    snow->pause();
    clock.advance(5000);
    frame();
    EXPECT_TRUE(snow->isLabelShown());
    snow->resume();
    // 800 before the pause + 700 after it = 1500 ms, still inside the blink. The 200 below end it.
    clock.advance(700);
    frame();
    snow->process();
    EXPECT_TRUE(snow->isLabelShown());
    EXPECT_EQ(liveBullets(), 0u);
    clock.advance(200);
    frame();
    EXPECT_FALSE(snow->isLabelShown());

    // Paused while snowing: the emission timer holds.
    snow->setEmitFrequencyTimeDistribution(500, 500);
    // The wait now running may have been drawn before the range was changed. 1000 ms exceeds both
    // the old maximum of 900 and the new fixed 500, so this process emits in either case.
    clock.advance(1000);
    snow->process();
    const size_t first = liveBullets();
    ASSERT_GE(first, 1u);
    snow->pause();
    clock.advance(5000);
    snow->resume();
    // The next delay is exactly 500. The pause adds nothing to it, so 499 ms is too early and one
    // more is enough.
    clock.advance(499);
    snow->process();
    EXPECT_EQ(liveBullets(), first);
    clock.advance(1);
    snow->process();
    EXPECT_GT(liveBullets(), first);
}

TEST_F(SnowTest, EmissionsFollowTheEdgeMaskAndTheAmountRange)
{
    const double H = 600 - TopWall;
    struct Case
    {
        // Bit 1 is the top, 2 the left and 4 the right edge; other bits are ignored. With none of
        // the three set, as in 0 and 8, the snow falls from the top, while 10 keeps only its left
        // bit.
        unsigned int mask;
        std::set<std::string> edges;
    };
    const Case cases[] = {
        {1, {"top"}}, {2, {"left"}}, {4, {"right"}}, {6, {"left", "right"}}, {7, {"top", "left", "right"}},
        {9, {"top"}}, {0, {"top"}}, {8, {"top"}}, {10, {"left"}},
    };
    battle(0);
    // Given in reverse on purpose: the amount must still lie between 2 and 5, both included.
    snow->setAmountDistribution(5, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        snow->setBoundsToEmitBullets(c.mask);
        std::set<std::string> seen;
        std::set<size_t> amounts;
        // At least two bullets in each of 40 emissions give 80 or more positions per mask, so an
        // allowed edge is hardly ever missed by chance.
        for (int i = 0; i < 40; ++i) {
            registry->killAllBullets();
            snow->emitBullets();
            amounts.insert(liveBullets());
            for (const auto& entry : registry->activeBullets()) {
                const Point2D p = entry.second->position();
                // Compared exactly, as the fixed coordinate of an edge is not drawn. A point in an
                // upper corner would count as top, since that branch comes first.
                if (p.y() == H && p.x() >= 0 && p.x() <= 800) {
                    seen.insert("top");
                } else if (p.x() == 0 && p.y() >= 0 && p.y() <= H) {
                    seen.insert("left");
                } else if (p.x() == 800 && p.y() >= 0 && p.y() <= H) {
                    seen.insert("right");
                } else {
                    ADD_FAILURE() << "off every edge: " << p.x() << " " << p.y();
                }
            }
        }
        EXPECT_EQ(seen, c.edges);
        // The set is sorted, so its first and last elements are the smallest and largest amounts
        // seen.
        EXPECT_GE(*amounts.begin(), 2u);
        EXPECT_LE(*amounts.rbegin(), 5u);
    }
    // An unknown type emits nothing; a zero amount draws nothing.
    registry->killAllBullets();
    snow->setBulletType("rain");
    snow->emitBullets();
    EXPECT_EQ(liveBullets(), 0u);
    snow->setBulletType("flake");
    snow->setAmountDistribution(0, 0);
    snow->emitBullets();
    EXPECT_EQ(liveBullets(), 0u);
}

/// The draws on a fixed seed, rebuilt from the generator's raw outputs.
TEST_F(SnowTest, DrawsComeInTheirOrderBetweenOrderedBounds)
{
    // Rebuilds a uniform double from two 32-bit outputs, the first as the low half and the second
    // as the high half, divided by 2^64. For example, a = 0 and b = 2147483648 give 0.5. The
    // separate statements fix which output comes first.
    const auto unit = [](std::mt19937& g) {
        const double a = static_cast<uint32_t>(g());
        const double b = static_cast<uint32_t>(g());
        return (a + b * 4294967296.0) / 18446744073709551616.0;
    };
    // Splits the outputs into n equal ranges and draws again above the last one. For n = 2, d is
    // 2147483647, so 3000000000 gives 1, and only the two highest outputs are drawn again.
    const auto pick = [](std::mt19937& g, uint32_t n) {
        const uint32_t d = UINT32_MAX / n;
        uint32_t v = 0;
        do {
            v = static_cast<uint32_t>(g());
        } while (v >= n * d);
        return v / d;
    };
    // Bounds given in reverse.
    snow->setMinSpeed({25, -90}, {40, 0}, {1600, 1600}, {6.28, 0});
    snow->setMaxSpeed({-25, -150}, {0, 0}, {900, 900}, {0, 0});
    snow->setBoundsToEmitBullets(6);
    snow->setAmountDistribution(3, 3);
    battle(0);
    // Seeded after the battle has begun, so that nothing drawn until then shifts the sequence
    // compared below.
    snow->generator().seed(1234);
    std::mt19937 g(1234);
    snow->emitBullets();

    // The amount is fixed at 3, yet drawing it still uses up an output. Without this call every
    // later draw would be compared with the wrong one.
    const uint32_t n = 3 + pick(g, 1);
    ASSERT_EQ(liveBullets(), n);
    const double lows[4][2] = {{-25, -150}, {0, 0}, {900, 900}, {0, 0}};
    const double highs[4][2] = {{25, -90}, {40, 0}, {1600, 1600}, {6.28, 0}};
    for (uint32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const game::bullets::Bullet* bullet = registry->activeBullets()[i].second;
        // The order per bullet is edge, place along it, then x and y of each speed part. That
        // takes 1 + 2 + 16 = 19 outputs, more only if the edge is drawn again. A change of order
        // in the Snow breaks this test even if the ranges stay right.
        const bool left = pick(g, 2) == 0;
        const double along = unit(g) * (600 - TopWall);
        EXPECT_NEAR(bullet->position().x(), left ? 0 : 800, 1e-4);
        EXPECT_NEAR(bullet->position().y(), along, 1e-4);
        const game::bullets::BulletSpeed& speed = bullet->speed();
        const Point2D* parts[4] = {&speed.constant_part, &speed.amplitude, &speed.period_part,
                                   &speed.initial_phase_part};
        for (int part = 0; part < 4; ++part) {
            // Equal bounds still draw: the y of the amplitude is 0 whatever comes out, but its two
            // outputs are used up.
            const double x = lows[part][0] + unit(g) * (highs[part][0] - lows[part][0]);
            const double y = lows[part][1] + unit(g) * (highs[part][1] - lows[part][1]);
            EXPECT_DOUBLE_EQ(parts[part]->x(), x) << "part " << part;
            EXPECT_DOUBLE_EQ(parts[part]->y(), y) << "part " << part;
        }
    }
    // The delay range in reverse order draws the same way.
    snow->setEmitFrequencyTimeDistribution(900, 350);
    for (int i = 0; i < 50; ++i) {
        const double delay = snow->randomDouble(900, 350);
        EXPECT_TRUE(delay >= 350 && delay <= 900) << delay;
    }
    // 3 joins the bits of top and left. The function places a bullet on a single edge and gives
    // the origin for a combination.
    EXPECT_EQ(snow->randomPosition(3), Point2D(0, 0)) << "not one edge";
}

TEST_F(SnowTest, TheLabelReadsTheLanguageAndStandsInTheMiddle)
{
    // The texts are handed over in UTF-8 and kept converted. The first one is plain ASCII, which
    // is the same in both encodings.
    EXPECT_EQ(snow->labelTexts(), (lyr::Vector<lyr::String>{"Hurry up!", utf8_to_cp1251("Быстрее!")}))
        << "the second text in code page 1251";
    struct Case
    {
        unsigned int language;
        lyr::String text;
    };
    // The language is an index into the texts. 2 is past the end and gives an empty label instead
    // of an error.
    const Case cases[] = {{0, "Hurry up!"}, {1, utf8_to_cp1251("Быстрее!")}, {2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        game->config().m_language = c.language;
        snow->onLanguageChanged();
        EXPECT_EQ(snow->label()->string(), c.text);
        const lyr::Rect2D area = snow->label()->area();
        const Point2D point = snow->label()->point();
        // The point is the label's upper left corner, with y growing upwards in the 800 by 600
        // window. A label 100 wide and 20 high would stand at (350, 310).
        EXPECT_NEAR(point.x(), 400 - area.width() / 2, 1e-9);
        EXPECT_NEAR(point.y(), 300 + area.height() / 2, 1e-9);
    }
    game->config().m_language = 0;
    // The font is looked up in the default tree; a name it does not hold keeps the label's font.
    lyr::Font* before = snow->label()->font();
    snow->setLabelProperties(1000, 4, lyr::AColor(1, 2, 3, 0), {"A"}, "No Such Font", 20);
    EXPECT_EQ(snow->label()->font(), before);
    EXPECT_EQ(snow->label()->string(), "") << "set when the label comes up";
}

TEST_F(SnowTest, SavedStatesAndRestoredSnow)
{
    ASSERT_NO_FATAL_FAILURE(timeUp());
    ASSERT_NO_FATAL_FAILURE(blinkOver());
    // Less than the shortest delay of 350, so nothing has fallen yet and the saved time runs from
    // the end of the blink.
    clock.advance(250);
    const lyr::Pair<bool, double> saved = snow->currentState();
    EXPECT_EQ(saved, (lyr::Pair<bool, double>{true, 250}));
    reports();
    sounds();
    const double delay = snow->nextEmissionDelay();
    // The wait has to be longer than the 300 ms restored below, or the restored snow would emit at
    // once.
    ASSERT_GT(delay, 300.0);

    // As the level build restores it: the flag cleared first, the saved pair last.
    registry->killAllBullets();
    snow->reset();
    snow->setShouldEmitBullets(false);
    snow->loadFromState(lyr::Pair<bool, double>{true, 300});
    // A restored snowfall shows no time left of the limit of 1000 that timeUp() had set.
    EXPECT_EQ(reports(), (Reports{{0, 1000}}));
    EXPECT_TRUE(snow->isEmitting());
    snow->start();
    clock.advance(100);
    // 300 restored + 100 since the start.
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 400}));
    // The next delay is not saved: it keeps its value, and the restored offset counts towards it.
    clock.advance(delay - 400 - 1);
    snow->process();
    EXPECT_EQ(liveBullets(), 0u);
    clock.advance(1.01);
    snow->process();
    EXPECT_FALSE(snow->isLabelShown()) << "no label for a restored snowfall";
    EXPECT_TRUE(sounds().empty());
    EXPECT_GE(liveBullets(), 1u);
    EXPECT_EQ(snow->startTime(), 0.0) << "used up by the emission";
    EXPECT_EQ(snow->currentState(), (lyr::Pair<bool, double>{true, 0}));
}

TEST_F(SnowTest, ALabelStillBlinkingWhenTheSnowGoesLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(timeUp());
    // Held here because the Snow drops its own pointer at the start, and the instance is still
    // needed for the lookup at the end.
    lyr::Ref<lyr::animations::Instance> blink(snow->labelInstance());
    // The level's next battle forgets the blink and takes it off the screen.
    snow->start();
    EXPECT_EQ(snow->labelInstance(), nullptr);
    EXPECT_FALSE(snow->isLabelShown());
    frame();
    clock.advance(2000);
    frame();
    EXPECT_LT(renderer->animations()->find(blink.get()), 0);

    // A Snow that goes while its blink runs: the blink no longer calls back into it.
    auto own = std::make_unique<Snow>();
    // This Snow belongs to the test and not to the process, so the test can destroy it in the
    // middle of its blink.
    own->setGame(game.get());
    own->setLabelProperties(1600, 8, lyr::AColor(255, 80, 80, 0), {"Hurry up!"}, "", 29);
    // With a limit of 0 the first process brings up the label without the clock moving.
    own->setTimeToFinishLevel(0);
    own->start();
    own->process();
    ASSERT_NE(own->labelInstance(), nullptr);
    own.reset();
    // These frames take the animations past the 1600 ms of the blink, where its end would call
    // into the destroyed Snow.
    frame();
    clock.advance(2000);
    frame();
    EXPECT_FALSE(own) << "no callback reached the Snow that went";
}

} // namespace
