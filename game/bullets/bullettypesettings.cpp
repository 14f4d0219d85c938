/*
 * Stores what the bullets of one type share, set once at construction and then only read.
 */
#include "game/bullets/bullettypesettings.h"

namespace game::bullets
{

// The single name becomes a list of one, and both sizes keep their default of 0.
BulletTypeSettings::BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& spriteOptions,
                                       const lyr::AColor& color, bool deflectable)
    : m_renderer(renderer), m_options{spriteOptions}, m_color(color), m_deflectable(deflectable)
{
}

BulletTypeSettings::BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& options1,
                                       const lyr::String& options2, const lyr::String& options3,
                                       const lyr::AColor& color, double size1, double size2, bool deflectable)
    : m_renderer(renderer),
      m_options{options1, options2, options3},
      m_color(color),
      m_size1(size1),
      m_size2(size2),
      m_deflectable(deflectable)
{
}

// The renderer is a plain pointer that is not freed here, so it stays its owner's to delete.
BulletTypeSettings::~BulletTypeSettings() = default;

} // namespace game::bullets
