// Artifacts, their registry and the artifact manager on a Game without a window, on a manual clock.
#include "../bonuskinds.h"
#include "../gameplaytesting.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/registry.h"
#include "game/artifacts/repelballforce.h"
#include "game/player/player.h"
#include "game/artifacts/scriptedartifact.h"
#include "utils/cp1251.h"
#include "widgets/hudartifactwidget.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "scene/sprite2d.h"
#include "log/message.h"
#include "log/target.h"
#include "plugins/jsglue/context.h"

#include "duktape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using game::artifacts::AbstractArtifact;
using game::artifacts::ArtifactManager;
using game::artifacts::Registry;
using Ids = lyr::Vector<unsigned int>;

class TestArtifact : public AbstractArtifact
{
public:
    // Chapter 3 gives the icon "icon/3". Built with false before the chapter, it lands among the
    // active slots when given to the player.
    explicit TestArtifact(unsigned int minimumChapter, double coolDown = 0.0)
        : AbstractArtifact({}, {"icon/" + lyr::String::number(static_cast<int>(minimumChapter))}, {"test"}, {},
                           coolDown, false, minimumChapter)
    {
    }
};

// Covers the registry's bookkeeping and lookups, then the text conversion that the artifact's own
// constructor does, which needs no registry.
TEST(ArtifactRegistry, HoldsArtifactsOnceConvertsTheSecondTextsAndFallsBackToTheDefaultIcons)
{
    Registry registry;
    EXPECT_EQ(registry.artifact(0), nullptr);
    auto* first = new TestArtifact(1);
    registry.addArtifact(first);
    // Adding the same pointer again changes nothing, while a separate object with equal contents
    // gets an id of its own: three calls, two ids.
    registry.addArtifact(first);
    registry.addArtifact(new TestArtifact(1));
    EXPECT_EQ(registry.count(), 2u);
    EXPECT_EQ(registry.artifact(0), first);
    EXPECT_EQ(registry.artifact(2), nullptr);
    // The largest unsigned value, which -1 turns into; a lookup has to reject it as out of range
    // rather than wrap around.
    EXPECT_EQ(registry.artifact(4294967295u), nullptr);

    registry.setDefaultIcons({"artifacts/empty"});
    EXPECT_EQ(registry.artifactIcons(0), (lyr::Vector<lyr::String>{"icon/1"}));
    // Id 2 is one past the last artifact, so the defaults answer. Id 0 above has icons of its own
    // and keeps them.
    EXPECT_EQ(registry.artifactIcons(2), (lyr::Vector<lyr::String>{"artifacts/empty"}));

    const lyr::String russian("Щит");
    // With one entry in each list there is no second text, so nothing is converted, even though
    // the text is Cyrillic.
    const AbstractArtifact one({"p"}, {}, {russian}, {russian}, 0, true, 1);
    EXPECT_EQ(one.names(), (lyr::Vector<lyr::String>{russian}));
    // The same text stands at both positions, so the result shows that only index 1 is converted.
    // The picture list gets it at index 1 too and must keep it.
    const AbstractArtifact two({"p", russian}, {}, {russian, russian}, {"d", russian}, 0, true, 1);
    EXPECT_EQ(two.names(), (lyr::Vector<lyr::String>{russian, utf8_to_cp1251(russian)}));
    EXPECT_EQ(two.descriptions(), (lyr::Vector<lyr::String>{"d", utf8_to_cp1251(russian)}));
    EXPECT_EQ(two.pictures(), (lyr::Vector<lyr::String>{"p", russian})) << "names of resources stay";
    // Guards the checks above: if the conversion returned its input, they would hold without any
    // conversion taking place.
    EXPECT_NE(utf8_to_cp1251(russian), russian);
}

// Runs each row over many seeds and checks two directions: no draw leaves the allowed set, and
// together the draws cover all of it.
TEST(ArtifactRegistry, DrawsDistinctIdsFromWhatIsNeitherOwnedNorOmittedAndAllowedInTheChapter)
{
    // An id is the position in minimumChapters, because the registry numbers artifacts in the
    // order they are added. The id lists and the allowed set use the same numbering.
    struct Case
    {
        const char* name;
        std::vector<unsigned int> minimumChapters;  // one artifact per entry
        Ids active;
        Ids passive;
        Ids omitted;
        unsigned int chapter;
        unsigned int count;
        std::set<unsigned int> allowed;  // every draw comes from here
        size_t size;                     // the number of ids drawn
    };
    // In the row where all are owned or omitted, ids 0, 1 and 2 are owned and 3 is omitted, so no
    // candidate is left and the draw turns to the owned ids. Id 2 needs chapter 3 and the chapter
    // is 2, which leaves 0 and 1: two ids, although three were asked for.
    const Case cases[] = {
        {"empty registry", {}, {}, {}, {}, 1, 3, {}, 0},
        {"count 0", {1, 1, 1}, {}, {}, {}, 1, 0, {}, 0},
        {"owned 1 and 3 of five, 4 omitted", {1, 1, 1, 1, 1}, {1}, {3}, {4}, 1, 3, {0, 2}, 2},
        {"fewer candidates than asked", {1, 1, 1, 1, 1}, {1, 2}, {3}, {}, 1, 5, {0, 4}, 2},
        {"one candidate", {1, 1, 1}, {0}, {2}, {}, 1, 3, {1}, 1},
        {"minimum chapter 3 in chapter 2", {1, 3, 1}, {}, {}, {}, 2, 3, {0, 2}, 2},
        {"minimum chapter 3 in chapter 3", {1, 3, 1}, {}, {}, {}, 3, 3, {0, 1, 2}, 3},
        {"all owned or omitted: drawn from the owned", {1, 1, 3, 1}, {0, 2}, {1}, {3}, 2, 3, {0, 1}, 2},
        {"the fall-back ignores the omitted ids", {1, 1}, {0}, {}, {1}, 1, 3, {0}, 1},
        {"owned ids out of range are skipped", {1}, {0, 7}, {}, {}, 1, 3, {0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry for each row, so that ids start at 0 again and no omitted list carries
        // over.
        Registry registry;
        for (unsigned int chapter : c.minimumChapters) {
            registry.addArtifact(new TestArtifact(chapter));
        }
        registry.setOmittedFromRandomArtifacts(c.omitted);
        std::set<unsigned int> seen;
        for (uint32_t seed = 0; seed < 40; ++seed) {
            // A fixed seed for each round makes the draws repeatable, so a failing row fails the
            // same way on the next run.
            registry.reseedGenerator(seed);
            const Ids drawn = registry.randomArtifacts(c.active, c.passive, c.chapter, c.count);
            ASSERT_EQ(drawn.size(), c.size);
            const std::set<unsigned int> distinct(drawn.begin(), drawn.end());
            // A set drops duplicates, so equal sizes mean that no id was drawn twice in one call.
            EXPECT_EQ(distinct.size(), drawn.size());
            for (unsigned int id : drawn) {
                EXPECT_TRUE(c.allowed.count(id)) << id;
                seen.insert(id);
            }
        }
        // Over forty seeds every allowed id turns up.
        EXPECT_EQ(seen, c.allowed);
    }
}

// Pins the exact sequence for a seed, order included, by repeating the draw beside the registry. A
// change of generator, of the rejection limit or of the way picked ids are removed shows up here.
TEST(ArtifactRegistry, DrawsByTheRejectionRuleOnRawDraws)
{
    Registry registry;
    for (int i = 0; i < 7; ++i) {
        registry.addArtifact(new TestArtifact(1));
    }
    for (uint32_t seed = 0; seed < 20; ++seed) {
        registry.reseedGenerator(seed);
        // The C++ standard fixes the output of mt19937 for a given seed, so the expected values
        // are the same on every platform.
        std::mt19937 reference(seed);
        std::vector<unsigned int> candidates{0, 1, 2, 3, 4, 5, 6};
        Ids expected;
        for (int i = 0; i < 3; ++i) {
            const uint32_t n = static_cast<uint32_t>(candidates.size());
            // The width of the range of raw values that maps to one candidate. For n = 7 it is
            // 613566756, and n * d is 4294967292; the product cannot exceed the 32-bit maximum
            // because the division rounds down.
            const uint32_t d = 4294967295u / n;
            uint32_t value = 0;
            // Values from n * d upwards are thrown away and drawn again, since they would fall
            // into an incomplete range past the last candidate. With seven candidates these are
            // the four values 4294967292 to 4294967295.
            do {
                value = static_cast<uint32_t>(reference());
            } while (value >= n * d);
            // With seven candidates a raw value of 2000000000 gives index 3. Dividing uses the
            // high part of the value, so a remainder would pick other ids.
            expected.push_back(candidates[value / d]);
            // Erasing keeps the order of the rest and prevents a repeat. After id 3 has gone,
            // index 3 means id 4, and the next round computes its range width for six.
            candidates.erase(candidates.begin() + value / d);
        }
        EXPECT_EQ(registry.randomArtifacts({}, {}, 1, 3), expected) << seed;
    }
}

// Captures the CRITICAL lines with their source line.
struct CriticalLines : lyr::log::Target
{
    void receive(const lyr::log::Message& m) override
    {
        if (m.priority() == lyr::log::CRITICAL) {
            // The text is copied into a string of its own, so the entry does not depend on the
            // message after this call.
            lines.push_back({std::string(m.message()), m.line()});
        }
    }
    std::vector<std::pair<std::string, int>> lines;
};

// The native below is a plain function that cannot capture the fixture, so it reaches the process
// through this pointer. SetUp fills it and TearDown clears it.
GameplayProcess* nativeProcess = nullptr;

// give(id): pushes a value of its own, gives the artifact, then answers whether its frame is as it left it.
duk_ret_t giveAndCheckFrame(duk_context* c)
{
    // A marker above the argument. If the effect's call popped too much or left something behind,
    // the marker would no longer be on top.
    duk_push_string(c, "mine");
    const duk_idx_t top = duk_get_top(c);
    // A passive artifact's effect runs inside this call, in the same script context and while this
    // native's frame is still active.
    nativeProcess->givePlayerArtifact(duk_get_uint(c, 0));
    const bool intact = duk_get_top(c) == top && duk_is_string(c, -1) &&
                        std::string(duk_get_string(c, -1)) == "mine" && duk_get_uint(c, 0) == duk_get_uint(c, 0);
    duk_push_boolean(c, intact);
    // Tells Duktape that the value on top of the stack, the boolean, is the result of the call.
    return 1;
}

// Adds the artifact script API, a capture of critical log lines and shortcuts to the player's
// status and the manager. The status and manager pointers are borrowed from the process.
class ArtifactsTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the game and the process used below are made there.
        GameplayTest::SetUp();
        std::string error;
        ASSERT_TRUE(game->artifactRegistry()->tryInitContext(*game->context(), error)) << error;
        // A global list to which the scripted effects append, so that a test can read which of
        // them ran and in what order.
        script("effects = [];");
        critical = new CriticalLines();
        // The test's own reference keeps the target readable whatever the log does with its
        // reference; TearDown gives it back.
        critical->addRef();
        lyr::log::Log::ref()->addTarget(critical);
        status = process->getPlayerStatus();
        manager = process->artifactManager();
        nativeProcess = process;
        running() = true;
        battleStarted() = true;
    }
    void TearDown() override
    {
        // Taken off the log before the reference is released, so that the log never holds a target
        // that is gone. The base class comes last, as it takes the game down.
        lyr::log::Log::ref()->removeTarget(critical);
        critical->delRef();
        nativeProcess = nullptr;
        GameplayTest::TearDown();
    }

    CriticalLines* critical = nullptr;
    game::player::Status* status = nullptr;
    ArtifactManager* manager = nullptr;
};

// Checks that the grouped names exist and are the very functions registered as natives, that their
// values arrive in the registry, and that initialising fails with a message in a context without
// the game object.
TEST_F(ArtifactsTest, TheScriptApiIsGroupedAndNeedsTheGameObject)
{
    for (const char* member : {"addPassiveArtifact", "addActiveArtifact", "setDefaultIconSize", "setDefaultIcons",
                               "setOmittedFromRandomArtifacts"}) {
        SCOPED_TRACE(member);
        lyr::String error;
        // The script throws when the member is missing, which turns the absence into a failed
        // evaluation with an error text.
        EXPECT_TRUE(game->context()->eval(std::string("if (typeof game.ArtifactRegistry.") + member +
                                              " !== 'function') throw new Error('missing');",
                                          true, &error))
            << error;
    }
    script("if (game.ArtifactRegistry.addActiveArtifact !== _artifact_registry_add_active_artifact ||"
           "    game.ArtifactRegistry.setOmittedFromRandomArtifacts !== "
           "_artifact_registry_set_omitted_from_random_artifacts) throw new Error('not the natives');"
           "game.ArtifactRegistry.setDefaultIconSize(32, 30);"
           "game.ArtifactRegistry.setDefaultIcons(['artifacts/empty']);"
           "game.ArtifactRegistry.setOmittedFromRandomArtifacts([2, 5]);"
           "game.ArtifactRegistry.addActiveArtifact(['a', 'b'], ['i'], ['A', 'Б'], ['d', 'д'], 500, 1, function() {});"
           "game.ArtifactRegistry.addActiveArtifact(['a', 'b'], ['i'], ['A', 'Б'], ['d', 'д'], 500, 1, function() {});");
    Registry* registry = game->artifactRegistry();
    EXPECT_EQ(registry->defaultIconSize(), lyr::Size2D(32, 30));
    EXPECT_EQ(registry->defaultIcons(), (lyr::Vector<lyr::String>{"artifacts/empty"}));
    EXPECT_EQ(registry->omittedFromRandomArtifacts(), (Ids{2, 5}));
    ASSERT_EQ(registry->count(), 2u) << "identical calls add two artifacts";
    EXPECT_DOUBLE_EQ(registry->artifact(1)->coolDown(), 500.0);
    EXPECT_FALSE(registry->artifact(1)->isPassive());

    // A new context in which nobody has defined the game object. The references are taken and
    // released by hand because no smart pointer holds it.
    auto* bare = new lyr::jsglue::Context();
    bare->addRef();
    std::string error;
    EXPECT_FALSE(registry->tryInitContext(*bare, error));
    EXPECT_FALSE(error.empty());
    bare->delRef();
}

// The four artifacts get the ids 0 to 3 in the order of the calls: passive, active, throwing and
// returning an error. Each effect records itself before anything else, so the list shows runs even
// where the effect then fails.
TEST_F(ArtifactsTest, EffectsRunWhenTheirKindSaysAndTheirErrorsAreLoggedWithoutHarm)
{
    script("game.ArtifactRegistry.addPassiveArtifact([], [], ['P'], [], 1,"
           "    function(id, own) { effects.push('passive ' + id + ' ' + own); });"
           "game.ArtifactRegistry.addActiveArtifact([], [], ['A'], [], 1000, 1, function() { effects.push('active'); });"
           "game.ArtifactRegistry.addActiveArtifact([], [], ['T'], [], 1000, 1,"
           "    function() { effects.push('throws'); throw new Error('boom'); });"
           "game.ArtifactRegistry.addActiveArtifact([], [], ['R'], [], 1000, 1,"
           "    function() { effects.push('returns'); return new Error('returned'); });");
    const auto effects = [this] {
        const lyr::Maybe<lyr::String> joined = game->evalAndGet<lyr::String>("effects.join(',')");
        return joined.exists() ? std::string(joined.value()) : std::string("<none>");
    };
    game->context()->registerNativeFunction("give", &giveAndCheckFrame, 1);

    // The passive one at acquisition through the native, with the native's argument and value; its frame survives
    // and the script carries on.
    script("intact = give(0); carriedOn = true;");
    // The effect was handed the values of the calling native's frame: 0 is the argument of give
    // and "mine" is the marker it pushed.
    EXPECT_EQ(effects(), "passive 0 mine");
    EXPECT_TRUE(game->evalAndGet<bool>("intact && carriedOn").value());
    process->tryUseArtifact();
    EXPECT_EQ(effects(), "passive 0 mine") << "no active artifact owned, and a passive one is never used";

    // The active one at use, not at acquisition.
    process->givePlayerArtifact(1);
    EXPECT_EQ(effects(), "passive 0 mine");
    process->tryUseArtifact();
    EXPECT_EQ(effects(), "passive 0 mine,active");

    // A throwing effect and one returning an error: one CRITICAL line each, at line 43; the cool-down stands.
    for (unsigned int id : {2u, 3u}) {
        SCOPED_TRACE(id);
        // Cleared for each id, so that the count of one below belongs to this effect alone.
        critical->lines.clear();
        process->givePlayerArtifact(id);
        // A newly given active artifact goes to the last slot. Id 1 already holds slot 0, so id 2
        // is used from slot 1 and id 3 from slot 2.
        status->selected_artifact = static_cast<unsigned int>(status->active_artifacts.size() - 1);
        duk_context* c = game->context()->context();
        // A value left on the stack on purpose: the failing effect must leave the height as it
        // was, with this 7 still counted.
        duk_push_int(c, 7);
        const duk_idx_t top = duk_get_top(c);
        process->tryUseArtifact();
        EXPECT_EQ(duk_get_top(c), top);
        duk_pop(c);
        // Stops the test here if the count is wrong, as the checks below read element 0.
        ASSERT_EQ(critical->lines.size(), 1u);
        EXPECT_NE(critical->lines[0].first.find(id == 2 ? "boom" : "returned"), std::string::npos)
            << critical->lines[0].first;
        EXPECT_EQ(critical->lines[0].second, 43);
        EXPECT_TRUE(status->artifact_states.back().applied_once);
        EXPECT_TRUE(status->artifact_states.back().timer.running());
    }
    EXPECT_EQ(effects(), "passive 0 mine,active,throws,returns");
}

// Follows one cool-down on the manual clock. Time moves only by the explicit advances, so the
// fractions can be compared as exact values.
TEST_F(ArtifactsTest, TheManagerFollowsTheCoolDownsThroughPausesRestartsAndRecharges)
{
    Registry* registry = game->artifactRegistry();
    registry->addArtifact(new TestArtifact(1, 0.0));     // id 0: no cool-down
    registry->addArtifact(new TestArtifact(1, 1000.0));  // id 1
    registry->addArtifact(new TestArtifact(1, 1000.0));  // id 2: never used
    registry->setDefaultIcons({"artifacts/empty"});
    registry->setDefaultIconSize(32, 32);
    for (unsigned int id : {0u, 1u, 2u}) {
        // Given in the order of their ids, so slot and id are the same number throughout this
        // test.
        process->givePlayerArtifact(id);
    }
    // The share of the cool-down still to wait, computed anew from the slot's state at each call:
    // 1 right after a use, 0 once ready.
    const auto fraction = [this](unsigned int slot) {
        return ArtifactManager::rechargeFraction(status->artifact_states[slot],
                                                 game->artifactRegistry()->artifact(status->active_artifacts[slot])
                                                     ->coolDown());
    };
    const auto ready = [this](unsigned int slot) {
        return ArtifactManager::isReady(status->artifact_states[slot],
                                        game->artifactRegistry()->artifact(status->active_artifacts[slot])->coolDown());
    };

    // Cool-down 0: ready at once after each use.
    status->selected_artifact = 0;
    process->tryUseArtifact();
    EXPECT_TRUE(status->artifact_states[0].applied_once);
    EXPECT_TRUE(ready(0));
    EXPECT_EQ(fraction(0), 0.0);

    // 1,000 ms: 1, then 0.5 after 500 ms, then ready with 0.
    status->selected_artifact = 1;
    process->tryUseArtifact();
    EXPECT_FALSE(ready(1));
    EXPECT_DOUBLE_EQ(fraction(1), 1.0);
    clock.advance(500);
    EXPECT_DOUBLE_EQ(fraction(1), 0.5);

    // A pause freezes it, a resume continues it.
    manager->pause();
    clock.advance(300);
    EXPECT_DOUBLE_EQ(fraction(1), 0.5);
    manager->resume();
    clock.advance(100);
    // 500 ms before the pause and 100 ms after it make 600 of 1,000; the 300 ms in between do not
    // count.
    EXPECT_DOUBLE_EQ(fraction(1), 0.4);

    // A language change restarts it from its elapsed start time (0 after a use), an acquisition and a level
    // build likewise; the snapshot lists the slots with their icons and the defaults.
    status->artifact_states[1].elapsed = 250;
    manager->onLanguageChanged();
    // Starting from 250 of 1,000 ms leaves three quarters, whatever had run before the restart.
    EXPECT_DOUBLE_EQ(fraction(1), 0.75);
    clock.advance(100);
    widgets::ArtifactInfo info;
    // Building the snapshot restarts the timer as well. The 100 ms just passed would have left
    // 0.65, yet the fraction is back at 0.75.
    manager->buildArtifactInfo(info);
    EXPECT_DOUBLE_EQ(fraction(1), 0.75);
    ASSERT_EQ(info.statuses.size(), 3u);
    EXPECT_FALSE(info.statuses[1].ready);
    EXPECT_DOUBLE_EQ(info.statuses[1].fraction, 0.75);
    EXPECT_TRUE(info.statuses[2].ready);
    EXPECT_EQ(info.statuses[2].icons, (lyr::Vector<lyr::String>{"icon/1"}));
    EXPECT_EQ(info.default_icons, (lyr::Vector<lyr::String>{"artifacts/empty"}));
    EXPECT_EQ(info.default_icon_size, lyr::Size2D(32, 32));
    EXPECT_TRUE(info.second_row_icons.empty());
    // Restarted while paused, it waits for the resume.
    manager->pause();
    manager->initHUD();
    clock.advance(400);
    EXPECT_DOUBLE_EQ(fraction(1), 0.75);
    manager->resume();
    // 250 ms of start time plus 750 make exactly 1,000, so this also shows that the slot is ready
    // at the limit itself and not just beyond it.
    clock.advance(750);
    EXPECT_TRUE(ready(1));
    EXPECT_EQ(fraction(1), 0.0);
    EXPECT_TRUE(status->artifact_states[1].applied_once) << "only a recharge clears the flag";

    // Used again, then recharged: the used slots are cleared, the never-used one is left alone.
    process->tryUseArtifact();
    EXPECT_FALSE(ready(1));
    // Slot 1 has just been used and the clock has not moved since, so only the recharge can make
    // it ready.
    manager->rechargeActiveArtifacts();
    EXPECT_TRUE(ready(1));
    EXPECT_FALSE(status->artifact_states[0].applied_once);
    EXPECT_FALSE(status->artifact_states[1].applied_once);
    EXPECT_FALSE(status->artifact_states[2].applied_once);
    EXPECT_FALSE(status->artifact_states[2].timer.started());
}

} // namespace

namespace
{

// Places the ball around a fixed player and compares the force with the expected push for each
// row. The push points away from the player, its length is the ball's speed times the factor, and
// its vertical part is turned upwards.
TEST_F(ArtifactsTest, TheRepelFieldPushesTheBallAwayAndNeverDownWithinItsBand)
{
    gametesting::addBonusLook(renderer, "test/player", 20);
    // Set before the player is created, since the player takes its look from this option.
    script("game.GameplayProcess.defaultPlayerSprite = 'test/player';");
    process->recreateWorld();
    process->createPlayerForScene(scene);
    lyr::Sprite2D* player = process->playerSprite();
    ASSERT_NE(player, nullptr);
    // The fixed point against which the positions in the rows are measured.
    player->setMiddle(lyr::Point2D(400, 100));
    lyr::Ref<lyr::p2d::Body> ball(new lyr::p2d::Body());
    // Centred on the body's origin, so the body's position is also the middle of the ball.
    ball->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), 10));
    process->ball()->set(nullptr, nullptr, ball.get());
    game::artifacts::RepelBallForce force(process);
    // Points at the process's own parameters. Writing through it in the loop is how each row's
    // band reaches the force.
    RepelBallForceParameters* parameters = process->repelBallForceParameters();

    struct Row
    {
        const char* name;
        bool field;
        RepelBallForceParameters band;
        lyr::Point2D position;
        lyr::Point2D velocity;
        lyr::Point2D push;
    };
    // Active between the distances 60 and 180, with the factor 1.5. The ball at (400, 200) is 100
    // away and inside; at (400, 150) it is 50 away and at (400, 290) 190 away, both outside.
    const RepelBallForceParameters band{60, 180, 1.5};
    // For the ball at (300, 0), 100 left of and 100 below the player: about 141 away, so inside
    // the band. The speed 300 times 1.5 is 450, and each axis gets 450 * sqrt(0.5), about 318.2.
    const double diagonal = std::sqrt(0.5) * 300 * 1.5;
    const Row rows[] = {
        {"parameters left at zero", true, {0, 0, 0}, {400, 200}, {0, -200}, {0, 0}},
        {"no field", false, band, {400, 200}, {0, -200}, {0, 0}},
        {"straight above, falling: pushed up", true, band, {400, 200}, {0, -200}, {0, 300}},
        {"straight below: pushed up all the same", true, band, {400, 0}, {0, -200}, {0, 300}},
        {"at rest: no push", true, band, {400, 200}, {0, 0}, {0, 0}},
        {"nearer than the band", true, band, {400, 150}, {0, -200}, {0, 0}},
        {"farther than the band", true, band, {400, 290}, {0, -200}, {0, 0}},
        {"below and to the left: up and to the left", true, band, {300, 0}, {300, 0}, {-diagonal, diagonal}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        status->has_repel_field = row.field;
        *parameters = row.band;
        ball->setCurrentPosition(row.position);
        ball->setCurrentTangentialVelocity(row.velocity);
        // The body given is not read: the force is the process's ball's.
        const lyr::Point2D push = force.value(nullptr);
        EXPECT_NEAR(push.x(), row.push.x(), 1e-9);
        EXPECT_NEAR(push.y(), row.push.y(), 1e-9);
        EXPECT_GE(push.y(), 0.0);
    }
    // The process outlives the local reference to the body, so the body is detached while it still
    // exists.
    process->ball()->set(nullptr, nullptr, nullptr);
    *parameters = RepelBallForceParameters();
}

} // namespace
