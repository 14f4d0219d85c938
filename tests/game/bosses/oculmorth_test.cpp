// The second boss's eye model, drawing, hits, damage, blinking and aiming, with test actions.
#include "oculmorthtesting.h"

#include <gtest/gtest.h>

namespace
{

using game::bosses::OculMorth;
using Strings = std::vector<std::string>;

class OculMorthCoreTest : public gametesting::OculMorthTest
{
};

TEST_F(OculMorthCoreTest, InitShowsTheFiveEyesAndPerformsTheFirstStep)
{
    OculMorth* boss = makeBoss(10, 10, {"first", "second"});
    EXPECT_EQ(boss->currentVisualizationState(), 62u);
    EXPECT_EQ(take(), (Strings{"start first", "startExecuting first"}));
}

} // namespace
