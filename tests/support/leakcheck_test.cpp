// The leak check at exit scans a thread whose run-time-loaded module's thread-local block starts 16 bytes into a
// page. GCC's ASan runtime takes such a block for glibc 2.19's layout and reads its bounds from the 16 bytes before
// it, which are its own allocator's chunk header: the check then scans a range that is not memory and its tracer
// crashes ("Tracer caught signal 11"), whichever program it is. The test environment turns that guess off
// (intercept_tls_get_addr=0); the block stays reachable through glibc's own table of the thread's blocks. This
// program exits with 0 only when the check runs through.
#include "tests/support/buildpaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>

namespace
{

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kGuessedOffset = 16;
constexpr int kTries = 20;
constexpr int kAllocationsPerTry = 2000;
// Blocks of the module's size each thread allocates before its own; kept reachable for the check at exit.
void* g_kept[kTries][kAllocationsPerTry];

} // namespace

TEST(LeakCheckAtExit, ScansAThreadWhoseDynamicThreadLocalBlockStartsSixteenBytesIntoAPage)
{
    void* module = dlopen(lyrtest::paths::dynamicTlsModule, RTLD_NOW);
    ASSERT_NE(nullptr, module) << dlerror();
    auto blockOfThisThread = reinterpret_cast<void* (*)()>(dlsym(module, "lyrtest_dynamic_tls_block"));
    ASSERT_NE(nullptr, blockOfThisThread);

    // A new thread's allocations of one size follow each other at a fixed step: allocate until the next one would
    // start 16 bytes into a page, and let glibc allocate the thread's block there. The thread then waits for the
    // process to end, so that the check at exit scans it.
    bool placed = false;
    for (int attempt = 0; attempt < kTries && !placed; ++attempt) {
        std::promise<bool> result;
        std::thread([&, attempt] {
            std::uintptr_t previous = 0;
            for (int i = 0; i < kAllocationsPerTry; ++i) {
                g_kept[attempt][i] = std::malloc(24);
                const auto address = reinterpret_cast<std::uintptr_t>(g_kept[attempt][i]);
                const std::uintptr_t step = address - previous;
                previous = address;
                if (i > 0 && step < kPage && (address + step) % kPage == kGuessedOffset) {
                    break;
                }
            }
            result.set_value(reinterpret_cast<std::uintptr_t>(blockOfThisThread()) % kPage == kGuessedOffset);
            for (;;) {
                pause();
            }
        }).detach();
        placed = result.get_future().get();
    }
    ASSERT_TRUE(placed) << "no thread's block could be placed 16 bytes into a page";
}
