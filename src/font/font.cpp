/*
 * Holds the state fonts have in common, with size, line spacing ratio and colour read and written
 * under one lock. ScopedState keeps that lock across several calls, and setCurrentColor and
 * restoreColor bracket drawing in the font's colour.
 */
#include "font/font.h"

#include <GL/gl.h>

namespace lyr
{

Font::ScopedState::ScopedState(Font* font, uint32_t size, float lineSpacingRatio) : m_font(font)
{
    if (!m_font)
        return;
    // The setters below lock again, which works because the mutex is re-entrant. The earlier size
    // and ratio are not put back on release.
    m_font->m_state_lock.lock();
    m_font->setSize(size);
    m_font->setLineSpacingRatio(lineSpacingRatio);
}

Font::ScopedState::~ScopedState()
{
    if (m_font)
        m_font->m_state_lock.unlock();
}

void Font::setColor(const AColor& color)
{
    ScopedLock lock(&m_state_lock);
    m_color = color;
}

AColor Font::color() const
{
    ScopedLock lock(&m_state_lock);
    return m_color;
}

void Font::setSize(uint32_t size)
{
    ScopedLock lock(&m_state_lock);
    m_size = size;
}

float Font::builtinLineSpacing()
{
    return 1.0f;
}

uint32_t Font::fontSize() const
{
    ScopedLock lock(&m_state_lock);
    return m_size;
}

float Font::lineSpacingRatio() const
{
    ScopedLock lock(&m_state_lock);
    return m_line_spacing_ratio;
}

void Font::setLineSpacingRatio(float ratio)
{
    ScopedLock lock(&m_state_lock);
    m_line_spacing_ratio = ratio;
}

void Font::setCurrentColor()
{
    const AColor c = color();
    // There is one slot, so a second call before restoreColor replaces the colour saved first.
    glGetIntegerv(GL_CURRENT_COLOR, m_saved_color);
    // The font's alpha counts transparency: 0 goes to GL as 255, which is opaque.
    glColor4ub(c.r(), c.g(), c.b(), static_cast<GLubyte>(255 - c.a()));
}

void Font::restoreColor()
{
    glColor4iv(m_saved_color);
}

} // namespace lyr
