// The title menu's script object game.MainMenu and the look-ups its natives make.
#include "game/mainmenu.h"

#include "game/game.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsgeometry.h"
#include "font/font.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "texture/texture.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace game
{

namespace
{

// The parameter type is shielded from deduction, so callers name the argument types and may pass a
// plain lambda. Deducing them from a lambda would fail, as a lambda is not itself a std::function.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

// Only the text at index 1 changes its encoding; shorter lists pass through untouched. It must run
// once per list, because a second pass would read CP1251 bytes as UTF-8.
void convertSecondText(lyr::Vector<lyr::String>& texts)
{
    if (texts.size() >= 2) {
        texts[1] = utf8_to_cp1251(texts[1]);
    }
}

} // namespace

// Writes the options and the texture together or not at all. After an unknown name, or without a
// renderer, the record keeps what it held before.
void MainMenu::fetchTextureAndOptions(const lyr::String& name, TextureAndOptions* out) const
{
    const Game::SpriteOptionsAndTexture found =
        m_game && m_game->renderer() ? m_game->fetchSpriteOptionsByName(name) : Game::SpriteOptionsAndTexture();
    if (found.first && found.second) {
        out->options = found.first;
        out->texture = found.second;
    }
}

void MainMenu::fetchFontOptions(const lyr::String& name, unsigned int size, const lyr::AColor& color,
                                FontOptions* out) const
{
    lyr::Font* font = m_game ? natives::findResource<lyr::Font>(m_game->renderer(), name) : nullptr;
    // When the font is not found, the size and colour are dropped as well and the earlier record
    // stays whole.
    if (font) {
        *out = FontOptions{font, size, color};
    }
}

// Stores one icon per language, with the position in the list as the language number. An empty
// list is stored too, and its row then counts in the table's height without supplying an icon.
void MainMenu::addEntryToOptions(KeyMappingConfigEntry entry, const lyr::Vector<lyr::String>& names)
{
    lyr::Vector<TextureAndOptions> icons;
    for (const lyr::String& name : names) {
        TextureAndOptions icon;
        fetchTextureAndOptions(name, &icon);
        // One unknown name discards the whole list: leaving out just that icon would move the
        // later ones to the wrong language.
        if (!icon.options) {
            return;
        }
        icons.push_back(icon);
    }
    m_entry_icons.insert(entry, std::move(icons));
}

// The functions made here hold this object's address and pointers to its members, so the menu must
// outlive every use the context makes of them. They mostly just store values and trigger no new
// layout; the values count when the menu is next built or placed.
bool MainMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    using Texts = lyr::Vector<lyr::String>;
    // The binding is captured by value, which lets one maker serve all five rows of the table.
    auto icons = [this](KeyMappingConfigEntry entry) {
        return makeFunction<Texts>([this, entry](Texts names) { addEntryToOptions(entry, names); });
    };
    // The returned function copies the record's pointer, so it stays valid after this local maker
    // is gone. The makers below rely on the same.
    auto graphic = [this](TextureAndOptions* record) {
        return makeFunction<lyr::String>([this, record](lyr::String name) { fetchTextureAndOptions(name, record); });
    };
    auto font = [this](FontOptions* record) {
        return makeFunction<lyr::String, unsigned int, lyr::AColor>(
            [this, record](lyr::String name, unsigned int size, lyr::AColor color) {
                fetchFontOptions(name, size, color, record);
            });
    };
    auto texts = [](Texts* record) {
        return makeFunction<Texts>([record](Texts given) {
            // The list arrived by value, so the conversion works on this call's own copy before it
            // replaces the stored texts.
            convertSecondText(given);
            *record = std::move(given);
        });
    };
    auto number = [](double* record) { return makeFunction<double>([record](double value) { *record = value; }); };
    auto color = [](lyr::AColor* record) {
        return makeFunction<lyr::AColor>([record](lyr::AColor value) { *record = value; });
    };

    // In the order of the members of game.MainMenu.
    struct Native
    {
        // The member is the name scripts use on game.MainMenu; the other name is the global
        // function it is bound to.
        const char* member;
        const char* name;
        ::jsglue::Callable* callable;
    };
    // A new setter needs only a row here: the loop below both registers it and binds it to the
    // script object.
    const Native natives[] = {
        {"addShootEntryOptions", "_main_menu_add_shoot_entry_options", icons(KMCE_Shoot)},
        {"addMeleeEntryOptions", "_main_menu_add_melee_entry_options", icons(KMCE_Melee)},
        {"addBombEntryOptions", "_main_menu_add_bomb_entry_options", icons(KMCE_Bomb)},
        {"addSelectEntryOptions", "_main_menu_add_select_entry_options", icons(KMCE_SelectArtefact)},
        {"addUseEntryOptions", "_main_menu_add_use_entry_options", icons(KMCE_ApplyArtefact)},
        {"setLogoOptions", "_main_menu_set_logo_options", graphic(&m_logo)},
        {"setLogoTextOptions", "_main_menu_set_logo_text_options", graphic(&m_logo_text)},
        {"setDPadOptions", "_main_menu_set_dpad_options", graphic(&m_direction_pad_graphic)},
        {"setGateTopOptions", "_main_menu_set_gate_top_options", graphic(&m_gate_top_graphic)},
        {"setGateMiddleOptions", "_main_menu_set_gate_middle_options", graphic(&m_gate_middle_graphic)},
        {"setStarOptions", "_main_menu_set_star_options", graphic(&m_star_graphic)},
        {"setWhiteOptions", "_main_menu_set_white_options", graphic(&m_white)},
        {"setFontForControls", "_main_menu_set_font_for_controls", font(&m_controls_font)},
        {"setFontForMenu", "_main_menu_set_font_for_menu", font(&m_menu_font)},
        {"setFontForLeftControls", "_main_menu_set_font_for_left_controls", font(&m_left_controls_font)},
        {"setFontForTitle", "_main_menu_set_font_for_title", font(&m_title_font)},
        {"setFontForSubtitle", "_main_menu_set_font_for_subtitle", font(&m_subtitle_font)},
        {"setTitleTexts", "_main_menu_set_title_texts", texts(&m_title_texts)},
        {"setSubtitleTexts", "_main_menu_set_subtitle_texts", texts(&m_subtitle_texts)},
        {"setBackgroundColor", "_main_menu_set_background_color", color(&m_background_color)},
        {"setMenuTexts", "_main_menu_set_menu_texts", makeFunction<lyr::Vector<Texts>>([this](lyr::Vector<Texts> given) {
             // The outer list runs over the menu entries, the inner one over the languages, so the
             // conversion is applied to each entry separately.
             for (Texts& entry : given) {
                 convertSecondText(entry);
             }
             m_menu_texts = std::move(given);
         })},
        {"setTopOffset", "_main_menu_set_top_offset", number(&m_top_offset)},
        {"setLogoSpacing", "_main_menu_set_logo_spacing", number(&m_logo_spacing)},
        {"setBottomOffset", "_main_menu_set_bottom_offset", number(&m_bottom_offset)},
        {"setMenuPadding", "_main_menu_set_menu_padding", number(&m_menu_padding)},
        {"setMenuTopPadding", "_main_menu_set_menu_top_padding", number(&m_menu_top_padding)},
        {"setTopMenuItemPadding", "_main_menu_set_top_menu_item_padding", number(&m_top_menu_item_padding)},
        {"setColumnOffsets", "_main_menu_set_column_offsets", makeFunction<double, double>([this](double left, double right) {
             // Distances from the gate bar's left edge to the left pillar, and from its right edge
             // back to the left side of the right pillar.
             m_left_column_offset = left;
             m_right_column_offset = right;
         })},
        {"setUnderlayPadding", "_main_menu_set_underlay_padding", number(&m_underlay_padding)},
        {"setUnderlayColor", "_main_menu_set_underlay_color", color(&m_underlay_color)},
        {"setUnderlayAnimationTime", "_main_menu_set_underlay_animation_time", number(&m_underlay_animation_time)},
        {"setMaxControlString", "_main_menu_set_max_control_string", makeFunction<lyr::String>([this](lyr::String text) { m_max_control_string = text; })},
        {"setColorAnimationTime", "_main_menu_set_color_animation_time", makeFunction<double>([this](double time) { m_gate_fade->setTime(time); })},
        {"setControlTableOffsetsAndPadding", "_main_menu_set_control_table_offsets_and_padding",
         makeFunction<double, double, double, double, double>(
             [this](double tableGap, double cellRightPadding, double tableBottom, double rowGap,
                    double labelTopPadding) {
                 // All five arguments are plain numbers told apart only by position, so scripts
                 // must keep to this order.
                 m_table_gap = tableGap;
                 m_cell_right_padding = cellRightPadding;
                 m_table_bottom = tableBottom;
                 m_row_gap = rowGap;
                 m_label_top_padding = labelTopPadding;
             })},
        {"setLeftControlTableOffset", "_main_menu_set_left_control_table_offset",
         makeFunction<double, double, double, double>(
             [this](double padGap, double padBottom, double padLabelSpacing, double sideLabelOffset) {
                 m_pad_gap = padGap;
                 m_pad_bottom = padBottom;
                 m_pad_label_spacing = padLabelSpacing;
                 m_side_label_offset = sideLabelOffset;
             })},
        {"setStarAnimationTime", "_main_menu_set_star_animation_time", makeFunction<double>([this](double time) {
             // Shrinking and growing share the twinkle equally: a time of 1000 gives 500 to each.
             // All three must change together, and populate() takes its random start times from
             // the shrinking half.
             m_star_shrink->setTime(time * 0.5);
             m_star_grow->setTime(time * 0.5);
             m_star_twinkle->setTime(time);
         })},
    };

    // Assigns to a member of game, so that object has to exist in the context before this runs.
    // Each native then adds a line such as game.MainMenu.setTopOffset = _main_menu_set_top_offset;
    lyr::String snippet = "game.MainMenu = {};\n";
    for (const Native& native : natives) {
        // Registration comes before the evaluation because the snippet reads these global names.
        context.registerCallable(native.name, native.callable, true);
        snippet += "game.MainMenu." + lyr::String(native.member) + " = " + native.name + ";\n";
    }
    lyr::String message;
    // A failure passes the script's message to the caller, and the natives registered above are
    // not taken back. On success the error text is left as it was.
    if (!context.eval(snippet, true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game
