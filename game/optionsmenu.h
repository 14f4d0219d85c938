// Stand-in until subsystem 17: the options menu's resolution list and chosen resolution (checked and parsed as the real menu does), a screen of one line of text that any key leaves (back to the previous state when opened from the pause menu, else to the title menu), and the save-and-restart answer of the resolution confirmation; it leaves out every option item, saving and returning, resetting, the confirmation popup's flow and the script API.
#pragma once

#include "game/configchangelocation.h"
#include "game/menu/menu.h"

#include "core/geometry2d.h"
#include "core/vector.h"

#include <string>

namespace lyr
{
class Label;
class Renderer;
class Scene;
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

    /// Any key while shown: from the pause menu Game::hideOptionsMenu(true), from the title menu
    /// Game::enterMainMenuScreen (whose transition clears the screen).
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* renderer() const { return m_renderer; }
    void setConfigChangeLocation(ConfigChangeLocation location) { m_location = location; }
    ConfigChangeLocation configChangeLocation() const { return m_location; }

    /// Backs the configuration up and adds the menu's scene to the renderer, over the title menu's background
    /// scene when opened from the title menu.
    void show(lyr::Renderer* renderer);
    /// Takes both scenes out of the renderer (those it still holds).
    void hide(lyr::Renderer* renderer);
    bool isShown() const { return m_shown; }
    /// The line follows the configured language.
    void onLanguageChanged();
    /// The menu's own scene; null before the first show.
    lyr::Scene* scene() const { return m_scene; }
    /// The line shown; null when its font was missing.
    lyr::Label* lineLabel() const { return m_line; }

    /// Replaces the offered resolutions as given (width "X" height each).
    void setPossibleResolutionsWithoutChecking(const lyr::Vector<lyr::String>& resolutions);
    const lyr::Vector<lyr::String>& possibleResolutions() const { return m_possible_resolutions; }
    /// The chosen resolution: a valid text is kept exactly as given; an invalid one changes nothing.
    void setCurrentResolution(const lyr::String& resolution);
    /// The chosen resolution; without one the window's size as width "X" height (empty without a renderer).
    lyr::String currentResolution() const;
    /// The chosen resolution as numbers; (0, 0) when none is chosen.
    lyr::Size2I parsedCurrentResolution() const;
    /// Reads a resolution text: split at every upper-case "X" (empty parts skipped) into exactly two parts, each
    /// a 32-bit integer after optional blanks and sign (what follows the digits ignored), both at least 1. False
    /// for anything else; a part that is no integer is also logged at DEBUG as "Invalid resolution provided".
    static bool parseResolution(const lyr::String& text, lyr::Size2I* size);

    /// Nothing: the stand-in changes no setting.
    void reset();
    /// Nothing: the stand-in has no items to save from.
    void saveAndReturn();
    /// Nothing: the stand-in never opens the confirmation.
    void resetResolutionAndHidePopup();
    /// The confirmation's "yes": saves the game (unless opened from the title menu), saves the configuration,
    /// requests a restart and quits the main loop.
    void saveAndRestartGame();

    /// Registers nothing; true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

private:
    /// Builds the line for the window, the language and the location.
    void build();

    lyr::Renderer* m_renderer = nullptr;
    ConfigChangeLocation m_location = CCL_TitleScreen;
    bool m_shown = false;
    lyr::Vector<lyr::String> m_possible_resolutions;
    lyr::String m_current_resolution;
    lyr::Scene* m_scene = nullptr;
    /// Held by the scene.
    lyr::Label* m_line = nullptr;
};

} // namespace game
