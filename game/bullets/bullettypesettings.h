// Stand-in until subsystem 14: a bullet type's look names, colour, sizes and deflectable flag, kept as given; it looks nothing up.
#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace game::bullets
{

/// The look and behaviour shared by the bullets of one type.
class BulletTypeSettings
{
public:
    /// A one-sprite look.
    BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& spriteOptions, const lyr::AColor& color,
                       bool deflectable);
    /// A three-part look.
    BulletTypeSettings(lyr::Renderer* renderer, const lyr::String& options1, const lyr::String& options2,
                       const lyr::String& options3, const lyr::AColor& color, double size1, double size2,
                       bool deflectable);
    BulletTypeSettings(const BulletTypeSettings&) = delete;
    BulletTypeSettings& operator=(const BulletTypeSettings&) = delete;
    ~BulletTypeSettings();

    lyr::Renderer* renderer() const { return m_renderer; }
    /// One name for a one-sprite look, three for a three-part look.
    const lyr::Vector<lyr::String>& options() const { return m_options; }
    double firstSize() const { return m_size1; }
    double secondSize() const { return m_size2; }
    const lyr::AColor& color() const { return m_color; }
    bool isDeflectable() const { return m_deflectable; }

private:
    lyr::Renderer* m_renderer;
    lyr::Vector<lyr::String> m_options;
    lyr::AColor m_color;
    double m_size1 = 0.0;
    double m_size2 = 0.0;
    bool m_deflectable;
};

} // namespace game::bullets
