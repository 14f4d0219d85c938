/*
 * Steps through the resolutions the options menu offers. The choice lives in that menu: the item
 * reads it for the label and writes it back after a step, and it shows and steps nothing when its
 * menu is not an OptionsMenu.
 */
#include "game/menu/resolutionsetting.h"

#include "game/menu/menu.h"
#include "game/menu/valueitem.h"
#include "game/optionsmenu.h"

#include "input/events.h"

namespace game::menu
{

void ResolutionSetting::setup()
{
    Item::setup();
    linkToNodes(m_status_label, *this);
}

void ResolutionSetting::init()
{
    update();
}

void ResolutionSetting::update()
{
    auto* options = dynamic_cast<OptionsMenu*>(m_menu);
    lyr::Label* status = m_status_label.value();
    if (options && status) {
        status->setString(options->currentResolution());
    }
}

void ResolutionSetting::updateUnderlay()
{
    fitUnderlayToLabel();
}

void ResolutionSetting::keyPressed(const lyr::input::KeyPressEvent& event)
{
    auto* options = dynamic_cast<OptionsMenu*>(m_menu);
    // A menu of another kind passes a null game, for which step stays false, so options is not
    // null below.
    const ValueKey key = readValueKey(options ? options->game() : nullptr, event.key(), m_editing);
    if (!key.step) {
        return;
    }
    const lyr::Vector<lyr::String>& resolutions = options->possibleResolutions();
    if (resolutions.empty()) {
        return;
    }
    // The last entry equal to the choice, else the first.
    const lyr::String current = options->currentResolution();
    size_t before = 0;
    for (size_t i = 0; i < resolutions.size(); ++i) {
        if (resolutions[i] == current) {
            before = i;
        }
    }
    // The index stays inside the list at both ends: with three resolutions index 2 stays 2 on an
    // increase, and index 0 is not lowered, which would wrap size_t.
    const size_t index = steppedValue(key, before, before > 0 ? before - 1 : before,
                                      before + 1 < resolutions.size() ? before + 1 : before);
    options->setCurrentResolution(resolutions[index]);
    update();
}

} // namespace game::menu
