// The second boss's eye sync run as a process of a pipeline, and the boss statics that keep it for the scripts.
#include "game/bosses/oculmorthsynceyes.h"

#include "game/bosses/bossstatics.h"

#include "core/refcountable.h"
#include "p2d/body.h"
#include "pipeline/pipeline.h"
#include "plugins/jsglue/context.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::bosses::OculMorthSyncEyes;

// Pieces held for the test; the process holds none.
struct Pieces
{
    // These two vectors own the pieces, while the lists below hold raw pointers to the same
    // objects. A Pieces therefore has to outlive every use of its lists.
    std::vector<lyr::Ref<lyr::Sprite2D>> held_sprites;
    std::vector<lyr::Ref<lyr::p2d::Body>> held_bodies;
    // Index 0 holds the anchors, 1 the eyes and 3 the magic circles. Bodies have a type of their
    // own and so a separate list.
    lyr::Vector<lyr::Sprite2D*> lists[4];
    lyr::Vector<lyr::p2d::Body*> bodies;

    // Anchor i sits at (100 + 10 i, 200 - 5 i); every other piece starts at the origin.
    Pieces(const int (&lengths)[5])
    {
        // The first four lengths are for the sprite lists, the fifth is for the bodies. Taking the
        // lengths as a reference to an array of five lets the compiler refuse an array of another
        // size.
        for (int list = 0; list < 4; ++list) {
            for (int i = 0; i < lengths[list]; ++i) {
                auto* sprite = new lyr::Sprite2D();
                held_sprites.emplace_back(sprite);
                if (list == 0) {
                    sprite->setMiddle(lyr::Point2D(100.0 + 10.0 * i, 200.0 - 5.0 * i));
                }
                lists[list].push_back(sprite);
            }
        }
        for (int i = 0; i < lengths[4]; ++i) {
            auto* body = new lyr::p2d::Body();
            held_bodies.emplace_back(body);
            bodies.push_back(body);
        }
    }
};

// Places are sums of a few doubles: equal within far less than the process's own 1e-6.
void expectAt(const lyr::Point2D& actual, const lyr::Point2D& expected, const std::string& what)
{
    // The bound also has to be finer than the smallest nudge: a piece left 1e-7 off must not pass
    // for one that was put back, and 1e-7 is a hundred times this bound.
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

struct Case
{
    const char* name;
    int lengths[5];
    bool twice;           // setList called a second time with the same lists
    lyr::Point2D offset;
    double nudge;         // x moved on every piece after the first frame
    // The length of the shortest of the five lists, doubled when setList runs twice: lengths {5,
    // 5, 5, 3, 5} give 3, and two calls with lists of 2 give 4.
    size_t items;
    bool nudgeKept;       // after the second frame the nudged pieces are still off by the nudge
};

TEST(OculMorthSyncEyes, PlacesEveryPieceAtItsAnchorPlusTheOffset)
{
    // The two nudge rows lie on either side of the distance below which the process leaves a piece
    // alone, 1e-7 under it and 1e-3 over it.
    const Case cases[] = {
        {"five eyes, no offset", {5, 5, 5, 5, 5}, false, {0, 0}, 0.0, 5, false},
        {"shortest list is the magic circles", {5, 5, 5, 3, 5}, false, {0, 0}, 0.0, 3, false},
        {"shortest list is the bodies", {4, 4, 4, 4, 2}, false, {3, -4}, 0.0, 2, false},
        {"an empty list", {5, 0, 5, 5, 5}, false, {0, 10}, 0.0, 0, false},
        {"offset (0, 10)", {5, 5, 5, 5, 5}, false, {0, 10}, 0.0, 5, false},
        {"a piece 1e-7 away stays", {2, 2, 2, 2, 2}, false, {0, 10}, 1e-7, 2, true},
        {"a piece 1e-3 away is moved back", {2, 2, 2, 2, 2}, false, {0, 10}, 1e-3, 2, false},
        {"setList twice appends", {2, 2, 2, 2, 2}, true, {1, 1}, 0.0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the pipeline and so destroyed after it, which keeps the pieces alive as
        // long as the pipeline and its process.
        Pieces pieces(c.lengths);
        lyr::pipeline::Pipeline pipeline;
        auto* process = new OculMorthSyncEyes();
        process->setList(pieces.lists[0], pieces.lists[1], pieces.lists[2], pieces.lists[3], pieces.bodies);
        if (c.twice) {
            process->setList(pieces.lists[0], pieces.lists[1], pieces.lists[2], pieces.lists[3], pieces.bodies);
        }
        process->setOffset(c.offset.x(), c.offset.y());
        // Fatal on a mismatch, because the loops below take their bounds from this number and
        // index the lists with it.
        ASSERT_EQ(process->items().size(), c.items);
        pipeline.append(process);
        // The mark is spelled out here while the removal below uses markName(), so the two have to
        // stay the same.
        ASSERT_TRUE(pipeline.contains("oculmorth_sync_eyes"));

        pipeline.run();
        // After a second setList the items repeat the same pieces: 4 items cover 2 pieces, and
        // indexing up to 4 would run past the lists.
        const size_t n = c.items / (c.twice ? 2 : 1);
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            // The anchor is the reference and is not moved by the process. With the offset (3,
            // -4), anchor 1 at (110, 195) puts its pieces at (113, 191).
            const lyr::Point2D place = pieces.lists[0][i]->middle() + c.offset;
            for (int list = 1; list < 4; ++list) {
                expectAt(pieces.lists[list][i]->middle(), place, "list " + std::to_string(list));
            }
            expectAt(pieces.bodies[i]->position(), place, "body");
        }
        // Nothing outside the items moves.
        for (int list = 1; list < 4; ++list) {
            // Starts where the shortest list ended. With lengths {5, 5, 5, 3, 5}, indices 3 and 4
            // of lists 1 and 2 have to remain at the origin; with an empty list, n is 0 and no
            // piece may have moved.
            for (size_t i = n; i < pieces.lists[list].size(); ++i) {
                expectAt(pieces.lists[list][i]->middle(), lyr::Point2D(), "outside");
            }
        }

        // Pushes the pieces off along x and leaves the anchors, so the second frame alone decides
        // whether they return.
        if (c.nudge != 0.0) {
            for (size_t i = 0; i < n; ++i) {
                for (int list = 1; list < 4; ++list) {
                    pieces.lists[list][i]->moveBy(lyr::Point2D(c.nudge, 0));
                }
                pieces.bodies[i]->setCurrentPosition(pieces.bodies[i]->position() + lyr::Point2D(c.nudge, 0));
            }
            pipeline.run();
            for (size_t i = 0; i < n; ++i) {
                SCOPED_TRACE(i);
                const lyr::Point2D place = pieces.lists[0][i]->middle() + c.offset;
                // A tolerated nudge has to survive in full: the piece is neither put back nor
                // moved part of the way.
                const lyr::Point2D expected = c.nudgeKept ? place + lyr::Point2D(c.nudge, 0) : place;
                for (int list = 1; list < 4; ++list) {
                    expectAt(pieces.lists[list][i]->middle(), expected, "list " + std::to_string(list));
                }
                expectAt(pieces.bodies[i]->position(), expected, "body");
            }
        }

        pipeline.removeByMarkWith(OculMorthSyncEyes::markName());
        // Queued actions are carried out before the pipeline is asked again, so the check does not
        // depend on the removal taking effect at once.
        pipeline.performQueuedActions();
        EXPECT_FALSE(pipeline.contains("oculmorth_sync_eyes"));
    }
}

// Calls process() directly, without a pipeline, so that each step of the anchor is followed by
// exactly one update.
TEST(OculMorthSyncEyes, FollowsItsAnchorsFrameAfterFrame)
{
    const int lengths[5] = {1, 1, 1, 1, 1};
    Pieces pieces(lengths);
    OculMorthSyncEyes process;
    EXPECT_TRUE(process.enabled());
    // Not a one-shot process: it has to stay for the following frames, or the pieces would stop
    // following their anchors.
    EXPECT_FALSE(process.shouldBeDestroyedAfterProcessing());
    process.setList(pieces.lists[0], pieces.lists[1], pieces.lists[2], pieces.lists[3], pieces.bodies);
    process.setOffset(0, 10);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // The anchor starts at (100, 200), so the first frame has it at (107, 197) and its pieces
        // at (107, 207). After the third they are at (121, 191) and (121, 201).
        pieces.lists[0][0]->moveBy(lyr::Point2D(7, -3));
        process.process();
        const lyr::Point2D place = pieces.lists[0][0]->middle() + lyr::Point2D(0, 10);
        expectAt(pieces.lists[1][0]->middle(), place, "eye");
        expectAt(pieces.lists[3][0]->middle(), place, "magic circle");
        expectAt(pieces.bodies[0]->position(), place, "body");
    }
    // A disabled process leaves the pieces where they are.
    process.disable();
    pieces.lists[0][0]->moveBy(lyr::Point2D(50, 0));
    process.process();
    // The eye is still at (121, 201) while the anchor has gone on to (171, 191), which is why it
    // is expected 50 to the left of the anchor and still 10 away in y.
    expectAt(pieces.lists[1][0]->middle(), pieces.lists[0][0]->middle() + lyr::Point2D(-50, 10), "eye");
}

TEST(BossStatics, KeepTheEyeSyncTheyAreGivenUntilReset)
{
    game::bosses::BossStatics statics;
    game::bosses::OculMorthSyncEyes process;
    lyr::jsglue::Context context;
    // The context is a local variable. The extra reference keeps its count above zero, so a
    // reference taken and dropped by the statics does not lead to its deletion.
    context.addRef();
    std::string error;
    EXPECT_TRUE(statics.tryInitContext(nullptr, context, error));
    statics.setOculMorthSyncEyes(&process);
    // The statics hand back the very object they were given, not a copy.
    EXPECT_EQ(statics.oculMorthSyncEyes(), &process);
    statics.reset();
    // Only the statics' pointer is cleared; the process is a local of the test and goes on
    // existing.
    EXPECT_EQ(statics.oculMorthSyncEyes(), nullptr);
}

} // namespace
