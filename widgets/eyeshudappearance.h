#pragma once

#include "widgets/hudappearance.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

namespace lyr::animations
{
class OptionList;
}

namespace widgets
{

/// The "eyes" look: the band with animated ends, the column at the second column only, and the overlay sprite the
/// portrait lays over its corner (the look only hands it its scene).
class EyesHUDAppearance : public HUDAppearance
{
public:
    EyesHUDAppearance();
    ~EyesHUDAppearance() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    double rightWidth() const override;
    const lyr::Point2D& columnOffset() const override { return m_columnOffset; }
    double columnWidth() const override;
    double columnHeight() const override;
    /// One more instance of each end's animation, always.
    void run(lyr::Renderer* renderer) override;
    /// The overlay sprite and its animation, also before any property was set.
    PortraitOverlay stylePortraitOverlay() const override;

    /// The ends show the first names of their lists; nothing changes unless both first names and the middle
    /// resolve, and no sprite unless their textures do too. An empty list has no first name.
    void setBackgroundProperties(lyr::Renderer* renderer, const lyr::Vector<lyr::String>& leftList, double leftTime,
                                 const lyr::Vector<lyr::String>& rightList, double rightTime,
                                 const lyr::String& middle);
    void setColumnProperties(lyr::Renderer* renderer, const lyr::String& name, const lyr::Point2D& offset);
    /// The overlay shows the list's first name (not moved: the portrait places it).
    void setPortraitOverlayProperties(lyr::Renderer* renderer, const lyr::Vector<lyr::String>& list,
                                      double time) const;

    // What the look holds (tests).
    lyr::animations::OptionList* leftAnimation() const { return m_leftAnimation; }
    lyr::animations::OptionList* rightAnimation() const { return m_rightAnimation; }
    lyr::Sprite2D* leftSprite() const { return m_left; }
    lyr::Sprite2D* rightSprite() const { return m_right; }
    lyr::Sprite2D* middleSprite() const { return m_middle; }

private:
    const lyr::Sprite2D::Options* m_middleOptions = nullptr;
    lyr::Sprite2D* m_left;
    lyr::Sprite2D* m_right;
    lyr::Sprite2D* m_middle;
    lyr::Sprite2D* m_column;
    lyr::Point2D m_columnOffset;
    lyr::animations::OptionList* m_leftAnimation;
    lyr::animations::OptionList* m_rightAnimation;
    lyr::Sprite2D* m_portraitOverlay;
    lyr::animations::OptionList* m_portraitOverlayAnimation;
};

} // namespace widgets
