// The text edit on two labels of a scene over the staged fonts ("DejaVu Sans" 16, a window of 60 characters,
// blinking every 500 ms), holding a 200-character text with the cursor at its end.
// textEditUpdate: update() once a frame for 600 frames of a manual clock stepping 16 ms; allocs, the heap
// allocations per update (goal 0), and flips, how often the cursor blinked.
// textEditKeyPress: handleKeyPress of a printable key ("a") at the end of the 200-character text, in microseconds
// (median), with its heap allocations; a Backspace after each, untimed, keeps the text at 200 characters.

#include "bench/support/frametiming.h"
#include "bench/support/stage.h"
#include "tests/support/countingallocator.h"

#include "widgets/textedit.h"

#include "input/events.h"
#include "input/keys.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <ctime>

namespace
{

using benchsupport::median;

lyr::input::KeyPressEvent press(int key, const char* text = nullptr)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    if (text) {
        event.readableKey = lyr::Maybe<lyr::String>(lyr::String(text));
    }
    return event;
}

/// A window with the staged fonts, and the edit on two labels of a scene.
class Stage : public benchsupport::Stage
{
public:
    bool open(benchmark::State& state)
    {
        Setup setup;
        setup.manualClock = true;
        setup.lists = {"fonts.json"};
        setup.game = false;
        if (!benchsupport::Stage::open(state, setup)) {
            return false;
        }
        scene = lyr::makeRef<lyr::Scene>();
        renderer->add(scene.get());
        text = lyr::makeRef<lyr::Label>();
        cursor = lyr::makeRef<lyr::Label>();
        text->setPoint(0, 300);
        cursor->setPoint(0, 300);
        text->setColor(lyr::AColor(255, 255, 255, 0));
        cursor->setColor(lyr::AColor(255, 220, 120, 0));
        scene->addNode(text.get());
        scene->addNode(cursor.get());
        renderer->runOnce();
        edit = std::make_unique<widgets::TextEdit>();
        edit->setLabels(text.get(), cursor.get());
        edit->setRenderer(renderer);
        edit->clear();
        edit->setFont("DejaVu Sans", 16);
        edit->setBlinkingTime(500);
        edit->setTextLimit(60);
        edit->setPositionX(20);
        std::string long_text;
        for (int i = 0; long_text.size() < 200; ++i) {
            long_text += "word" + std::to_string(i) + ' ';
        }
        long_text.resize(200);
        edit->setText(lyr::String(long_text));
        // Glyphs cached.
        renderer->runOnce();
        return edit->text().size() == 200;
    }

    void close()
    {
        edit.reset();
        benchsupport::Stage::close();
    }

    lyr::os::ManualClock& clock = benchsupport::programClock();
    lyr::Ref<lyr::Scene> scene;
    lyr::Ref<lyr::Label> text;
    lyr::Ref<lyr::Label> cursor;
    std::unique_ptr<widgets::TextEdit> edit;

protected:
    void dropScenes() override
    {
        text = nullptr;
        cursor = nullptr;
        scene = nullptr;
    }
};

void textEditUpdate(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        if (!state.error_occurred()) {
            state.SkipWithError("the text did not take 200 characters");
        }
        stage.close();
        return;
    }
    long allocations = 0;
    long updates = 0;
    int flips = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 600; ++frame) {
            stage.clock.advance(16);
            const bool visible = stage.cursor->visible();
            const long before = lyrtest::allocationCount();
            stage.edit->update();
            allocations += lyrtest::allocationCount() - before;
            flips += stage.cursor->visible() != visible ? 1 : 0;
            ++updates;
        }
    }
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(updates);
    state.counters["flips"] = static_cast<double>(flips) / static_cast<double>(state.iterations());
    stage.close();
}
BENCHMARK(textEditUpdate)->Iterations(20)->Unit(benchmark::kMicrosecond);

void textEditKeyPress(benchmark::State& state)
{
    Stage stage;
    if (!stage.open(state)) {
        if (!state.error_occurred()) {
            state.SkipWithError("the text did not take 200 characters");
        }
        stage.close();
        return;
    }
    const lyr::input::KeyPressEvent letter = press(lyr::A, "a");
    const lyr::input::KeyPressEvent backspace = press(lyr::Backspace);
    std::vector<double> pressUs;
    pressUs.reserve(state.max_iterations);
    long allocations = 0;
    for (auto _ : state) {
        const long before = lyrtest::allocationCount();
        const double wall = benchsupport::nowMs();
        stage.edit->handleKeyPress(letter);
        pressUs.push_back((benchsupport::nowMs() - wall) * 1000.0);
        allocations += lyrtest::allocationCount() - before;
        stage.edit->handleKeyPress(backspace);
    }
    state.counters["press_us"] = median(pressUs);
    state.counters["press_allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["text_length"] = static_cast<double>(stage.edit->text().size());
    stage.close();
}
BENCHMARK(textEditKeyPress)->Iterations(5000)->Unit(benchmark::kMicrosecond);

} // namespace
