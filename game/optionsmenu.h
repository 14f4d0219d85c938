// Stand-in until subsystem 17: the options menu's resolution list and current resolution, a one-line screen that any key leaves (to the previous state from the pause menu, else to the title menu) and the save-and-restart answer; it leaves out every option item, the confirmation flow's looks and the script API.
#pragma once

#include "game/configchangelocation.h"
#include "game/menu/menu.h"

#include "core/geometry2d.h"
#include "core/vector.h"

#include <string>

namespace lyr
{
class Renderer;
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

/// The options menu, shown from the title menu or over a running level.
class OptionsMenu : public menu::Menu
{
public:
    OptionsMenu();
    ~OptionsMenu() override;

    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* renderer() const { return m_renderer; }
    void setConfigChangeLocation(ConfigChangeLocation location) { m_location = location; }
    ConfigChangeLocation configChangeLocation() const { return m_location; }

    /// Backs the configuration up and shows the menu on the renderer.
    void show(lyr::Renderer* renderer);
    void hide(lyr::Renderer* renderer);
    bool isShown() const { return m_shown; }
    void onLanguageChanged();

    /// Replaces the offered resolutions as given (width "X" height each).
    void setPossibleResolutionsWithoutChecking(const lyr::Vector<lyr::String>& resolutions);
    const lyr::Vector<lyr::String>& possibleResolutions() const { return m_possible_resolutions; }
    /// The resolution the menu shows as current (width "X" height).
    void setCurrentResolution(const lyr::String& resolution);
    const lyr::String& currentResolution() const { return m_current_resolution; }
    /// The current resolution as numbers; (0, 0) when it does not read as width "X" height.
    lyr::Size2I parsedCurrentResolution() const;

    /// Restores the configuration from its backup and re-applies the language.
    void reset();
    /// Saves the configuration and leaves, or asks for the resolution change to be confirmed first.
    void saveAndReturn();
    /// The confirmation's "no": the resolution goes back and the confirmation closes.
    void resetResolutionAndHidePopup();
    /// The confirmation's "yes": saves the game (unless opened from the title menu), saves the configuration,
    /// requests a restart and quits the main loop.
    void saveAndRestartGame();

    /// Registers the menu's script API; false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    lyr::Renderer* m_renderer = nullptr;
    ConfigChangeLocation m_location = CCL_TitleScreen;
    bool m_shown = false;
    lyr::Vector<lyr::String> m_possible_resolutions;
    lyr::String m_current_resolution;
};

} // namespace game
