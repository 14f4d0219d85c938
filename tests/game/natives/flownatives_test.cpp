// The natives of the level flow, the chapters, the ball, the bosses and the artifacts, with the rectangular body and
// the bullet attack options, called from script on a Game's context.
#include "nativetesting.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/book.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/gameplayprocess.h"

#include "core/refcountable.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct ScreenBeforeAct
{
    using type = bool GameplayProcess::*;
};

} // namespace

template struct gametesting::Expose<ScreenBeforeAct, &GameplayProcess::m_screen_before_act>;

namespace
{

using game::bosses::OculMorthSyncEyes;
using gametesting::LogCapture;

const std::string russianName = "\xd0\x90\xd0\xba\xd1\x82 I";  // "Акт I" in UTF-8

class FlowNatives : public gametesting::NativeTest
{
protected:
    /// The debug lines logged while the code runs.
    std::vector<std::string> debugLines(const std::string& code)
    {
        LogCapture log;
        run(code);
        std::vector<std::string> lines;
        for (const auto& line : log.lines()) {
            if (line.priority == lyr::log::DEBUG) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }
    size_t stepsMarked(const lyr::String& mark)
    {
        size_t count = 0;
        for (lyr::pipeline::Step* step : renderer.pipeline()->userSteps()) {
            count += step->hasMark(mark) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(FlowNatives, TransparencyMarksCountFromOne)
{
    struct Case
    {
        const char* name;
        const char* code;
        const char* call;
    };
    const Case cases[] = {
        {"first level of the first chapter", "toggle_load_level_as_transparency(1, 1)",
         "GameplayProcess::setTransitionTypeForLevel 0 0 1"},
        {"third level of the second chapter", "toggle_load_level_as_transparency(2, 3)",
         "GameplayProcess::setTransitionTypeForLevel 1 2 1"},
        {"chapter 0 is no chapter", "toggle_load_level_as_transparency(0, 1)",
         "GameplayProcess::setTransitionTypeForLevel -1 0 1"},
        {"a second mark sets again", "toggle_load_level_as_transparency(1, 1)",
         "GameplayProcess::setTransitionTypeForLevel 0 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.code);
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.call});
    }
}

TEST_F(FlowNatives, FlowAndBallReachTheGameplayProcess)
{
    struct Case
    {
        const char* code;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"set_ball_parameters(24, 24.5, 'textures/ball', 'ball/overlay')",
         {"GameplayProcess::setBallParameters 24 24.5 textures/ball ball/overlay"}},
        {"build_ball_caches('ball_frames', 'ball_')", {"GameplayProcess::buildBallCache ball_frames ball_"}},
        // The theme fades, the gameplay score is set without telling the HUD, then the screen is entered.
        {"defeat_with_score(1200)",
         {"MainTheme::stop", "GameplayProcess::setScore 1200", "DefeatScreen::enterScreen"}},
        {"victory_with_score(0)",
         {"MainTheme::stop", "GameplayProcess::setScore 0", "VictoryScreen::enterScreen", "MainTheme::stop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        run(c.code);
        EXPECT_EQ(takeCalls(), c.calls);
    }
}

TEST_F(FlowNatives, TheActsNativeLeavesOnlyTheScreenBeforeAnActShownAndAskedForNow)
{
    const char* const refused = "_game_act_transition_proceed_to_next_level: no screen before an act is shown, or a "
                                "request made since has left it; nothing done";
    struct Case
    {
        const char* name;
        /// Puts the flow where the case says, on a book of two chapters of one level each.
        std::function<void(GameplayProcess*)> place;
        std::vector<std::string> calls;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"a fresh game, on no such screen", [](GameplayProcess*) {}, {}, {refused}},
        {"the screen before the first act, shown and asked",
         [](GameplayProcess* process) { process->*gametesting::Exposed<ScreenBeforeAct>::member = true; },
         {"GameplayProcess::proceedToNextLevel"}, {}},
        // The first chapter's level is shown; the act-complete screen (which stops the theme) and the next act's
        // screen are asked after it.
        {"the next act's screen asked while an earlier place is still shown",
         [](GameplayProcess* process) {
             process->proceedToNextLevel();
             process->proceedToNextLevel();
             ASSERT_TRUE(process->isScreenBeforeAct());
         },
         {"GameplayProcess::proceedToNextLevel", "MainTheme::stop", "GameplayProcess::proceedToNextLevel"}, {refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Book& book = game->book();
        book.m_chapters.assign(2, game::Chapter());
        book.m_chapters[0].m_levels.push_back("../levels/none-1.json");
        book.m_chapters[1].m_levels.push_back("../levels/none-2.json");
        GameplayProcess* process = game->gameplayProcess();
        c.place(process);
        LogCapture log;
        run("_game_act_transition_proceed_to_next_level()");
        EXPECT_EQ(takeCalls(), c.calls);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            if (line.priority == lyr::log::WARNING) {
                warnings.push_back(line.text);
            }
        }
        EXPECT_EQ(warnings, c.warnings);
        // Each case on a game of its own: a transition asked for waits for the one in progress.
        delete game;
        game = new Game(&renderer);
        game::natives::registerNatives(game, game->context(), 1, 111);
    }
}

TEST_F(FlowNatives, ChapterNameAndSpriteOfTheCurrentChapter)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<std::string>> chapters;  // names of each chapter; its sprite is "act/<index>"
        unsigned int language;
        std::string expectedName;
        std::string expectedSprite;
    };
    const Case cases[] = {
        {"English", {{"Act I", russianName}, {"Act II"}}, 0, "Act I", "act/0"},
        // As stored in the book: the scripts convert it for their labels themselves.
        {"Russian, unconverted", {{"Act I", russianName}}, 1, russianName, "act/0"},
        {"Russian missing", {{"Act I"}}, 1, "", "act/0"},
        {"no names at all", {{}}, 0, "", "act/0"},
        {"an empty book", {}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Book& book = game->book();
        book.m_chapters.clear();
        for (size_t i = 0; i < c.chapters.size(); ++i) {
            game::Chapter chapter;
            for (const std::string& name : c.chapters[i]) {
                chapter.m_names.push_back(name);
            }
            chapter.m_sprite = "act/" + std::to_string(i);
            book.m_chapters.push_back(chapter);
        }
        game->config().m_language = c.language;
        ASSERT_EQ(game->gameplayProcess()->getCurrentChapter(), 0);
        EXPECT_EQ(text("_game_get_current_chapter_name()"), c.expectedName);
        EXPECT_EQ(text("_game_get_current_chapter_sprite()"), c.expectedSprite);
    }
}

TEST_F(FlowNatives, RectBodyIsCentredWithInfiniteWeightInNoWorld)
{
    run("var body = make_rect_body(4, 2);");
    lyr::p2d::Body* body = value<lyr::p2d::Body*>("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->world(), nullptr);
    EXPECT_TRUE(body->weight().isInfinite());
    auto* rectangle = dynamic_cast<lyr::p2d::Rectangle*>(body->currentShape());
    ASSERT_NE(rectangle, nullptr);
    const lyr::Point2D corners[] = {{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rectangle->point(i), corners[i]);
    }
    // The script owns it: a second body and letting both go leaves nothing behind (the leak check sees it).
    run("var other = make_rect_body(0, 0); body = null; other = null; Duktape.gc();");
}

TEST_F(FlowNatives, BulletAttackOptionsAreAFourElementArray)
{
    EXPECT_EQ(text("var o = make_bullet_attack_options(1.5, 'x', 2, 3);"
                   "[Array.isArray(o), o.length, o[0], typeof o[1], o[1], o[2], o[3]].join()"),
              "true,4,1.5,string,x,2,3");
}

TEST_F(FlowNatives, ArgumentsAreCheckedBeforeTheNativeRuns)
{
    const gametesting::ArgumentCase cases[] = {
        {"toggle_load_level_as_transparency(1)", "Error: Function expects 2 arguments, but 1 given"},
        {"make_rect_body('4', 2)", "TypeError: Invalid type passed for argument #1. Argument #1 must have type double"},
        {"make_bullet_attack_options(1.5, 'x', 2)", "Error: Function expects 4 arguments, but 3 given"},
        {"make_bullet_attack_options(1.5, 2, 2, 3)",
         "TypeError: Invalid type passed for argument #2. Argument #2 must have type lyr::String"},
        {"add_ocul_morth_sync_eyes([], [], [], [], [null], 0, 0)",
         "TypeError: Invalid type passed for argument #5. Argument #5 must have type "
         "lyr::Vector<lyr::p2d::Body*>"},
        {"add_ocul_morth_sync_eyes([], [], [], [], [], 0)", "Error: Function expects 7 arguments, but 6 given"},
        {"defeat_with_score('all')",
         "TypeError: Invalid type passed for argument #1. Argument #1 must have type unsigned int"},
        {"set_ball_parameters(24, 24, 'textures/ball')", "Error: Function expects 4 arguments, but 3 given"},
        {"_fetch_and_dump_random_artifacts(1)", "Error: Function expects 2 arguments, but 1 given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(error(c.code), c.expected);
    }
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(game->gameplayProcess()->bossStatics()->oculMorthSyncEyes(), nullptr);
}

TEST_F(FlowNatives, SyncEyesFollowTheirAnchorsAndHoldTheirPieces)
{
    // Three anchors but two of everything else: two eyes are synced. The script keeps no piece.
    run("function sprites(n, x) { var list = [];"
        "  for (var i = 0; i < n; ++i) { var s = new lyr.Sprite2D(); s.setMiddle({x: x + 10 * i, y: 50}); list.push(s); }"
        "  return list; }"
        "function bodies(n) { var list = []; for (var i = 0; i < n; ++i) { list.push(make_rect_body(2, 2)); }"
        "  return list; }"
        "add_ocul_morth_sync_eyes(sprites(3, 100), sprites(2, 0), sprites(2, 0), sprites(4, 0), bodies(2), 5, -3);"
        "Duktape.gc();");
    OculMorthSyncEyes* eyes = game->gameplayProcess()->bossStatics()->oculMorthSyncEyes();
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(stepsMarked(OculMorthSyncEyes::markName()), 1u);
    ASSERT_EQ(eyes->items().size(), 2u);
    EXPECT_EQ(eyes->offsetX(), 5.0);
    EXPECT_EQ(eyes->offsetY(), -3.0);

    frame(16);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const OculMorthSyncEyes::Item& item = eyes->items()[i];
        const lyr::Point2D expected(105.0 + 10.0 * i, 47.0);
        EXPECT_EQ(item.anchor->middle(), lyr::Point2D(100.0 + 10.0 * i, 50.0));
        EXPECT_EQ(item.eye->middle(), expected);
        EXPECT_EQ(item.underlay->middle(), expected);
        EXPECT_EQ(item.magic_circle->middle(), expected);
        EXPECT_EQ(item.body->position(), expected);
    }

    // A second process replaces the first in the boss settings and in the pipeline, which lets the first one's
    // pieces go; a reset removes the second. The boss settings reach the pipeline through the game their
    // registration was given.
    std::string error;
    ASSERT_TRUE(game->gameplayProcess()->bossStatics()->tryInitContext(game, *game->context(), error));
    lyr::Ref<lyr::Sprite2D> kept(eyes->items()[0].eye);
    EXPECT_EQ(kept->refsCount(), 2);
    run("add_ocul_morth_sync_eyes([], [], [], [], [], 0, 0);");
    EXPECT_NE(game->gameplayProcess()->bossStatics()->oculMorthSyncEyes(), nullptr);
    EXPECT_EQ(stepsMarked(OculMorthSyncEyes::markName()), 1u);
    EXPECT_EQ(kept->refsCount(), 1);
    game->gameplayProcess()->bossStatics()->reset();
    frame(16);
    EXPECT_EQ(stepsMarked(OculMorthSyncEyes::markName()), 0u);
    EXPECT_EQ(game->gameplayProcess()->bossStatics()->oculMorthSyncEyes(), nullptr);
}

TEST_F(FlowNatives, SyncEyesOutliveTheGameWithTheirPieces)
{
    run("var anchor = new lyr.Sprite2D(); anchor.setMiddle({x: 40, y: 60}); var eye = new lyr.Sprite2D();"
        "add_ocul_morth_sync_eyes([anchor], [eye], [new lyr.Sprite2D()], [new lyr.Sprite2D()], [make_rect_body(1, 1)],"
        "                         0, 0);");
    lyr::Ref<lyr::Sprite2D> eye(value<lyr::Sprite2D*>("eye"));
    ASSERT_NE(eye.get(), nullptr);
    // The game and its context go; the process stays in the renderer's pipeline until something removes it.
    delete game;
    game = nullptr;
    frame(16);
    EXPECT_EQ(eye->middle(), lyr::Point2D(40, 60));
    EXPECT_EQ(stepsMarked(OculMorthSyncEyes::markName()), 1u);
    renderer.pipeline()->removeByMarkWith(OculMorthSyncEyes::markName());
    frame(16);
    EXPECT_EQ(eye->refsCount(), 1);
}

TEST_F(FlowNatives, RandomArtifactsAreDumpedByNameAndMinimumLevel)
{
    game::artifacts::Registry* registry = game->artifactRegistry();
    registry->addArtifact(new game::artifacts::AbstractArtifact({}, {}, {"Shield", "Щит"}, {}, 0.0, false, 1));
    registry->addArtifact(new game::artifacts::AbstractArtifact({}, {}, {"Comet"}, {}, 0.0, true, 2));
    registry->addArtifact(new game::artifacts::AbstractArtifact({}, {}, {}, {}, 0.0, false, 9));

    // 0 and 0 ask for one artifact at level 1: only the shield qualifies.
    EXPECT_EQ(debugLines("_fetch_and_dump_random_artifacts(0, 0);"), std::vector<std::string>{"Shield - 1"});
    // Level 2, more than there are: both that qualify, each once, in the drawn order.
    std::vector<std::string> lines = debugLines("_fetch_and_dump_random_artifacts(2, 5);");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Comet - 2", "Shield - 1"}));
    // An artifact without texts is dumped with an empty name.
    lines = debugLines("_fetch_and_dump_random_artifacts(9, 3);");
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{" - 9", "Comet - 2", "Shield - 1"}));
}

} // namespace
