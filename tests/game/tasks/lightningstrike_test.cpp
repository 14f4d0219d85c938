// The lightning strike on a Game without a window, a manual clock, real cards of a level database and the process's
// task list: its start spark, the flight to the farthest cards, the impact, pauses, saving and the cases where a strike
// must launch nothing.
#include "../actortesting.h"
#include "../cardkinds.h"

#include "game/cards/card.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/cards/cardsettings.h"
#include "game/savedresolution.h"
#include "game/tasks/lightningstrike.h"
#include "game/tasks/tasklist.h"

#include "tests/irrklang/tone.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "resource/resourcefile.h"
#include "sound/sound.h"
#include "p2d/world.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using game::tasks::LightningStrike;
using gametesting::gameplayCalls;
using lyr::Point2D;

// The turn expected of a bolt that flies to the right. It is compared within 1e-9, so the constant
// carries the digits of a double.
constexpr double kHalfTurn = 3.141592653589793;
// Goes into the "name" of the record written by hand in the restore test. The list picks the task
// kind by this string, and a name it doesn't know restores nothing.
const char* const StrikeKind = "game::tasks::LightningStrike";
// The order is fixed: start spark, flight loop, impact. The tests tell the phases apart by these
// indices, and the same order is handed to the strike's options.
const std::vector<std::string> StrikeSounds = {"sounds/l_start", "sounds/l_flight", "sounds/l_hit"};

// Fixture for the strike. It owns the scene, the world and the card database, and borrows the task
// list from the process. A test places its cards first, then spawns a strike and moves the manual
// clock; sounds are read back from the recorded gameplay calls, everything else from the strike
// and the cards themselves.
class LightningStrikeTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        ActorTest::SetUp();
        // The process id in the name keeps test processes that run at the same time from writing
        // or removing each other's file.
        tone = std::filesystem::temp_directory_path() /
               ("zelt_lightning_tone_" + std::to_string(::getpid()) + ".wav");
        ASSERT_TRUE(lyrtest::writeTone(tone.string(), {lyrtest::kWav16, 1, 44100, 0.2}));
        // The three names share one tone file but get a Sound each. They must really load, because
        // the tests look at the sound object of the running flight loop, not just at the recorded
        // names.
        for (const std::string& name : StrikeSounds) {
            auto* sound = new lyr::irrklang::Sound();
            lyr::resource::ResourceFile file{lyr::String(tone.string())};
            ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
            renderer->tree("")->root()->addResource(name, sound, true);
        }
        // The resolutions are static state that outlives the fixture, so the old pair is kept for
        // TearDown. With default and actual both at 800 by 600, positions in the tests need no
        // scaling.
        saved_default = ScreenResolution::defaultResolution();
        saved_actual = ScreenResolution::actualResolution();
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        gametesting::registerCardKinds(*game);
        process->cardGlobalOptions()->setHitProperties(400, 8);
        process->cardGlobalOptions()->setDeathAnimationProperties(600, 16, 3);
        lyr::resource::Folder* root = renderer->tree("")->root();
        root->addResource("sheet", new lyr::Texture(), true);
        // The looks are found by these names from the strike's frame lists below, and each look in
        // turn finds its texture by the name "sheet".
        for (const char* look : {"spark", "bolt", "burst"}) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "sheet";
            options->Rectangle = lyr::Rect2D(0, 0, 16, 16);
            root->addResource(look, options, true);
        }
        scene = lyr::makeRef<lyr::Scene>();
        world.reset(new lyr::p2d::World());
        world->addGroup("cards");
        tasks = process->taskList();
        tasks->setSceneAndWorld(scene.get(), world.get());
        // Three lightnings; a spark of 480 ms, a bolt animation of 150 ms a round, a burst of 400
        // ms; then the sounds, a flight of 400 ms and a damage of 1. The tests' clock steps are
        // worked out from these numbers, so a change here shifts their expectations.
        tasks->setLightningStrikeProperties(3, {"spark"}, 480, {"bolt"}, 150, {"burst"}, 400,
                                            {StrikeSounds[0], StrikeSounds[1], StrikeSounds[2]}, 400, 1);
    }
    void TearDown() override
    {
        // Has to come first: it cancels the active strikes while the process, the scene and the
        // world they use are still there.
        tasks->reset();
        ScreenResolution::setDefaultResolution(saved_default.first, saved_default.second);
        ScreenResolution::setActualResolution(saved_actual.first, saved_actual.second);
        ActorTest::TearDown();
        std::filesystem::remove(tone);
        ::irrklang::setManualRendering(false);
    }

    /// Cards at the centres, named card_1, card_2, ...; the battle started.
    void placeCards(const std::vector<Point2D>& centres)
    {
        // The database is a member because cards()->init gets a bare pointer to it; a local one
        // would be gone when the tests use the cards.
        database.reset(new lyr::db::Database());
        auto* scenes = new lyr::db::Table();
        auto* nodes = new lyr::db::Table();
        database->addTable("scenes", scenes);
        database->addTable("scenenodes", nodes);
        auto* main = new lyr::Scene();
        main->setObjectName("main");
        scenes->add(main);
        for (size_t i = 0; i < centres.size(); ++i) {
            auto* sprite = new lyr::Sprite2D();
            sprite->setObjectName("card_" + lyr::String::number(static_cast<int>(i + 1)));
            // Ties the node to the "main" scene of the database by its id. That scene is only the
            // source of the cards; the one they are shown in is the fixture's own, passed in the
            // settings.
            sprite->setCachedSceneId(main->majorId());
            sprite->setCachedLayer(static_cast<unsigned int>(i));
            sprite->set("cards/red");
            const Point2D c = centres[i];
            // A card of 40 by 56 around the given point: (600, 300) gives 580 to 620 across and
            // 272 to 328 down, so the card's centre is exactly the point the tests calculate with.
            sprite->setArea(lyr::Rect2D(c.x() - 20, c.y() - 28, c.x() + 20, c.y() + 28));
            nodes->add(sprite);
        }
        game::cards::CardSettings settings;
        settings.game(game.get()).scene(scene.get()).world(world.get());
        process->cards()->init(database.get(), settings, nullptr);
        // Enough enemy life that no death here wins the level.
        process->getPlayerStatus()->enemy_life = 100;
        // Needed before a strike can fly: a spark that ends outside a battle launches nothing.
        process->forceStartLevelBattle();
    }
    // Cards are numbered from 1 in the order of placeCards, so card(1) stands at the first centre.
    game::cards::Card* card(int n) const
    {
        return process->cards()->cardByName("card_" + lyr::String::number(n));
    }
    // Takes the recorded names and leaves the record empty, so each call returns what was played
    // since the one before. A call whose result is dropped just clears the record ahead of the
    // next check.
    std::vector<std::string> sounds()
    {
        std::vector<std::string> found;
        found.swap(gameplayCalls().sounds);
        return found;
    }
    // The process hands back no task, so the strike is taken from the end of the active list,
    // where new tasks are added. A wrong type is only an EXPECT failure, and the caller then goes
    // on with a null pointer.
    LightningStrike* spawn(const Point2D& at)
    {
        process->spawnCardLightningStrike(at);
        auto* strike = dynamic_cast<LightningStrike*>(tasks->activeTasks().back());
        EXPECT_NE(strike, nullptr);
        return strike;
    }
    /// Frames until the clock has moved ms on, one frame per 20 ms, the task list processed in each.
    void run(double ms)
    {
        // The last step is shortened so that the clock moves by exactly ms: run(250) makes twelve
        // frames of 20 ms and one of 10.
        for (double t = 0; t < ms; t += 20) {
            // The clock moves first, so the animations in frame() and the tasks in process() see
            // the same new time.
            clock.advance(std::min(20.0, ms - t));
            frame();
            tasks->process();
        }
    }
    /// The start spark's animation ended: the lightnings are in flight from that moment.
    void toFlight(LightningStrike* strike)
    {
        // This first frame gets the spark going at the present time. The 500 ms that follow exceed
        // its 480, so the next frame ends it; the list is not processed here, the end of the
        // animation alone changes the state.
        frame();
        clock.advance(500);
        frame();
        // A fatal assertion leaves only this helper, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(strike->state(), LightningStrike::Flying);
    }
    // Both conditions count: a sprite may be flagged visible without being in a layer of the
    // scene, or be in a layer and hidden.
    bool onScene(lyr::Sprite2D* sprite) const { return sprite->visible() && scene->findLayer(sprite) >= 0; }

    /// The lightning aimed at the card.
    static size_t aimedAt(const LightningStrike* strike, int n)
    {
        // Targets and lightning sprites share their indices, while the order of the targets is
        // left open, so tests look the index up. The entry of a card that died in flight is an
        // empty string; look up its index before the card dies.
        const lyr::Vector<lyr::String>& targets = strike->targets();
        for (size_t i = 0; i < targets.size(); ++i) {
            if (targets[i] == "card_" + lyr::String::number(n)) {
                return i;
            }
        }
        ADD_FAILURE() << "no lightning to card_" << n;
        return 0;
    }

    std::filesystem::path tone;
    lyr::Pair<double, double> saved_default;
    lyr::Pair<double, double> saved_actual;
    lyr::Ref<lyr::Scene> scene;
    std::unique_ptr<lyr::p2d::World> world;
    lyr::Ref<lyr::db::Database> database;
    // Belongs to the process and is valid from SetUp until the base TearDown.
    game::tasks::TaskList* tasks = nullptr;
};

// Follows one strike through its four states with the distances chosen unequal: card_1 is 200
// away, card_2 is 300 away on the other side, and the dying card_3 is the nearest at 20.
TEST_F(LightningStrikeTest, ASparkThenBoltsToTheFarthestCardsThenBurstsThatHurtThem)
{
    // Two live cards for three lightnings: two fly, the third sprite is not shown.
    placeCards({Point2D(600, 300), Point2D(100, 300), Point2D(420, 300)});
    // One point of damage is enough to make such a card dying, and a dying card is no target. That
    // leaves two targets for the three sprites.
    card(3)->takeDamage(1);
    ASSERT_TRUE(card(3)->isDying());
    LightningStrike* strike = spawn(Point2D(400, 300));
    // The start sound is already there before any frame has run, so the spawn itself starts the
    // strike.
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[0]}));
    EXPECT_EQ(strike->state(), LightningStrike::Starting);
    EXPECT_TRUE(onScene(strike->startSprite()));
    EXPECT_EQ(strike->startSprite()->middle(), Point2D(400, 300));
    ASSERT_EQ(strike->lightningSprites().size(), 3u);

    ASSERT_NO_FATAL_FAILURE(toFlight(strike));
    EXPECT_FALSE(onScene(strike->startSprite()));
    ASSERT_EQ(strike->targets().size(), 2u);
    const size_t right = aimedAt(strike, 1);
    const size_t left = aimedAt(strike, 2);
    // The targets fill the sprites from the front; the sprite left over stays off the scene.
    EXPECT_TRUE(onScene(strike->lightningSprites()[0]));
    EXPECT_TRUE(onScene(strike->lightningSprites()[1]));
    EXPECT_FALSE(onScene(strike->lightningSprites()[2]));
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[1]}));
    EXPECT_NE(strike->flightSound(), nullptr);

    // A quarter of the way: the bolt to card_1 (200 to the right) stands 50 right of the centre, turned by π.
    run(100);
    const Point2D toRight = strike->lightningSprites()[right]->middle();
    EXPECT_NEAR(toRight.x(), 450, 1e-6);
    EXPECT_NEAR(toRight.y(), 300, 1e-6);
    EXPECT_NEAR(strike->lightningSprites()[right]->angle(), kHalfTurn, 1e-9);
    // The bolts need the same 400 ms whatever their distance. After 100 ms this one has covered
    // 300 * 100 / 400 = 75, so it stands at 325, while the bolt with the shorter way has covered
    // 50.
    EXPECT_NEAR(strike->lightningSprites()[left]->middle().x(), 325, 1e-6) << "300 to the left";

    // A card that moves is followed.
    card(1)->sprite()->setMiddle(Point2D(600, 500));
    // Together with the 100 ms above this makes 400, exactly the flight time, and that is enough
    // to land.
    run(300);
    EXPECT_EQ(strike->state(), LightningStrike::Impact);
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[2]}));
    EXPECT_EQ(strike->flightSound(), nullptr) << "the loop stopped";
    EXPECT_EQ(card(1)->damageTaken(), 1u);
    EXPECT_EQ(card(2)->damageTaken(), 1u);
    // The burst sits on the card's place at the impact, (600, 500), not on the one it had at the
    // launch.
    EXPECT_EQ(strike->lightningSprites()[right]->middle(), card(1)->center());
    // The bolt's turn is taken back for the burst, which uses the same sprite.
    EXPECT_EQ(strike->lightningSprites()[right]->angle(), 0.0);

    // The last burst ends the strike, and the list pools it.
    run(500);
    // The pointer can still be read after the strike has left the active list, because a pooled
    // task is kept and not deleted.
    EXPECT_EQ(strike->state(), LightningStrike::Done);
    EXPECT_FALSE(onScene(strike->lightningSprites()[0]));
    EXPECT_FALSE(onScene(strike->lightningSprites()[1]));
    EXPECT_TRUE(tasks->activeTasks().empty());
    EXPECT_EQ(card(1)->damageTaken(), 1u) << "struck once";
}

// One set of cards serves five strikes in a row: paused and losing a target, cancelled in flight,
// spawned during a pause, and without a live card. Each part ends with an empty task list and a
// cleared sound record, on which the next one relies.
TEST_F(LightningStrikeTest, EdgeCasesOfTheFlight)
{
    placeCards({Point2D(600, 300), Point2D(100, 300), Point2D(400, 100)});

    // Pausing during the flight holds the bolts and the loop; the flight goes on from the same fraction.
    LightningStrike* strike = spawn(Point2D(400, 300));
    ASSERT_NO_FATAL_FAILURE(toFlight(strike));
    sounds();
    run(100);
    tasks->pause();
    EXPECT_TRUE(strike->flightSound()->getIsPaused());
    // Far more than the 400 ms of the flight: if the pause did not stop the strike's own time, the
    // bolts would have landed.
    clock.advance(5000);
    frame();
    tasks->process();
    EXPECT_EQ(strike->state(), LightningStrike::Flying);
    tasks->resume();
    EXPECT_FALSE(strike->flightSound()->getIsPaused());
    run(100);
    // Both indices are taken while the cards live, since the name of card_2 is blanked further
    // down.
    const size_t left = aimedAt(strike, 2);
    const size_t right = aimedAt(strike, 1);
    EXPECT_NEAR(strike->lightningSprites()[left]->middle().x(), 400 - 300 * 0.5, 1e-6) << "half way to card_2";

    // A target card that dies in flight loses its lightning at once; the others go on.
    card(2)->takeDamage(1);
    run(20);
    // The entry is emptied and not erased; erasing it would shift the later targets against their
    // sprites and animation instances.
    EXPECT_EQ(strike->targets()[left], "");
    EXPECT_FALSE(onScene(strike->lightningSprites()[left]));
    EXPECT_LT(renderer->animations()->find(strike->mainInstances()[left]), 0);
    EXPECT_TRUE(onScene(strike->lightningSprites()[right]));
    // 200 + 20 + 300 ms is beyond 400, so the impact falls within this run, and the 420 ms after
    // it outlast the burst of 400.
    run(300);
    EXPECT_EQ(card(1)->damageTaken(), 1u);
    run(420);
    EXPECT_TRUE(tasks->activeTasks().empty());
    sounds();

    // cancel stops the loop.
    strike = spawn(Point2D(400, 300));
    ASSERT_NO_FATAL_FAILURE(toFlight(strike));
    ASSERT_NE(strike->flightSound(), nullptr);
    strike->cancel();
    EXPECT_EQ(strike->flightSound(), nullptr);
    // The reset cancels the active tasks, so this strike is cancelled a second time; cancel has to
    // bear that.
    tasks->reset();
    sounds();

    // Spawned during a pause: it starts on the resume only.
    game->setPaused(true);
    strike = spawn(Point2D(400, 300));
    EXPECT_TRUE(strike->startsOnResume());
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(onScene(strike->startSprite()));
    game->setPaused(false);
    // Clearing the game's flag is not the whole resume; the list has to be told as well, and that
    // call starts the waiting strike.
    tasks->resume();
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[0]}));
    EXPECT_TRUE(onScene(strike->startSprite()));
    EXPECT_FALSE(strike->startsOnResume());
    tasks->reset();

    // No live card: nothing flies, the loop plays for the flight time, then the impact sound, and it is done.
    for (int n = 1; n <= 3; ++n) {
        // Whatever the earlier strikes left of the cards, one more hit on each makes sure that
        // none is a target.
        card(n)->takeDamage(1);
    }
    sounds();
    strike = spawn(Point2D(400, 300));
    ASSERT_NO_FATAL_FAILURE(toFlight(strike));
    EXPECT_TRUE(strike->targets().empty());
    run(400);
    // The record was cleared before the spawn, so it holds the whole strike. With no burst to wait
    // for, the strike ends in the frame of its impact sound.
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[0], StrikeSounds[1], StrikeSounds[2]}));
    EXPECT_TRUE(tasks->activeTasks().empty());
}

// A strike whose spark ends after it was cancelled, or once the battle is over, must launch nothing: no loop, no bolt.
TEST_F(LightningStrikeTest, AStrikeCancelledOrOutlivingTheBattleLaunchesNothing)
{
    placeCards({Point2D(600, 300), Point2D(100, 300)});
    struct Case
    {
        const char* name;
        // Ends the strike while its spark is still playing.
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the list reset (also on Home)", [this] { tasks->reset(); }},
        {"the level won", [this] {
             process->getPlayerStatus()->enemy_life = 1;
             process->decrementEnemyLife(1, true);
             ASSERT_FALSE(process->isStartedLevelBattle());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The won level of one case leaves no battle running, so each round starts its own.
        process->forceStartLevelBattle();
        LightningStrike* strike = spawn(Point2D(400, 300));
        frame();
        // Drops the start sound; a sound found later can then only come from a launch.
        sounds();
        c.end();
        // Past the 480 ms of the spark, the moment at which an undisturbed strike would take off.
        clock.advance(500);
        frame();
        run(100);
        EXPECT_TRUE(sounds().empty()) << "no flight loop";
        EXPECT_EQ(strike->flightSound(), nullptr);
        EXPECT_FALSE(onScene(strike->startSprite())) << "no spark left frozen";
        for (lyr::Sprite2D* sprite : strike->lightningSprites()) {
            EXPECT_FALSE(onScene(sprite));
        }
        EXPECT_EQ(strike->state(), LightningStrike::Done);
        tasks->reset();
    }
}

// Saves a strike in each of its three running states and restores it through the list. A restored
// strike stands still until the battle starts; the records are taken from live strikes, except for
// the malformed one at the end.
TEST_F(LightningStrikeTest, SavedStrikesComeBackInTheirState)
{
    placeCards({Point2D(600, 300), Point2D(100, 300)});
    LightningStrike* strike = spawn(Point2D(400, 300));
    frame();
    clock.advance(200);
    // State 0: the spark's time; the centre rescaled to a larger screen.
    picojson::value record = strike->serialize();
    EXPECT_EQ(record.get("state").get<double>(), 0.0);
    EXPECT_NEAR(record.get("time").get<double>(), 200, 1e-6);
    tasks->reset();
    ScreenResolution::setActualResolution(1600, 1200);
    // The size is the resolution the record was saved at, the actual resolution is the one to
    // restore to: x 400 * 1600 / 800 = 800, y 300 * 1200 / 600 = 600.
    tasks->deserialize(picojson::value(picojson::array{record}), lyr::Size2D(800, 600));
    ScreenResolution::setActualResolution(800, 600);
    auto* restored = dynamic_cast<LightningStrike*>(tasks->activeTasks().back());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->centre(), Point2D(800, 600));
    EXPECT_EQ(restored->startInstance()->startTime(), 200.0);
    // Saving a strike that was restored but never started must lose nothing. The expected record
    // is the old one with just the centre replaced by the rescaled one.
    EXPECT_EQ(restored->serialize().serialize(), [&] {
        picojson::value again = record;
        again.get<picojson::object>()["center"] =
            picojson::value(picojson::object{{"x", picojson::value(800.0)}, {"y", picojson::value(600.0)}});
        return again.serialize();
    }()) << "unstarted, it keeps its spark's time";
    tasks->reset();

    // State 1 at 250 ms of 400: after the battle starts, the bolts stand at 250/400 of the way and land 150 ms later.
    strike = spawn(Point2D(400, 300));
    ASSERT_NO_FATAL_FAILURE(toFlight(strike));
    run(250);
    record = strike->serialize();
    EXPECT_EQ(record.get("state").get<double>(), 1.0);
    EXPECT_NEAR(record.get("time").get<double>(), 250, 1e-6);
    EXPECT_EQ(record.get("targets").get<picojson::array>().size(), 2u);
    tasks->reset();
    tasks->deserialize(picojson::value(picojson::array{record}), lyr::Size2D(800, 600));
    restored = dynamic_cast<LightningStrike*>(tasks->activeTasks().back());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->state(), LightningStrike::Flying);
    sounds();
    // Starting the battle starts the restored tasks. The loop and the bolts' places are checked
    // without a frame in between, so both must be set by the start itself.
    process->forceStartLevelBattle();
    EXPECT_EQ(sounds(), (std::vector<std::string>{StrikeSounds[1]}));
    // 200 * 250 / 400 = 125, so the bolt stands at 525; the one to card_2 has covered 187.5 and
    // stands at 212.5.
    EXPECT_NEAR(restored->lightningSprites()[aimedAt(restored, 1)]->middle().x(), 400 + 200 * 250.0 / 400, 1e-6);
    EXPECT_NEAR(restored->lightningSprites()[aimedAt(restored, 2)]->middle().x(), 400 - 300 * 250.0 / 400, 1e-6);
    // Brackets the landing: 250 + 140 = 390 is short of 400, the next 20 ms reach 410.
    run(140);
    EXPECT_EQ(restored->state(), LightningStrike::Flying);
    run(20);
    EXPECT_EQ(restored->state(), LightningStrike::Impact);
    EXPECT_EQ(card(1)->damageTaken(), 1u);
    const picojson::value impact = restored->serialize();
    EXPECT_FALSE(impact.contains("time")) << "no time in the impact";
    tasks->reset();

    // State 2: done when restored and started; its cards are not struck again.
    tasks->deserialize(picojson::value(picojson::array{impact}), lyr::Size2D(800, 600));
    process->forceStartLevelBattle();
    run(20);
    EXPECT_TRUE(tasks->activeTasks().empty());
    // The damage was dealt before the save; dealing it again on the restore would make this 2.
    EXPECT_EQ(card(1)->damageTaken(), 1u);

    // A record of wrong types reads as zeros.
    tasks->deserialize(picojson::value(picojson::array{picojson::value(picojson::object{
                           {"name", picojson::value(StrikeKind)},
                           {"state", picojson::value(-3.0)},
                           {"center", picojson::value("x")},
                           {"targets", picojson::value(picojson::array{picojson::value(1.0)})},
                       })}),
                       lyr::Size2D(800, 600));
    restored = dynamic_cast<LightningStrike*>(tasks->activeTasks().back());
    ASSERT_NE(restored, nullptr);
    // -3 is a number but no state, and falls back to the first one.
    EXPECT_EQ(restored->state(), LightningStrike::Starting);
    EXPECT_EQ(restored->centre(), Point2D(0, 0));
    // The number in the list is dropped, not turned into a card name.
    EXPECT_TRUE(restored->targets().empty());
}

} // namespace
