#pragma once

#include "plugins/jsglue/context.h"

#include "jsgluetesting.h"

#include "os/executablepath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

namespace jsgluetesting
{

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives a bare engine context the engine API and the built-in library; fails the test on a CRITICAL line. Call it
// with ASSERT_NO_FATAL_FAILURE.
inline void initializeChecked(lyr::jsglue::Context& context)
{
    ScopedLogCapture log;
    context.initialize();
    for (const auto& line : log->lines) {
        EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
    }
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A game folder tree: root/bin is the executable's folder, root the only tree scripts may reach.
class GameFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("lyr_jsapi_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        lyr::os::set_executable_folder((root / "bin").string());
        lyr::jsglue::Context::setFileRoot(root.string());
    }
    void TearDown() override
    {
        lyr::jsglue::Context::setFileRoot("");
        lyr::os::set_executable_folder("");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

// A script and what console.dump gives for it (or the first line of its error).
struct DumpCase
{
    std::string code;
    std::string expected;
};

// A full engine context in a game folder tree.
class Library : public GameFolder
{
protected:
    void SetUp() override
    {
        GameFolder::SetUp();
        // Adapters made by scripts hold references on the context: this one is never theirs to delete.
        context.addRef();
        ASSERT_NO_FATAL_FAILURE(initializeChecked(context));
    }
    std::string dump(const std::string& code, bool* ok = nullptr)
    {
        lyr::String error, result;
        const bool done = context.evalAndDumpToString(code, error, result);
        if (ok) {
            *ok = done;
        }
        return done ? std::string(result) : firstLine(error);
    }
    // Each case in order, in the same context; the stack is left empty.
    void check(std::initializer_list<DumpCase> cases)
    {
        for (const DumpCase& c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(dump(c.code), c.expected);
            EXPECT_EQ(context.getTop(), 0);
        }
    }
    lyr::jsglue::Context context{true};
};

} // namespace jsgluetesting
