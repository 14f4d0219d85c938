#pragma once

#include "widgets/hudappearance.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "scene/sprite2d.h"

namespace widgets
{

/// The "redwood" look: the band with its middle part tiled, the column at both columns, and the blinking sprite
/// drawn last, kept at its offset from the window's top-right corner.
class RedWoodHUDAppearance : public HUDAppearance
{
public:
    RedWoodHUDAppearance();
    ~RedWoodHUDAppearance() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    double rightWidth() const override;
    const lyr::Point2D& columnOffset() const override { return m_columnOffset; }
    double columnWidth() const override;
    double columnHeight() const override;
    /// One more instance of the blinking animation on the blinking sprite, when there is an animation.
    void run(lyr::Renderer* renderer) override;

    /// All three options needed to change anything (the middle ones are then kept), all three textures to change
    /// the sprites.
    void setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left, const lyr::String& right,
                                 const lyr::String& middle);
    void setColumnProperties(lyr::Renderer* renderer, const lyr::String& name, const lyr::Point2D& offset);
    /// The offset and the animation are kept whether or not the options are found; the look takes a reference on
    /// the animation.
    void setBlinkingProperties(lyr::Renderer* renderer, const lyr::String& name, const lyr::Point2D& offset,
                               lyr::animations::Animation* animation);

    // What the look holds (tests).
    lyr::Sprite2D* leftSprite() const { return m_left; }
    lyr::Sprite2D* rightSprite() const { return m_right; }
    lyr::Sprite2D* middleSprite() const { return m_middle; }
    lyr::Sprite2D* blinkingSprite() const { return m_blinking; }
    const lyr::Sprite2D::Options* middleOptions() const { return m_middleOptions; }
    lyr::animations::Animation* blinkingAnimation() const { return m_blinkingAnimation; }

private:
    const lyr::Sprite2D::Options* m_middleOptions = nullptr;
    lyr::Sprite2D* m_left;
    lyr::Sprite2D* m_right;
    lyr::Sprite2D* m_middle;
    lyr::Sprite2D* m_column;
    lyr::Point2D m_columnOffset;
    lyr::Sprite2D* m_blinking;
    lyr::Point2D m_blinkingOffset;
    lyr::animations::Animation* m_blinkingAnimation = nullptr;
};

} // namespace widgets
