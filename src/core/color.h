#pragma once

#include <cstdint>

namespace lyr
{

/// Colour of three bytes r, g, b.
class Color
{
public:
    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b) : m_r(r), m_g(g), m_b(b) {}

    constexpr uint8_t r() const { return m_r; }
    constexpr uint8_t g() const { return m_g; }
    constexpr uint8_t b() const { return m_b; }
    void setR(uint8_t r) { m_r = r; }
    void setG(uint8_t g) { m_g = g; }
    void setB(uint8_t b) { m_b = b; }

    friend constexpr bool operator==(const Color&, const Color&) = default;

protected:
    uint8_t m_r = 0;
    uint8_t m_g = 0;
    uint8_t m_b = 0;
};

/// Colour with a transparency byte a: 0 is fully opaque, 255 fully transparent.
class AColor : public Color
{
public:
    constexpr AColor() = default;
    constexpr AColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) : Color(r, g, b), m_a(a) {}

    constexpr uint8_t a() const { return m_a; }
    void setA(uint8_t a) { m_a = a; }

    /// The opacity drawing uses, (255 - a) / 255.
    double opacity() const;

    friend constexpr bool operator==(const AColor&, const AColor&) = default;

private:
    uint8_t m_a = 0;
};

} // namespace lyr
