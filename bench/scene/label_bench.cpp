// Labels: laying out a 100-character markup text (with the named-colour look-ups it makes), and drawing
// 200 labels a frame through the renderer's main loop. The drawing benchmark needs a display: scripts/bench.sh
// runs it under xvfb-run, once plainly (OpenGL 3 path) and once with MESA_GL_VERSION_OVERRIDE=2.1
// MESA_GLSL_VERSION_OVERRIDE=120 (fixed-function path).

#include "scene/label.h"
#include "scene/markup.h"
#include "scene/scene.h"

#include "../../tests/scene/stubfont.h"

#include "font/ftfont.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// 100 characters of markup: three named colours (one of them the table's last row), a hexadecimal colour
// and a div.
const char* const MarkupText = "<a color=\"navy\">Score</a><b color=\"zomp\">12</b>"
                               "<div color=\"#FF8000\">Go on</div><a color=\"red\">!!</a>";
const char* const ColorNames[] = {"navy", "zomp", "red"};

void setStringOnAMarkupLabel(benchmark::State& state)
{
    lyr::Ref<lyr::test::StubFont> font(new lyr::test::StubFont());
    lyr::Label label(font.get(), lyr::Point2D(0, 0), "");
    label.setHasFormatting(true);
    const lyr::String texts[2] = {MarkupText, lyr::String(MarkupText) + " "};
    size_t i = 0;
    for (auto _ : state)
    {
        label.setString(texts[i++ & 1]);
        font->measures.clear();
    }
    state.counters["characters"] = static_cast<double>(std::string(MarkupText).size());
}
BENCHMARK(setStringOnAMarkupLabel)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The named-colour look-ups one setString of the text above makes: its share of the call.
void colorLookupsOfOneMarkupText(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const char* name : ColorNames)
            benchmark::DoNotOptimize(lyr::util::Markup::parseColor(name, {}));
        benchmark::DoNotOptimize(lyr::util::Markup::parseColor("#FF8000", {}));
    }
}
BENCHMARK(colorLookupsOfOneMarkupText)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void draw200LabelsPerFrame(benchmark::State& state)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    if (!renderer->initRendererBeforeLoop())
    {
        state.SkipWithError("no display");
        return;
    }
    auto* tree = new lyr::resource::Tree(renderer);
    renderer->addTree("", tree);
    auto* sans = new lyr::freetype::Font();
    if (!sans->load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    {
        state.SkipWithError("no DejaVu Sans");
        return;
    }
    tree->root()->addResource("sans", sans, true);
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer->add(scene.get());
    std::vector<lyr::Ref<lyr::Label>> labels;
    for (int i = 0; i < 200; ++i)
    {
        const lyr::Point2D point((i * 37) % 700, 20 + (i * 53) % 560);
        labels.emplace_back(new lyr::Label("sans", point, "Label " + std::to_string(i), ""));
        labels.back()->setSize(14);
        labels.back()->setColor(lyr::AColor(255, 255, 255));
        if (state.range(0) == 1)
        {
            labels.back()->setHasFormatting(true);
            labels.back()->setString("<a color=\"red\">Label</a> <b bold=\"true\" underline=\"true\">" +
                                     std::to_string(i) + "</b>");
        }
        scene->add(labels.back().get());
    }
    for (auto _ : state)
        renderer->runOnce();
    state.SetLabel(renderer->drawsWithShaders() ? "OpenGL 3 path" : "fixed-function path");
    renderer->clear();
    renderer->runOnce();
    labels.clear();
    renderer->removeTree("");
    renderer->deinitRendererAfterLoop();
}
BENCHMARK(draw200LabelsPerFrame)->Arg(0)->Arg(1)->ArgNames({"markup"})->Unit(benchmark::kMillisecond);

} // namespace
