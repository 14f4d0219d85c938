// Keys and mouse routed by the gameplay process, the pause that holds every actor and the battle's start by the first
// action key, on a Game without a window; what the keys reach is recorded through the linker (gameplaycalls.h), and
// the player's own key handlers by a player that records them. The pause and the battle's start run on a real level.
#include "gameplaytesting.h"

#include "tests/widgets/hudshown.h"

#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/bombs/bombs.h"
#include "game/bonus/bonuses.h"
#include "game/book.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletregistry.h"
#include "game/cards/cards.h"
#include "game/config.h"
#include "game/keymapping.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portals.h"
#include "game/snow/snow.h"
#include "game/tasks/tasklist.h"
#include "game/turrets/turrets.h"
#include "sfx/vesk2bossbknode.h"
#include "widgets/completionbonuspopup.h"
#include "widgets/hud.h"

#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "input/events.h"
#include "input/keys.h"
#include "p2d/body.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// Tag for Expose: `type` is the pointer-to-member type that reaches the Game's player slot. SetUp
// goes through it to replace the player object itself.
struct PlayerSlot
{
    using type = game::player::Player* Game::*;
};
// This tag and the three below name the same `bool GameplayProcess::*` type, so they have to be
// distinct structs: the tag alone tells Exposed which flag is meant.
struct ActCompleteFlag
{
    using type = bool GameplayProcess::*;
};
struct CompletionPopupFlag
{
    using type = bool GameplayProcess::*;
};
struct CompletionPopupFinishedFlag
{
    using type = bool GameplayProcess::*;
};
struct ContinueMenuFlag
{
    using type = bool GameplayProcess::*;
};

} // namespace

// C++ does not apply access checks to the names in an explicit instantiation, so `&Game::m_player`
// may be written here whatever its access. The instantiations stand outside the unnamed namespace
// because a template can only be explicitly instantiated from a namespace that encloses its own.
template struct gametesting::Expose<PlayerSlot, &Game::m_player>;
template struct gametesting::Expose<ActCompleteFlag, &GameplayProcess::m_act_complete>;
template struct gametesting::Expose<CompletionPopupFlag, &GameplayProcess::m_completion_popup_shown>;
template struct gametesting::Expose<CompletionPopupFinishedFlag, &GameplayProcess::m_completion_popup_finished>;
template struct gametesting::Expose<ContinueMenuFlag, &GameplayProcess::m_continue_menu_shown>;

namespace
{

using gametesting::Exposed;
using gametesting::gameplayCalls;
using Calls = std::vector<std::string>;

/// The player's own key handlers are virtual, out of the linker's reach: this player records them.
class RecordingPlayer : public game::player::Player
{
public:
    // Records before it forwards, so this entry stands ahead of whatever the base handler records.
    // The forwarding matters too: the walking row of the pause test needs a real walk from a Left
    // press.
    void keyPressed(const lyr::input::KeyPressEvent& event) override
    {
        gameplayCalls().reached.push_back("Player::keyPressed " + std::to_string(event.key()));
        Player::keyPressed(event);
    }
    // Same order as for a press: the entry first, then the real handler, so the player's movement
    // state stays true to the keys it was sent.
    void keyReleased(const lyr::input::KeyReleaseEvent& event) override
    {
        gameplayCalls().reached.push_back("Player::keyReleased " + std::to_string(event.key()));
        Player::keyReleased(event);
    }
};

// Only the key is filled in; the event's other fields keep what default construction gives them.
lyr::input::KeyPressEvent press(int key)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    return event;
}

lyr::input::KeyReleaseEvent release(int key)
{
    lyr::input::KeyReleaseEvent event;
    event.Key = key;
    return event;
}

// Concatenates in argument order. In `join({{"PauseMenu::tryStartClosing"}, Resuming})` the inner
// braces make a one-entry list, so the result has 1 + 15 = 16 entries with the closing first.
Calls join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Decimal text, the same form RecordingPlayer appends, so an expected string such as
// "Player::keyPressed " + key(Left) can match a recorded one exactly.
std::string key(int code)
{
    return std::to_string(code);
}

// The default bindings (config.json's defaults).
constexpr lyr::KeyboardKey Shoot = lyr::Z;
constexpr lyr::KeyboardKey Melee = lyr::X;
constexpr lyr::KeyboardKey Bomb = lyr::C;
constexpr lyr::KeyboardKey Apply = lyr::A;
constexpr lyr::KeyboardKey Select = lyr::S;
constexpr lyr::KeyboardKey Up = lyr::KeyUp;
constexpr lyr::KeyboardKey Down = lyr::KeyDown;
constexpr lyr::KeyboardKey Left = lyr::KeyLeft;
constexpr lyr::KeyboardKey Right = lyr::KeyRight;
constexpr lyr::KeyboardKey Pause = lyr::P;
// Tab is no binding: it goes to the player directly, and AReboundKeyActsAtOnce checks that binding
// it to another role changes nothing.
constexpr lyr::KeyboardKey Tab = lyr::Tab;
// A key that none of the bindings above uses. It must stay out of the defaults, or the rows that
// expect it to be ignored would test something else.
constexpr lyr::KeyboardKey Unbound = lyr::Q;

// The calls of one battle start, in order. Tests compare whole vectors, so a reordered, missing or
// extra call fails. The size, 7, also serves the routing test to tell which rows start the battle.
const Calls Starts = {"Ball::start",     "Snow::start",           "BulletRegistry::start", "Turrets::start",
                      "BossList::start", "ArtifactRockets::start", "TaskList::start"};
// The second boss's background after the task list.
const Calls Pausing = {"ArtifactManager::pause", "Bombs::pause",    "Bonuses::pause",         "Cards::pause",
                       "Ball::pause",            "BulletRegistry::pause", "Snow::pause",      "Pads::pause",
                       "Portals::pause",         "Turrets::pause",  "Player::pause",          "BossList::pause",
                       "ArtifactRockets::pause", "TaskList::pause", "Vesk2BossBKNode::pause"};
// Resuming is split right after the player because a walking player is stopped at that point: the
// walking row puts "Player::stop(false)" between the two halves.
const Calls ResumingToPlayer = {"ArtifactManager::resume", "Bombs::resume",          "Bonuses::resume",
                                "Cards::resume",           "Ball::resume",           "BulletRegistry::resume",
                                "Snow::resume",            "Pads::resume",           "Portals::resume",
                                "Turrets::resume",         "Player::resume"};
// The second boss's background last.
const Calls ResumingAfterPlayer = {"BossList::resume", "ArtifactRockets::resume", "TaskList::resume",
                                   "Vesk2BossBKNode::resume"};
// Built from the two lists above at start-up. Objects of one source file are initialised in the
// order of their definitions, so this one has to stay below both.
const Calls Resuming = join({ResumingToPlayer, ResumingAfterPlayer});
// The order is part of the check: tasks and rockets are reset and the leave hook fires before the
// process moves on to the next level.
const Calls Leaving = {"TaskList::reset", "ArtifactRockets::reset", "GameplayProcess::fireOnLevelLeave",
                       "GameplayProcess::proceedToNextLevel"};

// Base fixture: a Game whose player is the recording one, plus references to the process's flags,
// so a test can put the process into a state without playing up to it.
class InputTest : public gametesting::GameplayTest
{
protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        game::player::Player*& slot = game.get()->*Exposed<PlayerSlot>::member;
        // `slot` is a reference to the Game's own pointer, so deleting and assigning through it
        // leaves the Game holding the recorder. It is done here, before a test calls buildLevel,
        // so that the level meets the new player.
        delete slot;
        slot = new RecordingPlayer();
        slot->setGame(game.get());
        player = slot;
        script("game.GameplayProcess.onLevelLeave = function() { this.left = (this.left || 0) + 1; };");
    }

    // These accessors return references, so the same call reads a flag or sets it, as in
    // `actComplete() = true`.
    bool& actComplete() { return process->*Exposed<ActCompleteFlag>::member; }
    bool& completionShown() { return process->*Exposed<CompletionPopupFlag>::member; }
    bool& completionFinished() { return process->*Exposed<CompletionPopupFinishedFlag>::member; }
    bool& continueMenuShown() { return process->*Exposed<ContinueMenuFlag>::member; }

    /// The player holds while its current animation is paused.
    bool playerHeld() const
    {
        // With no current animation the player counts as not held, so a missing animation fails
        // the check for a held player instead of passing it.
        const lyr::animations::Instance* current = player->animations()->current;
        return current != nullptr && current->paused();
    }

    /// The level's managers and the player, each by its own paused state.
    std::vector<bool> pausedStates() const
    {
        // Fourteen entries in the order of Pausing, whose fifteenth, the second boss's background,
        // is left out. The tests compare with vectors of 14 equal values, so an actor added here
        // means changing that count too.
        return {process->artifactManager()->isPaused(), process->bombs()->isPaused(),
                process->bonuses()->isPaused(),         process->cards()->isPaused(),
                process->ball()->isPaused(),            process->bulletRegistry()->isPaused(),
                process->snow()->isPaused(),            process->pads()->isPaused(),
                process->portals()->isPaused(),         process->turrets()->isPaused(),
                playerHeld(),                           process->bossList()->isPaused(),
                process->artifactRockets()->isPaused(), process->taskList()->isPaused()};
    }

    // Borrowed from the Game's slot; the fixture does not delete it.
    game::player::Player* player = nullptr;
};

// The situations that RoutingTest::enter can set up. PausedInStoryMode and PausedNotRunning are
// the pause menu's state with one condition changed afterwards, and CutSceneBeforeBattle differs
// from CutScene only in the battle flag.
enum class State
{
    ActComplete,
    Revealing,
    Revealed,
    PauseMenu,
    ContinueMenu,
    PausedInStoryMode,
    PausedNotRunning,
    NotRunning,
    BeforeBattle,
    Battle,
    CutScene,
    CutSceneBeforeBattle,
    StoryMode,
};

// Fixture for the table tests: one process goes through many states in a row, so enter has to undo
// whatever the previous row left behind.
class RoutingTest : public InputTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it makes the process whose pause menu is changed
        // below.
        InputTest::SetUp();
        // "Options" and "Save and return to title" leave the level; the routing needs only that they are applied.
        process->pauseMenu()->setCallbackForItem(1, [] {});
        // Item 0, "Resume", keeps its real callback. That is why applying item 0 is expected to
        // record the closing and the resumes, while applying item 2 records nothing after
        // applySelectedItem.
        process->pauseMenu()->setCallbackForItem(2, [] {});
    }

    /// A running level in its battle, nothing shown, then the state; nothing recorded.
    void enter(State state)
    {
        // Both flags go up before anything is unpaused: a resume acts only in a running battle or
        // under the continue menu, and the previous row may have cleared them, as PausedNotRunning
        // does.
        running() = true;
        battleStarted() = true;
        process->pauseMenu()->tryStartClosing(nullptr);
        process->continueMenu()->tryStartClosing(nullptr);
        // Closing the pause menu can already end the pause, so forceUnpause is left for a pause
        // that is still on.
        if (game->isPaused()) {
            process->forceUnpause();
        }
        // Each flag that a case below may raise is put back to false first, so the order of the
        // rows does not matter.
        continueMenuShown() = false;
        actComplete() = false;
        completionShown() = false;
        completionFinished() = false;
        process->setInBossCutScene(false);
        player->setIsStoryMode(false);
        // Ends any movement that an earlier row's Left or Right began; a walk left over would add
        // "Player::stop(false)" to the calls of the next resume.
        player->stop(false);
        game::player::Status* status = process->getPlayerStatus();
        switch (state) {
        case State::ActComplete:
            actComplete() = true;
            break;
        case State::Revealing:
            // Shown but not finished is the stage that ignores keys; State::Revealed raises the
            // finished flag as well, and from then on a key leaves the level.
            completionShown() = true;
            running() = false;
            battleStarted() = false;
            break;
        case State::Revealed:
            completionShown() = true;
            completionFinished() = true;
            running() = false;
            battleStarted() = false;
            break;
        case State::PauseMenu:
        case State::PausedInStoryMode:
        case State::PausedNotRunning:
            // The pause has to be made while the level still counts as a running battle, or it
            // would not take effect. Story mode and the running flag are therefore changed only
            // after the menu has settled.
            process->togglePause();
            settle(process->pauseMenu());
            player->setIsStoryMode(state == State::PausedInStoryMode);
            running() = state != State::PausedNotRunning;
            break;
        case State::ContinueMenu:
            // With 0 lives, losing one more opens the continue menu. The number of continues is
            // set on each entry, so a row that continues cannot change what the next one starts
            // with.
            status->lives = 0;
            status->continues_left = 2;
            process->decrementLife(1);
            settle(process->continueMenu());
            break;
        case State::NotRunning:
            running() = false;
            battleStarted() = false;
            break;
        case State::BeforeBattle:
            battleStarted() = false;
            break;
        case State::Battle:
            break;
        case State::CutScene:
        case State::CutSceneBeforeBattle:
            process->setInBossCutScene(true);
            // Both cases share the cut scene; only State::CutScene leaves the battle started. The
            // other one shows that a skip key does not start the battle on its way.
            battleStarted() = state == State::CutScene;
            break;
        case State::StoryMode:
            player->setIsStoryMode(true);
            break;
        }
        // Last step: setting up a state records calls itself, a pause alone adds its whole list,
        // and a row must see only what its own key caused.
        gameplayCalls().clear();
    }
};

// Each row binds "up", enters a state, sends one key press and compares the full list of recorded
// calls. An empty list is a real expectation: the key must reach nothing that is recorded.
TEST_F(RoutingTest, EachKeyReachesTheOperationOfTheStateItFinds)
{
    // "up" is bound to the shoot key as well in the rows that say so.
    struct Row
    {
        const char* name;
        State state;
        int key;
        Calls reached;
        // With two roles on one key, a single press shows the order in which roles are handled. In
        // the pause menu "up" moves first, from item 0 round to item 2, and then shoot applies
        // item 2. In the battle the player gets the key before tryShoot.
        bool upIsShoot = false;
    };
    const Row rows[] = {
        // The act-complete screen takes every key, before anything else.
        {"act complete: melee", State::ActComplete, Melee, {"ActCompleteScreen::keyPressed " + key(Melee)}},
        {"act complete: left", State::ActComplete, Left, {"ActCompleteScreen::keyPressed " + key(Left)}},
        // The completion popup: ignored while revealed, then any key leaves.
        {"revealing: melee ignored", State::Revealing, Melee, {}},
        {"revealing: pause ignored", State::Revealing, Pause, {}},
        {"revealed: melee leaves", State::Revealed, Melee, Leaving},
        {"revealed: an unbound key leaves", State::Revealed, Unbound, Leaving},
        // Paused with the pause menu: only the popup's roles.
        {"pause menu: up", State::PauseMenu, Up, {"PauseMenu::selectPreviousItem"}},
        {"pause menu: left", State::PauseMenu, Left, {"PauseMenu::selectPreviousItem"}},
        {"pause menu: down", State::PauseMenu, Down, {"PauseMenu::selectNextItem"}},
        {"pause menu: right", State::PauseMenu, Right, {"PauseMenu::selectNextItem"}},
        {"pause menu: shoot applies Resume", State::PauseMenu, Shoot,
         join({{"PauseMenu::applySelectedItem 0", "PauseMenu::tryStartClosing"}, Resuming})},
        {"pause menu: melee applies", State::PauseMenu, Melee,
         join({{"PauseMenu::applySelectedItem 0", "PauseMenu::tryStartClosing"}, Resuming})},
        {"pause menu: bomb applies", State::PauseMenu, Bomb,
         join({{"PauseMenu::applySelectedItem 0", "PauseMenu::tryStartClosing"}, Resuming})},
        {"pause menu: pause closes it", State::PauseMenu, Pause, join({{"PauseMenu::tryStartClosing"}, Resuming})},
        {"pause menu: apply_artefact ignored", State::PauseMenu, Apply, {}},
        {"pause menu: select_artefact ignored", State::PauseMenu, Select, {}},
        {"pause menu: Tab ignored", State::PauseMenu, Tab, {}},
        {"pause menu: an unbound key ignored", State::PauseMenu, Unbound, {}},
        {"pause menu: up and shoot move, then apply the new item", State::PauseMenu, Shoot,
         {"PauseMenu::selectPreviousItem", "PauseMenu::applySelectedItem 2"}, true},
        // Paused with the continue menu: the pause key does nothing.
        {"continue menu: up", State::ContinueMenu, Up, {"ContinueMenu::selectPreviousItem"}},
        {"continue menu: right", State::ContinueMenu, Right, {"ContinueMenu::selectNextItem"}},
        {"continue menu: pause does nothing", State::ContinueMenu, Pause, {}},
        {"continue menu: melee continues", State::ContinueMenu, Melee,
         join({{"ContinueMenu::applySelectedItem 0", "ContinueMenu::tryStartClosing"}, Resuming})},
        {"paused in story mode: ignored", State::PausedInStoryMode, Up, {}},
        {"paused, not running: ignored", State::PausedNotRunning, Pause, {}},
        // Not paused and not running.
        {"not running: melee", State::NotRunning, Melee, {}},
        {"not running: left", State::NotRunning, Left, {}},
        // Before the battle: the first action key only starts it.
        {"before the battle: melee starts it", State::BeforeBattle, Melee, Starts},
        {"before the battle: shoot starts it", State::BeforeBattle, Shoot, Starts},
        {"before the battle: apply_artefact starts it", State::BeforeBattle, Apply, Starts},
        {"before the battle: bomb does nothing", State::BeforeBattle, Bomb, {}},
        {"before the battle: pause does nothing", State::BeforeBattle, Pause, {}},
        {"before the battle: select_artefact cycles", State::BeforeBattle, Select,
         {"GameplayProcess::selectNextArtifact"}},
        {"before the battle: left reaches the player", State::BeforeBattle, Left, {"Player::keyPressed " + key(Left)}},
        {"before the battle: up and shoot", State::BeforeBattle, Shoot,
         join({{"Player::keyPressed " + key(Shoot)}, Starts}), true},
        // The battle: the actions.
        {"battle: melee punches", State::Battle, Melee, {"Player::tryPerformPunch(true)"}},
        {"battle: shoot", State::Battle, Shoot, {"Player::tryShoot"}},
        {"battle: bomb", State::Battle, Bomb, {"Bombs::tryInvokeBomb"}},
        {"battle: select_artefact", State::Battle, Select, {"GameplayProcess::selectNextArtifact"}},
        {"battle: apply_artefact", State::Battle, Apply, {"GameplayProcess::tryUseArtifact"}},
        {"battle: pause opens the pause menu", State::Battle, Pause,
         join({{"PauseMenu::tryStartOpening"}, Pausing})},
        {"battle: up", State::Battle, Up, {"Player::keyPressed " + key(Up)}},
        {"battle: down reaches nothing", State::Battle, Down, {}},
        {"battle: left", State::Battle, Left, {"Player::keyPressed " + key(Left)}},
        {"battle: right", State::Battle, Right, {"Player::keyPressed " + key(Right)}},
        {"battle: Tab", State::Battle, Tab, {"Player::keyPressed " + key(Tab)}},
        {"battle: an unbound key", State::Battle, Unbound, {}},
        {"battle: up and shoot", State::Battle, Shoot, {"Player::keyPressed " + key(Shoot), "Player::tryShoot"},
         true},
        // A cut scene: every key skips a phrase, the player's keys too; nothing else acts.
        {"cut scene: melee skips", State::CutScene, Melee, {"Dialogue::trySkipPhrase"}},
        {"cut scene: left reaches the player and skips", State::CutScene, Left,
         {"Player::keyPressed " + key(Left), "Dialogue::trySkipPhrase"}},
        {"cut scene: pause skips", State::CutScene, Pause, {"Dialogue::trySkipPhrase"}},
        {"cut scene: an unbound key skips", State::CutScene, Unbound, {"Dialogue::trySkipPhrase"}},
        {"cut scene before the battle: melee skips, no start", State::CutSceneBeforeBattle, Melee,
         {"Dialogue::trySkipPhrase"}},
        // Story mode: the player's keys only.
        {"story mode: left", State::StoryMode, Left, {"Player::keyPressed " + key(Left)}},
        {"story mode: melee", State::StoryMode, Melee, {}},
        {"story mode: pause", State::StoryMode, Pause, {}},
    };
    // A reference to the Game's live configuration, not a copy, so a value set here counts for the
    // next key press.
    game::KeyMappingConfig& bindings = game->config().m_key_mapping;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for every row, in both directions, so a row that binds "up" to shoot does not pass
        // that on to the next.
        bindings.setValue(game::KMCE_Up, row.upIsShoot ? Shoot : Up);
        enter(row.state);
        process->keyPressed(press(row.key));
        EXPECT_EQ(gameplayCalls().reached, row.reached);
        if (row.state == State::BeforeBattle) {
            // The battle must have started exactly in the rows that expect the start calls. Bomb
            // expects 0 entries and select_artefact 1, both under 7, so no start; "up and shoot"
            // expects 1 + 7 = 8, so a start.
            EXPECT_EQ(process->isStartedLevelBattle(), row.reached.size() >= Starts.size());
        }
    }
    bindings.setValue(game::KMCE_Up, Up);
}

// The press looks up the binding as it stands at that moment: after the change the old melee key
// reaches nothing and the new one punches, without entering the state again.
TEST_F(RoutingTest, AReboundKeyActsAtOnce)
{
    enter(State::Battle);
    game->config().m_key_mapping.setValue(game::KMCE_Melee, Unbound);
    process->keyPressed(press(Melee));
    EXPECT_TRUE(gameplayCalls().reached.empty());
    process->keyPressed(press(Unbound));
    EXPECT_EQ(gameplayCalls().reached, Calls{"Player::tryPerformPunch(true)"});
    // Tab stays the player's whatever the bindings.
    game->config().m_key_mapping.setValue(game::KMCE_Left, Tab);
    gameplayCalls().clear();
    process->keyPressed(press(Tab));
    // Tab is now the player's own key and "left" at once, yet the player gets it a single time.
    EXPECT_EQ(gameplayCalls().reached, Calls{"Player::keyPressed " + key(Tab)});
}

// Releases are passed on more narrowly than presses: left, right and Tab go to the player, but
// "up" does not, although its press does. Mouse buttons count only on the act-complete screen.
TEST_F(RoutingTest, ReleasesAndMouseButtons)
{
    struct Row
    {
        const char* name;
        State state;
        int key;
        Calls reached;
    };
    const Row rows[] = {
        {"act complete", State::ActComplete, Left, {"ActCompleteScreen::keyReleaseEvent " + key(Left)}},
        {"paused", State::PauseMenu, Left, {}},
        {"not running", State::NotRunning, Left, {}},
        {"left", State::Battle, Left, {"Player::keyReleased " + key(Left)}},
        {"right", State::Battle, Right, {"Player::keyReleased " + key(Right)}},
        {"Tab", State::Battle, Tab, {"Player::keyReleased " + key(Tab)}},
        {"up is not passed on", State::Battle, Up, {}},
        {"melee", State::Battle, Melee, {}},
        {"story mode: left", State::StoryMode, Left, {"Player::keyReleased " + key(Left)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enter(row.state);
        process->keyReleased(release(row.key));
        EXPECT_EQ(gameplayCalls().reached, row.reached);
    }

    lyr::input::MousePressEvent down;
    down.Button = lyr::MouseLeft;
    lyr::input::MouseReleaseEvent up;
    up.Button = lyr::MouseLeft;
    // In the battle, in the pause menu and in a stopped level a click must leave no recorded call.
    for (State state : {State::Battle, State::PauseMenu, State::NotRunning}) {
        enter(state);
        process->mouseButtonPressed(down);
        process->mouseReleasePressed(up);
        EXPECT_TRUE(gameplayCalls().reached.empty());
    }
    enter(State::ActComplete);
    process->mouseButtonPressed(down);
    process->mouseReleasePressed(up);
    // key() only turns a number into text, so it serves for the button code as well.
    EXPECT_EQ(gameplayCalls().reached, (Calls{"ActCompleteScreen::mouseButtonPressed " + key(lyr::MouseLeft),
                                              "ActCompleteScreen::mouseReleasePressed " + key(lyr::MouseLeft)}));
}

TEST_F(InputTest, ThePauseMenuHoldsTheWorldUntilItsClosingEnds)
{
    buildLevel();
    lyr::p2d::Body* ball = process->ballBody();
    // Kept to show two things: the ball stays here until the battle starts, and it is lower
    // afterwards.
    const lyr::Point2D start = ball->position();
    frames(3);
    EXPECT_EQ(ball->position(), start) << "the world waits for the battle";

    process->keyPressed(press(Melee));
    ASSERT_TRUE(process->isStartedLevelBattle());
    frames(3);
    const lyr::Point2D falling = ball->position();
    // The y axis points up, so falling means a smaller y.
    EXPECT_LT(falling.y(), start.y()) << "the ball falls in the battle";

    // The second boss's backdrop fades in the level's scene.
    sfx::Vesk2BossBKNode* backdrop = process->vesk2BossBKNode();
    dynamic_cast<lyr::Scene*>(renderer->scenes().back())->addNode(backdrop);
    // A fade from 0 to 200 over 1000 ms moves a channel by 0.2 per ms, or 20 per 100 ms; the check
    // after the resume relies on that. The starting colour is set at once and before the
    // transition, so the fade begins at 0.
    backdrop->setTransitionTime(1000);
    backdrop->setColorImmediately(lyr::AColor(0, 0, 0, 0));
    backdrop->transitionToColor(lyr::AColor(200, 200, 200, 0));
    // Renders the backdrop before reading the red channel, so the value belongs to the clock's
    // present time even when no frame has run since it moved.
    auto blend = [backdrop] {
        backdrop->render();
        return static_cast<int>(backdrop->ground()->color().r());
    };

    // "pause": the menu opens on the topmost scene and every actor holds, the player's delayed tasks too.
    frame();
    int fired = 0;
    // Due after 100 ms. The pause below lasts at least 500 ms, so a task that ignored it would
    // have fired by then.
    player->startPausableTask([&fired] { ++fired; }, 100);
    gameplayCalls().clear();
    process->keyPressed(press(Pause));
    settle(process->pauseMenu());
    // Fetched after the opening, so it is the scene the menu was put on; the same pointer later
    // shows that the menu has left it. A layer of 0 or more means present, a negative one absent.
    lyr::Scene* topmost = dynamic_cast<lyr::Scene*>(renderer->scenes().back());
    EXPECT_TRUE(process->pauseMenu()->isShown());
    EXPECT_GE(topmost->findLayer(process->pauseMenu()), 0);
    EXPECT_TRUE(game->isPaused());
    EXPECT_EQ(pausedStates(), std::vector<bool>(14, true));
    EXPECT_EQ(gameplayCalls().sounds, Calls{"sounds/pause"});
    // The value depends on how many frames ran before the pause, so later checks compare with this
    // sample and not with a fixed number.
    const int held = blend();
    frames(5);
    clock.advance(500);
    frame();
    EXPECT_EQ(ball->position(), falling);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(blend(), held) << "the backdrop's fade holds";
    // While paused the keys steer the menu and nothing else; the world still holds.
    process->keyPressed(press(Down));
    // The menu opened at item 0, so one step down gives 1.
    EXPECT_EQ(process->pauseMenu()->selectedIndex(), 1u);
    process->keyPressed(press(Up));
    process->keyPressed(press(Left));
    // Up goes back to 0, then Left, another "previous", wraps round to the last item, 2.
    EXPECT_EQ(process->pauseMenu()->selectedIndex(), 2u);
    process->keyPressed(press(Right));
    process->keyPressed(press(Right));
    process->keyPressed(press(Apply));
    // The first Right wraps from 2 to 0 and the second gives 1. Apply is not a menu key, so the
    // selection stays at 1 and nothing is applied.
    EXPECT_EQ(process->pauseMenu()->selectedIndex(), 1u);
    // Left and Right were pressed above; had they reached the player as well, it would be walking
    // now.
    EXPECT_FALSE(player->isMoving());
    frames(3);
    EXPECT_EQ(ball->position(), falling);

    // "pause" again: the end of the closing ends the pause (at once here: without a look nothing animates).
    gameplayCalls().clear();
    // The pause key closes the menu whatever item is selected. Here that is item 1, not "Resume",
    // so a key that applies the selection would not do.
    process->keyPressed(press(Pause));
    settle(process->pauseMenu());
    EXPECT_FALSE(process->pauseMenu()->isShown());
    EXPECT_LT(topmost->findLayer(process->pauseMenu()), 0);
    EXPECT_FALSE(game->isPaused());
    EXPECT_EQ(pausedStates(), std::vector<bool>(14, false));
    EXPECT_EQ(gameplayCalls().sounds, Calls{"sounds/unpause"});
    // 100 ms of the fade are worth 20. If the time spent paused counted, the 500 ms alone would
    // add another 100.
    clock.advance(100);
    EXPECT_EQ(blend(), held + 20) << "the fade goes on from where it held";
    frames(3);
    EXPECT_LT(ball->position().y(), falling.y()) << "the ball falls again";
    clock.advance(100);
    frame();
    // The delay has run out in unpaused time, and the task has fired once, not repeatedly.
    EXPECT_EQ(fired, 1);

    // The pause menu's own opening and closing pause and resume the running level.
    process->pauseMenu()->tryStartOpening(topmost);
    // The pause is on as soon as the opening starts, before the menu has settled; the resume is
    // checked only after the closing has.
    EXPECT_TRUE(game->isPaused());
    settle(process->pauseMenu());
    process->pauseMenu()->tryStartClosing(topmost);
    settle(process->pauseMenu());
    EXPECT_FALSE(game->isPaused());
}

// On a real level, with the real player behind the recorder, the first key must be used up by the
// start; otherwise the player would open each battle with a punch.
TEST_F(InputTest, TheFirstMeleeStartsTheBattleWithoutAPunchAndTheNextPunches)
{
    buildLevel();
    process->keyPressed(press(Melee));
    EXPECT_EQ(gameplayCalls().reached, Starts);
    EXPECT_TRUE(process->isStartedLevelBattle());
    EXPECT_FALSE(player->isPunching());

    gameplayCalls().clear();
    process->keyPressed(press(Melee));
    EXPECT_EQ(gameplayCalls().reached, Calls{"Player::tryPerformPunch(true)"});
    EXPECT_TRUE(player->isPunching());

    // Unconditional: a script may start it again, or with no level running.
    gameplayCalls().clear();
    running() = false;
    process->forceStartLevelBattle();
    // The battle is already started and the level is not running, yet the full start sequence is
    // expected again, so a caller of forceStartLevelBattle has to decide for itself whether a
    // start makes sense.
    EXPECT_EQ(gameplayCalls().reached, Starts);
}

// The rule behind the rows: pause and resume act when the level runs and either the battle has
// started or the continue menu is shown. Otherwise both leave the actors, the sounds and the
// Game's pause alone.
TEST_F(InputTest, PauseAndResumeFanOutInOrderOnlyInARunningBattleOrUnderTheContinueMenu)
{
    struct Row
    {
        const char* name;
        bool running;
        bool battle;
        bool walking;
        Calls pausing;
        Calls resuming;
        // The continue menu is shown (a hit with no life left opened it).
        bool continuing = false;
    };
    const Row rows[] = {
        {"in the battle", true, true, false, Pausing, Resuming},
        {"a walk stops on resume", true, true, true, Pausing,
         join({ResumingToPlayer, {"Player::stop(false)"}, ResumingAfterPlayer})},
        {"before the battle", true, false, false, {}, {}},
        {"the continue menu before the battle", true, false, false, Pausing, Resuming, true},
        {"the continue menu in the battle", true, true, false, Pausing, Resuming, true},
        {"not running", false, true, false, {}, {}},
        {"the continue menu, not running", false, false, false, {}, {}, true},
        {"neither", false, false, false, {}, {}},
    };
    // A level, for the player's walking speed.
    buildLevel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Running and in battle for a moment, so that forceUnpause takes effect; the row's own
        // flags are set only after this reset.
        running() = true;
        battleStarted() = true;
        process->forceUnpause();
        player->stop(false);
        running() = row.running;
        battleStarted() = row.battle;
        continueMenuShown() = row.continuing;
        if (row.walking) {
            process->keyPressed(press(Left));
            // The walk and its footsteps begin after the turn.
            clock.advance(100);
            frame();
            // Asserted, not just expected: without a walk and its footsteps, the stop call and the
            // footstep sound checked further down could not occur.
            ASSERT_TRUE(player->isMovingOnlyHorizontally());
            ASSERT_TRUE(player->isFootstepSoundPlaying());
        }
        gameplayCalls().clear();
        process->forcePause();
        EXPECT_EQ(gameplayCalls().reached, row.pausing);
        EXPECT_EQ(game->isPaused(), !row.pausing.empty());
        EXPECT_EQ(gameplayCalls().sounds, row.pausing.empty() ? Calls{} : Calls{"sounds/pause"});

        // Resumed, or left as it was: a pause from elsewhere stays.
        game->pause();
        // Clears the pausing's calls and sounds, so that the resume is compared alone.
        gameplayCalls().clear();
        process->forceUnpause();
        EXPECT_EQ(gameplayCalls().reached, row.resuming);
        // The Game's pause is not counted: in the rows that paused, game->pause() above came on
        // top of the first pause, and one forceUnpause still ends it. In the other rows that pause
        // is the only one and has to survive.
        EXPECT_EQ(game->isPaused(), row.resuming.empty());
        // A walk's footsteps start again with the player's resume before the walk stops.
        const Calls resumed = row.walking ? Calls{"sounds/unpause", "sounds/footstep_slow"} : Calls{"sounds/unpause"};
        EXPECT_EQ(gameplayCalls().sounds, row.resuming.empty() ? Calls{} : resumed);
        // After a resume the player must be standing; a row without a resume passes whatever the
        // player does.
        EXPECT_FALSE(player->isMoving() && !row.resuming.empty());
        // Lifts the pause that the rows without a resume still carry, so that it does not reach
        // the next row or the end of the test.
        game->unpause();
        continueMenuShown() = false;
    }
}

// Both rows play the same level through the popup; they differ only in whether a bomb is pending
// when the level is left, which decides if one of the 2 bombs is taken off.
TEST_F(InputTest, AKeyAfterTheCompletionPopupsRevealLeavesTheLevel)
{
    struct Row
    {
        const char* name;
        bool pending;
        uint32_t bombsAfter;
        uint32_t shownAfter;
    };
    const Row rows[] = {
        {"a pending bomb is taken off", true, 1, 1},
        {"no pending bomb", false, 2, 2},
    };
    buildLevel();
    // Sets the reveal to 1000 ms: after the first 500 ms a key must be ignored, and after 501
    // more, 1001 in all, the reveal is over.
    process->completionBonusPopup()->setAnimationTime(1000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        process->keyPressed(press(Melee));
        process->getPlayerStatus()->bombs = 2;
        // The HUD is given the same count as the player's status, so a later difference can only
        // come from leaving the level.
        process->hud()->onBombsUpdated(2);
        process->giveCompletionScoreAndDisplayCompletionPopup();
        ASSERT_TRUE(process->isCompletionPopupShown());
        gameplayCalls().clear();
        // Set after clear(), so the clearing cannot undo it.
        gameplayCalls().pending_bomb = row.pending;

        // Still revealing: ignored.
        frame();
        clock.advance(500);
        frame();
        process->keyPressed(press(Unbound));
        EXPECT_TRUE(gameplayCalls().reached.empty());
        EXPECT_TRUE(gameplayCalls().sounds.empty());
        // The pending bomb is not taken off while the popup is still revealing; both rows have 2
        // here.
        EXPECT_EQ(process->bombCount(), 2u);

        // Revealed: the next key of any kind leaves.
        clock.advance(501);
        frame();
        ASSERT_TRUE(process->isCompletionPopupFinished());
        process->keyPressed(press(Unbound));
        // With a pending bomb 2 - 1 = 1, without one still 2. The HUD is checked as well, since
        // the count it shows is updated separately from the status.
        EXPECT_EQ(process->bombCount(), row.bombsAfter);
        EXPECT_EQ(hudtesting::shown(process->hud()).bombs, row.shownAfter);
        EXPECT_EQ(gameplayCalls().sounds, Calls{"sounds/click2"});
        EXPECT_EQ(gameplayCalls().reached, Leaving);

        // The next level would clear the flags; here the same level starts again.
        process->levelIsReady();
    }
    // One leave per row gives 2. The hook counts on the process across both rows, and valueOr(0)
    // turns a count that was never set into a plain mismatch.
    EXPECT_EQ(game->evalAndGet<int>("game.GameplayProcess.left").valueOr(0), 2) << "the level-leave hook ran";
}

} // namespace
