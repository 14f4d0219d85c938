#pragma once

#include "io/files.h"
#include "log/log.h"
#include "log/target.h"
#include "os/executablepath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace gametesting
{

struct Logged
{
    lyr::log::Priority priority;
    std::string text;
    /// The name a USER line carries in place of "USER"; empty for the others.
    std::string userPriority;
};

// Receives the process log while it lives.
class LogCapture
{
public:
    LogCapture() : m_target(new Target())
    {
        m_target->addRef();
        lyr::log::Log::ref()->addTarget(m_target);
    }
    ~LogCapture()
    {
        lyr::log::Log::ref()->removeTarget(m_target);
        m_target->delRef();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy: the game's threads (loading, transitions) log while a test reads.
    std::vector<Logged> lines() const
    {
        std::lock_guard<std::mutex> lock(m_target->mutex);
        return m_target->lines;
    }
    std::vector<Logged> atLeast(lyr::log::Priority priority) const
    {
        std::vector<Logged> found;
        for (const Logged& line : lines()) {
            if (line.priority >= priority) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    struct Target : lyr::log::Target
    {
        void receive(const lyr::log::Message& m) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back({m.priority(), m.message(), m.userPriority()});
        }
        std::mutex mutex;
        std::vector<Logged> lines;
    };
    Target* m_target;
};

// Reaches a private or protected member from a test: an explicit instantiation of Expose (allowed whatever the
// member's access) stores the member pointer in Exposed<Tag>::member before main runs. The tests use it to set up
// states that the game's later parts build, such as a running level.
//   struct Running { using type = bool GameplayProcess::*; };
//   template struct gametesting::Expose<Running, &GameplayProcess::m_running>;
//   process->*gametesting::Exposed<Running>::member = true;
template <typename Tag>
struct Exposed
{
    static inline typename Tag::type member{};
};

template <typename Tag, typename Tag::type Member>
struct Expose
{
    static inline const bool stored = (Exposed<Tag>::member = Member, true);
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// The temporary file a save of path makes beside it, as an interrupted save leaves it: unique in the place of the six
/// characters the system picks (of another length or kind, a name that is almost the writer's).
inline std::string temporaryFileOf(const std::string& path, const std::string& unique = "Ab12Cd")
{
    const std::string pattern = lyr::temporaryFilePattern(path);
    return pattern.substr(0, pattern.size() - std::string("XXXXXX").size()) + unique;
}

// A folder of its own per test: root/bin is the executable's folder, root/work a working folder.
class TemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("zelt_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "work");
        lyr::os::set_executable_folder((root / "bin").string());
    }
    void TearDown() override
    {
        lyr::os::set_executable_folder("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path bin() const { return root / "bin"; }
    std::filesystem::path work() const { return root / "work"; }

    std::filesystem::path root;
};

} // namespace gametesting
