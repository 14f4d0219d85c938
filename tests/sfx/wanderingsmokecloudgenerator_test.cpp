// The wandering smoke clouds: their draws against an engine seeded alike, their waits and crossings on a manual
// clock, the off-screen places, the ordered ranges, their pictures through a scene and their references.
#include "sfx/wanderingsmokecloudgenerator.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "game/gamehelpers.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "sfx/uniformdraws.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace
{

using Range = lyr::Pair<double, double>;

class CloudsTest : public ::testing::Test
{
protected:
    // The 800 x 600 window and the 100 x 50 picture are the numbers behind the places expected
    // below. Half the picture is 50, so the places just out of sight are x -51 and 851.
    void SetUp() override
    {
        renderer.settings()->setScreenWidth(800);
        renderer.settings()->setScreenHeight(600);
        lyr::resource::Folder* root = renderer.tree("")->root();
        texture = new lyr::Texture();
        root->addResource("cloud_sheet", texture, true);
        options = new lyr::Sprite2D::Options();
        // The options refer to the texture by its resource name, which must match the name it was
        // added under.
        options->Texture = "cloud_sheet";
        options->TextureRectangle = lyr::Rect2D(0, 0, 100, 50);
        options->Rectangle = lyr::Rect2D(0, 0, 100, 50);
        root->addResource("cloud", options, true);
        // As in play: the level's scene is the renderer's.
        scene = lyr::makeRef<lyr::Scene>();
        renderer.addScene(scene.get());
    }
    void TearDown() override
    {
        // run leaves one animation per cloud in the renderer's list, so the list is emptied before
        // the scene goes.
        renderer.animations()->clearNow();
        renderer.removeScene(scene.get());
    }

    // The ranges may come with their ends in either order. The generator starts in the fixture's
    // scene, and the returned reference lets it go at the end of the test unless something else
    // still holds it.
    lyr::Ref<sfx::WanderingSmokeCloudGenerator> make(unsigned int count, Range limits, Range movement, Range delay)
    {
        return lyr::Ref<sfx::WanderingSmokeCloudGenerator>(new sfx::WanderingSmokeCloudGenerator(
            scene.get(), &renderer, count, {options, texture}, lyr::AColor(1, 2, 3, 4), nullptr, limits, movement,
            delay));
    }
    /// A seed whose first coin comes up 0, so that the crossing goes from left to right.
    static std::uint32_t leftToRightSeed()
    {
        // The search has no upper bound; it stops at the first seed whose first coin is 0, the
        // coin that starts a cloud at x -51.
        for (std::uint32_t seed = 1;; ++seed) {
            std::mt19937 engine(seed);
            if (sfx::drawCoin(engine) == 0) {
                return seed;
            }
        }
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Texture* texture = nullptr;
    lyr::Sprite2D::Options* options = nullptr;
    lyr::Ref<lyr::Scene> scene;
};

TEST_F(CloudsTest, RangesAreStoredOrderedAndOffScreenPlacesClearTheWindow)
{
    auto generator = make(1, {500, 100}, {9, 3}, {2, 1});
    EXPECT_EQ(generator->spawnLimits(), (Range{100, 500}));
    EXPECT_EQ(generator->movementTimeRange(), (Range{3, 9}));
    EXPECT_EQ(generator->delayRange(), (Range{1, 2}));
    // The setter orders its two ends just as the constructor does: 9 and 3 are stored as 3 and 9.
    generator->setSpawnLimits(9, 3);
    EXPECT_EQ(generator->spawnLimits(), (Range{3, 9}));
    // Half the width plus one pixel lies beyond each edge: -(50 + 1) = -51 and 800 + 50 + 1 = 851.
    EXPECT_EQ(generator->offScreenX(100), lyr::Point2D(-51, 851));
    // Half of 101 is 50.5, which would give -51.5 and 851.5; the places are whole numbers, one
    // further out than for a width of 100.
    EXPECT_EQ(generator->offScreenX(101), lyr::Point2D(-52, 852));

    // Equal ends always give that value.
    auto fixed = make(3, {250, 250}, {700, 700}, {40, 40});
    // run rounds the heights it draws, and 250 is already whole, so the exact comparisons hold.
    fixed->run();
    for (const auto& cloud : fixed->clouds()) {
        EXPECT_EQ(cloud.start.y(), 250);
        EXPECT_EQ(cloud.end.y(), 250);
        EXPECT_EQ(cloud.movementTime, 700);
        EXPECT_EQ(cloud.delay, 40);
    }
}

TEST_F(CloudsTest, TheDrawsComeInTheirOrderFromTheSeededEngine)
{
    // The constructor's engine is seeded with one value of the game's random device.
    random_device::setSource([] { return 12345; });
    random_device device;
    // The source gives the same value at every reading, so this engine and the one made in the
    // constructor start in the same state.
    std::mt19937 copy(device());
    auto generator = make(3, {100, 500}, {1000, 2000}, {10, 20});
    // The source is put back only after the constructor has read its seed from it.
    random_device::setSource(nullptr);
    // Each cloud uses five draws: coin, start height, end height, movement time, delay. One engine
    // serves all the clouds in turn, so a draw added, dropped or moved would shift every value
    // after it.
    for (const auto& cloud : generator->clouds()) {
        const int coin = sfx::drawCoin(copy);
        const double start = sfx::drawBetween(copy, 100, 500);
        const double end = sfx::drawBetween(copy, 100, 500);
        EXPECT_EQ(cloud.start, lyr::Point2D(coin ? 851 : -51, start));  // not rounded here
        EXPECT_EQ(cloud.end, lyr::Point2D(coin ? -51 : 851, end));
        EXPECT_EQ(cloud.movementTime, sfx::drawBetween(copy, 1000, 2000));
        EXPECT_EQ(cloud.delay, sfx::drawBetween(copy, 10, 20));
        EXPECT_TRUE(cloud.waiting);
        EXPECT_EQ(cloud.sprite->middle(), cloud.start);
    }

    // run draws again, rounding the heights; an arrival draws the end height, the movement time and the delay.
    generator->seed(77);
    // Both engines are seeded anew, so the draws used up by the constructor do not matter for
    // those of run.
    copy.seed(77);
    generator->run();
    for (const auto& cloud : generator->clouds()) {
        const int coin = sfx::drawCoin(copy);
        EXPECT_EQ(cloud.start, lyr::Point2D(coin ? 851 : -51, std::round(sfx::drawBetween(copy, 100, 500))));
        EXPECT_EQ(cloud.end, lyr::Point2D(coin ? -51 : 851, std::round(sfx::drawBetween(copy, 100, 500))));
        EXPECT_EQ(cloud.movementTime, sfx::drawBetween(copy, 1000, 2000));
        EXPECT_EQ(cloud.delay, sfx::drawBetween(copy, 10, 20));
    }
    // Past every wait, then past every crossing.
    clock.advance(20);
    // The delays lie between 10 and 20 ms, so after 20 ms this frame ends every wait. The next
    // one, 2000 ms later, ends every crossing, as no movement time is longer.
    generator->render();
    clock.advance(2000);
    generator->render();
    for (const auto& cloud : generator->clouds()) {
        EXPECT_TRUE(cloud.waiting);
        EXPECT_EQ(cloud.sprite->middle(), cloud.start);
        // On arrival the old end becomes the start and the cloud aims at the other side. No coin
        // is drawn for that, so copy advances by only three draws per cloud; 400 is the middle of
        // the window.
        EXPECT_EQ(cloud.end.x(), cloud.start.x() > 400 ? -51 : 851);
        EXPECT_EQ(cloud.end.y(), std::round(sfx::drawBetween(copy, 100, 500)));
        EXPECT_EQ(cloud.movementTime, sfx::drawBetween(copy, 1000, 2000));
        EXPECT_EQ(cloud.delay, sfx::drawBetween(copy, 10, 20));
    }
}

TEST_F(CloudsTest, ACloudWaitsThenCrossesAndComesBackTheOtherWay)
{
    // Equal ends fix the movement time at 4000 ms and the delay at 1000 ms, so only the heights
    // depend on the seed.
    auto generator = make(1, {200, 300}, {4000, 4000}, {1000, 1000});
    const std::uint32_t seed = leftToRightSeed();
    generator->seed(seed);
    std::mt19937 copy(seed);
    generator->run();
    // The value is known to be 0; the draw only moves copy past the coin to the heights.
    sfx::drawCoin(copy);
    const double startY = std::round(sfx::drawBetween(copy, 200, 300));
    const double endY = std::round(sfx::drawBetween(copy, 200, 300));
    // A reference, not a copy: the checks after each frame read the cloud's present state through
    // it.
    const auto& cloud = generator->clouds()[0];
    const lyr::Sprite2D* sprite = cloud.sprite;
    // The steps below hold only for a crossing from left to right, so the test stops here if the
    // seed gave the other one.
    ASSERT_EQ(cloud.start, lyr::Point2D(-51, startY));

    struct Step
    {
        // Milliseconds since the step before, not since the start.
        double advance;
        lyr::Point2D expected;
        bool waiting;
    };
    // The height expected at the fraction t of the crossing, rounded as the sprite's place is.
    auto at = [&](double t) { return std::round(startY + t * (endY - startY)); };
    // The crossing is 851 + 51 = 902 wide. After the 1000 ms wait, 2000 of 4000 ms give -51 + 451
    // = 400, and 3000 ms give -51 + 676.5 = 625.5.
    const Step steps[] = {
        {999, {-51, startY}, true},     // nothing moves before the delay
        {1, {-51, startY}, false},      // at the delay: on the start point, crossing
        {2000, {400, at(0.5)}, false},  // half way
        {1000, {626, at(0.75)}, false}, // 625.5 taken away from zero
        {1000, {851, endY}, true},      // arrived: waits again there
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.advance);
        clock.advance(step.advance);
        generator->render();
        EXPECT_EQ(sprite->middle(), step.expected);
        EXPECT_EQ(cloud.waiting, step.waiting);
    }
    EXPECT_EQ(cloud.start, lyr::Point2D(851, endY));
    EXPECT_EQ(cloud.end.x(), -51);
    // And back: the next arrival at -51 aims at 851 again.
    clock.advance(1000);
    // This frame ends the new wait of 1000 ms; the crossing back then takes the 4000 ms that
    // follow.
    generator->render();
    clock.advance(4000);
    generator->render();
    EXPECT_EQ(sprite->middle().x(), -51);
    EXPECT_EQ(cloud.end.x(), 851);
}

TEST_F(CloudsTest, CloudsKeepTheirPictureInASceneAndRunAddsTheirAnimations)
{
    auto generator = make(2, {100, 200}, {10, 20}, {1, 2});
    for (const auto& cloud : generator->clouds()) {
        EXPECT_EQ(cloud.sprite->texture(), texture);
        EXPECT_EQ(cloud.sprite->textureCoordinates(), lyr::Rect2D(0, 0, 100, 50));
        EXPECT_EQ(cloud.sprite->color(), lyr::AColor(1, 2, 3, 4));
        EXPECT_EQ(cloud.sprite->size().width, 100);
    }
    auto other = lyr::makeRef<lyr::Scene>();
    renderer.addScene(other.get());
    // The generator was built for the fixture's scene and now joins another one. After
    // rendererChanged its own scene is null, while its sprites belong to the scene it was added
    // to.
    other->addNode(generator.get());
    generator->rendererChanged();
    EXPECT_EQ(generator->scene(), nullptr);
    for (const auto& cloud : generator->clouds()) {
        EXPECT_EQ(cloud.sprite->scene(), other.get());
        EXPECT_EQ(cloud.sprite->texture(), texture);
    }
    // Building the generator adds no animation; run adds one for each of the two clouds.
    EXPECT_EQ(renderer.animations()->count(), 0u);
    generator->run();
    EXPECT_EQ(renderer.animations()->count(), 2u);
    generator->setColor(lyr::AColor(5, 5, 5, 5));
    EXPECT_EQ(generator->clouds()[1].sprite->color(), lyr::AColor(5, 5, 5, 5));

    // This reference keeps the sprite alive after its generator, so that its count can still be
    // read.
    lyr::Ref<lyr::Sprite2D> kept(generator->clouds()[0].sprite);
    other->removeNode(generator.get());
    renderer.removeScene(other.get());
    generator.reset();
    // The scene and the generator have let go by now, and the animations are the last possible
    // holders. A count of 1 then means that only kept is left.
    renderer.animations()->clearNow();
    EXPECT_EQ(kept->refsCount(), 1);

    // Options without a texture make clouds with none.
    auto orphan = lyr::Ref<sfx::WanderingSmokeCloudGenerator>(new sfx::WanderingSmokeCloudGenerator(
        scene.get(), &renderer, 1, {options, nullptr}, lyr::AColor(), nullptr, {1, 2}, {1, 2}, {1, 2}));
    EXPECT_EQ(orphan->clouds()[0].sprite->texture(), nullptr);
    // A frame must pass without harm both before run and for a cloud that has no texture.
    orphan->render();
}

} // namespace
