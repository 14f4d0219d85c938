/*
 * Extends the popup with a text that contains a number of continues. Scripts supply one template
 * per language through an extra native, and setContinues() fills in the number and writes the
 * result to the first entry. New templates alone do not change the shown text; it is rebuilt only
 * by the next setContinues().
 */
#include "game/menu/continuemenu.h"

#include "utils/cp1251.h"

#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"

#include <string>
#include <utility>

namespace game::menu
{

ContinueMenu::ContinueMenu() = default;

ContinueMenu::~ContinueMenu() = default;

bool ContinueMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    // Must come first: the base's snippet creates game.ContinueMenu, to which the extra function
    // is attached below.
    if (!ButtonPopupMenu::tryInitContext(context, "game.ContinueMenu", "_continue_menu", error)) {
        return false;
    }
    context.registerCallable(
        "_continue_menu_set_text_templates",
        new ::jsglue::VoidLambda<lyr::Vector<lyr::String>>(
            [this](lyr::Vector<lyr::String> templates) { setTextTemplates(templates); }),
        true);
    lyr::String message;
    if (!context.eval("game.ContinueMenu.setTextTemplates  = _continue_menu_set_text_templates", true, &message)) {
        error = std::string(message);
        return false;
    }
    return true;
}

void ContinueMenu::setTextTemplates(const lyr::Vector<lyr::String>& templates)
{
    m_templates = templates;
    if (m_templates.size() >= 2) {
        // Only the second language's template is converted from UTF-8; the first is kept as given.
        m_templates[1] = utf8_to_cp1251(m_templates[1]);
    }
}

void ContinueMenu::setContinues(unsigned int continues)
{
    // Stored even when there is no template or entry to show it in.
    m_continues = continues;
    if (m_templates.empty() || items().empty()) {
        return;
    }
    // No template for the language: the first one.
    const unsigned int language = currentLanguage();
    // With a single template and language 1, index 0 is used; a template "Left: {0}" and 3
    // continues then give "Left: 3".
    lyr::String text = m_templates[language < m_templates.size() ? language : 0];
    text.replaceOccurrence("{0}", lyr::String(std::to_string(continues)), 0);
    setItemText(0, text);
}

} // namespace game::menu
