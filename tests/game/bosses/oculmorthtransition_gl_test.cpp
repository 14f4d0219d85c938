// The second boss's full-middle transition drawn in a window on a manual clock: the middle body fades in and the five
// eyes take the middle look, pixels read back before, half-way and after (on the OpenGL 3 shader path, or the
// fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1).
#include "../gametesting.h"
#include "../gamewindowtesting.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bosses/oculmorthtransition.h"
#include "game/gameplayprocess.h"

#include "animations/animationscolor.h"
#include "resource/folder.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "../quadranttexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace
{

// Names the member that Expose is to reach: the type is a pointer to a bool data member of
// GameplayProcess, and the tag itself is never instantiated as an object.
struct BattleFlag
{
    using type = bool GameplayProcess::*;
};

} // namespace

// An explicit instantiation may name a private member, which ordinary code may not. It has to
// stand in a namespace enclosing gametesting, so the unnamed namespace is closed before it and
// opened again after.
template struct gametesting::Expose<BattleFlag, &GameplayProcess::m_battle_started>;

namespace
{

using namespace game::bosses;
using gametesting::RGB;

const RGB Black{0, 0, 0};
const RGB Red{255, 0, 0};
const RGB Green{0, 255, 0};
const RGB White{255, 255, 255};


// SetUp places a hidden green body amid five white eyes and registers a transition whose target is
// the middle look, which is red. Each stage therefore shows in a single pixel: black to green at
// the body, white to red at an eye.
class OculMorthTransitionDrawing : public gametesting::GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a half-built game.
        if (HasFatalFailure()) {
            return;
        }
        process = game->gameplayProcess();
        lyr::resource::Tree* tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        texture = gametesting::quadrantTexture(renderer);
        tree->root()->addResource("omeyes/quadrants", texture, true);
        const auto frame = [tree](const char* name, const lyr::Rect2D& block) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = "omeyes/quadrants";
            options->TextureRectangle = block;
            options->Rectangle = lyr::Rect2D(0, 0, 40, 40);
            tree->root()->addResource(name, options, true);
        };
        // The blocks keep 8 texels between them (28 to 36), so filtering at a block's edge does
        // not mix in the neighbouring colour.
        frame("omeyes/red", lyr::Rect2D(4, 4, 28, 28));
        frame("omeyes/white", lyr::Rect2D(36, 36, 60, 60));

        scene = new lyr::Scene();
        renderer->add(scene);
        OculMorthStatics* statics = process->bossStatics()->oculMorthStatics();
        const auto sprite = [this](const lyr::Point2D& at, double size, const lyr::Rect2D& block) {
            auto* made = new lyr::Sprite2D();
            scene->addNode(made);
            made->setTexture(texture);
            made->setTextureCoordinates(block);
            made->setArea(lyr::Rect2D(at.x() - size / 2, at.y() - size / 2, at.x() + size / 2, at.y() + size / 2));
            return made;
        };
        // The underlay covers x 340 to 460 and y 240 to 360, which touches none of the eyes, so a
        // probe at an eye's centre reads that eye and not the body.
        lyr::Sprite2D* underlay = sprite(lyr::Point2D(400, 300), 120, lyr::Rect2D(4, 36, 28, 60));
        underlay->setVisible(false);
        statics->setMainUnderlaySprite(underlay);
        main = sprite(lyr::Point2D(400, 300), 100, lyr::Rect2D(36, 4, 60, 28));
        main->setVisible(false);
        statics->setMainSprite(main);
        for (const lyr::Point2D& at : eyes) {
            lyr::Sprite2D* eyeUnderlay = sprite(at, 44, lyr::Rect2D(36, 36, 60, 60));
            eyeUnderlay->setVisible(false);
            // The lists take bare pointers, so a reference is taken by hand for each sprite
            // pushed; the main sprites go through setters instead.
            eyeUnderlay->addRef();
            statics->mutableEyeUnderlays().push_back(eyeUnderlay);
            lyr::Sprite2D* eye = sprite(at, 40, lyr::Rect2D(36, 36, 60, 60));
            eye->addRef();
            statics->mutableEyes().push_back(eye);
        }
        EyeStateOptions middle;
        // Every list holds one frame, so the look has no in-between picture and the eye is red
        // from its first frame.
        OculMorthStatics::fillEyeStateOptions(middle, game.get(), 0, 300, {"omeyes/red"}, {"omeyes/red"},
                                              {"omeyes/red"}, {"omeyes/red"});
        statics->setMiddleEyeStateOptions(middle);
        EyeStateOptions down;
        OculMorthStatics::fillEyeStateOptions(down, game.get(), 0, 300, {"omeyes/white"}, {"omeyes/white"},
                                              {"omeyes/white"}, {"omeyes/white"});
        statics->addNonMiddleEyeStateOptions(down);

        // The body fades from transparent to opaque in 400 ms and out again the same way.
        const auto fade = [](const lyr::AColor& from, const lyr::AColor& to, double time, bool looped) {
            // The Ref returned here lives only to the end of the calling statement, so the
            // animations object must keep its own reference to what it is given.
            lyr::Ref<lyr::animations::Color> made(new lyr::animations::Color());
            made->setMinColor(from);
            made->setMaxColor(to);
            made->setTime(time);
            made->setLooped(looped);
            return made;
        };
        // The fourth component counts transparency: 0 is opaque and 255 is invisible.
        const lyr::AColor opaque(255, 255, 255, 0);
        const lyr::AColor clear(255, 255, 255, 255);
        OculMorthAnimations* animations = statics->animations();
        animations->setAppearAnimations(fade(clear, opaque, 400, false).get(), fade(clear, opaque, 400, false).get(),
                                        main, underlay);
        // Both ends are the same opaque colour, so once the body has appeared its pixel no longer
        // depends on the moment it is read.
        animations->setIdleAnimations(fade(opaque, opaque, 1000, true).get(), fade(opaque, opaque, 1000, true).get(),
                                      main, underlay);
        animations->setDisappearAnimations(fade(opaque, clear, 400, false).get(),
                                           fade(opaque, clear, 400, false).get(), main, underlay);

        boss = new OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(10);
        boss->setMaxLife(10);
        process->bossList()->addBoss(boss);
        // The statics are handed over directly because init() is not called here; it would perform
        // the first step of the sequence.
        boss->setStatics(statics);
        // The sequence's next step waits well past the test: only the forced transition runs.
        boss->setExecutionDelay(60000);
        boss->setCurrentVisualizationState(AllEyesState);
        EyeBehaviourStates looking;
        for (EyeStateIndex e : FiveEyes) {
            looking.insert(e, EyeBehaviourState{false, 0.0f, false});
        }
        // The states must be stored before the loop below, which dereferences find() without
        // comparing it with the end.
        boss->setEyeBehaviourStates(looking);
        for (EyeStateIndex e : FiveEyes) {
            boss->updateEyeAnimated(e, boss->eyeBehaviourStates().find(e)->second, false, nullptr);
            boss->showEye(e);
        }
        // Differs from the state stored above only in the last field, so that field alone accounts
        // for the turn from white to red.
        EyeBehaviourState ahead{false, 0.0f, true};
        auto* transition = new OculMorthTransition(
            "transition_to_full_middle", true,
            {{ESI_Top, ahead}, {ESI_LeftTop, ahead}, {ESI_LeftBottom, ahead}, {ESI_RightTop, ahead},
             {ESI_RightBottom, ahead}});
        transition->setProcess(process);
        boss->addAction(transition);
        // Writes the flag straight into the process, so none of the work of starting a battle is
        // involved.
        process->*gametesting::Exposed<BattleFlag>::member = true;
    }
    void TearDown() override
    {
        if (game) {
            process->*gametesting::Exposed<BattleFlag>::member = false;
            // The boss was given the statics, so it leaves the list before they are reset.
            process->bossList()->clear();
            process->bossStatics()->reset();
        }
        GameWindowTest::TearDown();
    }

    /// The body's centre and the top eye's, in the picture the next frame draws.
    std::vector<RGB> look(const std::string& name)
    {
        // The results in seen follow the order of the probes: index 0 is the body and index 1 the
        // eye. Both settings must precede frame(), which does the drawing and reading.
        probes = {{400, 300}, {int(eyes[0].x()), int(eyes[0].y())}};
        screenshot = name;
        frame(0);
        return seen;
    }

    // No eye overlaps another, and the first entry is the one look() probes.
    const std::vector<lyr::Point2D> eyes = {{400, 450}, {260, 370}, {290, 180}, {540, 370}, {510, 180}};
    GameplayProcess* process = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::Texture* texture = nullptr;
    lyr::Sprite2D* main = nullptr;
    OculMorth* boss = nullptr;
};

TEST_F(OculMorthTransitionDrawing, TheFullMiddleFadesTheBodyInAndTurnsEveryEyeToTheMiddleLook)
{
    std::vector<RGB> before = look("omeyes_before");
    expectNear(before[0], Black, 8, "no body before");
    expectNear(before[1], White, 8, "the eye looks down");

    boss->forceExecuteAction("transition_to_full_middle");
    // A frame of no length lets the transition start at the current time, so the 200 ms that
    // follow are exactly half of the 400 ms fade: 255 * 200 / 400 is about 128 of green.
    frame(0);
    frame(200);
    std::vector<RGB> half = look("omeyes_half");
    // A tolerance of 24 accepts 104 to 152, roughly 163 to 238 ms into the fade, so neither a
    // finished fade nor one that has not begun can pass.
    expectNear(half[0], RGB{0, 128, 0}, 24, "the body half faded in");
    expectNear(half[1], Red, 8, "the eye in the middle look at once");

    // Brings the total to 401 ms, just past the end of the fade.
    frame(201);
    // Lets the boss notice that the transition is over before its state and current action are
    // checked.
    boss->process();
    std::vector<RGB> after = look("omeyes_after");
    expectNear(after[0], Green, 8, "the body in full");
    expectNear(after[1], Red, 8, "the eye stays in the middle look");
    EXPECT_EQ(boss->currentVisualizationState(), 63u);
    // Nothing follows the transition, since the 60000 ms delay has barely begun.
    EXPECT_EQ(boss->currentAction(), nullptr);
    // Starts at 1 because look() has already covered the first eye. Each pass replaces the probes
    // with a single one, so its colour is at index 0.
    for (size_t i = 1; i < eyes.size(); ++i) {
        probes = {{int(eyes[i].x()), int(eyes[i].y())}};
        frame(0);
        expectNear(seen.at(0), Red, 8, "eye " + std::to_string(i));
    }
}

} // namespace
