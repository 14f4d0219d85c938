// The pool of the player's shots on a fixture tree of looks.
#include "../actortesting.h"

#include "game/player/omamorispritestack.h"

#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using game::player::OmamoriSpriteStack;
using game::player::OmamoriStackEntry;

// Checks a pool that hands out a shot sprite, its body and its hit sprite as one entry. A take
// moves an entry from the free stack to the active list, or adds a new one when the stack is
// empty; placing back finds the entry by its shot sprite and reverses this. The first init fills
// the pool, and a later one only returns what is out. If a look is missing, nothing is made and
// takes give an entry of nulls. The fixture supplies the looks before a test calls init.
class OmamoriSpriteStackTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        gametesting::addShotLooks(renderer, 16, 24, 24);
    }

    /// The index of the entry in the pool's entry list.
    static int indexOf(const OmamoriSpriteStack& stack, const OmamoriStackEntry* entry)
    {
        const lyr::Vector<OmamoriStackEntry>& entries = stack.entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Compares the shot sprites and not the addresses of the entries, so a copy of an
            // entry is found as well.
            if (entries[i].shot_sprite == entry->shot_sprite) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

TEST_F(OmamoriSpriteStackTest, InitMakesTwentyFiveEntriesTakenFromTheHighestIndex)
{
    OmamoriSpriteStack stack;
    stack.init(renderer);
    ASSERT_EQ(stack.entries().size(), 25u);
    // The free stack holds 0 to 24 with 24 on top, hence the descending order. The loop empties
    // it, so the take that follows must grow the pool.
    for (int expected = 24; expected >= 0; --expected) {
        OmamoriStackEntry* entry = stack.take();
        EXPECT_EQ(indexOf(stack, entry), expected);
        EXPECT_TRUE(entry->shot_sprite->active());
    }
    OmamoriStackEntry* grown = stack.take();
    EXPECT_EQ(indexOf(stack, grown), 25);
    EXPECT_EQ(stack.entries().size(), 26u);
    EXPECT_TRUE(stack.freeStack().empty()) << "a grown entry is not pushed";
    EXPECT_EQ(stack.activeEntries().size(), 26u);

    // Each entry: the body's user object is the shot sprite; the area is twice the 16 x 24 frame; the hit sprite
    // the size of twice its frame.
    const OmamoriStackEntry& first = stack.entries()[0];
    EXPECT_EQ(first.body->userObject(), first.shot_sprite);
    // Twice the 16 x 24 frame is 32 x 48, centred on the origin: (-16, -24)-(16, 24). The body's
    // rectangle has to match it.
    EXPECT_EQ(first.shot_sprite->area(), lyr::Rect2D(-16, -24, 16, 24));
    const auto* shape = dynamic_cast<const lyr::p2d::Rectangle*>(first.body->currentShape());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->rect(), lyr::Rect2D(-16, -24, 16, 24));
    EXPECT_EQ(first.hit_sprite->area(), lyr::Rect2D(-24, -24, 24, 24));
    EXPECT_EQ(first.body->refsCount(), 1);

    // In a scene both keep their looks: they find their texture again by name.
    lyr::Texture* shots = renderer->tree("")->get<lyr::Texture>("textures/shots");
    auto scene = lyr::makeRef<lyr::Scene>();
    scene->setRenderer(renderer);
    scene->addNode(first.shot_sprite);
    scene->addNode(first.hit_sprite);
    EXPECT_EQ(first.shot_sprite->texture(), shots);
    EXPECT_EQ(first.hit_sprite->texture(), shots);
    scene->removeNode(first.shot_sprite);
    scene->removeNode(first.hit_sprite);
}

TEST_F(OmamoriSpriteStackTest, PlacingBackRenumbersTheActiveEntries)
{
    OmamoriSpriteStack stack;
    stack.init(renderer);
    // Copies are kept, so the sprite pointers stay at hand for comparison whatever the pool does
    // with its entries.
    const OmamoriStackEntry first = *stack.take();
    const OmamoriStackEntry second = *stack.take();
    const OmamoriStackEntry third = *stack.take();
    stack.placeIntoStack(first.shot_sprite);
    ASSERT_EQ(stack.activeEntries().size(), 2u);
    EXPECT_EQ(stack.activeEntries()[0].shot_sprite, second.shot_sprite);
    EXPECT_EQ(stack.activeEntries()[1].shot_sprite, third.shot_sprite);
    // The positions moved down: placing the third back now removes the entry at position 1.
    stack.placeIntoStack(third.shot_sprite);
    ASSERT_EQ(stack.activeEntries().size(), 1u);
    EXPECT_EQ(stack.activeEntries()[0].shot_sprite, second.shot_sprite);
    EXPECT_EQ(stack.take()->shot_sprite, third.shot_sprite) << "last in, first out";
    EXPECT_EQ(stack.take()->shot_sprite, first.shot_sprite);

    // A foreign sprite and a hit sprite change nothing.
    lyr::Ref<lyr::Sprite2D> foreign(new lyr::Sprite2D());
    const size_t active = stack.activeEntries().size();
    const size_t free = stack.freeStack().size();
    stack.placeIntoStack(foreign.get());
    // Only the shot sprite identifies an entry; its own hit sprite is treated like a foreign one.
    stack.placeIntoStack(second.hit_sprite);
    EXPECT_EQ(stack.activeEntries().size(), active);
    EXPECT_EQ(stack.freeStack().size(), free);
    EXPECT_EQ(stack.hitSpriteFor(foreign.get()), nullptr);
    EXPECT_EQ(stack.hitSpriteFor(second.hit_sprite), nullptr);
    EXPECT_EQ(stack.hitSpriteFor(nullptr), nullptr);
    EXPECT_EQ(stack.hitSpriteFor(second.shot_sprite), second.hit_sprite);
}

TEST_F(OmamoriSpriteStackTest, ASecondInitFreesEveryEntryWithoutMakingAny)
{
    OmamoriSpriteStack stack;
    stack.init(renderer);
    std::vector<lyr::Sprite2D*> sprites;
    for (const OmamoriStackEntry& entry : stack.entries()) {
        sprites.push_back(entry.shot_sprite);
    }
    // 27 takes use up the 25 prepared entries and grow two more, so the second init must also take
    // back entries that were not on the stack before.
    for (int i = 0; i < 27; ++i) {
        stack.take();
    }
    stack.init(renderer);
    EXPECT_EQ(stack.entries().size(), 27u);
    EXPECT_TRUE(stack.activeEntries().empty());
    ASSERT_EQ(stack.freeStack().size(), 27u);
    for (unsigned i = 0; i < 27; ++i) {
        // The stack is rebuilt in ascending order, so the next take would again start from the
        // highest index, now 26.
        EXPECT_EQ(stack.freeStack()[i], i);
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(stack.entries()[i].shot_sprite, sprites[i]) << "the same entries";
    }
}

TEST_F(OmamoriSpriteStackTest, AMissingLookMakesNothingAndTakeHandsOutNulls)
{
    const char* const looks[] = {"tavri_main/omamori", "textures/shots", "tavri_main/omamori_hit"};
    for (const char* missing : looks) {
        SCOPED_TRACE(missing);
        renderer->tree("")->root()->removeResource(missing, true);
        OmamoriSpriteStack stack;
        stack.init(renderer);
        EXPECT_TRUE(stack.entries().empty());
        OmamoriStackEntry* a = stack.take();
        OmamoriStackEntry* b = stack.take();
        // The same entry is handed out both times, and it is not counted as active. Callers get a
        // valid pointer with null members, so they must test the members and not the entry.
        EXPECT_EQ(a, b);
        EXPECT_EQ(a->shot_sprite, nullptr);
        EXPECT_EQ(a->body, nullptr);
        EXPECT_EQ(a->hit_sprite, nullptr);
        EXPECT_TRUE(stack.activeEntries().empty());
        // Puts the removed look back, so that in the next round only one is missing and the part
        // after the loop starts with the full set.
        gametesting::addShotLooks(renderer, 16, 24, 24);
    }

    // The hit options' texture alone missing: the hit options name another texture.
    auto* options = renderer->tree("")->get<lyr::Sprite2D::Options>("tavri_main/omamori_hit");
    ASSERT_NE(options, nullptr);
    // All three looks exist here, but the texture named by the hit options does not resolve, and
    // that alone is enough to make no entries.
    options->Texture = "textures/none";
    OmamoriSpriteStack stack;
    stack.init(renderer);
    EXPECT_TRUE(stack.entries().empty());
    EXPECT_EQ(stack.take()->shot_sprite, nullptr);

    OmamoriSpriteStack never;
    EXPECT_EQ(never.take()->body, nullptr) << "before any init";
}

} // namespace
