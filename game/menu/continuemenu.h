#pragma once

#include "game/menu/buttonpopupmenu.h"

#include <string>

namespace lyr::jsglue
{
class Context;
}

namespace game::menu
{

/// Offered when the last life is lost while continues remain: continue or give up.
class ContinueMenu : public ButtonPopupMenu
{
public:
    ContinueMenu();
    ~ContinueMenu() override;

    LYR_CLASS_METADATA("game::menu::ContinueMenu", game::menu::ButtonPopupMenu)

    /// The popup's natives, game.ContinueMenu and its setTextTemplates (game must exist); false with the script's
    /// error text.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
    /// The first entry's text per language, "{0}" where the count goes; the second is converted to code page 1251.
    void setTextTemplates(const lyr::Vector<lyr::String>& templates);
    const lyr::Vector<lyr::String>& textTemplates() const { return m_templates; }
    /// The first entry shows the template of the game's language with its first "{0}" replaced by the count.
    void setContinues(unsigned int continues);
    unsigned int continues() const { return m_continues; }

private:
    lyr::Vector<lyr::String> m_templates;
    unsigned int m_continues = 0;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ContinueMenu", true, game::menu::ContinueMenu);
