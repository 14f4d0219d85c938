// The wrappers that -Wl,--wrap routes the listed operations to. Each takes the object as its first argument, as the
// member function does.
#include "screencalls.h"

#include "game/leveltransition.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"

#include <string>

// Stands in for operations of the game, the gameplay process and the level transition once the
// linker routes their calls here. Most wrappers turn a call into one line of text and hand it with
// the object to record(), which appends both to the one ScreenCalls under the shared lock. Where a
// result is wanted, fields that a test fills in beforehand can supply it. The two classes are only
// declared, since their pointers are passed on and never followed.
class Game;
class GameplayProcess;

namespace gametesting
{

ScreenCalls& screenCalls()
{
    // Built on the first call, so it is ready however early a wrapper runs. The reference goes out
    // without the lock, which only record() takes here.
    static ScreenCalls calls;
    return calls;
}

std::mutex& screenCallsLock()
{
    // Not recursive: a thread that holds it must not call an operation that records, or it would
    // wait on itself.
    static std::mutex lock;
    return lock;
}

} // namespace gametesting

namespace
{

void record(const void* object, const std::string& call)
{
    // One lock covers both appends, so entry i of calls and entry i of objects belong to the same
    // call even when two threads record.
    std::lock_guard<std::mutex> guard(gametesting::screenCallsLock());
    gametesting::screenCalls().calls.push_back(call);
    gametesting::screenCalls().objects.push_back(object);
}

} // namespace

// The title menu takes the address of the wrapped activities, which the linker then points at the wrapper: its
// lowest bit must be clear, as a member function's is (a set bit marks a virtual one).
#define ZELT_MEMBER_WRAPPER __attribute__((aligned(16)))

extern "C" {

// Game

ZELT_MEMBER_WRAPPER void __wrap__ZN4Game19enterGameplayScreenEv(Game* game)
{
    record(game, "Game::enterGameplayScreen");
}

// The symbol carries the mangled signature, here with 16 for the length of enterStoryScreen;
// renaming the method or changing its parameters gives another symbol, which this wrapper no
// longer answers.
ZELT_MEMBER_WRAPPER void __wrap__ZN4Game16enterStoryScreenEv(Game* game)
{
    record(game, "Game::enterStoryScreen");
}

ZELT_MEMBER_WRAPPER void __wrap__ZN4Game20enterHighscoreScreenEv(Game* game)
{
    record(game, "Game::enterHighscoreScreen");
}

ZELT_MEMBER_WRAPPER void __wrap__ZN4Game18enterOptionsScreenEv(Game* game)
{
    record(game, "Game::enterOptionsScreen");
}

ZELT_MEMBER_WRAPPER void __wrap__ZN4Game18enterCreditsScreenEv(Game* game)
{
    record(game, "Game::enterCreditsScreen");
}

ZELT_MEMBER_WRAPPER void __wrap__ZNK4Game19enterContinueScreenEv(const Game* game)
{
    record(game, "Game::enterContinueScreen");
}

void __wrap__ZN4Game19enterMainMenuScreenEv(Game* game)
{
    record(game, "Game::enterMainMenuScreen");
}

void __wrap__ZN4Game12startNewGameEv(Game* game)
{
    record(game, "Game::startNewGame");
}

ZELT_MEMBER_WRAPPER void __wrap__ZNK4Game4quitEv(const Game* game)
{
    record(game, "Game::quit");
}

void __wrap__ZN4Game9playThemeERKN3lyr6StringE(Game* game, const lyr::String& name)
{
    record(game, "Game::playTheme " + name);
}

::irrklang::ISound* __wrap__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game* game, const lyr::String& name,
                                                                  bool looped, bool music)
{
    // With looped alone the line reads "Game::playSound sounds/graze looped"; with neither flag it
    // ends after the name.
    record(game, "Game::playSound " + name + (looped ? " looped" : "") + (music ? " music" : ""));
    return gametesting::screenCalls().sound;
}

void __wrap__ZN4Game25invalidateAndSaveProgressEv(Game* game)
{
    record(game, "Game::invalidateAndSaveProgress");
}

game::PrefetchTaskResult __wrap__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game* game, const lyr::String& tree,
                                                                          const lyr::String& list)
{
    // With loadTree set, the call leaves no record, and the lock is not held while the function
    // runs.
    if (gametesting::screenCalls().loadTree) {
        return gametesting::screenCalls().loadTree(game, tree, list);
    }
    record(game, "Game::performLoadingTree " + tree + " " + list);
    return game::PrefetchTaskResult::success();
}

void __wrap__ZN4Game15hideOptionsMenuEb(Game* game, bool returnToPreviousState)
{
    record(game, std::string("Game::hideOptionsMenu ") + (returnToPreviousState ? "true" : "false"));
}

void __wrap__ZNK4Game4saveEv(const Game* game)
{
    record(game, "Game::save");
}

void __wrap__ZNK4Game13trySaveConfigERKN3lyr5Size2IjEE(const Game* game, const lyr::Size2I& resolution)
{
    record(game, "Game::trySaveConfig " + std::to_string(resolution.width) + "X" + std::to_string(resolution.height));
}

// GameplayProcess

void __wrap__ZN15GameplayProcess10forcePauseEv(GameplayProcess* process)
{
    record(process, "GameplayProcess::forcePause");
}

void __wrap__ZN15GameplayProcess12forceUnpauseEv(GameplayProcess* process)
{
    record(process, "GameplayProcess::forceUnpause");
}

void __wrap__ZN15GameplayProcess13playGameSoundERKN3lyr6StringE(GameplayProcess* process, const lyr::String& name)
{
    record(process, "GameplayProcess::playGameSound " + name);
}

// Leaves no record, so reading the score does not disturb a comparison of calls.
unsigned int __wrap__ZNK15GameplayProcess15lastPlayerScoreEv(const GameplayProcess*)
{
    return gametesting::screenCalls().lastPlayerScore;
}

// LevelTransition: the callback form without a level.

void __wrap__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringENS_19LevelTransitionTypeE(
    game::LevelTransition* transition, const std::function<void()>& onClear, const std::function<void()>& onReady,
    const lyr::String& state, game::LevelTransitionType type)
{
    record(transition, "LevelTransition::startTransition " + state + " " + std::to_string(static_cast<int>(type)));
    // Copied and not run here: a test can call them itself, and a later transition replaces them.
    gametesting::screenCalls().onClear = onClear;
    gametesting::screenCalls().onReady = onReady;
}

} // extern "C"
