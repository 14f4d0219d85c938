/*
 * Checks which URLs may be opened in the user's browser and how an accepted one reaches the
 * handler program. The plain tests start no handler, since they ask only for the verdict or pass a
 * URL that is turned down. The BrowserStub tests put a directory with a fake xdg-open at the front
 * of PATH, so a lookup by name finds the stub first, and then read back what the stub wrote. Where
 * the call waits for the handler a plain file is enough; where it does not, a FIFO carries the
 * answer.
 */
#include "os/sdl/browser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct UrlCase {
    const char* name;
    const char* url;
    bool openable;
};

TEST(Browser, OnlyWebAndMailUrlsAreOpenable)
{
    const UrlCase cases[] = {
        {"http", "http://example.org/a?b=1&c=2", true},
        {"https upper-case scheme", "HTTPS://example.org", true},
        {"mailto", "mailto:someone@example.org", true},
        {"javascript", "javascript:alert(1)", false},
        {"file", "file:///etc/passwd", false},
        {"bare word", "example.org", false},
        {"option-like", "--help", false},
        {"scheme only", "http://", false},
        {"line feed", "http://a\nb", false},
        {"empty", "", false},
        {"null", nullptr, false},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyr::os::isOpenableUrl(c.url), c.openable);
    }
}

TEST(Browser, NullUrlOpensNothingAndReturnsZero)
{
    // Null counts as nothing to do, so it gives the same 0 as a successful start, unlike a refused
    // URL.
    EXPECT_EQ(lyr::openInBrowser(nullptr), 0);
}

TEST(Browser, RefusedUrlReturnsNonZero)
{
    EXPECT_NE(lyr::openInBrowser("javascript:alert(1)"), 0);
}

// A stub handler on PATH records its arguments, one per line, and reports how many it got.
class BrowserStub : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("lyr_browser_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        m_out = m_dir / "args.txt";
        // The quoted "$@" keeps each argument whole, so a URL split on its way would show up as
        // extra lines and a larger exit code.
        writeStub("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + m_out.string() + "'; done\nexit $#\n");
        const char* path = std::getenv("PATH");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        m_old_path = path ? path : "";
        setenv("PATH", (m_dir.string() + ":" + m_old_path).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_old_path.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    void writeStub(const std::string& body) const
    {
        const auto stub = m_dir / "xdg-open";
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is run. Opening it also truncates, which lets a test
        // replace the stub made in SetUp.
        std::ofstream(stub) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    }
    std::string recorded() const
    {
        std::ifstream in(m_out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_out;
    std::string m_old_path;
};

TEST_F(BrowserStub, UrlWithShellCharactersArrivesAsOneArgument)
{
    // A shell given this text unquoted would cut it at & and ; and run the touch command.
    const char* url = "http://example.org/?q=a&b\"c$(touch x);d";
    EXPECT_EQ(lyr::os::spawnUrlHandler("xdg-open", url, true), 1);  // exit code = argument count
    EXPECT_EQ(recorded(), std::string(url) + "\n");
}

// openInBrowser does not wait for the handler: the stub reports through a FIFO the test waits on.
TEST_F(BrowserStub, OpenInBrowserHandsTheUrlToXdgOpenAsOneArgument)
{
    const auto fifo = m_dir / "args.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeStub("printf '%s|%s\\n' \"$#\" \"$1\" > '" + fifo.string() + "'\n");
    // The read end is opened before the handler starts. Without O_NONBLOCK this open would wait
    // for a writer that does not exist yet.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const char* url = "https://example.org/?q=a&b\"c d";
    ASSERT_EQ(lyr::openInBrowser(url), 0);
    std::string got;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Waits up to 10000 ms for each event, so a handler that fails to start ends in a failed
        // comparison instead of a hang.
        if (poll(&p, 1, 10000) <= 0) {
            break;  // the handler never wrote
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // the handler closed its end
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    EXPECT_EQ(got, std::string("1|") + url + "\n");
}

TEST_F(BrowserStub, MissingHandlerIsReported)
{
    // A process exit code lies between 0 and 255, so -1 cannot be mistaken for one.
    EXPECT_EQ(lyr::os::spawnUrlHandler("lyr-no-such-url-handler", "http://example.org", true), -1);
}

}  // namespace
