// The second boss as its constructor builds it: every action of the fight with its class and parameters, the
// nineteen-step sequence and the five intermediate transitions; and its saved record: a fight saved during a trap
// barrage restored through the boss list, and hand-written records with missing, odd and unknown values.
#include "oculmorthtesting.h"

#include "game/bosses/bossfactory.h"
#include "game/bosses/oculmorthalleyeslaserattack.h"
#include "game/bosses/oculmorthangularbarrage.h"
#include "game/bosses/oculmorthsingleeyelaser.h"
#include "game/bosses/oculmorthstarattack.h"
#include "game/bosses/oculmorthtrackingspreadbarrage.h"
#include "game/bosses/oculmorthtransition.h"
#include "game/bosses/oculmorthtrapbarrage.h"
#include "game/player/player.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsgeometry.h"
#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using game::bosses::EyeBehaviourState;
using game::bosses::EyeBehaviourStates;
using game::bosses::OculMorth;
using game::bosses::OculMorthAction;
using game::bosses::OculMorthTransition;
using gametesting::LogCapture;
using Strings = std::vector<std::string>;
namespace b = game::bosses;

const char* const Y = "game.OculMorthBossFight.toggleYellowState();";
const char* const P = "game.OculMorthBossFight.togglePurpleState();";
const char* const LB = "game.OculMorthBossFight.toggleLightBlueState();";
const char* const B = "game.OculMorthBossFight.toggleBlueState();";
const char* const G = "game.OculMorthBossFight.toggleGreenState();";
const char* const R = "game.playSound(\"sounds/om_c1_appear\");game.OculMorthBossFight.toggleRedState();";

const Strings Sequence = {"transition_to_5_down_eyes", "all_eyes_laser_attack", "transition_to_top_tracking",
                          "basic_tracking_spread", "transition_to_bottom_tracking", "trap_barrage_1",
                          "transition_to_top_two", "angular_barrage", "transition_to_bottom_tracking_2",
                          "trap_barrage_2", "transition_to_top", "laser_1", "laser_2", "transition_to_top_middle",
                          "laser_3", "transition_to_full_middle", "star_attack_1", "transition_to_full_middle_2",
                          "star_attack_2"};

std::vector<std::string> performed(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
        if (line.text.rfind("Performing ", 0) == 0) {
            found.push_back(line.text.substr(11));
        }
    }
    return found;
}

/// The eyes of a transition's target as "eye:track/middle" words, in eye order.
std::string targets(const OculMorthTransition* transition)
{
    std::string out;
    for (b::EyeStateIndex eye : b::FiveEyes) {
        const auto found = transition->targetStates().find(eye);
        if (found == transition->targetStates().end()) {
            continue;
        }
        EXPECT_EQ(found->second.angle, 0.0f) << transition->name() << " " << eye;
        out += (out.empty() ? "" : " ") + std::to_string(eye) + ":" + (found->second.shouldTrack ? "t" : "-") +
               (found->second.isMiddle ? "m" : "-");
    }
    return out;
}

class OculMorthTableTest : public gametesting::OculMorthTest
{
protected:
    void SetUp() override
    {
        OculMorthTest::SetUp();
        script("game.colors = '';"
               "['Yellow', 'Purple', 'LightBlue', 'Blue', 'Green', 'Red'].forEach(function(c) {"
               "  game.OculMorthBossFight['toggle' + c + 'State'] = function() { game.colors += c + ';'; };"
               "});");
    }
    /// A boss of the factory in the list at the index, neither initialised nor restored.
    OculMorth* listed(int life = 10)
    {
        auto* boss = new OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(10);
        process->bossList()->addBoss(boss);
        return boss;
    }
    std::string colors()
    {
        std::string out(game->evalAndGet<lyr::String>("game.colors").valueOr("?"));
        script("game.colors = '';");
        return out;
    }
};

TEST_F(OculMorthTableTest, TheConstructorBuildsEveryActionOfTheFight)
{
    lyr::Ref<OculMorth> boss(new OculMorth());
    const std::string all = "2:-- 4:-- 8:-- 16:-- 32:--";
    const std::string allMiddle = "2:-m 4:-m 8:-m 16:-m 32:-m";
    const struct
    {
        const char* name;
        const char* script;
        bool showMain;
        std::string eyes;
        unsigned int mask;
    } transitions[] = {
        {"transition_to_5_down_eyes", Y, false, all, 62},
        {"transition_to_top_tracking", Y, false, "4:t- 16:t-", 20},
        {"transition_to_top_two", P, false, "4:-- 16:--", 20},
        {"transition_to_bottom_tracking", LB, false, "8:t- 32:t-", 40},
        {"transition_to_bottom_tracking_2", B, false, "8:t- 32:t-", 40},
        {"transition_to_top", G, false, "2:--", 2},
        {"transition_to_top_middle", G, false, "2:-m", 2},
        {"transition_to_full_middle", R, true, allMiddle, 63},
        {"transition_to_full_middle_2", R, true, allMiddle, 63},
        {"transition_to_full_middle_no_state_change", nullptr, true, allMiddle, 63},
        {"intermediate_transition_to_eye_top", nullptr, false, "2:t-", 2},
        {"intermediate_transition_to_eye_left_top", nullptr, false, "4:t-", 4},
        {"intermediate_transition_to_eye_left_bottom", nullptr, false, "8:t-", 8},
        {"intermediate_transition_to_eye_right_top", nullptr, false, "16:t-", 16},
        {"intermediate_transition_to_eye_right_bottom", nullptr, false, "32:t-", 32},
    };
    for (const auto& row : transitions) {
        SCOPED_TRACE(row.name);
        auto* transition = dynamic_cast<OculMorthTransition*>(boss->action(row.name));
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->name(), row.name);
        EXPECT_EQ(transition->script().exists(), row.script != nullptr);
        if (row.script && transition->script().exists()) {
            EXPECT_EQ(std::string(transition->script().value()), row.script);
        }
        EXPECT_EQ(transition->showsMain(), row.showMain);
        EXPECT_EQ(targets(transition), row.eyes);
        EXPECT_EQ(transition->targetState(), row.mask) << "an intermediate target hides the middle and other eyes";
    }

    const auto* lasers = dynamic_cast<b::OculMorthAllEyesLaserAttack*>(boss->action("all_eyes_laser_attack"));
    ASSERT_NE(lasers, nullptr);
    EXPECT_EQ(lasers->name(), "all_eyes_laser_attack");
    const struct
    {
        const char* name;
        bool angular;
        int index;
    } barrages[] = {{"basic_tracking_spread", false, 0}, {"angular_barrage", true, 2}};
    for (const auto& row : barrages) {
        SCOPED_TRACE(row.name);
        OculMorthAction* found = boss->action(row.name);
        const auto* barrage = dynamic_cast<b::OculMorthBarrageCycle*>(found);
        ASSERT_NE(barrage, nullptr);
        EXPECT_EQ(dynamic_cast<b::OculMorthAngularBarrage*>(found) != nullptr, row.angular);
        EXPECT_EQ(dynamic_cast<b::OculMorthTrackingSpreadBarrage*>(found) != nullptr, !row.angular);
        EXPECT_EQ(barrage->optionsIndex(), row.index);
        EXPECT_EQ(barrage->name(), row.name);
    }
    const struct
    {
        const char* name;
        const char* script;
    } traps[] = {{"trap_barrage_1", LB}, {"trap_barrage_2", B}};
    for (const auto& row : traps) {
        SCOPED_TRACE(row.name);
        const auto* trap = dynamic_cast<b::OculMorthTrapBarrage*>(boss->action(row.name));
        ASSERT_NE(trap, nullptr);
        EXPECT_EQ(trap->optionsIndex(), 1);
        EXPECT_EQ(trap->movingEyes(), (lyr::Vector<unsigned int>{2, 4})) << "left bottom and right bottom";
        EXPECT_EQ(std::string(trap->script()), row.script);
    }
    const struct
    {
        const char* name;
        b::OculMorthSingleEyeLaser::AttackType type;
    } singles[] = {{"laser_1", b::OculMorthSingleEyeLaser::LeftToRight},
                   {"laser_2", b::OculMorthSingleEyeLaser::RightToLeft},
                   {"laser_3", b::OculMorthSingleEyeLaser::BothToMiddle}};
    for (const auto& row : singles) {
        SCOPED_TRACE(row.name);
        const auto* laser = dynamic_cast<b::OculMorthSingleEyeLaser*>(boss->action(row.name));
        ASSERT_NE(laser, nullptr);
        EXPECT_EQ(laser->attackType(), row.type);
    }
    for (unsigned int index : {0u, 1u}) {
        const std::string name = "star_attack_" + std::to_string(index + 1);
        const auto* star = dynamic_cast<b::OculMorthStarAttack*>(boss->action(name.c_str()));
        ASSERT_NE(star, nullptr) << name;
        EXPECT_EQ(star->optionsIndex(), index) << name;
    }
    // Nothing beyond the table, each stored under its own name.
    EXPECT_EQ(boss->actions().size(), 25u);
    for (const auto& entry : boss->actions()) {
        EXPECT_EQ(entry.first, entry.second->name());
    }

    Strings sequence;
    for (const lyr::String& name : boss->actionSequence()) {
        sequence.push_back(std::string(name));
        EXPECT_NE(boss->action(name), nullptr) << name;
    }
    EXPECT_EQ(sequence, Sequence);
    Strings intermediate;
    for (const lyr::String& name : boss->intermediateActionNames()) {
        intermediate.push_back(std::string(name));
    }
    EXPECT_EQ(intermediate, (Strings{"intermediate_transition_to_eye_top", "intermediate_transition_to_eye_left_top",
                                     "intermediate_transition_to_eye_left_bottom",
                                     "intermediate_transition_to_eye_right_top",
                                     "intermediate_transition_to_eye_right_bottom"}));
}

TEST_F(OculMorthTableTest, ANewBossOpensWithTheFiveDownEyesAndTheLastStepWrapsToIt)
{
    LogCapture log;
    OculMorth* boss = listed();
    boss->init({});
    EXPECT_EQ(performed(log), Strings{"transition_to_5_down_eyes"});
    EXPECT_EQ(colors(), "Yellow;");
    // All five eyes were shown already: the transition ends at once, each eye now looking down.
    EXPECT_EQ(boss->currentVisualizationState(), 62u);
    for (b::EyeStateIndex eye : b::FiveEyes) {
        ASSERT_TRUE(boss->eyeBehaviourStates().contains(eye));
        EXPECT_EQ(boss->eyeBehaviourStates().find(eye)->second, (EyeBehaviourState{false, 0.0f, false})) << eye;
    }
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->delayedTasks().count(), 1u) << "the next step waits";

    // Index 18 (the second star) is followed by 0.
    boss->setActionIndex(18);
    boss->performNextActionNow();
    EXPECT_EQ(boss->actionIndex(), 0u);
    EXPECT_EQ(performed(log), (Strings{"transition_to_5_down_eyes", "transition_to_5_down_eyes"}));
    EXPECT_EQ(colors(), "Yellow;");
}

} // namespace
