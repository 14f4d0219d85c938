// Stand-in until subsystem 17: the continue popup of two items (continue, give up) whose first text shows the continues left, and the script object game.ContinueMenu; it leaves out the looks of the real popup.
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
    /// The first item reads "Continue ({0})" in the configured language, {0} being continues.
    void setContinues(unsigned int continues);
    unsigned int continues() const { return m_continues; }

private:
    unsigned int m_continues = 0;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ContinueMenu", true, game::menu::ContinueMenu);
