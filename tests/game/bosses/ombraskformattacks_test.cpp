// The first boss's female and male bullet attacks on their shared attack frame, timed by the manual clock.
#include "ombrasktesting.h"

#include "game/bosses/ombraskfemaleattackcrossed.h"
#include "game/bosses/ombraskfemaleattackhoming.h"
#include "game/bosses/ombraskfemaleattacklaser.h"
#include "game/bosses/ombraskmaleattackcircled.h"
#include "game/bosses/ombraskmaleattackfield.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletbehaviour.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bosses::Ombrask;
using game::bosses::OmbraskAttackFrame;
using game::bosses::OmbraskFemaleAttackCrossed;
using game::bosses::OmbraskFemaleAttackHoming;
using game::bosses::OmbraskFemaleAttackLaser;
using game::bosses::OmbraskMaleAttackCircled;
using game::bosses::OmbraskMaleAttackField;
using game::bosses::OAT_Attack;
using game::bosses::OAT_Move;
using gametesting::gameplayCalls;
using lyr::Point2D;
using Strings = std::vector<std::string>;

// Fixture shared by the attack tests. A test sets up an attack with init(), calls begin() to reset
// its time origin, run() to start the attack, and at() to step it to given times, then reads the
// recorded spawns and sounds and the bullets still in the registry. Boss, clock, renderer and
// process come from OmbraskTest, so a test that loops over several bosses or attacks has to clear
// what the last round left behind.
class OmbraskFormAttackTest : public gametesting::OmbraskTest
{
protected:
    void SetUp() override
    {
        OmbraskTest::SetUp();
        addActionLooks();
        // Attack looks: 600 ms on the main sprite, 800 ms on the underlay, each a frame of its own size.
        addLook("test/attack", lyr::Rect2D(0, 0, 20, 30));
        addLook("test/attack_underlay", lyr::Rect2D(0, 0, 40, 50));
        // The crossed attack has no entry of its own because it plays the homing pair:
        // MissingAnimations removes the homing frames and sees the crossed attack lose its
        // animation.
        for (const char* name : {"f_attack_homing", "f_attack_laser", "m_attack_circled", "m_attack_field"}) {
            addFrames(("ombrask/" + std::string(name)).c_str(), {"test/attack"}, 600);
            addFrames(("ombrask/" + std::string(name) + "_underlay").c_str(), {"test/attack_underlay"}, 800);
        }
        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        player->setArea(lyr::Rect2D(-10, -10, 10, 10));
        game->player()->init(player.get(), true);
        orb = static_cast<int>(
            process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings()));
    }
    void TearDown() override
    {
        // Bullets and the player's raw sprite pointer are dropped while the base fixture is still
        // up. The sprite itself belongs to the Ref member, which outlives this call.
        process->bulletRegistry()->killAllBullets();
        game->player()->init(nullptr, true);
        OmbraskTest::TearDown();
    }
    // The same rectangle serves as texture area and drawn area, so a sprite showing this look has
    // exactly the rectangle's size. The tests tell looks apart by that size, which is why each
    // look needs a different one.
    void addLook(const char* name, const lyr::Rect2D& rect)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "textures/ombrask_test";
        options->TextureRectangle = rect;
        options->Rectangle = rect;
        renderer->tree("")->root()->addResource(name, options, true);
    }
    /// The boss with its real actions, female, its main sprite's middle at (400, 300).
    Ombrask* boss()
    {
        Ombrask* made = makeBoss(10, 10, nullptr, false);
        made->setExecutionDelay(900);
        return made;
    }
    // The cast is unchecked: T must be the class the boss registers under this name, otherwise
    // using the result is undefined behaviour.
    template <typename T>
    T* attack(Ombrask* boss, const char* name)
    {
        return static_cast<T*>(boss->action(name));
    }
    /// Starts the attack on the boss with a callback that counts its calls.
    void run(Ombrask* boss, OmbraskAttackFrame* attack)
    {
        finished = 0;
        // Cleared before start(), so whatever the attack records while starting is kept, and
        // spawned() and sounds() cover this run alone.
        gameplayCalls().clear();
        attack->start(boss, [this](Ombrask* const&) { ++finished; });
    }
    /// One frame at the attack's time: the animations, then the attack's own step.
    void at(OmbraskAttackFrame* attack, double time)
    {
        clock.advance(time - now);
        now = time;
        frame();
        attack->process();
    }
    // Only the test's own origin returns to 0; the manual clock keeps its value. The following
    // at(attack, 0) thus advances by nothing and still runs one frame.
    void begin() { now = 0; }
    size_t spawned() const { return gameplayCalls().spawned_bullets.size(); }
    // Returned in the registry's iteration order. Several tests pair entry i with recorded spawn
    // i, so they rely on that order matching the order of spawning.
    std::vector<game::bullets::Bullet*> live() const
    {
        std::vector<game::bullets::Bullet*> bullets;
        for (const auto& active : process->bulletRegistry()->activeBullets()) {
            bullets.push_back(active.second);
        }
        return bullets;
    }
    // Keeps the sounds that begin with the boss's prefix plus the two shared bullet and laser
    // sounds, in the order played. Anything else recorded is ignored, so a new attack sound
    // outside these names would go unnoticed by the tests.
    Strings sounds() const
    {
        Strings out;
        for (const std::string& sound : gameplayCalls().sounds) {
            if (sound.rfind("sounds/ombrask_", 0) == 0 || sound == "sounds/bullet" || sound == "sounds/laser") {
                out.push_back(sound);
            }
        }
        return out;
    }
    // The body position may be offset from the sprite's position. The first move exposes the
    // offset and the second cancels it: if the body lands 3 right of the target, the sprite is
    // moved to 3 left of it. A failed ASSERT leaves only this helper, not the calling test.
    void placePlayerAt(const Point2D& where)
    {
        player->moveTo(where);
        player->moveTo(where + (where - process->playerBodyPosition()));
        ASSERT_NEAR(process->playerBodyPosition().x(), where.x(), 1e-9);
        ASSERT_NEAR(process->playerBodyPosition().y(), where.y(), 1e-9);
    }

    lyr::Ref<lyr::Sprite2D> player;
    int orb = -1;
    // Number of times the finish callback has run since the last run(); a natural end gives 1, a
    // cancel 0.
    int finished = 0;
    double now = 0;
};

TEST_F(OmbraskFormAttackTest, TheWavesFollowTheScheduleUntilTheUnderlayEnds)
{
    // The counter and the number of fired waves are listed apart because they differ once a frame
    // skips waves.
    struct Row
    {
        const char* name;
        unsigned int waveCount;
        std::vector<double> times;
        std::vector<unsigned int> counters;
        size_t waves;
    };
    // The counter is floor(time / 100) + 1 while the attack runs. In the second row the step from
    // 150 to 480 takes it from 2 to 5, and only wave 5 fires, so waves 1, 2 and 5 make three. In
    // the third row, waves 1, 4, 6 and 9 fire; 20 waves would need 1900 ms, but the underlay lasts
    // 800.
    const Row rows[] = {
        {"wave k at (k - 1) x 100", 20, {0, 99, 100, 150, 199, 200}, {1, 1, 2, 2, 2, 3}, 3},
        {"a long frame fires the newest wave only", 20, {0, 100, 150, 480}, {1, 2, 2, 5}, 3},
        {"waves due after the underlay's end never fire", 20, {0, 300, 500, 800, 801, 900, 1000}, {1, 4, 6, 9, 0, 0, 0},
         4},
        {"no waves", 0, {0, 400, 800}, {0, 0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ombrask* b = boss();
        auto* crossed = attack<OmbraskFemaleAttackCrossed>(b, "f_attack_crossed");
        // No initial delay, speed 180, waves 100 ms apart and a spread of 120. The offset (0, -20)
        // from the sprite's middle puts the spawn origin O at (400, 280).
        crossed->init(process, 0, 180, "orb", row.waveCount, 100, 120, Point2D(0, -20), 1);
        begin();
        run(b, crossed);
        for (size_t i = 0; i < row.times.size(); ++i) {
            at(crossed, row.times[i]);
            EXPECT_EQ(crossed->waveCounter(), row.counters[i]) << "at " << row.times[i];
        }
        // Each crossed wave is a pair of bullets.
        EXPECT_EQ(spawned(), 2 * row.waves);
        // The end is strict: at exactly 800 ms the attack is still running, and it finishes at the
        // first step after that. The last row stops at 800 and so expects no callback.
        EXPECT_EQ(finished, row.times.back() > 800 ? 1 : 0);
        // Each row makes its own boss, so the previous one has to leave the list first.
        process->bossList()->clear();
    }
}

TEST_F(OmbraskFormAttackTest, TheFrameEndsWithTheUnderlayAndRestoresTheFormsLooks)
{
    Ombrask* b = boss();
    auto* homing = attack<OmbraskFemaleAttackHoming>(b, "f_attack_homing");
    homing->init(process, 0, Point2D(40, 200), "orb", 20, 100, 40, Point2D(0, -30));
    b->pushActionType(OAT_Move);
    begin();
    run(b, homing);
    // start() alone does not make the attack executing; that takes the first animation frame,
    // which at(homing, 0) supplies.
    EXPECT_FALSE(homing->executing()) << "until the main animation starts";
    at(homing, 0);
    EXPECT_TRUE(homing->executing());
    EXPECT_EQ(b->mainSprite()->size(), lyr::Size2D(20, 30)) << "the attack's own look";
    EXPECT_EQ(b->underlaySprite()->size(), lyr::Size2D(40, 50));

    // Pause and resume hold the schedule.
    at(homing, 150);
    // The pause lasts from 150 to 450, so from here on attack time is test time minus 300. At 460
    // the attack is at 160, still in wave 2; at 500 it reaches 200 and wave 3 is due.
    homing->pause();
    at(homing, 450);
    EXPECT_EQ(homing->waveCounter(), 2u);
    homing->resume();
    at(homing, 460);
    EXPECT_EQ(homing->waveCounter(), 2u) << "160 ms of attack time";
    at(homing, 500);
    EXPECT_EQ(homing->waveCounter(), 3u);

    // The main animation's end gives the main sprite the female look; the underlay's ends the attack (both 300 ms
    // late for the pause).
    at(homing, 900);
    EXPECT_EQ(b->mainSprite()->size(), lyr::Size2D(20, 30));
    at(homing, 901);
    EXPECT_EQ(b->mainSprite()->size(), lyr::Size2D(96, 128));
    at(homing, 1100);
    EXPECT_EQ(finished, 0);
    at(homing, 1101);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(homing->executing());
    EXPECT_EQ(homing->waveCounter(), 0u);
    EXPECT_EQ(b->underlaySprite()->size(), lyr::Size2D(112, 144));
    EXPECT_EQ(b->lastActionTypeSecond(), OAT_Attack);
    // Stepping a finished attack must do nothing; in particular the callback must not run a second
    // time.
    at(homing, 2000);
    EXPECT_EQ(finished, 1);

    // A pause before the main animation has started leaves the timer running.
    begin();
    run(b, homing);
    homing->pause();
    clock.advance(250);
    now = 250;
    frame();
    homing->process();
    // Time is counted from the start although no frame came before 250: floor(250 / 100) + 1 = 3.
    EXPECT_EQ(homing->waveCounter(), 3u) << "250 ms counted";
    homing->cancel(b);
}

// The two animations have different roles. Without the main one the attack never starts executing
// and fires nothing, but the underlay still ends it after 800 ms. Without the underlay nothing
// holds the attack open, so it finishes at its first step, before any wave.
TEST_F(OmbraskFormAttackTest, MissingAnimations)
{
    for (const bool mainMissing : {true, false}) {
        SCOPED_TRACE(mainMissing ? "no main animation" : "no underlay animation");
        renderer->tree("")->root()->removeResource(mainMissing ? "ombrask/f_attack_homing"
                                                               : "ombrask/f_attack_homing_underlay",
                                                   true);
        Ombrask* b = boss();
        auto* crossed = attack<OmbraskFemaleAttackCrossed>(b, "f_attack_crossed");
        crossed->init(process, 0, 180, "orb", 20, 100, 120, Point2D(0, -20), 1);
        begin();
        run(b, crossed);
        at(crossed, 0);
        if (mainMissing) {
            EXPECT_FALSE(crossed->executing());
            at(crossed, 500);
            EXPECT_EQ(finished, 0);
            at(crossed, 801);
            EXPECT_EQ(finished, 1) << "ends with the underlay";
        } else {
            EXPECT_EQ(finished, 1) << "ends at its first step";
        }
        EXPECT_EQ(spawned(), 0u);
        process->bossList()->clear();
        // The resource tree is shared by both rounds, so the removed frames are put back before
        // the other animation is taken away.
        addFrames(mainMissing ? "ombrask/f_attack_homing" : "ombrask/f_attack_homing_underlay",
                  {mainMissing ? "test/attack" : "test/attack_underlay"}, mainMissing ? 600 : 800);
    }
}

TEST_F(OmbraskFormAttackTest, FemaleGeometry)
{
    // Crossed: two falling bullets at O.x -+ spread / 2, each sliding by the spread towards the other's spawn x.
    Ombrask* b = boss();
    auto* crossed = attack<OmbraskFemaleAttackCrossed>(b, "f_attack_crossed");
    crossed->init(process, 0, 180, "orb", 3, 100, 120, Point2D(0, -20), 1);
    begin();
    run(b, crossed);
    at(crossed, 0);
    std::vector<game::bullets::Bullet*> bullets = live();
    ASSERT_EQ(bullets.size(), 2u);
    // With O at (400, 280) and a spread of 120, the bullets start at 400 - 60 and 400 + 60. The
    // signed range says which way each one slides.
    const double xs[] = {340, 460};
    const double ranges[] = {120, -120};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(gameplayCalls().spawned_bullets[i].position, Point2D(xs[i], 280));
        EXPECT_EQ(gameplayCalls().spawned_bullets[i].velocity, Point2D(0, -180));
        auto* behaviour = dynamic_cast<game::bullets::CrossedBehaviour*>(bullets[i]->behaviour());
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->spawnPoint(), Point2D(xs[i], 280));
        EXPECT_EQ(behaviour->horizontalRange(), ranges[i]);
    }
    // The paths cross at half the spawn height.
    for (double y = 280; y >= 140; y -= 35) {
        for (game::bullets::Bullet* bullet : bullets) {
            bullet->setCurrentPosition(Point2D(bullet->position().x(), y));
            Point2D speed;
            bullet->behaviour()->process(speed, bullet);
        }
    }
    EXPECT_NEAR(bullets[0]->position().x(), 400, 1e-9);
    EXPECT_NEAR(bullets[1]->position().x(), 400, 1e-9);
    crossed->cancel(b);
    // Cancelling leaves fired bullets alive, so they are removed separately; otherwise live()
    // would mix them with those of the next attack.
    process->bulletRegistry()->killAllBullets();

    // Homing: two parallel bullets aimed from O; the player at O gives the pi/4 direction.
    auto* homing = attack<OmbraskFemaleAttackHoming>(b, "f_attack_homing");
    // The speed pair (30, 40) gives a flight speed of 50, its length, and a sideways speed of 30,
    // its x part. The offset puts O at (400, 270), and the spread of 40 places the bullets 20 to
    // either side.
    homing->init(process, 0, Point2D(30, 40), "orb", 3, 100, 40, Point2D(0, -30));
    for (const Point2D& target : {Point2D(100, 30), Point2D(400, 270)}) {
        SCOPED_TRACE(target.x());
        placePlayerAt(target);
        const Point2D o(400, 270);
        // A player exactly at O gives a zero vector with no direction, and dividing by its length
        // would be a division by zero. This case expects the fixed direction pi/4 instead.
        const Point2D direction = target == o ? Point2D(std::sqrt(0.5), std::sqrt(0.5))
                                              : (target - o) / target.distance(o);
        begin();
        run(b, homing);
        at(homing, 0);
        ASSERT_EQ(spawned(), 2u);
        EXPECT_EQ(gameplayCalls().spawned_bullets[0].position, Point2D(380, 270));
        EXPECT_EQ(gameplayCalls().spawned_bullets[1].position, Point2D(420, 270));
        for (const auto& shot : gameplayCalls().spawned_bullets) {
            EXPECT_NEAR(shot.velocity.x(), direction.x() * 50, 1e-9);
            EXPECT_NEAR(shot.velocity.y(), direction.y() * 50, 1e-9);
        }
        for (game::bullets::Bullet* bullet : live()) {
            auto* behaviour = dynamic_cast<game::bullets::HomingBehaviour*>(bullet->behaviour());
            ASSERT_NE(behaviour, nullptr);
            EXPECT_EQ(behaviour->sidewaysSpeed(), 30);
        }
        homing->cancel(b);
        process->bulletRegistry()->killAllBullets();
    }

    // Laser: steps of spread / count from aim - spread / 2.
    struct Fan
    {
        const char* name;
        double spread;
        unsigned int count;
        Point2D player;
        std::vector<double> angles;
    };
    const double down = 1.5 * M_PI;
    // Bullet i flies at aim - spread / 2 + i * spread / count. Four over pi/2 are pi/8 apart, from
    // -pi/4 to +pi/8 around the aim, and the far edge stays empty. That is what keeps a 2 pi fan
    // even: its first and last bullets never coincide.
    const Fan fans[] = {
        {"one bullet at aim - spread / 2", 1.0, 1, Point2D(400, 100), {down - 0.5}},
        {"four over pi/2", M_PI / 2, 4, Point2D(400, 100),
         {down - M_PI / 4, down - M_PI / 8, down, down + M_PI / 8}},
        {"2 pi: evenly around", 2 * M_PI, 3, Point2D(400, 100),
         {down - M_PI, down - M_PI / 3, down + M_PI / 3}},
        {"the player at the spawn point: aimed at pi/4", 1.0, 1, Point2D(400, 270), {M_PI / 4 - 0.5}},
        {"no bullets", 1.0, 0, Point2D(400, 100), {}},
    };
    auto* laser = attack<OmbraskFemaleAttackLaser>(b, "f_attack_laser");
    for (const Fan& fan : fans) {
        SCOPED_TRACE(fan.name);
        laser->init(process, 100, 200, "orb", fan.spread, fan.count, Point2D(0, -30));
        placePlayerAt(fan.player);
        begin();
        run(b, laser);
        at(laser, 0);
        // The volley is due at exactly 100 ms, hence the steps at 99 and 100. The later step at
        // 300 shows that it is fired once only. With a count of 0 the flag is still set and both
        // sounds still play.
        at(laser, 99);
        EXPECT_FALSE(laser->bulletsFired());
        at(laser, 100);
        EXPECT_TRUE(laser->bulletsFired());
        at(laser, 300);
        ASSERT_EQ(spawned(), fan.angles.size());
        for (size_t i = 0; i < fan.angles.size(); ++i) {
            const auto& shot = gameplayCalls().spawned_bullets[i];
            EXPECT_EQ(shot.position, Point2D(400, 270));
            EXPECT_NEAR(shot.velocity.x(), 200 * std::cos(fan.angles[i]), 1e-9);
            EXPECT_NEAR(shot.velocity.y(), 200 * std::sin(fan.angles[i]), 1e-9);
        }
        EXPECT_EQ(sounds(), (Strings{"sounds/ombrask_laser_prepare", "sounds/laser"}));
        laser->cancel(b);
        process->bulletRegistry()->killAllBullets();
    }
}

TEST_F(OmbraskFormAttackTest, MaleGeometry)
{
    // Field: one bullet in each quarter of the lower half, none upward, each flying outward from O.
    Ombrask* b = boss();
    b->setCurrentForm(2);
    auto* field = attack<OmbraskMaleAttackField>(b, "m_attack_field");
    field->init(process, 0, 170, "orb", 1, 100, 50, 0, 4, Point2D(0, -20), true);
    begin();
    run(b, field);
    at(field, 0);
    ASSERT_EQ(spawned(), 4u);
    const Point2D o(400, 280);
    for (size_t i = 0; i < 4; ++i) {
        const auto& shot = gameplayCalls().spawned_bullets[i];
        // The angle within each quarter is not fixed, so only its range is checked: for i = 0 that
        // is pi to 1.25 pi. The spawn point is then derived from the same angle, 50 away from O,
        // which proves that the bullet flies straight outward.
        const double theta = lyr::angleOf(shot.velocity.x(), shot.velocity.y());
        EXPECT_GE(theta, M_PI + i * M_PI / 4);
        EXPECT_LT(theta, M_PI + (i + 1) * M_PI / 4);
        EXPECT_LE(shot.velocity.y(), 1e-9);
        EXPECT_NEAR(shot.position.x(), o.x() + 50 * std::cos(theta), 1e-9);
        EXPECT_NEAR(shot.position.y(), o.y() + 50 * std::sin(theta), 1e-9);
        EXPECT_NEAR(shot.velocity.distance(Point2D()), 170, 1e-9);
        // A field bullet has no behaviour attached; its velocity alone moves it.
        EXPECT_EQ(live()[i]->behaviour(), nullptr);
    }
    field->cancel(b);
    process->bulletRegistry()->killAllBullets();

    // Circled: y drawn before x, from the spawn area around the main sprite's middle; no velocity of its own.
    auto* circled = attack<OmbraskMaleAttackCircled>(b, "m_attack_circled");
    circled->init(process, 0, 220, "orb", 1, 100, 24, 3, lyr::Rect2D(-120, -60, 120, 40), 900, true);
    // The move takes the sprite's middle to (300, 350). The spawn area is relative to that middle,
    // so y runs from 290 to 390 and x from 180 to 420, the limits drawn from below.
    b->moveBy(Point2D(-100, 50));
    circled->random().seed(77);
    // A second generator with the same seed replays the attack's draws. It stays in step only if
    // the attack draws nothing but these values, in this order, after being seeded.
    game::bosses::BossRandom pinned;
    pinned.seed(77);
    begin();
    run(b, circled);
    at(circled, 0);
    ASSERT_EQ(spawned(), 3u);
    std::vector<game::bullets::Bullet*> bullets = live();
    const auto* first = dynamic_cast<game::bullets::CircleAndLatchBehaviour*>(bullets[0]->behaviour());
    ASSERT_NE(first, nullptr);
    for (size_t i = 0; i < 3; ++i) {
        // The two draws are separate statements because C++ leaves the evaluation order of
        // function arguments unspecified; drawing inside one Point2D call could swap them.
        const double y = pinned.uniform(290, 390);
        const double x = pinned.uniform(180, 420);
        const auto& shot = gameplayCalls().spawned_bullets[i];
        EXPECT_EQ(shot.position, Point2D(x, y));
        EXPECT_EQ(shot.velocity, Point2D(0, 0));
        auto* behaviour = dynamic_cast<game::bullets::CircleAndLatchBehaviour*>(bullets[i]->behaviour());
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->spawnPoint(), Point2D(x, y));
        EXPECT_EQ(behaviour->radius(), 24);
        EXPECT_EQ(behaviour->timeLimit(), 900);
        EXPECT_EQ(behaviour->shotSpeed(), 220);
        EXPECT_FALSE(behaviour->isLatched());
        EXPECT_TRUE(behaviour->isTimerRunning());
        EXPECT_DOUBLE_EQ(behaviour->time(), first->time()) << "one wave starts circling in one frame";
    }
    circled->cancel(b);
}

TEST_F(OmbraskFormAttackTest, WaveSounds)
{
    struct Row
    {
        const char* name;
        const char* attack;
        unsigned int waveCount;
        bool bulletSound;
        const char* type;
        std::vector<double> times;
        Strings sounds;
    };
    // At 0 the male attacks play the wind-up and then the first wave's sound. With three waves,
    // the last is due at 200: circled replaces the wave sound with the final one, field plays
    // both. The bullet sound comes before the wave's own and plays even with 0 bullets. At 450 the
    // counter has passed the count of 3, so the final sound, tied to exactly that wave, is left
    // out.
    const Row rows[] = {
        {"crossed, an unregistered type too", "f_attack_crossed", 3, true, "none", {0, 100},
         {"sounds/bullet", "sounds/bullet"}},
        {"homing", "f_attack_homing", 3, true, "orb", {0, 100, 200, 300}, Strings(3, "sounds/bullet")},
        {"circled", "m_attack_circled", 3, false, "orb", {0, 100, 200, 300},
         {"sounds/ombrask_ci_atk_wd", "sounds/ombrask_ci_atk_wa", "sounds/ombrask_ci_atk_wa",
          "sounds/ombrask_ci_atk_fa"}},
        {"field", "m_attack_field", 3, false, "orb", {0, 100, 200, 300},
         {"sounds/ombrask_fi_atk_wd", "sounds/ombrask_fi_atk_wa", "sounds/ombrask_fi_atk_wa",
          "sounds/ombrask_fi_atk_fa", "sounds/ombrask_fi_atk_wa"}},
        {"circled with its bullet sound, 0 bullets", "m_attack_circled", 2, true, "orb", {0, 100},
         {"sounds/ombrask_ci_atk_wd", "sounds/ombrask_ci_atk_b", "sounds/ombrask_ci_atk_wa", "sounds/ombrask_ci_atk_b",
          "sounds/ombrask_ci_atk_fa"}},
        {"a jump past the wave count: no last-wave sound", "m_attack_field", 3, false, "orb", {0, 100, 450},
         {"sounds/ombrask_fi_atk_wd", "sounds/ombrask_fi_atk_wa", "sounds/ombrask_fi_atk_wa",
          "sounds/ombrask_fi_atk_wa"}},
        {"no waves: the wind-up only", "m_attack_circled", 0, true, "orb", {0, 300, 800}, {"sounds/ombrask_ci_atk_wd"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ombrask* b = boss();
        auto* frame = static_cast<OmbraskAttackFrame*>(b->action(row.attack));
        const std::string name = row.attack;
        // Only the circled rows with the bullet sound on get 0 bullets, to show that the sound
        // does not depend on a spawn.
        const unsigned int bullets = name == "m_attack_circled" && row.bulletSound ? 0 : 2;
        // The init() signatures differ, so the concrete class is picked by name. The last branch
        // takes every other name to be the field attack; a row for a new attack needs its own
        // branch.
        if (name == "f_attack_crossed") {
            static_cast<OmbraskFemaleAttackCrossed*>(frame)->init(process, 0, 100, row.type, row.waveCount, 100, 40,
                                                                  Point2D(0, -20), 1);
        } else if (name == "f_attack_homing") {
            static_cast<OmbraskFemaleAttackHoming*>(frame)->init(process, 0, Point2D(0, 100), row.type,
                                                                 row.waveCount, 100, 40, Point2D(0, -20));
        } else if (name == "m_attack_circled") {
            static_cast<OmbraskMaleAttackCircled*>(frame)->init(process, 0, 100, row.type, row.waveCount, 100, 20,
                                                                bullets, lyr::Rect2D(-10, -10, 10, 10), 500,
                                                                row.bulletSound);
        } else {
            static_cast<OmbraskMaleAttackField*>(frame)->init(process, 0, 100, row.type, row.waveCount, 100, 20, 0,
                                                              bullets, Point2D(), row.bulletSound);
        }
        begin();
        run(b, frame);
        for (const double time : row.times) {
            at(frame, time);
        }
        EXPECT_EQ(sounds(), row.sounds);
        if (std::string(row.type) == "none" || bullets == 0) {
            EXPECT_EQ(spawned(), 0u);
        }
        process->bossList()->clear();
    }
}

TEST_F(OmbraskFormAttackTest, SavedState)
{
    Ombrask* b = boss();
    auto* circled = attack<OmbraskMaleAttackCircled>(b, "m_attack_circled");
    circled->init(process, 400, 100, "orb", 3, 100, 20, 1, lyr::Rect2D(-10, -10, 10, 10), 500, true);
    begin();
    run(b, circled);
    // picojson keeps object members in a sorted map, so the text has a fixed key order and can be
    // compared as a whole.
    EXPECT_EQ(circled->save().serialize(),
              R"({"current_wave":-1,"global_time":0,"main_time":0,"underlay_time":0})")
        << "before the main animation started: times 0";
    at(circled, 0);
    at(circled, 299);
    // The first wave is due at 400. The counter stays at -1 until one wave delay earlier, 400 -
    // 100 = 300, then waits at 0 without firing.
    EXPECT_EQ(circled->waveCounter(), -1);
    at(circled, 300);
    EXPECT_EQ(circled->waveCounter(), 0) << "one wave delay before the first wave";
    EXPECT_EQ(circled->save().get("current_wave").get<double>(), 0);
    EXPECT_DOUBLE_EQ(circled->save().get("global_time").get<double>(), 300);
    EXPECT_EQ(spawned(), 0u);
    // With no saved wave the counter falls back to -1, the male attacks' idle value, rather than
    // keeping the 0 it had.
    circled->load(b, picojson::parse_string(R"({"global_time": 5})"), lyr::Size2D(800, 600), nullptr);
    EXPECT_EQ(circled->waveCounter(), -1) << "missing";
    circled->cancel(b);

    struct Fired
    {
        const char* json;
        bool fired;
    };
    // A number counts as true unless it is almost zero: 1 does, 0.0000005 does not. Strings and a
    // missing key read as false.
    const Fired flags[] = {{R"({"are_bullets_fired": true})", true},
                           {R"({"are_bullets_fired": 1})", true},
                           {R"({"are_bullets_fired": 0.0000005})", false},
                           {R"({"are_bullets_fired": "yes"})", false},
                           {R"({})", false}};
    auto* laser = attack<OmbraskFemaleAttackLaser>(b, "f_attack_laser");
    for (const Fired& flag : flags) {
        SCOPED_TRACE(flag.json);
        laser->load(b, picojson::parse_string(flag.json), lyr::Size2D(800, 600), nullptr);
        EXPECT_EQ(laser->bulletsFired(), flag.fired);
    }

    // A laser loaded after its volley does not fire again; its prepare sound plays again.
    placePlayerAt(Point2D(400, 100));
    laser->init(process, 100, 200, "orb", 1, 3, Point2D(0, -30));
    begin();
    run(b, laser);
    at(laser, 0);
    at(laser, 200);
    const picojson::value saved = laser->save();
    EXPECT_TRUE(saved.get("are_bullets_fired").get<bool>());
    EXPECT_FALSE(saved.contains("current_wave"));
    Ombrask* restored = boss();
    auto* again = attack<OmbraskFemaleAttackLaser>(restored, "f_attack_laser");
    again->init(process, 100, 200, "orb", 1, 3, Point2D(0, -30));
    // Cleared by hand because a restored attack does not go through run(): load() followed by
    // startExecuting() takes the place of start(), which would begin from time 0.
    gameplayCalls().clear();
    again->load(restored, saved, lyr::Size2D(800, 600), [this](Ombrask* const&) { ++finished; });
    again->startExecuting();
    at(again, 210);
    at(again, 400);
    EXPECT_EQ(spawned(), 0u);
    EXPECT_EQ(sounds(), Strings{"sounds/ombrask_laser_prepare"});

    // A crossed attack loaded after three waves fires the fourth next.
    auto* crossed = attack<OmbraskFemaleAttackCrossed>(b, "f_attack_crossed");
    crossed->init(process, 0, 180, "orb", 8, 100, 120, Point2D(0, -20), 1);
    begin();
    run(b, crossed);
    at(crossed, 0);
    // The step from 0 to 250 skips wave 2, so the saved counter of 3 means the third wave is the
    // latest, not that three pairs were fired.
    at(crossed, 250);
    const picojson::value waves = crossed->save();
    EXPECT_EQ(waves.get("current_wave").get<double>(), 3);
    crossed->cancel(b);
    auto* next = attack<OmbraskFemaleAttackCrossed>(restored, "f_attack_crossed");
    next->init(process, 0, 180, "orb", 8, 100, 120, Point2D(0, -20), 1);
    next->load(restored, waves, lyr::Size2D(800, 600), nullptr);
    gameplayCalls().clear();
    next->startExecuting();
    // The clock has not moved since the save, so base matches the saved attack time of 250. One ms
    // later it is 251 and nothing is due; at base + 60 it is 310, past the 300 of wave 4. Firing
    // at base + 1 would mean that the schedule had restarted.
    const double base = now;
    at(next, base + 1);
    EXPECT_EQ(spawned(), 0u) << "the fourth wave is due at 300";
    at(next, base + 60);
    EXPECT_EQ(next->waveCounter(), 4u);
    EXPECT_EQ(spawned(), 2u);
}

TEST_F(OmbraskFormAttackTest, ACancelRestoresTheLooksAndKeepsTheBullets)
{
    Ombrask* b = boss();
    b->setCurrentForm(2);
    auto* field = attack<OmbraskMaleAttackField>(b, "m_attack_field");
    field->init(process, 0, 170, "orb", 5, 100, 50, 0.2, 3, Point2D(), false);
    begin();
    run(b, field);
    at(field, 0);
    at(field, 100);
    EXPECT_EQ(b->mainSprite()->size(), lyr::Size2D(20, 30));
    b->pushActionType(OAT_Move);
    field->cancel(b);
    EXPECT_EQ(b->mainSprite()->size(), lyr::Size2D(112, 128)) << "the male look";
    EXPECT_EQ(b->underlaySprite()->size(), lyr::Size2D(128, 144));
    EXPECT_EQ(b->lastActionTypeSecond(), OAT_Attack);
    EXPECT_EQ(field->waveCounter(), -1);
    // Two waves of three bullets, at 0 and 100, all outlive the cancel.
    EXPECT_EQ(live().size(), 6u);
    // Well past the 800 ms underlay: a cancelled attack neither fires again nor reports an end
    // through the callback.
    at(field, 2000);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(spawned(), 6u);
}

// The boss dies mid-attack with no on-death script: the deleted attack's instances go with it.
TEST_F(OmbraskFormAttackTest, ABossKilledMidAttackLeavesNothingThatCallsIt)
{
    for (const char* name : {"f_attack_laser", "f_attack_crossed", "m_attack_field", "m_attack_circled"}) {
        SCOPED_TRACE(name);
        Ombrask* b = boss();
        // One point of life, so that the single hit below kills the boss.
        b->setLife(1);
        b->forceExecuteAction(name);
        // One short step gets the attack under way before the hit, so that its animations are
        // running when the boss dies.
        clock.advance(16);
        frame();
        process->bossList()->process();
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        EXPECT_FALSE(process->bossList()->onBossHit(b->femaleBody()));
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        // Three seconds of frames, far longer than the 600 and 800 ms attack animations. The loop
        // has no check of its own: a leftover animation calling into the deleted attack would show
        // up as a crash here or under a memory checker.
        for (int i = 0; i < 30; ++i) {
            clock.advance(100);
            frame();
            process->bossList()->process();
        }
        process->clearCompletionPopupDisplayFlags();
    }
}

} // namespace
