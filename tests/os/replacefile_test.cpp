#include "os/replacefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Following links, a write goes to what the last link names and the links stay; not following them, a link at the
// path is itself replaced by the file and what it names is never touched nor made.
TEST(ReplaceFile, ALinkAtThePathIsFollowedOnlyWhenAsked)
{
    const fs::path dir = fs::temp_directory_path() / ("lyr_replacefile_" + std::to_string(::getpid()));
    const fs::path path = dir / "save.json";
    const fs::path named = dir / "named.json";
    struct Row
    {
        const char* name;
        bool namedExists;
        bool follow;
        /// Holds the text afterwards.
        fs::path holder;
        bool linkStays;
    };
    const Row rows[] = {
        {"a link to a file, followed", true, true, named, true},
        {"a dangling link, followed", false, true, named, true},
        {"a link to a file, not followed", true, false, path, false},
        {"a dangling link, not followed", false, false, path, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (row.namedExists) {
            std::ofstream(named) << "old";
        }
        fs::create_symlink(named, path);
        ASSERT_TRUE(lyr::os::replace_file(path.string(), "new", row.follow));
        EXPECT_EQ(readFile(row.holder), "new");
        EXPECT_EQ(fs::is_symlink(path), row.linkStays);
        if (!row.follow) {
            EXPECT_EQ(fs::exists(named), row.namedExists);
            if (row.namedExists) {
                EXPECT_EQ(readFile(named), "old");
            }
        }
    }
    fs::remove_all(dir);
}

} // namespace
