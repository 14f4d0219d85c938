// The first boss's crossed attack drawn in a window on a Game timed by a manual clock: each wave's two falling
// bullets are drawn where their bodies are, apart near the boss, on one spot at half their spawn height and on the
// other's side below it, pixels read back (on the OpenGL 3 shader path, or the fixed-function path under
// MESA_GL_VERSION_OVERRIDE=2.1).
#include "../gamewindowtesting.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/ombrask.h"
#include "game/bosses/ombraskfemaleattackcrossed.h"
#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "p2d/world.h"

#include "animations/animationstexture.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "../quadranttexture.h"
#include "ombrasktuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>


namespace
{

using game::bosses::Ombrask;
using game::bosses::OmbraskFemaleAttackCrossed;
using gametesting::RGB;
using lyr::Point2D;
using lyr::Rect2D;

const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};
const RGB Blue{0, 0, 255};

// The boss's middle, the attack's offset and spread: the waves spawn at (340, 480) and (460, 480).
const Point2D BossMiddle(400, 500);
constexpr double SpawnY = 480;
constexpr double Speed = 180;

class OmbraskCrossedDrawing : public gametesting::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        process = game->gameplayProcess();
        process->recreateWorld();
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        tree->root()->addResource("cr_test/quadrants", gametesting::quadrantTexture(renderer), true);
        look("cr_test/female", Rect2D(4, 36, 28, 60), 72, 112);          // blue
        look("cr_test/female_underlay", Rect2D(4, 36, 28, 60), 72, 112); // blue
        look("cr_test/attack", Rect2D(4, 4, 28, 28), 72, 112);           // red
        look("cr_test/orb", Rect2D(36, 4, 60, 28), 12, 12);              // green
        frames("ombrask/f_attack_homing", "cr_test/attack", 2600);
        frames("ombrask/f_attack_homing_underlay", "cr_test/attack", 2800);
        scene = new lyr::Scene();
        renderer->add(scene);

        // The player out of the bullets' way.
        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        player->setArea(Rect2D(690, 30, 710, 50));
        scene->addNode(player.get());
        game->player()->init(player.get(), true);
        process->bulletRegistry()->addBulletType(
            "cr_test_orb",
            new game::bullets::BulletTypeSettings(renderer, "cr_test/orb", lyr::AColor(255, 255, 255, 0), true));

        gametesting::OmbraskLooks looks;
        looks.ball = looks.female = looks.male = "cr_test/female";
        looks.bulletType = "cr_test_orb";
        game->evalInContext(gametesting::ombraskTuningScript(looks).c_str());

        boss = new Ombrask();
        boss->setGameplayProcess(process);
        process->bossList()->addBoss(boss);
        lyr::Ref<lyr::Sprite2D> main(new lyr::Sprite2D());
        main->set("cr_test/female");
        main->setMiddle(BossMiddle);
        scene->addNode(main.get());
        boss->setCurrentForm(1);
        boss->init(main.get());
        crossed = static_cast<OmbraskFemaleAttackCrossed*>(boss->action("f_attack_crossed"));
        ASSERT_NE(crossed, nullptr);
        // Two waves 800 ms apart, the first at once.
        crossed->init(process, 0, Speed, "cr_test_orb", 2, 800, 120, Point2D(0, -20), 1);
    }
    void TearDown() override
    {
        process->bulletRegistry()->killAllBullets();
        game->player()->init(nullptr, true);
        process->bossList()->clear();
        GameWindowTest::TearDown();
    }

    void look(const char* name, const Rect2D& block, double width, double height)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "cr_test/quadrants";
        options->TextureRectangle = block;
        options->Rectangle = Rect2D(0, 0, width, height);
        tree->root()->addResource(name, options, true);
    }
    void frames(const char* name, const char* look, double time)
    {
        auto* list = new lyr::animations::OptionList();
        list->setList({look});
        list->setTime(time);
        tree->root()->addResource(name, list, true);
    }
    /// Frames of 20 ms until the attack's time: the animations, the drawing, the world's step, then the bullets'
    /// and the attack's steps.
    void until(double time)
    {
        while (now < time) {
            frame(20);
            now += 20;
            process->world()->step(0.02);
            process->bulletRegistry()->process();
            crossed->process();
        }
    }
    RGB at(double x, double y) { return pixelOfNextFrame(int(std::lround(x)), int(std::lround(y))); }
    /// The live bullets in their spawn order.
    std::vector<game::bullets::Bullet*> bullets() const
    {
        std::vector<game::bullets::Bullet*> live;
        for (const auto& active : process->bulletRegistry()->activeBullets()) {
            live.push_back(active.second);
        }
        return live;
    }
    /// Each bullet's colour read back where its body is.
    void expectDrawnOnTheirBodies(const std::string& when)
    {
        for (game::bullets::Bullet* bullet : bullets()) {
            const Point2D p = bullet->position();
            expectNear(at(p.x(), p.y()), Green, 8,
                       when + ": a bullet's body at (" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ")");
        }
    }
    /// The x of a bullet spawned at spawnX sliding by range over its fall, at height y.
    static double crossedX(double spawnX, double range, double y) { return spawnX + (1 - y / SpawnY) * range; }

    GameplayProcess* process = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::Ref<lyr::Sprite2D> player;
    Ombrask* boss = nullptr;
    OmbraskFemaleAttackCrossed* crossed = nullptr;
    double now = 0;
};

TEST_F(OmbraskCrossedDrawing, EachWavesTwoBulletsFallWhereTheirBodiesAreAndCross)
{
    expectNear(at(BossMiddle.x(), BossMiddle.y()), Blue, 8, "the female look before the attack");
    crossed->start(boss, [](Ombrask* const&) {});
    until(400);
    expectNear(at(BossMiddle.x(), BossMiddle.y()), Red, 8, "the attack's look on the boss");

    // Near the boss: the first wave's two bullets apart, sliding towards each other.
    std::vector<game::bullets::Bullet*> first = bullets();
    ASSERT_EQ(first.size(), 2u);
    const double upper = first[0]->position().y();
    EXPECT_NEAR(upper, SpawnY - Speed * 0.4, 8) << "falling at the speed";
    EXPECT_NEAR(first[0]->position().x(), crossedX(340, 120, upper), 1e-6);
    EXPECT_NEAR(first[1]->position().x(), crossedX(460, -120, upper), 1e-6);
    EXPECT_NEAR(first[1]->position().y(), upper, 1e-6) << "a wave falls side by side";
    screenshot = "ombrask_crossed_apart";
    expectDrawnOnTheirBodies("apart");
    expectNear(at(400, upper), Black, 8, "nothing between the two");
    expectNear(at(340, upper - 40), Black, 8, "nothing left behind under the spawn points");

    // At half their spawn height the two meet on one spot; the second wave falls apart above them.
    // The first wave spawns in the first 20 ms frame, then falls half its height at the speed.
    until(40 + 1000 * (SpawnY / 2) / Speed);
    std::vector<game::bullets::Bullet*> all = bullets();
    ASSERT_EQ(all.size(), 4u);
    const double half = all[0]->position().y();
    ASSERT_NEAR(half, SpawnY / 2, 8);
    EXPECT_NEAR(all[0]->position().x(), all[1]->position().x(), 4) << "the first wave on one spot";
    EXPECT_NEAR(all[0]->position().x(), 400, 4);
    screenshot = "ombrask_crossed_crossing";
    expectDrawnOnTheirBodies("crossing");
    expectNear(at(340, half), Black, 8, "nothing where the left bullet started from");
    expectNear(at(460, half), Black, 8, "nothing where the right bullet started from");
    EXPECT_LT(all[2]->position().x(), 400 - 20) << "the second wave still apart";
    EXPECT_GT(all[3]->position().x(), 400 + 20);

    // Below: each on the other's side.
    until(now + 500);
    all = bullets();
    ASSERT_EQ(all.size(), 4u);
    const double lower = all[0]->position().y();
    ASSERT_LT(lower, SpawnY / 2 - 60);
    EXPECT_GT(all[0]->position().x(), 400 + 10) << "the bullet spawned left is now right of the middle";
    EXPECT_LT(all[1]->position().x(), 400 - 10);
    screenshot = "ombrask_crossed_crossed";
    expectDrawnOnTheirBodies("crossed");
    expectNear(at(crossedX(340, 120, lower) - 2 * (crossedX(340, 120, lower) - 400), lower), Green, 8,
               "the mirror point holds the other bullet");
}

} // namespace
