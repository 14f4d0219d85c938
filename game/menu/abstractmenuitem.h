#pragma once

namespace lyr::animations
{
class Instance;
}

namespace game::menu
{

/// What a menu can select: the two animation instances that open (select) and close (deselect) it, and the flags
/// of the one running.
class AbstractMenuItem
{
public:
    AbstractMenuItem() = default;
    AbstractMenuItem(const AbstractMenuItem&) = delete;
    AbstractMenuItem& operator=(const AbstractMenuItem&) = delete;

    /// Can-be-hidden again; neither animation running.
    virtual void reset();
    /// Releases both instances.
    virtual ~AbstractMenuItem();

    bool isOpening() const { return m_opening; }
    bool isClosing() const { return m_closing; }
    bool canBeHidden() const { return m_can_be_hidden; }
    lyr::animations::Instance* openingInstance() const { return m_opening_instance; }
    lyr::animations::Instance* closingInstance() const { return m_closing_instance; }

protected:
    bool m_opening = false;
    bool m_closing = false;
    bool m_can_be_hidden = true;
    /// One reference each, or null.
    lyr::animations::Instance* m_opening_instance = nullptr;
    lyr::animations::Instance* m_closing_instance = nullptr;
};

} // namespace game::menu
