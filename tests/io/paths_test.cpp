/*
 * Pins down lyr's path helpers with tables of inputs and expected results. All but the file check
 * work on the text alone, so the paths in the tables need not exist. Slash and backslash both
 * separate folders, and much of what the tables fix is which of the two the result uses and what
 * happens to ".." at the top of a path.
 */
#include "io/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace lyr::util;

namespace
{

struct PathCase
{
    const char* input;
    const char* expected;
};

TEST(Paths, IsAbsolutePath)
{
    // A letter with a colon or a leading slash makes a path absolute; a digit before the colon or
    // a leading backslash does not.
    const struct
    {
        const char* path;
        bool absolute;
    } cases[] = {
        {"D:x", true}, {"d:", true}, {"/x", true}, {"/", true},
        {"\\x", false}, {"1:x", false}, {"D", false}, {"", false}, {"a/b", false}, {":x", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isAbsolutePath(c.path), c.absolute);
    }
}

TEST(Paths, Folder)
{
    // A separator at the end is dropped before the last part is cut off, so a/b/ gives a. Doubled
    // separators shrink to one, and a path with no folder part gives an empty string.
    const PathCase cases[] = {
        {"a/b/c.txt", "a/b"}, {"a/b/", "a"},      {"/a/b", "/a"},  {"c.txt", ""},   {"D:\\x\\y.png", "D:\\x"},
        {"a\\b/c", "a"},      {"", ""},           {"/", ""},       {"/a", ""},      {"a//b//c", "a/b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(folder(c.input), c.expected);
    }
}

TEST(Paths, CanonicalizePath)
{
    // A relative path keeps the ".." it cannot resolve, so a/../../b becomes ../b, while the root
    // swallows it. One backslash anywhere turns all separators of the result into backslashes.
    const PathCase cases[] = {
        {"a/./b/../c", "a/c"}, {"../a", "../a"},   {"a/../../b", "../b"}, {"../../a", "../../a"},
        {"/a/../..", "/"},     {"D:\\a\\..\\..", "D:"}, {"D:/a/../..", ""},   {"a//b/", "a/b"},
        {"", ""},              {"/", "/"},         {"./.", ""},           {"/a/./b", "/a/b"},
        {"a/b\\c", "a\\b\\c"}, {"../../x/../y", "../../y"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(canonicalizePath(c.input), c.expected);
    }
}

TEST(Paths, ConcatPaths)
{
    // The joined path is also canonicalized, and the first path decides the separator: D:\g with
    // ../s/f.json gives D:\s\f.json.
    const struct
    {
        const char* first;
        const char* second;
        const char* expected;
    } cases[] = {
        {"x/", "/y", "x/y"},
        {"D:\\g", "../s/f.json", "D:\\s\\f.json"},
        {"x", "", ""},
        {"x\\y", "", "x\\y"},
        {"", "a\\b", "a\\b"},
        {"/opt/bin", "data\\a.json", "/opt/bin/data/a.json"},
        {"/opt/bin", "../scripts/main.js", "/opt/scripts/main.js"},
        {"/", "x", "/x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        EXPECT_EQ(concatPaths(c.first, c.second), c.expected);
    }
    EXPECT_EQ(pathDelimiter(), "/");
}

TEST(Paths, FileExists)
{
    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps parallel test runs from sharing the file.
    const auto file = dir / ("lyr_paths_" + std::to_string(::getpid()));
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    EXPECT_TRUE(fileExists(file.c_str()));
    EXPECT_FALSE(fileExists(dir.c_str())) << "a folder is not a file";
    std::filesystem::remove(file);
    EXPECT_FALSE(fileExists(file.c_str()));
    // A null pointer is answered with false.
    EXPECT_FALSE(fileExists(nullptr));
}

}
