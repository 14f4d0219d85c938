// The speech box looks by name: the common style's appearance with its two states, the registry's current and
// default looks, on the staged content.
#include "widgets/commondialogueappearance.h"
#include "widgets/commondialoguestate.h"
#include "widgets/commondialoguestyle.h"
#include "widgets/dialoguestyleregistry.h"

#include "tests/game/screentesting.h"

#include "game/gamehelpers.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/scenenode.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class RegistryStatesNode : public lyr::SceneNode
{
public:
    void render() override
    {
        for (widgets::CommonDialogueState* state : states) {
            state->render();
        }
    }
    std::vector<widgets::CommonDialogueState*> states;
};

class DialogueStyleRegistryTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        previousResolution = ScreenResolution::actualResolution();
        ScreenResolution::setActualResolution(Width, Height);
        registry = std::make_unique<widgets::DialogueStyleRegistry>();
        for (const char* style : {"portal", "eyes"}) {
            registry->setCommonStyleDecorationProperties(style, lyr::Point2D(14, 12), "dialogue/corner_ul",
                                                         "dialogue/corner_ur", "dialogue/corner_ll",
                                                         "dialogue/corner_lr");
            registry->setCommonStyleOpeningAndClosingAnimationProperties(
                style, {"dialogue/band_1", "dialogue/band_2", "dialogue/band_3"}, 300);
            registry->setCommonStyleUnderlayOptions(style, "dialogue/band_3");
            registry->setCommonStylePortraitProperties(style, lyr::Size2D(72, 72), 24, lyr::AColor(40, 30, 70, 0),
                                                       "dialogue/portrait_frame");
            registry->setCommonStyleFontProperties(style, lyr::Point2D(16, 6), lyr::AColor(255, 210, 120, 0),
                                                   lyr::AColor(255, 255, 255, 0), "Barcade Brawl Regular",
                                                   "DejaVu Sans", 18, 16);
            registry->setCommonStyleTriangleProperties(style, lyr::Point2D(24, 18), "interface/dialoguecursor", 4,
                                                       1200);
        }
        registry->toggleShouldRenderCommonDecorationsForCommonStyle("portal", true);
    }
    void TearDown() override
    {
        registry.reset();
        renderer->animations()->clearNow();
        ScreenResolution::setActualResolution(previousResolution.first, previousResolution.second);
        ScreenTest::TearDown();
    }
    widgets::CommonDialogueAppearance* common(widgets::DialogueAppearance* look) const
    {
        return dynamic_cast<widgets::CommonDialogueAppearance*>(look);
    }

    lyr::Pair<double, double> previousResolution;
    std::unique_ptr<widgets::DialogueStyleRegistry> registry;
};

TEST_F(DialogueStyleRegistryTest, TheRegistryKeepsTheLookOfTheNameAskedLast)
{
    widgets::DialogueAppearance* fallback = registry->appearance("", renderer);
    EXPECT_EQ(fallback, registry->defaultAppearance());
    EXPECT_EQ(registry->currentName(), "");

    widgets::DialogueAppearance* portal = registry->appearance("portal", renderer);
    ASSERT_NE(common(portal), nullptr);
    EXPECT_NE(portal, fallback);
    EXPECT_EQ(registry->appearance("portal", renderer), portal);
    EXPECT_EQ(registry->currentName(), "portal");

    // Another name deletes the current look (LeakSanitizer and ASan watch the old ones), registered or not.
    widgets::DialogueAppearance* eyes = registry->appearance("eyes", renderer);
    ASSERT_NE(common(eyes), nullptr);
    EXPECT_EQ(registry->appearance("nonsense", renderer), fallback);
    EXPECT_EQ(registry->currentName(), "");
    EXPECT_NE(common(registry->appearance("portal", renderer)), nullptr);

    // A setter changes the style, not the look made; the next look has it.
    widgets::CommonDialogueAppearance* made = common(registry->appearance("portal", renderer));
    registry->setCommonStyleUnderlayOptions("portal", "dialogue/band_1");
    registry->setCommonStyleUnderlayOptions("nonsense", "dialogue/band_1");
    EXPECT_EQ(made->state(0)->underlay()->options(), "dialogue/band_3");
    registry->resetAppearance();
    made = common(registry->appearance("portal", renderer));
    EXPECT_EQ(made->state(0)->underlay()->options(), "dialogue/band_1");
    EXPECT_EQ(made->state(1)->underlay()->options(), "dialogue/band_1");
    EXPECT_EQ(registry->style("nonsense"), nullptr);
    EXPECT_EQ(registry->style("portal")->underlay(), "dialogue/band_1");

    // The states are the appearance's own, box 0 and box 1; others give none.
    EXPECT_EQ(made->stateForWidget(0), made->state(0));
    EXPECT_EQ(made->stateForWidget(1), made->state(1));
    EXPECT_NE(made->state(0), made->state(1));
    EXPECT_EQ(made->stateForWidget(2), nullptr);
}

TEST_F(DialogueStyleRegistryTest, BothStatesCarryTheStylesSettings)
{
    widgets::CommonDialogueAppearance* made = common(registry->appearance("portal", renderer));
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        widgets::CommonDialogueState* state = made->state(i);
        state->moveTo(lyr::Point2D(400, 300));
        EXPECT_EQ(state->decoration(0)->area().width(), 24.0);
        EXPECT_EQ(state->decoration(0)->middle(), lyr::Point2D(14, 355 - 12));
        EXPECT_EQ(state->underlay()->area().height(), 110.0);
        EXPECT_EQ(state->portraitBackground()->color(), lyr::AColor(40, 30, 70, 0));
        EXPECT_EQ(state->portrait()->middle(), lyr::Point2D(60, 300));
        EXPECT_EQ(state->nameLabel()->size(), 18u);
        EXPECT_EQ(state->phraseLabel()->size(), 16u);
        EXPECT_EQ(state->cursor()->area().width(), 16.0);
        EXPECT_EQ(state->cursor()->middle(), lyr::Point2D(800 - 24, 245 + 18));
    }

    // A frame that is missing leaves the portrait unconfigured and the rest as set.
    registry->setCommonStylePortraitProperties("eyes", lyr::Size2D(72, 72), 24, lyr::AColor(30, 70, 50, 0),
                                               "dialogue/none");
    widgets::CommonDialogueAppearance* eyes = common(registry->appearance("eyes", renderer));
    EXPECT_EQ(eyes->state(1)->portrait()->area().width(), 0.0);
    EXPECT_EQ(eyes->state(1)->cursor()->area().width(), 16.0);
    EXPECT_EQ(eyes->state(1)->nameLabel()->size(), 18u);
}

TEST_F(DialogueStyleRegistryTest, TheDefaultLookIsRebuiltInThePlainPictures)
{
    registry->initDefaultAppearance(renderer);
    widgets::CommonDialogueAppearance* first = registry->defaultAppearance();
    registry->initDefaultAppearance(renderer);
    widgets::CommonDialogueAppearance* fallback = registry->defaultAppearance();
    ASSERT_NE(fallback, nullptr);
    (void)first;
    EXPECT_EQ(registry->appearance("nonsense", renderer), fallback);
    widgets::CommonDialogueState* state = fallback->state(0);
    EXPECT_EQ(state->underlay()->options(), "white");
    EXPECT_EQ(state->nameLabel()->size(), 20u);
    EXPECT_EQ(state->phraseLabel()->size(), 20u);
    EXPECT_EQ(state->phraseLabel()->color(), lyr::AColor(255, 255, 255, 255));
    EXPECT_EQ(state->cursor()->area().width(), 16.0);
    EXPECT_EQ(state->cursor()->area().height(), 10.0);
}

// The "portal" look's two boxes and the "eyes" look; pictures with LYR_SCREENSHOT_DIR.
TEST_F(DialogueStyleRegistryTest, TheStagedLooksDrawTheirBoxes)
{
    lyr::Ref<lyr::Scene> scene = lyr::makeRef<lyr::Scene>();
    renderer->add(scene.get());
    lyr::Ref<RegistryStatesNode> node = lyr::makeRef<RegistryStatesNode>();
    for (const char* style : {"portal", "eyes"}) {
        SCOPED_TRACE(style);
        widgets::CommonDialogueAppearance* made = common(registry->appearance(style, renderer));
        const struct
        {
            lyr::Point2D at;
            const char* portrait;
            const char* name;
            const char* phrase;
        } boxes[] = {{lyr::Point2D(400, 420), "dialogue/keeper", "Keeper", "Who walks to the gate at this hour?"},
                     {lyr::Point2D(400, 180), "dialogue/tavri", "Tavri", "Only me. Let me through, please."}};
        node->states.clear();
        for (unsigned i = 0; i < 2; ++i) {
            widgets::CommonDialogueState* state = made->state(i);
            state->setScene(scene.get());
            state->moveTo(boxes[i].at);
            state->setState(renderer, boxes[i].portrait, boxes[i].name);
            state->playPhraseAnimation(renderer, nullptr, boxes[i].phrase, 100, i == 1 ? "yellow" : "");
            node->states.push_back(state);
        }
        scene->add(node.get());
        frame();
        frame();
        screenshot(std::string("dialogue_look_") + style);
        // The portrait block at x 24-96 of each box; corners only in "portal".
        EXPECT_GT(brightness(lyr::Rect2D(40, 400, 80, 440)), 60.0);
        // The band draws in both looks; the corner ornaments, only in "portal", show with the band see-through.
        EXPECT_GT(brightness(lyr::Rect2D(300, 440, 330, 450)), 60.0);
        for (widgets::CommonDialogueState* state : node->states) {
            state->underlay()->setColor(lyr::AColor(255, 255, 255, 255));
        }
        frame();
        frame();
        const double corner = brightness(lyr::Rect2D(10, 465, 40, 475));
        EXPECT_EQ(corner > 0.0, std::string(style) == "portal") << corner;
        for (widgets::CommonDialogueState* state : node->states) {
            state->underlay()->setColor(lyr::AColor(255, 255, 255, 0));
        }
        scene->remove(node.get());
        for (widgets::CommonDialogueState* state : node->states) {
            state->setScene(nullptr);
        }
    }
    node = nullptr;
    renderer->remove(scene.get());
}

} // namespace
