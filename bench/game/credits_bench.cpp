// The credits roll at 800 x 600 with the staged fonts and scrollbar graphics, on a Game with its window open:
// - updateScaling: update of a text of 2,000 source lines against one of 200, on the same scene; the goal is a ratio
//   of at most 12 (the layout is linear in lines), and a second update of the same text creates no label
//   (new_labels 0).
// - frameAllocations: 600 frames of processEventFrame without a held arrow or a chosen link (goal: 0 heap
//   allocations), then the rectangle call alone and a frame step drawing the same rectangle around the chosen row
//   (goal: the step no more than the call). The first rectangle of a round pays the primitive renderer's own set-up,
//   so the call alone goes first.
// - scrollOneLine: updateOffset by one line on a roll of 30 rows against setting the same 30 labels' fonts and texts
//   directly; the goal is a ratio of at most 1.2.
// Run under xvfb-run (scripts/bench.sh does it).

#include "bench/support/stage.h"
#include "game/credits.h"
#include "game/game.h"

#include "font/font.h"
#include "gl/camera.h"
#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "tests/support/countingallocator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

lyr::String generatedText(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i % 25 == 0) {
            text += "BSection " + std::to_string(i / 25) + "\n";
        } else if (i % 7 == 1) {
            text += "Lhttps://example.org/" + std::to_string(i) + "\n";
        } else {
            text += "[A credits line that is long enough to be wrapped once at the roll's width, number " +
                    std::to_string(i) + "\n";
        }
    }
    return lyr::String(text);
}

/// The window, the staged fonts and scrollbar graphics, a Game and a scene; made once for the program.
struct Stage : benchsupport::Stage
{
    Stage()
    {
        Setup setup;
        setup.lists = {"resources_core.json", "fonts.json", "resources/base/credits_base.json"};
        if (!open(setup)) {
            std::abort();
        }
        credits = game->credits();
        credits->setOffset(40, 70, 50, 40);
        credits->setCreditsRollProperties("DejaVu Sans", "Barcade Brawl Regular", 20, 6);
        credits->setHintProperties("DejaVu Sans", 16, 10);
        credits->setHeaderFontProperties("Barcade Brawl Regular", 36, lyr::AColor(255, 214, 96, 0));
        credits->setUnderlayProperties(0.5, 2, lyr::AColor(0, 0, 0, 110), lyr::AColor(0, 0, 0, 160));
        credits->setTitleTexts({"Credits"});
        credits->setTemplateHints({"{0} {1}: scroll   {5}: open   {2}: back"});
        credits->setLinkTemplates({"[ open the link ]"});
        scene = lyr::makeRef<lyr::Scene>();
        scene->setCamera(new lyr::OrthographicCamera());
        renderer->add(scene.get());
    }

    game::Credits* credits = nullptr;
    lyr::Ref<lyr::Scene> scene;
};

Stage& stage()
{
    static Stage made;
    return made;
}

void updateScaling(benchmark::State& state)
{
    Stage& s = stage();
    const lyr::String small = generatedText(200);
    const lyr::String large = generatedText(2000);
    double smallMs = 0, largeMs = 0;
    long newLabels = 0;
    for (auto _ : state) {
        s.credits->setTexts({small});
        auto start = Clock::now();
        s.credits->update(s.scene.get());
        const double smallStep = msSince(start);
        s.credits->setTexts({large});
        start = Clock::now();
        s.credits->update(s.scene.get());
        const double largeStep = msSince(start);
        smallMs += smallStep;
        largeMs += largeStep;
        // The same text again: the rows are the labels already made.
        const std::vector<lyr::Label*> before(s.credits->lineLabels().begin(), s.credits->lineLabels().end());
        s.credits->update(s.scene.get());
        for (size_t i = 0; i < s.credits->lineLabels().size(); ++i) {
            newLabels += i >= before.size() || s.credits->lineLabels()[i] != before[i] ? 1 : 0;
        }
        state.SetIterationTime((smallStep + largeStep) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_200"] = smallMs / n;
    state.counters["ms_2000"] = largeMs / n;
    state.counters["ratio"] = smallMs > 0 ? largeMs / smallMs : 0;
    state.counters["new_labels"] = static_cast<double>(newLabels);
}

void frameAllocations(benchmark::State& state)
{
    Stage& s = stage();
    s.credits->setTexts({generatedText(200)});
    s.credits->update(s.scene.get());
    s.credits->clearSelection();
    lyr::PrimitiveRenderer* primitives = s.renderer->render();
    if (!primitives || s.credits->linkLines().empty() ||
        s.credits->linkLines()[0] >= s.credits->lineLabels().size()) {
        state.SkipWithError("no primitive renderer, or no link line on screen");
        return;
    }
    lyr::input::KeyPressEvent key;
    // One drawn frame lays the rows out, as on screen before any key.
    s.renderer->runOnce();
    long idle = 0, framed = 0, alone = 0, area = 0;
    for (auto _ : state) {
        s.credits->clearSelection();
        long before = lyrtest::allocationCount();
        for (int i = 0; i < 600; ++i) {
            s.credits->processEventFrame();
        }
        idle += lyrtest::allocationCount() - before;

        // The first link line (the second line) is on screen at offset 0.
        s.credits->selectNext(key);
        lyr::Label* label = s.credits->lineLabels()[s.credits->linkLines()[0]];
        before = lyrtest::allocationCount();
        const lyr::Rect2D rect = label->area();
        area += lyrtest::allocationCount() - before;
        // The rectangle alone, then the frame step that draws the same rectangle around the chosen row.
        before = lyrtest::allocationCount();
        primitives->rectangle(s.scene.get(), rect, lyr::AColor(0, 255, 255, 0), nullptr);
        alone += lyrtest::allocationCount() - before;
        before = lyrtest::allocationCount();
        s.credits->processEventFrame();
        framed += lyrtest::allocationCount() - before;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_600_idle_frames"] = static_cast<double>(idle) / n;
    state.counters["allocs_framed"] = static_cast<double>(framed) / n;
    state.counters["allocs_rectangle_alone"] = static_cast<double>(alone) / n;
    state.counters["allocs_label_area"] = static_cast<double>(area) / n;
}

void scrollOneLine(benchmark::State& state)
{
    Stage& s = stage();
    // Exactly 30 rows: the bottom margin leaves room for 30 lines of the roll's font and no more.
    lyr::Font* font = s.renderer->tree("")->get<lyr::Font>("DejaVu Sans");
    double lineHeight = 0, hintHeight = 0;
    {
        lyr::Font::ScopedState scoped(font, 12, font->lineSpacingRatio());
        lineHeight = font->size("W", 0).height;
    }
    {
        lyr::Font::ScopedState scoped(font, 16, font->lineSpacingRatio());
        hintHeight = 2 * font->size("W", 0).height;
    }
    const double reserved = 24 + std::max(24.0, 10 + hintHeight);
    s.credits->setCreditsRollProperties("DejaVu Sans", "Barcade Brawl Regular", 12, 0);
    s.credits->setOffset(40, 40, static_cast<unsigned int>(600 - 40 - reserved - 30 * lineHeight - 1), 40);
    s.credits->setTexts({generatedText(200)});
    s.credits->update(s.scene.get());
    if (s.credits->lineLabels().size() != 30 || !s.credits->isScrollable()) {
        state.SkipWithError("the roll does not have 30 scrolling rows");
        return;
    }
    const auto& lines = s.credits->lines();
    const auto& labels = s.credits->lineLabels();
    double engineMs = 0, directMs = 0;
    int offset = 0;
    for (auto _ : state) {
        offset = 1 - offset;
        auto start = Clock::now();
        s.credits->updateOffset(offset);
        const double engineStep = msSince(start);
        engineMs += engineStep;
        const int other = 1 - offset;
        start = Clock::now();
        for (size_t i = 0; i < labels.size(); ++i) {
            const auto& line = lines[other + i];
            labels[i]->setFontName(line.header ? "Barcade Brawl Regular" : "DejaVu Sans");
            labels[i]->setString(line.text);
        }
        directMs += msSince(start);
        // Back where updateOffset left them, so that the next step changes every row again.
        s.credits->updateOffset(other);
        s.credits->updateOffset(offset);
        state.SetIterationTime(engineStep / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engineMs / n;
    state.counters["direct_ms"] = directMs / n;
    state.counters["ratio"] = directMs > 0 ? engineMs / directMs : 0;
    s.credits->setOffset(40, 70, 50, 40);
    s.credits->setCreditsRollProperties("DejaVu Sans", "Barcade Brawl Regular", 20, 6);
}

} // namespace

BENCHMARK(updateScaling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(frameAllocations)->Iterations(20);
BENCHMARK(scrollOneLine)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
