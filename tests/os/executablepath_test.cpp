/*
 * Checks that the program's own file and folder are found, how a folder is cut from a path, and
 * that the folder can be overridden.
 */
#include "os/executablepath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

TEST(ExecutablePath, FolderOfTheRunningTest)
{
    const std::string file = lyr::os::executable_file();
    ASSERT_FALSE(file.empty());
    // Tied to the test binary's name: renaming the binary breaks this test.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "os_test");
    const std::string folder = lyr::os::executable_folder();
    EXPECT_EQ(folder + "/os_test", file);
    EXPECT_EQ(::access(folder.c_str(), X_OK), 0);
}

TEST(ExecutablePath, FolderOf)
{
    struct Case
    {
        const char* file;
        // A file directly under the root keeps the slash, and a name without one comes back
        // unchanged.
        const char* folder;
    } cases[] = {
        {"/opt/game/bin/zelt", "/opt/game/bin"},
        {"/zelt", "/"},
        {"zelt", "zelt"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(lyr::os::executable_folder_of(c.file), c.folder);
    }
}

TEST(ExecutablePath, Override)
{
    // Taken before the override, to compare with once it is cleared.
    const std::string real = lyr::os::executable_folder();
    lyr::os::set_executable_folder("/tmp/layout/bin");
    EXPECT_EQ(lyr::os::executable_folder(), "/tmp/layout/bin");
    lyr::os::set_executable_folder("");
    EXPECT_EQ(lyr::os::executable_folder(), real);
}

}
