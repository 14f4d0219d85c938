// The waving action hint on a Game with a windowless renderer and fixture pictures, on a manual clock: its strips'
// ripple and phase, its fade and removal, its pictures per language, its pause, its wandering, and its odd settings.
#include "sfx/wavingactionhint.h"

#include "game/game.h"

#include "core/refcountable.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "utils/rand15.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

/// Changes to its list wait while it is walked, as while it draws.
class WalkedScene : public lyr::Scene
{
public:
    void walk()
    {
        lockChanges();
        for (lyr::SceneNode* node : objects()) {
            node->render();
        }
        unlockChanges();
        performQueuedActions();
    }
};

class HintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer.settings()->setScreenWidth(800);
        renderer.settings()->setScreenHeight(600);
        game = new Game(&renderer);
        lyr::resource::Folder* root = renderer.tree("")->root();
        texture = new lyr::Texture();
        root->addResource("hint_sheet", texture, true);
        addPicture("hint_en", "hint_sheet", lyr::Rect2D(0, 0, 160, 40));
        addPicture("hint_ru", "hint_sheet", lyr::Rect2D(0, 64, 160, 104));
        addPicture("orphan", "no such sheet", lyr::Rect2D(0, 0, 16, 16));
        scene = lyr::makeRef<WalkedScene>();
        renderer.addScene(scene.get());
        hint = lyr::makeRef<sfx::WavingActionHint>();
    }
    void TearDown() override
    {
        hint.reset();
        renderer.removeScene(scene.get());
        scene.reset();
        delete game;
    }
    void addPicture(const char* name, const char* sheet, const lyr::Rect2D& rect)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = sheet;
        options->TextureRectangle = rect;
        options->Rectangle = lyr::Rect2D(0, 0, rect.width(), rect.height());
        renderer.tree("")->root()->addResource(name, options, true);
    }
    void init(unsigned int perHalfWave, unsigned int waves, double wavePeriod = 1000, double lifetime = 4000,
              const lyr::Vector<lyr::String>& names = {"hint_en", "hint_ru"}, unsigned char transparency = 40)
    {
        hint->init(game, names, perHalfWave, waves, 100, 100, wavePeriod, lifetime, 20,
                   lyr::AColor(255, 255, 255, transparency));
    }
    /// Adds the hint as the native does.
    void addToScene()
    {
        hint->setScene(scene.get());
        hint->rendererChanged();
        scene->addNode(hint.get());
    }
    /// Each laid-out strip's lift above the picture's bottom edge.
    std::vector<double> offsets() const
    {
        std::vector<double> out;
        for (const lyr::Sprite2D* strip : hint->strips()) {
            out.push_back(strip->area().p0().y() - (hint->y() - 20));
        }
        return out;
    }
    std::vector<lyr::Rect2D> areas() const
    {
        std::vector<lyr::Rect2D> out;
        for (const lyr::Sprite2D* strip : hint->strips()) {
            out.push_back(strip->area());
        }
        return out;
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    Game* game = nullptr;
    lyr::Texture* texture = nullptr;
    lyr::Ref<WalkedScene> scene;
    lyr::Ref<sfx::WavingActionHint> hint;
};

TEST_F(HintTest, StripsRippleAsASineOfTheirIndex)
{
    for (const auto& [perHalfWave, waves] : {std::pair<unsigned, unsigned>{0, 3}, {4, 0}}) {
        init(perHalfWave, waves);
        ASSERT_EQ(hint->strips().size(), 1u);
        EXPECT_FALSE(hint->strips()[0]->visible());
    }
    init(4, 1);
    ASSERT_EQ(hint->strips().size(), 9u);
    const std::vector<double> lifts = offsets();
    EXPECT_EQ(std::vector<double>(lifts.begin(), lifts.begin() + 8), (std::vector<double>{0, 1, 2, 3, 4, 3, 2, 1}));
    EXPECT_FALSE(hint->strips()[8]->visible());
    // Strip 0 shows the picture's first eighth, at the centre of the wander box: (400, 290).
    EXPECT_EQ(hint->x(), 400);
    EXPECT_EQ(hint->y(), 290);
    EXPECT_NEAR(hint->strips()[0]->area().p0().x(), 320, 1e-9);
    EXPECT_NEAR(hint->strips()[0]->area().p2().x(), 340, 1e-9);
    EXPECT_NEAR(hint->strips()[0]->textureCoordinates().p2().x(), 20, 1e-9);
    EXPECT_EQ(hint->strips()[0]->texture(), texture);
    EXPECT_EQ(hint->strips()[0]->color(), lyr::AColor(255, 255, 255, 40));
}

TEST_F(HintTest, APhaseOfExactlyTwoPiStaysAndOnlyLaterIsReduced)
{
    init(4, 1, 1000);
    addToScene();
    clock.advance(1000);
    scene->walk();
    EXPECT_EQ(hint->phaseCarry(), 0);
    EXPECT_TRUE(hint->strips()[8]->visible());
    clock.advance(250);
    scene->walk();
    // 2π × 1.25 reduced once: π/2, stored as the carry, and the wave timer restarted.
    EXPECT_NEAR(hint->phaseCarry(), std::numbers::pi / 2, 1e-9);
    clock.advance(250);
    scene->walk();
    EXPECT_NEAR(hint->phaseCarry(), std::numbers::pi / 2, 1e-9);
    // φ = π: the wave index starts at -2, so the first strips are lifted 2, 1, 0.
    const std::vector<double> lifts = offsets();
    ASSERT_GE(lifts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(lifts[i], 2.0 - static_cast<double>(i), 1e-9) << "strip " << i;
    }
}

TEST_F(HintTest, FadesOverTheSecondHalfOfItsLifeAndLeavesItsScene)
{
    init(4, 1, 1000, 4000);
    addToScene();
    lyr::Ref<lyr::Sprite2D> strip(hint->strips()[0]);
    hint.reset();  // the scene's reference is the only one
    struct Step
    {
        double at;
        int transparency;
    };
    for (const Step& step : {Step{1000, 40}, Step{2000, 40}, Step{3000, 147}}) {
        clock.set(step.at);
        scene->walk();
        EXPECT_EQ(strip->color().a(), step.transparency) << step.at;
    }
    clock.set(4000);
    scene->walk();
    EXPECT_EQ(scene->objectCount(), 0u);
    EXPECT_EQ(strip->refsCount(), 1);
}

TEST_F(HintTest, MissingPicturesThrowAndKeepThePreviousOnes)
{
    init(4, 1);
    struct Case
    {
        lyr::Vector<lyr::String> names;
        const char* message;
    };
    const Case cases[] = {
        {{"no such hint", "hint_ru"}, "Unable to find options:no such hint"},
        {{"hint_en", "orphan"}, "Unable to find texture:no such sheet"},
    };
    for (const Case& c : cases) {
        try {
            hint->init(game, c.names, 2, 1, 100, 100, 1000, 4000, 20, lyr::AColor());
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(hint->pictures().size(), 2u);
        EXPECT_EQ(hint->strips().size(), 9u);
    }
}

TEST_F(HintTest, ThePictureOfTheCurrentLanguageIsShown)
{
    game->config().m_language = 1;
    struct Case
    {
        lyr::Vector<lyr::String> names;
        double textureY;  // the strips' texture bottom; -1: nothing drawn
    };
    const Case cases[] = {{{"hint_en", "hint_ru"}, 64}, {{"hint_en"}, 0}, {{}, -1}};
    for (const Case& c : cases) {
        init(2, 1, 1000, 4000, c.names);
        if (c.textureY < 0) {
            for (const lyr::Sprite2D* strip : hint->strips()) {
                EXPECT_FALSE(strip->visible());
            }
            continue;
        }
        EXPECT_EQ(hint->strips()[0]->textureCoordinates().p0().y(), c.textureY);
    }
}

TEST_F(HintTest, APauseFreezesTheStripsAndTheRippleGoesOnFromTheSamePhase)
{
    init(4, 1, 1000);
    addToScene();
    clock.advance(300);
    scene->walk();
    const std::vector<lyr::Rect2D> before = areas();
    // The hint sees the pause at its next frame.
    game->pause();
    scene->walk();
    for (int i = 0; i < 10; ++i) {
        clock.advance(100);
        scene->walk();
        EXPECT_EQ(areas(), before);
    }
    game->unpause();
    scene->walk();
    EXPECT_EQ(areas(), before);
    // Unpaused, the hint that started 1,300 ms ago has lived 300 ms: the fade has not begun.
    clock.advance(10);
    scene->walk();
    EXPECT_NE(areas(), before);
    EXPECT_EQ(hint->strips()[0]->color().a(), 40);
}

TEST_F(HintTest, WandersBetweenRandomTargetsInsideTheBox)
{
    init(2, 1, 1000, 100000);
    addToScene();
    std::srand(7);
    const double r1 = utils::rand15();
    const double r2 = utils::rand15();
    std::srand(7);
    clock.advance(99);
    scene->walk();
    EXPECT_FALSE(hint->moving());
    clock.advance(1);
    scene->walk();
    ASSERT_TRUE(hint->moving());
    // Half width 80, half height 20, margin 20.
    const double tx = 80 + (800 - 160) * r1 / 32767;
    const double ty = 20 + (600 - 20 - 40) * r2 / 32767;
    EXPECT_NEAR(hint->targetX(), tx, 1e-9);
    EXPECT_NEAR(hint->targetY(), ty, 1e-9);
    clock.advance(50);
    scene->walk();
    EXPECT_NEAR(hint->x(), 400 + (tx - 400) / 2, 1e-9);
    clock.advance(50);
    scene->walk();
    EXPECT_FALSE(hint->moving());
    EXPECT_NEAR(hint->x(), tx, 1e-9);
    EXPECT_NEAR(hint->y(), ty, 1e-9);
}

TEST_F(HintTest, OddSettingsNeitherHangNorDivideByZero)
{
    // A wave period of 0: the ripple stands still.
    init(4, 1, 0);
    addToScene();
    const std::vector<double> still = offsets();
    clock.advance(16);
    scene->walk();
    clock.advance(500);
    scene->walk();
    EXPECT_EQ(offsets(), still);
    EXPECT_EQ(hint->phaseCarry(), 0);
    scene->removeNode(hint.get());

    // A lifetime of 0: no fade, and gone at the first frame.
    init(4, 1, 1000, 0);
    addToScene();
    EXPECT_EQ(hint->strips()[0]->color().a(), 40);
    scene->walk();
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(HintTest, NewStripsOfASecondInitInASceneAreDrawnAndKeepTheirTexture)
{
    addToScene();
    init(2, 1);
    for (const lyr::Sprite2D* strip : hint->strips()) {
        EXPECT_EQ(strip->scene(), scene.get());
    }
    scene->removeNode(hint.get());

    // Started while the game is paused, then added as the native adds it: the strips keep the picture.
    auto paused = lyr::makeRef<sfx::WavingActionHint>();
    game->pause();
    paused->init(game, {"hint_en"}, 2, 1, 100, 100, 1000, 4000, 20, lyr::AColor());
    paused->setScene(scene.get());
    paused->rendererChanged();
    scene->addNode(paused.get());
    scene->walk();
    // The link keeps the texture's name, by which it finds the picture again in the scene's renderer.
    for (const lyr::Sprite2D* strip : paused->strips()) {
        if (!strip->visible()) {
            continue;  // the extra strip, not laid out at phase 0
        }
        EXPECT_EQ(std::string(strip->textureName()), "hint_sheet");
        EXPECT_EQ(strip->scene(), scene.get());
    }
    game->unpause();
    scene->removeNode(paused.get());
}

} // namespace
