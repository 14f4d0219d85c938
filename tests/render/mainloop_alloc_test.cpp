// A steady main-loop pass allocates nothing on the heap, with or without input. Its own program: it
// replaces the global allocation functions to count.

#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "os/sdl/windowimpl.h"
#include "render/renderer.h"
#include "render/window.h"
#include "tests/support/countingallocator.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// One instance is registered per event type. invoke() only bumps a number, so the handlers add no
// heap allocations of their own to the measured passes.
class Counter : public lyr::input::AbstractHandler {
public:
    void invoke(const lyr::input::AbstractEvent&) override { ++events; }
    long events = 0;
};

// Queues five SDL events for the given window: motion, key down, text, key up and button down.
// SDL_PushEvent copies the event, so the local array may go out of scope before the loop reads the
// queue.
void pushInput(uint32_t window)
{
    SDL_Event events[5] = {};
    events[0].type = SDL_MOUSEMOTION;
    events[0].motion.windowID = window;
    events[0].motion.x = 10;
    events[1].type = SDL_KEYDOWN;
    events[1].key.windowID = window;
    events[1].key.keysym.scancode = SDL_SCANCODE_X;
    events[2].type = SDL_TEXTINPUT;
    events[2].text.windowID = window;
    events[2].text.text[0] = 'x';
    // The release copies the press, so it carries the same window and scancode. One call therefore
    // adds exactly one SDL_KEYDOWN.
    events[3] = events[1];
    events[3].type = SDL_KEYUP;
    events[4].type = SDL_MOUSEBUTTONDOWN;
    events[4].button.windowID = window;
    events[4].button.button = SDL_BUTTON_LEFT;
    events[4].button.clicks = 1;
    for (SDL_Event& e : events) {
        SDL_PushEvent(&e);
    }
}

TEST(MainLoopAllocations, SteadyPassAllocatesNothing)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    renderer->init(lyr::Settings());
    ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
    std::vector<lyr::input::AbstractHandler*> handlers;
    // Types are walked from 0 upwards, so a handler's index in the vector equals its event type.
    // The lookups by ET_KeyPress and ET_MouseEnter below depend on this.
    for (int type = 0; type < lyr::input::EventTypeCount; ++type) {
        auto* handler = new Counter();
        handlers.push_back(handler);
        renderer->controls()->add(lyr::input::HandlerTypeAndConditions(static_cast<lyr::input::EventType>(type)),
                                  handler);
    }
    const uint32_t window = renderer->window()->handles()->id;
    struct Case {
        const char* name;
        bool input;
    };
    for (const Case& c : {Case{"without input", false}, Case{"with input", true}}) {
        SCOPED_TRACE(c.name);
        // Warm-up: start-up events, the driver's first frames, queues growing to their size.
        for (int i = 0; i < 10; ++i) {
            if (c.input) {
                pushInput(window);
            }
            renderer->runOnce();
        }
        // Baselines taken after the warm-up, so that the checks below count just the five measured
        // passes.
        const long presses = static_cast<Counter*>(handlers[lyr::input::ET_KeyPress])->events;
        const long enters = static_cast<Counter*>(handlers[lyr::input::ET_MouseEnter])->events;
        for (int i = 0; i < 5; ++i) {
            if (c.input) {
                pushInput(window);
            }
            // The count is read after pushInput(), so whatever SDL allocates while queueing the
            // input is not charged to the pass.
            const long before = lyrtest::allocationCount();
            renderer->runOnce();
            EXPECT_EQ(lyrtest::allocationCount() - before, 0) << "pass " << i;
        }
        // Five passes with one key press each give 5; the case without input must stay at 0.
        EXPECT_EQ(static_cast<Counter*>(handlers[lyr::input::ET_KeyPress])->events - presses, c.input ? 5 : 0);
        // Every start of the loop tracks the cursor again and posts MouseEnter.
        EXPECT_EQ(static_cast<Counter*>(handlers[lyr::input::ET_MouseEnter])->events - enters, 5);
    }
    for (auto* handler : handlers) {
        renderer->controls()->remove(handler);
    }
    renderer->deinitRendererAfterLoop();
}

}  // namespace
