#pragma once

#include "game/menu/item.h"

namespace game::menu
{

/// The screen resolution, chosen among the options menu's offered ones; applied only when the menu saves.
class ResolutionSetting : public Item
{
public:
    void setup() override;
    void init() override;
    /// The options menu's current resolution.
    void update() override;
    void updateUnderlay() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setStatusLabel(const lyr::String& name) { m_status_label.setName(name); }
    lyr::Label* statusLabel() { return m_status_label.value(); }

private:
    lyr::db::TypedLink<lyr::Label> m_status_label;
};

} // namespace game::menu
