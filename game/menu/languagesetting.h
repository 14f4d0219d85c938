#pragma once

#include "game/menu/item.h"

namespace game::menu
{

/// The interface language, chosen among the options menu's language names; a change re-texts every screen.
class LanguageSetting : public Item
{
public:
    void setup() override;
    void init() override;
    /// The name of the configured language; empty past the names.
    void update() override;
    void updateUnderlay() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setStatusLabel(const lyr::String& name) { m_status_label.setName(name); }
    lyr::Label* statusLabel() { return m_status_label.value(); }

private:
    lyr::db::TypedLink<lyr::Label> m_status_label;
};

} // namespace game::menu
