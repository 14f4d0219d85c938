// The completion popup on the staged content, in the look the start-up scripts give it, on a window of 800 x 600 and
// a manual clock that steps a 60th of a second a frame.
// popupFrame: cycles of one showing: the 600 ms reveal, then as long again open. A frame is the animations step and
// the scene's draw; the baseline frame draws the same overlay, box and labels as plain nodes of a scene (the box's
// size and the labels' visibility copied over before it, untimed; the popup shown again between cycles, untimed).
// Both run in the same iteration, each measured to glFinish. Reports per frame, as medians: popup_ms, baseline_ms
// and ratio (goal at most 1.2), and allocs, the heap allocations of the frames of two whole cycles after warm-up
// (goal 0), split into the reveal's first frame (its instance starts), the first frame with the labels (their text
// geometry made for the showing's texts) and the other frames; the lit pixels of each frame show that both draw.
// popupShow: one onAddedToScene (texts, layout and the reveal's callbacks), as a median in microseconds, with its
// heap allocations.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "widgets/completionbonuspopup.h"

#include "game/game.h"

#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <ctime>

namespace
{

using benchsupport::median;
using widgets::CompletionBonusPopup;

constexpr int Width = 800;
constexpr int Height = 600;
constexpr double Step = 1000.0 / 60.0;
constexpr double RevealTime = 600.0;
/// Frames of one showing: the reveal, then as long open.
constexpr int CycleFrames = static_cast<int>(2 * RevealTime / Step);

// The look of the content's scripts (gameplay_looks.js).
const char* const Look = "var p = widgets.CompletionBonusPopup;"
                         "p.setLeftOffset(40);"
                         "p.setUnderlayColor({r: 30, g: 21, b: 58, a: 40});"
                         "p.setOverlayColor({r: 20, g: 16, b: 40, a: 150});"
                         "p.setLabelProperties('DejaVu Sans', 18, {r: 255, g: 255, b: 255, a: 0});"
                         "p.setAnimationTime(600); p.setLineSpacing(6); p.setInnerPaddings(16, 24, 24, 16);"
                         "p.setCurrentLabels('Score  ', 'Очки  '); p.setTimeLabels('Time  ', 'Время  ');"
                         "p.setLifeLabels('Lives  ', 'Жизни  '); p.setBombLabels('Bombs  ', 'Бомбы  ');"
                         "p.setMultiplierLabels('Multiplier  ', 'Множитель  ');"
                         "p.setStageLabels('Stage  ', 'Уровень  '); p.setTotalLabels('Total  ', 'Итого  ');"
                         "p.setCompletionTemplates('Level {0} cleared', 'Уровень {0} пройден');"
                         "p.setCompletionExitMessages('Press any key', 'Нажмите любую клавишу');";

/// A window of 800 x 600 over the staged content, a game, and a popup in the content's look with a won level's
/// values, in a scene of its own.
class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.manualClock = true;
        setup.actualResolution = true;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        popup = lyr::makeRef<CompletionBonusPopup>();
        popup->setGame(game.get());
        std::string error;
        lyr::String scriptError;
        if (!popup->tryInitContext(*game->context(), error) || !game->context()->eval(Look, true, &scriptError)) {
            state.SkipWithError(("the look: " + error + std::string(scriptError)).c_str());
            return false;
        }
        if (popup->titleLabel()->font() == nullptr || popup->underlay()->texture() == nullptr) {
            state.SkipWithError("no \"DejaVu Sans\" or \"white\" in the staged content");
            return false;
        }
        popup->setCurrentLevel(7);
        popup->setCurrentScore(123450);
        popup->setTime(1780);
        popup->setLife(5000);
        popup->setBomb(1500);
        popup->setStage(1000);
        popup->setMultiplier(1.6);
        popup->setTotal(136358);
        popup->setOnEndAnimationCallback([this] { ++ended; });
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        // Adding is queued until a frame.
        renderer->runOnce();
        return true;
    }

    void close()
    {
        if (renderer == nullptr) {
            return;
        }
        if (scene) {
            scene->clearNodes();
        }
        if (plain) {
            plain->clearNodes();
        }
        renderer->animations()->clearNow();
        benchsupport::Stage::close();
    }

    /// Shows the popup again: off its scene and on it.
    void show() const
    {
        scene->removeNode(popup.get());
        scene->addNode(popup.get());
    }

    /// One frame: the clock's step, the animations and the popup's draw.
    void frame() const
    {
        clock.advance(Step);
        renderer->animations()->_process();
        scene->render();
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    lyr::Ref<CompletionBonusPopup> popup;
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Scene> plain;
    int ended = 0;

protected:
    void dropScenes() override
    {
        popup = nullptr;
        scene = nullptr;
        plain = nullptr;
    }
};

/// What the popup draws, as plain nodes of a scene, with what changes from frame to frame: the box's size and
/// whether the labels show.
class PlainPopup
{
public:
    void build(lyr::Scene* scene, const CompletionBonusPopup* from)
    {
        source = from;
        overlay = copy(scene, from->overlay());
        underlay = copy(scene, from->underlay());
        labels.push_back(label(scene, from->titleLabel()));
        for (unsigned int row = 0; row < CompletionBonusPopup::RowCount; ++row) {
            labels.push_back(label(scene, from->captionLabel(row)));
            labels.push_back(label(scene, from->valueLabel(row)));
        }
        labels.push_back(label(scene, from->hintLabel()));
        mirror();
    }

    void mirror() const
    {
        if (!(underlay->area() == source->underlay()->area())) {
            underlay->setArea(source->underlay()->area());
        }
        const bool box = source->underlay()->visible();
        if (underlay->visible() != box) {
            underlay->setVisible(box);
        }
        const bool shown = source->isRevealed();
        for (lyr::Label* made : labels) {
            if (made->visible() != shown) {
                made->setVisible(shown);
            }
        }
    }

private:
    static lyr::Sprite2D* copy(lyr::Scene* scene, const lyr::Sprite2D* from)
    {
        auto* sprite = new lyr::Sprite2D();
        scene->addNode(sprite);
        sprite->setTexture(from->texture());
        sprite->setTextureCoordinates(from->textureCoordinates());
        sprite->setArea(from->area());
        sprite->setColor(from->color());
        sprite->setVisible(from->visible());
        return sprite;
    }

    static lyr::Label* label(lyr::Scene* scene, const lyr::Label* from)
    {
        auto* made = new lyr::Label(from->font(), from->point(), from->string());
        made->setHasFormatting(false);
        made->setSize(from->size());
        made->setColor(from->color());
        scene->addNode(made);
        return made;
    }

    const CompletionBonusPopup* source = nullptr;
    lyr::Sprite2D* overlay = nullptr;
    lyr::Sprite2D* underlay = nullptr;
    std::vector<lyr::Label*> labels;
};

void popupFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    stage.scene->addNode(stage.popup.get());
    stage.plain = lyr::makeRef<lyr::Scene>();
    stage.renderer->add(stage.plain.get());
    stage.renderer->runOnce();
    PlainPopup plain;
    plain.build(stage.plain.get(), stage.popup.get());
    stage.renderer->runOnce();

    // Warm-up over two showings: glyphs cached, quads taken, textures uploaded, and the driver's code for every
    // state the frames reach compiled (a software driver compiles it on first use, allocating).
    for (int cycle = 0; cycle < 2; ++cycle) {
        stage.show();
        for (int frame = 0; frame < CycleFrames; ++frame) {
            stage.frame();
            plain.mirror();
            stage.plain->render();
        }
    }
    glFinish();
    const double popupLit = benchsupport::litPixels(stage.scene.get(), Width, Height);
    const double plainLit = benchsupport::litPixels(stage.plain.get(), Width, Height);
    // The frames of two whole showings, the reveal and after it.
    const int endedBefore = stage.ended;
    long allocations = 0;
    long startAllocations = 0;
    long labelsAllocations = 0;
    for (int cycle = 0; cycle < 2; ++cycle) {
        stage.show();
        for (int frame = 0; frame < CycleFrames; ++frame) {
            // The labels draw first in the frame whose animations step ends the reveal.
            const bool revealed = stage.popup->isRevealed();
            const long before = lyrtest::allocationCount();
            stage.frame();
            const long made = lyrtest::allocationCount() - before;
            const bool labelsFirst = !revealed && stage.popup->isRevealed();
            allocations += made;
            startAllocations += frame == 0 ? made : 0;
            labelsAllocations += labelsFirst ? made : 0;
        }
    }
    if (stage.ended != endedBefore + 2) {
        state.SkipWithError("the reveals did not end within the counted frames");
        stage.close();
        return;
    }

    std::vector<double> popupMs, plainMs;
    popupMs.reserve(state.max_iterations);
    plainMs.reserve(state.max_iterations);
    int frameInCycle = 0;
    for (auto _ : state) {
        if (frameInCycle++ == CycleFrames) {
            stage.show();
            frameInCycle = 1;
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        stage.frame();
        glFinish();
        popupMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
        plain.mirror();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        stage.plain->render();
        glFinish();
        plainMs.push_back(benchsupport::nowMs(CLOCK_MONOTONIC) - wall);
    }
    const double d = median(popupMs), p = median(plainMs);
    state.counters["popup_ms"] = d;
    state.counters["baseline_ms"] = p;
    state.counters["ratio"] = p > 0 ? d / p : 0.0;
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["allocs_reveal_start"] = static_cast<double>(startAllocations);
    state.counters["allocs_labels_first"] = static_cast<double>(labelsAllocations);
    state.counters["allocs_other_frames"] = static_cast<double>(allocations - startAllocations - labelsAllocations);
    state.counters["counted_frames"] = 2 * CycleFrames;
    state.counters["popup_lit_pixels"] = popupLit;
    state.counters["baseline_lit_pixels"] = plainLit;
    state.SetLabel(stage.renderer->drawsWithShaders() ? "shader path" : "fixed-function path");
    stage.close();
}
BENCHMARK(popupFrame)->Iterations(2160)->Unit(benchmark::kMicrosecond);

void popupShow(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        stage.close();
        return;
    }
    stage.scene->addNode(stage.popup.get());
    stage.frame();
    std::vector<double> showUs;
    showUs.reserve(state.max_iterations);
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        const double wall = benchsupport::nowMs(CLOCK_MONOTONIC);
        stage.popup->onAddedToScene();
        showUs.push_back((benchsupport::nowMs(CLOCK_MONOTONIC) - wall) * 1000.0);
        allocations += lyrtest::allocationCount() - before;
        // Its reveal runs on: the instance is added again only after it ended.
        stage.frame();
    }
    state.counters["show_us"] = median(showUs);
    state.counters["show_allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    stage.close();
}
BENCHMARK(popupShow)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace
