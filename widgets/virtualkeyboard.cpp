#include "widgets/virtualkeyboard.h"

#include "game/config.h"
#include "game/game.h"
#include "game/keymapping.h"

#include "input/events.h"
#include "input/keys.h"

namespace widgets
{

VirtualKeyboard::VirtualKeyboard() = default;

VirtualKeyboard::~VirtualKeyboard() = default;

void VirtualKeyboard::render()
{
}

void VirtualKeyboard::handleKeyPressed(const lyr::input::KeyPressEvent& event)
{
    std::function<void()> routed;
    const int key = event.key();
    if (key == lyr::Enter) {
        routed = m_on_submit;
    } else if (m_game && key == m_game->config().m_key_mapping.value(game::KMCE_Left)) {
        routed = m_on_arrow_left;
    } else if (m_game && key == m_game->config().m_key_mapping.value(game::KMCE_Right)) {
        routed = m_on_arrow_right;
    } else if (key == lyr::Backspace) {
        routed = m_on_backspace;
    } else {
        lyr::Maybe<lyr::String> text = event.toWin1251Key();
        if (!text.exists() && key == lyr::Space) {
            text.setValue(lyr::String(" "));
        }
        if (text.exists() && m_on_entered) {
            const lyr::String entered = text.value();
            const std::function<void(const lyr::String&)> onEntered = m_on_entered;
            routed = [onEntered, entered] { onEntered(entered); };
        }
    }
    if (!routed) {
        return;
    }
    if (m_game) {
        m_game->playSound("sounds/click", false, false);
    }
    routed();
}

void VirtualKeyboard::handleKeyReleased(const lyr::input::KeyReleaseEvent&)
{
}

bool VirtualKeyboard::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace widgets
