// Labels drawn by the renderer's main loop on the driver's path (the OpenGL 3 shader path, or the
// fixed-function path under MESA_GL_VERSION_OVERRIDE=2.1), read back with glReadPixels.

#include "scene/formattedlabel.h"
#include "scene/label.h"
#include "scene/scene.h"

#include "stubfont.h"

#include "font/ftfont.h"
#include "gl/fpsinterpolation.h"
#include "os/clock.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/glcontext.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lyr::AColor;
using lyr::Label;
using lyr::Point2D;
using lyr::test::StubFont;

namespace
{

// The markup test reads real glyph pixels, so it loads an installed font; a machine without this
// file fails at the assertion on load().
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A frame-rate counter that reports a fixed rate.
class FixedRate : public lyr::FPSInterpolation
{
public:
    void reset() override {}
    void start() override {}
    void stop() override {}
    void resetTimer() override {}
    double fps() override { return rate; }
    // Public so that a test can change the rate between frames; the fraction shows whether the
    // label rounds or truncates.
    double rate = 59.9;
};

// A block of the frame as glReadPixels gives it: four bytes a pixel, rows from the bottom up, with
// x and y the window position of its lower left corner.
struct Pixels
{
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<unsigned char> rgba;

    // Takes window coordinates, not offsets into the block. With x = 90, y = 300 and width = 200,
    // at(100, 301) is byte (1 * 200 + 10) * 4 = 840. There is no range check, so callers keep
    // inside the block that was read.
    const unsigned char* at(int px, int py) const
    {
        return &rgba[static_cast<size_t>(((py - y) * width + (px - x)) * 4)];
    }
    // The gap between the thresholds leaves dim edge pixels out: (120, 0, 0) counts as neither red
    // nor white.
    bool red(int px, int py) const
    {
        const unsigned char* p = at(px, py);
        return p[0] > 150 && p[1] < 90 && p[2] < 90;
    }
    bool white(int px, int py) const
    {
        const unsigned char* p = at(px, py);
        return p[0] > 150 && p[1] > 150 && p[2] > 150;
    }
};

class LabelDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        tree = new lyr::resource::Tree(renderer);
        renderer->addTree("", tree);
        stub = new StubFont();
        tree->root()->addResource("stub", stub, true);
        scene = new lyr::Scene();
        // The fixture keeps its own reference, so the scene outlives renderer->clear() in TearDown
        // until delRef().
        scene->addRef();
        renderer->add(scene);
        // Appended behind the steps the renderer already has, so the pixels are read within the
        // frame, after the scene is drawn.
        auto* step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readPixels(); }));
        step->mark("test::label pixels");
        renderer->pipeline()->append(step);
    }
    void TearDown() override
    {
        // The step's lambda holds this fixture and the renderer is shared between tests, so the
        // step has to go before the fixture does.
        renderer->pipeline()->removeByMarkWith("test::label pixels");
        renderer->clear();
        renderer->runOnce();
        scene->delRef();
        renderer->removeTree("");
        // Takes the place of a FixedRate that a test may have installed, which would otherwise
        // carry over to the next test.
        renderer->setFPSInterpolation(new lyr::FPSInterpolation());
        renderer->deinitRendererAfterLoop();
    }

    void readPixels()
    {
        // With no size set, as in the tests that look only at the stub's calls, nothing is read.
        if (pixels.width <= 0 || pixels.height <= 0)
            return;
        glFinish();
        // Rows of four-byte pixels fit OpenGL's default pack alignment of 4 without padding, which
        // is why at() can step by width alone.
        pixels.rgba.assign(static_cast<size_t>(pixels.width * pixels.height * 4), 0);
        glReadPixels(pixels.x, pixels.y, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    }

    bool shaders() const { return renderer->context()->isOpenGL3compatible(); }

    std::vector<std::string> drawnTexts() const
    {
        std::vector<std::string> texts;
        for (const StubFont::Call& call : stub->draws)
            texts.push_back(call.text);
        return texts;
    }

    lyr::Renderer* renderer = nullptr;
    lyr::resource::Tree* tree = nullptr;
    lyr::Scene* scene = nullptr;
    StubFont* stub = nullptr;
    Pixels pixels;
};

} // namespace

TEST_F(LabelDrawing, MarkupWordsDrawInTheirColourAndTheUnderlineUnderTheirWord)
{
    auto* sans = new lyr::freetype::Font();
    ASSERT_TRUE(sans->load(DejaVuSans));
    tree->root()->addResource("sans", sans, true);

    lyr::Ref<Label> label(new Label("sans", Point2D(100, 400), "", ""));
    label->setSize(48);
    label->setColor(AColor(255, 255, 255));
    label->setHasFormatting(true);
    label->setString("<a bold=\"true\" color=\"red\">RED</a><a underline=\"true\"> under</a>");
    scene->add(label.get());
    ASSERT_TRUE(label->renderedStringValid());

    const Label::Document document = label->document();
    ASSERT_EQ(document.size(), 1u);
    ASSERT_EQ(document[0].size(), 2u);
    const double redWidth = document[0][0].width;
    const double underWidth = document[0][1].width;
    // y grows upwards and the label's point is its top left corner, so the baseline lies the row's
    // ascent below 400.
    const double baseline = 400 - label->rowMetrics()[0].maxAscent;
    ASSERT_GT(redWidth, 20);
    ASSERT_GT(underWidth, 40);

    // Set before the frame, since the pipeline step uses it. The block leaves 10 pixels on either
    // side of the text and some above and below, so that stray red ink is seen.
    pixels = {90, 300, static_cast<int>(redWidth + underWidth) + 20, 110, {}};
    renderer->runOnce();
    ASSERT_FALSE(pixels.rgba.empty());

    int redInk = 0, redOutside = 0;
    for (int y = pixels.y; y < pixels.y + pixels.height; ++y)
    {
        for (int x = pixels.x; x < pixels.x + pixels.width; ++x)
        {
            if (!pixels.red(x, y))
                continue;
            // Capitals have no descenders, so red may reach only one pixel below the baseline, as
            // a rounding allowance.
            if (x >= 100 && x <= 100 + redWidth && y <= 400 && y >= baseline - 1)
                ++redInk;
            else
                ++redOutside;
        }
    }
    EXPECT_GT(redInk, 60) << "red ink where the word is";
    EXPECT_EQ(redOutside, 0);

    // The underline: a white row 2 pixels below the baseline across the second word.
    const int from = static_cast<int>(100 + redWidth) + 3;
    const int to = static_cast<int>(100 + redWidth + underWidth) - 3;
    int best = 0;
    // Rasterising can move the line by a row, so three rows are tried and the best is kept: a
    // baseline of 355.4 gives rows 352 to 354.
    for (int y = static_cast<int>(std::floor(baseline - 2)) - 1; y <= static_cast<int>(baseline - 2) + 1; ++y)
    {
        int run = 0;
        for (int x = from; x <= to; ++x)
            run += pixels.white(x, y) ? 1 : 0;
        best = std::max(best, run);
    }
    EXPECT_GE(best, (to - from + 1) * 9 / 10) << "underline row";
    int underRed = 0;
    for (int x = 100; x <= 100 + redWidth; ++x)
        underRed += pixels.white(x, static_cast<int>(baseline - 2)) ? 1 : 0;
    EXPECT_LT(underRed, redWidth / 2) << "the red word is not underlined";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    scene->remove(label.get());
}

TEST_F(LabelDrawing, LimitCutsTheFormattedTextAndClearingItShowsAllOnTheNextFrame)
{
    lyr::Ref<Label> label(new Label("stub", Point2D(100, 300), "", ""));
    label->setHasFormatting(true);
    label->setString("<a>ab</a><b>cd</b><c>ef</c>\ngh");
    // Three symbols cover "ab" and the first of "cd"; the pieces after the cut are not drawn at
    // all.
    label->setRenderingStringLimit(3);
    scene->add(label.get());

    renderer->runOnce();
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"ab", "c"}));
    ASSERT_EQ(stub->draws.size(), 2u);
    EXPECT_EQ(stub->draws[0].geometry, shaders());
    EXPECT_DOUBLE_EQ(stub->draws[1].point.x(), stub->draws[0].point.x() + 20);

    stub->draws.clear();
    renderer->runOnce();
    // Nothing changed since the last frame: the shader path reuses its geometries and makes no
    // font calls, while the fixed-function path draws the pieces again.
    if (shaders())
        EXPECT_TRUE(stub->draws.empty()) << "geometries are built once per change";
    else
        EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"ab", "c"}));

    stub->draws.clear();
    label->clearRenderingStringLimit();
    renderer->runOnce();
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"ab", "cd", "ef", "gh"}));

    stub->draws.clear();
    // Zero is a limit like others and hides the whole text; only a cleared limit means no limit.
    label->setRenderingStringLimit(0);
    renderer->runOnce();
    EXPECT_TRUE(stub->draws.empty());

    stub->draws.clear();
    // Plain text reaches the font in one call with its line break inside, and the break does not
    // use up the limit.
    label->setHasFormatting(false);
    label->setString("ab\ncd");
    label->setRenderingStringLimit(3);
    renderer->runOnce();
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"ab\nc"}));

    scene->remove(label.get());
}

TEST_F(LabelDrawing, FormattedLabelShowsTheFrameRateAtMostEvery200Milliseconds)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    auto* rate = new FixedRate();
    renderer->setFPSInterpolation(rate);

    lyr::Ref<lyr::FormattedLabel> label(new lyr::FormattedLabel());
    label->setFont(stub);
    label->setFormatString("{0}");
    label->argFPS(renderer);
    scene->add(label.get());

    renderer->runOnce();
    EXPECT_EQ(label->string(), "59");
    EXPECT_EQ(drawnTexts(), (std::vector<std::string>{"59"}));

    rate->rate = 61.7;
    // Each refresh restarts the interval: 100 ms is too early, 200 ms is just enough, and 150 ms
    // after that refresh the rate of 30 is still not shown.
    clock.advance(100);
    renderer->runOnce();
    EXPECT_EQ(label->string(), "59") << "100 ms after the refresh";
    clock.advance(100);
    renderer->runOnce();
    EXPECT_EQ(label->string(), "61") << "200 ms after the refresh";
    clock.advance(150);
    rate->rate = 30;
    renderer->runOnce();
    EXPECT_EQ(label->string(), "61");

    // A rejected format draws nothing, in the frames between updates too (not the stale text); the scene
    // goes on drawing its other nodes.
    lyr::Ref<Label> other(new Label("stub", Point2D(0, 100), "other", ""));
    scene->add(other.get());
    // argFPS() filled only {0}, so {1} names an argument that does not exist.
    label->setFormatString("{1}");
    // Four frames 100 ms apart take in both the frames where an update is due and those between.
    for (int frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        stub->draws.clear();
        renderer->runOnce();
        EXPECT_EQ(label->string(), "61");
        // The shader path builds the other label's geometries once.
        const bool built = frame == 0 || !shaders();
        EXPECT_EQ(drawnTexts(), built ? std::vector<std::string>{"other"} : std::vector<std::string>{});
        clock.advance(100);
    }
    scene->remove(other.get());

    label->setFormatString("fps");
    stub->draws.clear();
    renderer->runOnce();
    EXPECT_EQ(label->string(), "fps");

    scene->remove(label.get());
}
