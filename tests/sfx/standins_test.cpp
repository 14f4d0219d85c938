// The second boss's background node with the sprites it makes.
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/spanningsprite.h"
#include "sfx/vesk2bossbknode.h"

#include "core/refcountable.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{

// The vector holds raw pointers and owns nothing, so a count of 1 on a sprite means the node is
// its sole holder. Ground, pyramid and five lightnings give the seven entries, and the set drops
// duplicates, so a size of 7 proves that no two are the same object.
TEST(Vesk2BossBKNode, MakesItsSpritesAndReleasesThemWithIt)
{
    lyr::Ref<sfx::Vesk2BossBKNode> first(new sfx::Vesk2BossBKNode());
    std::vector<lyr::Sprite2D*> sprites{first->ground(), first->pyramid()};
    ASSERT_EQ(first->lightningSprites().size(), 5u);
    sprites.insert(sprites.end(), first->lightningSprites().begin(), first->lightningSprites().end());
    for (lyr::Sprite2D* sprite : sprites) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->refsCount(), 1);
    }
    EXPECT_EQ(std::set<lyr::Sprite2D*>(sprites.begin(), sprites.end()).size(), 7u);

    // A second node has sprites of its own.
    lyr::Ref<sfx::Vesk2BossBKNode> second(new sfx::Vesk2BossBKNode());
    // The first node must still be alive here: if its sprites were already freed, the second
    // node's could land at the same addresses and the pointer comparison would mean nothing.
    EXPECT_EQ(std::count(sprites.begin(), sprites.end(), second->ground()), 0);
    EXPECT_EQ(std::count(sprites.begin(), sprites.end(), second->pyramid()), 0);
    for (lyr::Sprite2D* sprite : second->lightningSprites()) {
        EXPECT_EQ(std::count(sprites.begin(), sprites.end(), sprite), 0);
    }

    // A sprite someone else holds outlives the node; the node's own reference goes with it.
    lyr::Ref<lyr::Sprite2D> ground(first->ground());
    EXPECT_EQ(ground->refsCount(), 2);
    // Dropping the last Ref destroys the node. The other pointers in the vector are not used after
    // this, since only the ground has another holder.
    first = nullptr;
    EXPECT_EQ(ground->refsCount(), 1);
}

TEST(Vesk2BossBKNode, KeepsColoursAndSwapsItsChildNodesByReference)
{
    lyr::Ref<sfx::Vesk2BossBKNode> node(new sfx::Vesk2BossBKNode());
    const lyr::AColor red(255, 0, 0, 0);
    const lyr::AColor blue(0, 0, 255, 10);
    node->setColorImmediately(red);
    EXPECT_EQ(node->color(), red) << "no change runs";
    node->transitionToColor(blue);
    // No frame is rendered in this test, so the current colour stays at the start of the change
    // while color() already answers with the target.
    EXPECT_EQ(node->currentColor(), red);
    EXPECT_EQ(node->targetColor(), blue);
    EXPECT_EQ(node->color(), blue) << "the target of the running change";
    node->setColorImmediately(red);
    EXPECT_EQ(node->currentColor(), red);
    EXPECT_EQ(node->color(), red) << "sets both";
    node->setTransitionTime(750);
    EXPECT_EQ(node->transitionTime(), 750);

    lyr::Ref<sfx::SpanningSprite> sky(new sfx::SpanningSprite());
    lyr::Ref<sfx::SpanningSprite> other(new sfx::SpanningSprite());
    node->setSkyNode(sky.get());
    EXPECT_EQ(sky->refsCount(), 2);
    node->setSkyNode(sky.get());
    // Handing over the same child again must leave the count at 2, one for the test's Ref and one
    // for the node.
    EXPECT_EQ(sky->refsCount(), 2);
    node->setSkyNode(other.get());
    EXPECT_EQ(sky->refsCount(), 1);
    EXPECT_EQ(other->refsCount(), 2);
    node = nullptr;
    EXPECT_EQ(other->refsCount(), 1);
}

TEST(Vesk2BossBKNode, ShowsItsLightningsTogetherAndKeepsMoveVectorsOnlyThroughItsChildren)
{
    lyr::Ref<sfx::Vesk2BossBKNode> node(new sfx::Vesk2BossBKNode());
    // Trying both values means that at least one pass has to change each sprite, whatever state it
    // started in.
    for (bool visible : {false, true}) {
        node->setLightningsVisible(visible);
        for (lyr::Sprite2D* sprite : node->lightningSprites()) {
            EXPECT_EQ(sprite->visible(), visible);
        }
    }

    // Without a circulation or hieroglyphs the vectors are dropped and read (0, 0).
    node->setSkyMoveVector({1, 0});
    node->setHieroglyphsMoveVector({0, -1});
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(0, 0));
    EXPECT_EQ(node->hieroglyphsMoveVector(), lyr::Point2D(0, 0));

    lyr::Ref<sfx::CirculateSpanningSprite> circulation(new sfx::CirculateSpanningSprite());
    lyr::Ref<sfx::MovingHieroglyphs> hieroglyphs(new sfx::MovingHieroglyphs());
    node->setSkyCirculation(circulation.get());
    node->setMovingHieroglyphs(hieroglyphs.get());
    // The vectors have to be set again because the earlier ones were stored nowhere. Both have
    // length 1, so normalising them in the children leaves them unchanged.
    node->setSkyMoveVector({1, 0});
    node->setHieroglyphsMoveVector({0, -1});
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(1, 0));
    EXPECT_EQ(circulation->moveVector(), lyr::Point2D(1, 0));
    EXPECT_EQ(node->hieroglyphsMoveVector(), lyr::Point2D(0, -1));
    EXPECT_EQ(hieroglyphs->moveVector(), lyr::Point2D(0, -1));
    // A replaced child takes its vector with it.
    node->setSkyCirculation(nullptr);
    EXPECT_EQ(node->skyMoveVector(), lyr::Point2D(0, 0));
}

} // namespace
