// Linked into every test program: fails the program's run when code of the project (the program or the project's
// libraries, not a system library such as Mesa, SDL or OpenAL) starts a thread in a program whose tests are not
// labelled "threaded". lyr_label_threaded builds a labelled program with a source that says so, so the program knows
// its label under ctest and run by hand alike. scripts/tsan.sh runs only the labelled programs, so a thread started
// elsewhere would escape ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cxxabi.h>
#include <dlfcn.h>
#include <pthread.h>

namespace lyrtest
{

// The labelled program's generated source defines the one that answers true.
[[gnu::weak]] bool labelledThreaded()
{
    return false;
}

} // namespace lyrtest

namespace
{

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<bool> projectThreadStarted{false};
// The first such thread's code, for the message; written once, before the flag.
char firstStarter[512];

bool systemObject(const void* address, std::string* where)
{
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return true;
    }
    *where = info.dli_fname;
    if (info.dli_sname != nullptr) {
        int status = 0;
        char* readable = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        *where += std::string(", ") + (status == 0 && readable ? readable : info.dli_sname);
        std::free(readable);
    }
    return std::strncmp(info.dli_fname, "/usr/", 5) == 0 || std::strncmp(info.dli_fname, "/lib", 4) == 0;
}

// Whose code the new thread runs: the start routine's object, or, for a thread the standard library starts
// (std::thread, std::async), the object that holds its state's virtual table, which is the caller's.
void note(void* (*start)(void*), void* argument)
{
    std::string where;
    bool system = systemObject(reinterpret_cast<const void*>(start), &where);
    if (system && where.find("libstdc++") != std::string::npos && argument != nullptr) {
        system = systemObject(*static_cast<void* const*>(argument), &where);
    }
    if (system) {
        return;
    }
    static std::atomic<bool> claimed{false};
    if (!claimed.exchange(true)) {
        std::strncpy(firstStarter, where.c_str(), sizeof firstStarter - 1);
        projectThreadStarted.store(true);
    }
}

class LabelCheck : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (projectThreadStarted.load() && !lyrtest::labelledThreaded()) {
            ADD_FAILURE() << "This program starts a thread of the project's code (" << firstStarter
                          << "), but its tests are not labelled threaded: label them with lyr_label_threaded.";
        }
    }
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new LabelCheck);

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument)
{
    static const Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (next == nullptr) {
        return EAGAIN;
    }
    note(start, argument);
    return next(thread, attributes, start, argument);
}
