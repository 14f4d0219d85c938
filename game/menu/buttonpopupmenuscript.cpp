// The popups' script objects: six natives per popup and the snippet grouping them.
#include "game/menu/buttonpopupmenu.h"

#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace game::menu
{

namespace
{

// The std::type_identity_t wrapper keeps A... from being deduced from the argument, so each caller
// must list the script argument types explicitly. In return a plain lambda can be passed, since it
// converts to the std::function.
template <typename... A>
::jsglue::Callable* makeFunction(std::type_identity_t<std::function<void(A...)>> function)
{
    return new ::jsglue::VoidLambda<A...>(std::move(function));
}

// The first statement assigns a fresh empty object, so anything held under that name before is
// dropped, and a dotted name needs its parent object to exist already. The names on the right must
// match the suffixes registered in tryInitContext().
const char* const SnippetTemplate = "{MENU_NAME} = {};\n"
                                    "{MENU_NAME}.setTextProperties = {MENU_NAME_SMALL}_set_text_properties;\n"
                                    "{MENU_NAME}.setPadding = {MENU_NAME_SMALL}_set_padding;\n"
                                    "{MENU_NAME}.setStyle = {MENU_NAME_SMALL}_set_style;\n"
                                    "{MENU_NAME}.setMenuItemsAnimationTime = "
                                    "{MENU_NAME_SMALL}_set_menu_items_animation_time;\n"
                                    "{MENU_NAME}.menuItemSetIsSelectable = {MENU_NAME_SMALL}_menu_item_set_is_selectable;\n"
                                    "{MENU_NAME}.setMenuItemTextProperties = "
                                    "{MENU_NAME_SMALL}_set_menu_item_text_properties;\n";

} // namespace

// Registers the natives first and evaluates the snippet second, because the snippet reads them by
// name. The lambdas capture this, so the popup has to outlive any script call that can still reach
// them. The error text is written only on failure, and the natives registered up to then are not
// taken back.
bool ButtonPopupMenu::tryInitContext(lyr::jsglue::Context& context, const lyr::String& menuName,
                                     const lyr::String& nativePrefix, std::string& error)
{
    using Texts = lyr::Vector<lyr::Vector<lyr::String>>;
    struct Native
    {
        const char* suffix;
        ::jsglue::Callable* callable;
    };
    // Each suffix is appended to nativePrefix, and the snippet refers to the result; renaming one
    // here means renaming it in SnippetTemplate too.
    const Native natives[] = {
        {"_set_text_properties",
         makeFunction<Texts, lyr::String, unsigned int, double, lyr::AColor>(
             [this](Texts texts, lyr::String font, unsigned int size, double spacing, lyr::AColor color) {
                 setTextProperties(texts, font, size, spacing, color);
             })},
        {"_set_padding", makeFunction<double, double, double, double>(
                             [this](double left, double right, double top, double bottom) {
                                 setPadding(left, right, top, bottom);
                             })},
        {"_set_menu_items_animation_time",
         makeFunction<double>([this](double ms) { setMenuItemsAnimationTime(ms); })},
        {"_set_style", makeFunction<lyr::String>([this](lyr::String name) { setStyle(name); })},
        {"_menu_item_set_is_selectable", makeFunction<unsigned int, bool>([this](unsigned int index, bool flag) {
             setMenuItemIsSelectable(index, flag);
         })},
        {"_set_menu_item_text_properties",
         makeFunction<unsigned int, lyr::String, unsigned int, lyr::AColor>(
             [this](unsigned int index, lyr::String font, unsigned int size, lyr::AColor color) {
                 setMenuItemTextProperties(index, font, size, color);
             })},
    };
    for (const Native& native : natives) {
        context.registerCallable(std::string(nativePrefix) + native.suffix, native.callable, true);
    }
    lyr::String snippet(SnippetTemplate);
    // With menu name game.ContinueMenu and prefix _continue_menu, the padding line becomes
    // "game.ContinueMenu.setPadding = _continue_menu_set_padding;". The closing brace is part of
    // each placeholder, so neither one matches inside the other.
    snippet.replaceAllOccurrences("{MENU_NAME_SMALL}", nativePrefix);
    snippet.replaceAllOccurrences("{MENU_NAME}", menuName);
    lyr::String message;
    if (!context.eval(snippet, true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

} // namespace game::menu
