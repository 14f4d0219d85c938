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
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bullettypesettings.h"
#include "game/player/player.h"
#include "sfx/circulatespanningsprite.h"
#include "sfx/movinghieroglyphs.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsgeometry.h"
#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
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

// The script text expected from each transition or trap barrage. Only the red one does more than
// switch the colour: it plays a sound first. The fixture below replaces the switching functions,
// so running one of these texts leaves the colour's name in a list.
const char* const Y = "game.OculMorthBossFight.toggleYellowState();";
const char* const P = "game.OculMorthBossFight.togglePurpleState();";
const char* const LB = "game.OculMorthBossFight.toggleLightBlueState();";
const char* const B = "game.OculMorthBossFight.toggleBlueState();";
const char* const G = "game.OculMorthBossFight.toggleGreenState();";
const char* const R = "game.playSound(\"sounds/om_c1_appear\");game.OculMorthBossFight.toggleRedState();";

// The position in this list is the boss's action index: 0 is the opening transition, 5 the first
// trap barrage and 18 the second star attack. Tests that set an action index rely on these
// positions.
const Strings Sequence = {"transition_to_5_down_eyes", "all_eyes_laser_attack", "transition_to_top_tracking",
                          "basic_tracking_spread", "transition_to_bottom_tracking", "trap_barrage_1",
                          "transition_to_top_two", "angular_barrage", "transition_to_bottom_tracking_2",
                          "trap_barrage_2", "transition_to_top", "laser_1", "laser_2", "transition_to_top_middle",
                          "laser_3", "transition_to_full_middle", "star_attack_1", "transition_to_full_middle_2",
                          "star_attack_2"};

// Returns the names in the order they were logged, from the moment the capture was made. Reading
// does not empty the log, so a later call returns the earlier names again, followed by the new
// ones.
std::vector<std::string> performed(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const auto& line : log.lines()) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a test for the prefix. The prefix has 11 characters, the space included, and the rest is
        // the action's name.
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
        // An eye without a target is left out of the text. That is how a transition for two eyes
        // gives only two words, such as "4:t- 16:t-" for two tracking eyes that are not in the
        // middle look.
        if (found == transition->targetStates().end()) {
            continue;
        }
        // The angle is checked here because the words do not show it: every target of every
        // transition starts at 0.
        EXPECT_EQ(found->second.angle, 0.0f) << transition->name() << " " << eye;
        out += (out.empty() ? "" : " ") + std::to_string(eye) + ":" + (found->second.shouldTrack ? "t" : "-") +
               (found->second.isMiddle ? "m" : "-");
    }
    return out;
}

// Runs the boss with script functions that record which colour was asked for, so a test can tell
// whether an action's script was evaluated, how often and in what order.
class OculMorthTableTest : public gametesting::OculMorthTest
{
protected:
    void SetUp() override
    {
        OculMorthTest::SetUp();
        // This has to follow the base setup, because it writes into an object of the running
        // game's scripts. The inner function gets its own c for each colour, so each replacement
        // adds its own name.
        script("game.colors = '';"
               "['Yellow', 'Purple', 'LightBlue', 'Blue', 'Green', 'Red'].forEach(function(c) {"
               "  game.OculMorthBossFight['toggle' + c + 'State'] = function() { game.colors += c + ';'; };"
               "});");
    }
    /// A boss of the factory in the list at the index, neither initialised nor restored.
    OculMorth* listed(int life = 10)
    {
        // The boss gets its process and its life before it joins the list. The test decides
        // afterwards whether to call init for a new fight or deserialize for a saved one.
        auto* boss = new OculMorth();
        boss->setGameplayProcess(process);
        boss->setLife(life);
        boss->setMaxLife(10);
        process->bossList()->addBoss(boss);
        return boss;
    }
    std::string colors()
    {
        // A failed evaluation gives "?", which no test expects, so it cannot pass for an empty
        // list of colours.
        std::string out(game->evalAndGet<lyr::String>("game.colors").valueOr("?"));
        // Emptied after each reading, so a test sees only the colours asked for since its last
        // call.
        script("game.colors = '';");
        return out;
    }
};

// The boss is only constructed, with no process and no list, so all of this is settled by the
// constructor alone.
TEST_F(OculMorthTableTest, TheConstructorBuildsEveryActionOfTheFight)
{
    lyr::Ref<OculMorth> boss(new OculMorth());
    // The eyes are named by bits: 2, 4, 8, 16 and 32, from the top eye to the right bottom one.
    // Together they make 62, and with bit 1 for the middle sprite 63.
    const std::string all = "2:-- 4:-- 8:-- 16:-- 32:--";
    const std::string allMiddle = "2:-m 4:-m 8:-m 16:-m 32:-m";
    // The mask is the sum of the listed eyes, plus 1 where the middle is shown: 4 and 16 give 20,
    // 8 and 32 give 40. A null script means that the transition must have none.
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
        // The cast gives null both for an unknown name and for an action of another class, so the
        // one check that follows covers both.
        auto* transition = dynamic_cast<OculMorthTransition*>(boss->action(row.name));
        ASSERT_NE(transition, nullptr);
        EXPECT_EQ(transition->name(), row.name);
        EXPECT_EQ(transition->script().exists(), row.script != nullptr);
        // The text is read only when both sides have one. A script present on one side only has
        // already been reported by the check before.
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
        // Each barrage reads the option record at its index. These two use 0 and 2; record 1
        // belongs to the trap barrages.
        int index;
    } barrages[] = {{"basic_tracking_spread", false, 0}, {"angular_barrage", true, 2}};
    for (const auto& row : barrages) {
        SCOPED_TRACE(row.name);
        OculMorthAction* found = boss->action(row.name);
        const auto* barrage = dynamic_cast<b::OculMorthBarrageCycle*>(found);
        ASSERT_NE(barrage, nullptr);
        // Both share the cycle class, so that cast alone would not tell them apart. Each must also
        // be of its own class and not of the other's.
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
        // Both traps read the same record, so a change to record 1 alters the two of them. They
        // differ here only in name and script.
        EXPECT_EQ(trap->optionsIndex(), 1);
        // These are positions in the list of five eyes, not bits. Position 2 is the eye with bit 8
        // and position 4 the one with bit 32, the same two eyes that the transitions to the bottom
        // show.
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
    // The name counts from 1 and the option index from 0, so star_attack_1 reads record 0.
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
        // A sequence name without an action would fail only when the fight reached it, so each one
        // is looked up here. Of the 25 actions 19 are in the sequence; the others are the five
        // intermediate transitions and the one without a state change.
        EXPECT_NE(boss->action(name), nullptr) << name;
    }
    EXPECT_EQ(sequence, Sequence);
    Strings intermediate;
    for (const lyr::String& name : boss->intermediateActionNames()) {
        intermediate.push_back(std::string(name));
    }
    // The order is checked as well: top, left top, left bottom, right top, right bottom, which is
    // the order of the eye bits.
    EXPECT_EQ(intermediate, (Strings{"intermediate_transition_to_eye_top", "intermediate_transition_to_eye_left_top",
                                     "intermediate_transition_to_eye_left_bottom",
                                     "intermediate_transition_to_eye_right_top",
                                     "intermediate_transition_to_eye_right_bottom"}));
}

// Follows the step index at both ends: a new fight performs step 0, and asking for the next action
// after the last step performs step 0 again.
TEST_F(OculMorthTableTest, ANewBossOpensWithTheFiveDownEyesAndTheLastStepWrapsToIt)
{
    LogCapture log;
    OculMorth* boss = listed();
    // The action index was not set on this boss, so init performs the first step of the sequence
    // at once and logs it.
    boss->init({});
    EXPECT_EQ(performed(log), Strings{"transition_to_5_down_eyes"});
    // One colour only, so the transition evaluated its script a single time. Reading it also
    // empties the list for the check at the end.
    EXPECT_EQ(colors(), "Yellow;");
    // All five eyes were shown already: the transition ends at once, each eye now looking down.
    EXPECT_EQ(boss->currentVisualizationState(), 62u);
    for (b::EyeStateIndex eye : b::FiveEyes) {
        ASSERT_TRUE(boss->eyeBehaviourStates().contains(eye));
        // The expected state is: not tracking, angle 0, not in the middle look. It is written for
        // all five eyes even though none of them had to change its visibility.
        EXPECT_EQ(boss->eyeBehaviourStates().find(eye)->second, (EyeBehaviourState{false, 0.0f, false})) << eye;
    }
    // No action is running although the first one was performed, because it ended within the call
    // to init.
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->delayedTasks().count(), 1u) << "the next step waits";

    // Index 18 (the second star) is followed by 0.
    boss->setActionIndex(18);
    // The call moves the index on before it performs: 18 would become 19, which is the length of
    // the sequence, so it turns to 0.
    boss->performNextActionNow();
    EXPECT_EQ(boss->actionIndex(), 0u);
    // The log still holds the opening from init, so the name appears twice, while the colours were
    // emptied in between and show one entry.
    EXPECT_EQ(performed(log), (Strings{"transition_to_5_down_eyes", "transition_to_5_down_eyes"}));
    EXPECT_EQ(colors(), "Yellow;");
}

/// A bare JSON text of the value at the key.
std::string at(const picojson::value& value, const char* key)
{
    const picojson::value* found = picojson::get_property(value, key);
    return found ? found->serialize() : "<missing>";
}

// Sets up what the saved record reaches outside the boss: eye instances with start times, looks
// whose frames differ in size, and a backdrop node with a colour and two move vectors.
class OculMorthSavedStateTest : public OculMorthTableTest
{
protected:
    void SetUp() override
    {
        OculMorthTableTest::SetUp();
        // All the eye instances share this one looped animation. They differ only in their start
        // times, which is the part that the record saves.
        auto* bob = new lyr::animations::Rotate();
        bob->setMinAngle(0);
        bob->setMaxAngle(1);
        bob->setTime(2000);
        bob->setLooped(true);
        looped.reset(bob);
        for (lyr::animations::Instance* instance : statics()->eyeInstances()) {
            instance->setAnimation(looped.get());
        }
        // The middle look's last frames apart from the angles' (30 x 10 and 50 x 12).
        game::bosses::EyeStateOptions middle = look(0, 200, "look/middle");
        // Only the last appearing frames get a size of their own, 70 x 14 for the eye and 80 x 16
        // for the underlay. A restored eye showing that size therefore used the middle look and
        // its last frame.
        middle.eyeAppearTextures.back() = frameOf("look/middle_last_eye", 70, 14);
        middle.underlayAppearTextures.back() = frameOf("look/middle_last_underlay", 80, 16);
        statics()->setMiddleEyeStateOptions(middle);
        // The node keeps its move vectors in these.
        node()->setSkyCirculation(lyr::makeRef<sfx::CirculateSpanningSprite>().get());
        node()->setMovingHieroglyphs(lyr::makeRef<sfx::MovingHieroglyphs>().get());
    }
    sfx::Vesk2BossBKNode* node() const { return process->vesk2BossBKNode(); }
    std::vector<double> startTimes() const
    {
        std::vector<double> times;
        for (lyr::animations::Instance* instance : statics()->eyeInstances()) {
            times.push_back(instance->startTime());
        }
        return times;
    }
    void setStartTimes(double time) const
    {
        for (lyr::animations::Instance* instance : statics()->eyeInstances()) {
            instance->setStartTime(time);
        }
    }
    // The argument is the eye's position from 0 to 4, while the records use bits: 0 is the top eye
    // with bit 2, 2 the left bottom with bit 8, and 4 the right bottom with bit 32.
    lyr::Sprite2D* eye(unsigned int s) const { return statics()->eyes()[s]; }
    lyr::Sprite2D* underlay(unsigned int s) const { return statics()->eyeUnderlays()[s]; }

    // Held by the fixture too, so the animation lasts for the whole test whatever happens to the
    // instances.
    lyr::Ref<lyr::animations::Animation> looped;
};

// A full round trip: the fight is brought into a state where nearly every saved value differs from
// its default, saved through the list, disturbed, loaded into a new boss, saved again and compared
// with the first record.
TEST_F(OculMorthSavedStateTest, AFightSavedDuringATrapBarrageComesBackWhole)
{
    game::bosses::TrackingSpreadBarrageAttackOptions trap;
    trap.waveInterval = 100;
    trap.waveCount = 3;
    trap.cycleDelay = 200;
    trap.bullets = b::BulletAttackOptions{0.0, "orb", 100, 1};
    trap.lastWaveBullets = b::BulletAttackOptions{0.0, "orb", 100, 1};
    trap.damageThreshold = 3;
    // Stored under index 1 because that is the record both trap barrages read.
    statics()->setTrackingSpreadBarrageOptions(1, trap);
    *statics()->trapBarrageOptions() = b::TrapBarrageOptions{100, 50, 500};
    process->bulletRegistry()->addBulletType("orb", new game::bullets::BulletTypeSettings());
    // The barrage needs a player to aim at. The sprite belongs to this test, so the player is told
    // to forget it at the end.
    lyr::Ref<lyr::Sprite2D> player(new lyr::Sprite2D());
    player->setArea(lyr::Rect2D(390, 40, 410, 60));
    game->player()->init(player.get(), true);
    for (size_t i = 0; i < statics()->eyeInstances().size(); ++i) {
        // Each eye gets its own start time, 100 to 500, so the saved list also shows that the
        // order of the eyes is kept.
        statics()->eyeInstances()[i]->setStartTime(100.0 * double(i + 1));
    }

    OculMorth* boss = listed(8);
    // The index is set before init, so the fight opens with step 5, the first trap barrage, and
    // not with the opening transition.
    boss->setActionIndex(5);
    boss->init({});
    ASSERT_NE(boss->currentAction(), nullptr);
    ASSERT_EQ(boss->currentAction()->name(), "trap_barrage_1");
    // The trap evaluates its own script although no transition ran before it. Reading the colour
    // here also empties the list, which the checks after the load depend on.
    EXPECT_EQ(colors(), "LightBlue;");
    // The trap is stopped in mid-course, at 250. The same number has to turn up as the time in the
    // action's own record.
    clock.advance(250);
    frame();
    boss->setDamageTakenBetweenActions(2);
    // An angle of 0.25 can be held exactly as a float, so it appears in the record as 0.25 without
    // rounding digits.
    boss->eyeBehaviourStates().insert(b::ESI_Top, EyeBehaviourState{false, 0.25f, true});
    // A copy, because the boss it comes from is replaced by the load further down and cannot be
    // asked any more.
    const EyeBehaviourStates states = boss->eyeBehaviourStates();
    node()->setColorImmediately(lyr::AColor(10, 20, 30, 40));
    node()->setSkyMoveVector(lyr::Point2D(0, -1));
    node()->setHieroglyphsMoveVector(lyr::Point2D(-1, 0));

    const picojson::value saved = process->bossList()->serialize();
    ASSERT_TRUE(saved.is<picojson::array>());
    const picojson::value record = saved.get(0);
    std::set<std::string> keys;
    for (const auto& entry : record.get<picojson::object>()) {
        keys.insert(entry.first);
    }
    // The whole set of keys is compared, so a key that is added or dropped fails here. That makes
    // a change to the saved format show up at once.
    EXPECT_EQ(keys, (std::set<std::string>{"life", "max_life", "on_death", "is_invincible", "invincibility_time",
                                           "instance_times", "current_state", "target_state", "is_changing_state",
                                           "execution_delay", "action_index", "damage_taken_between_actions",
                                           "background_color", "sky_vector", "hieroglyph_vector", "current_action",
                                           "intermediate_action", "behaviour_states", "name"}));
    EXPECT_EQ(at(record, "name"), "\"OculMorth\"");
    EXPECT_EQ(at(record, "life"), "8");
    EXPECT_EQ(at(record, "instance_times"), "[100,200,300,400,500]");
    EXPECT_EQ(at(record, "execution_delay"), "500");
    EXPECT_EQ(at(record, "action_index"), "5");
    EXPECT_EQ(at(record, "damage_taken_between_actions"), "2");
    // The keys of a picojson object are written in sorted order, so the text is stable: a comes
    // first although the colour was given as red, green, blue, alpha.
    EXPECT_EQ(at(record, "background_color"), R"({"a":40,"b":30,"g":20,"r":10})");
    EXPECT_EQ(at(record, "sky_vector"), R"({"x":0,"y":-1})");
    EXPECT_EQ(at(record, "hieroglyph_vector"), R"({"x":-1,"y":0})");
    EXPECT_EQ(at(record, "intermediate_action"), "null");
    const picojson::value current = record.get("current_action");
    EXPECT_EQ(at(current, "name"), "\"trap_barrage_1\"");
    EXPECT_EQ(at(current, "time"), "250") << "the trap's own record";
    // The states are keyed by the eye's bit written as text, so "2" is the top eye.
    EXPECT_EQ(at(record.get("behaviour_states"), "2"), R"({"angle":0.25,"is_middle":true,"should_track":false})");

    // The game closes: everything the restore sets is put elsewhere first.
    node()->setColorImmediately(lyr::AColor(255, 255, 255, 0));
    node()->setSkyMoveVector(lyr::Point2D(1, 0));
    node()->setHieroglyphsMoveVector(lyr::Point2D(1, 0));
    setStartTimes(0);
    process->bossList()->deserialize(saved, process->bossFactory(), process, lyr::Size2D(800, 600));
    // One boss and not two: loading replaces what was in the list. The earlier boss pointer must
    // not be used from here on.
    ASSERT_EQ(process->bossList()->bosses().size(), 1u);
    auto* restored = dynamic_cast<OculMorth*>(process->bossList()->bosses()[0]);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored->currentAction(), nullptr);
    // The action is an object of the new boss, found by the saved name in its own table, and not
    // the one that was running before.
    EXPECT_EQ(restored->currentAction(), restored->action("trap_barrage_1"));
    EXPECT_EQ(restored->intermediateAction(), nullptr);
    EXPECT_EQ(colors(), "") << "loaded, not executing";
    EXPECT_EQ(node()->color(), lyr::AColor(10, 20, 30, 40));
    EXPECT_EQ(node()->skyMoveVector(), lyr::Point2D(0, -1));
    EXPECT_EQ(node()->hieroglyphsMoveVector(), lyr::Point2D(-1, 0));
    EXPECT_EQ(startTimes(), (std::vector<double>{100, 200, 300, 400, 500}));
    EXPECT_EQ(restored->eyeBehaviourStates().size(), states.size());
    for (const auto& entry : states) {
        ASSERT_TRUE(restored->eyeBehaviourStates().contains(entry.first)) << entry.first;
        const EyeBehaviourState& state = restored->eyeBehaviourStates().find(entry.first)->second;
        EXPECT_EQ(state.shouldTrack, entry.second.shouldTrack) << entry.first;
        EXPECT_EQ(state.isMiddle, entry.second.isMiddle) << entry.first;
        // These two eyes are moved by the trap, which sets their angles again when it is loaded.
        // Their other values still have to match the saved ones.
        if (entry.first != b::ESI_LeftBottom && entry.first != b::ESI_RightBottom) {
            EXPECT_EQ(state.angle, entry.second.angle) << entry.first;
        }
    }
    // The list finds the boss by any of its bodies, the middle one as well as that of a single
    // eye. After a load this has to lead to the new boss.
    EXPECT_EQ(process->bossList()->getByBody(statics()->mainBody()), restored);
    EXPECT_EQ(process->bossList()->getByBody(statics()->eyeBodies()[2]), restored);
    picojson::value again = restored->serialize();
    // The boss does not write its own type name; the list adds it to the record. It is put in here
    // so that both records have the same keys.
    picojson::insert(again, "name", picojson::value("OculMorth"));
    // The loaded trap aims its two moving eyes for its saved moment: their angles are its own.
    picojson::value expected = record;
    // The angle is taken out of both records for the eyes with bits 8 and 32. Everything else,
    // with the trap's own progress, is still compared as text.
    for (picojson::value* states : {&again, &expected}) {
        for (const char* moving : {"8", "32"}) {
            (*states).get<picojson::object>()["behaviour_states"].get<picojson::object>()[moving]
                .get<picojson::object>()
                .erase("angle");
        }
    }
    EXPECT_EQ(again.serialize(), expected.serialize());

    // Restored without a process (nothing to reach), the record still reads without a fault.
    lyr::Ref<OculMorth> alone(new OculMorth());
    // With a null process the plain values are still taken over, such as the step index 5 and the
    // life 8.
    alone->deserialize(record, nullptr, lyr::Size2D(800, 600));
    EXPECT_EQ(alone->actionIndex(), 5u);
    EXPECT_EQ(alone->life(), 8);

    // The battle start continues the trap, its backdrop script evaluated again.
    restored->start();
    // This is the first colour since the load, so the script is evaluated at the start of the
    // battle and not while loading.
    EXPECT_EQ(colors(), "LightBlue;");
    EXPECT_EQ(restored->currentAction(), restored->action("trap_barrage_1"));
    // The player's sprite goes with this test, so the player lets go of it first.
    game->player()->init(nullptr, true);
}

// Every row loads one record into a new boss. A value that is absent or of the wrong type must not
// stop the load; the rows state what is left in its place.
TEST_F(OculMorthSavedStateTest, MissingOddAndUnknownValuesTakeTheirDefaults)
{
    const EyeBehaviourState ahead{false, 0.0f, true};
    const struct Row
    {
        const char* name;
        const char* record;
        // Runs right after the load and before the battle starts, so it sees what the record alone
        // has set.
        std::function<void(OculMorth*)> check;
        /// Calls start and checks what the battle start performs.
        const char* performedAtStart = nullptr;
        /// The boss holds a state for the top eye before the restore.
        bool preset = false;
        // Only looked at in rows that also name an action performed at the start.
        std::function<void(OculMorth*)> afterStart = nullptr;
    } rows[] = {
        {"no behaviour states: none, so no eye tracks", R"({"current_state": 62, "execution_delay": 250})",
         [](OculMorth* boss) {
             EXPECT_TRUE(boss->eyeBehaviourStates().empty());
             EXPECT_EQ(boss->executionDelay(), 250);
         }},
        {"states past six bits", R"({"current_state": 127, "target_state": 255, "is_changing_state": 1})",
         [this](OculMorth* boss) {
             // Six bits are kept: 127 loses bit 64 and becomes 63, and 255 becomes 63 as well. The
             // number 1 for the changing flag is read as true.
             EXPECT_EQ(boss->currentVisualizationState(), 63u);
             EXPECT_EQ(boss->targetVisualizationState(), 63u);
             EXPECT_TRUE(boss->isChangingVisualizationState());
             EXPECT_TRUE(statics()->mainSprite()->visible());
             EXPECT_TRUE(eye(4)->visible());
         }},
        {"eye states read leniently, other keys dropped",
         R"({"current_state": 0, "behaviour_states": {"8": {"should_track": 1, "angle": "x"},)"
         R"( "2": {"should_track": 0, "is_middle": true}, "32": {"angle": -1.5}, "3": {"should_track": true},)"
         R"( "64": {}, "x": {}, "16": 5}})",
         [this](OculMorth* boss) {
             const EyeBehaviourStates& states = boss->eyeBehaviourStates();
             // Seven keys go in and three stay. The key 3 is not the bit of one eye, 64 is past
             // the last one, x is no number, and the entry for 16 is not an object.
             ASSERT_EQ(states.size(), 3u);
             // The number 1 counts as true, the text in place of the angle gives 0, and the absent
             // middle flag gives false.
             EXPECT_EQ(states.find(b::ESI_LeftBottom)->second, (EyeBehaviourState{true, 0.0f, false}));
             EXPECT_EQ(states.find(b::ESI_Top)->second, (EyeBehaviourState{false, 0.0f, true}));
             EXPECT_EQ(states.find(b::ESI_RightBottom)->second, (EyeBehaviourState{false, -1.5f, false}));
             // Each eye with a state takes its look's last appearing frames; the others stay as they were.
             EXPECT_EQ(eye(0)->size(), lyr::Size2D(70, 14)) << "the middle look";
             EXPECT_EQ(underlay(0)->size(), lyr::Size2D(80, 16));
             EXPECT_FALSE(eye(0)->flipX());
             EXPECT_EQ(eye(2)->size(), lyr::Size2D(30, 10)) << "the nearest angle's look";
             EXPECT_EQ(eye(4)->size(), lyr::Size2D(30, 10));
             EXPECT_TRUE(eye(4)->flipX()) << "a negative angle mirrors";
             EXPECT_TRUE(underlay(4)->flipX());
             // This is the left top eye, for which the record has no state, so it keeps the size
             // it had before.
             EXPECT_EQ(eye(1)->size(), lyr::Size2D(40, 40));
             EXPECT_FALSE(eye(0)->visible()) << "visibility follows the state only";
         }},
        {"between actions: the saved step again at the battle start",
         R"({"current_state": 62, "action_index": 2, "current_action": null})",
         [](OculMorth* boss) { EXPECT_EQ(boss->currentAction(), nullptr); }, "transition_to_top_tracking"},
        {"an index at the sequence's end", R"({"current_state": 0, "action_index": 19})",
         [](OculMorth* boss) { EXPECT_EQ(boss->actionIndex(), 19u); }, "transition_to_5_down_eyes"},
        {"short instance times", R"({"instance_times": [700, "x", 900]})",
         [this](OculMorth*) { EXPECT_EQ(startTimes(), (std::vector<double>{700, 5, 900, 5, 5})); }},
        {"long instance times", R"({"instance_times": [1, 2, 3, 4, 5, 6, 7]})",
         [this](OculMorth*) { EXPECT_EQ(startTimes(), (std::vector<double>{1, 2, 3, 4, 5})); }},
        {"not an object", "[1, 2]",
         [this, ahead](OculMorth* boss) {
             EXPECT_EQ(boss->currentAction(), nullptr);
             EXPECT_EQ(boss->executionDelay(), 0);
             EXPECT_EQ(boss->currentVisualizationState(), 0u);
             // The loop gave the node another colour before the load, so this value was written by
             // the load. The start times checked below were left alone instead.
             EXPECT_EQ(node()->color(), lyr::AColor(255, 255, 255, 0));
             EXPECT_EQ(node()->skyMoveVector(), lyr::Point2D(1, 0));
             EXPECT_EQ(node()->hieroglyphsMoveVector(), lyr::Point2D(1, 0));
             EXPECT_EQ(startTimes(), (std::vector<double>{5, 5, 5, 5, 5}));
             ASSERT_EQ(boss->eyeBehaviourStates().size(), 1u) << "no states read: kept";
             EXPECT_EQ(boss->eyeBehaviourStates().find(b::ESI_Top)->second, ahead);
         },
         nullptr, true},
        {"unknown action names and records that are not objects",
         R"({"execution_delay": "500", "current_action": {"name": "dance"}, "intermediate_action": {"name": 7}})",
         [](OculMorth* boss) {
             // Two different cases with one result: dance is a text but names no action, and 7 is
             // not a text at all.
             EXPECT_EQ(boss->currentAction(), nullptr);
             EXPECT_EQ(boss->intermediateAction(), nullptr);
             EXPECT_EQ(boss->executionDelay(), 0) << "a text is no delay";
         }},
        {"an action record that is not an object", R"({"current_action": "trap_barrage_1"})",
         [](OculMorth* boss) { EXPECT_EQ(boss->currentAction(), nullptr); }},
        {"an intermediate transition", R"({"current_state": 62, "intermediate_action":)"
                                       R"( {"name": "intermediate_transition_to_eye_top"}})",
         [](OculMorth* boss) {
             ASSERT_NE(boss->intermediateAction(), nullptr);
             EXPECT_EQ(boss->intermediateAction()->name(), "intermediate_transition_to_eye_top");
         }},
        {"invincible in a shown blink phase",
         R"({"life": 5, "max_life": 10, "is_invincible": true, "invincibility_time": 150, "current_state": 2})",
         [this](OculMorth* boss) {
             // The state 2 shows the top eye only. At 150 the blink shows the eye and hides its
             // underlay; at 250, in the next row, it is the other way round.
             EXPECT_TRUE(boss->isInvincible());
             EXPECT_TRUE(eye(0)->visible());
             EXPECT_FALSE(underlay(0)->visible());
             // The clock moves on before the battle has started, and the 400 is not counted.
             clock.advance(400);
             EXPECT_EQ(boss->totalInvincibility(), 150) << "held until the battle starts";
         },
         "transition_to_5_down_eyes", false,
         [this](OculMorth* boss) {
             clock.advance(100);
             // The saved 150 and the 100 that passed since the start. The 400 from before the
             // start would have made it 650.
             EXPECT_EQ(boss->totalInvincibility(), 250);
         }},
        {"invincible in a hidden blink phase", R"({"life": 5, "is_invincible": true, "invincibility_time": 250,)"
                                               R"( "current_state": 2})",
         [this](OculMorth*) {
             EXPECT_FALSE(eye(0)->visible());
             EXPECT_TRUE(underlay(0)->visible());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The backdrop gets values that are neither defaults nor taken from a record, so a check
        // can tell whether the load wrote to it.
        node()->setColorImmediately(lyr::AColor(1, 2, 3, 4));
        node()->setSkyMoveVector(lyr::Point2D(0, 1));
        node()->setHieroglyphsMoveVector(lyr::Point2D(0, 1));
        // The marker 5 shows which start times a load left alone: the record 700, "x", 900 gives
        // 700, 5, 900, 5, 5. With seven entries the last two are ignored.
        setStartTimes(5);
        OculMorth* boss = listed();
        // Set before the load, because the point of that row is whether a state that is already
        // there survives it.
        if (row.preset) {
            boss->eyeBehaviourStates().insert(b::ESI_Top, ahead);
        }
        const picojson::value record = picojson::parse_string(row.record);
        // Made anew for each row, so the log holds only what this boss performed.
        LogCapture log;
        boss->deserialize(record, process, lyr::Size2D(800, 600));
        // An ASSERT that fails inside a check leaves only that function; the row then goes on with
        // the rest of the loop.
        row.check(boss);
        if (row.performedAtStart) {
            // The start performs the saved step itself and not the one after it: index 2 gives the
            // transition to the top eyes. Index 19 is one past the end, so it gives step 0.
            boss->start();
            EXPECT_EQ(performed(log), Strings{row.performedAtStart});
            ASSERT_NE(boss->currentAction(), nullptr);
            EXPECT_EQ(boss->currentAction()->name(), row.performedAtStart);
            if (row.afterStart) {
                row.afterStart(boss);
            }
        } else {
            // Loading alone performs nothing, whatever the record says.
            EXPECT_EQ(performed(log), Strings{});
        }
        // The boss leaves the list before the next row adds its own, as all of them work on the
        // same sprites and bodies.
        process->bossList()->clear();
        // Called only for its side effect, so that colours from this row are not carried into the
        // next.
        colors();
    }
}

TEST_F(OculMorthSavedStateTest, AnActionsOwnNameKeyStaysAndARecordThatIsNotAnObjectStillCarriesTheName)
{
    OculMorth* boss = makeBoss(10, 10, {"a", "b"});
    // The action's record already has a key called name. It has to come through as it is and not
    // be overwritten with the action's name, a.
    act(boss, "a")->saved = picojson::parse_string(R"({"name": "own", "step": 3})");
    EXPECT_EQ(at(boss->serialize(), "current_action"), R"({"name":"own","step":3})");
    // A bare number has no place for a name, so the saved value is an object with the name alone
    // and the 4 is dropped.
    act(boss, "a")->saved = picojson::value(4.0);
    EXPECT_EQ(at(boss->serialize(), "current_action"), R"({"name":"a"})");
}

} // namespace
