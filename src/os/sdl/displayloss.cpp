#include "os/sdl/displayloss.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace lyr {
namespace os {

namespace {

// How long a thread other than the action's waits for that thread to find the loss on its own connection.
const auto kOwnerWait = std::chrono::seconds(3);
// How long the action may take before the process ends without it.
const auto kActionBound = std::chrono::seconds(10);

std::atomic<bool> g_ending{false};
std::mutex g_action_lock;
std::function<void()> g_action;
std::thread::id g_action_thread;

[[noreturn]] void endNow()
{
    std::fflush(nullptr);
    _exit(1);
}

[[noreturn]] void waitForTheEnd()
{
    for (;;) {
        pause();
    }
}

int onIOError(Display* display)
{
    endAfterDisplayLoss(display != nullptr ? DisplayString(display) : "");
}

}  // namespace

void installDisplayLossHandler()
{
    static std::once_flag once;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    std::call_once(once, [] { XSetIOErrorHandler(&onIOError); });
}

void setDisplayLostAction(std::function<void()> action)
{
    std::lock_guard<std::mutex> guard(g_action_lock);
    g_action = std::move(action);
    g_action_thread = std::this_thread::get_id();
}

void endAfterDisplayLoss(const char* display_name)
{
    std::function<void()> action;
    std::thread::id owner;
    {
        std::lock_guard<std::mutex> guard(g_action_lock);
        action = g_action;
        owner = g_action_thread;
    }
    if (action && owner != std::this_thread::get_id()) {
        // The action's thread uses the display too and finds the loss soon: the action runs there, not beside it.
        const auto until = std::chrono::steady_clock::now() + kOwnerWait;
        while (!g_ending.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (g_ending.exchange(true)) {
        waitForTheEnd();
    }
    std::fprintf(stderr, "The connection to the display \"%s\" was lost: the program ends\n",
                 display_name != nullptr ? display_name : "");
    if (action) {
        std::thread([] {
            std::this_thread::sleep_for(kActionBound);
            std::fputs("Saving after the lost display did not end in time: the program ends without it\n", stderr);
            endNow();
        }).detach();
        try {
            action();
        } catch (...) {
            std::fputs("Saving after the lost display failed\n", stderr);
        }
    }
    endNow();
}

}  // namespace os
}  // namespace lyr
