#pragma once

class GameplayProcess;

namespace widgets
{
class HUD;
struct ArtifactInfo;
} // namespace widgets

namespace game::player
{
struct ArtifactStatus;
}

namespace game::artifacts
{

/// Keeps the HUD's artifact slots in step with the player's artifacts: what is owned, what is selected and how far
/// each used artifact has recharged; runs the cool-down timers' pause and resume. The state is the player status's;
/// the manager owns nothing.
class ArtifactManager
{
public:
    ArtifactManager(widgets::HUD* hud, GameplayProcess* process);
    ArtifactManager(const ArtifactManager&) = delete;
    ArtifactManager& operator=(const ArtifactManager&) = delete;
    ~ArtifactManager();

    /// Hands the HUD a fresh snapshot with the selected slot.
    void initHUD();
    void onLanguageChanged();
    /// The snapshot: default icons and size, one status per owned active artifact (a used one's timer restarted
    /// from its elapsed start time), the passive artifacts' icons.
    void buildArtifactInfo(widgets::ArtifactInfo& info);
    /// Tells the HUD how far every used artifact has recharged.
    void process();
    /// Every used active artifact is ready again; the HUD hears of the slots cleared.
    void rechargeActiveArtifacts();
    /// The slot's artifact was used: its timer starts from 0 and the HUD shows it fully discharged.
    void notifyArtifactApplied(unsigned int slot);
    void notifySelectionChanged(unsigned int slot);
    /// Freezes (continues) the cool-downs of the used artifacts.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    /// Ready: never used, or the cool-down has run out.
    static bool isReady(const game::player::ArtifactStatus& status, double coolDown);
    /// The share of the cool-down still to run: 0 when ready, when not used or for a cool-down of 0.
    static double rechargeFraction(const game::player::ArtifactStatus& status, double coolDown);

private:
    widgets::HUD* m_hud;
    GameplayProcess* m_process;
    bool m_paused = false;
};

} // namespace game::artifacts
