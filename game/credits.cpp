#include "game/credits.h"

#include "game/game.h"

namespace game
{

Credits::Credits() = default;

Credits::~Credits() = default;

void Credits::processEventFrame()
{
}

void Credits::clearSelection()
{
}

void Credits::setOffset(unsigned int left, unsigned int top, unsigned int right, unsigned int bottom)
{
    m_offset = lyr::Vector<unsigned int>{left, top, right, bottom};
}

void Credits::setCreditsRollProperties(const lyr::String& font1, const lyr::String& font2, unsigned int n1,
                                       unsigned int n2)
{
    m_roll_fonts = lyr::Vector<lyr::String>{font1, font2};
    m_roll_numbers = lyr::Vector<unsigned int>{n1, n2};
}

void Credits::setHintProperties(const lyr::String& font, unsigned int n1, unsigned int n2)
{
    m_hint_font = font;
    m_hint_numbers = lyr::Vector<unsigned int>{n1, n2};
}

void Credits::setHeaderFontProperties(const lyr::String& font, unsigned int size, const lyr::AColor& color)
{
    m_header_font = font;
    m_header_size = size;
    m_header_color = color;
}

void Credits::setUnderlayProperties(double size1, double size2, const lyr::AColor& color1,
                                    const lyr::AColor& color2)
{
    m_underlay_sizes = lyr::Vector<double>{size1, size2};
    m_underlay_colors = lyr::Vector<lyr::AColor>{color1, color2};
}

void Credits::update(lyr::Scene*)
{
}

void Credits::moveUp(const lyr::input::KeyPressEvent&)
{
}

void Credits::moveDown(const lyr::input::KeyPressEvent&)
{
}

void Credits::selectPrevious(const lyr::input::KeyPressEvent&)
{
}

void Credits::selectNext(const lyr::input::KeyPressEvent&)
{
}

void Credits::tryOpenLink(const lyr::input::KeyPressEvent&)
{
}

void Credits::exitScreen(const lyr::input::KeyPressEvent&)
{
    if (m_game) {
        m_game->enterMainMenuScreen();
    }
}

void Credits::onMouseLeave(const lyr::input::MouseLeaveEvent&)
{
}

void Credits::onMousePressEvent(const lyr::input::MousePressEvent&)
{
}

void Credits::onMouseReleaseEvent(const lyr::input::MouseReleaseEvent&)
{
}

void Credits::onMouseMoveEvent(const lyr::input::MouseMoveEvent&)
{
}

void Credits::onMouseWheelEvent(const lyr::input::MouseWheelEvent&)
{
}

} // namespace game
