// The --wrap targets of the operations in gameplaycalls.h. Each __wrap_X records the call and goes on to __real_X,
// the operation the game defines; the linker sends every call from another object file through __wrap_X.
#include "gameplaycalls.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

namespace gametesting
{

GameplayCalls& gameplayCalls()
{
    static GameplayCalls calls;
    return calls;
}

} // namespace gametesting

using gametesting::gameplayCalls;

extern "C" {

// GameplayProcess::decrementLife(unsigned int)
void __real__ZN15GameplayProcess13decrementLifeEj(GameplayProcess* self, unsigned int n);
void __wrap__ZN15GameplayProcess13decrementLifeEj(GameplayProcess* self, unsigned int n)
{
    gameplayCalls().decrement_life.push_back(n);
    __real__ZN15GameplayProcess13decrementLifeEj(self, n);
}

// GameplayProcess::decrementEnemyLife(unsigned int, bool)
void __real__ZN15GameplayProcess18decrementEnemyLifeEjb(GameplayProcess* self, unsigned int n, bool completion);
void __wrap__ZN15GameplayProcess18decrementEnemyLifeEjb(GameplayProcess* self, unsigned int n, bool completion)
{
    gameplayCalls().decrement_enemy_life.emplace_back(n, completion);
    __real__ZN15GameplayProcess18decrementEnemyLifeEjb(self, n, completion);
}

// GameplayProcess::onRemainingTimeUpdated(double, double) const
void __real__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(const GameplayProcess* self, double remaining,
                                                              double total);
void __wrap__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(const GameplayProcess* self, double remaining,
                                                              double total)
{
    gameplayCalls().remaining_time.emplace_back(remaining, total);
    __real__ZNK15GameplayProcess22onRemainingTimeUpdatedEdd(self, remaining, total);
}

// GameplayProcess::resetTimeToFinish()
void __real__ZN15GameplayProcess17resetTimeToFinishEv(GameplayProcess* self);
void __wrap__ZN15GameplayProcess17resetTimeToFinishEv(GameplayProcess* self)
{
    ++gameplayCalls().reset_time_to_finish;
    __real__ZN15GameplayProcess17resetTimeToFinishEv(self);
}

// GameplayProcess::doesPlayerHaveNoLifeLeft() const
bool __real__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(const GameplayProcess* self);
bool __wrap__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(const GameplayProcess* self)
{
    if (gameplayCalls().no_life_left.has_value()) {
        return *gameplayCalls().no_life_left;
    }
    return __real__ZNK15GameplayProcess24doesPlayerHaveNoLifeLeftEv(self);
}

// Game::playSound(const lyr::String&, bool, bool) const
irrklang::ISound* __real__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game* self, const lyr::String& name, bool looped,
                                                                bool music);
irrklang::ISound* __wrap__ZNK4Game9playSoundERKN3lyr6StringEbb(const Game* self, const lyr::String& name, bool looped,
                                                                bool music)
{
    gameplayCalls().sounds.push_back(name);
    return __real__ZNK4Game9playSoundERKN3lyr6StringEbb(self, name, looped, music);
}

} // extern "C"
