#pragma once

#include "widgets/hudappearance.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

namespace sfx
{
class SpanningSprite;
}

namespace widgets
{

/// The "portal" look: the ends at the window's edges, two tiled strips between them scrolling sideways in opposite
/// directions (the upper one also cycling through its pictures on a timer), the column at both columns.
class PortalHUDAppearance : public HUDAppearance
{
public:
    PortalHUDAppearance();
    ~PortalHUDAppearance() override;

    /// Nothing unless the left part is in a scene with a renderer. The option cycle is skipped while the list is
    /// empty or its time not above 0; a strip's scroll while the scroll time is not above 0 or its options were
    /// never found.
    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    double rightWidth() const override;
    const lyr::Point2D& columnOffset() const override { return m_columnOffset; }
    double columnWidth() const override;
    double columnHeight() const override;
    /// Restarts the scroll and option timers.
    void run(lyr::Renderer* renderer) override;

    /// All four options and textures needed to change anything; the strips resolve their options in a scene of
    /// their own that ends here, so they have none until the HUD hands them its own.
    void setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left, const lyr::String& right,
                                 const lyr::String& topStrip, const lyr::String& bottomStrip, double scrollTime);
    void setColumnProperties(lyr::Renderer* renderer, const lyr::String& name, const lyr::Point2D& offset);
    void setOptions(const lyr::Vector<lyr::String>& list, double time);

    // What the look holds (tests).
    lyr::Sprite2D* leftSprite() const { return m_left; }
    lyr::Sprite2D* rightSprite() const { return m_right; }
    sfx::SpanningSprite* topStrip() const { return m_topStrip; }
    sfx::SpanningSprite* bottomStrip() const { return m_bottomStrip; }
    lyr::Sprite2D* columnSprite() const { return m_column; }

private:
    lyr::Sprite2D* m_left;
    lyr::Sprite2D* m_right;
    sfx::SpanningSprite* m_topStrip;
    sfx::SpanningSprite* m_bottomStrip;
    lyr::Sprite2D* m_column;
    const lyr::Sprite2D::Options* m_bottomStripOptions = nullptr;
    const lyr::Sprite2D::Options* m_topStripOptions = nullptr;
    lyr::Point2D m_columnOffset;
    double m_scrollTime = 0.0;
    lyr::Timer m_scrollTimer;
    lyr::Timer m_optionsTimer;
    lyr::Vector<lyr::String> m_options;
    double m_optionsTime = 0.0;
};

} // namespace widgets
