#include "os/sdl/closesignals.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace lyr {
namespace os {

namespace {

std::atomic<bool> g_close_requested{false};
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_installed = false;
std::mutex g_install_lock;

void onCloseSignal(int signo)
{
    if (g_close_requested.exchange(true)) {
        // Nobody took the first request: do not swallow the user's second attempt.
        signal(signo, SIG_DFL);
        raise(signo);
    }
}

}  // namespace

void installCloseSignalHandlers()
{
    std::lock_guard<std::mutex> guard(g_install_lock);
    if (g_installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
    g_installed = true;
}

void removeCloseSignalHandlers()
{
    std::lock_guard<std::mutex> guard(g_install_lock);
    if (!g_installed) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_installed = false;
}

bool takeCloseSignal()
{
    return g_close_requested.exchange(false);
}

void raiseCloseSignalFlag()
{
    g_close_requested.store(true);
}

}  // namespace os
}  // namespace lyr
