// Heap allocations of one main-loop pass (runOnce: pump, queued functions, one frame) of a running renderer,
// without input and with a frame's worth of input events (a mouse move, a key typed and released, a click).
// Reports allocs_per_pass: the engine's goal is 0 once the loop runs steadily.

#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "os/sdl/windowimpl.h"
#include "render/renderer.h"
#include "render/window.h"
#include "tests/support/countingallocator.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

namespace
{

// Counts delivered events, so that the benchmark shows the input really reached the controls.
class Counter : public lyr::input::AbstractHandler
{
public:
    void invoke(const lyr::input::AbstractEvent&) override { ++events; }
    long events = 0;
};

SDL_Event keyEvent(uint32_t window, uint32_t type, SDL_Scancode scancode)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.keysym.scancode = scancode;
    return e;
}

void pushInput(uint32_t window)
{
    SDL_Event events[6] = {};
    events[0].type = SDL_MOUSEMOTION;
    events[0].motion.windowID = window;
    events[0].motion.x = 10;
    events[0].motion.y = 20;
    events[1] = keyEvent(window, SDL_KEYDOWN, SDL_SCANCODE_X);
    events[2].type = SDL_TEXTINPUT;
    events[2].text.windowID = window;
    events[2].text.text[0] = 'x';
    events[3] = keyEvent(window, SDL_KEYUP, SDL_SCANCODE_X);
    events[4].type = SDL_MOUSEBUTTONDOWN;
    events[4].button.windowID = window;
    events[4].button.button = SDL_BUTTON_LEFT;
    events[4].button.clicks = 1;
    events[5] = events[4];
    events[5].type = SDL_MOUSEBUTTONUP;
    for (SDL_Event& e : events) {
        SDL_PushEvent(&e);
    }
}

void mainLoopPass(benchmark::State& state)
{
    const bool input = state.range(0) != 0;
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    if (!renderer->initRendererBeforeLoop()) {
        state.SkipWithError("no window or context (is a display running?)");
        return;
    }
    auto* counter = new Counter();
    for (int type = lyr::input::ET_Quit; type <= lyr::input::ET_Resize; ++type) {
        renderer->controls()->add(lyr::input::HandlerTypeAndConditions(static_cast<lyr::input::EventType>(type)),
                                  type == lyr::input::ET_KeyPress ? counter : new Counter());
    }
    const uint32_t window = renderer->window()->handles()->id;
    // Warm-up: the window's start-up events, first uses of the GL driver, queues reaching their size.
    for (int i = 0; i < 20; ++i) {
        if (input) {
            pushInput(window);
        }
        renderer->runOnce();
    }
    long allocations = 0;
    for (auto _ : state) {
        if (input) {
            pushInput(window);
        }
        const long before = lyrtest::allocationCount();
        renderer->runOnce();
        allocations += lyrtest::allocationCount() - before;
    }
    state.counters["allocs_per_pass"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["key_presses"] = double(counter->events);
    renderer->deinitRendererAfterLoop();
    renderer->reset();
}

} // namespace

BENCHMARK(mainLoopPass)->Arg(0)->Arg(1)->ArgNames({"input"});
