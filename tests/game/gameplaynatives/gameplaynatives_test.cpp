// The gameplay native table: its order, its look-ups and the registration of its rows.
#include "gameplaynativetesting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

using game::gameplaynatives::NativeRow;

TEST(GameplayNativeTable, RowsAreInNumberedOrderWithUniqueNames)
{
    const std::vector<NativeRow>& rows = game::gameplaynatives::nativeTable();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> names;
    int previous = 0;
    for (const NativeRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(row.number, previous);
        EXPECT_GE(row.number, 1);
        EXPECT_LE(row.number, 140);
        EXPECT_TRUE(names.insert(row.name).second);
        EXPECT_NE(row.build, nullptr);
        EXPECT_EQ(game::gameplaynatives::findNative(row.name), &row);
        previous = row.number;
    }
    EXPECT_EQ(game::gameplaynatives::findNative("nonesuch"), nullptr);
}

class GameplayNativeRegistration : public gametesting::GameplayNativeTest
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        game = new Game(&renderer);
        process = game->gameplayProcess();
    }
};

TEST_F(GameplayNativeRegistration, RegistersRangesAndNamedRowsOnly)
{
    using game::gameplaynatives::registerNatives;
    lyr::jsglue::Context* context = game->context();

    // A name that is not in the table registers nothing of the list.
    EXPECT_FALSE(registerNatives(process, context, std::vector<std::string>{"hud_set_visible", "nonesuch"}));
    EXPECT_EQ(text("typeof hud_set_visible"), "undefined");

    EXPECT_TRUE(registerNatives(process, context, std::vector<std::string>{"spawn_boss", "hud_set_visible"}));
    EXPECT_EQ(text("typeof spawn_boss + ' ' + typeof hud_set_visible + ' ' + typeof get_boss_hps"),
              "function function undefined");

    registerNatives(process, context, 99, 101);
    EXPECT_EQ(text("typeof get_boss_hps + ' ' + typeof start_filling_boss_list + ' ' + typeof set_boss_life"),
              "function function undefined");

    // Every row becomes a global function of its name.
    registerNatives(process, context, 1, 140);
    for (const NativeRow& row : game::gameplaynatives::nativeTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(std::string("typeof ") + row.name), "function");
    }
}

} // namespace
