#pragma once

#include "widgets/hudappearance.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

namespace widgets
{

/// The "vesk" look: the left part, an inner left part beside it, the right part, and two strips stretched at every
/// frame from the inner left part to the right part; no column picture, its metrics the script's numbers.
class VeskHUDAppearance : public HUDAppearance
{
public:
    VeskHUDAppearance();
    ~VeskHUDAppearance() override;

    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    double rightWidth() const override;
    const lyr::Point2D& columnOffset() const override { return m_columnOffset; }
    double columnWidth() const override { return m_columnSize.x(); }
    double columnHeight() const override { return m_columnSize.y(); }
    /// One more instance of each end's animation, each when set.
    void run(lyr::Renderer* renderer) override;

    /// All five options and textures needed to change any sprite; each is linked to its options by name.
    void setBackgroundProperties(lyr::Renderer* renderer, const lyr::String& left, const lyr::String& right,
                                 const lyr::String& innerLeft, const lyr::String& topStrip,
                                 const lyr::String& bottomStrip) const;
    void setColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset);
    /// Takes references on the new animations before dropping the old ones (the same may come again, or twice).
    void setAnimations(lyr::animations::Animation* left, lyr::animations::Animation* right);

    // What the look holds (tests).
    lyr::Sprite2D* leftSprite() const { return m_left; }
    lyr::Sprite2D* rightSprite() const { return m_right; }
    lyr::Sprite2D* innerLeftSprite() const { return m_innerLeft; }
    lyr::Sprite2D* topStrip() const { return m_topStrip; }
    lyr::Sprite2D* bottomStrip() const { return m_bottomStrip; }
    lyr::animations::Animation* leftAnimation() const { return m_leftAnimation; }
    lyr::animations::Animation* rightAnimation() const { return m_rightAnimation; }

private:
    lyr::Sprite2D* m_left;
    lyr::Sprite2D* m_right;
    lyr::Sprite2D* m_topStrip;
    lyr::Sprite2D* m_bottomStrip;
    lyr::Sprite2D* m_innerLeft;
    lyr::Point2D m_columnOffset;
    lyr::Point2D m_columnSize;
    lyr::animations::Animation* m_leftAnimation = nullptr;
    lyr::animations::Animation* m_rightAnimation = nullptr;
    // The regions read at every frame, kept so that a frame allocates nothing once it has grown.
    lyr::Vector<lyr::Rect2D> m_regions;
};

} // namespace widgets
