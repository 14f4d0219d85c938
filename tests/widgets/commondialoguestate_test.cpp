// The speech box state: its layout, the phrase typed with its sound and cursor, cancelling, opening and closing, and
// its callbacks after it is gone; on the staged content with a tone as the typing sound.
#include "widgets/commondialoguestate.h"

#include "tests/game/screentesting.h"
#include "tests/irrklang/tone.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "input/cp1251.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "font/font.h"
#include "os/clock.h"
#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/scenenode.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

/// Draws a state as the speech box does.
class StateNode : public lyr::SceneNode
{
public:
    void render() override
    {
        if (state) {
            state->render();
        }
    }
    widgets::CommonDialogueState* state = nullptr;
};

class DialogueStateTest : public screentesting::ScreenTest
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
        ScreenResolution::setActualResolution(Width, Height);
        const auto* white = tree->get<lyr::Sprite2D::Options>("white");
        ASSERT_NE(white, nullptr);
        const struct
        {
            const char* name;
            double w, h;
        } pictures[] = {{"t/band", 50, 100}, {"t/corner", 12, 12}, {"t/frame", 70, 70}, {"t/cursor", 10, 8},
                        {"t/face", 64, 64}};
        for (const auto& picture : pictures) {
            auto* options = new lyr::Sprite2D::Options();
            options->Texture = white->Texture;
            options->TextureRectangle = white->TextureRectangle;
            options->Rectangle = lyr::Rect2D(0, 0, picture.w, picture.h);
            ASSERT_TRUE(tree->root()->addResource(picture.name, options, true));
        }
        tone = std::filesystem::temp_directory_path() / ("zelt_typing_tone_" + std::to_string(::getpid()) + ".wav");
        ASSERT_TRUE(lyrtest::writeTone(tone.string(), {lyrtest::kWav16, 1, 44100, 0.2}));
        auto* sound = new lyr::irrklang::Sound();
        lyr::resource::ResourceFile file{lyr::String(tone.string())};
        ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
        ASSERT_TRUE(tree->root()->addResource("sounds/typing", sound, true));
        game = std::make_unique<Game>(renderer);

        state = std::make_unique<widgets::CommonDialogueState>();
        state->setUnderlayOptions(renderer, "t/band");
        state->setDecorationProperties(renderer, lyr::Point2D(10, 8), "t/corner", "t/corner", "t/corner",
                                       "t/corner");
        state->setPortraitProperties(renderer, lyr::Size2D(64, 64), 10, lyr::AColor(40, 60, 90, 0), "t/frame");
        state->setFontProperties(renderer, lyr::Point2D(12, 4), lyr::AColor(255, 255, 255, 0),
                                 lyr::AColor(200, 220, 255, 0), "DejaVu Sans", "DejaVu Sans", 20, 16);
        state->setTriangleProperties(renderer, lyr::Point2D(20, 16), "t/cursor", 4, 800);
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        node = lyr::makeRef<StateNode>();
        node->state = state.get();
        state->setScene(scene.get());
        scene->add(node.get());
    }
    void TearDown() override
    {
        if (scene && node) {
            scene->remove(node.get());
        }
        node = nullptr;
        if (state) {
            state->setScene(nullptr);
        }
        state.reset();
        renderer->animations()->clearNow();
        scene = nullptr;
        game.reset();
        ScreenResolution::setActualResolution(previousResolution.first, previousResolution.second);
        scopedClock.reset();
        ScreenTest::TearDown();
        std::filesystem::remove(tone);
        ::irrklang::setManualRendering(false);
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    bool instanceListed(lyr::animations::Instance* instance) const
    {
        return renderer->animations()->find(instance) >= 0;
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    lyr::Pair<double, double> previousResolution;
    std::filesystem::path tone;
    std::unique_ptr<Game> game;
    std::unique_ptr<widgets::CommonDialogueState> state;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<StateNode> node;
};

TEST_F(DialogueStateTest, TheBoxIsLaidOutAroundItsPoint)
{
    state->moveTo(lyr::Point2D(400, 300));
    const lyr::Rect2D band = state->underlay()->area();
    EXPECT_EQ(band[0], lyr::Point2D(0, 250));
    EXPECT_EQ(band[2], lyr::Point2D(800, 350));
    const lyr::Point2D corners[] = {{10, 342}, {790, 342}, {10, 258}, {790, 258}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(state->decoration(i)->middle(), corners[i]);
    }
    EXPECT_EQ(state->portrait()->middle(), lyr::Point2D(42, 300));
    EXPECT_EQ(state->portraitBackground()->middle(), lyr::Point2D(42, 300));
    EXPECT_EQ(state->portraitFrame()->middle(), lyr::Point2D(42, 300));
    EXPECT_EQ(state->nameLabel()->point(), lyr::Point2D(86, 328));
    EXPECT_EQ(state->phraseLabel()->point(), lyr::Point2D(86, 278));
    // Phrases fill the band from the text's left edge to as far from its right edge: 628 units; the label itself
    // breaks no line by a count of characters.
    EXPECT_EQ(state->phraseWidth(), 628.0);
    EXPECT_EQ(state->phraseLabel()->maximalLineWidth(), 0u);
    EXPECT_EQ(state->phraseLabel()->breakText(), lyr::Label::BreakAtSpaces);
    EXPECT_FALSE(state->cursor()->active());
    EXPECT_EQ(state->cursor()->middle(), lyr::Point2D(780, 266));

    // The portrait block stays at its padding; a smaller name moves the phrase up by floor(2.5 s).
    state->moveTo(lyr::Point2D(100, 300));
    EXPECT_EQ(state->portrait()->middle(), lyr::Point2D(42, 300));
    EXPECT_EQ(state->underlay()->area()[0], lyr::Point2D(-300, 250));
    state->setFontProperties(renderer, lyr::Point2D(12, 4), lyr::AColor(255, 255, 255, 0),
                             lyr::AColor(200, 220, 255, 0), "DejaVu Sans", "DejaVu Sans", 13, 16);
    state->moveTo(lyr::Point2D(400, 300));
    EXPECT_EQ(state->nameLabel()->point().y() - state->phraseLabel()->point().y(), 32.0);
}

TEST_F(DialogueStateTest, ResourceSettersWithANameMissingChangeNothing)
{
    widgets::CommonDialogueState fresh;
    fresh.setUnderlayOptions(renderer, "t/none");
    EXPECT_EQ(fresh.underlay()->options(), "");
    fresh.setDecorationProperties(renderer, lyr::Point2D(10, 8), "t/corner", "t/corner", "t/none", "t/corner");
    EXPECT_EQ(fresh.decoration(0)->area().width(), 0.0);
    fresh.setPortraitProperties(renderer, lyr::Size2D(64, 64), 10, lyr::AColor(1, 2, 3, 0), "t/none");
    EXPECT_EQ(fresh.portrait()->area().width(), 0.0);
    fresh.setFontProperties(renderer, lyr::Point2D(12, 4), lyr::AColor(), lyr::AColor(), "DejaVu Sans", "No Font",
                            20, 16);
    EXPECT_EQ(fresh.phraseLabel()->font(), nullptr);
    fresh.setTriangleProperties(renderer, lyr::Point2D(20, 16), "t/none", 4, 800);
    EXPECT_EQ(fresh.cursor()->area().width(), 0.0);
    // Without a font a phrase is typed as it is.
    fresh.moveTo(lyr::Point2D(400, 300));
    fresh.playPhraseAnimation(renderer, game.get(), "A phrase without a font to measure it", 100, "");
    EXPECT_EQ(fresh.phraseLabel()->string(), "A phrase without a font to measure it");

    // An unknown portrait keeps the portrait, the name and the phrase.
    state->setState(renderer, "t/face", "Keeper");
    state->playPhraseAnimation(renderer, game.get(), "Hello", 100, "");
    state->setState(renderer, "t/none", "Nobody");
    EXPECT_EQ(state->nameLabel()->string(), "Keeper");
    EXPECT_EQ(state->phraseLabel()->string(), "Hello");
}

// A phrase is broken at spaces by its width in the phrase font: each line fits the band from X to W - X, and the
// next line's first word would not fit after it; a word wider than the band is cut where the next letter would
// pass it. English and Russian at 800 x 600 and 1024 x 768.
TEST_F(DialogueStateTest, PhrasesFillTheBandAndBreakWhereTheNextWordWouldPassIt)
{
    std::string english;
    while (english.size() < 300) {
        english += "Then it should not have taken the ball, and the gate would have stayed open for you. ";
    }
    english.resize(299);
    english += '.';
    std::string russian;
    while (russian.size() < 300) {
        russian += lyr::cp1251::fromUtf8("Тогда не следовало брать мяч, и ворота остались бы открыты для тебя. ");
    }
    russian.resize(299);
    russian += '.';
    const std::string overlong = "Look: " + std::string(90, 'W') + " is the word.";
    const struct
    {
        double width, height;
        const char* name;
        const std::string& phrase;
    } cases[] = {{800, 600, "English", english},  {800, 600, "Russian", russian}, {1024, 768, "English", english},
                 {1024, 768, "Russian", russian}, {800, 600, "overlong", overlong}};
    lyr::Font* font = state->phraseLabel()->font();
    ASSERT_NE(font, nullptr);
    const auto measured = [&](const std::string& text) {
        lyr::Font::ScopedState fontState(font, state->phraseLabel()->size(), 1.0f);
        return font->size(lyr::String(text), 0).width;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at " << c.width << " x " << c.height);
        ScreenResolution::setActualResolution(c.width, c.height);
        state->setUnderlayOptions(renderer, "t/band");
        state->moveTo(lyr::Point2D(c.width / 2, c.height / 2));
        // X is the portrait's padding and width and the text offset: 10 + 64 + 12.
        const double span = c.width - 2 * 86;
        EXPECT_EQ(state->phraseWidth(), span);
        state->playPhraseAnimation(renderer, game.get(), c.phrase, 100, "");
        const std::string shown = state->phraseLabel()->renderingString();
        std::vector<std::string> lines;
        for (size_t start = 0;;) {
            const size_t end = shown.find('\n', start);
            lines.push_back(shown.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        EXPECT_GT(lines.size(), 2u);
        // Walks the phrase along the lines: a line ends at a space (dropped) or inside a word.
        size_t at = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            EXPECT_LE(measured(lines[i]), span);
            ASSERT_EQ(c.phrase.compare(at, lines[i].size(), lines[i]), 0);
            at += lines[i].size();
            if (i + 1 == lines.size()) {
                break;
            }
            const std::string& next = lines[i + 1];
            if (c.phrase[at] == ' ') {
                ++at;
                EXPECT_GT(measured(lines[i] + " " + next.substr(0, next.find(' '))), span);
            } else {
                EXPECT_GT(measured(lines[i] + next.substr(0, 1)), span);
            }
        }
        EXPECT_EQ(at, c.phrase.size());
    }
}

TEST_F(DialogueStateTest, APhraseTypesWithItsSoundAndEndsWithTheCursorBlinking)
{
    struct Hint
    {
        const char* hint;
        lyr::AColor color;
    };
    const Hint hints[] = {{"yellow", lyr::AColor(255, 255, 0, 0)},
                          {"red", lyr::AColor(255, 0, 0, 0)},
                          {"Yellow", lyr::AColor(200, 220, 255, 0)}};
    state->moveTo(lyr::Point2D(400, 300));
    for (const Hint& h : hints) {
        SCOPED_TRACE(h.hint);
        state->playPhraseAnimation(renderer, game.get(), "A phrase", 100, h.hint);
        EXPECT_EQ(state->phraseLabel()->color(), h.color);
        state->cancelPhraseAnimation(renderer);
    }

    state->setState(renderer, "t/face", "Keeper");
    EXPECT_FALSE(state->phraseLabel()->visible());
    state->playPhraseAnimation(renderer, game.get(), "The gate is open.", 1000, "");
    EXPECT_TRUE(state->phrasePlaying());
    after(10);
    EXPECT_TRUE(state->phraseLabel()->visible());
    irrklang::ISound* sound = state->typingSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isLooped());
    EXPECT_FALSE(sound->isFinished());
    EXPECT_FALSE(state->cursor()->active());
    after(1100);
    EXPECT_FALSE(state->phrasePlaying());
    EXPECT_EQ(state->typingSound(), nullptr);
    EXPECT_TRUE(sound->isFinished());
    EXPECT_TRUE(state->cursor()->active());
    EXPECT_TRUE(state->cursor()->visible());
    EXPECT_TRUE(instanceListed(state->blinkingInstance()));

    // Cancelled after the end: the blinking stops and the cursor goes.
    state->cancelPhraseAnimation(renderer);
    EXPECT_FALSE(state->cursor()->active());
    EXPECT_FALSE(instanceListed(state->blinkingInstance()));

    // No typing sound: the phrase types silently.
    tree->root()->removeResource("sounds/typing", true);
    state->playPhraseAnimation(renderer, game.get(), "Quiet.", 100, "");
    after(10);
    EXPECT_EQ(state->typingSound(), nullptr);
    after(200);
    EXPECT_TRUE(state->cursor()->active());
}

TEST_F(DialogueStateTest, ACancelledPhraseShowsWholeWithoutTheCursorEvenWhenItsEndComes)
{
    state->moveTo(lyr::Point2D(400, 300));
    state->setState(renderer, "t/face", "Keeper");
    state->playPhraseAnimation(renderer, game.get(), "A long phrase that is cut short.", 1000, "");
    after(10);
    after(200);
    irrklang::ISound* sound = state->typingSound();
    ASSERT_NE(sound, nullptr);
    state->cancelPhraseAnimation(renderer);
    EXPECT_TRUE(sound->isFinished());
    EXPECT_EQ(state->typingSound(), nullptr);
    EXPECT_FALSE(state->phrasePlaying());
    EXPECT_TRUE(state->phraseCancelled());
    EXPECT_FALSE(instanceListed(state->typingInstance()));
    EXPECT_FALSE(state->cursor()->active());
    EXPECT_EQ(state->phraseLabel()->string(), "A long phrase that is cut short.");
    // The typing's end callbacks fired late show no cursor either.
    state->typingInstance()->fireOnEndCallbacks();
    EXPECT_FALSE(state->cursor()->active());
    EXPECT_FALSE(instanceListed(state->blinkingInstance()));
}

TEST_F(DialogueStateTest, AStateDeletedWhileTypingLeavesCallbacksThatDoNothingAndStopsItsSound)
{
    state->moveTo(lyr::Point2D(400, 300));
    state->playPhraseAnimation(renderer, game.get(), "Gone before the end.", 300, "");
    after(10);
    irrklang::ISound* sound = state->typingSound();
    ASSERT_NE(sound, nullptr);
    lyr::Ref<lyr::animations::Instance> typing(state->typingInstance());
    node->state = nullptr;
    state->setScene(nullptr);
    state.reset();
    EXPECT_TRUE(sound->isFinished());
    // The instance ends by itself; its callbacks find the state gone (ASan reports any read of it).
    after(400);
    typing->fireOnEndCallbacks();
    typing->fireOnStartCallbacks();
}

// The typing sound's resource released while a phrase types (the trees go before the dialogue at the game's end):
// stopping the sound later touches nothing freed.
TEST_F(DialogueStateTest, TheTypingSoundOutlivesItsResourceUntilStopped)
{
    state->moveTo(lyr::Point2D(400, 300));
    state->playPhraseAnimation(renderer, game.get(), "Cut off by the end of the game.", 1000, "");
    after(10);
    ASSERT_NE(state->typingSound(), nullptr);
    tree->root()->removeResource("sounds/typing", true);
    state->cancelPhraseAnimation(renderer);
    EXPECT_EQ(state->typingSound(), nullptr);
}

TEST_F(DialogueStateTest, OpeningAndClosingRunTheirCallbacksAroundTheFade)
{
    state->moveTo(lyr::Point2D(400, 300));
    std::string calls;
    const auto onStart = [&calls] { calls += "S"; };
    const auto onEnd = [&calls] { calls += "E"; };

    // A time of 0 is an invalid animation: only the end callback runs.
    state->setOpeningAndClosingAnimationProperties({"t/band"}, 0);
    state->playOpeningAnimation(renderer, onStart, onEnd);
    after(10);
    after(10);
    EXPECT_EQ(calls, "E");

    // Each play has its own callbacks, not those of the play before; the closing likewise.
    state->reset();
    state->playOpeningAnimation(renderer, onStart, onEnd);
    after(10);
    EXPECT_EQ(calls, "EE");
    state->setOpeningAndClosingAnimationProperties({"t/band", "t/corner"}, 0);
    EXPECT_EQ(state->underlay()->horizontalLayout(), 1);
    EXPECT_EQ(state->underlay()->verticalLayout(), 1);
    calls.clear();
    state->playClosingAnimation(renderer, onStart, onEnd);
    after(10);
    EXPECT_EQ(calls, "E");

    // A state gone before its opening ends: the widget's callbacks are not run for it.
    calls.clear();
    state->playOpeningAnimation(renderer, onStart, onEnd);
    node->state = nullptr;
    state->setScene(nullptr);
    state.reset();
    after(10);
    EXPECT_EQ(calls, "");
}

TEST_F(DialogueStateTest, WithoutDecorationsOnlyTheBandIsDrawn)
{
    state->moveTo(lyr::Point2D(400, 300));
    state->setState(renderer, "t/face", "Keeper");
    state->cursor()->setActive(true);
    state->cursor()->setVisible(true);
    // The band, now drawn, tinted dark blue under the white pictures.
    state->underlay()->setColor(lyr::AColor(0, 0, 120, 0));
    frame();
    // The portrait block (x 10-74) is drawn over the band.
    EXPECT_GT(pixel(42, 300).sum(), 600);
    EXPECT_GT(pixel(780, 266).sum(), 600);
    state->toggleDisplayDecorations(false);
    frame();
    // Only the band is left.
    EXPECT_EQ(pixel(42, 300).sum(), 120);
    EXPECT_EQ(pixel(780, 266).sum(), 120);
}

} // namespace

namespace
{

// A long phrase breaks at spaces inside the box instead of running off the screen; the picture with
// LYR_SCREENSHOT_DIR.
TEST_F(DialogueStateTest, ALongPhraseBreaksInsideTheBox)
{
    state->setDecorationProperties(renderer, lyr::Point2D(10, 8), "interface/highlight", "interface/highlight",
                                   "interface/highlight", "interface/highlight");
    state->setPortraitProperties(renderer, lyr::Size2D(64, 64), 10, lyr::AColor(40, 60, 90, 0), "interface/panel");
    state->moveTo(lyr::Point2D(400, 300));
    state->setState(renderer, "hud/portrait_mid", "Keeper");
    std::string phrase;
    while (phrase.size() < 300) {
        phrase += "The gate opens only for those who walk in the light. ";
    }
    state->playPhraseAnimation(renderer, game.get(), phrase, 500, "yellow");
    after(10);
    after(250);
    screenshot("dialogue_state_typing");
    after(300);
    after(10);
    EXPECT_TRUE(state->cursor()->active());
    screenshot("dialogue_state_cursor");
    // Yellow text on several lines below the name; nothing right of W - X (800 - 86) but the cursor's column.
    const auto yellow = [](const screentesting::Rgb& rgb) { return rgb.r > 150 && rgb.g > 150 && rgb.b < 100; };
    EXPECT_GT(count(lyr::Rect2D(86, 200, 714, 280), yellow), 100);
    EXPECT_EQ(count(lyr::Rect2D(720, 100, 800, 250), yellow), 0);
    EXPECT_EQ(count(lyr::Rect2D(0, 0, 800, 100), yellow), 0);
}

} // namespace
