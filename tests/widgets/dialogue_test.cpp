// The dialogue player: its boxes' places, phrases going to the upper and lower box, skipping, the script function at
// the end, a second dialogue while one shows; on the staged content in the "portal" look, with a manual clock.
#include "widgets/commondialoguestate.h"
#include "widgets/dialogue.h"
#include "widgets/dialoguestyleregistry.h"
#include "widgets/dialoguewidget.h"

#include "tests/game/gametesting.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "dialogue/dialogue.h"
#include "jsglue/compiledfunction.h"
#include "os/clock.h"
#include "os/irrklang/irrklang.h"
#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double OpeningTime = 300;

class DialoguePlayerTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        previousResolution = ScreenResolution::actualResolution();
        ScreenResolution::setActualResolution(1024, 768);
        game = std::make_unique<Game>(renderer);
        widgets::DialogueStyleRegistry* registry = game->dialogueStyleRegistry();
        registry->setCommonStyleOpeningAndClosingAnimationProperties(
            "portal", {"dialogue/band_1", "dialogue/band_2", "dialogue/band_3"}, OpeningTime);
        registry->setCommonStyleUnderlayOptions("portal", "dialogue/band_3");
        registry->setCommonStylePortraitProperties("portal", lyr::Size2D(72, 72), 24, lyr::AColor(40, 30, 70, 0),
                                                   "dialogue/portrait_frame");
        registry->setCommonStyleFontProperties("portal", lyr::Point2D(16, 6), lyr::AColor(255, 210, 120, 0),
                                               lyr::AColor(255, 255, 255, 0), "DejaVu Sans", "DejaVu Sans", 18, 16);
        registry->setCommonStyleTriangleProperties("portal", lyr::Point2D(24, 18), "interface/dialoguecursor", 4,
                                                   1200);
        player = std::make_unique<widgets::Dialogue>();
        player->setGame(game.get());
        player->setStyle("portal");
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        ended = function("var ended = []; (function () { ended.push('first'); })");
    }
    void TearDown() override
    {
        if (scene) {
            scene->clearNodes();
        }
        player.reset();
        renderer->animations()->clearNow();
        scene = nullptr;
        game.reset();
        ScreenResolution::setActualResolution(previousResolution.first, previousResolution.second);
        scopedClock.reset();
        ScreenTest::TearDown();
        ::irrklang::setManualRendering(false);
    }

    /// The script function the expression evaluates to.
    jsglue::CompiledFunction function(const char* code) const
    {
        duk_context* ctx = game->context()->context();
        EXPECT_TRUE(game->context()->eval(code, false, nullptr));
        const lyr::Maybe<jsglue::CompiledFunction> made = jsglue::CompiledFunction::fromStack(ctx, -1);
        duk_set_top(ctx, 0);
        EXPECT_TRUE(made.exists());
        return made.exists() ? made.value() : jsglue::CompiledFunction();
    }
    void script(const char* code) const
    {
        EXPECT_TRUE(game->context()->eval(code, false, nullptr));
        duk_set_top(game->context()->context(), 0);
    }
    std::string endings() const { return std::string(game->evalAndGet<lyr::String>("ended.join()").value()); }

    struct Line
    {
        const char* speaker;
        const char* portrait;
        const char* text;
    };
    /// A dialogue of those phrases, 200 ms each; kept alive by the fixture.
    lyr::dialogue::Dialogue* talk(const std::vector<Line>& lines)
    {
        auto made = lyr::makeRef<lyr::dialogue::Dialogue>();
        for (const Line& line : lines) {
            lyr::dialogue::Phrase phrase;
            phrase.setActorName(line.speaker);
            phrase.setActorPortrait(line.portrait);
            phrase.setPhrase(line.text);
            phrase.setDuration(200);
            made->addPhrase(phrase);
        }
        dialogues.push_back(made);
        return made.get();
    }
    lyr::dialogue::Dialogue* talk(int phrases)
    {
        std::vector<Line> lines;
        static const char* texts[] = {"zero", "one", "two", "three"};
        for (int i = 0; i < phrases; ++i) {
            lines.push_back({i % 2 ? "Tavri" : "Keeper", i % 2 ? "dialogue/tavri" : "dialogue/keeper", texts[i]});
        }
        return talk(lines);
    }

    widgets::CommonDialogueState* state(unsigned int box) const
    {
        return dynamic_cast<widgets::CommonDialogueState*>(player->widget(box)->state());
    }
    lyr::Point2D centre(unsigned int box) const
    {
        const lyr::Rect2D band = state(box)->underlay()->area();
        return lyr::Point2D((band[0].x() + band[2].x()) / 2, (band[0].y() + band[2].y()) / 2);
    }
    int listings(unsigned int box) const
    {
        int n = 0;
        for (lyr::SceneNode* node : scene->objects()) {
            n += node == player->widget(box) ? 1 : 0;
        }
        return n;
    }
    std::string phrase(unsigned int box) const { return std::string(state(box)->phraseLabel()->string()); }
    std::string speaker(unsigned int box) const { return std::string(state(box)->nameLabel()->string()); }
    /// The phrase text the box draws: all of it up to its rendering limit, nothing while the label is hidden.
    std::string shown(unsigned int box) const
    {
        const lyr::Label* label = state(box)->phraseLabel();
        if (!label->visible()) {
            return "";
        }
        const std::string text = label->string();
        const lyr::Maybe<unsigned int> limit = label->renderingStringLimit();
        return limit.exists() ? text.substr(0, limit.value()) : text;
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    /// Past an opening or closing: the band's frames count from the first frame that runs them.
    void band() { after(10); after(OpeningTime + 20); after(10); }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Pair<double, double> previousResolution;
    std::unique_ptr<Game> game;
    std::unique_ptr<widgets::Dialogue> player;
    lyr::Ref<lyr::Scene> scene;
    std::vector<lyr::Ref<lyr::dialogue::Dialogue>> dialogues;
    jsglue::CompiledFunction ended;
};

TEST_F(DialoguePlayerTest, TheBoxesStandAroundTheMiddleApartByHalfOfEachSize)
{
    struct Case
    {
        const char* name;
        int phrases;
        double a, b;
        lyr::Point2D first, second;
        int secondListed;
    };
    const Case cases[] = {
        {"one phrase", 1, 100, 60, {512, 384}, {0, 0}, 0},
        {"two phrases, sizes 100 and 60", 2, 100, 60, {512, 464}, {512, 304}, 1},
        {"sizes 0: both on the middle", 3, 0, 0, {512, 384}, {512, 384}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->clearNodes();
        player->setDialogueSize(c.a, c.b);
        player->playDialogue(talk(c.phrases), scene.get(), ended);
        EXPECT_EQ(centre(0), c.first);
        if (c.secondListed) {
            EXPECT_EQ(centre(1), c.second);
        }
        EXPECT_EQ(listings(0), 1);
        EXPECT_EQ(listings(1), c.secondListed);
        // Hidden until their openings run.
        EXPECT_FALSE(player->widget(0)->visible());
        band();
        EXPECT_TRUE(player->widget(0)->visible());
        EXPECT_EQ(player->widget(1)->visible(), c.secondListed == 1);
    }
}

TEST_F(DialoguePlayerTest, PhrasesAlternateBetweenTheBoxesAndEachWaitsForASkip)
{
    player->setDialogueSize(100, 60);
    player->playDialogue(talk(3), scene.get(), ended);
    // A skip during the opening changes nothing.
    player->trySkipPhrase();
    EXPECT_EQ(player->phraseIndex(), -1);
    band();
    ASSERT_EQ(player->phraseIndex(), 0);
    // Both first speakers from the first phrase on.
    EXPECT_EQ(speaker(0), "Keeper");
    EXPECT_EQ(speaker(1), "Tavri");
    EXPECT_TRUE(player->widget(0)->phrasePlaying());

    // Typed out, the phrase waits with its cursor for the skip.
    after(250);
    after(10);
    EXPECT_EQ(shown(0), "zero");
    EXPECT_TRUE(state(0)->cursor()->active());
    after(2000);
    EXPECT_EQ(player->phraseIndex(), 0);

    player->trySkipPhrase();
    EXPECT_EQ(player->phraseIndex(), 1);
    after(10);
    after(50);
    EXPECT_EQ(shown(0), "zero") << "the upper box keeps its phrase while the lower one types";
    EXPECT_NE(shown(1), "one");
    EXPECT_TRUE(player->widget(1)->phrasePlaying());
    EXPECT_FALSE(player->widget(0)->phrasePlaying());

    // A skip during typing starts the next phrase at once, in the upper box again.
    player->trySkipPhrase();
    EXPECT_EQ(player->phraseIndex(), 2);
    EXPECT_EQ(phrase(1), "one");
    EXPECT_EQ(speaker(0), "Keeper");
    after(10);
    player->trySkipPhrase();
    // The closing: skips change nothing, the function runs once at its end and the boxes leave the scene.
    player->trySkipPhrase();
    EXPECT_EQ(player->phraseIndex(), 2);
    EXPECT_EQ(endings(), "");
    EXPECT_EQ(listings(0), 1);
    band();
    EXPECT_EQ(endings(), "first");
    EXPECT_EQ(listings(0), 0);
    EXPECT_EQ(listings(1), 0);
    EXPECT_FALSE(player->widget(0)->visible());
    EXPECT_FALSE(player->widget(1)->visible());
    player->trySkipPhrase();
    band();
    EXPECT_EQ(endings(), "first");
    // The dialogue stays stored after its end.
    EXPECT_EQ(player->dialogue(), dialogues.back().get());
}

TEST_F(DialoguePlayerTest, OnePhraseOpensAndClosesOnlyTheUpperBox)
{
    player->playDialogue(talk(1), scene.get(), ended);
    band();
    EXPECT_TRUE(player->widget(0)->visible());
    EXPECT_FALSE(player->widget(1)->visible());
    EXPECT_EQ(listings(1), 0);
    player->trySkipPhrase();
    EXPECT_EQ(endings(), "") << "the function waits for the closing's end";
    band();
    EXPECT_EQ(endings(), "first");
    EXPECT_EQ(listings(0), 0);
    EXPECT_FALSE(player->widget(1)->visible());
}

TEST_F(DialoguePlayerTest, ADialogueWithoutPhrasesCallsBackAtOnceAndNothingOrNoSceneCallsNothing)
{
    player->playDialogue(nullptr, scene.get(), ended);
    player->playDialogue(talk(1), nullptr, ended);
    EXPECT_EQ(endings(), "");
    EXPECT_EQ(scene->objectCount(), 0u);

    player->playDialogue(talk(0), scene.get(), ended);
    EXPECT_EQ(endings(), "first");
    EXPECT_EQ(scene->objectCount(), 0u);

    // A later dialogue's end calls the later function.
    player->playDialogue(talk(2), scene.get(), function("(function () { ended.push('later'); })"));
    band();
    player->trySkipPhrase();
    player->trySkipPhrase();
    band();
    EXPECT_EQ(endings(), "first,later");
}

TEST_F(DialoguePlayerTest, APhraseWithAnUnknownPortraitKeepsThePreviousSpeaker)
{
    player->playDialogue(talk({{"Keeper", "dialogue/keeper", "zero"},
                               {"Tavri", "dialogue/tavri", "one"},
                               {"Nobody", "dialogue/none", "two"}}),
                         scene.get(), ended);
    band();
    player->trySkipPhrase();
    player->trySkipPhrase();
    EXPECT_EQ(speaker(0), "Keeper");
    after(300);
    EXPECT_EQ(phrase(0), "two");
}

TEST_F(DialoguePlayerTest, AThrowingFunctionIsLoggedAndTheStackKeepsWhatItHeld)
{
    gametesting::LogCapture log;
    duk_context* ctx = game->context()->context();
    // A native playing a dialogue without phrases keeps its own values.
    const jsglue::CompiledFunction broken = function("(function () { throw new Error('broken ending'); })");
    duk_push_int(ctx, 41);
    player->playDialogue(talk(0), scene.get(), broken);
    duk_push_int(ctx, 41);
    ASSERT_EQ(duk_get_top(ctx), 2);
    EXPECT_EQ(duk_get_int(ctx, 0), 41);
    duk_set_top(ctx, 0);
    const auto critical = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(critical.size(), 1u);
    EXPECT_EQ(critical[0].text.rfind("Error: broken ending", 0), 0u) << critical[0].text;

    // From a closing's end the game goes on too.
    player->playDialogue(talk(1), scene.get(), function("(function () { throw new Error('late'); })"));
    band();
    player->trySkipPhrase();
    band();
    EXPECT_EQ(log.atLeast(lyr::log::CRITICAL).size(), 2u);
    EXPECT_EQ(duk_get_top(ctx), 0);
    player->playDialogue(talk(0), scene.get(), ended);
    EXPECT_EQ(endings(), "first");
}

TEST_F(DialoguePlayerTest, ASecondDialogueReplacesTheOneShowing)
{
    struct Case
    {
        const char* name;
        int firstPhrases;
        int skipsBefore;  // skips of the first dialogue after its opening
        int secondPhrases;
    };
    const Case cases[] = {
        {"during a phrase", 2, 0, 3},
        {"during the closing", 1, 1, 2},
        {"two boxes, then one", 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script("ended = [];");
        player->playDialogue(talk(c.firstPhrases), scene.get(), ended);
        band();
        for (int i = 0; i < c.skipsBefore; ++i) {
            player->trySkipPhrase();
        }
        player->playDialogue(talk(c.secondPhrases), scene.get(), function("(function () { ended.push('second'); })"));
        EXPECT_EQ(listings(0), 1);
        EXPECT_EQ(listings(1), c.secondPhrases > 1 ? 1 : 0);
        // Skips during the new opening reach no phrase of the first dialogue.
        player->trySkipPhrase();
        band();
        EXPECT_EQ(player->phraseIndex(), 0);
        EXPECT_EQ(listings(0), 1) << "an earlier closing's end takes nothing away";
        EXPECT_TRUE(player->widget(0)->visible());
        for (int i = 0; i < c.secondPhrases; ++i) {
            player->trySkipPhrase();
        }
        band();
        EXPECT_EQ(endings(), "second");
        EXPECT_EQ(listings(0), 0);
        EXPECT_EQ(listings(1), 0);
    }
}

TEST_F(DialoguePlayerTest, BoxesWithoutStatesShowNothingAndNeverCallBack)
{
    player->resetStyle();
    player->playDialogue(talk(2), scene.get(), ended);
    band();
    player->trySkipPhrase();
    band();
    EXPECT_EQ(endings(), "");
    EXPECT_FALSE(player->widget(0)->visible());
    EXPECT_FALSE(player->widget(0)->phrasePlaying());

    // A style taken away while a box opens: its callbacks read no state and the box stays shut.
    player->setStyle("portal");
    player->playDialogue(talk(2), scene.get(), ended);
    player->resetStyle();
    game->dialogueStyleRegistry()->resetAppearance();
    band();
    EXPECT_EQ(player->phraseIndex(), -1);
}

TEST_F(DialoguePlayerTest, ThePlayerGoneBeforeItsBoxesOpenLeavesCallbacksThatDoNothing)
{
    player->playDialogue(talk(2), scene.get(), ended);
    scene->clearNodes();
    player.reset();
    band();
    EXPECT_EQ(endings(), "");
}

} // namespace
