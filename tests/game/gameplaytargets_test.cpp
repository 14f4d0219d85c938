// Targets for the bombs and the homing ball, the hazards a dying card leaves and the graze sound's limit, on a Game
// without a window whose frames run on a manual clock. Bosses with a known target point are made here.
#include "bonuskinds.h"
#include "gameplaytesting.h"

#include "game/bonus/bonuses.h"
#include "game/bosses/boss.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletsettings.h"
#include "game/bullets/grazestate.h"
#include "game/cards/card.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "db/dbdatabase.h"
#include "db/dbtypename.h"
#include "p2d/world.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "tests/support/testboss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using gametesting::gameplayCalls;
using lyr::Point2D;
using Points = std::vector<Point2D>;

/// A boss that aims the bombs at its point.
lyrtest::TestBoss* targetBoss(const Point2D& point)
{
    // Only the target point is set; everything else keeps the test boss's defaults. The pointer is
    // raw, and setBosses hands it straight to the process's boss list.
    auto* boss = new lyrtest::TestBoss();
    boss->targetPoint = point;
    return boss;
}

// Copies the engine's list into a std::vector so that a whole result can be compared with the
// expected points in one check, order and length included.
Points points(const lyr::Vector<Point2D>& list)
{
    return Points(list.begin(), list.end());
}

// Holds what the target and card tests share: a world for the cards and helpers that replace the
// level's cards or bosses. Both helpers may be called again within a test, so a table of rows can
// run on one game.
class TargetTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        world = lyr::makeRef<lyr::p2d::World>();
        // A card's death lowers it; the level does not end here.
        process->getPlayerStatus()->enemy_life = 100;
    }
    void TearDown() override
    {
        // The bosses go while the process that holds their list is still there, so this comes
        // before the base class's teardown.
        process->bossList()->clear();
        GameplayTest::TearDown();
    }

    /// The level's cards over the areas.
    void placeCards(const lyr::Vector<lyr::Rect2D>& areas)
    {
        // One card is made per area, in order, so the second area belongs to "card_2". The size
        // check below confirms that init replaced the cards of an earlier call, which a call with
        // no areas relies on to empty the level.
        lyr::Ref<lyr::db::Database> database(gametesting::cardDatabase(areas));
        game::cards::CardSettings settings;
        settings.game(game.get()).scene(scene).world(world.get());
        process->cards()->init(database.get(), settings, nullptr);
        ASSERT_EQ(process->cards()->cards().size(), static_cast<size_t>(areas.size()));
    }
    void setBosses(const Points& targets)
    {
        // Clearing first keeps one row's bosses out of the next. Bosses are added in the order
        // given, and both the tie rule and the turn-taking depend on that order.
        process->bossList()->clear();
        for (const Point2D& target : targets) {
            process->bossList()->addBoss(targetBoss(target));
        }
    }

    lyr::Ref<lyr::p2d::World> world;
};

TEST_F(TargetTest, TheNearestTargetIsACardsCentreOrTheNearestBossWithinRange)
{
    // The centres are (10, 10) and (210, 10). From (150, 10) they lie 140 and 60 away, so the
    // second card is the nearest.
    placeCards({lyr::Rect2D(0, 0, 20, 20), lyr::Rect2D(200, 0, 220, 20)});
    const Point2D point(150, 10);
    struct Row
    {
        const char* name;
        Points bosses;
        Point2D expected;
    };
    // Any boss displaces the cards: the one at x = 1000 is 850 away and still wins over a card 60
    // away. Range matters only at 1e10, where a distance of exactly that no longer counts, and the
    // answer is then the given point and not a card.
    const Row rows[] = {
        {"no boss: the nearest card's centre", {}, Point2D(210, 10)},
        {"one boss, however far", {Point2D(1000, 10)}, Point2D(1000, 10)},
        {"the nearer of two", {Point2D(1000, 10), Point2D(150, 60)}, Point2D(150, 60)},
        {"a tie keeps the earlier", {Point2D(150, 60), Point2D(150, -40)}, Point2D(150, 60)},
        {"every boss 1e10 or more away: the point given", {Point2D(150 + 1e10, 10), Point2D(150, 10 - 2e10)}, point},
        {"just inside 1e10", {Point2D(150 + 1e10, 10), Point2D(150 + 9.9e9, 10)}, Point2D(150 + 9.9e9, 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setBosses(row.bosses);
        EXPECT_EQ(process->getNearestTargetToPoint(point), row.expected);
    }
    // Without cards and bosses the point itself.
    process->bossList()->clear();
    placeCards({});
    EXPECT_EQ(process->getNearestTargetToPoint(point), point);
}

TEST_F(TargetTest, TheBossesTargetsComeInTurnAndNothingIsRandom)
{
    const Point2D a(100, 400);
    const Point2D b(600, 450);
    struct Row
    {
        const char* name;
        Points bosses;
        unsigned int n;
        Points expected;
    };
    // Asking for more targets than there are bosses wraps round to the first, so three from A and
    // B give A, B, A. The last row needs a level without cards, which is why placeCards is called
    // only after this table.
    const Row rows[] = {
        {"one boss: A, A, A", {a}, 3, {a, a, a}},
        {"two bosses: A, B, A", {a, b}, 3, {a, b, a}},
        {"none asked", {a, b}, 0, {}},
        {"no boss, no card: the window's centre", {}, 2, {Point2D(400, 300), Point2D(400, 300)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setBosses(row.bosses);
        EXPECT_EQ(points(process->getRandomTargets(row.n)), row.expected);
    }
    // No boss: live cards, each once before any repeats.
    process->bossList()->clear();
    placeCards({lyr::Rect2D(0, 0, 20, 20), lyr::Rect2D(200, 0, 220, 20)});
    Points targets = points(process->getRandomTargets(2));
    // The order in which cards are picked is not part of the check, so the targets are sorted by
    // x, which differs between the two centres. A card picked twice would still fail the
    // comparison.
    std::sort(targets.begin(), targets.end(),
              [](const Point2D& l, const Point2D& r) { return l.x() < r.x(); });
    EXPECT_EQ(targets, (Points{Point2D(10, 10), Point2D(210, 10)}));
    EXPECT_EQ(process->cardByName("card_2"), process->cards()->cards()[1]);
    EXPECT_EQ(process->cardByName("card_9"), nullptr);
    // From (0, 0) the centre (210, 10) is farther than (10, 10), so asking for one name must give
    // the second card.
    const lyr::Vector<lyr::String> farthest = process->getFarthestCardsFromPoint(Point2D(0, 0), 1);
    ASSERT_EQ(farthest.size(), 1u);
    EXPECT_EQ(std::string(farthest[0]), "card_2");
}

TEST_F(TargetTest, ACardDropsTheBonusSetOnItsDeathAtItsCentre)
{
    // The second card is 40 high, so its centre is (210, 20), the position expected of the bonus
    // at the end.
    placeCards({lyr::Rect2D(0, 0, 20, 20), lyr::Rect2D(200, 0, 220, 40)});
    game::cards::Card* first = process->cards()->cards()[0];
    game::cards::Card* second = process->cards()->cards()[1];
    process->setBonusOnCardDeath("card_9", "life");
    process->setBonusOnCardDeath("card_2", "bomb");
    // A second call replaces the first.
    process->setBonusOnCardDeath("card_2", "life");

    // Both kinds exist before any card dies. If the replaced "bomb" setting were still in force,
    // it would show up as a wrong bonus in the final check.
    gametesting::registerBonusKind(*game, "life");
    gametesting::registerBonusKind(*game, "bomb");
    // The bonus drops when the death ends: at the first frame, the death time being 0.
    first->takeDamage(1);
    // This frame ends the first card's death, which must drop nothing, so whatever appears later
    // can only come from the second card.
    process->cards()->process();
    EXPECT_TRUE(process->bonuses()->activeBonuses().empty()) << "an unknown name set nothing";
    second->takeDamage(1);
    EXPECT_TRUE(process->bonuses()->activeBonuses().empty()) << "not at the fatal hit";
    process->cards()->process();
    const lyr::Vector<game::bonus::Bonus*>& spawned = process->bonuses()->activeBonuses();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->currentState(), (game::BonusState{"life", 0, Point2D(210, 20), Point2D(0, 0)}));
}

TEST_F(TargetTest, ADyingCardsBulletBurstsStartPausedWhileTheGameIsAndItsStrikeIsSpawned)
{
    game::tasks::TaskList* tasks = process->taskList();
    game::cards::CardGlobalOptions* options = process->cardGlobalOptions();
    // Two bursts are added under one template name. They are kept side by side, and one request
    // for "ring" starts both in the order they were added.
    options->addBulletBurst("ring", 100, 8, 0.5, 200, "small", "sounds/shot");
    options->addBulletBurst("ring", 400, 12, 0.25, 150, "large", "");

    process->addBulletBurstTasksByTemplate("unknown", Point2D(50, 60));
    EXPECT_TRUE(tasks->activeTasks().empty()) << "an unknown template starts nothing";

    struct Row
    {
        const char* name;
        bool paused;
    };
    for (const Row& row : {Row{"running", false}, Row{"paused", true}}) {
        SCOPED_TRACE(row.name);
        // The pause state is set before the tasks are made, because the check is on the state they
        // start in.
        game->setPaused(row.paused);
        // Tasks of the earlier row are still in the list, so new ones are found from this offset:
        // two bursts first, then the strike.
        const size_t before = tasks->activeTasks().size();
        process->addBulletBurstTasksByTemplate("ring", Point2D(50, 60));
        process->spawnCardLightningStrike(Point2D(70, 80));
        const lyr::Vector<game::tasks::Task*>& active = tasks->activeTasks();
        ASSERT_EQ(active.size(), before + 3);
        const double intervals[] = {100, 400};
        const unsigned int counts[] = {8, 12};
        for (size_t i = 0; i < 2; ++i) {
            auto* burst = dynamic_cast<game::tasks::BulletBurst*>(active[before + i]);
            ASSERT_NE(burst, nullptr);
            EXPECT_EQ(burst->centre(), Point2D(50, 60));
            EXPECT_EQ(burst->count(), counts[i]);
            EXPECT_DOUBLE_EQ(burst->interval(), intervals[i]);
            EXPECT_TRUE(burst->isStarted());
            EXPECT_EQ(burst->isPaused(), row.paused) << "paused at once while the game is";
        }
        auto* strike = dynamic_cast<game::tasks::LightningStrike*>(active[before + 2]);
        ASSERT_NE(strike, nullptr);
        EXPECT_DOUBLE_EQ(strike->interval(), 0.0);
    }
    game->setPaused(false);
}

class GrazeTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        auto* sound = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile file{lyr::String(tone.string())};
        ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
        renderer->tree("")->root()->addResource("sounds/graze", sound, true);
        // The graze look, without which no other graze value is read.
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "graze_sheet";
        renderer->tree("")->root()->addResource("graze", options, true);
        renderer->tree("")->root()->addResource("graze_sheet", new lyr::Texture(), true);
        setGraze(2, "sounds/graze", 300);
    }

    // Writes the values into the script and initialises the bullet settings again, since the
    // script values reach the settings through init. The check on the limit shows that they were
    // read.
    void setGraze(unsigned int most, const std::string& sound, double holdTime)
    {
        script("game.GameplayProcess.grazeDefaultSprite = 'graze'; game.GameplayProcess.grazeMaxSounds = " +
               std::to_string(most) + "; game.GameplayProcess.grazeSound = '" + sound +
               "'; game.GameplayProcess.grazeScoreBonus = " + std::to_string(holdTime) + ";");
        process->bulletSettings()->init(process);
        ASSERT_EQ(process->bulletSettings()->maxGrazeSounds(), most);
    }
    // Counts every graze sound played so far in the test, so it only grows. grazeSoundsPlaying
    // gives the slots held at the moment, which fall again as the hold time runs out.
    int grazeSounds() const
    {
        int n = 0;
        for (const std::string& name : gameplayCalls().sounds) {
            n += name == "sounds/graze" ? 1 : 0;
        }
        return n;
    }
    /// Moves the clock on and runs one frame of the renderer's pipeline.
    void after(double milliseconds)
    {
        // The clock moves before the frame, so tasks that fall due in the interval run in that
        // single frame, however long the interval is.
        clock.advance(milliseconds);
        frame();
    }
};

TEST_F(GrazeTest, AtMostTheLimitPlaysWithinTheHoldTimeAndAPauseDoesNotHoldIt)
{
    // Sounds start at 0 and 100 ms and take both slots; the attempt at 150 ms finds none free.
    process->tryPlayGrazeSound();
    after(100);
    process->tryPlayGrazeSound();
    after(50);
    process->tryPlayGrazeSound();
    EXPECT_EQ(grazeSounds(), 2) << "the third within the hold time is refused";
    EXPECT_EQ(process->grazeSoundsPlaying(), 2u);

    // The first slot frees 300 ms after its sound, paused or not.
    game->pause();
    // The clock now stands at 100 + 50 + 150 = 300 ms, exactly when the first slot is due. The
    // second is held until 400 ms, so one remains.
    after(150);
    EXPECT_EQ(process->grazeSoundsPlaying(), 1u);
    process->tryPlayGrazeSound();
    EXPECT_EQ(grazeSounds(), 3) << "a fourth after the first slot is freed plays";
    EXPECT_EQ(process->grazeSoundsPlaying(), 2u);
    after(1000);
    EXPECT_EQ(process->grazeSoundsPlaying(), 0u);
}

TEST_F(GrazeTest, BulletsThatGrazeTogetherShareTheSoundSlots)
{
    setGraze(2, "sounds/graze", 400);
    game::bullets::BulletSettings* settings = process->bulletSettings();
    // These values are set after setGraze, which initialises the same settings object again. The
    // points passed below are about 1.4 apart, well inside the radius of 30.
    settings->setMaxRadius(30);
    settings->setMaxCount(5);
    settings->setScorePerGraze(5);
    const unsigned int score = process->getPlayerStatus()->score;
    // Each bullet has its own graze state, while the sound slots belong to the process. Four
    // separate states therefore compete for the same two slots.
    game::bullets::GrazeState bullets[4];
    bullets[0].process(process, lyr::Point2D(1, 1), lyr::Point2D(0, 0));
    after(50);
    bullets[1].process(process, lyr::Point2D(1, 1), lyr::Point2D(0, 0));
    after(50);
    bullets[2].process(process, lyr::Point2D(1, 1), lyr::Point2D(0, 0));
    EXPECT_EQ(grazeSounds(), 2) << "three grazes within 100 ms, two sounds";
    // Three grazes at 5 points give 15, so a graze whose sound was refused still scores.
    EXPECT_EQ(process->getPlayerStatus()->score, score + 15) << "every graze scores";
    // The clock goes from 100 to 450 ms, past the 400 ms hold of the first sound.
    after(350);
    bullets[3].process(process, lyr::Point2D(1, 1), lyr::Point2D(0, 0));
    EXPECT_EQ(grazeSounds(), 3) << "450 ms after the first, its slot is free";
}

TEST_F(GrazeTest, NoSlotIsTakenWithoutASoundAndTheCountNeverDropsBelowZero)
{
    struct Row
    {
        const char* name;
        unsigned int most;
        const char* sound;
    };
    for (const Row& row : {Row{"a limit of 0", 0, "sounds/graze"}, Row{"a sound not loaded", 2, "sounds/none"}}) {
        SCOPED_TRACE(row.name);
        setGraze(row.most, row.sound, 300);
        // A sound that plays leaves a step in the pipeline to free its slot later. An unchanged
        // number of steps shows that a refused sound scheduled no release.
        const size_t steps = renderer->pipeline()->userSteps().size();
        process->tryPlayGrazeSound();
        EXPECT_EQ(process->grazeSoundsPlaying(), 0u);
        EXPECT_EQ(renderer->pipeline()->userSteps().size(), steps) << "no task";
    }

    // A level made ready clears the count; the old sounds' tasks fire later and leave it at 0.
    setGraze(2, "sounds/graze", 300);
    process->tryPlayGrazeSound();
    process->tryPlayGrazeSound();
    ASSERT_EQ(process->grazeSoundsPlaying(), 2u);
    script("game.GameplayProcess.onLevelStart = function() {};");
    process->levelIsReady();
    EXPECT_EQ(process->grazeSoundsPlaying(), 0u);
    // Both releases were due at 300 ms and run in this frame against a count already at 0. The
    // sound tried afterwards shows that the slots still work, taking the count to exactly 1.
    after(400);
    EXPECT_EQ(process->grazeSoundsPlaying(), 0u);
    process->tryPlayGrazeSound();
    EXPECT_EQ(process->grazeSoundsPlaying(), 1u);
}

TEST_F(GrazeTest, ATaskStillWaitingWhenTheGameGoesNeverRuns)
{
    // Leaves a release pending, due 300 ms from now, when the game is destroyed.
    process->tryPlayGrazeSound();
    ASSERT_EQ(process->grazeSoundsPlaying(), 1u);
    // The game takes its task out of the renderer's pipeline; the frames after it find nothing of the process.
    game.reset();
    // The process goes with the game, so the fixture's pointer is cleared and must not be used
    // afterwards. The frames that follow pass the release time; the test holds if they run without
    // touching the destroyed process.
    process = nullptr;
    after(1000);
    after(1000);
}

TEST_F(GrazeTest, TheGameSoundsPlayOnceAtTheSoundVolume)
{
    process->playGameSound("sounds/click");
    // Comparing the whole list also catches a sound played twice or a different one played beside
    // it.
    EXPECT_EQ(gameplayCalls().sounds, std::vector<std::string>{"sounds/click"});
    EXPECT_EQ(gameplayCalls().sounds_playing, std::vector<bool>{true});
}

} // namespace
