/*
 * Keeps the HUD's artifact display in step with the cool-downs held in the player's status.
 * Applying an artifact marks its slot and starts its timer; process() then reports the remaining
 * share until the slot is recharged or applied again. initHUD() instead rebuilds the whole display
 * from the registry and the status. The cool-down state lives in the status, and the manager
 * itself adds only the pause flag.
 */
#include "game/artifacts/artifactmanager.h"

#include "game/artifacts/registry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "widgets/hud.h"
#include "widgets/hudartifactwidget.h"

namespace game::artifacts
{

namespace
{

Registry* registryOf(GameplayProcess* process)
{
    // Null when there is no process or no game; callers then leave the HUD and the status alone.
    return process && process->game() ? process->game()->artifactRegistry() : nullptr;
}

} // namespace

ArtifactManager::ArtifactManager(widgets::HUD* hud, GameplayProcess* process) : m_hud(hud), m_process(process)
{
}

ArtifactManager::~ArtifactManager() = default;

bool ArtifactManager::isReady(const game::player::ArtifactStatus& status, double coolDown)
{
    // Time served is the stored part plus the running timer. With a cool-down of 10000, 4000
    // stored and 3000 on the timer give 7000, so the artifact is not ready. One never applied is
    // ready whatever its times say.
    return !status.applied_once || status.elapsed + status.timer.elapsed() >= coolDown;
}

double ArtifactManager::rechargeFraction(const game::player::ArtifactStatus& status, double coolDown)
{
    // The zero test guards the division below, and the ready test keeps an overdue cool-down from
    // giving a negative share.
    if (!status.applied_once || lyr::is_fuzzy_zero(coolDown, 1e-6) || isReady(status, coolDown)) {
        return 0.0;
    }
    // The share still to wait: with 7000 of 10000 served, 0.3.
    return (coolDown - (status.elapsed + status.timer.elapsed())) / coolDown;
}

void ArtifactManager::initHUD()
{
    if (m_hud == nullptr || m_process == nullptr) {
        return;
    }
    widgets::ArtifactInfo info;
    buildArtifactInfo(info);
    lyr::Renderer* renderer = m_process->game() ? m_process->game()->renderer() : nullptr;
    m_hud->updateArtifactHUD(renderer, m_process->getPlayerStatus()->selected_artifact, info);
}

void ArtifactManager::onLanguageChanged()
{
    // The icon lists are handed over afresh along with the current cool-down shares.
    initHUD();
}

void ArtifactManager::buildArtifactInfo(widgets::ArtifactInfo& info)
{
    Registry* registry = registryOf(m_process);
    if (registry == nullptr) {
        return;
    }
    info.default_icons = registry->defaultIcons();
    info.default_icon_size = registry->defaultIconSize();
    game::player::Status* status = m_process->getPlayerStatus();
    for (unsigned int id : status->passive_artifacts) {
        info.second_row_icons.push_back(registry->artifactIcons(id));
    }
    // Ids and states are parallel lists matched by slot; the shorter one bounds the loop, so an id
    // without a state is passed over.
    for (size_t slot = 0; slot < status->active_artifacts.size() && slot < status->artifact_states.size(); ++slot) {
        const AbstractArtifact* artifact = registry->artifact(status->active_artifacts[slot]);
        if (artifact == nullptr) {
            continue;
        }
        game::player::ArtifactStatus& state = status->artifact_states[slot];
        if (state.applied_once) {
            state.timer.start();
            // A cool-down restarted while the level is paused waits for the resume.
            if (m_paused) {
                state.timer.pause();
            }
        }
        widgets::ArtifactIconStatus icon;
        icon.icons = artifact->icons();
        icon.ready = isReady(state, artifact->coolDown());
        icon.fraction = rechargeFraction(state, artifact->coolDown());
        info.statuses.push_back(std::move(icon));
    }
}

void ArtifactManager::process()
{
    Registry* registry = registryOf(m_process);
    if (registry == nullptr || m_hud == nullptr) {
        return;
    }
    game::player::Status* status = m_process->getPlayerStatus();
    for (size_t slot = 0; slot < status->active_artifacts.size() && slot < status->artifact_states.size(); ++slot) {
        const AbstractArtifact* artifact = registry->artifact(status->active_artifacts[slot]);
        const game::player::ArtifactStatus& state = status->artifact_states[slot];
        // The flag stays set after the cool-down ends, so such a slot goes on being reported as
        // ready with a share of 0.
        if (artifact != nullptr && state.applied_once) {
            m_hud->notifyArtifactUpdated(static_cast<unsigned int>(slot), isReady(state, artifact->coolDown()),
                                         rechargeFraction(state, artifact->coolDown()));
        }
    }
}

void ArtifactManager::rechargeActiveArtifacts()
{
    Registry* registry = registryOf(m_process);
    if (registry == nullptr) {
        return;
    }
    game::player::Status* status = m_process->getPlayerStatus();
    for (size_t slot = 0; slot < status->active_artifacts.size() && slot < status->artifact_states.size(); ++slot) {
        game::player::ArtifactStatus& state = status->artifact_states[slot];
        if (registry->artifact(status->active_artifacts[slot]) != nullptr && state.applied_once) {
            // Clearing the flag is enough: isReady() and rechargeFraction() then ignore the times
            // left in the state and give the same true and 0 sent to the HUD here.
            state.applied_once = false;
            if (m_hud) {
                m_hud->notifyArtifactUpdated(static_cast<unsigned int>(slot), true, 0.0);
            }
        }
    }
}

void ArtifactManager::notifyArtifactApplied(unsigned int slot)
{
    game::player::Status* status = m_process ? m_process->getPlayerStatus() : nullptr;
    if (status == nullptr || slot >= status->artifact_states.size()) {
        return;
    }
    game::player::ArtifactStatus& state = status->artifact_states[slot];
    state.applied_once = true;
    state.timer.start();
    if (m_hud) {
        // 1.0 is the whole cool-down still to wait, on the scale of rechargeFraction().
        m_hud->notifyArtifactApplied(slot, 1.0);
    }
}

void ArtifactManager::notifySelectionChanged(unsigned int slot)
{
    if (m_hud) {
        m_hud->notifyArtifactSelectionChanged(slot);
    }
}

void ArtifactManager::pause()
{
    // Set even without a process, because buildArtifactInfo() reads it to hold back the timers it
    // starts.
    m_paused = true;
    if (m_process == nullptr) {
        return;
    }
    for (game::player::ArtifactStatus& state : m_process->getPlayerStatus()->artifact_states) {
        // Slots never applied have no cool-down running, so their timers are left alone.
        if (state.applied_once) {
            state.timer.pause();
        }
    }
}

void ArtifactManager::resume()
{
    // Cleared first, so timers started by a later HUD rebuild run at once.
    m_paused = false;
    if (m_process == nullptr) {
        return;
    }
    for (game::player::ArtifactStatus& state : m_process->getPlayerStatus()->artifact_states) {
        if (state.applied_once) {
            state.timer.resume();
        }
    }
}

} // namespace game::artifacts
