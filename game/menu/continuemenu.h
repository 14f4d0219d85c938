// Stand-in until subsystem 17: the continue popup of two items, "Continue ({0})" with the continues left and "Give up" (both languages), and the script object game.ContinueMenu as an empty object; it leaves out the real popup's looks, animations, natives and script text templates.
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

    /// Creates the script object game.ContinueMenu (game must exist); false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
    /// The first item reads "Continue ({0})" in the configured language, {0} being continues; 0 after construction.
    void setContinues(unsigned int continues);
    unsigned int continues() const { return m_continues; }

private:
    unsigned int m_continues = 0;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ContinueMenu", true, game::menu::ContinueMenu);
