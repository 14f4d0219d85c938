/*
 * Copies the level in play into the game's progress record, and puts saved shots, bullets and
 * bonuses back into play from it. Saving gathers the counters from m_status and the state of the
 * player, the ball and the actors; the lists built here are cleared first, so a repeated save does
 * not pile up entries. Positions are stored as they stand, next to the resolution they belong to,
 * and the loaders rescale them from it. The loaders only add: they do not remove what is already
 * in play. Leaving for the main menu saves first and then ends the play.
 */
#include "game/gameplayprocess.h"

#include "game/artifacts/artifactrockets.h"
#include "game/bonus/bonuses.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bulletspeed.h"
#include "game/cards/cards.h"
#include "game/game.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portals.h"
#include "game/progressstatus.h"
#include "game/savedresolution.h"
#include "game/snow/snow.h"
#include "game/tasks/tasklist.h"
#include "game/turrets/turrets.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace
{

/// The position of the level in the whole book: the levels of the chapters before it, then its index.
uint32_t levelNumberInBook(const game::Book& book, int32_t chapter, int32_t level)
{
    // Counts from 0: with chapters of 3 and 4 levels, chapter 1 and level 2 give 3 + 2 = 5. A
    // negative chapter or level counts as 0, and a chapter past the end of the book adds up the
    // whole book.
    uint32_t number = 0;
    const size_t before = std::min<size_t>(chapter > 0 ? static_cast<size_t>(chapter) : 0, book.m_chapters.size());
    for (size_t i = 0; i < before; ++i) {
        number += static_cast<uint32_t>(book.m_chapters[i].m_levels.size());
    }
    return number + static_cast<uint32_t>(level > 0 ? level : 0);
}

} // namespace

void GameplayProcess::saveProgress()
{
    game::ProgressStatus& saved = m_game->progressStatus();
    saved.m_valid = true;
    // The level shown, whose actors these are, also while a transition asked since has not built its level yet.
    const GameplayPlace place = placeShown();
    saved.m_level = levelNumberInBook(m_game->book(), place.chapter, place.level);
    saved.m_has_repel_ball_field = m_status.has_repel_field;

    saved.m_life_count = m_status.lives;
    saved.m_initial_life_count = m_status.initial_lives;
    saved.m_bomb_count = m_status.bombs;
    saved.m_score = m_status.score;
    saved.m_combo_count = m_status.combo;
    saved.m_active_artifacts = m_status.active_artifacts;
    saved.m_passive_artifacts = m_status.passive_artifacts;
    saved.m_current_artifact = m_status.selected_artifact;
    saved.m_continues = m_status.continues_left;

    const lyr::Settings* settings = m_game->renderer()->settings();
    // The loaders rescale the saved positions from this size, so it has to be taken in the same
    // save as the positions.
    saved.m_save_resolution = lyr::Size2D(settings->width(), settings->height());

    // Before the first level there is no sprite and no ball body: what was saved before stays.
    if (const lyr::Sprite2D* sprite = playerSprite()) {
        saved.m_player_position = sprite->middle();
    }

    // Records keep the order of the states, because a state belongs to the active artifact with
    // the same index.
    saved.m_artifact_states.clear();
    for (const game::player::ArtifactStatus& state : m_status.artifact_states) {
        game::ArtifactSerializedState record;
        record.applied_once = state.applied_once;
        // Time carried over plus what the timer has run since: 2000 carried and 500 on the timer
        // are saved as 2500. Before the first use there is no time to keep.
        record.elapsed_start_time = state.applied_once ? state.elapsed + state.timer.elapsed() : 0.0;
        saved.m_artifact_states.push_back(record);
    }

    if (const lyr::p2d::Body* body = m_ball.body()) {
        saved.m_ball.position = body->position();
        saved.m_ball.speed = body->tangentialVelocity();
        saved.m_ball.angle = body->angle();
        saved.m_ball.angle_speed = body->angularVelocity();
    }
    // Written even when the ball has no body, unlike the four values above.
    saved.m_ball.active_effects = m_ball.serializeActiveEffects();

    saved.m_omamori.clear();
    for (const game::player::OmamoriStackEntry& shot : m_game->player()->omamoriSpriteStack()->activeEntries()) {
        // Pool entries without a sprite or body, or with an inactive sprite, have no shot to
        // restore.
        if (shot.shot_sprite == nullptr || shot.body == nullptr || !shot.shot_sprite->active()) {
            continue;
        }
        saved.m_omamori.push_back(game::OmamoriState{shot.body->position(), shot.body->tangentialVelocity()});
    }

    saved.m_snow = m_snow->currentState();

    saved.m_bullets.clear();
    for (const game::bullets::BulletRegistry::ActiveBullet& active : m_bullet_registry->activeBullets()) {
        const game::bullets::Bullet* bullet = active.second;
        if (bullet == nullptr || bullet->isDead()) {
            continue;
        }
        game::BulletState record = bullet->currentState();
        // The registry's key is the type that loadBullets later hands to takeBullet. It is set
        // over whatever currentState returned, as are the inner state and the angle.
        record.type = active.first;
        record.state = bullet->serializeInnerState();
        record.angle = bullet->angle();
        saved.m_bullets.push_back(record);
    }

    saved.m_bonuses.clear();
    for (const game::bonus::Bonus* bonus : m_bonuses->activeBonuses()) {
        // The loader spawns a bonus for each record, so a dying one written here would be spawned
        // anew.
        if (bonus != nullptr && !bonus->isDying()) {
            saved.m_bonuses.push_back(bonus->currentState());
        }
    }

    m_cards->save(saved);
    m_pads->save(saved);
    m_portals->save(saved);
    m_turrets->save(saved);

    saved.m_bosses = m_boss_list->serialize();
    saved.m_artifact_rockets = m_artifact_rockets->serialize();
    saved.m_tasks = m_task_list->serialize();
}

// Saving, recording the location and making the tasks happen even when no play is running; only
// the steps after the m_running check depend on it.
void GameplayProcess::trySaveAndReturnToMainMenu()
{
    // A failed write is logged by the save; the player still leaves for the title screen.
    m_game->save();
    // Has to precede the making of the tasks, which works from the recorded location.
    recordLocation(LevelLocation::notALevel());
    makeLoadingAndUnloadingTasks();
    // The flag is cleared below, so a second call stops here and does not enter the menu screen
    // again.
    if (!m_running) {
        return;
    }
    leavePlayUnpaused();
    m_command_line_start = false;
    m_running = false;
    m_battle_started = false;
    game::player::Player* player = m_game->player();
    player->stopPlayerSound();
    player->clearPipelineTasks();
    m_game->enterMainMenuScreen();
}

// Takes one pool entry for each saved shot and sets its body and its sprite to the same rescaled
// point, so that both start out together.
void GameplayProcess::loadOmamoriFromState() const
{
    const game::ProgressStatus& saved = m_game->progressStatus();
    if (saved.m_omamori.empty()) {
        return;
    }
    lyr::Sprite2D* playerSprite = this->playerSprite();
    lyr::Scene* scene = playerSprite != nullptr ? playerSprite->scene() : nullptr;
    game::player::OmamoriSpriteStack* stack = m_game->player()->omamoriSpriteStack();
    size_t skipped = 0;
    for (const game::OmamoriState& shot : saved.m_omamori) {
        const game::player::OmamoriStackEntry* entry = stack->take();
        // Without the shot's looks the pool hands out an entry of nulls.
        if (entry->shot_sprite == nullptr || entry->body == nullptr) {
            ++skipped;
            continue;
        }
        const lyr::Point2D p = game::rescaleSavedPosition(shot.position, saved.m_save_resolution);
        lyr::p2d::Body* body = entry->body;
        // The move is by an offset, and a pooled body may stand anywhere: from (10, 10) to a
        // target of (50, 30) it is moved by (40, 20).
        body->move(p - body->position());
        body->setCurrentTangentialVelocity(shot.speed);
        m_world->addBodyToGroup("omamori", body);
        lyr::Sprite2D* sprite = entry->shot_sprite;
        sprite->moveTo(p);
        // Without a player sprite there is no scene to join; the body is in the world all the
        // same.
        if (scene != nullptr) {
            scene->addNode(sprite);
        }
        sprite->setVisible(true);
    }
    if (skipped > 0) {
        lyr::log::Log::ref()->warning(
            fmt::format("{0} saved shots are not restored: the shot pool has no looks", skipped));
    }
}

void GameplayProcess::loadBullets()
{
    const game::ProgressStatus& saved = m_game->progressStatus();
    const lyr::Size2D savedSize = game::rescalingResolution(saved.m_save_resolution);
    for (const game::BulletState& state : saved.m_bullets) {
        game::bullets::BulletSpeed speed;
        speed.constant_part = state.constant_part;
        speed.amplitude = state.amplitude;
        speed.period_part = state.period_part;
        speed.initial_phase_part = state.initial_phase_part;
        const lyr::Point2D p = game::rescaleSavedPosition(state.position, saved.m_save_resolution);
        game::bullets::Bullet* bullet = m_bullet_registry->takeBullet(state.type);
        if (bullet == nullptr) {
            lyr::log::Log::ref()->debug(fmt::format("A saved bullet of unknown type {0} is skipped", state.type));
            continue;
        }
        // Runs before the two calls below, so that nothing it sets can replace the saved start
        // time and inner state.
        bullet->init(this, p, speed, state.angle);
        bullet->setStartTime(state.initial_time);
        // Only the position was rescaled above. The inner state goes over as it was saved,
        // together with the size it was saved at.
        bullet->restoreInnerState(this, state.state, savedSize);
    }
}

void GameplayProcess::loadBonuses() const
{
    const game::ProgressStatus& saved = m_game->progressStatus();
    for (const game::BonusState& bonus : saved.m_bonuses) {
        // A new record is built, since the saved position must keep matching m_save_resolution;
        // rescaled in place, it would be rescaled again by the next load.
        m_bonuses->spawnBonus(game::BonusState{bonus.first, bonus.second,
                                               game::rescaleSavedPosition(bonus.third, saved.m_save_resolution),
                                               bonus.fourth});
    }
}
