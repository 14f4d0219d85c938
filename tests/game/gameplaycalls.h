#pragma once

// What the actors ask of the game and the gameplay process, recorded by the test program.
//
// The program is linked with --wrap for each operation below (tests/game/CMakeLists.txt,
// zelt_record_gameplay_calls): the actors' calls reach the recorder first, which then calls the operation itself
// (or answers for it where the test set an answer). The game's own code is unchanged.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gametesting
{

struct GameplayCalls
{
    /// GameplayProcess::decrementLife(n).
    std::vector<unsigned int> decrement_life;
    /// GameplayProcess::decrementEnemyLife(n, giveCompletion).
    std::vector<std::pair<unsigned int, bool>> decrement_enemy_life;
    /// GameplayProcess::onRemainingTimeUpdated(remaining, total).
    std::vector<std::pair<double, double>> remaining_time;
    int reset_time_to_finish = 0;
    /// Game::playSound names.
    std::vector<std::string> sounds;
    /// When set, GameplayProcess::doesPlayerHaveNoLifeLeft answers this instead of asking the process.
    std::optional<bool> no_life_left;

    void clear() { *this = GameplayCalls(); }
};

/// The program's one recorder.
GameplayCalls& gameplayCalls();

} // namespace gametesting
