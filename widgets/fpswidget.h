#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"

namespace lyr
{
class Label;
class Renderer;
class Scene;
} // namespace lyr

namespace widgets
{

/// The renderer's frame rate as a number near the top-right corner of the window, drawn above everything in a
/// scene of its own. Hidden at start.
class FPSWidget
{
public:
    FPSWidget();
    /// Releases the label and the scene.
    ~FPSWidget();
    FPSWidget(const FPSWidget&) = delete;
    FPSWidget& operator=(const FPSWidget&) = delete;

    /// Font name, offset from the top-right corner (x leftwards, y downwards), font size, widths of "W" kept free
    /// before the offset, colour. Size and colour apply at once; font, offset and reserved count at init.
    void setProperties(const lyr::String& font, const lyr::Point2D& offset, unsigned int size,
                       unsigned int reservedCharacters, const lyr::AColor& color);
    void toggleDisplay();
    bool isShown() const { return m_shown; }

    /// Binds the widget to the renderer: finds the font (default tree's root, then its subtrees) and places
    /// the label once from the window size. Without the font the label stays out of the scene and the widget
    /// draws nothing.
    void init(lyr::Renderer* renderer);
    /// Each frame while shown: writes the truncated frame rate and draws the scene.
    void process() const;

    /// The text shown for a frame rate: its integer part in decimal.
    static lyr::String fpsText(double fps);

    lyr::Label* label() const { return m_label; }
    lyr::Scene* scene() const { return m_scene; }
    lyr::Renderer* renderer() const { return m_renderer; }

private:
    lyr::Renderer* m_renderer = nullptr;
    bool m_shown = false;
    lyr::String m_font_name;
    lyr::Point2D m_offset;
    unsigned int m_reserved_characters = 0;
    lyr::Label* m_label = nullptr;
    lyr::Scene* m_scene = nullptr;
    /// Whether init found the font and put the label in the scene.
    bool m_bound = false;
};

} // namespace widgets
