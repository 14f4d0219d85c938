/*
 * Exercises the frame-rate label against a real renderer with known inputs. The fixture starts the
 * renderer, gives it a default resource tree with a stub font that records what it is asked to
 * draw, and undoes this after the test. Tests set a widget's properties, bind it with init(),
 * switch it on with toggleDisplay() and call process(), then compare the label's text and place
 * with what is expected. The rate comes from an interpolation object handed to the renderer, so a
 * fixed one makes the shown number predictable. The last test needs no renderer.
 */
#include "widgets/fpswidget.h"

#include "tests/scene/stubfont.h"

#include "font/ftfont.h"
#include "gl/fpsinterpolation.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

using widgets::FPSWidget;

// Reports the rate it was built with instead of a measured one, so the expected text does not
// depend on how fast the machine draws.
class FixedRate : public lyr::FPSInterpolation
{
public:
    explicit FixedRate(double rate) : m_rate(rate) {}
    double fps() override { return m_rate; }

private:
    double m_rate;
};

class FPSWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::registerTextureResourceTypes();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        defaultTree = lyr::makeRef<lyr::resource::Tree>(renderer);
        renderer->addTree("", defaultTree.get());
        stub = new lyr::test::StubFont();
        // The fixture keeps just a raw pointer to the stub, so the tree has to be alive whenever
        // drawnTexts() reads it.
        ASSERT_TRUE(defaultTree->root()->addResource("fonts/stub", stub, true));
    }
    void TearDown() override
    {
        // Replaces a FixedRate that the test may have installed, before the renderer is shut down.
        renderer->setFPSInterpolation(new lyr::FPSInterpolation());
        renderer->removeTree("");
        defaultTree = lyr::Ref<lyr::resource::Tree>();
        renderer->deinitRendererAfterLoop();
    }
    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& call : stub->draws) {
            texts.push_back(call.text);
        }
        return texts;
    }

    lyr::Renderer* renderer = nullptr;
    lyr::Ref<lyr::resource::Tree> defaultTree;
    lyr::test::StubFont* stub = nullptr;
};

TEST_F(FPSWidgetTest, PlacedOnceFromTheWindowSizeAndTheWidthOfW)
{
    FPSWidget widget;
    EXPECT_FALSE(widget.isShown());
    EXPECT_EQ(widget.renderer(), nullptr);
    // The stub font's letters are half the size wide: "W" is 12 at size 24.
    widget.setProperties("fonts/stub", lyr::Point2D(10, 10), 24, 4, lyr::AColor(1, 2, 3, 0));
    widget.init(renderer);
    EXPECT_EQ(widget.renderer(), renderer);
    // x is 800 - 10 - 4 * 12 = 742, the window's width less the offset and four letters W; y is
    // 600 - 10 = 590.
    EXPECT_EQ(widget.label()->point(), lyr::Point2D(742, 590));
    EXPECT_EQ(widget.label()->font(), stub);
    EXPECT_EQ(widget.label()->size(), 24u);
    EXPECT_EQ(widget.scene()->nodeCount(), 1u);

    // Later properties change size and colour but not the place; a second init does not add the label again.
    widget.setProperties("fonts/stub", lyr::Point2D(100, 100), 30, 1, lyr::AColor(4, 5, 6, 0));
    EXPECT_EQ(widget.label()->size(), 30u);
    EXPECT_EQ(widget.label()->point(), lyr::Point2D(742, 590));
    widget.init(renderer);
    EXPECT_EQ(widget.scene()->nodeCount(), 1u);
    // The second init places the label from the later properties: one W at size 30 is 15 wide,
    // which gives 685 and 500.
    EXPECT_EQ(widget.label()->point(), lyr::Point2D(800 - 100 - 15, 600 - 100));
}

TEST_F(FPSWidgetTest, APlacementWithARealFontFoundInASubtree)
{
    lyr::Ref<lyr::resource::Tree> fonts = lyr::makeRef<lyr::resource::Tree>(renderer);
    auto* sans = new lyr::freetype::Font();
    lyr::resource::ResourceFile file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(sans->load(file, renderer, picojson::value()));
    ASSERT_TRUE(fonts->root()->addResource("sans", sans, true));
    ASSERT_TRUE(defaultTree->addSubtree(fonts.get()));
    // The size is set before measuring, so that w is the width at the 18 the widget is given.
    sans->setSize(18);
    const double w = sans->size("W", 0).width;
    // With a width of zero the placement check below could not tell whether the letters were
    // counted.
    ASSERT_GT(w, 0);

    FPSWidget widget;
    widget.setProperties("sans", lyr::Point2D(10, 10), 18, 4, lyr::AColor(255, 255, 255, 0));
    widget.init(renderer);
    EXPECT_EQ(widget.label()->font(), sans);
    EXPECT_DOUBLE_EQ(widget.label()->point().x(), 800 - 10 - 4 * w);
    EXPECT_DOUBLE_EQ(widget.label()->point().y(), 590);
    widget.toggleDisplay();
    widget.process();
    defaultTree->removeSubtree(fonts.get());
}

TEST_F(FPSWidgetTest, ShowsTheTruncatedRateOnlyWhileShown)
{
    renderer->setFPSInterpolation(new FixedRate(59.9));
    FPSWidget widget;
    widget.setProperties("fonts/stub", lyr::Point2D(10, 10), 24, 4, lyr::AColor(0, 0, 0, 0));
    widget.init(renderer);
    widget.process();  // hidden: the text is not updated
    EXPECT_EQ(std::string(widget.label()->string()), "");
    EXPECT_TRUE(drawnTexts().empty());

    widget.toggleDisplay();
    EXPECT_TRUE(widget.isShown());
    widget.process();
    EXPECT_EQ(std::string(widget.label()->string()), "59");
    EXPECT_EQ(drawnTexts(), std::vector<std::string>{"59"});

    widget.toggleDisplay();
    EXPECT_FALSE(widget.isShown());
    // The new rate would make a refresh visible: text that stays at 59 shows that a hidden widget
    // does not take the value over.
    renderer->setFPSInterpolation(new FixedRate(30));
    widget.process();
    EXPECT_EQ(std::string(widget.label()->string()), "59");
    EXPECT_EQ(drawnTexts().size(), 1u);
}

TEST_F(FPSWidgetTest, WithoutItsFontItDrawsNothingAndDoesNotFail)
{
    FPSWidget widget;
    widget.setProperties("fonts/missing", lyr::Point2D(10, 10), 24, 4, lyr::AColor(0, 0, 0, 0));
    widget.init(renderer);
    // Without its font the label is not put in the scene, yet label() can still be read below.
    EXPECT_EQ(widget.scene()->nodeCount(), 0u);
    widget.toggleDisplay();
    widget.process();
    EXPECT_EQ(std::string(widget.label()->string()), "");

    // No default tree at all, and no renderer.
    renderer->removeTree("");
    // The fixture's defaultTree reference keeps the tree, and with it the stub, readable until the
    // end of the test.
    FPSWidget alone;
    alone.setProperties("fonts/stub", lyr::Point2D(), 24, 0, lyr::AColor(0, 0, 0, 0));
    alone.init(renderer);
    alone.toggleDisplay();
    alone.process();
    FPSWidget unbound;
    unbound.init(nullptr);
    unbound.toggleDisplay();
    unbound.process();
    EXPECT_TRUE(drawnTexts().empty());
}

TEST_F(FPSWidgetTest, AWidgetDestroyedBeforeTheRendererLeavesItNothing)
{
    {
        FPSWidget widget;
        widget.setProperties("fonts/stub", lyr::Point2D(10, 10), 24, 4, lyr::AColor(0, 0, 0, 0));
        widget.init(renderer);
        widget.toggleDisplay();
        widget.process();
    }
    // The renderer unloads its GPU objects afterwards (TearDown) without meeting the label's.
    SUCCEED();
}

TEST(FPSText, IntegerPartInDecimal)
{
    struct Case
    {
        double fps;
        const char* expected;
    };
    // The fraction is cut, not rounded, so 59.9 gives 59. NaN and negative rates give 0;
    // converting NaN to an integer is undefined in C++, so it cannot simply be cast.
    const Case cases[] = {{59.9, "59"}, {60, "60"}, {0.5, "0"}, {1000.99, "1000"},
                          {std::numeric_limits<double>::quiet_NaN(), "0"}, {-3, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(std::string(FPSWidget::fpsText(c.fps)), c.expected);
    }
}

} // namespace
