// The smoke fountain: its puffs' slots over time on a manual clock (the rise, the wrap of the top puff, a stall,
// odd periods), its set-up and references, its animations and its scene forwarding.
#include "sfx/smokefountain.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

/// A puff as drawn: its centre's y and its width.
struct Puff
{
    // Slot i of n puffs starts at point.y + height * i / n, so with 4 puffs, height 300 and
    // point.y 50 the slots start at 50, 125, 200 and 275.
    double y;
    // The width grows with the share f of the height climbed: 64 * (0.2 + 0.8 * f), which is 12.8
    // at the bottom and 64 at the top.
    double size;
};

class SmokeFountainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::resource::Folder* root = renderer.tree("")->root();
        root->addResource("smoke_sheet", new lyr::Texture(), true);
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "smoke_sheet";
        options->TextureRectangle = lyr::Rect2D(0, 0, 64, 64);
        // This is the full size of a puff, reached only at the top; the 0.2 given in make() scales
        // it down at the bottom.
        options->Rectangle = lyr::Rect2D(0, 0, 64, 64);
        root->addResource("puff", options, true);
        scene = lyr::makeRef<lyr::Scene>();
    }
    // Running fountains leave animations in the renderer's process, so they are dropped here while
    // the scene and the renderer still exist.
    void TearDown() override { renderer.animations()->clearNow(); }

    // The fountain is not run yet and belongs to no scene; only its puffs get the fixture's scene.
    lyr::Ref<sfx::SmokeFountain> make(unsigned int count, double period = 1000)
    {
        auto* fountain = new sfx::SmokeFountain(scene.get(), &renderer, count, "puff", lyr::AColor(1, 2, 3, 4),
                                                nullptr, {100, 50}, 300, period, 0.2);
        return lyr::Ref<sfx::SmokeFountain>(fountain);
    }
    // Puffs come in slot order, lowest first. Each call also checks that every puff is centred on
    // the fountain's current point, so after setPoint it needs a frame first.
    std::vector<Puff> puffs(const sfx::SmokeFountain& fountain) const
    {
        std::vector<Puff> out;
        for (const sfx::SmokeFountain::State& state : fountain.puffs()) {
            EXPECT_DOUBLE_EQ(state.sprite->middle().x(), fountain.point().x());
            out.push_back({state.sprite->middle().y(), state.sprite->size().width});
        }
        return out;
    }
    static void expectPuffs(const std::vector<Puff>& actual, const std::vector<Puff>& expected)
    {
        // A differing size leaves this helper at once, which keeps the loop from reading past the
        // end of expected; the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9);
            EXPECT_NEAR(actual[i].size, expected[i].size, 1e-9);
        }
    }

    lyr::os::ManualClock clock;
    // Declared after the clock it points to, so it is destroyed before it.
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Ref<lyr::Scene> scene;
};

TEST_F(SmokeFountainTest, PuffsRiseOneSlotAPeriodAndTheTopOneComesBackAtTheBottom)
{
    struct Case
    {
        const char* name;
        std::vector<double> frames;  // ms after run, a frame each
        std::vector<Puff> expected;
    };
    // The phase is the part of the period gone by, and it moves every puff by that part of a 75
    // high slot. At 1250 ms one slot change has happened and 0.25 remains: 50 + 75 * 0.25 = 68.75,
    // with width 64 * (0.2 + 0.8 * 0.0625) = 16.
    const Case cases[] = {
        {"right after run", {0}, {{50, 12.8}, {125, 25.6}, {200, 38.4}, {275, 51.2}}},
        {"half a period", {500}, {{87.5, 19.2}, {162.5, 32}, {237.5, 44.8}, {312.5, 57.6}}},
        // A period counts only once exceeded.
        {"exactly one period", {1000}, {{125, 25.6}, {200, 38.4}, {275, 51.2}, {350, 64}}},
        {"past one period", {1250}, {{68.75, 16}, {143.75, 28.8}, {218.75, 41.6}, {293.75, 54.4}}},
        {"frames on the way", {400, 900, 1250}, {{68.75, 16}, {143.75, 28.8}, {218.75, 41.6}, {293.75, 54.4}}},
        {"a stall of three and a half periods", {3500}, {{87.5, 19.2}, {162.5, 32}, {237.5, 44.8}, {312.5, 57.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fountain = make(4);
        std::vector<const lyr::Sprite2D*> before;
        for (const auto& state : fountain->puffs()) {
            before.push_back(state.sprite);
        }
        const double start = 0;
        // The clock is shared by the cases, so it goes back to 0 before run, which takes its start
        // time from it.
        clock.set(start);
        fountain->run();
        for (double at : c.frames) {
            clock.set(start + at);
            fountain->render();
        }
        expectPuffs(puffs(*fountain), c.expected);
        // Each slot change moves the top puff to the bottom.
        if (std::string(c.name) == "past one period") {
            // One change turns the order 0 1 2 3 into 3 0 1 2.
            EXPECT_EQ(fountain->puffs()[0].sprite, before[3]);
            EXPECT_EQ(fountain->puffs()[1].sprite, before[0]);
        }
        if (std::string(c.name) == "a stall of three and a half periods") {
            // Three changes in a single frame turn 0 1 2 3 into 1 2 3 0, so a late frame catches
            // up on every missed period and not just one.
            EXPECT_EQ(fountain->puffs()[0].sprite, before[1]);
            EXPECT_EQ(fountain->puffs()[3].sprite, before[0]);
        }
        renderer.animations()->clearNow();
    }
}

TEST_F(SmokeFountainTest, APointOrHeightSetTakesEffectAtTheNextFrameWithTheSamePhase)
{
    auto fountain = make(4);
    fountain->run();
    clock.set(500);
    fountain->render();
    // The clock stands still from here on, so the phase stays 0.5 for all the frames below.
    fountain->setPoint({200, 50});
    EXPECT_EQ(fountain->puffs()[0].sprite->middle().x(), 100);
    fountain->render();
    expectPuffs(puffs(*fountain), {{87.5, 19.2}, {162.5, 32}, {237.5, 44.8}, {312.5, 57.6}});
    EXPECT_EQ(fountain->puffs()[0].sprite->middle().x(), 200);
    fountain->setHeight(600);
    fountain->render();
    // With height 600 a slot is 150 high, and half of it is 75.
    EXPECT_NEAR(fountain->puffs()[0].sprite->middle().y(), 50 + 75, 1e-9);
}

TEST_F(SmokeFountainTest, OddPeriodsAndCountsKeepEveryPuffOnItsSlot)
{
    // With no usable period the puffs stay at the start of their slots, however much time passes.
    for (double period : {0.0, -5.0}) {
        SCOPED_TRACE(period);
        auto fountain = make(4, period);
        fountain->run();
        clock.advance(2500);
        fountain->render();
        expectPuffs(puffs(*fountain), {{50, 12.8}, {125, 25.6}, {200, 38.4}, {275, 51.2}});
    }
    // One puff never changes order; it climbs its one slot and starts over.
    auto single = make(1);
    const lyr::Sprite2D* only = single->puffs()[0].sprite;
    single->run();
    clock.advance(2250);
    single->render();
    EXPECT_EQ(single->puffs()[0].sprite, only);
    // After 2250 ms two whole climbs are over and a quarter of the third is done; the only slot is
    // the full height of 300.
    EXPECT_NEAR(only->middle().y(), 50 + 300 * 0.25, 1e-9);
    // No puffs: nothing to draw, nothing to add.
    renderer.animations()->clearNow();
    auto none = make(0);
    none->run();
    none->render();
    EXPECT_TRUE(none->puffs().empty());
    // The animations of the earlier fountains were cleared before this one was made, so 0 shows
    // that running an empty fountain adds none.
    EXPECT_EQ(renderer.animations()->count(), 0u);
}

TEST_F(SmokeFountainTest, SetUpGivesThePuffsTheirPictureSceneAndColourAndRunAddsTheirAnimationsOnce)
{
    auto fountain = make(3);
    ASSERT_EQ(fountain->puffs().size(), 3u);
    for (const sfx::SmokeFountain::State& state : fountain->puffs()) {
        EXPECT_EQ(std::string(state.sprite->optionsName()), "puff");
        EXPECT_EQ(std::string(state.sprite->treeName()), "");
        EXPECT_EQ(state.sprite->scene(), scene.get());
        EXPECT_EQ(state.sprite->color(), lyr::AColor(1, 2, 3, 4));
        EXPECT_EQ(state.instance->object(), state.sprite);
    }
    // The scene passed to the constructor goes to the puffs only; the fountain itself has not been
    // added to it.
    EXPECT_EQ(fountain->scene(), nullptr);
    EXPECT_EQ(renderer.animations()->count(), 0u);
    fountain->run();
    EXPECT_EQ(renderer.animations()->count(), 3u);
    // A second run must not add the same instances again, or each puff would be animated twice.
    fountain->run();
    EXPECT_EQ(renderer.animations()->count(), 3u);
    fountain->setColor(lyr::AColor(9, 9, 9, 9));
    EXPECT_EQ(fountain->puffs()[2].sprite->color(), lyr::AColor(9, 9, 9, 9));

    // Destruction releases what it made: the animations process keeps only its own references.
    lyr::Ref<lyr::Sprite2D> kept(fountain->puffs()[0].sprite);
    lyr::Ref<lyr::animations::Instance> instance(fountain->puffs()[0].instance);
    // Taken after run, so it counts the fountain, the animations process and the test's own
    // reference.
    const int instanceRefs = instance->refsCount();
    fountain.reset();
    EXPECT_EQ(instance->refsCount(), instanceRefs - 1);
    renderer.animations()->clearNow();
    EXPECT_EQ(instance->refsCount(), 1);
    instance.reset();
    // Checked only after the instance is gone, so a reference it holds on its sprite cannot be
    // counted here.
    EXPECT_EQ(kept->refsCount(), 1);
}

TEST_F(SmokeFountainTest, UnknownOptionsThrowBeforeAnythingIsMade)
{
    try {
        // The constructor throws, so the object never comes to exist and no destructor runs for
        // it.
        sfx::SmokeFountain fountain(scene.get(), &renderer, 4, "no such smoke", lyr::AColor(), nullptr, {0, 0}, 10,
                                    100, 0.5);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to find options: no such smoke");
    }
}

TEST_F(SmokeFountainTest, TheSceneReachesThePuffsButNotTheNode)
{
    auto fountain = make(2);
    auto other = lyr::makeRef<lyr::Scene>();
    renderer.addScene(other.get());
    // Adding the node to a scene hands that scene on to its puffs, replacing the one they got from
    // the constructor.
    other->addNode(fountain.get());
    EXPECT_EQ(fountain->scene(), nullptr);
    for (const sfx::SmokeFountain::State& state : fountain->puffs()) {
        EXPECT_EQ(state.sprite->scene(), other.get());
    }
    other->removeNode(fountain.get());
    renderer.removeScene(other.get());
}

} // namespace
