// The first boss built from the level's sprite and its tuning, and its saved state.
#include "ombrasktesting.h"

#include "game/bosses/bossfactory.h"
#include "game/bosses/ombraskfemaleattacklaser.h"
#include "game/bosses/ombraskmaleattackcircled.h"
#include "game/bosses/ombraskmaleattackfield.h"
#include "game/bosses/ombraskmoveaction.h"
#include "game/bosses/ombrasktransformaction.h"

#include "db/jsonreaders.h"
#include "jsglue/values.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "plugins/jsglue/context.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bosses::Ombrask;
using gametesting::LogCapture;
using lyr::Point2D;
using Strings = std::vector<std::string>;

/// Whether two JSON values are equal with numbers within 1e-9.
bool near(const picojson::value& a, const picojson::value& b)
{
    // The tolerance absorbs rounding from a save and restore. It applies only when both sides are
    // numbers; a number against another type falls through to the exact comparison at the end and
    // is unequal.
    if (a.is<double>() && b.is<double>()) {
        return std::fabs(a.get<double>() - b.get<double>()) < 1e-9;
    }
    if (a.is<picojson::object>() && b.is<picojson::object>()) {
        const picojson::object& x = a.get<picojson::object>();
        const picojson::object& y = b.get<picojson::object>();
        if (x.size() != y.size()) {
            return false;
        }
        // With equal sizes and unique keys, finding each key of one object in the other is enough,
        // so no second pass the other way is needed. The recursion carries the tolerance into
        // nested objects such as the current action.
        for (const auto& [key, value] : x) {
            const auto it = y.find(key);
            if (it == y.end() || !near(value, it->second)) {
                return false;
            }
        }
        return true;
    }
    // Strings, booleans, nulls and arrays are compared exactly. Numbers inside an array therefore
    // get no tolerance.
    return a == b;
}

// Adds to the base fixture a main sprite that is already in the scene and helpers to hand it to
// scripts, to make an unbuilt boss and to read the log by priority.
class OmbraskSetupTest : public gametesting::OmbraskTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it makes the world, the texture and the tuning object, and
        // the looks added next name that texture.
        OmbraskTest::SetUp();
        addActionLooks();
        main = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        // The area is 96 by 128, the size of the female look, with its middle at (400, 300). The
        // positions expected in the tests are counted from that point.
        main->setArea(lyr::Rect2D(352, 236, 448, 364));
        scene->addNode(main.get());
    }
    // Publishes a sprite as a script global, so that a tuning script can put it in the
    // ombraskSprites list, where a restored boss looks for its sprite.
    void setSprite(const char* name, lyr::Sprite2D* sprite)
    {
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        ::jsglue::PushValue<lyr::Sprite2D*>::perform(context, sprite);
        // Takes the sprite just pushed off the top of the script stack and stores it under the
        // name, which leaves the stack as it was.
        duk_put_global_string(context->handle(), name);
    }
    /// A boss of the list, not built.
    Ombrask* bare(int life = 10)
    {
        // The boss list holds the reference, so the returned pointer is only good until the list
        // is cleared or restored. The maximum life is 10 whatever life is asked for.
        auto* boss = new Ombrask();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(10);
        process->bossList()->addBoss(boss);
        return boss;
    }
    // Returns the texts of one priority in the order logged. Comparing the result with a
    // one-element list thus also proves that nothing else of that priority was logged.
    static std::vector<std::string> lines(const LogCapture& log, lyr::log::Priority priority)
    {
        std::vector<std::string> found;
        for (const auto& line : log.lines()) {
            if (line.priority == priority) {
                found.push_back(line.text);
            }
        }
        return found;
    }

    // The fixture's own reference keeps the sprite alive while bosses built on it come and go
    // within one test.
    lyr::Ref<lyr::Sprite2D> main;
};

// Follows init from the sprite list to a fight ready to run: layers, bodies, tuning values, the
// named actions and the candidate tables, with the opening form change already current.
TEST_F(OmbraskSetupTest, InitBuildsTheUnderlayTheBodiesAndTheActionsAndOpens)
{
    // The level ball's two sprites in the same scene, under the boss.
    lyr::Ref<lyr::Sprite2D> ballSprite(new lyr::Sprite2D());
    lyr::Ref<lyr::Sprite2D> overlay(new lyr::Sprite2D());
    scene->addNode(ballSprite.get());
    scene->addNode(overlay.get());
    process->ball()->set(ballSprite.get(), overlay.get(), nullptr);
    // The layers are noted before init because init rearranges them, and the later checks are
    // relative to these values.
    const int mainLayer = scene->findLayer(main.get());
    const int ballLayer = scene->findLayer(ballSprite.get());
    const int overlayLayer = scene->findLayer(overlay.get());

    Ombrask* boss = bare();
    // A second sprite in the list shows that the first one becomes the main sprite and that an
    // extra one raises no CRITICAL line.
    lyr::Ref<lyr::Sprite2D> second(new lyr::Sprite2D());
    LogCapture log;
    boss->init(lyr::Vector<lyr::Sprite2D*>{main.get(), second.get()});
    EXPECT_EQ(boss->mainSprite(), main.get());
    EXPECT_DOUBLE_EQ(boss->executionDelay(), 900.0);
    ASSERT_NE(boss->currentAction(), nullptr);
    // The opening change is current as soon as init returns, yet the form is still 1, the female
    // one. The action itself only starts on the next frame, hence the check after frame().
    EXPECT_EQ(std::string(boss->currentAction()->name()), "transform_f_to_b");
    EXPECT_EQ(boss->currentForm(), 1u);
    frame();
    EXPECT_TRUE(static_cast<game::bosses::OmbraskTransformAction*>(boss->currentAction())->started());

    // The underlay and the four layer swaps.
    lyr::Sprite2D* underlay = boss->underlaySprite();
    ASSERT_NE(underlay, nullptr);
    EXPECT_TRUE(underlay->visible());
    EXPECT_EQ(underlay->middle(), Point2D(400, 300));
    // The ball's sprite takes the boss's old layer, the underlay the ball's, the boss the
    // overlay's, and the overlay ends on 3. With 0, 1 and 2 noted for boss, ball and overlay, the
    // result is ball 0, underlay 1, boss 2, overlay 3.
    EXPECT_EQ(scene->findLayer(underlay), ballLayer);
    EXPECT_EQ(scene->findLayer(ballSprite.get()), mainLayer);
    EXPECT_EQ(scene->findLayer(main.get()), overlayLayer);
    EXPECT_EQ(scene->findLayer(overlay.get()), 3);

    // The bodies: in "boss" as ball, male, female, each registered with the boss.
    EXPECT_EQ(boss->ballBody()->position(), Point2D(400, 305));
    EXPECT_DOUBLE_EQ(static_cast<lyr::p2d::Circle*>(boss->ballBody()->currentShape())->radius(), 40.0);
    EXPECT_EQ(boss->femaleBody()->position(), Point2D(400, 300));
    EXPECT_EQ(boss->maleBody()->position(), Point2D(400, 300));
    EXPECT_EQ(process->world()->allBodiesInGroup("boss"),
              (lyr::Vector<lyr::p2d::Body*>{boss->ballBody(), boss->maleBody(), boss->femaleBody()}));
    for (lyr::p2d::Body* body : {boss->ballBody(), boss->maleBody(), boss->femaleBody()}) {
        EXPECT_EQ(process->bossList()->getByBody(body), boss);
    }
    EXPECT_EQ(boss->invincibilityTime(), 900.0);
    EXPECT_EQ(boss->playerDamageScoreBonus(), 100);

    // The sixteen actions under their names, each of its kind, and the tables from them.
    for (const gametesting::NamedAction& named : gametesting::sixteenActions()) {
        // The assertion stops the test before the name and type are read through a null pointer.
        ASSERT_NE(boss->action(named.name), nullptr) << named.name;
        EXPECT_EQ(std::string(boss->action(named.name)->name()), named.name);
        EXPECT_EQ(boss->action(named.name)->type(), named.type) << named.name;
    }
    std::vector<std::string> female;
    // The second argument picks the form: 1 lists the actions that start from the female form, in
    // table order.
    for (const game::bosses::OmbraskAction* candidate : boss->candidates(2, 1)) {
        female.push_back(candidate->name());
    }
    EXPECT_EQ(female, (std::vector<std::string>{"transform_f_to_b", "transform_f_to_m", "f_move", "f_attack_laser",
                                                "f_attack_homing", "f_attack_crossed"}));
    // The five for form 2 match the names that start from the male form: two transforms, one move
    // and two attacks. With 1 as the first argument the female form has no candidates at all.
    EXPECT_EQ(boss->candidates(2, 2).size(), 5u);
    EXPECT_EQ(boss->candidates(1, 1).size(), 0u);
    EXPECT_TRUE(lines(log, lyr::log::CRITICAL).empty());
    // Detaches the two sprites from the ball before the local references to them end.
    process->ball()->set(nullptr, nullptr, nullptr);
}

// Each block removes one thing init depends on. A missing sprite or underlay stops the build with
// a CRITICAL line, after which the boss must still accept calls; a missing number only costs a
// WARNING.
TEST_F(OmbraskSetupTest, InitWithoutWhatItNeeds)
{
    {
        SCOPED_TRACE("an empty list");
        Ombrask* boss = bare();
        LogCapture log;
        boss->init(lyr::Vector<lyr::Sprite2D*>());
        EXPECT_EQ(lines(log, lyr::log::CRITICAL), Strings{"Ombrask needs a main sprite"});
        // A boss without sprites stays in the list, so starting it, running a frame, processing
        // the list and reporting a hit must all pass without a crash.
        boss->start();
        frame();
        process->bossList()->process();
        EXPECT_FALSE(process->bossList()->onBossHit(nullptr));
    }
    {
        SCOPED_TRACE("no underlay options");
        process->bossList()->clear();
        script("game.OmbraskBossFight.femaleFormSpriteUnderlay = 'test/none';");
        // One life, so that the single point of damage below brings it to zero.
        Ombrask* boss = bare(1);
        LogCapture log;
        boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
        EXPECT_EQ(lines(log, lyr::log::CRITICAL), Strings{"Ombrask: no underlay options test/none"});
        // The missing underlay is found before any body is made, so both pointers stay null and
        // the calls that follow run on a half-built boss.
        EXPECT_EQ(boss->ballBody(), nullptr);
        EXPECT_EQ(boss->underlaySprite(), nullptr);
        boss->renderDebugShapes();
        boss->cancelAndExecuteNow("b_move", [] {});
        // Half a second of frames, in steps of 100 ms, gives pending work a chance to run against
        // the missing parts.
        for (int i = 0; i < 5; ++i) {
            clock.advance(100);
            frame();
            process->bossList()->process();
        }
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        // Life goes from 1 to 0. Even without bodies the defeat has to count: the list reports no
        // active boss and the completion popup appears, so the player is not left in a fight that
        // cannot end.
        boss->takeDamage(1);
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        EXPECT_TRUE(process->isCompletionPopupShown());
    }
    {
        SCOPED_TRACE("an undefined key");
        // The script object outlives the previous block, so the valid underlay name must be put
        // back before the radius is deleted. Otherwise init would stop early again.
        script("game.OmbraskBossFight.femaleFormSpriteUnderlay = 'test/female_underlay';"
               "delete game.OmbraskBossFight.ballBodyRadius;");
        Ombrask* boss = bare();
        LogCapture log;
        boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
        EXPECT_EQ(lines(log, lyr::log::WARNING),
                  Strings{"Boss tuning value game.OmbraskBossFight.ballBodyRadius is not defined"});
        // The undefined value reads as zero and the build carries on, since the body exists with
        // that radius.
        EXPECT_DOUBLE_EQ(static_cast<lyr::p2d::Circle*>(boss->ballBody()->currentShape())->radius(), 0.0);
    }
}

// A count of bullets fired at once beyond its bound is refused with a WARNING naming the tuning value and the
// value; that attack fires none and the fight goes on.
TEST_F(OmbraskSetupTest, ABulletCountBeyondItsBoundIsRefused)
{
    struct Case
    {
        // The key is relative to game.OmbraskBossFight, and the value is script source pasted into
        // an assignment, which lets a row use NaN or a number too large for an int.
        const char* key;
        const char* value;
        const char* warning;
        const char* counts;  // laser, field and circled
    };
    // The rows probe both sides of each range. 71 is one past the laser's limit, and 4294967296 is
    // 2 to the power 32, which would turn into 0 if it were narrowed to 32 bits before the check.
    // NaN fails ordinary comparisons in both directions, so it needs to be caught as well.
    const Case cases[] = {
        {"femaleLaserAttack.laserCount", "-1", "a count of -1 is outside 0 to 70: refused", "0 6 4"},
        {"femaleLaserAttack.laserCount", "4294967296", "a count of 4294967296 is outside 0 to 70: refused", "0 6 4"},
        {"femaleLaserAttack.laserCount", "71", "a count of 71 is outside 0 to 70: refused", "0 6 4"},
        {"maleFieldAttack.bulletCount", "-1", "a count of -1 is outside 0 to 60: refused", "7 0 4"},
        {"maleFieldAttack.bulletCount", "1e308", "a count of 1e+308 is outside 0 to 60: refused", "7 0 4"},
        {"maleCircledAttack.bulletCount", "-1", "a count of -1 is outside 0 to 40: refused", "7 6 0"},
        {"maleCircledAttack.bulletCount", "NaN", "a count of nan is outside 0 to 40: refused", "7 6 0"},
    };
    // The casts are unchecked and rely on init having put the matching class under each name; the
    // first test checks the names and types.
    const auto counts = [](Ombrask* boss) {
        return fmt::format(
            "{0} {1} {2}",
            static_cast<game::bosses::OmbraskFemaleAttackLaser*>(boss->action("f_attack_laser"))->laserCount(),
            static_cast<game::bosses::OmbraskMaleAttackField*>(boss->action("m_attack_field"))->bulletCount(),
            static_cast<game::bosses::OmbraskMaleAttackCircled*>(boss->action("m_attack_circled"))->bulletCount());
    };
    {
        // The baseline with untouched tuning, 7 lasers, 6 field and 4 circled bullets, shows that
        // a zero in a row comes from the refusal.
        Ombrask* boss = bare();
        boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
        EXPECT_EQ(counts(boss), "7 6 4");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        process->bossList()->clear();
        // Rewriting the whole tuning object undoes the bad value of the previous row, so exactly
        // one key is wrong at a time and exactly one WARNING is expected.
        script(gametesting::ombraskTuningScript());
        script(std::string("game.OmbraskBossFight.") + c.key + " = " + c.value + ";");
        Ombrask* boss = bare();
        LogCapture log;
        boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
        EXPECT_EQ(lines(log, lyr::log::WARNING),
                  Strings{std::string("Boss tuning value game.OmbraskBossFight.") + c.key + ": " + c.warning});
        // Only the refused attack drops to zero; the other two keep their tuned counts.
        EXPECT_EQ(counts(boss), c.counts);
    }
}

// Checks the saved fields one by one, then how the current action's object is stored: under the
// action's name, under a name of its own, or as null.
TEST_F(OmbraskSetupTest, TheFightIsSavedWithItsCurrentAction)
{
    Ombrask* boss = bare(7);
    boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
    // The current form is 1, yet the velocity given to the ball's body is what the saved speed
    // shows.
    boss->ballBody()->setCurrentTangentialVelocity(Point2D(3, -4));
    main->setAngle(0.5);
    picojson::value saved = boss->serialize();
    EXPECT_EQ(saved.get("position").serialize(), R"({"x":400,"y":300})");
    EXPECT_EQ(saved.get("speed").serialize(), R"({"x":3,"y":-4})");
    EXPECT_DOUBLE_EQ(saved.get("angle").get<double>(), 0.5);
    EXPECT_EQ(saved.get("current_form").get<double>(), 1.0);
    EXPECT_EQ(saved.get("current_action").get("name").to_str(), "transform_f_to_b");
    EXPECT_TRUE(saved.get("current_action").contains("main_time"));
    EXPECT_EQ(saved.get("last_action_taken_first").get<double>(), 0.0);
    EXPECT_EQ(saved.get("init_state").get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(saved.get("execution_delay").get<double>(), 900.0);
    EXPECT_EQ(saved.get("life").get<double>(), 7.0);

    // An action object that holds "name" keeps its own; none current saves null.
    auto* own = new lyrtest::TestOmbraskAction("f_move", game::bosses::OAT_Move, nullptr);
    own->saved = picojson::parse_string(R"({"name": "mine", "global_time": 5})");
    boss->addAction(own);
    // Makes the test action current at once, in place of the opening change, so that the next save
    // takes its object.
    boss->cancelAndExecuteNow("f_move", [] {});
    EXPECT_EQ(boss->serialize().get("current_action").serialize(), R"({"global_time":5,"name":"mine"})");
    own->finish();
    // Saved with no frame in between, so no new action has been chosen since finish().
    EXPECT_TRUE(boss->serialize().get("current_action").is<picojson::null>());
}

// The save was made at 800 by 600 and is restored at 1024 by 768, with some fields out of range.
// Positions are scaled to the new size, and the fight resumes in the pause between two actions.
TEST_F(OmbraskSetupTest, ASavedFightIsRestoredOnTheLevelsSprite)
{
    ::ScreenResolution::setActualResolution(1024, 768);
    setSprite("restoredSprite", main.get());
    script("game.OmbraskBossFight.ombraskSprites = [restoredSprite];");
    // Counted before the restore, to show later that the sprite already in the scene is not added
    // a second time.
    const int listed = static_cast<int>(scene->objects().size());
    Ombrask* boss = bare();
    boss->deserialize(picojson::parse_string(R"({"life": 5, "max_life": 10, "position": {"x": 400, "y": 300},
        "speed": {"x": 7, "y": 8}, "angle": 0.25, "current_form": 5, "current_action": null, "init_state": 2,
        "execution_delay": 500, "last_action_taken_first": 2, "last_action_taken_second": 9})"),
                      process, lyr::Size2D(800, 600));
    EXPECT_EQ(boss->mainSprite(), main.get());
    // 400 * 1024 / 800 = 512 and 300 * 768 / 600 = 384.
    EXPECT_EQ(main->middle(), Point2D(512, 384));
    // The saved form 5 is past the last one and reads as 2, the male form. In the same way the
    // saved second action type 9 reads as an attack.
    EXPECT_EQ(boss->currentForm(), 2u);
    EXPECT_EQ(boss->lastActionTypeSecond(), game::bosses::OAT_Attack);
    EXPECT_EQ(main->size(), lyr::Size2D(112, 128)) << "the male look";
    EXPECT_DOUBLE_EQ(boss->underlaySprite()->angle(), 0.25);
    EXPECT_EQ(boss->maleBody()->tangentialVelocity(), Point2D(7, 8)) << "unscaled";
    EXPECT_EQ(boss->maleBody()->position(), Point2D(512, 384));
    // Scene additions are queued, so the count is only right once the queue has been run.
    scene->performQueuedActions();
    EXPECT_EQ(static_cast<int>(scene->objects().size()), listed + 1) << "the underlay only: the sprite listed once";
    // Between two actions: the next one a delay after the battle starts.
    EXPECT_EQ(boss->currentAction(), nullptr);
    battleStarted() = true;
    boss->start();
    // The saved delay is 500 ms: at 499 nothing is chosen, and the one further millisecond brings
    // the choice. This fixes the limit as inclusive.
    clock.advance(499);
    frame();
    EXPECT_EQ(boss->currentAction(), nullptr);
    clock.advance(1);
    frame();
    EXPECT_NE(boss->currentAction(), nullptr);
    ::ScreenResolution::setActualResolution(800, 600);
}

// The fight's tuned maximum life bounds what a saved game gives the boss.
TEST_F(OmbraskSetupTest, ARestoredLifeAboveTheFightsMaximumReadsAsIt)
{
    setSprite("restoredSprite", main.get());
    // The standard tuning script sets no maxLife, so it is added here. The boss starts with a
    // maximum of 10 and leaves the restore with 24.
    script("game.OmbraskBossFight.ombraskSprites = [restoredSprite]; game.OmbraskBossFight.maxLife = 24;");
    Ombrask* boss = bare();
    LogCapture log;
    boss->deserialize(picojson::parse_string(R"({"life": 1e308, "max_life": 24, "position": {"x": 400, "y": 300},
        "current_form": 0, "current_action": null, "init_state": 2})"),
                      process, lyr::Size2D(800, 600));
    // 1e308 does not fit an int, so the limit has to be applied while the value is still a
    // floating-point number.
    EXPECT_EQ(boss->life(), 24);
    EXPECT_EQ(boss->maxLife(), 24);
    EXPECT_EQ(lines(log, lyr::log::WARNING),
              Strings{"Ombrask: the saved life 1e+308 is above its maximum 24 and reads as 24"});
}

// Carries one fight through its opening: the restored form change, the ball's move, then the first
// attack. It ends with a restore that finds no sprite.
TEST_F(OmbraskSetupTest, ARestoredOpeningGoesOnWhereItWas)
{
    ::ScreenResolution::setActualResolution(800, 600);
    setSprite("restoredSprite", main.get());
    script("game.OmbraskBossFight.ombraskSprites = [restoredSprite];");
    Ombrask* boss = bare();
    // No execution delay saved: the choice follows at once.
    boss->deserialize(picojson::parse_string(R"({"life": 10, "max_life": 10, "position": {"x": 400, "y": 300},
        "current_form": 1, "init_state": 0, "is_invincible": true, "invincibility_time": 450,
        "current_action": {"name": "transform_f_to_b", "main_time": 100, "underlay_time": 100}})"),
                      process, lyr::Size2D(800, 600));
    ASSERT_NE(boss->currentAction(), nullptr);
    EXPECT_EQ(std::string(boss->currentAction()->name()), "transform_f_to_b");
    // Half of the tuned 900 ms is left in the save, and it must not run down before the battle
    // starts, even when the clock moves on by a second.
    EXPECT_DOUBLE_EQ(boss->totalInvincibility(), 450.0);
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(boss->totalInvincibility(), 450.0) << "the timer waits for the battle";
    // Seeded, the choice and the move's target: the choice after the opening is the table's (an attack), but a swoop
    // that starts too near Tavri ends at once and the choice after it may be a move.
    boss->random().seed(1);
    auto* move = dynamic_cast<game::bosses::OmbraskMoveAction*>(boss->action("b_move"));
    ASSERT_NE(move, nullptr);
    // The move draws its target from its own generator, so seeding the boss's alone would leave
    // the path to chance.
    move->random().seed(1);
    battleStarted() = true;
    boss->start();
    frame();
    // Both animations were saved at 100 ms. The main one lasts 300 and the underlay 400, so 200
    // and 300 remain; 301 passes the longer one and ends the change.
    clock.advance(301);
    frame();
    ASSERT_NE(boss->currentAction(), nullptr);
    EXPECT_EQ(std::string(boss->currentAction()->name()), "b_move");
    EXPECT_EQ(boss->currentForm(), 0u);
    // The move in ball form is the second stage of the opening: the state has gone from 0 to 1 and
    // becomes 2 when the move ends.
    EXPECT_EQ(boss->openingState(), 1);
    clock.advance(150);
    frame();
    process->bossList()->process();

    // A fight saved mid-move and restored onto a fresh boss, its battle started, saves the same object.
    {
        const picojson::value saved = boss->serialize();
        EXPECT_GT(saved.get("current_action").get("global_time").get<double>(), 0.0);
        lyr::Ref<lyr::Sprite2D> other(new lyr::Sprite2D());
        scene->addNode(other.get());
        setSprite("restoredSprite", other.get());
        auto* fresh = new Ombrask();
        // This boss is not in the list, so the local reference is what keeps it alive to the end
        // of the block.
        lyr::Ref<Ombrask> held(fresh);
        fresh->deserialize(saved, process, lyr::Size2D(800, 600));
        fresh->start();
        // The clock stands still, so this frame starts the restored move without adding time to
        // it, and the two saves can be compared.
        frame();
        EXPECT_TRUE(near(fresh->serialize(), saved)) << fresh->serialize().serialize() << "\n" << saved.serialize();
        held->releaseSprites(game.get());
    }

    // The move ends; the choice follows at once.
    for (int i = 0; i < 60 && boss->openingState() != 2; ++i) {
        clock.advance(100);
        frame();
        process->bossList()->process();
    }
    EXPECT_EQ(boss->openingState(), 2);
    frame();
    ASSERT_NE(boss->currentAction(), nullptr);
    const std::string chosen(boss->currentAction()->name());
    // The ball has two attacks, and either is a valid choice, so the check does not depend on
    // which one the seed gives.
    EXPECT_TRUE(chosen == "b_attack" || chosen == "b_attack_bullet") << chosen;


    // Not a sprite: a CRITICAL line, the life stats kept.
    script("game.OmbraskBossFight.ombraskSprites = [];");
    Ombrask* lost = bare();
    LogCapture log;
    lost->deserialize(picojson::parse_string(R"({"life": 4})"), process, lyr::Size2D(800, 600));
    EXPECT_EQ(lines(log, lyr::log::CRITICAL), Strings{"Ombrask: no sprite to restore"});
    // The life of 10 given by bare() has become 4, so the saved life is applied even though no
    // sprite is found.
    EXPECT_EQ(lost->life(), 4);
}

} // namespace

namespace
{

// Names match exactly, including case, and an unknown or empty one gives null. Registering a maker
// under a name already in use replaces the earlier maker.
TEST(BossFactory, MakesTheBossesByTheirNames)
{
    game::bosses::BossFactory factory;
    const struct
    {
        const char* name;
        bool made;
    } rows[] = {{"Ombrask", true}, {"", false}, {"ombrask", false}, {"OMBRASK", false}, {"OculMorth", true},
                  {"oculmorth", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The factory hands out a boss with no references, so the count of 1 checked below is this
        // Ref's own. A caller has to take a reference to own the result.
        lyr::Ref<game::bosses::Boss> boss(factory.tryMake(row.name));
        ASSERT_EQ(boss.get() != nullptr, row.made);
        if (row.made) {
            EXPECT_EQ(boss->refsCount(), 1) << "made without a reference";
            EXPECT_EQ(std::string(boss->name()), row.name);
        }
    }
    factory.registerMaker("Ombrask", [] { return new lyrtest::TestBoss("Other"); });
    lyr::Ref<game::bosses::Boss> replaced(factory.tryMake("Ombrask"));
    EXPECT_EQ(std::string(replaced->name()), "Other");
    factory.registerMaker("TestBoss", [] { return new lyrtest::TestBoss(); });
    lyr::Ref<game::bosses::Boss> test(factory.tryMake("TestBoss"));
    EXPECT_EQ(std::string(test->name()), "TestBoss");
}

} // namespace

// Saves a list of two kinds of boss and restores it through the factory, then feeds the restore
// damaged input, where only the usable elements may survive.
TEST_F(OmbraskSetupTest, TheBossListIsSavedAndRestoredByName)
{
    setSprite("restoredSprite", main.get());
    script("game.OmbraskBossFight.ombraskSprites = [restoredSprite];");
    game::bosses::BossFactory factory;
    factory.registerMaker("TestBoss", [] { return new lyrtest::TestBoss(); });
    game::bosses::BossList* list = process->bossList();

    // A test boss and an Ombrask round-trip, in order, each with its own object and its name.
    auto* first = new lyrtest::TestBoss();
    first->saved = picojson::parse_string(R"({"kept": 1})");
    list->addBoss(first);
    Ombrask* boss = bare(7);
    boss->init(lyr::Vector<lyr::Sprite2D*>{main.get()});
    // Taken right before the list's save with no frame between them, so the two objects differ
    // only by the name the list adds.
    const picojson::value ombrask = boss->serialize();
    const picojson::value saved = list->serialize();
    ASSERT_TRUE(saved.is<picojson::array>());
    ASSERT_EQ(saved.get<picojson::array>().size(), 2u);
    EXPECT_EQ(saved.get(0).serialize(), R"({"kept":1,"name":"TestBoss"})");
    EXPECT_EQ(saved.get(1).get("name").to_str(), "Ombrask");
    picojson::value withName = ombrask;
    picojson::insert(withName, "name", picojson::value("Ombrask"));
    EXPECT_TRUE(near(saved.get(1), withName));

    // The restore replaces the list's contents: two bosses remain, not four. The earlier pointers
    // to the old bosses must not be used after this line.
    list->deserialize(saved, &factory, process, lyr::Size2D(800, 600));
    ASSERT_EQ(list->bosses().size(), 2u);
    EXPECT_EQ(std::string(list->bosses()[0]->name()), "TestBoss");
    auto* restored = dynamic_cast<Ombrask*>(list->bosses()[1]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->life(), 7);
    EXPECT_EQ(restored->refsCount(), 1) << "the list's reference only";
    EXPECT_EQ(list->totalLife(), 7 + list->bosses()[0]->life());

    struct Row
    {
        const char* name;
        const char* json;
        std::vector<std::string> names;
    };
    // An element is dropped when it is no object, has no name or has a name the factory does not
    // know; the match is by exact case. A value that is no array leaves the list empty.
    const Row rows[] = {
        {"an unknown name is skipped, the rest restored",
         R"([{"name": "Nobody"}, {"name": "TestBoss"}, {}, {"name": "ombrask"}])", {"TestBoss"}},
        {"an object for the array", R"({"name": "TestBoss"})", {}},
        {"an element that is a number", R"([3, {"name": "TestBoss"}])", {"TestBoss"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The list still holds the bosses of the row before, so each row also shows that old
        // entries do not survive a restore.
        list->deserialize(picojson::parse_string(row.json), &factory, process, lyr::Size2D(800, 600));
        std::vector<std::string> names;
        for (const game::bosses::Boss* listed : list->bosses()) {
            names.push_back(listed->name());
        }
        EXPECT_EQ(names, row.names);
    }

    // A boss whose object holds "name" keeps it.
    list->clear();
    auto* own = new lyrtest::TestBoss();
    own->saved = picojson::parse_string(R"({"name": "mine"})");
    list->addBoss(own);
    EXPECT_EQ(list->serialize().serialize(), R"([{"name":"mine"}])");
}
