// Bonuses on a Game without a window, on a manual clock: kinds whose looks resolve in the default tree, a real
// physics world with the level's walls, the player's bodies and the ball's gravity.
#include "../bonuskinds.h"
#include "../gameplaytesting.h"
#include "../gametesting.h"

#include "game/bonus/bonus.h"
#include "game/bonus/bonusdefinition.h"
#include "game/bonus/bonuses.h"
#include "game/bonus/bonusglobaloptions.h"
#include "game/player/player.h"
#include "game/progressstatus.h"
#include "game/randomdraws.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "font/font.h"
#include "font/ftfont.h"
#include "jsglue/compiledfunction.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/world.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "tests/support/buildpaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bonus::Bonus;
using game::bonus::BonusGlobalOptions;
using game::bonus::Bonuses;
using gametesting::gameplayCalls;
using lyr::Point2D;

constexpr double Step = 1.0 / 60.0;

struct BonusManager
{
    using type = game::bonus::Bonuses* GameplayProcess::*;
};

class BonusesTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        bodies = {game::player::Player::getGoheiCollisionBodyRadius(),
                  game::player::Player::getGoheiCollisionBodyOffset(),
                  game::player::Player::getHurtCollisionBodyRadius(),
                  game::player::Player::getHurtCollisionBodyOffset()};
        game::player::Player::setGameplayBodyProperties(30, 80, 24, 40);
        addPlayerLook();
        script("game.GameplayProcess.ballDefaultGravity = {x: 0, y: -300}; game.GameplayProcess.ballRadius = 12;"
               " game.GameplayProcess.defaultPlayerSprite = 'test/player';");
        process->recreateWorld();
        world = process->world();
        process->createWalls();
        world->addHandler("bonus", "walls", [this](const lyr::p2d::BasicCollisionEvent& event) {
            process->onCollisionBonusWalls(event);
        });
        world->addHandler("bonus", "player_gohei", [this](const lyr::p2d::BasicCollisionEvent& event) {
            process->onCollisionBonusGohei(event);
        });
        process->createPlayerForScene(scene);
        process->createBallForScene(scene);
        // The ball stays out of the way.
        world->removeBody(process->ballBody());
        bonuses = process->bonuses();
        options = process->bonusGlobalOptions();
        gametesting::registerBonusKind(*game, "coin", 100, true);
        gametesting::registerBonusKind(*game, "life");
        gametesting::registerBonusKind(*game, "bomb");
        options->setBonusBouncingSpeed(260);
        options->setBonusBouncingCount(2);
        options->setLifeComboCount(5);
        options->setBonusComboMultiplier(2);
        gameplayCalls().clear();
    }
    void TearDown() override
    {
        game::player::Player::setGameplayBodyProperties(bodies[0], bodies[1], bodies[2], bodies[3]);
        GameplayTest::TearDown();
    }

    void addPlayerLook()
    {
        gametesting::addBonusLook(renderer, "test/player", 20);
        auto* options = renderer->tree("")->get<lyr::Sprite2D::Options>("test/player");
        options->Rectangle = lyr::Rect2D(0, 0, 64, 96);
    }

    /// A font of the score labels, from the staged fonts.
    bool addScoreFont()
    {
        auto* font = new lyr::freetype::Font();
        lyr::resource::ResourceFile file{lyr::String(runtimeFolder() + "/bin/resources/fonts/DejaVuSans.ttf")};
        if (!font->load(file, nullptr, picojson::value())) {
            delete font;
            return false;
        }
        renderer->tree("")->root()->addResource("Score Font", font, true);
        options->setScoreFontLabelProperties(1000, Point2D(0, 0), "Score Font", 20, Point2D(0, 40),
                                             lyr::AColor(255, 220, 60, 0));
        return true;
    }

    static std::string runtimeFolder() { return lyrtest::paths::zeltRuntimeFolder; }

    Bonus* spawn(const char* kind, const Point2D& at)
    {
        const size_t before = bonuses->activeBonuses().size();
        bonuses->spawnBonus(kind, at);
        return bonuses->activeBonuses().size() > before ? bonuses->activeBonuses().back() : nullptr;
    }

    std::vector<std::string> sounds() const { return gameplayCalls().sounds; }

    /// Frames of the renderer's pipeline and world steps, clock advancing; stops when done says so.
    void run(int frames, const std::function<bool()>& done = {})
    {
        for (int i = 0; i < frames; ++i) {
            clock.advance(1000.0 * Step);
            world->step(Step);
            bonuses->process();
            frame();
            if (done && done()) {
                return;
            }
        }
    }

    std::array<double, 4> bodies{};
    lyr::p2d::World* world = nullptr;
    Bonuses* bonuses = nullptr;
    BonusGlobalOptions* options = nullptr;
};

// Catching: one table of the prize, combo, life and sound rules.
TEST_F(BonusesTest, ACatchGivesThePrizeTheComboAndTheLifeByTheRules)
{
    struct Row
    {
        const char* name;
        unsigned int prize;
        bool combo;
        unsigned int lifeCombo;
        unsigned int multiplier;
        unsigned int counter;
        std::vector<unsigned int> scores;  // added per catch
        std::vector<unsigned int> lives;   // lives after each catch
        std::vector<unsigned int> counters;
        std::vector<std::vector<std::string>> sounds;
    };
    const std::string got = "sounds/got_bonus";
    const std::string extra = "sounds/got_extra_bonus";
    const Row rows[] = {
        {"prize 0 without combo", 0, false, 5, 2, 3, {0}, {2}, {3}, {{got, got}}},
        {"life combo count 0", 100, true, 0, 2, 0, {101, 101}, {3, 4}, {0, 0}, {{extra, got}, {extra, got}}},
        {"count 3, multiplier 2, from 0", 100, true, 3, 2, 0, {101, 102, 104}, {2, 2, 3}, {1, 2, 0},
         {{got, got}, {got, got}, {extra, got}}},
        // 10^10 is clamped to the largest signed 32-bit number, and so is the sum with the prize.
        {"multiplier 10, count 12, counter 10", 100, true, 12, 10, 10, {2147483647u}, {2}, {11}, {{got, got}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        options->addDefinition("kind", row.prize, row.combo, "bonus/coin", nullptr, jsglue::CompiledFunction());
        options->setLifeComboCount(row.lifeCombo);
        options->setBonusComboMultiplier(row.multiplier);
        game::player::Status* status = process->getPlayerStatus();
        status->lives = 2;
        status->combo = row.counter;
        for (size_t i = 0; i < row.scores.size(); ++i) {
            status->score = 0;
            gameplayCalls().clear();
            Bonus* bonus = spawn("kind", Point2D(100, 300));
            ASSERT_NE(bonus, nullptr);
            bonuses->onPlayerHit(bonus->body());
            EXPECT_TRUE(bonus->isDying());
            EXPECT_EQ(status->score, row.scores[i]) << i;
            EXPECT_EQ(status->lives, row.lives[i]) << i;
            EXPECT_EQ(status->combo, row.counters[i]) << i;
            EXPECT_EQ(sounds(), row.sounds[i]) << i;
            // No font: no label, whatever the prize.
            EXPECT_TRUE(bonuses->scoreLabels().empty());
            // Caught again while dying: ignored.
            bonuses->onPlayerHit(bonus->body());
            EXPECT_EQ(status->score, row.scores[i]) << i;
            EXPECT_EQ(sounds().size(), 2u);
        }
        // The destruction without an animation ends at the next frame: the bonuses are gone.
        frame();
        EXPECT_TRUE(bonuses->activeBonuses().empty());
    }
}

// Walls: one table of the bounce and loss rules, on the walls' bounds.
TEST_F(BonusesTest, AWallBouncesABonusOrLetsItSinkThroughAndBeLost)
{
    lyr::p2d::Bound floor(lyr::p2d::BT_DOWN, 0);
    lyr::p2d::Bound ceiling(lyr::p2d::BT_UP, 600);
    lyr::p2d::Bound left(lyr::p2d::BT_LEFT, 0);
    struct Contact
    {
        lyr::p2d::Bound* bound;
        double y;  // the body's centre at the contact
    };
    struct Row
    {
        const char* name;
        double gravity;
        unsigned int count;
        bool combo;
        std::vector<Contact> contacts;
        std::vector<unsigned int> bounces;  // after each contact
        std::vector<double> speeds;         // y velocity after each contact
        bool lost;
    };
    const Row rows[] = {
        {"count 0: no bounce, lost past 0.6 of its height", -300, 0, true,
         {{&floor, 5}, {&floor, 1}, {&floor, -3}}, {0, 0, 0}, {-50, -50, -50}, true},
        {"count 2: two leaps, then it sinks", -300, 2, false,
         {{&floor, 5}, {&floor, 5}, {&floor, 5}, {&floor, -3}}, {1, 2, 2, 2}, {260, 260, -50, -50}, true},
        {"gravity down ignores the ceiling", -300, 2, false, {{&ceiling, 595}}, {0}, {-50}, false},
        {"gravity up ignores the floor and leaps off the ceiling", 300, 2, false, {{&floor, 5}, {&ceiling, 595}},
         {0, 1}, {-50, -260}, false},
        {"zero gravity bounces off both", 0, 2, false, {{&floor, 5}, {&ceiling, 595}}, {1, 2}, {260, -260}, false},
        {"side walls are ignored", -300, 0, true, {{&left, -30}}, {0}, {-50}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        process->gravityForce()->setValue(Point2D(0, row.gravity));
        options->setBonusBouncingCount(row.count);
        process->getPlayerStatus()->combo = 3;
        options->addDefinition("kind", 0, row.combo, "bonus/coin", nullptr, jsglue::CompiledFunction());
        Bonus* bonus = spawn("kind", Point2D(300, 300));
        ASSERT_NE(bonus, nullptr);
        lyr::p2d::Body* body = bonus->body();
        lyr::Ref<lyr::p2d::Body> keep(body);
        for (size_t i = 0; i < row.contacts.size(); ++i) {
            if (bonuses->activeBonuses().empty()) {
                FAIL() << "lost at contact " << i;
            }
            body->setCurrentPosition(Point2D(300, row.contacts[i].y));
            body->setCurrentTangentialVelocity(Point2D(0, -50));
            bonus->process();
            const bool last = i + 1 == row.contacts.size();
            bonuses->onWallHit(body, row.contacts[i].bound);
            if (last && row.lost) {
                break;
            }
            EXPECT_EQ(bonus->bounceCount(), row.bounces[i]) << i;
            EXPECT_EQ(body->tangentialVelocity().y(), row.speeds[i]) << i;
            if (row.speeds[i] == 260) {
                EXPECT_EQ(body->position(), Point2D(300, 12)) << "h / 2 + 2 above the floor";
                EXPECT_EQ(body->nextPosition(), Point2D(300, 12));
                EXPECT_EQ(body->nextTangentialVelocity(), Point2D(0, 260));
            }
        }
        EXPECT_EQ(bonuses->activeBonuses().empty(), row.lost);
        if (row.lost) {
            EXPECT_FALSE(world->isBodyInWorld(body)) << "the lost body leaves the world";
            EXPECT_EQ(process->getPlayerStatus()->combo, row.combo ? 0u : 3u);
            EXPECT_EQ(bonus == nullptr, false);
        }
        while (!bonuses->activeBonuses().empty()) {
            bonuses->killBonusByBody(bonuses->activeBonuses().front()->body());
        }
    }
    // Bodies the manager does not know change nothing.
    lyr::Ref<lyr::p2d::Body> stranger(new lyr::p2d::Body());
    bonuses->onWallHit(stranger.get(), &floor);
    bonuses->onPlayerHit(stranger.get());
    bonuses->killBonusByBody(stranger.get());
    EXPECT_TRUE(gameplayCalls().sounds.empty());
}

// In a running world: a coin falls, leaps off the floor twice, sinks through and is lost; another is caught by the
// player's striking body.
TEST_F(BonusesTest, InTheWorldACoinBouncesTwiceAndIsLostOrIsCaught)
{
    process->getPlayerStatus()->combo = 2;
    Bonus* lost = spawn("coin", Point2D(100, 200));
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(world->isInGroup("bonus", lost->body()));
    lyr::Ref<lyr::p2d::Body> body(lost->body());
    // Beneath the player in its scene.
    EXPECT_EQ(scene->findLayer(lost->sprite()) + 1, scene->findLayer(process->playerSprite()));
    int leaps = 0;
    double last = 1e9;
    run(600, [&] {
        if (bonuses->activeBonuses().empty()) {
            return true;
        }
        const double vy = body->tangentialVelocity().y();
        leaps += (vy > 0 && last <= 0) ? 1 : 0;
        last = vy;
        EXPECT_EQ(lost->sprite()->middle(), body->position());
        return false;
    });
    EXPECT_TRUE(bonuses->activeBonuses().empty());
    EXPECT_EQ(leaps, 2);
    EXPECT_FALSE(world->isBodyInWorld(body.get()));
    EXPECT_EQ(process->getPlayerStatus()->combo, 0u);

    // Above the player's striking body (its middle x 400, 80 above its feet).
    process->getPlayerStatus()->score = 0;
    Bonus* caught = spawn("coin", Point2D(400, 300));
    ASSERT_NE(caught, nullptr);
    // Without a destruction animation the burst ends in the frame of the catch.
    run(600, [&] { return process->getPlayerStatus()->score != 0; });
    EXPECT_EQ(process->getPlayerStatus()->score, 101u);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"sounds/got_bonus", "sounds/got_bonus"}));
    frame();
    EXPECT_TRUE(bonuses->activeBonuses().empty());
}

// Spawning and saving: chosen kinds are saved as chosen; missing kinds or looks spawn nothing; a dying bonus is
// not saved.
TEST_F(BonusesTest, SpawnsAreSavedUnderTheChosenKindAndMissingOnesSpawnNothing)
{
    for (int i = 0; i < 20; ++i) {
        Bonus* random = spawn("random", Point2D(100, 300));
        ASSERT_NE(random, nullptr);
        const std::string name = random->currentState().first;
        EXPECT_TRUE(name == "coin" || name == "life" || name == "bomb") << name;
        Bonus* either = spawn("life_or_bomb", Point2D(100, 300));
        ASSERT_NE(either, nullptr);
        const std::string chosen = either->currentState().first;
        EXPECT_TRUE(chosen == "life" || chosen == "bomb") << chosen;
    }
    const size_t before = bonuses->activeBonuses().size();
    options->addDefinition("nolook", 5, false, "bonus/missing", nullptr, jsglue::CompiledFunction());
    EXPECT_EQ(spawn("unknown", Point2D(1, 1)), nullptr);
    EXPECT_EQ(spawn("nolook", Point2D(1, 1)), nullptr);
    EXPECT_EQ(bonuses->activeBonuses().size(), before);

    // The record's bounce count and speed are kept.
    bonuses->spawnBonus(game::BonusState{"life", 2, Point2D(50, 60), Point2D(5, -7)});
    Bonus* restored = bonuses->activeBonuses().back();
    EXPECT_EQ(restored->currentState(), (game::BonusState{"life", 2, Point2D(50, 60), Point2D(5, -7)}));
    bonuses->onPlayerHit(restored->body());
    process->saveProgress();
    const lyr::Vector<game::BonusState>& saved = game->progressStatus().m_bonuses;
    EXPECT_EQ(saved.size(), before);
    for (const game::BonusState& state : saved) {
        EXPECT_NE(state.first, "random");
        EXPECT_NE(state.first, "life_or_bomb");
    }

    // A fresh game's options: "random" with no kinds and a "life_or_bomb" draw of an unregistered kind spawn
    // nothing.
    BonusGlobalOptions empty;
    lyr::String name = "kept";
    EXPECT_EQ(empty.randomDefinition(name), nullptr);
    EXPECT_EQ(empty.randomLifeOrBomb(name), nullptr);
    EXPECT_EQ(name, "kept");
}

TEST(BonusGlobalOptionsTest, KindsAndDraws)
{
    BonusGlobalOptions options;
    // Registering a name twice gives the second kind.
    options.addDefinition("life", 1, false, "a", nullptr, jsglue::CompiledFunction());
    options.addDefinition("life", 2, true, "b", nullptr, jsglue::CompiledFunction());
    ASSERT_NE(options.definition("life"), nullptr);
    EXPECT_EQ(options.definition("life")->scorePrize(), 2u);
    EXPECT_TRUE(options.definition("life")->useCombo());
    EXPECT_EQ(options.definitionNames(), (lyr::Vector<lyr::String>{"life"}));
    EXPECT_EQ(options.definition("lif"), nullptr);

    // One kind: randomDefinition always gives it.
    for (int i = 0; i < 50; ++i) {
        lyr::String name;
        EXPECT_EQ(options.randomDefinition(name), options.definition("life"));
        EXPECT_EQ(name, "life");
    }
    // Only "life": a fixed seed's draws of 1 give it, those of 0 give null and write "bomb".
    options.generator().seed(12345);
    std::mt19937 twin(12345);
    int nulls = 0;
    for (int i = 0; i < 200; ++i) {
        lyr::String name;
        const bool bomb = game::pickUniform(twin, 2) == 0;
        const BonusGlobalOptions::Definition kind = options.randomLifeOrBomb(name);
        EXPECT_EQ(name, bomb ? "bomb" : "life");
        EXPECT_EQ(kind == nullptr, bomb);
        nulls += bomb ? 1 : 0;
    }
    EXPECT_GT(nulls, 60);
    EXPECT_LT(nulls, 140);
    // A kind replaced while a bonus holds it lives on with that bonus.
    const BonusGlobalOptions::Definition held = options.definition("life");
    options.addDefinition("life", 3, false, "c", nullptr, jsglue::CompiledFunction());
    EXPECT_EQ(held->scorePrize(), 2u);
    EXPECT_EQ(options.definition("life")->scorePrize(), 3u);

    // Nothing set: zeros and an empty font name.
    BonusGlobalOptions fresh;
    EXPECT_EQ(fresh.bonusBouncingCount(), 0u);
    EXPECT_EQ(fresh.bonusBouncingSpeed(), 0.0);
    EXPECT_EQ(fresh.lifeComboCount(), 0u);
    EXPECT_EQ(fresh.bonusComboMultiplier(), 0u);
    EXPECT_TRUE(fresh.scoreLabelFont().empty());
    EXPECT_EQ(fresh.destructionAnimation(), nullptr);
    const BonusGlobalOptions::ScoreLabel none = fresh.makeScoreLabel(nullptr, nullptr, Point2D(0, 0), 5, false);
    EXPECT_EQ(none.first, nullptr);
    EXPECT_EQ(none.second, nullptr);
}

// The kind's function: the empty one runs nothing; a throwing one is logged at CRITICAL; the stack is left as found.
TEST_F(BonusesTest, TheKindsFunctionRunsWithTheStackAsFoundAndItsErrorsAreLogged)
{
    lyr::jsglue::Context* context = game->context();
    auto compiled = [&](const char* source) {
        script(std::string("var f = ") + source + ";");
        context->lock();
        duk_context* c = context->context();
        duk_get_global_string(c, "f");
        lyr::Maybe<jsglue::CompiledFunction> f = jsglue::CompiledFunction::fromStack(c, -1);
        duk_pop(c);
        context->unlock();
        return f.valueOr(jsglue::CompiledFunction());
    };
    script("var ran = 0;");
    struct Row
    {
        const char* name;
        const char* source;
        int ran;
        bool logged;
    };
    const Row rows[] = {
        {"empty", "function() {}", 0, false},
        {"counting", "function() { ran = ran + 1; return 5; }", 1, false},
        {"throwing", "function() { throw new Error('broken kind'); }", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game::bonus::BonusDefinition kind(0, false, "bonus/coin", nullptr, compiled(row.source));
        gametesting::LogCapture log;
        context->lock();
        const int top = duk_get_top(context->context());
        kind.fireOnDeath(*context);
        EXPECT_EQ(duk_get_top(context->context()), top);
        context->unlock();
        EXPECT_EQ(game->evalAndGet<int>("ran").valueOr(-1), row.ran);
        const auto critical = log.atLeast(lyr::log::CRITICAL);
        ASSERT_EQ(critical.size(), row.logged ? 1u : 0u);
        if (row.logged) {
            EXPECT_NE(critical[0].text.find("broken kind"), std::string::npos) << critical[0].text;
        }
    }
}

// The score label: centred on the catch point plus half its size, drifting to the ending offset while it fades, then
// removed.
TEST_F(BonusesTest, AScoreLabelDriftsAndFadesThenLeaves)
{
    ASSERT_TRUE(addScoreFont());
    const Point2D point(200, 300);
    const BonusGlobalOptions::ScoreLabel made = options->makeScoreLabel(renderer, scene, point, 1234, false);
    ASSERT_NE(made.first, nullptr);
    lyr::Ref<lyr::Label> label(made.first);
    lyr::Ref<lyr::animations::Instance> instance(made.second);
    EXPECT_EQ(std::string(label->string()), "1234");
    EXPECT_GE(scene->findLayer(label.get()), 0);
    lyr::Font* font = renderer->tree("")->get<lyr::Font>("Score Font");
    const lyr::Size2D size = font->size("1234", 0);
    const Point2D start = point + Point2D(size.width / 2, size.height / 2);
    const auto centre = [&] {
        const lyr::Rect2D region = label->region();
        return (region[0] + region[2]) * 0.5;
    };
    EXPECT_NEAR(centre().x(), start.x(), 1e-6);
    EXPECT_NEAR(centre().y(), start.y(), 1e-6);
    frame();
    clock.advance(500);
    frame();
    EXPECT_NEAR(centre().y(), start.y() + 20, 1.0);
    EXPECT_NEAR(label->color().a(), 127, 2);
    clock.advance(490);
    frame();
    EXPECT_NEAR(centre().x(), start.x(), 1e-6);
    EXPECT_NEAR(centre().y(), start.y() + 40, 1.0);
    EXPECT_NEAR(label->color().a(), 255, 3);
    clock.advance(100);
    frame();
    EXPECT_TRUE(instance->finished());
    scene->removeNode(label.get());

    // Through a catch the manager lists the label and removes it when it has faded.
    Bonus* bonus = spawn("coin", Point2D(300, 300));
    ASSERT_NE(bonus, nullptr);
    bonuses->onPlayerHit(bonus->body());
    ASSERT_EQ(bonuses->scoreLabels().size(), 1u);
    lyr::Label* floating = bonuses->scoreLabels()[0].first;
    EXPECT_EQ(std::string(floating->string()), "101");
    EXPECT_GE(scene->findLayer(floating), 0);
    run(80);
    EXPECT_TRUE(bonuses->scoreLabels().empty());
    EXPECT_TRUE(bonuses->activeBonuses().empty());
}

// Pause: a catch while the game is paused leaves the destruction and the label paused until resume.
TEST_F(BonusesTest, ACatchWhilePausedHoldsItsBurstAndLabelUntilResume)
{
    ASSERT_TRUE(addScoreFont());
    auto* burst = new lyr::animations::OptionList();
    burst->setList({"bonus/coin", "bonus/life"});
    burst->setTime(320);
    options->setDestructionAnimation(burst);
    Bonus* bonus = spawn("coin", Point2D(300, 300));
    ASSERT_NE(bonus, nullptr);
    game->setPaused(true);
    bonuses->pause();
    bonuses->onPlayerHit(bonus->body());
    ASSERT_EQ(bonuses->scoreLabels().size(), 1u);
    lyr::animations::Instance* label = bonuses->scoreLabels()[0].second;
    for (int i = 0; i < 10; ++i) {
        clock.advance(200);
        frame();
    }
    EXPECT_EQ(bonuses->activeBonuses().size(), 1u) << "the burst holds";
    EXPECT_TRUE(bonus->dyingInstance()->paused());
    EXPECT_TRUE(label->paused());
    EXPECT_EQ(bonuses->scoreLabels().size(), 1u);
    game->setPaused(false);
    bonuses->resume();
    for (int i = 0; i < 10; ++i) {
        clock.advance(200);
        frame();
    }
    EXPECT_TRUE(bonuses->activeBonuses().empty());
    EXPECT_TRUE(bonuses->scoreLabels().empty());
}

// Lifetime: a kind replaced while its bonus falls and while it dies; the manager destroyed during a burst and a
// floating label (a level build), whose end callbacks then never run.
TEST_F(BonusesTest, ReplacedKindsAndADestroyedManagerLeaveNothingDangling)
{
    ASSERT_TRUE(addScoreFont());
    auto* burst = new lyr::animations::OptionList();
    burst->setList({"bonus/coin", "bonus/life"});
    burst->setTime(320);
    options->setDestructionAnimation(burst);
    Bonus* falling = spawn("coin", Point2D(300, 300));
    Bonus* dying = spawn("coin", Point2D(100, 300));
    ASSERT_NE(falling, nullptr);
    ASSERT_NE(dying, nullptr);
    bonuses->onPlayerHit(dying->body());
    options->addDefinition("coin", 7, false, "bonus/life", nullptr, jsglue::CompiledFunction());
    EXPECT_EQ(falling->scorePrize(), 100u) << "the old kind lives with its bonuses";
    run(3);
    bonuses->onPlayerHit(falling->body());
    EXPECT_EQ(bonuses->scoreLabels().size(), 2u);

    // The level build: a new manager while both burst and both labels float.
    Bonuses*& slot = process->*gametesting::Exposed<BonusManager>::member;
    delete slot;
    slot = new Bonuses();
    slot->setGame(game.get());
    bonuses = slot;
    run(120);
    EXPECT_TRUE(bonuses->activeBonuses().empty());
}

} // namespace

template struct gametesting::Expose<BonusManager, &GameplayProcess::m_bonuses>;
