// The panning sprite: the four quadrants it cuts the area and the texture into as its phase runs, on a manual
// clock; its options, periods and directions, and its sprites through scenes and renderer changes.
#include "sfx/panningsprite.h"

#include "core/refcountable.h"
#include "db/schema.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

namespace
{

enum Quadrant
{
    UpperLeft,
    UpperRight,
    LowerLeft,
    LowerRight
};

/// What one quadrant sprite holds after a frame: its area and texture coordinates.
struct Piece
{
    lyr::Rect2D area;
    lyr::Rect2D texture;
};

class PanningSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::resource::Folder* root = renderer.tree("")->root();
        texture = new lyr::Texture();
        root->addResource("mist_sheet", texture, true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "mist_sheet";
        options->TextureRectangle = lyr::Rect2D(10, 20, 74, 52);
        root->addResource("mist", options, true);
        auto* orphan = new lyr::Sprite2D::Options();
        orphan->Texture = "no such texture";
        orphan->TextureRectangle = lyr::Rect2D(0, 0, 8, 8);
        root->addResource("orphan", orphan, true);
        scene = lyr::makeRef<lyr::Scene>();
        renderer.addScene(scene.get());
    }
    void TearDown() override
    {
        scene->clear();
        renderer.removeScene(scene.get());
    }

    /// A sprite made on the test's clock, in the scene, scrolling along the direction.
    lyr::Ref<sfx::PanningSprite> make(const lyr::Point2D& direction, double period = 1000)
    {
        lyr::Ref<sfx::PanningSprite> sprite(new sfx::PanningSprite());
        sprite->init(&renderer, "mist", lyr::Rect2D(0, 0, 100, 50), direction, period);
        sprite->setScene(scene.get());
        scene->addNode(sprite.get());
        return sprite;
    }
    /// The quadrants after a frame ms after the last one.
    std::array<Piece, 4> frame(sfx::PanningSprite& sprite, double ms)
    {
        clock.advance(ms);
        sprite.render();
        std::array<Piece, 4> pieces;
        for (int i = 0; i < 4; ++i) {
            lyr::Sprite2D* quadrant = sprite.quadrants()[i];
            pieces[i] = {quadrant->area(), quadrant->textureCoordinates()};
        }
        return pieces;
    }
    static bool empty(const Piece& piece)
    {
        return lyr::is_fuzzy_zero(piece.area.width()) || lyr::is_fuzzy_zero(piece.area.height());
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Texture* texture = nullptr;
    lyr::Ref<lyr::Scene> scene;
};

TEST_F(PanningSpriteTest, CutsAreaAndTextureAtTheSplitOfItsPhase)
{
    // Phase 0.25: the shifts are 15 and 10 of the area, 10 and 6 of the texture.
    for (const lyr::Point2D& direction : {lyr::Point2D(0.6, 0.8), lyr::Point2D(-0.6, -0.8)}) {
        SCOPED_TRACE(direction.x());
        lyr::Ref<sfx::PanningSprite> sprite = make(direction);
        const std::array<Piece, 4> p = frame(*sprite, 250);
        EXPECT_EQ(p[UpperLeft].area, lyr::Rect2D(0, 40, 85, 50));
        EXPECT_EQ(p[UpperLeft].texture, lyr::Rect2D(20, 46, 74, 52));
        EXPECT_EQ(p[UpperRight].area, lyr::Rect2D(85, 40, 100, 50));
        EXPECT_EQ(p[UpperRight].texture, lyr::Rect2D(10, 46, 20, 52));
        EXPECT_EQ(p[LowerLeft].area, lyr::Rect2D(0, 0, 85, 40));
        EXPECT_EQ(p[LowerLeft].texture, lyr::Rect2D(20, 20, 74, 46));
        EXPECT_EQ(p[LowerRight].area, lyr::Rect2D(85, 0, 100, 40));
        EXPECT_EQ(p[LowerRight].texture, lyr::Rect2D(10, 20, 20, 46));
        scene->removeNode(sprite.get());
    }
}

TEST_F(PanningSpriteTest, WrapsEachPeriodAndRestartsWhenAddedAgain)
{
    lyr::Ref<sfx::PanningSprite> sprite = make({0.6, 0.8});
    // Phase 0: the whole texture over the whole area in the lower-left quadrant, the others empty.
    for (double ms : {0.0, 1000.0}) {
        SCOPED_TRACE(ms);
        const std::array<Piece, 4> p = frame(*sprite, ms);
        EXPECT_EQ(p[LowerLeft].area, lyr::Rect2D(0, 0, 100, 50));
        EXPECT_EQ(p[LowerLeft].texture, lyr::Rect2D(10, 20, 74, 52));
        EXPECT_TRUE(empty(p[UpperLeft]));
        EXPECT_TRUE(empty(p[UpperRight]));
        EXPECT_TRUE(empty(p[LowerRight]));
    }
    EXPECT_EQ(frame(*sprite, 250)[UpperRight].area, lyr::Rect2D(85, 40, 100, 50));
    // Added again: the phase counts from then.
    scene->removeNode(sprite.get());
    scene->addNode(sprite.get());
    EXPECT_EQ(frame(*sprite, 0)[LowerLeft].area, lyr::Rect2D(0, 0, 100, 50));
    EXPECT_EQ(frame(*sprite, 250)[UpperRight].area, lyr::Rect2D(85, 40, 100, 50));
}

TEST_F(PanningSpriteTest, AVerticalDirectionNeverFillsTheRightQuadrants)
{
    lyr::Ref<sfx::PanningSprite> sprite = make({0, 1});
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        const std::array<Piece, 4> p = frame(*sprite, 97);
        EXPECT_TRUE(empty(p[UpperRight]));
        EXPECT_TRUE(empty(p[LowerRight]));
        EXPECT_EQ(p[LowerLeft].area.width(), 100);
    }
}

TEST_F(PanningSpriteTest, PeriodsAndDirectionsOutOfRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Periods below 0.1 run as 0.1 ms: 0.025 ms in is a quarter of the way.
    for (double period : {0.0, -5.0, 0.05}) {
        SCOPED_TRACE(period);
        lyr::Ref<sfx::PanningSprite> sprite = make({0.6, 0.8}, period);
        EXPECT_EQ(sprite->period(), period);
        clock.advance(1000);
        EXPECT_EQ(frame(*sprite, 0.025)[UpperRight].area, lyr::Rect2D(85, 40, 100, 50));
        scene->removeNode(sprite.get());
    }
    // A period that is not a number or infinite stands still, whatever the time.
    for (double period : {nan, inf, 1e300}) {
        SCOPED_TRACE(period);
        lyr::Ref<sfx::PanningSprite> sprite = make({0.6, 0.8}, period);
        const std::array<Piece, 4> p = frame(*sprite, 123456);
        EXPECT_EQ(p[LowerLeft].area, lyr::Rect2D(0, 0, 100, 50));
        EXPECT_TRUE(empty(p[UpperRight]));
        scene->removeNode(sprite.get());
    }
    // A zero direction and one that is not a number scroll along the diagonal.
    for (const lyr::Point2D& direction : {lyr::Point2D(0, 0), lyr::Point2D(nan, 1), lyr::Point2D(inf, 0)}) {
        lyr::Ref<sfx::PanningSprite> sprite(new sfx::PanningSprite());
        sprite->init(&renderer, "mist", lyr::Rect2D(0, 0, 100, 50), direction, 1000);
        EXPECT_DOUBLE_EQ(sprite->direction().x(), 0.7071067811865476);
        EXPECT_DOUBLE_EQ(sprite->direction().y(), 0.7071067811865476);
    }
    // Areas and textures that are not finite draw nothing and leave the sprites as they were.
    lyr::Ref<sfx::PanningSprite> sprite = make({1, 0});
    const std::array<Piece, 4> before = frame(*sprite, 100);
    sprite->setArea(lyr::Rect2D(0, 0, inf, 50));
    const std::array<Piece, 4> after = frame(*sprite, 100);
    EXPECT_EQ(after[LowerLeft].area, before[LowerLeft].area);
    sprite->setArea(lyr::Rect2D(0, nan, 100, 50));
    frame(*sprite, 100);
    // A zero-sized area leaves every quadrant empty.
    sprite->setArea(lyr::Rect2D(30, 30, 30, 30));
    for (const Piece& piece : frame(*sprite, 100)) {
        EXPECT_TRUE(empty(piece));
    }
    scene->removeNode(sprite.get());
}

TEST_F(PanningSpriteTest, OptionsAreLookedUpWithTheRendererAndGiveAllFourSpritesTheTexture)
{
    lyr::Ref<sfx::PanningSprite> sprite(new sfx::PanningSprite());
    // An unknown name stores only the period.
    sprite->init(&renderer, "no such options", lyr::Rect2D(0, 0, 9, 9), {1, 0}, 750);
    EXPECT_EQ(sprite->period(), 750);
    EXPECT_EQ(std::string(sprite->options()), "");
    EXPECT_EQ(sprite->area(), lyr::Rect2D());
    EXPECT_EQ(sprite->direction(), lyr::Point2D());
    EXPECT_EQ(sprite->textureRectangle(), lyr::Rect2D());

    sprite->init(&renderer, "mist", lyr::Rect2D(0, 0, 9, 9), {0, -3}, 500);
    EXPECT_EQ(std::string(sprite->options()), "mist");
    EXPECT_EQ(sprite->direction(), lyr::Point2D(0, -1));
    EXPECT_EQ(sprite->textureRectangle(), lyr::Rect2D(10, 20, 74, 52));
    // Out of a scene setOptions does nothing.
    sprite->setOptions("orphan");
    EXPECT_EQ(std::string(sprite->options()), "mist");

    sprite->setScene(scene.get());
    scene->addNode(sprite.get());
    sprite->rendererChanged();
    for (lyr::Sprite2D* quadrant : sprite->quadrants()) {
        EXPECT_EQ(quadrant->scene(), scene.get());
        EXPECT_EQ(quadrant->texture(), texture);
    }
    EXPECT_EQ(scene->objectCount(), 1u);
    sprite->setOptions("orphan");
    EXPECT_EQ(std::string(sprite->options()), "orphan");
    EXPECT_EQ(sprite->area(), lyr::Rect2D(0, 0, 9, 9));
    EXPECT_EQ(sprite->period(), 500);
    for (lyr::Sprite2D* quadrant : sprite->quadrants()) {
        EXPECT_EQ(quadrant->texture(), nullptr);
    }

    sprite->setColor(lyr::AColor(4, 3, 2, 1));
    for (lyr::Sprite2D* quadrant : sprite->quadrants()) {
        EXPECT_EQ(quadrant->color(), lyr::AColor(4, 3, 2, 1));
    }
    EXPECT_EQ(sprite->color(), lyr::AColor(4, 3, 2, 1));

    lyr::Vector<lyr::String> names;
    sprite->schema()->getPropertyNames(names);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::string(names[0]) + "," + std::string(names[1]) + "," + std::string(names[2]), "options,area,color");
    EXPECT_EQ(std::string(sprite->metaData()->name()), "sfx::PanningSprite");

    // The node holds the only references on its sprites.
    lyr::Ref<lyr::Sprite2D> held(sprite->quadrants()[LowerRight]);
    scene->clear();
    sprite = nullptr;
    EXPECT_EQ(held->refsCount(), 1);
}

} // namespace
