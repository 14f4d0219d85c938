// Stand-in until subsystem 12: the player's artifacts during a level, paused and resumed with it; it leaves out the cool-downs, the HUD's artifact slots and every effect.
#pragma once

class GameplayProcess;

namespace widgets
{
class HUD;
}

namespace game::artifacts
{

/// The artifacts of the player in the running level.
class ArtifactManager
{
public:
    ArtifactManager(widgets::HUD* hud, GameplayProcess* process);
    ArtifactManager(const ArtifactManager&) = delete;
    ArtifactManager& operator=(const ArtifactManager&) = delete;
    ~ArtifactManager();

    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// The HUD marks the selected artifact.
    void notifySelectionChanged(unsigned int index);
    /// Sets the artifact state's applied-once flag, restarts its timer and shows it as just used.
    void notifyArtifactApplied(unsigned int index);
    /// Rebuilds the HUD's artifact display from the player's active artifacts.
    void initHUD();
    /// Every owned active artifact is usable again at once.
    void rechargeActiveArtifacts();
    void onLanguageChanged();

private:
    widgets::HUD* m_hud;
    GameplayProcess* m_process;
    bool m_paused = false;
};

} // namespace game::artifacts
