// The act-complete screen on a window, with the staged content (the core pictures, the fonts, the screen's own tree
// "artifactselect_base" and the real "hooks.js"), test artifacts and a real Game; the transition, the level flow and
// the game's sounds are recorded instead of run (actcompletecalls.h).
#include "game/actcompletescreen.h"

#include "actcompletecalls.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "font/ftfont.h"
#include "input/events.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"
#include "custom/customclasses.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using gametesting::actCompleteCalls;
using Calls = std::vector<std::string>;

// SetUp opens the window with the same 800 x 600, and the positions expected below are worked out
// from these.
constexpr double W = 800;
constexpr double H = 600;
// The margin, underlay, top offset, gap, description size and text offset of the looks below.
constexpr double M = 40;
// These repeat numbers passed by Looks: an underlay 96 wide, 8 from its top to the overlay's top,
// a gap of 16 to the arrows and a text offset of 16. A change in the script text needs the same
// change here.
constexpr double Underlay = 96;
constexpr double TopOffset = 8;
constexpr double Gap = 16;
constexpr double TextOffset = 16;

// The seven script functions as the game's looks call them.
const char* const Looks = R"(
act_complete_screen_set_overlay_properties(40, {r: 0, g: 0, b: 0, a: 96});
act_complete_screen_set_title_properties(["Act {0} is over", "Акт {0} пройден"], {r: 255, g: 250, b: 240, a: 0},
                                         "DejaVu Sans", 29, 1.25);
act_complete_screen_set_key_hint_properties(["{0} {1} {2} {3}: look, any other key: take", "{0} {1} {2} {3}: выбор"],
                                            {r: 250, g: 250, b: 250, a: 0}, "DejaVu Sans", 25, 1.5);
act_complete_screen_set_selection_underlay_properties({r: 40, g: 40, b: 60, a: 64}, 96, 96);
act_complete_screen_set_selection_overlay_properties(["interface/highlight", "interface/panel"], 400, 8, 3, 4);
act_complete_screen_set_arrow_properties("hud/life", "hud/bomb", "player/portrait", "ball/overlay", 16);
act_complete_screen_set_artifact_description_properties("DejaVu Sans", {r: 255, g: 220, b: 120, a: 0}, 25, 1.2, 16);
)";

// An artifact with one icon and two texts per language, as the registry's tests register them.
class TestArtifact : public game::artifacts::AbstractArtifact
{
public:
    // Names and descriptions hold one text per language, in order; a list with a single text
    // serves the second language too. A minimum level of 2 keeps the artifact out of the first
    // act's offer.
    TestArtifact(const lyr::Vector<lyr::String>& names, const lyr::Vector<lyr::String>& descriptions, bool passive = false,
                 unsigned int minimumLevel = 0)
        : AbstractArtifact({"artifactselect/placeholder", "artifactselect/placeholder"},
                           {"artifactselect/placeholder"}, names, descriptions, 1000.0, passive, minimumLevel)
    {
    }
};

// A file that cannot be opened gives an empty string, which SetUp turns into a failure for the
// hooks script.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The screen puts the artifact's texts on whole pixels, rounded down, and the expected positions
// are rounded the same way.
double floorOf(double value)
{
    return std::floor(value);
}

lyr::Size2D sizeOf(lyr::Label* label)
{
    return lyr::Size2D(label->area().width(), label->area().height());
}

// y grows upwards, so the top is the middle plus half the height: an underlay 96 high with its
// middle at 300 has its top at 348 and its bottom at 252.
double top(lyr::Sprite2D* sprite)
{
    return sprite->middle().y() + sprite->size().height / 2;
}

double bottom(lyr::Sprite2D* sprite)
{
    return sprite->middle().y() - sprite->size().height / 2;
}

bool contains(lyr::Scene* scene, lyr::SceneNode* node)
{
    return std::find(scene->objects().begin(), scene->objects().end(), node) != scene->objects().end();
}

// Brings up the renderer, the default tree, the screen's subtree and a game for each test, then
// works the screen through direct calls. The input helpers call the screen's handlers themselves,
// and enter() plays the part of the transition, because the wrappers in actcompletecalls.cpp only
// store its callbacks. Tests read what happened from the screen's getters and from the recorder.
class ActCompleteScreenTest : public ::testing::Test
{
protected:
    // The registrations hold for the whole program and the lists loaded in SetUp depend on them,
    // so they are made once, before the first test.
    static void SetUpTestSuite()
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        // The core list holds the custom schemas, as in the game.
        lyr::db::custom::registerCustomClasses();
        lyr::freetype::Font::setMinCacheFontSize(1);
        lyr::freetype::Font::setMaxCacheFontSize(1);
    }

    void SetUp() override
    {
        // The recorder outlives the tests, so lines left by an earlier one would spoil the lists
        // compared here.
        actCompleteCalls().clear();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = makeTree();
        renderer->addTree("", tree);
        for (const char* list : {"resources_core.json", "fonts.json"}) {
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
            ASSERT_FALSE(errors.exists()) << list << ": " << (errors.exists() ? errors.value() : "");
        }
        // An ASSERT in a helper only leaves that helper; this macro ends SetUp as well.
        ASSERT_NO_FATAL_FAILURE(loadScreenTree());

        game = std::make_unique<Game>(renderer);
        // The process and the screen are reached through the game, so both pointers are good only
        // as long as it lives.
        process = game->gameplayProcess();
        screen = process->actCompleteScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->parent(), process);
        std::string error;
        // Gives the context the act_complete_screen_ functions that Looks calls, so it must come
        // before that script.
        ASSERT_TRUE(screen->tryInitContext(*game->context(), error)) << error;
        // The scripts' objects the screen evaluates, recording the popup's looks; then the content's hooks.
        script("var game = {GameplayProcess: {maxArtifactsForSelection: 3}};"
               "var widgets = {CompletionBonusPopup: {looks: [],"
               "  initForActCompletion: function(c) { widgets.CompletionBonusPopup.looks.push('act ' + c); },"
               "  restore: function() { widgets.CompletionBonusPopup.looks.push('level'); }}};");
        // Read relative to the working directory, so the program must be started from a folder
        // where ../scripts resolves.
        const std::string hooks = readText("../scripts/hooks.js");
        ASSERT_FALSE(hooks.empty());
        script(hooks);
        script(Looks);
        // A fixed seed makes the picks for the offer the same on each run.
        game->artifactRegistry()->reseedGenerator(7);
    }

    void TearDown() override
    {
        // The game goes while the renderer is still up, since its end takes its scenes, animations
        // and trees out of it.
        game.reset();
        // The game that went took every tree with it, the default one and its subtrees among them, and left the
        // renderer an empty default tree; the reset below releases any tree a failed SetUp left.
        tree = nullptr;
        screenTree = nullptr;
        renderer->clear();
        renderer->animations()->clear();
        renderer->runOnce();
        renderer->deinitRendererAfterLoop();
        renderer->reset();
        actCompleteCalls().clear();
    }

    // The font creator is added under the class's own name, so that list entries of that type can
    // be built. Both the default tree and the screen's tree need it.
    lyr::resource::Tree* makeTree()
    {
        auto* made = new lyr::resource::Tree(renderer);
        made->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        return made;
    }

    // What the loading task of the screen does in the game: the tree from its list, a subtree of the default tree.
    void loadScreenTree()
    {
        screenTree = makeTree();
        const lyr::Maybe<lyr::String> errors = screenTree->tryLoadFromFile("resources/base/artifactselect_base.json");
        ASSERT_FALSE(errors.exists()) << (errors.exists() ? errors.value() : "");
        // The renderer knows the tree by name, and the default tree holds it as a subtree; the
        // second is what makes lookups in the default tree find the screen's pictures.
        renderer->addTree("artifactselect_base", screenTree);
        ASSERT_TRUE(tree->addSubtree(screenTree));
    }

    // Detaches the subtree before the renderer lets go of the tree, so that the default tree is
    // not left pointing at it. The null check makes a second call do nothing.
    void unloadScreenTree()
    {
        if (screenTree) {
            tree->removeSubtree(screenTree);
            renderer->removeTree("artifactselect_base");
            screenTree = nullptr;
        }
    }

    // A failed script ends only this helper; the test is still marked as failed, with the script's
    // error as the message.
    void script(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << error;
    }

    // The result comes back as text, so a script value of 1 reads as "1". A failed evaluation
    // fails the test but lets the caller go on.
    std::string value(const std::string& expression)
    {
        lyr::String error;
        lyr::String result;
        EXPECT_TRUE(game->context()->evalAndDumpToString(expression, error, result)) << error;
        return result;
    }

    game::artifacts::Registry* registry() { return game->artifactRegistry(); }

    // Registers n artifacts "Artifact <id>" with the description "Line <id>" (one line).
    void registerArtifacts(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The id is the registry's count before the artifact is added, so an empty registry
            // gives "Artifact 0", "Artifact 1" and so on, and a later call carries on from there.
            const lyr::String id = lyr::String::number(static_cast<int>(registry()->count()));
            registry()->addArtifact(new TestArtifact({"Artifact " + id}, {"Line " + id}));
        }
    }

    // The transition as far as this screen goes: the old scenes and animations cleared, then the screen built.
    void enter()
    {
        renderer->clear();
        renderer->animations()->clear();
        // enterScreen only asks for the transition, whose wrapper stores onClear; calling that
        // builds the screen. The calls of both halves stay in the recorder: three from the
        // request, then those of the building.
        screen->enterScreen();
        ASSERT_TRUE(actCompleteCalls().onClear);
        actCompleteCalls().onClear();
    }

    // The last scene in the list is the topmost. Null means that there is no scene or that it is
    // of another class.
    lyr::Scene* shownScene() const
    {
        return renderer->scenes().empty() ? nullptr : dynamic_cast<lyr::Scene*>(renderer->scenes().back());
    }

    // Goes through the configured bindings, so the tests hold whichever keys are bound.
    lyr::KeyboardKey key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }

    void press(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyPressEvent event;
        event.Key = key(entry);
        screen->keyPressed(event);
    }

    void release(game::KeyMappingConfigEntry entry)
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = key(entry);
        screen->keyReleaseEvent(event);
    }

    void click(int button, const lyr::Point2D& point)
    {
        lyr::input::MousePressEvent event;
        event.Button = button;
        event.setPoint(lyr::Point3D(point.x(), point.y(), 0));
        screen->mouseButtonPressed(event);
    }

    // Draws a frame; the mean of r + g + b over its rows y0..y1 (up from the bottom), read before the swap.
    double brightness(int y0, int y1)
    {
        // Four bytes a pixel for y1 - y0 + 1 full rows, both ends included.
        std::vector<unsigned char> pixels(static_cast<size_t>(W) * (y1 - y0 + 1) * 4);
        // The step refers to the local buffer, so it must be out of the pipeline before this
        // function returns.
        auto* probe = new lyr::pipeline::Process(lyr::pipeline::makeFunction([&pixels, y0, y1] {
            glFinish();
            glReadPixels(0, y0, static_cast<int>(W), y1 - y0 + 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }));
        probe->mark("test::act complete pixels");
        // Placed after the step that draws the cursor, so the scene is already drawn when the
        // probe reads it.
        renderer->pipeline()->insertStep(lyr::pipeline::PIT_AfterMarkedStep, "lyr::MouseCursor::renderCursorIfNeedTo",
                                         probe);
        renderer->runOnce();
        // Taken out at once, which leaves the step to its maker.
        renderer->pipeline()->removeByMarkWith("test::act complete pixels", false);
        delete probe;
        double total = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            total += pixels[i] + pixels[i + 1] + pixels[i + 2];
        }
        // The three channels are added up, so the scale runs from 0 for black to 765 for white.
        return total / (pixels.size() / 4);
    }

    // The trees are handed to the renderer and go with the game or with the renderer's reset, so
    // TearDown only sets these pointers to null.
    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::resource::Tree* screenTree = nullptr;
    // Reset first in TearDown; a test may also end the game early, since a second reset does
    // nothing.
    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    game::ActCompleteScreen* screen = nullptr;
};

TEST_F(ActCompleteScreenTest, EnteringStopsTheThemeQueuesTheTreeAndBuildsTheScreenOnlyAfterTheClear)
{
    registerArtifacts(3);
    screen->enterScreen();
    // take() empties the list, so each comparison covers one phase: the request, the loading task,
    // the building. In "playing 0" the state is followed by the type of the transition as a
    // number.
    EXPECT_EQ(actCompleteCalls().take(), (Calls{"Game::stopTheme", "LevelTransition::addTaskForPrefetchThread",
                                                "LevelTransition::startTransition playing 0"}));
    EXPECT_TRUE(renderer->scenes().empty()) << "nothing is built before the transition clears";

    ASSERT_EQ(actCompleteCalls().prefetchTasks.size(), 1u);
    // Run by hand in place of the prefetch thread. The loading it asks for is only recorded; the
    // real tree came from loadScreenTree.
    EXPECT_TRUE(actCompleteCalls().prefetchTasks[0]().isSuccess());
    EXPECT_EQ(actCompleteCalls().take(), Calls{"Game::performLoadingTree artifactselect_base artifactselect_base"});

    actCompleteCalls().onClear();
    EXPECT_EQ(renderer->scenes().size(), 1u);
    actCompleteCalls().take();
    actCompleteCalls().onReady();
    EXPECT_TRUE(actCompleteCalls().take().empty()) << "the ready callback does nothing";
}

TEST_F(ActCompleteScreenTest, TheScreenIsLaidOutOnTheChaptersPictureAndTheCompletionBonusIsGivenOverIt)
{
    registerArtifacts(3);
    ASSERT_NO_FATAL_FAILURE(enter());
    const Calls calls = actCompleteCalls().take();
    // Skips the three calls made by the request, which the test above compares.
    const Calls built(calls.begin() + 3, calls.end());
    EXPECT_EQ(built, (Calls{"Game::evalInContext widgets.CompletionBonusPopup.initForActCompletion(1)",
                            "Game::evalInContext game.ActCompleteScreen.init(1)",
                            "GameplayProcess::giveCompletionScoreAndDisplayCompletionPopup over 1 scene(s)",
                            "Game::playTheme sounds/themes/act_complete"}));
    // The stub widget from SetUp noted the call, which shows that the script was evaluated and not
    // only recorded.
    EXPECT_EQ(value("widgets.CompletionBonusPopup.looks.join()"), "act 1");
    EXPECT_EQ(value("game.ActCompleteScreen.chapter"), "1");

    lyr::Scene* scene = shownScene();
    ASSERT_NE(scene, nullptr);

    // The picture of the screen's own tree, at the screen's height; the overlay inset by the margin.
    EXPECT_EQ(std::string(screen->background()->textureName()), "textures/artifactselect");
    ASSERT_NE(screen->background()->texture(), nullptr);
    EXPECT_EQ(screen->background()->area(), lyr::Rect2D(0, 0, W, H));
    EXPECT_EQ(screen->background()->color(), lyr::AColor(255, 255, 255, 0));
    // From 40 to 760 across and from 40 to 560 up.
    EXPECT_EQ(screen->overlay()->area(), lyr::Rect2D(M, M, W - M, H - M));
    EXPECT_EQ(screen->overlay()->color(), lyr::AColor(0, 0, 0, 96));

    // The title centred under the top edge, the key hint above the bottom edge with the four bound keys' names.
    lyr::Label* title = screen->titleLabel();
    EXPECT_EQ(std::string(title->string()), "Act I is over");
    EXPECT_FALSE(title->hasFormatting());
    // Without this an empty text of width 0 would also pass the centring check below.
    ASSERT_GT(sizeOf(title).width, 0);
    EXPECT_EQ(title->point(), lyr::Point2D((W - sizeOf(title).width) / 2, H - M));
    lyr::Label* hint = screen->keyHintLabel();
    // The names in language 0, in the order of the placeholders {0} to {3}: left, up, right, down.
    const std::string keys = std::string(::keyToString(key(game::KMCE_Left), 0)) + " " +
                             std::string(::keyToString(key(game::KMCE_Up), 0)) + " " +
                             std::string(::keyToString(key(game::KMCE_Right), 0)) + " " +
                             std::string(::keyToString(key(game::KMCE_Down), 0));
    EXPECT_EQ(std::string(hint->string()), keys + ": look, any other key: take");
    ASSERT_GT(sizeOf(hint).height, 0);
    // A label's point is its top left corner, so adding the height puts the bottom of the text on
    // the margin.
    EXPECT_EQ(hint->point(), lyr::Point2D(M, M + sizeOf(hint).height));

    // The selection: the underlay centred at the right, the overlay (the first frame, 128 x 32) hanging from its
    // top by the offset, the arrows beside the overlay at their gaps.
    lyr::Sprite2D* underlay = screen->selectionUnderlay();
    // 800 - 40 - 48 = 712 across and 300 up, so the underlay's right edge touches the margin.
    EXPECT_EQ(underlay->middle(), lyr::Point2D(W - M - Underlay / 2, H / 2));
    EXPECT_EQ(underlay->size(), lyr::Size2D(Underlay, Underlay));
    lyr::Sprite2D* overlay = screen->selectionOverlay();
    EXPECT_EQ(overlay->size(), lyr::Size2D(128, 32));
    EXPECT_EQ(overlay->middle().x(), underlay->middle().x());
    // 348 - 8 = 340 is the overlay's top, which puts the middle of its 32 pixels at 324.
    EXPECT_EQ(top(overlay), top(underlay) - TopOffset);
    EXPECT_EQ(overlay->color(), lyr::AColor(255, 255, 255, 0));
    lyr::Sprite2D* left = screen->leftArrow();
    lyr::Sprite2D* right = screen->rightArrow();
    EXPECT_EQ(std::string(left->optionsName()), "hud/life");
    EXPECT_EQ(std::string(right->optionsName()), "player/portrait");
    // 64 is half of the overlay's 128. Its left edge is at 712 - 64 = 648, so the arrow's right
    // edge is at 632.
    EXPECT_EQ(left->middle(),
              lyr::Point2D(overlay->middle().x() - 64 - Gap - left->size().width / 2, overlay->middle().y()));
    EXPECT_EQ(right->middle(),
              lyr::Point2D(overlay->middle().x() + 64 + Gap + right->size().width / 2, overlay->middle().y()));
    EXPECT_EQ(std::string(screen->artifactIcon()->optionsName()), "artifactselect/placeholder");
    EXPECT_EQ(screen->artifactIcon()->middle(), overlay->middle());

    // Drawn in this order, over what was added before.
    std::vector<lyr::SceneNode*> order = {screen->background(), screen->overlay(), title, hint, underlay,
                                          screen->artifactIcon(), overlay, screen->artifactTextLabel()};
    // The lines of each offered artifact are in the scene, not just those of the selected one;
    // browsing only switches which are visible.
    for (const lyr::Vector<lyr::Label*>& lines : screen->descriptionLines()) {
        order.insert(order.end(), lines.begin(), lines.end());
    }
    order.push_back(left);
    order.push_back(right);
    EXPECT_EQ(std::vector<lyr::SceneNode*>(scene->objects().begin(), scene->objects().end()), order);

    // The selection overlay's frames run.
    EXPECT_TRUE(renderer->animations()->hasProcesses(screen->frameInstance()));
    EXPECT_EQ(screen->frameList()->list(), (lyr::Vector<lyr::String>{"interface/highlight", "interface/panel"}));
    EXPECT_EQ(screen->frameList()->time(), 400);
    EXPECT_TRUE(screen->frameList()->looped());

    // The picture shows in the margin above the overlay (a dark blue sky, not the black of an empty screen).
    EXPECT_GT(brightness(static_cast<int>(H - M) + 2, static_cast<int>(H) - 1), 40);
}

// At every resolution of the game's list, and at a window taller than wide, the chapter's picture covers the whole
// window: scaled by the larger of the two factors that fit it to the window's width and height, its middle on the
// window's, what overflows past two opposite edges cut off by them.
TEST_F(ActCompleteScreenTest, ThePictureCoversTheWindowCentredOnItAtEveryResolution)
{
    std::vector<lyr::Size2D> windows;
    std::ifstream list("supported_resolutions.txt");
    std::string line;
    while (std::getline(list, line)) {
        // A line such as 800x600 splits at the x. stod stops at the first character that is not
        // part of the number, so a trailing carriage return does no harm. Lines without an x are
        // skipped.
        const size_t x = line.find_first_of("Xx");
        if (x != std::string::npos) {
            windows.emplace_back(std::stod(line.substr(0, x)), std::stod(line.substr(x + 1)));
        }
    }
    ASSERT_GE(windows.size(), 3u) << "the game's list of resolutions";
    windows.emplace_back(600, 800);
    const auto* picture = tree->get<lyr::Sprite2D::Options>("artifactselect/background");
    ASSERT_NE(picture, nullptr);
    const double w = picture->Rectangle.width();
    const double h = picture->Rectangle.height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    registerArtifacts(3);
    lyr::Settings* settings = renderer->settings();
    for (const lyr::Size2D& window : windows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.width)) + "x" +
                     std::to_string(static_cast<int>(window.height)));
        // Set before enter(), because the layout is worked out when the screen is built.
        settings->setScreenWidth(static_cast<uint32_t>(window.width));
        settings->setScreenHeight(static_cast<uint32_t>(window.height));
        ASSERT_NO_FATAL_FAILURE(enter());
        const lyr::Rect2D area = screen->background()->area();
        // The picture fits 800 x 600 exactly, so its sides are 4:3. In a 600 x 800 window the
        // height decides: the picture becomes about 1066.7 x 800 and its left edge lies at about
        // -233.3.
        const double scale = std::max(window.width / w, window.height / h);
        EXPECT_DOUBLE_EQ(area.width(), w * scale);
        EXPECT_DOUBLE_EQ(area.height(), h * scale);
        EXPECT_DOUBLE_EQ((area.p0().x() + area.p2().x()) / 2, window.width / 2);
        EXPECT_DOUBLE_EQ((area.p0().y() + area.p2().y()) / 2, window.height / 2);
        EXPECT_LE(area.p0().x(), 0.0);
        EXPECT_LE(area.p0().y(), 0.0);
        EXPECT_GE(area.p2().x(), window.width);
        EXPECT_GE(area.p2().y(), window.height);
    }
    // Puts back the size of the window that SetUp opened.
    settings->setScreenWidth(static_cast<uint32_t>(W));
    settings->setScreenHeight(static_cast<uint32_t>(H));
}

TEST_F(ActCompleteScreenTest, AMissingPictureLeavesItsSpriteEmptyAndTheRestIsBuilt)
{
    registerArtifacts(3);
    // The wrapper of fetchSpriteOptionsByName returns an empty pair for these names; "white" is
    // what the overlay is drawn with.
    actCompleteCalls().missingOptions = {"artifactselect/background", "white"};
    ASSERT_NO_FATAL_FAILURE(enter());
    lyr::Scene* scene = shownScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(screen->background()->texture(), nullptr);
    EXPECT_EQ(screen->overlay()->texture(), nullptr);
    EXPECT_TRUE(contains(scene, screen->titleLabel()));
    EXPECT_TRUE(contains(scene, screen->rightArrow()));
    EXPECT_EQ(screen->offeredArtifacts().size(), 3u);
    // The theme is the last call of the building, so finding it here shows that the missing
    // pictures did not cut the building short.
    EXPECT_EQ(actCompleteCalls().take().back(), "Game::playTheme sounds/themes/act_complete");
    // Rows 562 to 599, the strip above the overlay: without the background nothing is drawn there
    // and the frame stays black.
    EXPECT_LT(brightness(static_cast<int>(H - M) + 2, static_cast<int>(H) - 1), 1);
}

TEST_F(ActCompleteScreenTest, TheNameAndTheDescriptionLinesAreLaidOutBelowTheSelection)
{
    struct Case
    {
        const char* name;
        lyr::Vector<lyr::String> names;
        lyr::Vector<lyr::String> descriptions;
        unsigned int language;
        std::string shownName;
        std::vector<std::string> lines;  // "" for a blank line
    };
    // A line feed splits the description into labels, and an empty line keeps its row without
    // having a label. An empty name is shown as two tabs, and a missing second text falls back to
    // the first.
    const Case cases[] = {
        {"a line, an empty line and a line", {"Lantern"}, {"Lights\n\nthe way"}, 0, "Lantern", {"Lights", "", "the way"}},
        {"an empty name", {""}, {"Nameless"}, 0, "\t\t", {"Nameless"}},
        {"no Russian texts", {"Mirror"}, {"Shows"}, 1, "Mirror", {"Shows"}},
        {"Russian texts", {"Mirror", "Zerkalo"}, {"Shows", "Pokazyvaet\nvse"}, 1, "Zerkalo", {"Pokazyvaet", "vse"}},
    };
    for (const Case& c : cases) {
        // Registered in table order into an empty registry, so the index of a case is the id of
        // its artifact.
        registry()->addArtifact(new TestArtifact(c.names, c.descriptions));
    }
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Owning every other artifact leaves this one to offer.
        game::player::Status* status = process->getPlayerStatus();
        status->active_artifacts.clear();
        for (int other = 0; other < static_cast<int>(registry()->count()); ++other) {
            if (other != id) {
                status->active_artifacts.push_back(other);
            }
        }
        // Set before enter(), which picks the texts.
        game->config().m_language = c.language;
        ASSERT_NO_FATAL_FAILURE(enter());
        ASSERT_EQ(screen->offeredArtifacts(), lyr::Vector<unsigned int>{static_cast<unsigned int>(id)});
        ++id;

        lyr::Sprite2D* overlay = screen->selectionOverlay();
        const double centre = overlay->middle().x();
        lyr::Label* name = screen->artifactTextLabel();
        EXPECT_EQ(std::string(name->string()), c.shownName);
        lyr::Font* font = tree->get<lyr::Font>("DejaVu Sans");
        ASSERT_NE(font, nullptr);
        double width = 0;
        {
            // Measures with the size and spacing that Looks gives the description, 25 and 1.2; the
            // inner block ends this state before the labels are checked.
            lyr::Font::ScopedState state(font, 25, 1.2f);
            width = font->size(c.shownName, 0).width;
        }
        // The name is centred on the overlay and hangs 16 below its bottom edge: 308 - 16 = 292.
        EXPECT_EQ(name->point(), lyr::Point2D(floorOf(centre - width / 2), floorOf(bottom(overlay) - TextOffset)));
        EXPECT_EQ(name->color(), lyr::AColor(255, 220, 120, 0));

        ASSERT_EQ(screen->descriptionLines().size(), 1u);
        const lyr::Vector<lyr::Label*>& lines = screen->descriptionLines()[0];
        ASSERT_EQ(lines.size(), c.lines.size());
        // The lines share one left edge, found by centring the widest of them. The step is a
        // line's height times the spacing, rounded up.
        double blockWidth = 0;
        double step = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i] == nullptr, c.lines[i].empty()) << i;
            if (lines[i]) {
                EXPECT_EQ(std::string(lines[i]->string()), c.lines[i]);
                EXPECT_TRUE(lines[i]->visible());
                EXPECT_EQ(lines[i]->font(), font);
                EXPECT_EQ(lines[i]->size(), 25u);
                blockWidth = std::max(blockWidth, sizeOf(lines[i]).width);
                step = std::ceil(sizeOf(lines[i]).height * 1.2f);
            }
        }
        ASSERT_GT(step, 0);
        // Below the overlay come one offset, one line for the name and another offset. With the
        // bottom edge at 308 that is 308 - 32 - 25 * 1.2f, just under 246 because 1.2f is a little
        // more than 1.2, so the floor gives 245.
        double y = floorOf(bottom(overlay) - 2 * TextOffset - 25 * 1.2f);
        // The step is taken in the loop header, so a blank line moves the ones after it down as
        // well.
        for (size_t i = 0; i < lines.size(); ++i, y -= step) {
            if (lines[i]) {
                EXPECT_EQ(lines[i]->point(), lyr::Point2D(floorOf(centre - blockWidth / 2), y)) << i;
            }
        }
    }
}

TEST_F(ActCompleteScreenTest, TheOfferLeavesOutWhatThePlayerOwnsAndKeepsToTheScriptsCount)
{
    // Ids 0 to 5; the player owns 0 and 2 (active) and 4 (passive); 5 is for later chapters.
    registerArtifacts(5);
    registry()->addArtifact(new TestArtifact({"Late"}, {"Later"}, false, 2));
    game::player::Status* status = process->getPlayerStatus();
    status->active_artifacts = {0, 2};
    status->passive_artifacts = {4};

    struct Case
    {
        const char* count;
        size_t offered;
    };
    // Only 1 and 3 are left to offer, so a count of 3 still gives 2. A count that is undefined in
    // the script is taken as 0.
    const Case cases[] = {{"3", 2}, {"1", 1}, {"0", 0}, {"undefined", 0}};
    for (const Case& c : cases) {
        // Several seeds, since a single lucky pick could hide that an owned artifact slips into
        // the offer.
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string("count ") + c.count + ", seed " + std::to_string(seed));
            script(std::string("game.GameplayProcess.maxArtifactsForSelection = ") + c.count + ";");
            registry()->reseedGenerator(seed);
            ASSERT_NO_FATAL_FAILURE(enter());
            const lyr::Vector<unsigned int>& offered = screen->offeredArtifacts();
            EXPECT_EQ(offered.size(), c.offered);
            for (unsigned int id : offered) {
                EXPECT_TRUE(id == 1 || id == 3) << id;
            }
            // A set drops repeats, so equal sizes mean that no artifact is offered twice.
            EXPECT_EQ(std::set<unsigned int>(offered.begin(), offered.end()).size(), offered.size());
            // Each visit starts at the first artifact again, also when there is nothing to offer.
            EXPECT_EQ(screen->selected(), 0u);
        }
    }
}

TEST_F(ActCompleteScreenTest, BrowsingWrapsBothWaysWithAClickAndThePressedArrowUntilRelease)
{
    registerArtifacts(3);
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_EQ(screen->offeredArtifacts().size(), 3u);
    actCompleteCalls().take();

    struct Step
    {
        game::KeyMappingConfigEntry key;
        unsigned int selected;
        // Points to the getter of the arrow that should react, so one loop can check both arrows.
        lyr::Sprite2D* (game::ActCompleteScreen::*arrow)() const;
        const char* pressed;
        const char* normal;
    };
    // From 0, Left wraps to 2 and Right goes back to 0. Up acts as Left and Down as Right, and the
    // last Down ends on 1, where the clicks below begin.
    const Step steps[] = {
        {game::KMCE_Left, 2, &game::ActCompleteScreen::leftArrow, "hud/bomb", "hud/life"},
        {game::KMCE_Right, 0, &game::ActCompleteScreen::rightArrow, "ball/overlay", "player/portrait"},
        {game::KMCE_Up, 2, &game::ActCompleteScreen::leftArrow, "hud/bomb", "hud/life"},
        {game::KMCE_Down, 0, &game::ActCompleteScreen::rightArrow, "ball/overlay", "player/portrait"},
        {game::KMCE_Down, 1, &game::ActCompleteScreen::rightArrow, "ball/overlay", "player/portrait"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(game::KeyMappingConfig::entryName(step.key)) + " to " +
                     std::to_string(step.selected));
        press(step.key);
        EXPECT_EQ(screen->selected(), step.selected);
        EXPECT_EQ(actCompleteCalls().take(), Calls{"Game::playSound sounds/click"});
        lyr::Sprite2D* arrow = (screen->*step.arrow)();
        EXPECT_EQ(std::string(arrow->optionsName()), step.pressed);
        // The offer is drawn at random, so the expected name is found through the id at the
        // selected place.
        const unsigned int id = screen->offeredArtifacts()[step.selected];
        EXPECT_EQ(std::string(screen->artifactTextLabel()->string()), "Artifact " + std::to_string(id));
        // Only the selected artifact's line shows.
        for (size_t i = 0; i < screen->descriptionLines().size(); ++i) {
            EXPECT_EQ(screen->descriptionLines()[i][0]->visible(), i == step.selected) << i;
        }
        release(step.key);
        EXPECT_EQ(std::string(arrow->optionsName()), step.normal);
        // Letting go records nothing: the sound belongs to the press.
        EXPECT_TRUE(actCompleteCalls().take().empty());
    }

    // The mouse: only the left button, only inside an arrow.
    struct Click
    {
        const char* name;
        int button;
        lyr::Point2D point;
        unsigned int selected;
    };
    const lyr::Point2D leftArrow = screen->leftArrow()->middle();
    const lyr::Point2D rightArrow = screen->rightArrow()->middle();
    // Starting from 1, the first two clicks change nothing; the others go to 0, 1, 2 and wrap to
    // 0.
    const Click clicks[] = {
        {"the right button inside the left arrow", lyr::MouseRight, leftArrow, 1},
        {"the left button between the arrows", lyr::MouseLeft, screen->selectionOverlay()->middle(), 1},
        {"the left button inside the left arrow", lyr::MouseLeft, leftArrow, 0},
        {"the left button inside the right arrow", lyr::MouseLeft, rightArrow, 1},
        {"the left button inside the right arrow again", lyr::MouseLeft, rightArrow, 2},
        {"the left button inside the right arrow a third time", lyr::MouseLeft, rightArrow, 0},
    };
    unsigned int before = screen->selected();
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        click(c.button, c.point);
        EXPECT_EQ(screen->selected(), c.selected);
        // A click that leaves the selection alone must make no sound, so the expected count
        // follows from comparing with the selection before it.
        EXPECT_EQ(actCompleteCalls().take().size(), c.selected == before ? 0u : 1u);
        before = c.selected;
    }
    // The event is given no point: a release puts both arrows back wherever it happens.
    lyr::input::MouseReleaseEvent up;
    screen->mouseReleasePressed(up);
    EXPECT_EQ(std::string(screen->leftArrow()->optionsName()), "hud/life");
    EXPECT_EQ(std::string(screen->rightArrow()->optionsName()), "player/portrait");
}

TEST_F(ActCompleteScreenTest, WithNothingToOfferNoIconNoLineAndTheArrowsDoNothingButAnyOtherKeyMovesOn)
{
    registerArtifacts(2);
    // A count of 0 empties the offer although two artifacts are registered.
    script("game.GameplayProcess.maxArtifactsForSelection = 0;");
    ASSERT_NO_FATAL_FAILURE(enter());
    actCompleteCalls().take();
    lyr::Scene* scene = shownScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(screen->offeredArtifacts().empty());
    EXPECT_FALSE(contains(scene, screen->artifactIcon()));
    EXPECT_TRUE(screen->descriptionLines().empty());
    EXPECT_EQ(std::string(screen->artifactTextLabel()->string()), "") << "left as it was: empty on the first visit";

    press(game::KMCE_Left);
    press(game::KMCE_Right);
    click(lyr::MouseLeft, screen->leftArrow()->middle());
    EXPECT_TRUE(actCompleteCalls().take().empty());
    // The click inside the arrow does not even show its pressed picture.
    EXPECT_EQ(std::string(screen->leftArrow()->optionsName()), "hud/life");

    // A key that is not bound to a direction confirms. With nothing offered there is no
    // givePlayerArtifact line, and the remaining steps are the same as after a choice.
    press(game::KMCE_Shoot);
    EXPECT_EQ(actCompleteCalls().take(),
              (Calls{"Game::playSound sounds/click", "Game::evalInContext widgets.CompletionBonusPopup.restore()",
                     "GameplayProcess::clearCompletionPopupDisplayFlags", "LevelTransition::addAfterClearTask",
                     "GameplayProcess::proceedToNextLevel"}));
    EXPECT_EQ(value("widgets.CompletionBonusPopup.looks.join()"), "act 1,level");
}

TEST_F(ActCompleteScreenTest, ConfirmingGivesTheSelectedArtifactOnceAndLetsGoOfTheScreensTreeAfterTheClear)
{
    registerArtifacts(3);
    ASSERT_NO_FATAL_FAILURE(enter());
    press(game::KMCE_Right);
    actCompleteCalls().take();
    // Right moved the selection to index 1; the id is read from the offer because its order
    // depends on the generator.
    const unsigned int chosen = screen->offeredArtifacts()[1];

    press(game::KMCE_Bomb);
    // The popup gets its level looks back and its flags are cleared before the game moves on. The
    // after-clear task is queued ahead of proceedToNextLevel, so it is already waiting when the
    // next transition clears the scenes.
    EXPECT_EQ(actCompleteCalls().take(),
              (Calls{"Game::playSound sounds/click", "GameplayProcess::givePlayerArtifact " + std::to_string(chosen),
                     "Game::evalInContext widgets.CompletionBonusPopup.restore()",
                     "GameplayProcess::clearCompletionPopupDisplayFlags", "LevelTransition::addAfterClearTask",
                     "GameplayProcess::proceedToNextLevel"}));
    ASSERT_EQ(actCompleteCalls().afterClearTasks.size(), 1u);

    // The next transition clears the scenes and the animations, then runs the task on a thread of its own: the
    // sprites give their quads back to the renderer's pools on the main thread (the pools abort in the sanitizer
    // build when used on another), then the tree goes.
    renderer->clear();
    renderer->animations()->clear();
    std::atomic<bool> taskDone{false};
    std::thread afterClear([&] {
        actCompleteCalls().afterClearTasks[0]();
        taskDone = true;
    });
    while (!taskDone) {
        actCompleteCalls().runHandedCalls();
    }
    afterClear.join();
    EXPECT_EQ(actCompleteCalls().take(),
              (Calls{"Game::runOnMainThread", "Game::performUnloadingTree artifactselect_base"}));
    // The wrapper only recorded the unloading, so the tree is taken down here in its place.
    unloadScreenTree();
    renderer->runOnce();
    // Holding on to either would leave the screen with pointers into the tree that has just gone.
    EXPECT_EQ(screen->background()->texture(), nullptr);
    EXPECT_EQ(screen->artifactIcon()->getOptions(), nullptr);

    // The screen shown again on a reloaded tree takes its pictures from it.
    ASSERT_NO_FATAL_FAILURE(loadScreenTree());
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_NE(screen->background()->texture(), nullptr);
    // The same object as in the reloaded tree, so nothing of the old one was kept.
    EXPECT_EQ(screen->background()->texture(), screenTree->get<lyr::Texture>("textures/artifactselect"));
    EXPECT_GT(brightness(static_cast<int>(H - M) + 2, static_cast<int>(H) - 1), 40);
}

TEST_F(ActCompleteScreenTest, EveryVisitReusesTheLineLabelsOfTheVisitsBefore)
{
    // The lines with text add up to 2 + 3 + 1 = 6; the empty line in the second description gets
    // no label.
    registry()->addArtifact(new TestArtifact({"One"}, {"a\nb"}));
    registry()->addArtifact(new TestArtifact({"Two"}, {"c\n\nd\ne"}));
    registry()->addArtifact(new TestArtifact({"Three"}, {"f"}));
    // Collects the labels in use, passing over the null entries that stand for blank lines.
    auto lineLabels = [this]() {
        std::set<lyr::Label*> labels;
        for (const lyr::Vector<lyr::Label*>& lines : screen->descriptionLines()) {
            for (lyr::Label* label : lines) {
                if (label) {
                    labels.insert(label);
                }
            }
        }
        return labels;
    };
    ASSERT_NO_FATAL_FAILURE(enter());
    const std::set<lyr::Label*> first = lineLabels();
    EXPECT_EQ(first.size(), 6u);
    EXPECT_TRUE(screen->freeLineLabels().empty());
    press(game::KMCE_Shoot);

    // A visit that needs fewer lines keeps the rest free; one that needs them all takes them back.
    struct Visit
    {
        const char* count;
        size_t lines;
    };
    // A 0 means that the number of lines is not fixed: with one or two artifacts it depends on
    // which were picked. For those visits only the sum of used and free labels is compared.
    for (const Visit& visit : {Visit{"1", 0}, Visit{"3", 6}, Visit{"2", 0}}) {
        SCOPED_TRACE(std::string("count ") + visit.count);
        script(std::string("game.GameplayProcess.maxArtifactsForSelection = ") + visit.count + ";");
        ASSERT_NO_FATAL_FAILURE(enter());
        const std::set<lyr::Label*> now = lineLabels();
        if (visit.lines != 0) {
            EXPECT_EQ(now.size(), visit.lines);
        }
        EXPECT_EQ(now.size() + screen->freeLineLabels().size(), 6u) << "no new label";
        for (lyr::Label* label : now) {
            // A label outside the first visit's set would mean that a new one was made.
            EXPECT_EQ(first.count(label), 1u);
            EXPECT_FALSE(label->hasFormatting());
        }
    }
}

TEST_F(ActCompleteScreenTest, TheScriptFunctionsForwardToTheScreen)
{
    registerArtifacts(1);
    // call is the script to run and check looks at its result. Some checks enter the screen again,
    // since positions, texts and fonts are applied only when it is built.
    struct Case
    {
        const char* name;
        std::string call;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the underlay without the options \"white\"",
         "act_complete_screen_set_selection_underlay_properties({r: 1, g: 2, b: 3, a: 4}, 10, 20);",
         [this] {
             EXPECT_EQ(screen->selectionUnderlay()->size(), lyr::Size2D(Underlay, Underlay)) << "nothing changes";
             EXPECT_EQ(screen->selectionUnderlay()->color(), lyr::AColor(40, 40, 60, 64));
         }},
        {"the underlay with them", "act_complete_screen_set_selection_underlay_properties({r: 1, g: 2, b: 3, a: 4}, 10, 20);",
         [this] {
             // The function gives the sprite its size at the origin; its place on the screen comes
             // with the next building.
             EXPECT_EQ(screen->selectionUnderlay()->area(), lyr::Rect2D(0, 0, 10, 20));
             EXPECT_EQ(screen->selectionUnderlay()->color(), lyr::AColor(1, 2, 3, 4));
             EXPECT_EQ(std::string(screen->selectionUnderlay()->textureName()), "textures/interface");
         }},
        {"the overlay", "act_complete_screen_set_overlay_properties(25, {r: 9, g: 8, b: 7, a: 6});",
         [this] {
             EXPECT_EQ(screen->overlay()->color(), lyr::AColor(9, 8, 7, 6));
             ASSERT_NO_FATAL_FAILURE(enter());
             EXPECT_EQ(screen->overlay()->area(), lyr::Rect2D(25, 25, W - 25, H - 25));
         }},
        {"the title, its Russian text converted",
         "act_complete_screen_set_title_properties(['Act {0}', 'Акт {0}', 'Третий'], {r: 1, g: 1, b: 1, a: 0},"
         " 'DejaVu Sans Mono', 31, 1.5);",
         [this] {
             lyr::Label* title = screen->titleLabel();
             EXPECT_EQ(title->color(), lyr::AColor(1, 1, 1, 0));
             EXPECT_EQ(title->size(), 31u);
             EXPECT_EQ(title->lineSpacingRatio(), 1.5f);
             game->config().m_language = 1;
             ASSERT_NO_FATAL_FAILURE(enter());
             // The script text is UTF-8 while labels hold cp1251, hence the conversion. The third
             // text passed is not used by language 1.
             EXPECT_EQ(title->string(), utf8_to_cp1251("Акт I"));
             EXPECT_EQ(title->font(), tree->get<lyr::Font>("DejaVu Sans Mono"));
         }},
        {"a title font the default tree does not hold",
         "act_complete_screen_set_title_properties(['Act {0}'], {r: 1, g: 1, b: 1, a: 0}, 'No Such Font', 31, 1.5);",
         [this] {
             game->config().m_language = 1;
             ASSERT_NO_FATAL_FAILURE(enter());
             // A title without its font is left out of the scene, while the key hint, which has a
             // font of its own, stays.
             EXPECT_FALSE(contains(shownScene(), screen->titleLabel()));
             EXPECT_TRUE(contains(shownScene(), screen->keyHintLabel()));
         }},
        {"the key hint with one text for both languages",
         "act_complete_screen_set_key_hint_properties(['{3}{2}{1}{0}'], {r: 2, g: 2, b: 2, a: 0}, 'DejaVu Sans', 19,"
         " 1.1);",
         [this] {
             lyr::Label* hint = screen->keyHintLabel();
             EXPECT_EQ(hint->color(), lyr::AColor(2, 2, 2, 0));
             EXPECT_EQ(hint->size(), 19u);
             EXPECT_EQ(hint->lineSpacingRatio(), 1.1f);
             game->config().m_language = 1;
             ASSERT_NO_FATAL_FAILURE(enter());
             // The placeholders are reversed in this text, so the names run down, right, up, left,
             // here in language 1.
             EXPECT_EQ(hint->string(), ::keyToString(key(game::KMCE_Down), 1) + ::keyToString(key(game::KMCE_Right), 1) +
                                           ::keyToString(key(game::KMCE_Up), 1) +
                                           ::keyToString(key(game::KMCE_Left), 1));
         }},
        {"an empty frame list", "act_complete_screen_set_selection_overlay_properties([], 250, 5, 0, 0);",
         [this] {
             EXPECT_TRUE(screen->frameList()->list().empty());
             EXPECT_EQ(screen->frameList()->time(), 250);
             EXPECT_FALSE(screen->frameList()->valid());
             ASSERT_NO_FATAL_FAILURE(enter());
             // Even without a frame to show, the overlay is laid out, now with the new offset of
             // 5.
             EXPECT_EQ(top(screen->selectionOverlay()), top(screen->selectionUnderlay()) - 5);
         }},
        {"the arrows", "act_complete_screen_set_arrow_properties('a', 'b', 'hud/bomb', 'd', 7);",
         [this] {
             ASSERT_NO_FATAL_FAILURE(enter());
             EXPECT_EQ(std::string(screen->leftArrow()->optionsName()), "a");
             EXPECT_EQ(std::string(screen->rightArrow()->optionsName()), "hud/bomb");
             // 64 is half the overlay's width; below, 7 is the new gap and 12 is half the width of
             // the "hud/bomb" picture.
             const double overlayRight = screen->selectionOverlay()->middle().x() + 64;
             EXPECT_EQ(screen->rightArrow()->middle().x(), overlayRight + 7 + 12);
         }},
        {"the description", "act_complete_screen_set_artifact_description_properties('DejaVu Sans Mono',"
                            " {r: 3, g: 4, b: 5, a: 6}, 21, 1.4, 30);",
         [this] {
             lyr::Label* name = screen->artifactTextLabel();
             EXPECT_EQ(name->color(), lyr::AColor(3, 4, 5, 6));
             EXPECT_EQ(name->size(), 21u);
             EXPECT_EQ(name->lineSpacingRatio(), 1.4f);
             ASSERT_NO_FATAL_FAILURE(enter());
             EXPECT_EQ(name->font(), tree->get<lyr::Font>("DejaVu Sans Mono"));
             // 308 - 30 = 278: the last argument of the call has replaced the offset of 16.
             EXPECT_EQ(name->point().y(), floorOf(bottom(screen->selectionOverlay()) - 30));
             lyr::Label* line = screen->descriptionLines()[0][0];
             EXPECT_EQ(line->color(), lyr::AColor(3, 4, 5, 6));
             EXPECT_EQ(line->size(), 21u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one screen, so each begins from language 0 and the looks of SetUp;
        // otherwise a case would inherit colours, fonts and offsets from the one before.
        game->config().m_language = 0;
        script(Looks);
        ASSERT_NO_FATAL_FAILURE(enter());
        actCompleteCalls().missingOptions.clear();
        // "white" is hidden only while the call runs, and only for the case with "without" in its
        // name.
        if (std::string(c.name).find("without") != std::string::npos) {
            actCompleteCalls().missingOptions = {"white"};
        }
        script(c.call);
        actCompleteCalls().missingOptions.clear();
        c.check();
    }

    // A call with a missing or mistyped argument is refused by the binding layer before the screen sees it.
    lyr::String error;
    // The first call passes text for a number and leaves out the colour; the second has four
    // arguments of five.
    EXPECT_FALSE(game->context()->eval("act_complete_screen_set_overlay_properties('wide');", true, &error));
    EXPECT_FALSE(game->context()->eval("act_complete_screen_set_arrow_properties('a', 'b', 'c', 'd');", true, &error));
}

TEST_F(ActCompleteScreenTest, TheGameMayGoWhileTheScreenIsShownAndItsFramesRun)
{
    registerArtifacts(3);
    ASSERT_NO_FATAL_FAILURE(enter());
    renderer->runOnce();
    renderer->runOnce();
    ASSERT_EQ(renderer->scenes().size(), 1u);
    ASSERT_GT(renderer->animations()->count(), 0u);
    // From here on process and screen point to destroyed objects, so the rest of the test looks
    // only at the renderer.
    game.reset();
    // The game took the screen's scene and its frame animation out of the renderer, which runs frames on.
    EXPECT_TRUE(renderer->scenes().empty());
    // An animation left here would have the frames below work on a screen that no longer exists.
    EXPECT_EQ(renderer->animations()->count(), 0u);
    renderer->runOnce();
    renderer->runOnce();
}

} // namespace
