#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace widgets
{

class HUDStyle;

/// The background look behind the HUD: owns its sprites, draws them each frame and tells the HUD its column
/// metrics. Made by a style, owned by whoever asked for it.
class HUDAppearance
{
public:
    /// The sprite a look lays over the portrait and the animation played on it; both may be null.
    struct PortraitOverlay
    {
        lyr::Sprite2D* sprite = nullptr;
        lyr::animations::Animation* animation = nullptr;
    };

    HUDAppearance() = default;
    HUDAppearance(const HUDAppearance&) = delete;
    HUDAppearance& operator=(const HUDAppearance&) = delete;
    virtual ~HUDAppearance();

    /// Draws the background look.
    virtual void render() = 0;
    /// Hands the scene to the look's sprites.
    virtual void setScene(lyr::Scene* scene) = 0;
    virtual void rendererChanged() = 0;
    /// Width of the band's right part.
    virtual double rightWidth() const = 0;
    /// Where the column sprite stands: x from the left window edge, y from the top edge down to its lower edge.
    virtual const lyr::Point2D& columnOffset() const = 0;
    virtual double columnWidth() const = 0;
    virtual double columnHeight() const = 0;
    /// The parent style's portrait tints, read at the time of the call; an empty list without a parent.
    virtual const lyr::Vector<lyr::AColor>& portraitColors() const;
    /// Starts the look's animations.
    virtual void run(lyr::Renderer* renderer) = 0;
    /// Plays the overlay animation on the overlay sprite in the renderer's animations process; nothing unless the
    /// sprite, the animation and the renderer are all there.
    virtual void runPortraitOverlayAnimation(lyr::Renderer* renderer);
    /// Both null here.
    virtual PortraitOverlay stylePortraitOverlay() const;

    void setParent(const HUDStyle* parent) { m_parent = parent; }
    const HUDStyle* parent() const { return m_parent; }

    /// Draws left, the middle part tiled up to right, right, then the column sprite at the second column (and at
    /// the first too when asked). Nothing when left has no scene or its scene no renderer; null middle options
    /// draw no tile.
    void renderThreeParts(lyr::Sprite2D* left, lyr::Sprite2D* right, lyr::Sprite2D* middle,
                          const lyr::Sprite2D::Options* middleOptions, lyr::Sprite2D* column,
                          const lyr::Point2D& columnOffset, bool firstColumn) const;

private:
    const HUDStyle* m_parent = nullptr;
};

} // namespace widgets
