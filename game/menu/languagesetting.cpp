/*
 * Shows the name of the game's current language and lets keys step through the language names. It
 * works only in an OptionsMenu, which supplies the names and announces a change; in another menu
 * update leaves the label alone.
 */
#include "game/menu/languagesetting.h"

#include "game/game.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"
#include "game/optionsmenu.h"

#include "input/events.h"

namespace game::menu
{

void LanguageSetting::setup()
{
    Item::setup();
    linkToNodes(m_status_label, *this);
}

void LanguageSetting::init()
{
    update();
}

void LanguageSetting::update()
{
    auto* options = dynamic_cast<OptionsMenu*>(m_menu);
    lyr::Label* status = m_status_label.value();
    if (!options || !options->game() || !status) {
        return;
    }
    const lyr::Vector<lyr::String>& names = options->languageNames();
    const unsigned int language = options->game()->currentLanguage();
    status->setString(language < names.size() ? names[language] : lyr::String());
}

void LanguageSetting::updateUnderlay()
{
    fitUnderlayToLabel();
}

void LanguageSetting::keyPressed(const lyr::input::KeyPressEvent& event)
{
    auto* options = dynamic_cast<OptionsMenu*>(m_menu);
    Game* game = options ? options->game() : nullptr;
    const ValueKey key = readValueKey(game, event.key(), m_editing);
    if (!key.step) {
        return;
    }
    const size_t count = options->languageNames().size();
    // Both neighbours stop at the ends and do not wrap. With three names, index 2 has no higher
    // neighbour because 2 + 1 < 3 fails, so 2 is passed again; index 0 likewise stays 0 downwards.
    const unsigned int before = game->currentLanguage();
    // Compared as index + 1 < count: an empty list must not let the index rise.
    game->config().m_language = steppedValue(key, before, before > 0 ? before - 1 : before,
                                             static_cast<size_t>(before) + 1 < count ? before + 1 : before);
    // Fired after the configuration is written, so that listeners already read the new language.
    options->fireOnLanguageChanged();
    update();
}

} // namespace game::menu
