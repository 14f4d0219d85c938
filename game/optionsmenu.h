#pragma once

#include "game/configchangelocation.h"
#include "game/menu/menu.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <string>

namespace lyr
{
class Font;
class Label;
class Renderer;
class Scene;
class SceneNode;
class Sprite2D;
class Texture;
namespace db
{
class Database;
}
namespace jsglue
{
class Context;
}
namespace layouts
{
class Grid;
}
} // namespace lyr

namespace game
{

/// The options screen: a keyboard menu whose items edit the settings, drawn in an overlay scene of its own database
/// over the title menu's background. Shown from the title menu (through the level transition) or from the pause
/// menu; left only through save and return, which writes "config.json" or first asks to confirm a changed resolution.
class OptionsMenu : public menu::Menu
{
public:
    /// Makes the database with its eight tables, the layout grid, the overlay scene and its "Overlay" sprite.
    OptionsMenu();
    ~OptionsMenu() override;

    /// Switches the debug console off, then opens the first item.
    void start() override;
    /// The menu's own database.
    lyr::db::Database* database() override;
    /// To the resolution popup while it is open, else to the menu. Without any item every key saves and returns.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Gives the renderer to the database (default tree "") and to the overlay scene.
    void setRenderer(lyr::Renderer* renderer);
    lyr::Renderer* renderer() const;
    void setConfigChangeLocation(ConfigChangeLocation location) { m_config_change_location = location; }
    ConfigChangeLocation configChangeLocation() const { return m_config_change_location; }

    /// Backs the settings up, closes a popup left over, lays the menu out and adds the title's background scene
    /// and the overlay scene to the renderer, then starts.
    void show(lyr::Renderer* renderer);
    /// Deactivates the overlay and takes both scenes out of the renderer; nothing when the renderer no longer holds
    /// the overlay (a transition cleared the screen and the background belongs to the title's next visit).
    void hide(lyr::Renderer* renderer);
    /// Whether the overlay is shown (between show and hide).
    bool isShown() const;
    /// Lays the grid and the background over the window and re-initialises every item.
    void update();

    /// Re-texts the title and every registered label in the current language, then the underlays and the grid.
    void onLanguageChanged();
    /// Game::onLanguageChanged for where the menu was opened from.
    void fireOnLanguageChanged();

    /// Replaces the offered resolutions as given.
    void setPossibleResolutionsWithoutChecking(const lyr::Vector<lyr::String>& resolutions);
    /// Keeps the valid entries, in order and unchanged.
    void setPossibleResolutions(const lyr::Vector<lyr::String>& resolutions);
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

    /// The name of each language, every one given in UTF-8.
    void setLanguageNames(const lyr::Vector<lyr::String>& names);
    const lyr::Vector<lyr::String>& languageNames() const { return m_language_names; }
    /// The entry of the current language; the first when the list is shorter; empty for none.
    lyr::String currentText(const lyr::Vector<lyr::String>& texts) const;
    /// The texts of "TitleLabel" and of the other labels, one per language (index 1 given in UTF-8).
    void setTitleTexts(const lyr::Vector<lyr::String>& texts);
    void setLabelTexts(const lyr::String& name, const lyr::Vector<lyr::String>& texts);
    const lyr::Vector<lyr::String>& titleTexts() const { return m_title_texts; }
    const lyr::Hash<lyr::String, lyr::Vector<lyr::String>>& labelTexts() const { return m_label_texts; }
    /// The item whose value is the resolution (updated when a choice is reverted); not owned.
    void setResolutionSetting(menu::Item* item) { m_resolution_setting = item; }

    /// Restores the settings backed up by show, the window's resolution, every item's value and the texts.
    void reset();
    /// Writes "config.json" and goes back where the menu came from, or opens the resolution popup first when the
    /// chosen resolution is not the window's.
    void saveAndReturn();
    /// The popup's "no": the choice becomes the window's size again and the popup closes.
    void resetResolutionAndHidePopup();
    /// The popup's "yes": saves the game (unless opened from the title menu), saves the configuration, requests a
    /// restart and quits the main loop.
    void saveAndRestartGame();

    /// Registers the natives of game.OptionsMenu and builds the object; false with the script's error.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
    /// The text tryInitContext evaluates: "game.OptionsMenu = {};" and one member line per native, each ending
    /// with a line feed.
    static lyr::String bindingSnippet();

    // What the scripts build the screen with.
    void setLayoutProperties(unsigned int rows, unsigned int columns);
    void setCellWidthInPercents(unsigned int row, unsigned int column, unsigned int percents);
    void setCellPaddingLeft(unsigned int row, unsigned int column, double padding);
    void setCellPaddingRight(unsigned int row, unsigned int column, double padding);
    void setCellPaddingBottom(unsigned int row, unsigned int column, double padding);
    void setCellPaddingTop(unsigned int row, unsigned int column, double padding);
    /// The font, its size scaled to the window's height and the colour of the labels made from now on; nothing
    /// when the font is not loaded.
    void setFontProperties(const lyr::String& name, unsigned int size, const lyr::AColor& color);
    /// The "white" picture and the colour of the underlays made from now on.
    void setUnderlayColor(const lyr::AColor& color);
    /// The background takes the "white" picture and the colour.
    void setBackgroundProperties(const lyr::AColor& color);
    /// Draws the grid's cells in opaque red from now on.
    void toggleRenderGrid();
    /// A label and a sprite with the current properties, not added anywhere.
    lyr::Label* makeLabel(const lyr::String& text, const lyr::String& name);
    lyr::Sprite2D* makeSprite(const lyr::String& name);
    /// "TitleLabel" over the first span cells of the row.
    void addTitleLabel(const lyr::String& text, unsigned int row, unsigned int span);
    void addSubtitleLabel(const lyr::String& text, const lyr::String& name, unsigned int row, unsigned int column,
                          unsigned int span);
    // The rows: a label and its underlay in (row, column), the value in (row, column + 1), then the item; texts
    // hold one entry per language (index 1 in UTF-8).
    void addLifeOption(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column);
    void addBombOption(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column);
    void addFullscreenSwitch(const lyr::Vector<lyr::String>& texts, const lyr::Vector<lyr::Vector<lyr::String>>& values,
                             unsigned int row, unsigned int column);
    void addLanguageSetting(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column);
    void addResolutionSetting(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column);
    /// Throws std::logic_error for an entry above 10, before it makes anything.
    void addKeyboardButtonSetting(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column,
                                  unsigned int entry);
    /// The volume rows: label in (row, column), speaker in (row + 1, column), both two columns wide.
    void addSoundVolumeSlider(const lyr::Vector<lyr::String>& texts, const lyr::Vector<lyr::String>& speakers,
                              double spacing, double offset, const lyr::String& bar, const lyr::String& marker,
                              unsigned int row, unsigned int column);
    void addMusicVolumeSlider(const lyr::Vector<lyr::String>& texts, const lyr::Vector<lyr::String>& speakers,
                              double spacing, double offset, const lyr::String& bar, const lyr::String& marker,
                              unsigned int row, unsigned int column);
    /// Action 0 saves and returns, any other resets.
    void addButton(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column, unsigned int action);

    lyr::Scene* overlayScene() const { return m_overlay_scene; }
    lyr::layouts::Grid* grid() const { return m_grid; }
    lyr::Sprite2D* background() const { return m_background; }
    bool isResolutionPopupShown() const { return m_resolution_popup_shown; }

private:
    /// The window's size as width "X" height; empty without a renderer.
    lyr::String windowResolution() const;
    /// Into the overlay scene (queued while it draws) and table "scenenodes".
    void addToScene(lyr::SceneNode* node);
    void addToNodes(lyr::SceneNode* node);
    /// The two-cell rows; false when a cell is missing (no item is made then).
    bool addValueRow(const lyr::Vector<lyr::String>& texts, const lyr::String& name, const lyr::String& initial,
                     unsigned int row, unsigned int column, menu::Item* item,
                     const lyr::Vector<lyr::Vector<lyr::String>>* values = nullptr);
    void addVolumeSlider(const lyr::String& name, menu::Item* slider, const lyr::Vector<lyr::String>& texts,
                         const lyr::Vector<lyr::String>& speakers, double spacing, double offset,
                         const lyr::String& bar, const lyr::String& marker, unsigned int row, unsigned int column);

    lyr::db::Database* m_database = nullptr;
    lyr::layouts::Grid* m_grid = nullptr;
    lyr::Scene* m_overlay_scene = nullptr;
    lyr::Sprite2D* m_background = nullptr;
    lyr::Font* m_label_font = nullptr;
    unsigned int m_label_font_size = 0;
    lyr::AColor m_label_color;
    lyr::Texture* m_underlay_texture = nullptr;
    /// The name of that texture, which the sprites link by.
    lyr::String m_underlay_texture_name;
    lyr::Rect2D m_underlay_texture_coordinates;
    lyr::AColor m_underlay_color;
    lyr::String m_current_resolution;
    lyr::Vector<lyr::String> m_language_names;
    lyr::Vector<lyr::String> m_possible_resolutions;
    ConfigChangeLocation m_config_change_location = CCL_TitleScreen;
    bool m_resolution_popup_shown = false;
    menu::Item* m_resolution_setting = nullptr;
    lyr::Vector<lyr::String> m_title_texts;
    lyr::Hash<lyr::String, lyr::Vector<lyr::String>> m_label_texts;
};

} // namespace game
