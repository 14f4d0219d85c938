#pragma once

#include "game/keymapping.h"
#include "game/menu/item.h"

namespace game::menu
{

/// The key bound to one action: a toggle key starts editing, and the next key of any kind becomes the binding.
class SelectKeyboardButton : public Item
{
public:
    explicit SelectKeyboardButton(KeyMappingConfigEntry entry) : m_entry(entry) {}

    void setup() override;
    void init() override;
    /// The bound key's name in the current language.
    void update() override;
    void updateUnderlay() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setStatusLabel(const lyr::String& name) { m_status_label.setName(name); }
    lyr::Label* statusLabel() { return m_status_label.value(); }
    KeyMappingConfigEntry entry() const { return m_entry; }

private:
    lyr::db::TypedLink<lyr::Label> m_status_label;
    KeyMappingConfigEntry m_entry;
};

} // namespace game::menu
