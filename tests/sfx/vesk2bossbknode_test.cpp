// The second boss's backdrop: its colour fade on a manual clock over the ground, the pyramid, the sky and the
// symbols (never the lightnings), its pause, its parts and their references.
#include "sfx/vesk2bossbknode.h"

#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/movinghieroglyphsprocess.h"
#include "sfx/spanningsprite.h"

#include "core/refcountable.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

// Turns a colour into text such as "(50, 25, 12, 0)", so a failed comparison prints its channels
// and a table can state a blend as a plain string.
std::string rgba(const lyr::AColor& c)
{
    return "(" + std::to_string(c.r()) + ", " + std::to_string(c.g()) + ", " + std::to_string(c.b()) + ", " +
           std::to_string(c.a()) + ")";
}

const lyr::AColor Black(0, 0, 0, 0);
const lyr::AColor Target(200, 100, 50, 0);
// A quarter of the way from Black to Target, which is 500 ms of the fixture's 2000: 200/4 = 50,
// 100/4 = 25 and 50/4 = 12.5, cut to 12.
const lyr::AColor Quarter(50, 25, 12, 0);
const lyr::AColor Half(100, 50, 25, 0);
const lyr::AColor White(255, 255, 255, 0);
/// Put on the ground by a test: a fade's frame overwrites it, a settled node leaves it.
const lyr::AColor Marker(1, 2, 3, 4);

/// The node in a scene with a sky, a circulation and one symbol, transition time 2000.
class BackdropTest : public ::testing::Test
{
protected:
    // The transition time of 2000 makes 500 ms a quarter and 1000 ms a half. The node joins the
    // scene because pausing has no effect on a node outside one. The glyph and shine sprites stay
    // fixture members so that tests can read their colours directly.
    void SetUp() override
    {
        renderer.addScene(scene.get());
        scene->addNode(node.get());
        node->setTransitionTime(2000);
        node->setSkyNode(sky.get());
        node->setSkyCirculation(circulation.get());
        hieroglyphs->init(process.get(), {800, 600}, {0}, {0}, {{100, 100}}, {glyph.get()}, {shine.get()});
        node->setMovingHieroglyphs(hieroglyphs.get());
    }
    void TearDown() override
    {
        scene->clear();
        renderer.removeScene(scene.get());
    }

    /// Advances the clock, then runs the node's frame as its scene does.
    void frame(double milliseconds, lyr::SceneNode* which = nullptr)
    {
        // Time moves before the render, so the frame already sees the new time. A step of 0
        // renders again without moving a fade on.
        clock.advance(milliseconds);
        (which ? which : node.get())->render();
    }
    std::string shown() const { return rgba(node->ground()->color()); }
    /// A fade from black to the target, started now.
    void fadeFromBlack()
    {
        // A fade starts from the ground's colour, so the ground is made black first, whatever an
        // earlier step left on it.
        node->setColorImmediately(Black);
        node->transitionToColor(Target);
    }
    /// Whether a later frame rewrites the ground.
    bool fading()
    {
        const lyr::AColor before = node->ground()->color();
        // The marker shows whether the frame writes to the ground, even when the fade would write
        // the same colour again. The 0 ms frame costs the fade no time, and the old colour is put
        // back because the next fade would start from it.
        node->ground()->setColor(Marker);
        frame(0);
        const bool rewritten = node->ground()->color() != Marker;
        node->ground()->setColor(before);
        return rewritten;
    }

    // Members are built from top to bottom and destroyed in reverse. The clock therefore exists
    // before ScopedClock takes its address, both are in place before the renderer and the nodes
    // are made, and both outlive them.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    lyr::Ref<sfx::Vesk2BossBKNode> node = lyr::makeRef<sfx::Vesk2BossBKNode>();
    lyr::Ref<sfx::SpanningSprite> sky = lyr::makeRef<sfx::SpanningSprite>();
    lyr::Ref<sfx::CirculateSpanningSprite> circulation = lyr::makeRef<sfx::CirculateSpanningSprite>();
    lyr::Ref<sfx::MovingHieroglyphsProcess> process = lyr::makeRef<sfx::MovingHieroglyphsProcess>();
    lyr::Ref<sfx::MovingHieroglyphs> hieroglyphs = lyr::makeRef<sfx::MovingHieroglyphs>();
    lyr::Ref<lyr::Sprite2D> glyph = lyr::makeRef<lyr::Sprite2D>();
    lyr::Ref<lyr::Sprite2D> shine = lyr::makeRef<lyr::Sprite2D>();
};

TEST_F(BackdropTest, AFadeBlendsEveryTintedPartAndSettlesOnItsTarget)
{
    struct Case
    {
        lyr::AColor from;
        lyr::AColor to;
        double at;
        lyr::AColor expected;
    };
    // Channels are cut to whole numbers, not rounded: at 1999 ms 199.9, 99.95 and 49.975 become
    // 199, 99 and 49, so the target is not reached 1 ms early. A frame far past the end, at 1e9
    // ms, gives the target itself and does not overshoot.
    const Case cases[] = {
        {Black, Target, 0, Black},
        // 12.5 truncated.
        {Black, Target, 500, Quarter},
        {Black, Target, 1000, Half},
        {Black, Target, 1999, {199, 99, 49, 0}},
        // Downwards: 200 - 50, 100 - 25, 50 - 12.5, 0 + 63.75.
        {Target, {0, 0, 0, 255}, 500, {150, 75, 37, 63}},
        {{0, 0, 0, 255}, Target, 1000, {100, 50, 25, 127}},
        {Black, Target, 2000, Target},
        {Black, Target, 1e9, Target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rgba(c.from) + " to " + rgba(c.to) + " at " + std::to_string(c.at));
        // This call does not stop a running fade, so each case relies on the long frame at the end
        // of the loop body to have finished the one before.
        node->setColorImmediately(c.from);
        node->transitionToColor(c.to);
        frame(c.at);
        for (const lyr::AColor& part : {node->ground()->color(), node->pyramid()->color(), sky->color(),
                                        glyph->color()}) {
            EXPECT_EQ(rgba(part), rgba(c.expected));
        }
        EXPECT_EQ(rgba(shine->color()), rgba(White)) << "the companions keep theirs";
        for (lyr::Sprite2D* lightning : node->lightningSprites()) {
            EXPECT_EQ(rgba(lightning->color()), rgba(White)) << "the lightnings are never tinted";
        }
        // color() reports the target from the start of the fade, whatever blend is on show.
        EXPECT_EQ(rgba(node->color()), rgba(c.to));
        EXPECT_EQ(fading(), c.expected != c.to) << "settled once the target is shown";
        // Settle before the next case.
        frame(1e9);
    }
}

TEST_F(BackdropTest, TransitionsStartRestartOrKeepTheirFade)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        // The ground's colour and the node's color() are stated apart because they differ while a
        // fade runs: the first is the blend, the second the target.
        std::string shown;
        std::string color;
        bool fading;
    };
    // The alpha of 100 differs from Target's 0, so a retarget has to blend that channel too.
    const lyr::AColor other(0, 200, 250, 100);
    const Case cases[] = {
        {"the colour shown and no fade: nothing starts",
         [&] {
             node->setColorImmediately(Target);
             node->transitionToColor(Target);
             frame(500);
         },
         rgba(Target), rgba(Target), false},
        {"the targeted colour during a fade: the fade goes on from its start",
         [&] {
             fadeFromBlack();
             frame(500);
             // Asking for the colour already targeted must not restart the fade: 500 + 500 ms
             // gives Half. A restart from Quarter would show (87, 43, 21, 0) instead.
             node->transitionToColor(Target);
             frame(500);
         },
         rgba(Half), rgba(Target), true},
        {"retargeted half-way: the new fade starts from the half blend",
         [&] {
             fadeFromBlack();
             frame(1000);
             node->transitionToColor(other);
             frame(1000);
         },
         // 100 - 50, 50 + 75, 25 + 112.5, 0 + 50.
         "(50, 125, 137, 50)", rgba(other), true},
        {"retargeted half-way: the new fade takes the full time",
         [&] {
             fadeFromBlack();
             frame(1000);
             node->transitionToColor(other);
             // The old fade had 1000 ms left, so a new one that inherited this remainder would
             // have settled by now. With the full 2000 ms it is still 1 ms short: 50 + 150 *
             // 0.9995 = 199.9 shows as 199.
             frame(1999);
         },
         "(0, 199, 249, 99)", rgba(other), true},
        {"retargeted half-way: the new fade ends at its full time",
         [&] {
             fadeFromBlack();
             frame(1000);
             node->transitionToColor(other);
             frame(2000);
         },
         rgba(other), rgba(other), false},
        {"retargeted from the ground's colour",
         [&] {
             fadeFromBlack();
             frame(1000);
             // The new fade reads its start from the ground sprite, not from the old blend.
             // Half-way from Target to Black is (100, 50, 25, 0); starting from the blend at 1000
             // ms would give (50, 25, 12, 0).
             node->ground()->setColor(Target);
             node->transitionToColor(Black);
             frame(1000);
         },
         rgba(Half), rgba(Black), true},
        {"set at once during a fade: shown at once",
         [&] {
             fadeFromBlack();
             frame(500);
             // No frame follows, so the colour must reach the ground in the call itself. The fade
             // is still running at this point, which is why the case expects fading to be true.
             node->setColorImmediately(other);
         },
         rgba(other), rgba(other), true},
        {"set at once during a fade: the fade runs on between equal colours",
         [&] {
             fadeFromBlack();
             frame(500);
             node->setColorImmediately(other);
             // The fade keeps its original start time: 500 + 1000 ms is still short of 2000, so
             // frames go on writing, now with the same colour at both ends.
             frame(1000);
         },
         rgba(other), rgba(other), true},
        {"set at once during a fade: the fade ends at its time with that colour",
         [&] {
             fadeFromBlack();
             frame(500);
             node->setColorImmediately(other);
             frame(1500);
         },
         rgba(other), rgba(other), false},
        {"added to a scene again during a fade: the blend stays",
         [&] {
             fadeFromBlack();
             frame(500);
             // Adding the node again drops the fade without settling it. The ground stays at
             // Quarter through another 5500 ms, while color() still answers Target.
             scene->addNode(node.get());
             frame(500);
             frame(5000);
         },
         rgba(Quarter), rgba(Target), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting black makes it the target of any fade left over from the previous case, and the
        // long frame then ends that fade on black, so each case starts settled.
        node->setColorImmediately(Black);
        frame(1e9);
        c.act();
        // The ground is read before fading() is called, because fading() renders a frame and would
        // hide a colour that was not shown at once.
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(rgba(node->color()), c.color);
        EXPECT_EQ(fading(), c.fading);
    }
}

TEST_F(BackdropTest, ATransitionTimeOfOneOrLessCountsTheMillisecondsThemselves)
{
    // With these times the fade acts as if it lasted 1 ms: 0.5 ms elapsed is the fraction 0.5, and
    // 1 ms ends it. Zero and negative times thus neither divide by zero nor run backwards.
    for (double time : {1.0, 0.0, -5.0}) {
        SCOPED_TRACE(time);
        node->setTransitionTime(time);
        fadeFromBlack();
        frame(0.5);
        EXPECT_EQ(shown(), rgba(Half));
        frame(0.5);
        EXPECT_EQ(shown(), rgba(Target)) << "the first frame 1 ms in ends the fade";
        EXPECT_FALSE(fading());
    }
}

TEST_F(BackdropTest, APauseFreezesARunningFadeOnlyInASceneAndOnlyWhileItRuns)
{
    // Paused during a fade: the blend holds across 1000 ms of frames and continues from the same fraction.
    fadeFromBlack();
    frame(500);
    node->pause();
    // Without the pause these ten frames would carry the fade to 1500 of its 2000 ms.
    for (int i = 0; i < 10; ++i) {
        frame(100);
        EXPECT_EQ(shown(), rgba(Quarter));
    }
    node->resume();
    // The paused time is left out: 500 ms before the pause and 500 after it make Half, and 1000
    // more complete the fade.
    frame(500);
    EXPECT_EQ(shown(), rgba(Half));
    frame(1000);
    EXPECT_EQ(shown(), rgba(Target));

    // A retarget during a paused fade starts a fade that runs; a later resume changes nothing.
    fadeFromBlack();
    frame(500);
    node->pause();
    // The new fade starts from the held blend (50, 25, 12, 0), so half its time gives (25, 12, 6,
    // 0), with 12.5 cut to 12.
    node->transitionToColor(Black);
    frame(1000);
    EXPECT_EQ(shown(), "(25, 12, 6, 0)");
    node->resume();
    // The fade ends 2000 ms after the retarget. Had resume moved its start as it does for a frozen
    // fade, black would not be reached yet.
    frame(1000);
    EXPECT_EQ(shown(), rgba(Black));

    // Paused with no fade: a fade started afterwards runs.
    node->setColorImmediately(Black);
    // A pause is not remembered for later fades: with none running there is nothing to freeze, and
    // 500 ms of the next one show Quarter.
    node->pause();
    node->transitionToColor(Target);
    frame(500);
    EXPECT_EQ(shown(), rgba(Quarter));
    node->resume();

    // A node in no scene ignores the pause, before and during its fade.
    auto loose = lyr::makeRef<sfx::Vesk2BossBKNode>();
    loose->setTransitionTime(2000);
    loose->pause();
    // No colour is set first, so reaching Quarter after 500 ms also shows that a new node's ground
    // starts out black.
    loose->transitionToColor(Target);
    frame(500, loose.get());
    EXPECT_EQ(rgba(loose->ground()->color()), rgba(Quarter));
    loose->pause();
    frame(500, loose.get());
    EXPECT_EQ(rgba(loose->ground()->color()), rgba(Half));
}

TEST(Vesk2BossBKNodeParts, MadeByTheNodeAndReleasedWithIt)
{
    auto first = lyr::makeRef<sfx::Vesk2BossBKNode>();
    std::vector<lyr::Sprite2D*> sprites{first->ground(), first->pyramid()};
    ASSERT_EQ(first->lightningSprites().size(), 5u);
    sprites.insert(sprites.end(), first->lightningSprites().begin(), first->lightningSprites().end());
    for (lyr::Sprite2D* sprite : sprites) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->refsCount(), 1);
    }
    EXPECT_EQ(std::set<lyr::Sprite2D*>(sprites.begin(), sprites.end()).size(), 7u);
    auto second = lyr::makeRef<sfx::Vesk2BossBKNode>();
    EXPECT_EQ(std::set<lyr::Sprite2D*>(sprites.begin(), sprites.end()).count(second->ground()), 0u);

    for (bool visible : {false, true}) {
        first->setLightningsVisible(visible);
        for (lyr::Sprite2D* sprite : first->lightningSprites()) {
            EXPECT_EQ(sprite->visible(), visible);
        }
    }
    // Hiding and showing the lightnings leaves the two other sprites visible.
    EXPECT_TRUE(first->ground()->visible() && first->pyramid()->visible());

    // The destructor takes only its own reference from each part.
    std::vector<lyr::Ref<lyr::Sprite2D>> kept(sprites.begin(), sprites.end());
    auto sky = lyr::makeRef<sfx::SpanningSprite>();
    auto circulation = lyr::makeRef<sfx::CirculateSpanningSprite>();
    auto hieroglyphs = lyr::makeRef<sfx::MovingHieroglyphs>();
    first->setSkyNode(sky.get());
    first->setSkyCirculation(circulation.get());
    first->setMovingHieroglyphs(hieroglyphs.get());
    EXPECT_EQ(sky->refsCount(), 2);
    // Until here each part has two holders, the node and the test. A count of 1 afterwards means
    // the node gave back exactly one reference, neither keeping it nor releasing twice.
    first = nullptr;
    for (const lyr::Ref<lyr::Sprite2D>& sprite : kept) {
        EXPECT_EQ(sprite->refsCount(), 1);
    }
    EXPECT_EQ(sky->refsCount(), 1);
    EXPECT_EQ(circulation->refsCount(), 1);
    EXPECT_EQ(hieroglyphs->refsCount(), 1);
}

TEST(Vesk2BossBKNodeParts, MoveVectorsLiveInTheCirculationAndTheHieroglyphs)
{
    auto node = lyr::makeRef<sfx::Vesk2BossBKNode>();
    node->setSkyMoveVector({2, 0});
    node->setHieroglyphsMoveVector({0, -3});
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(0, 0));
    EXPECT_EQ(node->hieroglyphsMoveVector(), lyr::Point2D(0, 0));
    // The getters return references, so the addresses can be compared. With no child attached both
    // refer to the same zero point; once one is attached, the answer comes from that child.
    EXPECT_EQ(&node->skyMoveVector(), &node->hieroglyphsMoveVector()) << "one shared (0, 0)";

    auto circulation = lyr::makeRef<sfx::CirculateSpanningSprite>();
    auto hieroglyphs = lyr::makeRef<sfx::MovingHieroglyphs>();
    node->setSkyCirculation(circulation.get());
    node->setMovingHieroglyphs(hieroglyphs.get());
    // The child normalises what it is given, so (2, 0) reads back as (1, 0) and (0, -3) as (0,
    // -1). The length passed in is lost.
    node->setSkyMoveVector({2, 0});
    node->setHieroglyphsMoveVector({0, -3});
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(1, 0)) << "normalised by the circulation";
    EXPECT_EQ(circulation->moveVector(), lyr::Point2D(1, 0));
    EXPECT_EQ(node->hieroglyphsMoveVector(), lyr::Point2D(0, -1));
    EXPECT_EQ(hieroglyphs->moveVector(), lyr::Point2D(0, -1));

    // A part let go of takes its vector with it.
    node->setSkyCirculation(nullptr);
    node->setMovingHieroglyphs(nullptr);
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(0, 0));
    EXPECT_EQ(node->hieroglyphsMoveVector(), lyr::Point2D(0, 0));
    EXPECT_EQ(circulation->refsCount(), 1);
    EXPECT_EQ(hieroglyphs->refsCount(), 1);
}

TEST(Vesk2BossBKNodeParts, APartHandedOverAgainStaysAliveWhenTheNodeHoldsItsOnlyReference)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    lyr::Renderer renderer;
    auto scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());
    auto node = lyr::makeRef<sfx::Vesk2BossBKNode>();
    scene->addNode(node.get());

    // Each made, handed over and let go of by its maker, then handed over again.
    auto* sky = new sfx::SpanningSprite();
    auto* circulation = new sfx::CirculateSpanningSprite();
    auto* hieroglyphs = new sfx::MovingHieroglyphs();
    node->setSkyNode(sky);
    node->setSkyCirculation(circulation);
    node->setMovingHieroglyphs(hieroglyphs);
    // With a count of 1, releasing the old child before retaining the new one would delete the
    // very object being handed over. The setter has to cope with both being the same, and the
    // count must still be 1 afterwards.
    node->setSkyNode(sky);
    node->setSkyCirculation(circulation);
    node->setMovingHieroglyphs(hieroglyphs);
    ASSERT_EQ(node->skyNode(), sky);
    EXPECT_EQ(sky->refsCount(), 1);
    EXPECT_EQ(circulation->refsCount(), 1);
    EXPECT_EQ(hieroglyphs->refsCount(), 1);

    // One frame of a fade reaches the sky; the vectors reach the others.
    node->setTransitionTime(2000);
    node->transitionToColor(Target);
    clock.advance(500);
    node->render();
    EXPECT_EQ(rgba(sky->color()), rgba(Quarter));
    // Reaching the objects through the node after the second handover shows that it still refers
    // to live ones: (-4, 0) arrives as (-1, 0) and (0, 5) as (0, 1).
    node->setSkyMoveVector({-4, 0});
    node->setHieroglyphsMoveVector({0, 5});
    EXPECT_EQ(circulation->moveVector(), lyr::Point2D(-1, 0));
    EXPECT_EQ(hieroglyphs->moveVector(), lyr::Point2D(0, 1));

    // There is no fixture here to tidy up, so the scene is emptied and taken out of the renderer
    // while both still exist.
    scene->clear();
    renderer.removeScene(scene.get());
}

TEST(Vesk2BossBKNodeMetaData, NamesItsClassAndAncestor)
{
    auto node = lyr::makeRef<sfx::Vesk2BossBKNode>();
    // The std::string makes this a comparison of text, where a plain character pointer would be
    // compared by address. Names carry their namespace, and isInstanceOf also accepts an
    // ancestor's name.
    EXPECT_EQ(std::string(node->metaData()->name()), "sfx::Vesk2BossBKNode");
    EXPECT_TRUE(node->isInstanceOf("lyr::SceneNode"));
}

} // namespace
