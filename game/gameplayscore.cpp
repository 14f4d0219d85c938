/*
 * Keeps the player's counters and artifacts in m_status, passes most changes on to the HUD, and
 * ends the play on victory or defeat. Counters are unsigned, so each subtraction is cut to what is
 * left instead of wrapping round. A bomb in use stays in the count until its volley ends, and the
 * HUD and the completion bonus take it off on their own. A hit without lives left leads to the
 * continue menu or to giving up; enemy life brought to 0 can lead to the completion bonus and its
 * popup, whose progress is kept in two flags.
 */
#include "game/gameplayprocess.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/registry.h"
#include "game/bombs/bombs.h"
#include "game/book.h"
#include "game/bullets/bulletregistry.h"
#include "game/config.h"
#include "game/game.h"
#include "game/menu/continuemenu.h"
#include "game/player/player.h"
#include "game/snow/snow.h"
#include "widgets/completionbonuspopup.h"
#include "widgets/hud.h"

#include "gl/scenebase.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

/// The last of the renderer's scenes, or null.
lyr::Scene* topmostScene(const Game* game)
{
    const lyr::Vector<lyr::SceneBase*>& scenes = game->renderer()->scenes();
    // The cast also gives null when the last scene is of another class, so callers must expect
    // null even with scenes present.
    return scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
}

/// a * b, held at the ends of the 64-bit range instead of overflowing.
int64_t saturatedProduct(int64_t a, int64_t b)
{
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // An overflow rules out a zero operand, so the two signs alone tell the end: the largest
        // value times -2 gives the smallest.
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return product;
}

// The same for a + b. A sum can only overflow when both operands have the same sign, so the sign
// of a is enough to pick the end.
int64_t saturatedSum(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return a < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return sum;
}

/// The value held inside the popup's integer range.
int shownValue(int64_t value)
{
    // With a 32-bit int, a score of 3000000000 is shown as 2147483647 instead of turning negative.
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

/// Whole seconds left of a remaining time in ms: 0 below 0, else the time truncated to whole ms and divided by 1000.
int64_t secondsLeft(double remaining)
{
    // Also false for NaN.
    if (!(remaining > 0.0)) {
        return 0;
    }
    // 2^63 ms is far beyond any level's time; held there rather than converted out of range.
    constexpr double Largest = 9223372036854774784.0;
    // The limit is the largest double below 2^63; the next one is 2^63 itself, which int64_t
    // cannot hold. Division drops the rest: 1999.9 becomes 1999 and then 1 second.
    return static_cast<int64_t>(std::min(remaining, Largest)) / 1000;
}

} // namespace

void GameplayProcess::incrementLife(unsigned int n)
{
    m_status.lives += n;
    m_hud->onLifeUpdated(m_status.lives);
}

// Zero lives is still a playable state, and one call never both takes the last life and ends the
// game: with 2 lives, n = 3 leaves 0 and the excess is dropped.
void GameplayProcess::decrementLife(unsigned int n)
{
    if (m_status.lives != 0) {
        // The last life goes without further effect; only the next hit ends the game.
        m_status.lives -= std::min(n, m_status.lives);
        m_hud->onLifeUpdated(m_status.lives);
        return;
    }
    if (m_status.continues_left != 0) {
        lyr::Scene* scene = topmostScene(m_game);
        // No continue is spent here; the menu is only told how many are left.
        m_continue_menu->setContinues(m_status.continues_left);
        m_continue_menu_shown = true;
        m_continue_menu->setScene(scene);
        m_continue_menu->updateLayout();
        // Pauses the level.
        m_continue_menu->tryStartOpening(scene);
        return;
    }
    giveUpAfterLastLife();
}

bool GameplayProcess::doesPlayerHaveNoLifeLeft() const
{
    return m_status.lives == 0;
}

// Changes the setting only. The continues left in the current play are in m_status and stay as
// they are.
void GameplayProcess::setMaxContinues(unsigned int n)
{
    m_settings.continues = n;
}

void GameplayProcess::tryEnterDefeatScreen()
{
    // The flag is cleared below, so further calls neither save again nor enter the screen twice.
    if (!m_running) {
        return;
    }
    leavePlayUnpaused();
    m_running = false;
    m_battle_started = false;
    m_command_line_start = false;
    game::player::Player* player = m_game->player();
    player->stopPlayerSound();
    player->clearPipelineTasks();
    m_game->stopTheme();
    m_game->invalidateAndSaveProgress();
    // Both locations are the defeat screen now: nothing more is queued.
    recordLocation(LevelLocation::notALevel());
    makeLoadingAndUnloadingTasks();
    m_game->enterDefeatScreen();
}

void GameplayProcess::incrementScore(unsigned int n)
{
    m_status.score += n;
    m_hud->onScoreUpdated(m_status.score);
}

void GameplayProcess::decrementScore(unsigned int n)
{
    m_status.score -= std::min(n, m_status.score);
    m_hud->onScoreUpdated(m_status.score);
}

// Unlike the two methods above, this leaves the HUD alone, which keeps its number until the next
// score update.
void GameplayProcess::setScore(unsigned int n)
{
    m_status.score = n;
}

unsigned int GameplayProcess::lastPlayerScore() const
{
    return m_status.score;
}

void GameplayProcess::incrementComboCount(unsigned int n)
{
    m_status.combo += n;
}

unsigned int GameplayProcess::comboCount() const
{
    return m_status.combo;
}

void GameplayProcess::clearComboCount()
{
    m_status.combo = 0;
}

// Includes a bomb whose volley is still running, so it can be one more than the HUD shows.
unsigned int GameplayProcess::bombCount() const
{
    return m_status.bombs;
}

void GameplayProcess::incrementBomb(unsigned int n)
{
    m_status.bombs += n;
    const uint32_t pending = m_bombs->isPendingBomb() ? 1 : 0;
    // With 3 bombs and one of them pending, the HUD shows 2. The min keeps a count of 0 from
    // wrapping when a bomb is pending.
    m_hud->onBombsUpdated(m_status.bombs - std::min(pending, m_status.bombs));
}

void GameplayProcess::decrementBomb(unsigned int n)
{
    m_status.bombs -= std::min(n, m_status.bombs);
    const uint32_t pending = m_bombs->isPendingBomb() ? 1 : 0;
    m_hud->onBombsUpdated(m_status.bombs - std::min(pending, m_status.bombs));
}

void GameplayProcess::onBombApplied()
{
    m_bullet_registry->killAllBullets();
    // The count drops when the volley ends; the HUD shows the bomb as spent at once.
    m_hud->onBombsUpdated(m_status.bombs - std::min<uint32_t>(1, m_status.bombs));
}

// Takes the used bomb off the real count, which the HUD had shown as spent already. The pending
// mark is not cleared here, so call this once for each pending bomb.
void GameplayProcess::fixPendingBomb()
{
    if (!m_bombs->isPendingBomb()) {
        return;
    }
    m_status.bombs -= std::min<uint32_t>(1, m_status.bombs);
    m_hud->onBombsUpdated(m_status.bombs);
}

void GameplayProcess::incrementEnemyLife(unsigned int n)
{
    m_status.enemy_life += n;
    m_hud->onEnemyLifeUpdated(m_status.enemy_life);
}

void GameplayProcess::decrementEnemyLife(unsigned int n, bool giveCompletion)
{
    m_status.enemy_life -= std::min(n, m_status.enemy_life);
    m_hud->onEnemyLifeUpdated(m_status.enemy_life);
    // With giveCompletion false the enemy's life can reach 0 without ending the level or paying a
    // bonus.
    if (m_status.enemy_life == 0 && giveCompletion) {
        giveCompletionScoreAndDisplayCompletionPopup();
    }
}

// Adds the time, life, bomb and stage parts, multiplies the sum by a factor and adds it to the
// score. With parts 300, 400, 100 and 200 and a factor of 2, a score of 500 becomes 500 + 1000 * 2
// = 2500.
void GameplayProcess::giveCompletionScoreAndDisplayCompletionPopup()
{
    m_running = false;
    m_battle_started = false;
    m_command_line_start = false;
    game::player::Player* player = m_game->player();
    player->stopPlayerSound();
    player->stop(false);
    player->clearPipelineTasks();
    m_completion_popup_shown = true;

    // Static, so the range is read on the first completion only and a later change to it has no
    // effect here.
    static const uint32_t maxLives = m_game->config().range(game::RCE_LifeCount).second;
    // A hand-edited saved game can start with no life: counted as one.
    const double factor = static_cast<double>(maxLives) / std::max<uint32_t>(m_status.initial_lives, 1);

    const int64_t seconds = secondsLeft(m_snow->timeToFinishLevel() - m_snow->elapsedTime());
    // Where an evaluation yields no value, the multiplier is 1 and the part counts once per
    // second, life or bomb.
    const int64_t timeMultiplier =
        m_game->evalAndGet<int>("game.GameplayProcess.timeBonusDefaultMultiplier").valueOr(1);
    const int64_t lifeMultiplier = m_game->evalAndGet<int>("game.GameplayProcess.lifeMultiplier").valueOr(1);
    const int64_t bombsMultiplier = m_game->evalAndGet<int>("game.GameplayProcess.bombsMultiplier").valueOr(1);

    // In 64 bits: seconds times a large multiplier overflows 32.
    const uint32_t bombs = m_status.bombs - std::min<uint32_t>(m_bombs->isPendingBomb() ? 1 : 0, m_status.bombs);
    const int64_t timePart = saturatedProduct(seconds, timeMultiplier);
    const int64_t lifePart = saturatedProduct(m_status.lives, lifeMultiplier);
    // A pending bomb is already off this count: 3 bombs with one in use pay for 2.
    const int64_t bombPart = saturatedProduct(bombs, bombsMultiplier);
    const int64_t stagePart = m_completion_bonus;
    const int64_t sum = saturatedSum(saturatedSum(timePart, lifePart), saturatedSum(bombPart, stagePart));

    const game::Book& book = m_game->book();
    const GameplayPlace place = placeShown();
    // Counts from 1 for display, while the number in a saved game counts from 0.
    int64_t levelNumber = 1 + static_cast<int64_t>(place.level);
    for (int32_t chapter = 0; chapter < place.chapter && static_cast<size_t>(chapter) < book.m_chapters.size();
         ++chapter) {
        levelNumber += static_cast<int64_t>(book.m_chapters[chapter].m_levels.size());
    }

    // Rounded halves away from zero; the score stays inside its unsigned 32-bit range.
    const uint32_t oldScore = m_status.score;
    const double bonus = std::round(static_cast<double>(sum) * factor);
    // The bonus can be negative if a multiplier is, hence the lower end. A double holds each
    // 32-bit integer exactly, so after the clamp the conversion below stays in range.
    const double newScore = std::clamp(static_cast<double>(oldScore) + bonus, 0.0,
                                       static_cast<double>(std::numeric_limits<uint32_t>::max()));
    m_status.score = static_cast<uint32_t>(newScore);
    m_hud->onScoreUpdated(m_status.score);

    lyr::Scene* scene = topmostScene(m_game);
    widgets::CompletionBonusPopup* popup = m_completion_popup;
    popup->setCurrentLevel(shownValue(levelNumber));
    popup->setCurrentScore(shownValue(oldScore));
    // The four parts are shown before the factor, which the popup gets separately; the total is
    // the new score, not the bonus alone.
    popup->setTime(shownValue(timePart));
    popup->setLife(shownValue(lifePart));
    popup->setBomb(shownValue(bombPart));
    popup->setStage(shownValue(stagePart));
    popup->setMultiplier(factor);
    popup->setTotal(shownValue(m_status.score));
    popup->setScene(scene);
    // The callback keeps this pointer, so the process must still exist when the animation ends.
    popup->setOnEndAnimationCallback([this]() { m_completion_popup_finished = true; });
    if (scene != nullptr) {
        scene->addNode(popup);
    }
}

// Must run before the next completion, which sets the shown flag but does not reset the finished
// one; a leftover true would mark the new popup as finished at once.
void GameplayProcess::clearCompletionPopupDisplayFlags()
{
    m_completion_popup_shown = false;
    m_completion_popup_finished = false;
}

void GameplayProcess::resetTimeToFinish()
{
    m_bullet_registry->killAllBullets();
    m_snow->resetTimeToFinish();
}

void GameplayProcess::killAllSnowBullets()
{
    m_bullet_registry->killAllBullets();
}

void GameplayProcess::onRemainingTimeUpdated(double remaining, double total) const
{
    m_hud->onRemainingTimeUpdated(remaining, total);
}

void GameplayProcess::selectNextArtifact()
{
    if (m_status.active_artifacts.empty()) {
        return;
    }
    m_game->playSound("sounds/click", false, false);
    ++m_status.selected_artifact;
    // Wraps past the end: with 3 artifacts, index 2 goes to 3 and then to 0.
    if (m_status.selected_artifact >= m_status.active_artifacts.size()) {
        m_status.selected_artifact = 0;
    }
    m_artifact_manager->notifySelectionChanged(m_status.selected_artifact);
}

void GameplayProcess::tryUseArtifact()
{
    if (!m_running || !m_battle_started || m_status.active_artifacts.empty()) {
        return;
    }
    // The list may be shorter than the stored index expects; the choice falls back to the first
    // artifact and the display is told.
    if (m_status.selected_artifact >= m_status.active_artifacts.size()) {
        m_status.selected_artifact = 0;
        m_artifact_manager->notifySelectionChanged(0);
    }
    const unsigned int index = m_status.selected_artifact;
    game::artifacts::AbstractArtifact* artifact =
        m_game->artifactRegistry()->artifact(m_status.active_artifacts[index]);
    if (artifact == nullptr || index >= m_status.artifact_states.size()) {
        return;
    }
    game::player::ArtifactStatus& state = m_status.artifact_states[index];
    // The wait is over once the carried time plus the timer reaches the cooldown: for 5000, 3000
    // carried and 1500 on the timer still refuse, while exactly 5000 passes.
    if (state.applied_once && state.elapsed + state.timer.elapsed() < artifact->coolDown()) {
        return;
    }
    m_game->playSound("sounds/bonus/2", false, false);
    // Both halves of the time restart together; time left in elapsed would shorten the next wait.
    state.elapsed = 0.0;
    state.timer.start();
    artifact->apply(m_game);
    m_artifact_manager->notifyArtifactApplied(index);
}

void GameplayProcess::givePlayerArtifact(unsigned int id)
{
    game::artifacts::AbstractArtifact* artifact = m_game->artifactRegistry()->artifact(id);
    if (artifact == nullptr) {
        return;
    }
    // Runs for passive and active artifacts alike, before the id is in either list.
    artifact->applyOnAcquisition(m_game);
    if (artifact->isPassive()) {
        m_status.passive_artifacts.push_back(id);
    } else {
        m_status.active_artifacts.push_back(id);
        // Pushed together with the id, so that both lists keep the same length and one index fits
        // both.
        m_status.artifact_states.push_back(game::player::ArtifactStatus());
    }
    // Outside running play, or in a cut scene, only the lists change and the artifact display is
    // not set up here.
    if (!m_in_cut_scene && m_running) {
        m_artifact_manager->initHUD();
    }
}

void GameplayProcess::togglePlayerStatusHasBallRepelField(bool on)
{
    m_status.has_repel_field = on;
}
