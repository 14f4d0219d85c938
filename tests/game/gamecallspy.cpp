#include "gamecallspy.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/defeatscreen.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/highscoretable.h"
#include "game/mainmenu.h"
#include "game/maintheme.h"
#include "game/optionsmenu.h"
#include "game/player/player.h"
#include "game/storyscreen.h"
#include "game/victoryscreen.h"
#include "widgets/fpswidget.h"

#include "input/events.h"

#include <ostream>

gametesting::GameCallSpy& gametesting::GameCallSpy::instance()
{
    // A function-local static is constructed on first use, and the language guarantees a single
    // construction even if two threads arrive together. Wrappers can run on threads other than the
    // test's, so the first caller need not be the test itself.
    static GameCallSpy spy;
    return spy;
}

// Returns the spy to a state in which wrappers record and pass through to the real bodies. Since
// the spy lives as long as the process, skips, hooks and stored callbacks from one test would
// otherwise leak into the next.
void gametesting::GameCallSpy::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_skipped.clear();
    initialization = nullptr;
    collisionHandlersRecordOnly = false;
    consoleShown.reset();
    // Only used when performLoadingTree is skipped: a test that wants a failed load overwrites it
    // after reset(), and one that says nothing gets a successful load.
    loadingTreeResult = game::PrefetchTaskResult::success();
    onClear = nullptr;
    onReady = nullptr;
    prefetchTasks.clear();
    // Whichever thread calls reset() is stored as the main one, so call it from the thread that
    // drives the test and not from a helper thread.
    m_main = std::this_thread::get_id();
}

// Drops the log alone; skips, hooks, kept callbacks and prefetch tasks stay. This lets a test do
// its setup, forget the calls that setup made, and then check just the calls of the step under
// test.
void gametesting::GameCallSpy::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

// Adds to the names already skipped, so repeated calls accumulate and only reset() takes names out
// again. A name works only if its wrapper asks runs(); for the others, such as "enterState" or
// "playTheme", skipping changes nothing.
void gametesting::GameCallSpy::skip(std::initializer_list<std::string> operations)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_skipped.insert(operations.begin(), operations.end());
}

// Tells a wrapper whether to go on to the real body. The comparison is on the exact recorded text,
// so "GameplayProcess::init" has to be written in full: skipping "init" would leave it running.
// The lock ends with this call, before the real body starts, so that body can reach other wrappers
// without blocking on the mutex.
bool gametesting::GameCallSpy::runs(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_skipped.count(operation) == 0;
}

std::vector<std::string> gametesting::GameCallSpy::operations() const
{
    std::vector<std::string> names;
    // The loop walks the copy returned by calls(), which takes the lock itself. Locking here as
    // well would lock a non-recursive std::mutex twice on the same thread.
    for (const GameCall& call : calls()) {
        names.push_back(call.operation);
    }
    return names;
}

// Appends in the order in which threads get the lock. Wrappers record before they run the real
// body, so an outer call stands in the log ahead of the wrapped calls it makes.
void gametesting::GameCallSpy::record(const std::string& operation, const std::string& argument)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({operation, argument});
}

// Returns a copy made under the lock, so the caller can iterate over it while other threads go on
// recording. Calls recorded later do not show up in it.
std::vector<gametesting::GameCall> gametesting::GameCallSpy::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

// Filters the log by name and keeps the order of the calls, not the order of the names asked for.
// With the log A, B, A, C and the names {C, A} the result is A, A, C. A name listed twice yields
// its calls twice, and an empty list yields nothing.
std::vector<gametesting::GameCall> gametesting::GameCallSpy::callsOf(const std::vector<std::string>& operations) const
{
    std::vector<GameCall> found;
    for (const GameCall& call : calls()) {
        for (const std::string& operation : operations) {
            if (call.operation == operation) {
                found.push_back(call);
            }
        }
    }
    return found;
}

// Gives failed comparisons a readable form: an operation "GameplayProcess::startNewGame" with the
// argument "2 5" prints as GameplayProcess::startNewGame(2 5).
std::ostream& gametesting::operator<<(std::ostream& out, const GameCall& call)
{
    return out << call.operation << "(" << call.argument << ")";
}

namespace
{
gametesting::GameCallSpy& spy()
{
    return gametesting::GameCallSpy::instance();
}

// Turns the key code into decimal text, as the log holds strings only; a key code of 65 is
// recorded as "65", and tests have to compare with that form.
std::string keyText(const lyr::input::KeyEvent& event)
{
    return std::to_string(event.Key);
}
} // namespace

// The game takes the address of some wrapped member functions (input handlers, callbacks), which the linker then
// points at the wrapper: its lowest bit must be clear, as a member function's is (a set bit marks a virtual one).
#define ZELT_SPY_WRAPPER __attribute__((aligned(16)))

// A wrapped member function without arguments or result: recorded, then run unless skipped.
#define ZELT_SPY_CALL(symbol, Self, name)                                                                             \
    void __real_##symbol(Self*);                                                                                     \
    ZELT_SPY_WRAPPER void __wrap_##symbol(Self* self)                                                                  \
    {                                                                                                                \
        spy().record(name);                                                                                          \
        if (spy().runs(name)) {                                                                                      \
            __real_##symbol(self);                                                                                   \
        }                                                                                                            \
    }

// The same for a handler of an input event; a key event's key code is the recorded argument.
#define ZELT_SPY_KEY(symbol, Self, Event, name)                                                                       \
    void __real_##symbol(Self*, const lyr::input::Event&);                                                           \
    ZELT_SPY_WRAPPER void __wrap_##symbol(Self* self, const lyr::input::Event& event)                                  \
    {                                                                                                                \
        spy().record(name, keyText(event));                                                                          \
        if (spy().runs(name)) {                                                                                      \
            __real_##symbol(self, event);                                                                            \
        }                                                                                                            \
    }
// For events without a key code, so only the name is recorded. Event is a macro parameter here, so
// the text lyr::input::Event in the body becomes, for example, lyr::input::MousePressEvent; the
// type passed in has to be the one encoded in the symbol.
#define ZELT_SPY_MOUSE(symbol, Self, Event, name)                                                                     \
    void __real_##symbol(Self*, const lyr::input::Event&);                                                           \
    ZELT_SPY_WRAPPER void __wrap_##symbol(Self* self, const lyr::input::Event& event)                                  \
    {                                                                                                                \
        spy().record(name);                                                                                          \
        if (spy().runs(name)) {                                                                                      \
            __real_##symbol(self, event);                                                                            \
        }                                                                                                            \
    }

// The wrapped operations: the linker sends every call from another object file to __wrap_<name>, and __real_<name>
// is the Game's own body. A member function takes its object first; a class result comes through the same hidden
// pointer as for a free function.
extern "C" {

// These declarations have C linkage, so the linker matches them by name alone and no mismatch in
// parameters or result is reported. When a signature in the game changes, the mangled name and the
// types here have to change together. In the name, each number is the length of the identifier
// after it: 4Game, 16fireOnLoadEvents.
void __real__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(Game*, const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    // This wrapper and the next few do not ask runs(): they observe the call and the real body
    // runs even if the name was passed to skip().
    spy().record("fireOnLoadEvents", name);
    __real__ZN4Game16fireOnLoadEventsERKN3lyr6StringE(game, name);
}

void __real__ZN4Game10enterStateERKN3lyr6StringE(Game*, const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game10enterStateERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("enterState", name);
    __real__ZN4Game10enterStateERKN3lyr6StringE(game, name);
}

void __real__ZN4Game20populateRendererFromERKN3lyr6StringE(Game*, const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game20populateRendererFromERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("populateRendererFrom", name);
    __real__ZN4Game20populateRendererFromERKN3lyr6StringE(game, name);
}

bool __real__ZN4Game13prefetchLevelERKN3lyr6StringES3_(Game*, const lyr::String&, const lyr::String&);
ZELT_SPY_WRAPPER
bool __wrap__ZN4Game13prefetchLevelERKN3lyr6StringES3_(Game* game, const lyr::String& file, const lyr::String& name)
{
    // Both strings go into one argument: a file "a" loaded under the name "b" is logged as "a as
    // b". The real result is handed back, so the caller's handling of success or failure is
    // unaffected.
    spy().record("prefetchLevel", file + " as " + name);
    return __real__ZN4Game13prefetchLevelERKN3lyr6StringES3_(game, file, name);
}

void __real__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(Game*);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(Game* game)
{
    spy().record("clearListOfTreesThatCannotBeUnloaded");
    __real__ZN4Game36clearListOfTreesThatCannotBeUnloadedEv(game);
}

void __real__ZN4Game21performInitializationEb(Game*, bool);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game21performInitializationEb(Game* game, bool withLoader)
{
    spy().record("performInitialization", withLoader ? "true" : "false");
    // A test can put its own function in place of the whole initialization. It receives the game
    // object and replaces the real body completely; withLoader is not passed to it and is visible
    // only in the log. Without a hook the real initialization runs, and skip() has no say here.
    if (spy().initialization) {
        spy().initialization(game);
        return;
    }
    __real__ZN4Game21performInitializationEb(game, withLoader);
}

void __real__ZN4Game20initRendererControlsEv(Game*);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game20initRendererControlsEv(Game* game)
{
    spy().record("initRendererControls");
    __real__ZN4Game20initRendererControlsEv(game);
}

void __real__ZN4Game20initRendererPipelineEv(Game*);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game20initRendererPipelineEv(Game* game)
{
    spy().record("initRendererPipeline");
    // Skipping leaves the renderer pipeline not set up by this call, while the log still shows
    // that the game asked for it.
    if (spy().runs("initRendererPipeline")) {
        __real__ZN4Game20initRendererPipelineEv(game);
    }
}

game::PrefetchTaskResult __real__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game*, const lyr::String&);
ZELT_SPY_WRAPPER
game::PrefetchTaskResult __wrap__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game* game, const lyr::String& tree)
{
    // Unlike loading, unloading cannot be skipped or given a preset result: the caller gets what
    // the real body returns.
    spy().record("performUnloadingTree", tree);
    return __real__ZN4Game20performUnloadingTreeERKN3lyr6StringE(game, tree);
}

// On the main thread the Game's own hand-off runs the function at once; that contract is kept here, so that the
// tests do not depend on how far the hand-off is built.
bool __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game*, const std::function<void()>&);
ZELT_SPY_WRAPPER
bool __wrap__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(Game* game, const std::function<void()>& function)
{
    spy().record("runOnMainThread", spy().isMainThread() ? "main thread" : "other thread");
    // On the main thread the function has finished by the time this returns, so its effects and
    // the calls it makes can be checked straight away; the real body is not entered. The function
    // must not be empty, since calling an empty std::function throws. Other threads take the real
    // hand-off, and its result is returned unchanged.
    if (spy().isMainThread()) {
        function();
        return true;
    }
    return __real__ZN4Game15runOnMainThreadERKSt8functionIFvvEE(game, function);
}

void __real__ZN4Game16killLoaderScreenEv(Game*);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game16killLoaderScreenEv(Game* game)
{
    spy().record("killLoaderScreen");
    __real__ZN4Game16killLoaderScreenEv(game);
}

void __real__ZNK4Game4quitEv(const Game*);
ZELT_SPY_WRAPPER
void __wrap__ZNK4Game4quitEv(const Game* game)
{
    // Recording does not hold the quit back: the real body runs in any case, as there is no skip
    // check.
    spy().record("quit");
    __real__ZNK4Game4quitEv(game);
}

void __real__ZN4Game9playThemeERKN3lyr6StringE(Game*, const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZN4Game9playThemeERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    spy().record("playTheme", name);
    __real__ZN4Game9playThemeERKN3lyr6StringE(game, name);
}

// GameplayProcess::onCollision<name>(const lyr::p2d::BasicCollisionEvent&), length the length of its name.
#define ZELT_SPY_ON_COLLISION_HANDLER(length, name)                                                                   \
    void __real__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(                               \
        GameplayProcess*, const lyr::p2d::BasicCollisionEvent&);                                                      \
    ZELT_SPY_WRAPPER void __wrap__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(               \
        GameplayProcess* process, const lyr::p2d::BasicCollisionEvent& event)                                         \
    {                                                                                                                 \
        spy().record(#name);                                                                                          \
        if (!spy().collisionHandlersRecordOnly) {                                                                     \
            __real__ZN15GameplayProcess##length##name##ERKN3lyr3p2d19BasicCollisionEventE(process, event);            \
        }                                                                                                             \
    }

// The length is pasted into the mangled name and must equal the number of characters in the
// handler's name: onCollision has 11, Walls 5 and Ball 4, which makes 20. A wrong number forms a
// symbol that belongs to no handler. The log gets the bare name without the class, and
// collisionHandlersRecordOnly switches the bodies of all these handlers off together, whatever
// skip() was given.
ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionWallsBall)
ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionGoheiBall)
ZELT_SPY_ON_COLLISION_HANDLER(27, onCollisionPlayerDamageBall)
ZELT_SPY_ON_COLLISION_HANDLER(23, onCollisionWallsOmamori)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionBallOmamori)
ZELT_SPY_ON_COLLISION_HANDLER(20, onCollisionBallCards)
ZELT_SPY_ON_COLLISION_HANDLER(30, onCollisionArtifactRocketCards)
ZELT_SPY_ON_COLLISION_HANDLER(19, onCollisionBallBoss)
ZELT_SPY_ON_COLLISION_HANDLER(29, onCollisionArtifactRocketBoss)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionRocketBoss)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBonusWalls)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBonusGohei)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionBulletWalls)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBulletBall)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionGoheiBullet)
ZELT_SPY_ON_COLLISION_HANDLER(29, onCollisionPlayerDamageBullet)
ZELT_SPY_ON_COLLISION_HANDLER(27, onCollisionPlayerDamageBoss)
ZELT_SPY_ON_COLLISION_HANDLER(22, onCollisionRocketCards)
ZELT_SPY_ON_COLLISION_HANDLER(18, onCollisionBallPad)
ZELT_SPY_ON_COLLISION_HANDLER(21, onCollisionBallPortal)

#undef ZELT_SPY_ON_COLLISION_HANDLER

// The screens, steps and input handlers (gamestates.cpp, gamesteps.cpp, gamecontrols.cpp) and what they reach.

game::PrefetchTaskResult __real__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game*, const lyr::String&,
                                                                               const lyr::String&);
ZELT_SPY_WRAPPER
game::PrefetchTaskResult __wrap__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game* game, const lyr::String& tree,
                                                                               const lyr::String& list)
{
    // Tree and list are joined by one space, so a tree "t" with a list "l" is logged as "t l".
    spy().record("performLoadingTree", tree + " " + list);
    if (spy().runs("performLoadingTree")) {
        return __real__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(game, tree, list);
    }
    // A skipped load still owes its caller a result, so the preset one is returned; this is how a
    // test exercises the success and failure paths without loading anything.
    return spy().loadingTreeResult;
}

void __real__ZNK4Game13evalInContextERKN3lyr6StringE(const Game*, const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZNK4Game13evalInContextERKN3lyr6StringE(const Game* game, const lyr::String& text)
{
    // The text is logged before the skip check, so a test can compare the exact script the game
    // would evaluate without having it evaluated.
    spy().record("evalInContext", text);
    if (spy().runs("evalInContext")) {
        __real__ZNK4Game13evalInContextERKN3lyr6StringE(game, text);
    }
}

bool __real__ZNK4Game24isDisplayingDebugConsoleEv(const Game*);
ZELT_SPY_WRAPPER
bool __wrap__ZNK4Game24isDisplayingDebugConsoleEv(const Game* game)
{
    // A value in consoleShown, true or false, overrides the real query; an empty one lets the real
    // query answer. The call is not recorded, so checks of the console state do not appear between
    // the operations a test compares.
    if (spy().consoleShown) {
        return *spy().consoleShown;
    }
    return __real__ZNK4Game24isDisplayingDebugConsoleEv(game);
}

// The macro pastes the symbol after __real_ and __wrap_, so it is given with its own leading
// underscore. Names of Game's own members carry no class prefix in the log, which keeps
// "startNewGame" apart from "GameplayProcess::startNewGame"; the two are recorded and skipped
// separately.
ZELT_SPY_CALL(_ZN4Game6onQuitEv, Game, "onQuit")
ZELT_SPY_CALL(_ZN4Game19enterMainMenuScreenEv, Game, "enterMainMenuScreen")
ZELT_SPY_CALL(_ZN4Game12startNewGameEv, Game, "startNewGame")

void __real__ZN15GameplayProcess12startNewGameEjj(GameplayProcess*, unsigned int, unsigned int);
// Written out because the macros cover only functions without arguments or with one event; the jj
// at the end of the symbol stands for the two unsigned parameters.
ZELT_SPY_WRAPPER
void __wrap__ZN15GameplayProcess12startNewGameEjj(GameplayProcess* process, unsigned int chapter, unsigned int level)
{
    // Chapter comes first, then level: chapter 2, level 5 gives "2 5".
    spy().record("GameplayProcess::startNewGame", std::to_string(chapter) + " " + std::to_string(level));
    if (spy().runs("GameplayProcess::startNewGame")) {
        __real__ZN15GameplayProcess12startNewGameEjj(process, chapter, level);
    }
}
// A K after _ZN marks a const member function, and Self is then given as a const type so that the
// wrapper passes the object on with the same constness. The name string is free text to the
// compiler, so it has to match what tests pass to skip() and callsOf().
ZELT_SPY_CALL(_ZN15GameplayProcess12continueGameEv, GameplayProcess, "GameplayProcess::continueGame")
ZELT_SPY_CALL(_ZNK15GameplayProcess17onLanguageChangedEv, const GameplayProcess, "GameplayProcess::onLanguageChanged")
ZELT_SPY_CALL(_ZNK15GameplayProcess21onMenuLanguageChangedEv, const GameplayProcess,
              "GameplayProcess::onMenuLanguageChanged")
ZELT_SPY_CALL(_ZNK15GameplayProcess4initEv, const GameplayProcess, "GameplayProcess::init")
ZELT_SPY_CALL(_ZN15GameplayProcess19initializeCallbacksEv, GameplayProcess, "GameplayProcess::initializeCallbacks")
ZELT_SPY_CALL(_ZN15GameplayProcess19runGameplayPipelineEv, GameplayProcess, "GameplayProcess::runGameplayPipeline")
ZELT_SPY_CALL(_ZNK15GameplayProcess21tryRenderDebugOverlayEv, const GameplayProcess,
              "GameplayProcess::tryRenderDebugOverlay")
ZELT_SPY_KEY(_ZN15GameplayProcess10keyPressedERKN3lyr5input13KeyPressEventE, GameplayProcess, KeyPressEvent,
             "GameplayProcess::keyPressed")
ZELT_SPY_KEY(_ZN15GameplayProcess11keyReleasedERKN3lyr5input15KeyReleaseEventE, GameplayProcess, KeyReleaseEvent,
             "GameplayProcess::keyReleased")
ZELT_SPY_MOUSE(_ZN15GameplayProcess18mouseButtonPressedERKN3lyr5input15MousePressEventE, GameplayProcess,
               MousePressEvent, "GameplayProcess::mouseButtonPressed")
ZELT_SPY_MOUSE(_ZN15GameplayProcess19mouseReleasePressedERKN3lyr5input17MouseReleaseEventE, GameplayProcess,
               MouseReleaseEvent, "GameplayProcess::mouseReleasePressed")
ZELT_SPY_CALL(_ZN15GameplayProcess21tryReturnToMainScreenEv, GameplayProcess, "GameplayProcess::tryReturnToMainScreen")

ZELT_SPY_KEY(_ZN4game7Credits6moveUpERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent, "Credits::moveUp")
ZELT_SPY_KEY(_ZN4game7Credits8moveDownERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent,
             "Credits::moveDown")
ZELT_SPY_KEY(_ZN4game7Credits14selectPreviousERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent,
             "Credits::selectPrevious")
ZELT_SPY_KEY(_ZN4game7Credits10selectNextERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent,
             "Credits::selectNext")
ZELT_SPY_KEY(_ZN4game7Credits11tryOpenLinkERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent,
             "Credits::tryOpenLink")
ZELT_SPY_KEY(_ZN4game7Credits10exitScreenERKN3lyr5input13KeyPressEventE, game::Credits, KeyPressEvent,
             "Credits::exitScreen")
ZELT_SPY_MOUSE(_ZN4game7Credits12onMouseLeaveERKN3lyr5input15MouseLeaveEventE, game::Credits, MouseLeaveEvent,
               "Credits::onMouseLeave")
ZELT_SPY_MOUSE(_ZN4game7Credits17onMousePressEventERKN3lyr5input15MousePressEventE, game::Credits, MousePressEvent,
               "Credits::onMousePressEvent")
ZELT_SPY_MOUSE(_ZN4game7Credits19onMouseReleaseEventERKN3lyr5input17MouseReleaseEventE, game::Credits,
               MouseReleaseEvent, "Credits::onMouseReleaseEvent")
ZELT_SPY_MOUSE(_ZN4game7Credits16onMouseMoveEventERKN3lyr5input14MouseMoveEventE, game::Credits, MouseMoveEvent,
               "Credits::onMouseMoveEvent")
ZELT_SPY_MOUSE(_ZN4game7Credits17onMouseWheelEventERKN3lyr5input15MouseWheelEventE, game::Credits, MouseWheelEvent,
               "Credits::onMouseWheelEvent")
ZELT_SPY_CALL(_ZN4game7Credits17processEventFrameEv, game::Credits, "Credits::processEventFrame")
ZELT_SPY_CALL(_ZN4game7Credits14clearSelectionEv, game::Credits, "Credits::clearSelection")

ZELT_SPY_KEY(_ZN4game14HighscoreTable10keyPressedERKN3lyr5input13KeyPressEventE, game::HighscoreTable, KeyPressEvent,
             "HighscoreTable::keyPressed")
ZELT_SPY_KEY(_ZN4game14HighscoreTable11keyReleasedERKN3lyr5input15KeyReleaseEventE, game::HighscoreTable,
             KeyReleaseEvent, "HighscoreTable::keyReleased")
ZELT_SPY_CALL(_ZN4game14HighscoreTable4initEv, game::HighscoreTable, "HighscoreTable::init")
ZELT_SPY_CALL(_ZN4game14HighscoreTable5startEv, game::HighscoreTable, "HighscoreTable::start")
ZELT_SPY_KEY(_ZN4game12DefeatScreen10keyPressedERKN3lyr5input13KeyPressEventE, game::DefeatScreen, KeyPressEvent,
             "DefeatScreen::keyPressed")
ZELT_SPY_KEY(_ZN4game13VictoryScreen10keyPressedERKN3lyr5input13KeyPressEventE, game::VictoryScreen, KeyPressEvent,
             "VictoryScreen::keyPressed")

ZELT_SPY_CALL(_ZN4game7console12DebugConsole6toggleEv, game::console::DebugConsole, "DebugConsole::toggle")
ZELT_SPY_KEY(_ZN4game7console12DebugConsole14handleKeyPressERKN3lyr5input13KeyPressEventE,
             game::console::DebugConsole, KeyPressEvent, "DebugConsole::handleKeyPress")
ZELT_SPY_CALL(_ZN4game7console12DebugConsole4initEv, game::console::DebugConsole, "DebugConsole::init")

ZELT_SPY_CALL(_ZN7widgets9FPSWidget13toggleDisplayEv, widgets::FPSWidget, "FPSWidget::toggleDisplay")
ZELT_SPY_CALL(_ZNK7widgets9FPSWidget7processEv, const widgets::FPSWidget, "FPSWidget::process")
void __real__ZN7widgets9FPSWidget4initEPN3lyr8RendererE(widgets::FPSWidget*, lyr::Renderer*);
ZELT_SPY_WRAPPER
void __wrap__ZN7widgets9FPSWidget4initEPN3lyr8RendererE(widgets::FPSWidget* widget, lyr::Renderer* renderer)
{
    // Only the call is logged; the renderer pointer is left out of the record and reaches the
    // widget only when the real body runs.
    spy().record("FPSWidget::init");
    if (spy().runs("FPSWidget::init")) {
        __real__ZN7widgets9FPSWidget4initEPN3lyr8RendererE(widget, renderer);
    }
}

ZELT_SPY_CALL(_ZN4game9MainTheme12processDecayEv, game::MainTheme, "MainTheme::processDecay")
ZELT_SPY_CALL(_ZN4game6player6Player14initAnimationsEv, game::player::Player, "Player::initAnimations")
ZELT_SPY_CALL(_ZN4game6player6Player27tryRenderDebugPlayerOverlayEv, game::player::Player,
              "Player::tryRenderDebugPlayerOverlay")
ZELT_SPY_CALL(_ZN4game11StoryScreen5setupEv, game::StoryScreen, "StoryScreen::setup")
ZELT_SPY_CALL(_ZN4game11StoryScreen12startPlayingEv, game::StoryScreen, "StoryScreen::startPlaying")
ZELT_SPY_KEY(_ZN4game11StoryScreen10keyPressedERKN3lyr5input13KeyPressEventE, game::StoryScreen, KeyPressEvent,
             "StoryScreen::keyPressed")
ZELT_SPY_CALL(_ZN4game8MainMenu8populateEv, game::MainMenu, "MainMenu::populate")
ZELT_SPY_CALL(_ZN4game8MainMenu16storeCurrentItemEv, game::MainMenu, "MainMenu::storeCurrentItem")
ZELT_SPY_CALL(_ZN4game8MainMenu17onLanguageChangedEv, game::MainMenu, "MainMenu::onLanguageChanged")
ZELT_SPY_CALL(_ZN4game11OptionsMenu17onLanguageChangedEv, game::OptionsMenu, "OptionsMenu::onLanguageChanged")

void __real__ZN4game11OptionsMenu4showEPN3lyr8RendererE(game::OptionsMenu*, lyr::Renderer*);
ZELT_SPY_WRAPPER
void __wrap__ZN4game11OptionsMenu4showEPN3lyr8RendererE(game::OptionsMenu* menu, lyr::Renderer* renderer)
{
    // Show and hide are skipped by separate names, so a test that wants the menu to leave the
    // renderer alone has to skip both.
    spy().record("OptionsMenu::show");
    if (spy().runs("OptionsMenu::show")) {
        __real__ZN4game11OptionsMenu4showEPN3lyr8RendererE(menu, renderer);
    }
}

void __real__ZN4game11OptionsMenu4hideEPN3lyr8RendererE(game::OptionsMenu*, lyr::Renderer*);
ZELT_SPY_WRAPPER
void __wrap__ZN4game11OptionsMenu4hideEPN3lyr8RendererE(game::OptionsMenu* menu, lyr::Renderer* renderer)
{
    spy().record("OptionsMenu::hide");
    if (spy().runs("OptionsMenu::hide")) {
        __real__ZN4game11OptionsMenu4hideEPN3lyr8RendererE(menu, renderer);
    }
}

// game::LevelTransition::startTransition(onClear, onReady, state, type): the callbacks are kept.
void __real__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringENS_19LevelTransitionTypeE(
    game::LevelTransition*, const std::function<void()>&, const std::function<void()>&, const lyr::String&,
    game::LevelTransitionType);
ZELT_SPY_WRAPPER
void __wrap__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringENS_19LevelTransitionTypeE(
    game::LevelTransition* transition, const std::function<void()>& onClear, const std::function<void()>& onReady,
    const lyr::String& state, game::LevelTransitionType type)
{
    // The transition type is logged as its integer value after the state: state "s" with a type of
    // value 1 becomes "s 1". Reordering the enumeration would therefore change the text that tests
    // expect.
    spy().record("LevelTransition::startTransition", state + " " + std::to_string(static_cast<int>(type)));
    // Both callbacks are stored before the skip check. With the transition skipped, a test can
    // call onClear and onReady itself, at the moments it chooses. A later transition through this
    // overload replaces them, so only the latest pair is available.
    spy().onClear = onClear;
    spy().onReady = onReady;
    if (spy().runs("LevelTransition::startTransition")) {
        __real__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringENS_19LevelTransitionTypeE(
            transition, onClear, onReady, state, type);
    }
}

// game::LevelTransition::startTransition(file, level, state), recorded under the same name.
void __real__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(game::LevelTransition*,
                                                                             const lyr::String&, const lyr::String&,
                                                                             const lyr::String&);
ZELT_SPY_WRAPPER
void __wrap__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(game::LevelTransition* transition,
                                                                             const lyr::String& file,
                                                                             const lyr::String& level,
                                                                             const lyr::String& state)
{
    // Skipping the shared name turns off both overloads. They differ in the log by their argument:
    // three strings here, a state and a number in the other. This one brings no callbacks, so a
    // pair kept from an earlier transition stays in place.
    spy().record("LevelTransition::startTransition", file + " " + level + " " + state);
    if (spy().runs("LevelTransition::startTransition")) {
        __real__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(transition, file, level, state);
    }
}

void __real__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
    game::LevelTransition*, const std::function<game::PrefetchTaskResult()>&);
ZELT_SPY_WRAPPER
void __wrap__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
    game::LevelTransition* transition, const std::function<game::PrefetchTaskResult()>& task)
{
    spy().record("LevelTransition::addTaskForPrefetchThread");
    // Tasks pile up in the order they were added until reset() empties the list; clearCalls()
    // leaves them. When the operation is skipped, the list is the only place the task goes and a
    // test can run it and look at its PrefetchTaskResult. Otherwise the real transition receives
    // it too, and running the stored one repeats its work.
    spy().prefetchTasks.push_back(task);
    if (spy().runs("LevelTransition::addTaskForPrefetchThread")) {
        __real__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
            transition, task);
    }
}

} // extern "C"
