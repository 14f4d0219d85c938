/*
 * Turns SIGINT, SIGTERM and SIGHUP into a request that the program polls. The handler stores the
 * time of the first signal in one atomic word, and takeCloseSignal() swaps that word back to 0,
 * which starts a fresh request. A signal that finds a request at least the grace period old
 * restores the default action and raises itself again. Installing, removing and holding share
 * state under a mutex that the handler never touches, since locking one is not allowed there.
 */
#include "os/sdl/closesignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <mutex>

#include <unistd.h>

namespace lyr {
namespace os {

namespace {

constexpr std::int64_t kDefaultGraceNs = 5'000'000'000;

// When the pending request was made (monotonic nanoseconds, never 0); 0 while none is pending. One word, so that
// handlers running at once on two threads agree on which signal made the request.
std::atomic<std::int64_t> g_requested_at{0};
std::atomic<std::int64_t> g_grace_ns{kDefaultGraceNs};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the signal handler needs a lock-free word");

// The order matters: g_previous[i] keeps the action that was in place for kSignals[i].
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];
bool g_installed = false;
int g_holds = 0;
bool g_remove_pending = false;
std::mutex g_install_lock;

std::int64_t monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    // 0 means that no request is pending, so a clock reading of exactly 0 becomes 1.
    return ns != 0 ? ns : 1;
}

void writeError(const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        // A write interrupted before it wrote anything is tried again; other failures give up, as
        // there is nowhere left to report them.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

std::size_t append(char* buffer, std::size_t length, std::size_t size, const char* text)
{
    while (*text != '\0' && length < size) {
        buffer[length++] = *text++;
    }
    return length;
}

std::size_t appendNumber(char* buffer, std::size_t length, std::size_t size, std::int64_t number)
{
    // Digits come out lowest first and are copied back in reverse: 5003 is stored as 3, 0, 0, 5.
    // Expects a number that is not negative.
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    while (count > 0 && length < size) {
        buffer[length++] = digits[--count];
    }
    return length;
}

// Only async-signal-safe calls here.
void onCloseSignal(int signo)
{
    // The interrupted code may be about to read errno, which the calls below can change.
    const int saved_errno = errno;
    const std::int64_t now = monotonicNow();
    std::int64_t pending = 0;
    // A failed exchange loads the stored time into `pending`. With a request made at 2 s and a
    // grace of 5 s, a signal at 4 s changes nothing and one at 7 s ends the process.
    if (!g_requested_at.compare_exchange_strong(pending, now) && now - pending >= g_grace_ns.load()) {
        // The program has not taken the request for the whole grace period: it is stuck, and the user's
        // further signal ends it.
        char text[160];
        std::size_t length = append(text, 0, sizeof text, "The program has not answered a close signal for ");
        length = appendNumber(text, length, sizeof text, (now - pending) / 1'000'000);
        length = append(text, length, sizeof text, " ms: ending it without saving\n");
        writeError(text, length);
        signal(signo, SIG_DFL);
        // The signal is blocked while its handler runs, so this one takes effect when the handler
        // returns.
        raise(signo);
    }
    errno = saved_errno;
}

// The caller holds g_install_lock and has checked g_installed; otherwise g_previous would hold
// nothing to put back.
void restorePrevious()
{
    for (int i = 0; i < 3; ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_installed = false;
    g_remove_pending = false;
}

}  // namespace

void installCloseSignalHandlers()
{
    std::lock_guard<std::mutex> guard(g_install_lock);
    // Installing again also cancels a removal that was waiting for the last hold.
    g_remove_pending = false;
    if (g_installed) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    // The three close signals do not interrupt one another's handler on a thread.
    sigemptyset(&action.sa_mask);
    for (int signo : kSignals) {
        sigaddset(&action.sa_mask, signo);
    }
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
    if (g_holds > 0) {
        g_remove_pending = true;
        return;
    }
    restorePrevious();
}

void holdCloseSignalHandlers()
{
    std::lock_guard<std::mutex> guard(g_install_lock);
    ++g_holds;
}

void releaseCloseSignalHandlers()
{
    std::lock_guard<std::mutex> guard(g_install_lock);
    if (g_holds == 0) {
        return;
    }
    --g_holds;
    // Without a postponed removal, the last release leaves the handlers in place.
    if (g_holds == 0 && g_remove_pending && g_installed) {
        restorePrevious();
    }
}

bool takeCloseSignal()
{
    return g_requested_at.exchange(0) != 0;
}

void raiseCloseSignalFlag()
{
    std::int64_t none = 0;
    // A request already pending keeps its earlier time, so the grace period is not extended.
    g_requested_at.compare_exchange_strong(none, monotonicNow());
}

std::chrono::milliseconds closeSignalGrace()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(g_grace_ns.load()));
}

void setCloseSignalGrace(std::chrono::milliseconds grace)
{
    g_grace_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(grace).count());
}

}  // namespace os
}  // namespace lyr
