#pragma once

#include "game/gamehelpers.h"
#include "game/keymapping.h"
#include "game/menu/menu.h"

#include "core/arcuptr.h"
#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/refcountable.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"

#include <functional>
#include <random>
#include <string>

namespace lyr
{
class Font;
class Label;
class Sprite2D;
class Texture;
namespace animations
{
class Color;
class Group;
class Instance;
class Resize;
class Sequential;
} // namespace animations
namespace layouts
{
class Grid;
}
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

namespace menu
{
class ButtonMenuNode;
}

/// The title screen: a background with the logo and titles, a gate that fades in on the first visit, the entries
/// inside it (Continue, New game, Story, Highscores, Options, Credits, Quit; Continue left out without a saved
/// game), stars and the key tables. "up" and "down" move without wrapping; any other key runs the selected entry.
/// Its look comes from the scripts (game.MainMenu).
class MainMenu : public menu::Menu
{
public:
    /// A graphic: its sprite options and the texture they name (both held by their tree).
    struct TextureAndOptions
    {
        lyr::Sprite2D::Options* options = nullptr;
        lyr::Texture* texture = nullptr;
    };
    /// How a group of texts is drawn.
    struct FontOptions
    {
        lyr::Font* font = nullptr;
        unsigned int size = 0;
        lyr::AColor color = lyr::AColor(0, 0, 0, 0);
    };
    using Action = std::function<void(Game*)>;
    /// Number of the title's activities.
    static constexpr unsigned int ActionCount = 7;

    MainMenu();
    ~MainMenu() override;

    /// First visit: fades the gate in (the entries and tables wake when it ends); later visits: reselects the
    /// stored entry under the Continue rule. Plays "Title Theme".
    void start() override;
    /// "sounds/click2"; one entry down unless the last selectable one is selected.
    void selectNextItem() override;
    /// "sounds/click2"; one entry up unless the first is selected.
    void selectPreviousItem() override;
    /// Ignored until the first fade has ended; "down", "up", else runs the selected entry after "sounds/click".
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    /// Keeps the current entry for the next visit.
    void storeCurrentItem();
    /// The scene drawn under the title menu, the options, the story screens and the credits.
    lyr::Scene* backgroundScene() const { return m_background_scene.get(); }
    /// The scene of the gate, the entries, the stars and the key tables.
    lyr::Scene* menuScene() const { return m_menu_scene.get(); }

    /// Wraps a member function of Game without arguments into an action.
    template <typename Method>
    static Action makeDelegate(Method method)
    {
        return [method](Game* game) { (game->*method)(); };
    }

    /// Builds the screen on the first visit, lays it out for the window and the language on every visit and adds
    /// both scenes to the renderer (background first).
    void populate();
    /// Builds the background scene once and lays it out for the window and the language, without adding it to the
    /// renderer: a game started straight in a level draws its options, story screens and credits over it.
    void prepareBackground();
    /// Texts, key names and icons in the configured language, laid out again.
    void onLanguageChanged();
    /// Scatters stars over the area.
    void tryFillStars(const lyr::Rect2D& area);

    /// The options of that name and their texture; out unchanged when either is missing.
    void fetchTextureAndOptions(const lyr::String& name, TextureAndOptions* out) const;
    /// The font of that name with the size and colour; out unchanged when it is missing.
    void fetchFontOptions(const lyr::String& name, unsigned int size, const lyr::AColor& color,
                          FontOptions* out) const;
    /// The icons of a binding, one per language; unchanged when a name is missing.
    void addEntryToOptions(KeyMappingConfigEntry entry, const lyr::Vector<lyr::String>& names);
    /// Registers the natives of game.MainMenu and builds the object; false with the script's error text.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// 0 with a saved game, 1 without (Continue left out).
    unsigned int shift() const;
    /// The entries that can be selected under the Continue rule.
    unsigned int selectableCount() const;
    /// Whether the first gate fade has ended.
    bool isReady() const { return m_ready; }
    bool isFirstStart() const { return m_first_start; }
    unsigned int storedIndex() const { return m_stored_index; }
    const lyr::Vector<menu::ButtonMenuNode*>& entries() const { return m_entries; }
    const lyr::Vector<lyr::Vector<lyr::String>>& menuTexts() const { return m_menu_texts; }
    const lyr::Vector<lyr::String>& titleTexts() const { return m_title_texts; }
    const lyr::Vector<lyr::String>& subtitleTexts() const { return m_subtitle_texts; }
    const TextureAndOptions& logo() const { return m_logo; }
    const TextureAndOptions& logoText() const { return m_logo_text; }
    const TextureAndOptions& directionPad() const { return m_direction_pad_graphic; }
    const TextureAndOptions& gateTop() const { return m_gate_top_graphic; }
    const TextureAndOptions& gateMiddle() const { return m_gate_middle_graphic; }
    const TextureAndOptions& star() const { return m_star_graphic; }
    const TextureAndOptions& white() const { return m_white; }
    const FontOptions& controlsFont() const { return m_controls_font; }
    const FontOptions& menuFont() const { return m_menu_font; }
    const FontOptions& leftControlsFont() const { return m_left_controls_font; }
    const FontOptions& titleFont() const { return m_title_font; }
    const FontOptions& subtitleFont() const { return m_subtitle_font; }
    /// The icons of a binding; empty when none were given.
    lyr::Vector<TextureAndOptions> entryIcons(KeyMappingConfigEntry entry) const;
    const lyr::AColor& backgroundColor() const { return m_background_color; }
    const lyr::AColor& underlayColor() const { return m_underlay_color; }
    double underlayAnimationTime() const { return m_underlay_animation_time; }
    const lyr::String& maxControlString() const { return m_max_control_string; }
    lyr::animations::Color* gateFade() const { return m_gate_fade.get(); }
    lyr::animations::Group* openingGroup() const { return m_opening_group.get(); }
    lyr::animations::Resize* starShrink() const { return m_star_shrink.get(); }
    lyr::animations::Resize* starGrow() const { return m_star_grow.get(); }
    lyr::animations::Sequential* starTwinkle() const { return m_star_twinkle.get(); }
    lyr::Sprite2D* backgroundSprite() const { return m_background.get(); }
    lyr::Sprite2D* logoSprite() const { return m_logo_sprite.get(); }
    lyr::Sprite2D* logoTextSprite() const { return m_logo_text_sprite.get(); }
    lyr::Label* titleLabel() const { return m_title.get(); }
    lyr::Label* subtitleLabel() const { return m_subtitle.get(); }
    lyr::Sprite2D* gateTopSprite() const { return m_gate_top.get(); }
    lyr::Sprite2D* leftPillar() const { return m_left_pillar.get(); }
    lyr::Sprite2D* rightPillar() const { return m_right_pillar.get(); }
    lyr::layouts::Grid* actionTable() const { return m_action_table.get(); }
    /// Rows 0..4: shoot, melee, bomb, select artefact, apply artefact.
    lyr::Sprite2D* actionIcon(unsigned int row) const { return m_action_icons[row].get(); }
    lyr::Label* actionLabel(unsigned int row) const { return m_action_labels[row].get(); }
    lyr::Sprite2D* directionPadSprite() const { return m_direction_pad.get(); }
    lyr::Label* upLabel() const { return m_up_label.get(); }
    lyr::Label* downLabel() const { return m_down_label.get(); }
    lyr::Label* leftLabel() const { return m_left_label.get(); }
    lyr::Label* rightLabel() const { return m_right_label.get(); }
    const lyr::Vector<lyr::Sprite2D*>& stars() const { return m_stars; }
    const lyr::Vector<lyr::animations::Instance*>& starInstances() const { return m_star_instances; }
    /// The stars' generator (tests seed it).
    std::mt19937& generator() { return m_generator; }

    /// The layout distances, in the order the scripts' natives give them.
    struct Distances
    {
        double topOffset = 0, logoSpacing = 0, bottomOffset = 0, menuPadding = 0, topMenuItemPadding = 0;
        double leftColumnOffset = 0, rightColumnOffset = 0, menuTopPadding = 0, underlayPadding = 0;
        double labelTopPadding = 0, tableGap = 0, tableBottom = 0, cellRightPadding = 0, rowGap = 0;
        double padGap = 0, padBottom = 0, padLabelSpacing = 0, sideLabelOffset = 0;
    };
    Distances distances() const;

private:
    /// The end of the first gate fade.
    void onOpeningEnd();
    /// The fifteen nodes of the two key tables.
    lyr::Vector<lyr::SceneNode*> tableNodes() const;
    void playEntryOpening(unsigned int index);
    void playEntryClosing(unsigned int index);

    /// Where the logo sits in a window of that size.
    lyr::Rect2D logoArea(double width, double height) const;
    /// Builds the background scene's picture, once.
    void buildBackground(const lyr::Rect2D& logoRect, double width, double height);
    /// Builds the picture (the first populate): the background unless built before, then the menu's scene.
    void build(const lyr::Rect2D& logoRect, double width, double height);

    bool m_first_start = true;
    /// Whether the picture has been built: a second populate before the first start builds nothing again.
    bool m_built = false;
    /// Whether the background scene has been built: by the first populate, or earlier for a game started in a level.
    bool m_background_built = false;
    unsigned int m_stored_index = 0;
    lyr::Hash<KeyMappingConfigEntry, lyr::Vector<TextureAndOptions>> m_entry_icons;
    TextureAndOptions m_logo;
    TextureAndOptions m_logo_text;
    TextureAndOptions m_direction_pad_graphic;
    TextureAndOptions m_gate_top_graphic;
    TextureAndOptions m_gate_middle_graphic;
    TextureAndOptions m_star_graphic;
    TextureAndOptions m_white;
    FontOptions m_controls_font;
    FontOptions m_menu_font;
    FontOptions m_left_controls_font;
    FontOptions m_title_font;
    FontOptions m_subtitle_font;
    lyr::Vector<lyr::String> m_title_texts;
    lyr::Vector<lyr::String> m_subtitle_texts;
    lyr::AColor m_background_color = lyr::AColor(0, 0, 0, 0);
    lyr::Vector<lyr::Vector<lyr::String>> m_menu_texts;
    lyr::Ref<lyr::Scene> m_background_scene = lyr::makeRef<lyr::Scene>();
    lyr::Ref<lyr::Scene> m_menu_scene = lyr::makeRef<lyr::Scene>();
    lyr::ARCUPtr<lyr::Sprite2D> m_background;
    lyr::ARCUPtr<lyr::Sprite2D> m_logo_sprite;
    lyr::ARCUPtr<lyr::Sprite2D> m_logo_text_sprite;
    lyr::ARCUPtr<lyr::Label> m_title;
    lyr::ARCUPtr<lyr::Label> m_subtitle;
    lyr::ARCUPtr<lyr::Sprite2D> m_gate_top;
    lyr::ARCUPtr<lyr::Sprite2D> m_left_pillar;
    lyr::ARCUPtr<lyr::Sprite2D> m_right_pillar;
    lyr::ARCUPtr<lyr::animations::Color> m_gate_fade;
    lyr::ARCUPtr<lyr::animations::Instance> m_gate_top_fade;
    lyr::ARCUPtr<lyr::animations::Instance> m_left_pillar_fade;
    lyr::ARCUPtr<lyr::animations::Instance> m_right_pillar_fade;
    lyr::ARCUPtr<lyr::animations::Group> m_opening_group;
    lyr::ARCUPtr<lyr::layouts::Grid> m_action_table;
    lyr::ARCUPtr<lyr::Sprite2D> m_action_icons[5];
    lyr::ARCUPtr<lyr::Label> m_action_labels[5];
    lyr::ARCUPtr<lyr::Sprite2D> m_direction_pad;
    lyr::ARCUPtr<lyr::Label> m_left_label;
    lyr::ARCUPtr<lyr::Label> m_right_label;
    lyr::ARCUPtr<lyr::Label> m_up_label;
    lyr::ARCUPtr<lyr::Label> m_down_label;
    lyr::ARCUPtr<lyr::animations::Resize> m_star_shrink;
    lyr::ARCUPtr<lyr::animations::Resize> m_star_grow;
    lyr::ARCUPtr<lyr::animations::Sequential> m_star_twinkle;
    lyr::Vector<lyr::animations::Instance*> m_star_instances;
    lyr::Vector<lyr::Sprite2D*> m_stars;
    /// Held by the menu scene.
    lyr::Vector<menu::ButtonMenuNode*> m_entries;
    double m_top_offset = 0;
    double m_logo_spacing = 0;
    double m_bottom_offset = 0;
    double m_menu_padding = 0;
    double m_top_menu_item_padding = 0;
    double m_left_column_offset = 0;
    double m_right_column_offset = 0;
    double m_menu_top_padding = 0;
    double m_underlay_padding = 0;
    double m_underlay_animation_time = 0;
    lyr::String m_max_control_string;
    lyr::AColor m_underlay_color = lyr::AColor(0, 0, 0, 0);
    Action m_actions[ActionCount];
    double m_label_top_padding = 0;
    bool m_ready = false;
    double m_table_gap = 0;
    double m_table_bottom = 0;
    double m_cell_right_padding = 0;
    double m_row_gap = 0;
    double m_pad_gap = 0;
    double m_pad_bottom = 0;
    double m_pad_label_spacing = 0;
    double m_side_label_offset = 0;
    random_device m_random_device;
    std::mt19937 m_generator;
};

} // namespace game
