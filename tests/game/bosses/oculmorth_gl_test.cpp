// The second boss's debug overlay drawn in a window and read back: each part's body outlined in the colour of its
// state (on the OpenGL 3 shader path, or the fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1).
#include "../gamewindowtesting.h"

#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/gameplayprocess.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

namespace
{

using gametesting::RGB;

const RGB Green{0, 255, 0};
const RGB Yellow{255, 255, 0};
const RGB Other{0, 128, 255};
const RGB Black{0, 0, 0};

class OculMorthDebugOverlay : public gametesting::GameWindowTest
{
protected:
    /// A 41 x 41 rectangle body around the point (on pixel centres, so that its edges light whole pixels).
    static lyr::p2d::Body* body(double x)
    {
        auto* made = new lyr::p2d::Body();
        made->addRef();
        made->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-20, -20, 20, 20)));
        made->setCurrentPosition(lyr::Point2D(x + 0.5, 300.5));
        return made;
    }
};

TEST_F(OculMorthDebugOverlay, EachPartIsOutlinedInTheColourOfItsState)
{
    GameplayProcess* process = game->gameplayProcess();
    game::bosses::OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer->add(scene.get());
    auto* main = new lyr::Sprite2D();
    main->setArea(lyr::Rect2D(0, 0, 10, 10));
    main->setVisible(false);
    scene->addNode(main);
    statics->setMainSprite(main);
    lyr::p2d::Body* mainBody = body(100);
    statics->setMainBody(mainBody);
    mainBody->delRef();
    for (int i = 0; i < 5; ++i) {
        statics->mutableEyeBodies().push_back(body(200 + 100 * i));
    }
    lyr::Ref<game::bosses::OculMorth> boss(new game::bosses::OculMorth());
    boss->setGameplayProcess(process);
    boss->setStatics(statics);
    // Middle and top shown; left top and left bottom appearing; the right eyes neither.
    boss->setCurrentVisualizationState(1 | 2);
    boss->setTargetVisualizationState(4 | 8);
    boss->setIsChangingVisualizationState(true);
    auto* overlay = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&boss] { boss->renderDebugShapes(); }));
    overlay->mark("test::oculmorth overlay");
    renderer->pipeline()->insertStep(lyr::pipeline::PIT_BeforeMarkedStep, "test::read back", overlay);

    // The bottom edge of each outline (y 280) at its middle, and the inside of the first.
    probes = {{100, 280}, {200, 280}, {300, 280}, {400, 280}, {500, 280}, {600, 280}, {100, 300}};
    screenshot = "oculmorth_debug_overlay";
    frame(0);
    ASSERT_EQ(seen.size(), 7u);
    const RGB expected[] = {Green, Green, Yellow, Yellow, Other, Other, Black};
    for (size_t i = 0; i < 7; ++i) {
        expectNear(seen[i], expected[i], 8, "probe " + std::to_string(i));
    }

    // The transition over without those eyes: they take the third colour.
    boss->setIsChangingVisualizationState(false);
    probes = {{300, 280}, {400, 280}};
    frame(0);
    expectNear(seen.at(0), Other, 8, "left top");
    expectNear(seen.at(1), Other, 8, "left bottom");

    // A main sprite in no scene: nothing drawn.
    lyr::Ref<lyr::Sprite2D> loose(new lyr::Sprite2D());
    statics->setMainSprite(loose.get());
    probes = {{100, 280}};
    frame(0);
    expectNear(seen.at(0), Black, 8, "no outline");

    renderer->pipeline()->removeFromPipeline(overlay, true);
    boss->releaseSprites(nullptr);
    renderer->remove(scene.get());
}

} // namespace
