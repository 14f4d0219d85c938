#pragma once

#include "game/config.h"
#include "game/menu/item.h"

namespace game::menu
{

/// A count of the settings kept in a range (lives, bombs), stepped by one while editing.
class RangeValue : public Item
{
public:
    explicit RangeValue(RangeConfigEntry entry);

    /// Also takes the range of its entry from the configuration.
    void setup() override;
    void init() override;
    /// The status label shows the count; nothing without the label.
    void update() override;
    void updateUnderlay() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setStatusLabel(const lyr::String& name) { m_status_label.setName(name); }
    lyr::Label* statusLabel() { return m_status_label.value(); }
    unsigned int minimum() const { return m_minimum; }
    unsigned int maximum() const { return m_maximum; }

private:
    lyr::db::TypedLink<lyr::Label> m_status_label;
    unsigned int m_minimum = 0;
    unsigned int m_maximum = 0;
    RangeConfigEntry m_entry;
};

} // namespace game::menu
