#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "resource/resource.h"
#include "threads/mutex.h"

#include <cstdint>

namespace lyr
{

class GLHost;

namespace os
{
class GLFontGeometries;
}

/// A font resource: a size, a colour and a line spacing ratio, and the text operations labels use.
/// Text is 8 bits per character; carriage returns are dropped and line feeds break lines. Fonts are
/// shared by many labels: a caller that sets the size or line spacing ratio and then measures or lays
/// out holds a ScopedState around both, so that another thread cannot change them in between.
class Font : public lyr::resource::Resource
{
public:
    /// Bold and italic bits of the text operations' flags.
    enum Flags
    {
        Bold = 1,
        Italic = 2,
    };

    /// What a caller hands to fillGeometries and the font passes on to the geometries unchanged.
    struct GeometryRenderData
    {
        lyr::GLHost* renderer = nullptr;
        bool hasOwnColor = false;
        lyr::AColor color;
    };

    /// Sets a font's size and line spacing ratio and keeps them for the holder until destroyed.
    class ScopedState
    {
    public:
        ScopedState(Font* font, uint32_t size, float lineSpacingRatio);
        ~ScopedState();
        ScopedState(const ScopedState&) = delete;
        ScopedState& operator=(const ScopedState&) = delete;

    private:
        Font* m_font;
    };

    Font() = default;
    LYR_CLASS_METADATA("lyr::Font", lyr::resource::Resource)

    /// Draws the text at once in immediate mode; point is the text's top-left corner.
    virtual void render(const String& text, const Point2D& point, int flags) = 0;
    /// Appends the text's triangles to a label's geometries.
    virtual void fillGeometries(const GeometryRenderData& data, os::GLFontGeometries* geometries,
                                const String& text, const Point2D& point, int flags) = 0;
    virtual void setColor(const AColor& color);
    virtual AColor color() const;
    /// Width and height of the text.
    virtual Size2D size(const String& text, int flags) = 0;
    virtual void setSize(uint32_t size);
    virtual float builtinLineSpacing();
    /// Distance from the top of a line to its baseline at the current size.
    virtual float ascent() = 0;

    uint32_t fontSize() const;
    float lineSpacingRatio() const;
    void setLineSpacingRatio(float ratio);

    /// Saves the GL current colour and sets the font colour.
    void setCurrentColor();
    /// Puts back the colour saved by setCurrentColor.
    void restoreColor();

    /// The lock that guards size and line spacing ratio; re-entrant.
    Mutex& stateLock() const { return m_state_lock; }

protected:
    // Size, ratio and colour are guarded by m_state_lock.
    uint32_t m_size = 14;
    float m_line_spacing_ratio = 1.0f;
    AColor m_color{0, 0, 0, 0};
    int m_saved_color[4] = {0, 0, 0, 0};
    mutable Mutex m_state_lock;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Font", true, lyr::Font);
