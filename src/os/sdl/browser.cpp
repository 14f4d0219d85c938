/*
 * Hands a web or mail link to xdg-open in a child process. openInBrowser has isOpenableUrl check
 * the scheme and characters, then spawnUrlHandler starts the program without waiting for it.
 * waitForChild collects the exit status, so that no zombie process stays behind.
 */
#include "os/sdl/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <thread>

extern char** environ;

namespace lyr {
namespace os {

bool isOpenableUrl(const char* url)
{
    if (url == nullptr) {
        return false;
    }
    static const char* const schemes[] = {"http://", "https://", "mailto:"};
    bool known = false;
    for (const char* scheme : schemes) {
        if (strncasecmp(url, scheme, strlen(scheme)) == 0 && url[strlen(scheme)] != '\0') {
            known = true;
            break;
        }
    }
    if (!known) {
        return false;
    }
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not count as below 0x20.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F) {
            return false;
        }
    }
    return true;
}

static int waitForChild(pid_t pid)
{
    int status = 0;
    pid_t r;
    do {
        // A signal can interrupt the wait before the child has ended, so EINTR repeats it.
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        return -1;
    }
    // A child killed by a signal has no exit code and gives -1, as a failed start does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int spawnUrlHandler(const char* program, const char* url, bool wait)
{
    if (program == nullptr || url == nullptr) {
        return -1;
    }
    // The URL is passed as one argv entry: no shell ever sees it.
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(url), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    if (wait) {
        return waitForChild(pid);
    }
    // The handler may run as long as the browser does; reap it without blocking the caller.
    std::thread([pid] { waitForChild(pid); }).detach();
    return 0;
}

}  // namespace os

int openInBrowser(const char* url)
{
    if (url == nullptr) {
        return 0;
    }
    if (!os::isOpenableUrl(url)) {
        return 1;
    }
    return os::spawnUrlHandler("xdg-open", url, false) == 0 ? 0 : 1;
}

}  // namespace lyr
