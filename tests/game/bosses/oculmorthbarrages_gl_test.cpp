// The second boss's trap barrage drawn in a window on a fixture boss: the two magic circles charging over the moving
// eyes, then the fans flying from both eyes, pixels read back (on the OpenGL 3 shader path, or the fixed-function
// path under MESA_GL_VERSION_OVERRIDE=2.1).
#include "../gamewindowtesting.h"

#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bosses/oculmorthtrapbarrage.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"

#include "p2d/world.h"

#include "animations/animationsgeometry.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "../quadranttexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>


namespace
{

using gametesting::RGB;
using lyr::Point2D;
using lyr::Rect2D;

const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};
const RGB White{255, 255, 255};

// Builds a small stage by hand: coloured blocks as looks, five eyes with hidden circles, and one
// trap barrage driven directly instead of through the boss's action list. Drawing, world, bullets
// and trap are advanced by step(), and single pixels are read by at().
class OculMorthTrapBarrageDrawing : public gametesting::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        process = game->gameplayProcess();
        process->recreateWorld();
        tree = new lyr::resource::Tree(renderer);
        // The tree is added under the empty prefix, so the names below are found just as they are
        // written. It has to be in place before any sprite or bullet type asks for a look.
        renderer->addTree("", tree);
        tree->root()->addResource("om_test/quadrants", gametesting::quadrantTexture(renderer), true);
        // Every block stays 4 pixels clear of the quadrant borders, so smoothing at the edges does
        // not mix in a neighbour's colour. The circle, 70 wide, covers the whole 40-wide eye, so a
        // pixel at the eye's middle tells which of the two is seen.
        look("om_test/eye", Rect2D(36, 36, 60, 60), 40);       // white
        look("om_test/circle", Rect2D(4, 4, 28, 28), 70);      // red
        look("om_test/circle_end", Rect2D(4, 36, 28, 60), 70); // blue
        look("om_test/orb", Rect2D(36, 4, 60, 28), 12);        // green
        scene = new lyr::Scene();
        renderer->add(scene);

        player = lyr::Ref<lyr::Sprite2D>(new lyr::Sprite2D());
        // The player's middle is at x 400, half-way between the moving eyes at 300 and 500, which
        // decides where the two fans are aimed.
        player->setArea(Rect2D(390, 40, 410, 60));
        scene->addNode(player.get());
        game->player()->init(player.get(), true);
        process->bulletRegistry()->addBulletType(
            "om_test_orb", new game::bullets::BulletTypeSettings(renderer, "om_test/orb", lyr::AColor(255, 255, 255, 0),
                                                                 true));

        statics = process->bossStatics()->oculMorthStatics();
        // The order is that of the eye indexes: top, left top, left bottom, right top, right
        // bottom. The trap below uses entries 2 and 4, at (300, 320) and (500, 320).
        const Point2D at[] = {{400, 520}, {280, 460}, {300, 320}, {520, 460}, {500, 320}};
        for (const Point2D& middle : at) {
            statics->mutableEyes().push_back(sprite("om_test/eye", middle, true));
            statics->mutableEyeUnderlays().push_back(sprite("", middle, false));
            statics->mutableMagicCircles().push_back(sprite("om_test/circle", middle, false));
        }
        auto* charge = new lyr::animations::Rotate();
        // A quarter turn in 400 ms, so after 200 ms the angle is an eighth of a turn, pi / 4.
        charge->setMinAngle(0);
        charge->setMaxAngle(M_PI / 2);
        charge->setTime(400);
        statics->animations()->setMagicCircleChargeEyeBarrageAnimation(charge, statics->magicCircles());
        statics->animations()->setEyeBarrageProperties(0.3, 0, lyr::AColor(255, 255, 255, 0),
                                                       lyr::AColor(255, 255, 255, 128), "om_test/circle",
                                                       "om_test/circle_end");
        game::bosses::TrackingSpreadBarrageAttackOptions record;
        record.waveInterval = 100;
        record.waveCount = 10;
        record.cycleDelay = 500;
        // Three bullets to a fan give it a true middle one, which flies exactly along the aim and
        // can be checked without the spread.
        record.bullets = game::bosses::BulletAttackOptions{0.5, "om_test_orb", 200, 3};
        record.lastWaveBullets = record.bullets;
        record.damageThreshold = 10;
        statics->setTrackingSpreadBarrageOptions(1, record);
        *statics->trapBarrageOptions() = game::bosses::TrapBarrageOptions{5000, 50, 1000};
        // Stands in for the script object whose function the trap's script text calls. An existing
        // game object is kept and only extended.
        game->evalInContext("this.game = this.game || {}; game.OculMorthBossFight = {toggleLightBlueState: "
                            "function() {}};");

        // The boss does not go through its usual start; it gets just the process and the statics
        // that the trap works with.
        boss = lyr::Ref<game::bosses::OculMorth>(new game::bosses::OculMorth());
        boss->setGameplayProcess(process);
        boss->setStatics(statics);
        trap = std::make_unique<game::bosses::OculMorthTrapBarrage>(
            "trap_barrage_1", 1, 2, 4, "game.OculMorthBossFight.toggleLightBlueState();");
        trap->setProcess(process);
    }
    void TearDown() override
    {
        // The trap goes first, as it was started with a plain pointer to the boss. Bullets, player
        // and statics follow while the game still exists, and the base class closes it last.
        trap.reset();
        process->bulletRegistry()->killAllBullets();
        game->player()->init(nullptr, true);
        boss = nullptr;
        process->bossStatics()->reset();
        GameWindowTest::TearDown();
    }

    void look(const char* name, const Rect2D& block, double size)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "om_test/quadrants";
        options->TextureRectangle = block;
        options->Rectangle = Rect2D(0, 0, size, size);
        tree->root()->addResource(name, options, true);
    }
    /// A sprite in the scene with one reference for the statics' list.
    lyr::Sprite2D* sprite(const char* options, const Point2D& middle, bool visible)
    {
        auto* made = new lyr::Sprite2D();
        made->addRef();
        scene->addNode(made);
        if (options[0] != '\0') {
            made->set(options);
        }
        // The look brings a rectangle that starts at (0, 0), so the position is set after it; the
        // other way round the look would move the sprite back to the corner.
        made->setMiddle(middle);
        made->setVisible(visible);
        return made;
    }
    /// A frame ms later: the animations, the drawing, the world's step, then the bullets' and the trap's steps.
    void step(double ms)
    {
        frame(ms);
        // The world takes seconds while the frame takes milliseconds. The trap comes last and so
        // sees animations and bullets already advanced by the same time.
        process->world()->step(ms / 1000.0);
        process->bulletRegistry()->process();
        trap->process();
    }
    RGB at(int x, int y)
    {
        probes = {{x, y}};
        // A frame of 0 ms draws the scene again for reading without moving anything on, so probes
        // can be added between steps without changing the timing.
        frame(0);
        return seen.at(0);
    }

    GameplayProcess* process = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::Ref<lyr::Sprite2D> player;
    game::bosses::OculMorthStatics* statics = nullptr;
    lyr::Ref<game::bosses::OculMorth> boss;
    std::unique_ptr<game::bosses::OculMorthTrapBarrage> trap;
};

TEST_F(OculMorthTrapBarrageDrawing, TheCirclesChargeOverTheMovingEyesThenFansFlyFromBoth)
{
    expectNear(at(300, 320), White, 8, "the left moving eye before the charge");
    trap->start(boss.get(), [](game::bosses::OculMorth*) {});
    // The step of 0 ms lets the charge begin before time passes, so the next 200 ms are exactly
    // half of its 400.
    step(0);
    step(200);
    screenshot = "om_trap_charge";
    expectNear(at(300, 320), Red, 8, "the left circle charging");
    expectNear(at(500, 320), Red, 8, "the right circle charging");
    expectNear(at(400, 520), White, 8, "the top eye has no circle");
    EXPECT_NEAR(statics->magicCircles()[2]->angle(), M_PI / 4, 1e-6) << "half turned";

    // This brings the charge to 450 ms, past its end. The state is asserted because the waves
    // counted below start from here.
    step(250);
    ASSERT_EQ(trap->state(), 1u) << "both charges ended";
    expectNear(at(300, 320), White, 8, "the circle hidden in its end look");
    // The end colour and look are written even though the circle is now hidden, which is why the
    // eye's white shows at its middle.
    EXPECT_EQ(statics->magicCircles()[2]->color(), lyr::AColor(255, 255, 255, 128));

    // Player between the eyes: the left eye fires towards (W, 0), the right one towards (0, 0).
    for (int i = 0; i < 6; ++i) {
        step(50);
    }
    screenshot = "om_trap_fans";
    // Six is the first wave alone, three bullets from either eye. Stopping here on fewer protects
    // the fixed indexes 1 and 4 used below.
    ASSERT_GE(process->bulletRegistry()->activeBullets().size(), 6u);
    // Wave 1's middle bullets fly straight at their targets, out of their eyes.
    const auto& bullets = process->bulletRegistry()->activeBullets();
    const struct
    {
        size_t bullet;
        Point2D eye;
        Point2D target;
        const char* what;
    } fans[] = {{1, {300, 320}, {800, 0}, "a bullet of the left fan"},
                {4, {500, 320}, {0, 0}, "a bullet of the right fan"}};
    for (const auto& fan : fans) {
        const Point2D p = bullets[fan.bullet].second->position();
        const Point2D flown = p - fan.eye;
        EXPECT_NEAR(std::atan2(flown.y(), flown.x()),
                    std::atan2(fan.target.y() - fan.eye.y(), fan.target.x() - fan.eye.x()), 1e-6)
            << fan.what;
        // The eye reaches 20 out from its middle along each axis. Beyond that distance the bullet
        // has clearly left its starting point, so the angle is well defined.
        EXPECT_GT(std::hypot(flown.x(), flown.y()), 20.0) << fan.what;
        expectNear(at(int(std::lround(p.x())), int(std::lround(p.y()))), Green, 8, fan.what);
    }
    // The middle paths cross x 400 at y 256, well above this point, so black here shows that the
    // fans leave a gap between them.
    expectNear(at(400, 200), Black, 8, "nothing between the fans");
}

} // namespace
