// The game's input controls: one table of state, event, key and flags over the 32 rows and their edge cases, the
// guards and key-mapping lists the controls really hold, a key rebound while the handlers run, the controls
// installed again from inside a handler, the cursor's own handlers kept, and a Game destroyed with its handlers.

#include "gamecallspy.h"
#include "gamestatestesting.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/mainmenu.h"

#include "gl/fpsinterpolation.h"
#include "input/conditions.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "input/keys.h"
#include "render/mousecursor.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using gametesting::GameCallSpy;
using namespace lyr::input;

GameCallSpy& spy()
{
    return GameCallSpy::instance();
}

// These must match the names the spy records calls under, since the same constant both skips an
// operation and is expected in a result. With a name that differs, the real body would run and the
// comparison would fail.
const std::string Title = "MainMenu::keyPressed";
const std::string Options = "OptionsMenu::keyPressed";
const std::string ScoresPress = "HighscoreTable::keyPressed";
const std::string ScoresRelease = "HighscoreTable::keyReleased";
const std::string StoryPress = "StoryScreen::keyPressed";
const std::string StoryRelease = "StoryScreen::keyReleased";
const std::string PlayPress = "GameplayProcess::keyPressed";
const std::string PlayRelease = "GameplayProcess::keyReleased";
const std::string PlayMousePress = "GameplayProcess::mouseButtonPressed";
const std::string PlayMouseRelease = "GameplayProcess::mouseReleasePressed";
const std::string ToTitle = "GameplayProcess::tryReturnToMainScreen";
const std::string MoveUp = "Credits::moveUp";
const std::string MoveDown = "Credits::moveDown";
const std::string SelectPrevious = "Credits::selectPrevious";
const std::string SelectNext = "Credits::selectNext";
const std::string OpenLink = "Credits::tryOpenLink";
const std::string ExitCredits = "Credits::exitScreen";
const std::string CreditsLeave = "Credits::onMouseLeave";
const std::string CreditsPress = "Credits::onMousePressEvent";
const std::string CreditsRelease = "Credits::onMouseReleaseEvent";
const std::string CreditsMove = "Credits::onMouseMoveEvent";
const std::string CreditsWheel = "Credits::onMouseWheelEvent";
const std::string Defeat = "DefeatScreen::keyPressed";
const std::string Victory = "VictoryScreen::keyPressed";
const std::string Quit = "onQuit";
const std::string ConsoleToggle = "DebugConsole::toggle";
const std::string Console = "DebugConsole::handleKeyPress";
const std::string Fps = "FPSWidget::toggleDisplay";

// Gives each test a game whose controls are installed on the renderer, and a short path through
// them: callsOf enters a state, post hands one event to the controls, and the spy tells which
// operations the handlers called. registrations and carries look at the same handler lists from
// the other side, without delivering anything.
class GameControlsTest : public gametesting::GameStatesTest
{
public:
    void SetUp() override
    {
        gametesting::GameStatesTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the next line could use a game that was not created.
        if (HasFatalFailure()) {
            return;
        }
        // Runs after the base has set the renderer up, so the game's rows take the place of the
        // handlers installed until then. Each test starts from this one installation.
        game->initRendererControls();
    }

    /// Every row's target only records its call.
    static void skipTargets()
    {
        // Skipped operations are still recorded, which is all the table needs, and no body can
        // change the state or open a link between two cases. initRendererControls is not in the
        // list, so it still runs when a handler calls it.
        spy().skip({Title,         Options,        ScoresPress,    ScoresRelease, StoryPress,   StoryRelease,
                    PlayPress,     PlayRelease,    PlayMousePress, PlayMouseRelease, ToTitle,   MoveUp,
                    MoveDown,      SelectPrevious, SelectNext,     OpenLink,      ExitCredits,  CreditsLeave,
                    CreditsPress,  CreditsRelease, CreditsMove,    CreditsWheel,  Defeat,       Victory,
                    Quit,          ConsoleToggle,  Console,        Fps});
    }

    /// Delivers one event; code is the key of a key event and the button of a mouse button event.
    void post(EventType type, int code = 0)
    {
        // Taken from the renderer at each call and not through the game, so events can still be
        // posted after the game has been destroyed.
        Controls* controls = renderer->controls();
        switch (type) {
        case ET_KeyPress:
            controls->postEvent(type, keyPress(code));
            break;
        case ET_KeyRelease:
            controls->postEvent(type, keyRelease(code));
            break;
        case ET_MousePress: {
            MousePressEvent event;
            event.Button = code;
            controls->postEvent(type, event);
            break;
        }
        case ET_MouseRelease: {
            MouseReleaseEvent event;
            event.Button = code;
            controls->postEvent(type, event);
            break;
        }
        case ET_MouseMove:
            controls->postEvent(type, MouseMoveEvent());
            break;
        case ET_MouseLeave:
            controls->postEvent(type, MouseLeaveEvent());
            break;
        case ET_MouseWheel: {
            MouseWheelEvent event;
            event.Delta = 1;
            controls->postEvent(type, event);
            break;
        }
        case ET_Quit:
            controls->postEvent(type, QuitEvent());
            break;
        default:
            // FAIL returns from post only. The caller goes on, and callsOf then gives an empty
            // list on top of the reported failure.
            FAIL() << "no such event in the table";
        }
    }

    /// The calls one event makes in the state.
    std::vector<std::string> callsOf(const char* state, EventType type, int code = 0)
    {
        // Entering a state is itself recorded, along with whatever it calls, so the calls are
        // cleared after it and before the event. The result then holds only what the handlers of
        // this one event did, in the order they ran.
        game->enterState(state);
        spy().clearCalls();
        post(type, code);
        return spy().operations();
    }

    /// Every registration of the controls, over all event types.
    std::vector<const HandlerEntry*> registrations() const
    {
        // The pointers lead into the controls' own lists, which lets a test compare an entry by
        // address. They hold only until handlers are added or cleared, so collect them again after
        // such a change. They come in the numeric order of the event types, and within one type in
        // the order of its list.
        std::vector<const HandlerEntry*> found;
        for (int type = 0; type < EventTypeCount; ++type) {
            for (const HandlerEntry& entry : renderer->controls()->handlers(static_cast<EventType>(type))) {
                found.push_back(&entry);
            }
        }
        return found;
    }

    // Looks through the conditions of one registration by their dynamic type, so a condition of a
    // class derived from C counts too. An entry without conditions gives false.
    template <typename C>
    static bool carries(const HandlerEntry& entry)
    {
        return std::any_of(entry.first.begin(), entry.first.end(),
                           [](AbstractHandlerCondition* c) { return dynamic_cast<C*>(c) != nullptr; });
    }
};

// One line of the table: the state to enter, the event to post, the two flags to set before it,
// and the complete list of calls expected. An empty list means that the event must reach no
// recorded operation.
struct InputCase
{
    const char* name;
    const char* state;
    EventType type;
    int code;
    bool keyboard;  // the game's keyboard events enabled
    bool console;   // the debug console shown
    std::vector<std::string> calls;
};

// Runs the whole table on a single game. Each comparison covers the full list of calls, so an
// extra handler, one that stays silent or a changed order all fail. An example is Home while
// playing: the key handler comes first, the return to the title second and the console last,
// giving three calls.
TEST_F(GameControlsTest, EachEventReachesTheRowsOfItsStateKeyAndFlagsInOrder)
{
    skipTargets();
    // In each row the first of the two flags enables the keyboard events and the second shows the
    // console, so "On, Off" is the ordinary case.
    const bool On = true;
    const bool Off = false;
    const int Up = lyr::KeyUp;
    const int Down = lyr::KeyDown;
    const int Left = lyr::KeyLeft;
    const int Right = lyr::KeyRight;
    // The expected order follows the order of registration. F8 while playing gives the FPS toggle,
    // then the key handler, then the console. With the keyboard events disabled only the toggle is
    // left, and with the console shown only the playing handler drops out.
    const InputCase cases[] = {
        // The title menu: its five keys and no other.
        {"title, shoot", "titlescreen", ET_KeyPress, lyr::Z, On, Off, {Title, Console}},
        {"title, melee", "titlescreen", ET_KeyPress, lyr::X, On, Off, {Title, Console}},
        {"title, bomb", "titlescreen", ET_KeyPress, lyr::C, On, Off, {Title, Console}},
        {"title, up", "titlescreen", ET_KeyPress, Up, On, Off, {Title, Console}},
        {"title, down", "titlescreen", ET_KeyPress, Down, On, Off, {Title, Console}},
        {"title, left reaches no title handler", "titlescreen", ET_KeyPress, Left, On, Off, {Console}},
        {"title, apply_artefact", "titlescreen", ET_KeyPress, lyr::A, On, Off, {Console}},
        {"title, a released key", "titlescreen", ET_KeyRelease, lyr::Z, On, Off, {}},
        {"title, a mouse button", "titlescreen", ET_MousePress, lyr::MouseLeft, On, Off, {}},
        // Options, highscores, story, defeat and victory: every key.
        {"options, any key", "options", ET_KeyPress, lyr::Q, On, Off, {Options, Console}},
        {"options, a released key", "options", ET_KeyRelease, lyr::Q, On, Off, {}},
        {"highscores, pressed", "highscores", ET_KeyPress, lyr::Q, On, Off, {ScoresPress, Console}},
        {"highscores, released", "highscores", ET_KeyRelease, lyr::Q, On, Off, {ScoresRelease}},
        {"story, pressed", "story", ET_KeyPress, lyr::Q, On, Off, {StoryPress, Console}},
        {"story, released", "story", ET_KeyRelease, lyr::Q, On, Off, {StoryRelease}},
        {"defeat, any key", "defeat", ET_KeyPress, lyr::Q, On, Off, {Defeat, Console}},
        {"victory, any key", "victory", ET_KeyPress, lyr::Q, On, Off, {Victory, Console}},
        // Playing: keys and mouse buttons; Home also returns to the title, after the key handler.
        {"playing, pressed", "playing", ET_KeyPress, lyr::P, On, Off, {PlayPress, Console}},
        {"playing, released", "playing", ET_KeyRelease, lyr::P, On, Off, {PlayRelease}},
        {"playing, left button pressed", "playing", ET_MousePress, lyr::MouseLeft, On, Off, {PlayMousePress}},
        {"playing, right button pressed", "playing", ET_MousePress, lyr::MouseRight, On, Off, {PlayMousePress}},
        {"playing, button released", "playing", ET_MouseRelease, lyr::MouseRight, On, Off, {PlayMouseRelease}},
        {"playing, Home: rows 12 then 16", "playing", ET_KeyPress, lyr::Home, On, Off, {PlayPress, ToTitle, Console}},
        {"playing, the mouse moved", "playing", ET_MouseMove, 0, On, Off, {}},
        // Credits: six keys and the mouse.
        {"credits, up", "credits", ET_KeyPress, Up, On, Off, {MoveUp, Console}},
        {"credits, down", "credits", ET_KeyPress, Down, On, Off, {MoveDown, Console}},
        {"credits, left", "credits", ET_KeyPress, Left, On, Off, {SelectPrevious, Console}},
        {"credits, right", "credits", ET_KeyPress, Right, On, Off, {SelectNext, Console}},
        {"credits, shoot", "credits", ET_KeyPress, lyr::Z, On, Off, {OpenLink, Console}},
        {"credits, melee", "credits", ET_KeyPress, lyr::X, On, Off, {ExitCredits, Console}},
        {"credits, bomb", "credits", ET_KeyPress, lyr::C, On, Off, {Console}},
        {"credits, Home", "credits", ET_KeyPress, lyr::Home, On, Off, {Console}},
        {"credits, the mouse left", "credits", ET_MouseLeave, 0, On, Off, {CreditsLeave}},
        {"credits, left button pressed", "credits", ET_MousePress, lyr::MouseLeft, On, Off, {CreditsPress}},
        {"credits, right button pressed", "credits", ET_MousePress, lyr::MouseRight, On, Off, {}},
        {"credits, left button released", "credits", ET_MouseRelease, lyr::MouseLeft, On, Off, {CreditsRelease}},
        {"credits, right button released", "credits", ET_MouseRelease, lyr::MouseRight, On, Off, {}},
        {"credits, the mouse moved", "credits", ET_MouseMove, 0, On, Off, {CreditsMove}},
        {"credits, the wheel", "credits", ET_MouseWheel, 0, On, Off, {CreditsWheel}},
        {"playing, the wheel", "playing", ET_MouseWheel, 0, On, Off, {}},
        // In every state.
        {"title, F8", "titlescreen", ET_KeyPress, lyr::F8, On, Off, {Fps, Console}},
        {"playing, F8", "playing", ET_KeyPress, lyr::F8, On, Off, {Fps, PlayPress, Console}},
        {"title, Tilde with the console closed: rows 31 then 32", "titlescreen", ET_KeyPress, lyr::Tilde, On, Off,
         {ConsoleToggle, Console}},
        {"credits, the window closed", "credits", ET_Quit, 0, On, Off, {Quit}},
        // Keyboard events disabled (a transition runs): only F8 and the Quit event.
        {"disabled, title, shoot", "titlescreen", ET_KeyPress, lyr::Z, Off, Off, {}},
        {"disabled, playing, F8", "playing", ET_KeyPress, lyr::F8, Off, Off, {Fps}},
        {"disabled, title, Tilde", "titlescreen", ET_KeyPress, lyr::Tilde, Off, Off, {}},
        {"disabled, highscores, released", "highscores", ET_KeyRelease, lyr::Q, Off, Off, {}},
        {"disabled, playing, button pressed", "playing", ET_MousePress, lyr::MouseLeft, Off, Off, {}},
        {"disabled, credits, the mouse moved", "credits", ET_MouseMove, 0, Off, Off, {}},
        {"disabled, titlescreen, the window closed", "titlescreen", ET_Quit, 0, Off, Off, {Quit}},
        // The console shown: the D rows are silent; the console's rows and the credits' mouse still act.
        {"console, title, shoot", "titlescreen", ET_KeyPress, lyr::Z, On, On, {Console}},
        {"console, title, Tilde", "titlescreen", ET_KeyPress, lyr::Tilde, On, On, {ConsoleToggle, Console}},
        {"console, options, any key", "options", ET_KeyPress, lyr::Q, On, On, {Console}},
        {"console, story, released", "story", ET_KeyRelease, lyr::Q, On, On, {}},
        {"console, playing, Home", "playing", ET_KeyPress, lyr::Home, On, On, {Console}},
        {"console, playing, F8", "playing", ET_KeyPress, lyr::F8, On, On, {Fps, Console}},
        {"console, playing, button pressed", "playing", ET_MousePress, lyr::MouseLeft, On, On, {}},
        {"console, credits, up", "credits", ET_KeyPress, Up, On, On, {Console}},
        {"console, credits, the mouse left", "credits", ET_MouseLeave, 0, On, On, {CreditsLeave}},
        {"console, credits, left button pressed", "credits", ET_MousePress, lyr::MouseLeft, On, On, {CreditsPress}},
        {"console, credits, left button released", "credits", ET_MouseRelease, lyr::MouseLeft, On, On,
         {CreditsRelease}},
        {"console, credits, the mouse moved", "credits", ET_MouseMove, 0, On, On, {CreditsMove}},
        {"console, credits, the wheel", "credits", ET_MouseWheel, 0, On, On, {CreditsWheel}},
        {"console, defeat, any key", "defeat", ET_KeyPress, lyr::Q, On, On, {Console}},
        // Both: F8 still acts.
        {"disabled and console, title, F8", "titlescreen", ET_KeyPress, lyr::F8, Off, On, {Fps}},
        {"disabled and console, credits, the wheel", "credits", ET_MouseWheel, 0, Off, On, {}},
        {"disabled and console, victory, the window closed", "victory", ET_Quit, 0, Off, On, {Quit}},
    };
    for (const InputCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The game is shared by all rows and keeps its flag from one to the next, so both branches
        // are needed: a row has to set the flag even when it wants the ordinary value.
        row.keyboard ? game->enableKeyboardEvents() : game->disableKeyboardEvents();
        // Sets the answer directly, because the console's toggle is skipped and a Tilde row
        // therefore cannot show or hide the console for the rows after it.
        spy().consoleShown = row.console;
        EXPECT_EQ(callsOf(row.state, row.type, row.code), row.calls);
    }
    // Three rows of the table post a Quit event, and the game's own onQuit is skipped. A Quit
    // handler left from before the game's controls were installed would have raised this count.
    EXPECT_EQ(quits, 0) << "the handlers installed before are gone";
}

// Checks the structure behind the table: which registrations lack the keyboard guard, and whether
// the key mapping holds the very condition objects the controls test. The second part is what
// makes rebinding work, as a new key is written into those objects.
TEST_F(GameControlsTest, ThirtyRowsCarryTheKeyboardGuardAndTheListsHoldTheConditionsTheControlsCheck)
{
    const std::vector<const HandlerEntry*> entries = registrations();
    // Fatal, as is the check of the two unguarded entries below, because the code after them
    // indexes into the lists.
    ASSERT_EQ(entries.size(), 32u);
    std::vector<const HandlerEntry*> unguarded;
    for (const HandlerEntry* entry : entries) {
        if (!carries<game::KeyboardEventsEnabled>(*entry)) {
            unguarded.push_back(entry);
        }
    }
    ASSERT_EQ(unguarded.size(), 2u);
    // F8's key press and the Quit event, with no other condition.
    const auto& keyPresses = renderer->controls()->handlers(ET_KeyPress);
    const auto& quits = renderer->controls()->handlers(ET_Quit);
    // The Quit entry comes first because registrations walks the event types in numeric order, and
    // Quit has the lower number. Comparing addresses shows that it is this very entry and not one
    // that looks alike.
    EXPECT_EQ(unguarded[0], &quits.at(0));
    EXPECT_TRUE(quits.at(0).first.empty());
    // F8 stands at the head of the key presses, which is why the toggle comes before every other
    // call in the F8 rows of the table.
    EXPECT_EQ(unguarded[1], &keyPresses.at(0));
    // A single condition means that neither the state, the keyboard guard nor the console can hold
    // F8 back.
    ASSERT_EQ(keyPresses.at(0).first.size(), 1u);
    auto* f8 = dynamic_cast<lyr::KeyHoldCondition*>(keyPresses.at(0).first.front());
    ASSERT_NE(f8, nullptr);
    EXPECT_EQ(f8->key(), lyr::F8);

    // Each binding's list holds exactly the key conditions of its rows, as the controls hold them.
    struct Row
    {
        game::KeyMappingConfigEntry entry;
        size_t rows;
    };
    // The counts follow from the two screens that test single bindings. The title uses shoot,
    // melee, bomb, up and down; the credits use shoot, melee, up, down, left and right. That makes
    // 5 + 6 = 11 conditions, so shoot has 2 and bomb 1. The bindings with 0 have no row of their
    // own: while playing, one handler receives every key.
    const Row rows[] = {
        {game::KMCE_Shoot, 2},         {game::KMCE_Melee, 2}, {game::KMCE_Bomb, 1}, {game::KMCE_ApplyArtefact, 0},
        {game::KMCE_SelectArtefact, 0}, {game::KMCE_Up, 2},    {game::KMCE_Down, 2}, {game::KMCE_Left, 1},
        {game::KMCE_Right, 1},         {game::KMCE_Pause, 0}, {game::KMCE_Quit, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(game::KeyMappingConfig::entryName(row.entry));
        const game::KeyMapping::List& list = game->keyMapping().list(row.entry);
        EXPECT_EQ(list.size(), row.rows);
        for (lyr::KeyHoldCondition* condition : list) {
            EXPECT_EQ(condition->key(), game->config().m_key_mapping.value(row.entry));
            // Searches for the same object, not for one with an equal key. A condition left over
            // from an earlier installation could carry the right key and still be one that no
            // handler asks, so rebinding it would change nothing. Only key presses are searched,
            // as every single-key row belongs to them.
            const bool held = std::any_of(keyPresses.begin(), keyPresses.end(), [condition](const HandlerEntry& e) {
                return std::find(e.first.begin(), e.first.end(), condition) != e.first.end();
            });
            EXPECT_TRUE(held) << "a condition the controls do not check";
        }
    }
    EXPECT_NE(dynamic_cast<lyr::ObjectDependentFPSInterpolation*>(renderer->fpsInterpolation()), nullptr);
}

// Changes a binding in the configuration alone, without installing the controls again, and expects
// both conditions of that binding to follow: the one of the title menu and the one of the credits.
TEST_F(GameControlsTest, AReboundKeyActsAtOnceInTheTitleMenuAndTheCredits)
{
    // The title's key handler is left out here on purpose: it has to run for the selection to
    // move. The credits only need to record that they were reached.
    spy().skip({MoveUp, Console});
    // Down first: "Continue" cannot be chosen without a saved game, so "Quit" is selected.
    callsOf("titlescreen", ET_KeyPress, lyr::KeyDown);
    // Fatal, because the steps below tell a working key from a dead one by whether the selection
    // leaves Quit.
    ASSERT_EQ(game->mainMenu()->currentItem(), game::MainMenu::Quit);

    // Up is now W. The old arrow key must reach only the console and leave the selection on Quit,
    // while W must both reach the title handler and move the selection to NewGame. The handler
    // itself therefore has to read the new binding too, not just the condition in front of it.
    game->config().m_key_mapping.setValue(game::KMCE_Up, lyr::W);
    EXPECT_EQ(callsOf("titlescreen", ET_KeyPress, lyr::KeyUp), std::vector<std::string>{Console});
    EXPECT_EQ(game->mainMenu()->currentItem(), game::MainMenu::Quit);
    EXPECT_EQ(callsOf("titlescreen", ET_KeyPress, lyr::W), (std::vector<std::string>{Title, Console}));
    EXPECT_EQ(game->mainMenu()->currentItem(), game::MainMenu::NewGame) << "W moved the selection up";
    EXPECT_EQ(callsOf("credits", ET_KeyPress, lyr::W), (std::vector<std::string>{MoveUp, Console}));
    EXPECT_EQ(callsOf("credits", ET_KeyPress, lyr::KeyUp), std::vector<std::string>{Console});
}

// Installing the controls clears the handler lists, and here that happens while one of those lists
// is being walked. The test checks that the delivery finishes undisturbed and that exactly one set
// of rows is left afterwards.
TEST_F(GameControlsTest, ControlsInstalledAgainFromInsideAHandlerKeepOneSetAndFollowRebinding)
{
    skipTargets();
    // Added after the game's rows with no condition but the event type, so it runs last on any key
    // press. It is not one of the 32 rows, and the clearing it triggers removes it as well.
    renderer->controls()->add(HandlerTypeAndConditions(ET_KeyPress),
                              new VoidStdFunctionHandler([this] { game->initRendererControls(); }));
    EXPECT_EQ(callsOf("titlescreen", ET_KeyPress, lyr::Z),
              (std::vector<std::string>{Title, Console, "initRendererControls"}))
        << "the clearing waits for the end of the delivery";
    // 32 and not 33 or 64: the added handler and the first set are gone, and the new set is there
    // once. Likewise the Up binding lists 2 conditions and not 4, so the conditions of the first
    // set have left the mapping.
    EXPECT_EQ(registrations().size(), 32u);
    EXPECT_EQ(game->keyMapping().list(game::KMCE_Up).size(), 2u);

    game->config().m_key_mapping.setValue(game::KMCE_Up, lyr::W);
    // The list no longer ends with initRendererControls, which shows from the outside that the
    // added handler is gone. It also shows that the new conditions follow the binding changed
    // after the second installation.
    EXPECT_EQ(callsOf("titlescreen", ET_KeyPress, lyr::W), (std::vector<std::string>{Title, Console}));
    EXPECT_EQ(callsOf("credits", ET_KeyPress, lyr::W), (std::vector<std::string>{MoveUp, Console}));
    EXPECT_EQ(game->machine()->currentState(), "credits") << "the states are kept";
}

// Counts how often the cursor moves its image and draws nothing. The counter belongs to the test
// and must outlive every setPos call.
class RecordingCursorImage : public lyr::MouseCursorImage
{
public:
    explicit RecordingCursorImage(int* moves) : m_moves(moves) {}
    void setPos(const lyr::Point2D&) override { ++*m_moves; }
    void render(lyr::Renderer*) override {}

private:
    int* m_moves;
};

// The cursor registers handlers with the same controls the game clears, and these must survive.
// Its image is therefore set first and the game's controls are installed again after it.
TEST_F(GameControlsTest, TheCursorKeepsItsOwnHandlersAcrossTheClearing)
{
    skipTargets();
    int moves = 0;
    lyr::MouseCursor* cursor = renderer->cursor();
    cursor->setImage(new RecordingCursorImage(&moves));
    game->initRendererControls();

    EXPECT_EQ(callsOf("credits", ET_MouseMove), std::vector<std::string>{CreditsMove});
    // Exactly one move for one event: 0 would mean that the clearing took the cursor's handler, 2
    // that it was registered twice. The spy does not see this handler, so the image has to count.
    EXPECT_EQ(moves, 1) << "the cursor follows the mouse";

    // Taking the cursor's handlers out leaves the game's alone.
    cursor->clearCursorImage();
    // Back to the game's 32 rows, so the cursor had added entries of its own and took out only
    // those.
    EXPECT_EQ(registrations().size(), 32u);
    EXPECT_EQ(callsOf("credits", ET_MouseMove), std::vector<std::string>{CreditsMove});
    EXPECT_EQ(callsOf("credits", ET_KeyPress, lyr::X), (std::vector<std::string>{ExitCredits, Console}));
}

// The renderer outlives the game here, and its controls would otherwise keep handlers that call
// into a destroyed object.
TEST_F(GameControlsTest, AGameDestroyedTakesItsHandlersAndEmptiesItsLists)
{
    skipTargets();
    game.reset();
    EXPECT_TRUE(registrations().empty());
    // Destroying the game may itself record calls, so they are dropped before the events are
    // posted.
    spy().clearCalls();
    post(ET_KeyPress, lyr::Z);
    post(ET_Quit);
    // Skipped operations are recorded too, so an empty list means that neither event reached any
    // of the listed targets.
    EXPECT_TRUE(spy().calls().empty());
}

} // namespace
