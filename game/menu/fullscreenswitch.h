#pragma once

#include "game/menu/item.h"

#include "core/vector.h"

namespace game::menu
{

/// Full screen on or off; the window switches at once.
class FullscreenSwitch : public Item
{
public:
    void setup() override;
    void init() override;
    /// The text for the flag (0 off, 1 on) in the current language; unchanged without one.
    void update() override;
    void updateUnderlay() override;
    /// A direction key while editing flips the flag once and switches the window.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setStatusLabel(const lyr::String& name) { m_status_label.setName(name); }
    lyr::Label* statusLabel() { return m_status_label.value(); }
    /// Texts by flag, then by language.
    void setValues(const lyr::Vector<lyr::Vector<lyr::String>>& values) { m_values = values; }

private:
    lyr::db::TypedLink<lyr::Label> m_status_label;
    lyr::Vector<lyr::Vector<lyr::String>> m_values;
};

} // namespace game::menu
