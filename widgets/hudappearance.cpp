/*
 * Draws the background band of the HUD and forwards a few requests to the parent style or the
 * renderer. renderThreeParts draws with the sprites it is handed, using one middle sprite for
 * every tile and one column sprite for both columns, so each draw depends on the area set just
 * before it. The column's width and the space kept free at the right come from the derived look
 * through columnWidth and rightWidth. The portrait overlay works the same way:
 * stylePortraitOverlay names the sprite and animation, and runPortraitOverlayAnimation plays them.
 */
#include "widgets/hudappearance.h"

#include "widgets/hudstyle.h"

#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

#include <cmath>
#include <cstddef>

namespace widgets
{

HUDAppearance::~HUDAppearance() = default;

const lyr::Vector<lyr::AColor>& HUDAppearance::portraitColors() const
{
    // The function returns a reference, so the empty list has to be an object that outlives the
    // call.
    static const lyr::Vector<lyr::AColor> none;
    return m_parent ? m_parent->portraitColors() : none;
}

void HUDAppearance::runPortraitOverlayAnimation(lyr::Renderer* renderer)
{
    // The base stylePortraitOverlay gives two nulls, so a look that doesn't override it returns at
    // the check below.
    const PortraitOverlay overlay = stylePortraitOverlay();
    if (!overlay.sprite || !overlay.animation || !renderer || !renderer->animations()) {
        return;
    }
    lyr::Ref<lyr::animations::Instance> instance = lyr::makeRef<lyr::animations::Instance>();
    instance->setAnimation(overlay.animation);
    instance->setObject(overlay.sprite);
    instance->disableStateRestoringOnFinish();
    renderer->animations()->add(instance.get());
}

HUDAppearance::PortraitOverlay HUDAppearance::stylePortraitOverlay() const
{
    return PortraitOverlay{};
}

void HUDAppearance::renderThreeParts(lyr::Sprite2D* left, lyr::Sprite2D* right, lyr::Sprite2D* middle,
                                     const lyr::Sprite2D::Options* middleOptions, lyr::Sprite2D* column,
                                     const lyr::Point2D& columnOffset, bool firstColumn) const
{
    lyr::Scene* scene = left ? left->scene() : nullptr;
    lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
    if (!renderer || !renderer->settings()) {
        return;
    }
    const double W = renderer->settings()->width();
    const double H = renderer->settings()->height();
    left->render();

    const double wL = left->region0().width();
    const double wR = right ? right->region0().width() : 0.0;
    const double wT = middleOptions ? middleOptions->Rectangle.width() : 0.0;
    if (middle && right && wT > 0.0) {
        // Rounding up lets the last tile cover the remainder. With a width of 1920, left and right
        // 300 each and tiles of 200, 1320 / 200 = 6.6 gives 7 tiles: six whole and one cut.
        const double tiles = std::ceil((W - wL - wR) / wT);
        // A frame draws at most as many tiles as a spanning sprite does: a band that needs more shows the first ones,
        // all whole, and none of them is the last tile that ends at right. A count that is not finite draws none.
        constexpr std::size_t Most = sfx::SpanningSprite::MaxTilesPerFrame;
        const bool finite = std::isfinite(tiles) && tiles > 0.0;
        const bool capped = finite && tiles > static_cast<double>(Most);
        // The cap is tested before the cast, because converting a double too large for size_t is
        // undefined. When left and right already fill the width, the count is zero or less and no
        // tile is drawn.
        const std::size_t n = capped ? Most : finite ? static_cast<std::size_t>(tiles) : 0;
        const lyr::Rect2D band = middle->region0();
        const double yB = band[0].y();
        const double yT = band[2].y();
        double x = left->region0()[2].x();
        const lyr::Rect2D& texture = middleOptions->TextureRectangle;
        for (std::size_t i = 0; i < n; ++i) {
            if (capped || i + 1 < n) {
                middle->setTextureCoordinates(texture);
                middle->setArea(lyr::Rect2D(x, yB, x + wT, yT));
                x += wT;
            } else {
                // The last tile ends where right begins and shows that share of the picture's width.
                const double xR = right->area()[0].x();
                // In the example above, with left starting at 0, the last tile starts at 1500 and
                // right at 1620, so f = 120 / 200 = 0.6 and the picture is cut there instead of
                // being squeezed.
                const double f = (xR - x) / wT;
                middle->setTextureCoordinates(lyr::Rect2D(texture[0].x(), texture[0].y(),
                                                          texture[0].x() + f * texture.width(), texture[2].y()));
                middle->setArea(lyr::Rect2D(x, yB, xR, yT));
                x = xR;
            }
            middle->render();
        }
    }
    if (right) {
        right->render();
    }
    if (!column) {
        return;
    }
    const double CW = columnWidth();
    const double CH = column->area().height();
    const double COx = columnOffset.x();
    const double COy = columnOffset.y();
    if (firstColumn) {
        column->setArea(lyr::Rect2D(COx, H - COy, COx + CW, H - COy + CH));
        column->render();
    }
    // The second column stands two thirds of the way along the free width, measured from the
    // first. With W 1500, CW 100, COx 50 and a right part of 150, the free width is 1200 and x2 =
    // 800 + 50 = 850.
    const double x2 = 2.0 * (W - (CW + COx) - rightWidth()) / 3.0 + COx;
    column->setArea(lyr::Rect2D(x2, H - COy, x2 + CW, H - COy + CH));
    column->render();
}

} // namespace widgets
