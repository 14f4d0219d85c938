// The options menu's script object game.OptionsMenu.
#include "game/optionsmenu.h"

#include "jsglue/callable.h"
#include "jsglue/callables.h"
#include "log/log.h"
#include "plugins/jsglue/context.h"

#include <functional>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace game
{

namespace
{

// The argument types are named at the call: type_identity_t keeps the compiler from deducing them,
// so a plain lambda can convert to the std::function. The result is a raw pointer from new, handed
// on through registerCallable.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

// The members of game.OptionsMenu in order, with the natives they stand for.
const char* const Members[][2] = {
    {"setBackgroundProperties", "_options_menu_set_background_properties"},
    {"setLayoutProperties", "_options_menu_set_layout_properties"},
    {"setFontProperties", "_options_menu_set_font_properties"},
    {"setUnderlayProperties", "_options_menu_set_underlay_color"},
    {"addTitleLabel", "_options_menu_add_title_label"},
    {"addSubtitleLabel", "_options_menu_add_subtitle_label"},
    {"toggleRenderGrid", "_options_menu_set_toggle_render_grid"},
    {"setCellWidthInPercents", "_options_menu_set_cell_width_in_percents"},
    {"addLifeOption", "_options_menu_add_life_option"},
    {"addBombOption", "_options_menu_add_bomb_option"},
    {"addSoundVolumeSlider", "_options_menu_add_sound_volume_slider"},
    {"addMusicVolumeSlider", "_options_menu_add_music_volume_slider"},
    {"setCellPaddingLeft", "_options_menu_set_cell_padding_left"},
    {"setCellPaddingRight", "_options_menu_set_cell_padding_right"},
    {"setCellPaddingBottom", "_options_menu_set_cell_padding_bottom"},
    {"setCellPaddingTop", "_options_menu_set_cell_padding_top"},
    {"addFullscreenSwitch", "_options_menu_add_fullscreen_switch"},
    {"addLanguageSetting", "_options_menu_add_language_setting"},
    {"addResolutionSetting", "_options_menu_add_resolution_setting"},
    {"addButton", "_options_menu_add_button"},
    {"addKeyboardButtonSetting", "_options_menu_add_keyboard_button_setting"},
    {"setLanguageNames", "_options_menu_set_language_names"},
    {"setPossibleResolutions", "_options_menu_set_possible_resolutions"},
};

} // namespace

// Builds the script text that fills game.OptionsMenu: one line sets it to an empty object,
// dropping members put there earlier, then each row of Members adds an assignment such as
// game.OptionsMenu.addButton = _options_menu_add_button. The script object game must exist before
// the text is evaluated.
lyr::String OptionsMenu::bindingSnippet()
{
    lyr::String snippet = "game.OptionsMenu = {};\n";
    for (const auto& member : Members) {
        snippet += "game.OptionsMenu." + lyr::String(member[0]) + " = " + member[1] + ";\n";
    }
    return snippet;
}

// Makes one native for each row of Members, registers them under their global names, then
// evaluates the snippet that hangs them on game.OptionsMenu. The lambdas hold this as a raw
// pointer, so the menu must outlive script calls to them. When the evaluation fails, error gets
// the message, but the natives already registered are not taken back here; on success error is
// left untouched.
bool OptionsMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    using Texts = lyr::Vector<lyr::String>;
    using Cells = void (OptionsMenu::*)(unsigned int, unsigned int, double);
    using Row = void (OptionsMenu::*)(const Texts&, unsigned int, unsigned int);
    using Volume = void (OptionsMenu::*)(const Texts&, const Texts&, double, double, const lyr::String&,
                                         const lyr::String&, unsigned int, unsigned int);
    // The padding setters share one signature, so a pointer to member picks which one the native
    // calls. It is captured by value because the lambda runs after this helper has returned.
    auto padding = [this](Cells method) {
        return makeFunction<unsigned int, unsigned int, double>(
            [this, method](unsigned int row, unsigned int column, double value) { (this->*method)(row, column, value); });
    };
    // The method gets a const reference to the lambda's own texts, which are gone after the call,
    // so a method that needs them later has to copy them.
    auto row = [this](Row method) {
        return makeFunction<Texts, unsigned int, unsigned int>(
            [this, method](Texts texts, unsigned int r, unsigned int c) { (this->*method)(texts, r, c); });
    };
    // Argument order is the contract with the scripts: two text lists, two numbers, two strings,
    // two unsigned integers. Swapping two of the same type would still compile.
    auto volume = [this](Volume method) {
        return makeFunction<Texts, Texts, double, double, lyr::String, lyr::String, unsigned int, unsigned int>(
            [this, method](Texts texts, Texts speakers, double spacing, double offset, lyr::String bar,
                           lyr::String marker, unsigned int r, unsigned int c) {
                (this->*method)(texts, speakers, spacing, offset, bar, marker, r, c);
            });
    };
    ::jsglue::Context* script = &context;

    // In the order of Members.
    ::jsglue::Callable* const natives[] = {
        makeFunction<lyr::AColor>([this](lyr::AColor color) { setBackgroundProperties(color); }),
        makeFunction<unsigned int, unsigned int>(
            [this](unsigned int rows, unsigned int columns) { setLayoutProperties(rows, columns); }),
        makeFunction<lyr::String, unsigned int, lyr::AColor>(
            [this](lyr::String name, unsigned int size, lyr::AColor color) { setFontProperties(name, size, color); }),
        makeFunction<lyr::AColor>([this](lyr::AColor color) { setUnderlayColor(color); }),
        makeFunction<Texts, unsigned int, unsigned int>([this](Texts texts, unsigned int r, unsigned int span) {
            // The texts are set before the label is added because its caption is picked from
            // m_title_texts, not from the argument.
            setTitleTexts(texts);
            addTitleLabel(currentText(m_title_texts), r, span);
         }),
        makeFunction<Texts, lyr::String, unsigned int, unsigned int, unsigned int>(
            [this](Texts texts, lyr::String name, unsigned int r, unsigned int c, unsigned int span) {
                // As for the title, the texts are set first: the caption is then looked up in
                // m_label_texts under the label's name.
                setLabelTexts(name, texts);
                addSubtitleLabel(currentText(m_label_texts[name]), name, r, c, span);
            }),
        makeFunction<>([this] { toggleRenderGrid(); }),
        makeFunction<unsigned int, unsigned int, unsigned int>(
            [this](unsigned int r, unsigned int c, unsigned int percents) { setCellWidthInPercents(r, c, percents); }),
        row(&OptionsMenu::addLifeOption),
        row(&OptionsMenu::addBombOption),
        volume(&OptionsMenu::addSoundVolumeSlider),
        volume(&OptionsMenu::addMusicVolumeSlider),
        padding(&OptionsMenu::setCellPaddingLeft),
        padding(&OptionsMenu::setCellPaddingRight),
        padding(&OptionsMenu::setCellPaddingBottom),
        padding(&OptionsMenu::setCellPaddingTop),
        makeFunction<Texts, lyr::Vector<Texts>, unsigned int, unsigned int>(
            [this](Texts texts, lyr::Vector<Texts> values, unsigned int r, unsigned int c) {
                addFullscreenSwitch(texts, values, r, c);
            }),
        row(&OptionsMenu::addLanguageSetting),
        row(&OptionsMenu::addResolutionSetting),
        makeFunction<Texts, unsigned int, unsigned int, unsigned int>(
            [this](Texts texts, unsigned int r, unsigned int c, unsigned int action) { addButton(texts, r, c, action); }),
        makeFunction<Texts, unsigned int, unsigned int, unsigned int>(
            [this, script](Texts texts, unsigned int r, unsigned int c, unsigned int entry) {
                // Only std::logic_error and its subclasses, such as std::invalid_argument, become
                // a script error here; other exceptions pass through.
                try {
                    addKeyboardButtonSetting(texts, r, c, entry);
                } catch (const std::logic_error& refused) {
                    // Outside an evaluation the error reaches no script: it is logged.
                    if (!script->isEvaluating()) {
                        lyr::log::Log::ref()->critical(refused.what());
                    }
                    // The message must reach the context before the throw, since the
                    // ArgumentException that ends the call is made without it.
                    script->throwError(refused.what());
                    throw ::jsglue::ArgumentException();
                }
            }),
        makeFunction<Texts>([this](Texts names) { setLanguageNames(names); }),
        makeFunction<Texts>([this](Texts list) { setPossibleResolutions(list); }),
    };

    // The two tables are matched by index alone. This stops the build when their lengths differ,
    // but two entries swapped in one table would pass and bind a script name to the wrong native.
    static_assert(std::size(natives) == std::size(Members));
    for (size_t i = 0; i < std::size(natives); ++i) {
        context.registerCallable(Members[i][1], natives[i], true);
    }
    lyr::String message;
    // Evaluated after the loop, because each assignment reads a global that the loop has
    // registered.
    if (!context.eval(bindingSnippet(), true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game
