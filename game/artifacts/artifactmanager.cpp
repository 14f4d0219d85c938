#include "game/artifacts/artifactmanager.h"

namespace game::artifacts
{

ArtifactManager::ArtifactManager(widgets::HUD* hud, GameplayProcess* process) : m_hud(hud), m_process(process)
{
}

ArtifactManager::~ArtifactManager() = default;

void ArtifactManager::process()
{
}

void ArtifactManager::pause()
{
    m_paused = true;
}

void ArtifactManager::resume()
{
    m_paused = false;
}

void ArtifactManager::notifySelectionChanged(unsigned int)
{
}

void ArtifactManager::notifyArtifactApplied(unsigned int)
{
}

void ArtifactManager::initHUD()
{
}

void ArtifactManager::rechargeActiveArtifacts()
{
}

void ArtifactManager::onLanguageChanged()
{
}

} // namespace game::artifacts
