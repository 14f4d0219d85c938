/*
 * Draws one scrolling picture as up to four pieces: the scroll cuts the area and the texture at
 * matching points, and the inner sprites draw the pieces around the cut. Both init and setOptions
 * go through apply, which gives the sprites their texture and keeps the texture rectangle. On each
 * frame render works out the cut afresh from area, direction, period and clock, so a changed field
 * shows on the next frame. The clock is started by onAddedToScene.
 */
#include "sfx/panningsprite.h"

#include "game/natives/treelookup.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "p2d/vectorgeometry.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <array>
#include <cmath>
#include <utility>

namespace sfx
{

namespace
{

/// The bounding box is at least 1e-6 wide and high.
bool drawable(const lyr::Rect2D& area)
{
    return !lyr::is_fuzzy_zero(area.width()) && !lyr::is_fuzzy_zero(area.height());
}

} // namespace

// The sprites exist from construction on, so the other methods use them without a null check.
PanningSprite::PanningSprite()
    : m_upper_left(new lyr::Sprite2D()), m_upper_right(new lyr::Sprite2D()), m_lower_left(new lyr::Sprite2D()),
      m_lower_right(new lyr::Sprite2D())
{
}

// The members go in reverse order: lower-right, lower-left, upper-right, upper-left.
PanningSprite::~PanningSprite() = default;

lyr::db::schema::Schema* PanningSprite::basicSchema()
{
    using lyr::db::MethodPair;
    // Built on the first call and shared by every instance. Values written through it take the
    // ordinary setters, so "options" is bound by the conditions of setOptions.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::SceneNode::basicSchema(),
        {
            {"options", new MethodPair<PanningSprite, lyr::String>(&PanningSprite::options,
                                                                    &PanningSprite::setOptions)},
            {"area", new MethodPair<PanningSprite, lyr::Rect2D>(&PanningSprite::area, &PanningSprite::setArea)},
            {"color", new MethodPair<PanningSprite, lyr::AColor>(&PanningSprite::color, &PanningSprite::setColor)},
        });
    return schema;
}

lyr::db::schema::Schema* PanningSprite::schema() const
{
    return basicSchema();
}

void PanningSprite::render()
{
    m_timer.stop();
    const double e = m_timer.elapsed();
    const double P = m_period < 0.1 ? 0.1 : m_period;
    // The fraction of the current cycle: with a period of 4 and 10 elapsed, 10 - 4 * 2 leaves 2, a
    // phase of 0.5. The lower bound of 0.1 keeps the division away from zero.
    double phase = (e - P * std::floor(e / P)) / P;
    // A period or a time that is not finite stands still; rounding may reach 1, which is 0 again.
    if (!std::isfinite(phase) || phase < 0.0 || phase >= 1.0) {
        phase = 0.0;
    }

    const double areaW = m_area.width();
    const double areaH = m_area.height();
    const double texW = m_texture_rectangle.width();
    const double texH = m_texture_rectangle.height();
    // A single value that is not finite would spread into the sprites' rectangles, so the frame is
    // skipped before any sprite is touched.
    for (double v : {areaW, areaH, texW, texH, m_area.p0().x(), m_area.p0().y(), m_area.p2().x(), m_area.p2().y(),
                     m_texture_rectangle.p0().x(), m_texture_rectangle.p0().y(), m_texture_rectangle.p2().x(),
                     m_texture_rectangle.p2().y()}) {
        if (!std::isfinite(v)) {
            return;
        }
    }
    const double dx = m_direction.x();
    const double dy = m_direction.y();
    // Area and texture are shifted separately because their sizes may differ. For an area 100
    // wide, a picture 200 wide, direction (1, 0) and phase 0.25, sAx is 25 and sTx is 50.
    const double sAx = std::round(areaW * dx * phase);
    const double sAy = std::round(areaH * phase * dy);
    const double sTx = std::round(texW * dx * phase);
    const double sTy = std::round(texH * phase * dy);

    // The left column's width and the lower row's height, then the share of the texture each
    // shows. In the same example wA is 75 and wT is 150.
    const double wA = sAx < 0 ? areaW + sAx : areaW - sAx;
    const double hA = sAy < 0 ? areaH + sAy : areaH - sAy;
    const double wT = sAx < 0 ? texW + sTx : texW - sTx;
    const double hT = sAy < 0 ? texH + sTy : texH - sTy;

    const double L = m_area.p0().x();
    const double B = m_area.p0().y();
    const double R = m_area.p2().x();
    const double T = m_area.p2().y();
    // The split snaps down to a whole coordinate and the left edge is measured back from it, not
    // from L: with L 10.6 and wA 75, X is 85 and X0 is 10.
    const double X = std::floor(L + wA);
    const double X0 = std::floor(X - wA);
    const double Y = std::floor(B + hA);
    const lyr::Point2D& t0 = m_texture_rectangle.p0();
    const lyr::Point2D& t2 = m_texture_rectangle.p2();
    // The texture's cuts that go with X and Y. With a texture from 0 to 200 and wT 150, SX is 50:
    // the left column shows 50 to 200 and the right one 0 to 50.
    const double SX = t2.x() - wT;
    const double SY = t0.y() + hT;

    const lyr::Rect2D upperLeft(X0, Y, X, T);
    const lyr::Rect2D upperRight(X, Y, R, T);
    const lyr::Rect2D lowerLeft(X0, B, X, Y);
    const lyr::Rect2D lowerRight(X, B, R, Y);
    m_upper_left->setArea(upperLeft);
    m_upper_left->setTextureCoordinates(lyr::Rect2D(SX, SY, t2.x(), t2.y()));
    m_upper_right->setArea(upperRight);
    m_upper_right->setTextureCoordinates(lyr::Rect2D(t0.x(), SY, SX, t2.y()));
    m_lower_left->setArea(lowerLeft);
    m_lower_left->setTextureCoordinates(lyr::Rect2D(SX, t0.y(), t2.x(), SY));
    m_lower_right->setArea(lowerRight);
    m_lower_right->setTextureCoordinates(lyr::Rect2D(t0.x(), t0.y(), SX, SY));

    // Pairs the sprites with this frame's rectangles in the order of the method of the same name,
    // which this array hides here; keep the two orders alike.
    const std::array<std::pair<lyr::Sprite2D*, const lyr::Rect2D*>, 4> inTurn = {{
        {m_upper_left.get(), &upperLeft},
        {m_lower_left.get(), &lowerLeft},
        {m_upper_right.get(), &upperRight},
        {m_lower_right.get(), &lowerRight},
    }};
    for (const auto& [sprite, area] : inTurn) {
        // At phase 0 with whole coordinates the split lies on the right and upper edges, so only
        // the lower-left quadrant has any extent.
        if (drawable(*area)) {
            sprite->render();
        }
    }
}

void PanningSprite::rendererChanged()
{
    // The inner sprites are not in the scene's list, so this node has to pass such calls on to
    // them.
    for (lyr::Sprite2D* sprite : inTurn()) {
        sprite->rendererChanged();
    }
}

void PanningSprite::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    for (lyr::Sprite2D* sprite : inTurn()) {
        sprite->setScene(scene);
    }
}

void PanningSprite::onAddedToScene()
{
    m_timer.start();
    for (lyr::Sprite2D* sprite : inTurn()) {
        sprite->onAddedToScene();
    }
}

void PanningSprite::init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area,
                         const lyr::Point2D& direction, double period)
{
    m_period = period;
    // Looked up here as well as in apply, which returns nothing: an unknown name must stop init
    // before area and direction are replaced.
    if (!game::natives::findResource<lyr::Sprite2D::Options>(renderer, options)) {
        return;
    }
    apply(renderer, options);
    m_area = area;
    // A direction that is not finite scrolls as the zero vector does.
    const bool finite = std::isfinite(direction.x()) && std::isfinite(direction.y());
    // Only the direction counts, not its length: (3, 4) becomes (0.6, 0.8), so at phase 0.5 a 100
    // by 100 area shifts by 30 and 40.
    m_direction = lyr::p2d::unit(finite ? direction : lyr::Point2D(0, 0));
}

void PanningSprite::setOptions(const lyr::String& options)
{
    // Without a scene or renderer the name is dropped, not kept for later, and options() still
    // returns the old one.
    lyr::Scene* own = scene();
    lyr::Renderer* renderer = own ? own->renderer() : nullptr;
    if (renderer) {
        apply(renderer, options);
    }
}

void PanningSprite::setColor(const lyr::AColor& color)
{
    for (lyr::Sprite2D* sprite : inTurn()) {
        sprite->setColor(color);
    }
}

const lyr::AColor& PanningSprite::color() const
{
    // setColor gives the four sprites the same colour, so one can answer for them.
    return m_upper_left->color();
}

// An unknown name leaves everything as it was. Options whose texture is not found are still taken
// over: the sprites then get an empty name and a null texture.
void PanningSprite::apply(lyr::Renderer* renderer, const lyr::String& name)
{
    auto* options = game::natives::findResource<lyr::Sprite2D::Options>(renderer, name);
    if (!options) {
        return;
    }
    lyr::Texture* texture = game::natives::findResource<lyr::Texture>(renderer, options->Texture);
    m_options = name;
    // The name as well as the object: a link given only the object drops it when its renderer is set.
    for (lyr::Sprite2D* sprite : inTurn()) {
        sprite->setTexureName(texture ? options->Texture : lyr::String());
        sprite->setTexture(texture);
    }
    m_texture_rectangle = options->TextureRectangle;
}

} // namespace sfx
