// The --wrap targets of the operations in actcompletecalls.h. None calls the operation it stands for.
#include "actcompletecalls.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"

#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

namespace gametesting
{

// Built on the first call and shared by the wrappers and the tests of the program, so what one
// test records stays until it is taken or cleared.
ActCompleteCalls& actCompleteCalls()
{
    static ActCompleteCalls calls;
    return calls;
}

} // namespace gametesting

using gametesting::actCompleteCalls;

extern "C" {

// Game::stopTheme() const
void __wrap__ZNK4Game9stopThemeEv(const Game*)
{
    // The linker finds these functions by name: __wrap_ plus the mangled name of the operation. A
    // change to its parameters or its constness changes that name, so the wrapper and the link
    // option must follow. The object comes first, as an explicit parameter.
    actCompleteCalls().record("Game::stopTheme");
}

// Game::playTheme(const lyr::String&)
void __wrap__ZN4Game9playThemeERKN3lyr6StringE(Game*, const lyr::String& name)
{
    actCompleteCalls().record("Game::playTheme " + name);
}

// Game::playSound(const lyr::String&, bool, bool) const
irrklang::ISound* __wrap__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game*, const lyr::String& name, bool looped,
                                                                bool music)
{
    // The flags become words only when set: a plain click reads "Game::playSound sounds/click",
    // and a looped piece of music ends in " looped music".
    actCompleteCalls().record("Game::playSound " + name + (looped ? " looped" : "") + (music ? " music" : ""));
    // Nothing is played, so there is no sound handle to give back.
    return nullptr;
}

// Game::evalInContext(const lyr::String&) const: recorded, then evaluated as the game does.
void __wrap__ZNK4Game13evalInContextERKN3lyr6StringE(const Game* self, const lyr::String& text)
{
    // Recorded before the evaluation, so that calls made by the script itself come after it in the
    // list.
    actCompleteCalls().record("Game::evalInContext " + text);
    lyr::String error;
    // A script error fails the running test with the text and the message, since the operation
    // returns nothing that could report it.
    EXPECT_TRUE(self->context()->eval(text, true, &error)) << text << ": " << error;
}

// Game::fetchSpriteOptionsByName(const lyr::String&) const: the default tree, then its subtrees.
Game::SpriteOptionsAndTexture __wrap__ZNK4Game24fetchSpriteOptionsByNameERKN3lyr6StringE(const Game* self,
                                                                                         const lyr::String& name)
{
    lyr::resource::Tree* tree = self->renderer()->tree("");
    // missingOptions lets a test hide a name that the tree does hold; the caller then gets the
    // same empty pair as without a tree.
    if (!tree || actCompleteCalls().missingOptions.count(name) != 0) {
        return {};
    }
    lyr::Sprite2D::Options* options = tree->get<lyr::Sprite2D::Options>(name);
    // Without options there is no texture name to look up, so both pointers stay null.
    return {options, options ? tree->get<lyr::Texture>(options->Texture) : nullptr};
}

// Game::keyToString(lyr::KeyboardKey) const
lyr::String __wrap__ZNK4Game11keyToStringEN3lyr11KeyboardKeyE(const Game* self, lyr::KeyboardKey key)
{
    // Not recorded, so it adds no line to the lists of calls that the tests compare.
    return ::keyToString(key, self->currentLanguage());
}

// Game::performLoadingTree(const lyr::String&, const lyr::String&)
game::PrefetchTaskResult __wrap__ZN4Game18performLoadingTreeERKN3lyr6StringES3_(Game*, const lyr::String& tree,
                                                                               const lyr::String& list)
{
    actCompleteCalls().record("Game::performLoadingTree " + tree + " " + list);
    // Reports success without loading anything; a test that needs the tree loads it itself.
    return game::PrefetchTaskResult::success();
}

// Game::performUnloadingTree(const lyr::String&)
game::PrefetchTaskResult __wrap__ZN4Game20performUnloadingTreeERKN3lyr6StringE(Game*, const lyr::String& tree)
{
    actCompleteCalls().record("Game::performUnloadingTree " + tree);
    return game::PrefetchTaskResult::success();
}

// game::LevelTransition::addTaskForPrefetchThread(const std::function<game::PrefetchTaskResult()>&)
void __wrap__ZN4game15LevelTransition24addTaskForPrefetchThreadERKSt8functionIFNS_18PrefetchTaskResultEvEE(
    game::LevelTransition*, const std::function<game::PrefetchTaskResult()>& task)
{
    actCompleteCalls().record("LevelTransition::addTaskForPrefetchThread");
    // The task is kept, not run: the test calls it when it wants to see what it does.
    actCompleteCalls().prefetchTasks.push_back(task);
}

// game::LevelTransition::addAfterClearTask(const std::function<void()>&)
void __wrap__ZN4game15LevelTransition17addAfterClearTaskERKSt8functionIFvvEE(game::LevelTransition*,
                                                                            const std::function<void()>& task)
{
    actCompleteCalls().record("LevelTransition::addAfterClearTask");
    // Kept until the test has cleared the scenes itself and runs it.
    actCompleteCalls().afterClearTasks.push_back(task);
}

// game::LevelTransition::startTransition(onClear, onReady, state, type)
void __wrap__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringENS_19LevelTransitionTypeE(
    game::LevelTransition*, const std::function<void()>& onClear, const std::function<void()>& onReady,
    const lyr::String& state, game::LevelTransitionType type)
{
    // The type is written as its number, so a transition to the state "playing" with type 0 ends
    // in "playing 0".
    actCompleteCalls().record("LevelTransition::startTransition " + state + " " + std::to_string(type));
    // Each transition overwrites the callbacks of the one before; the test plays the transition's
    // part by calling onClear and then onReady.
    actCompleteCalls().onClear = onClear;
    actCompleteCalls().onReady = onReady;
}

// game::LevelTransition::startTransition(onClear, onReady, level, state, type)
void
__wrap__ZN4game15LevelTransition15startTransitionERKSt8functionIFvvEES5_RKN3lyr6StringES9_NS_19LevelTransitionTypeE(
    game::LevelTransition*, const std::function<void()>& onClear, const std::function<void()>& onReady,
    const lyr::String& level, const lyr::String& state, game::LevelTransitionType type)
{
    // The level is written before the state, which tells this overload's line apart from the one
    // without a level.
    actCompleteCalls().record("LevelTransition::startTransition " + level + " " + state + " " + std::to_string(type));
    actCompleteCalls().onClear = onClear;
    actCompleteCalls().onReady = onReady;
}

// game::LevelTransition::startTransition(file, level, state)
void __wrap__ZN4game15LevelTransition15startTransitionERKN3lyr6StringES4_S4_(game::LevelTransition*,
                                                                          const lyr::String& file,
                                                                          const lyr::String& level,
                                                                          const lyr::String& state)
{
    // This overload has no callbacks, so onClear and onReady keep what an earlier call stored.
    actCompleteCalls().record("LevelTransition::startTransition " + file + " as " + level + " " + state);
}

// Game::clearPrefetchedLevel(const lyr::String&)
void __wrap__ZN4Game20clearPrefetchedLevelERKN3lyr6StringE(Game*, const lyr::String& name)
{
    actCompleteCalls().record("Game::clearPrefetchedLevel " + name);
}

// Game::clearPrefetchedLevels(const lyr::Vector<lyr::String>&)
void __wrap__ZN4Game21clearPrefetchedLevelsERKN3lyr6VectorINS0_6StringEEE(Game*, const lyr::Vector<lyr::String>& names)
{
    std::string line = "Game::clearPrefetchedLevels";
    // The names go on one line in the order given, so one comparison covers their order and
    // number; an empty list leaves the bare operation name.
    for (const lyr::String& name : names) {
        line += " " + name;
    }
    actCompleteCalls().record(line);
}

// Game::quit() const
void __wrap__ZNK4Game4quitEv(const Game*)
{
    // Only recorded, so the test program goes on.
    actCompleteCalls().record("Game::quit");
}

// Game::enterMainMenuScreen()
void __wrap__ZN4Game19enterMainMenuScreenEv(Game*)
{
    actCompleteCalls().record("Game::enterMainMenuScreen");
}

// Game::enterVictoryCutScene() const
void __wrap__ZNK4Game20enterVictoryCutSceneEv(const Game*)
{
    actCompleteCalls().record("Game::enterVictoryCutScene");
}

// game::ActCompleteScreen::enterScreen()
void __wrap__ZN4game17ActCompleteScreen11enterScreenEv(game::ActCompleteScreen*)
{
    // A wrapper takes effect only in a program linked with --wrap for its symbol. The screen's own
    // test calls the real enterScreen and checks what that records.
    actCompleteCalls().record("ActCompleteScreen::enterScreen");
}

// GameplayProcess::givePlayerArtifact(unsigned int)
void __wrap__ZN15GameplayProcess18givePlayerArtifactEj(GameplayProcess*, unsigned int id)
{
    actCompleteCalls().record("GameplayProcess::givePlayerArtifact " + std::to_string(id));
}

// GameplayProcess::clearCompletionPopupDisplayFlags()
void __wrap__ZN15GameplayProcess32clearCompletionPopupDisplayFlagsEv(GameplayProcess*)
{
    actCompleteCalls().record("GameplayProcess::clearCompletionPopupDisplayFlags");
}

// GameplayProcess::giveCompletionScoreAndDisplayCompletionPopup(): with the number of scenes on the renderer then,
// since the popup goes on the topmost one.
void __wrap__ZN15GameplayProcess44giveCompletionScoreAndDisplayCompletionPopupEv(GameplayProcess* self)
{
    // The count is read at the moment of the call, which shows whether the screen's scene was
    // already on the renderer.
    actCompleteCalls().record("GameplayProcess::giveCompletionScoreAndDisplayCompletionPopup over " +
                              std::to_string(self->game()->renderer()->scenes().size()) + " scene(s)");
}

// GameplayProcess::proceedToNextLevel()
void __wrap__ZN15GameplayProcess18proceedToNextLevelEv(GameplayProcess*)
{
    // Stands in for the step to the next level in the screen's test, where it is the last line
    // recorded when a choice is confirmed.
    actCompleteCalls().record("GameplayProcess::proceedToNextLevel");
}

} // extern "C"
