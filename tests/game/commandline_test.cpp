// The program's options as the game reads them from its arguments.
#include "game/commandline.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Row
{
    const char* name;
    // The list holds only what follows the program path, since the test puts the path in front
    // itself.
    std::vector<const char*> arguments; // after the program path
    bool skipLoader;
    bool loadLevelRequested;
    uint32_t chapter;
    uint32_t level;
    bool useVirtualKeyboard;
};

TEST(CommandLine, OptionsGiveTheFlagsTheChapterAndTheLevel)
{
    // The text after --load is split at dashes, empty pieces are dropped, and exactly two whole
    // numbers must remain: --load-2-5 leaves 2 and 5, while --load2-5-1 leaves three and counts
    // for nothing. A valid form also sets skipLoader, so both flags go true together; a bad one
    // alone leaves the flags false and both numbers at 0. The largest number taken is 2147483647,
    // although the fields are unsigned.
    const Row rows[] = {
        {"no argument", {}, false, false, 0, 0, false},
        {"--load0-0 is the first level", {"--load0-0"}, true, true, 0, 0, false},
        {"--load-first-level", {"--load-first-level"}, true, true, 0, 0, false},
        {"--load2-5", {"--load2-5"}, true, true, 2, 5, false},
        {"--load-2-5: empty pieces dropped", {"--load-2-5"}, true, true, 2, 5, false},
        {"--load2--5: empty pieces dropped", {"--load2--5"}, true, true, 2, 5, false},
        {"--load2: one piece", {"--load2"}, false, false, 0, 0, false},
        {"--load2-5-1: three pieces", {"--load2-5-1"}, false, false, 0, 0, false},
        {"--load+2-5: a sign", {"--load+2-5"}, false, false, 0, 0, false},
        {"--loadA-1: a letter", {"--loadA-1"}, false, false, 0, 0, false},
        {"bare --load", {"--load"}, false, false, 0, 0, false},
        {"--load2-: one piece", {"--load2-"}, false, false, 0, 0, false},
        {"--skip-loader=1 is no option", {"--skip-loader=1"}, false, false, 0, 0, false},
        {"--SKIP-LOADER is no option", {"--SKIP-LOADER"}, false, false, 0, 0, false},
        {"keyboard and skip", {"--use-virtual-keyboard", "--skip-loader"}, true, false, 0, 0, true},
        {"eleven digits are beyond a 32-bit int", {"--load12345678901-1"}, false, false, 0, 0, false},
        {"2147483648 is beyond a 32-bit int", {"--load1-2147483648"}, false, false, 0, 0, false},
        {"2147483647 is the largest", {"--load2147483647-0"}, true, true, 2147483647u, 0, false},
        {"an invalid form leaves the loader on", {"--load2", "--use-virtual-keyboard"}, false, false, 0, 0, true},
        {"a later valid --load wins", {"--load1-3", "--load4", "--load2-5"}, true, true, 2, 5, false},
        {"unknown arguments are ignored", {"play", "--loud", "-skip-loader"}, false, false, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The program path must fill index 0, because options are read from index 1 on; without it
        // the first option of a row would be skipped.
        std::vector<const char*> argv{"/opt/zelt/bin/zelt"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        const game::CommandLineOptions options = game::parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.skipLoader, row.skipLoader);
        EXPECT_EQ(options.loadLevelRequested, row.loadLevelRequested);
        EXPECT_EQ(options.chapter, row.chapter);
        EXPECT_EQ(options.level, row.level);
        EXPECT_EQ(options.useVirtualKeyboard, row.useVirtualKeyboard);
    }
}

TEST(CommandLine, TheProgramPathIsNeverAnOption)
{
    // The first element looks like an option but stands where the path belongs. skipLoader is not
    // compared for this array, because --load1-2 sets it anyway; the one-element array below
    // settles that.
    const char* argv[] = {"--skip-loader", "--load1-2"};
    const game::CommandLineOptions options = game::parseCommandLine(2, argv);
    EXPECT_EQ(options.chapter, 1u);
    EXPECT_EQ(options.level, 2u);

    const char* alone[] = {"--skip-loader"};
    EXPECT_FALSE(game::parseCommandLine(1, alone).skipLoader);
    // A count of 0 comes with a null array here, so the parser must not read argv before looking
    // at the count.
    EXPECT_FALSE(game::parseCommandLine(0, nullptr).skipLoader);
}

} // namespace
