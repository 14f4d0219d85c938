/*
 * Draws a texture repeatedly over an area by moving one inner sprite from tile to tile and
 * rendering it each time. `init` and `setOptions` both go through `apply`, which looks the options
 * up by name and stores the texture and its rectangle. Each draw reads that rectangle, the area,
 * the offset and the layouts afresh, so a setter takes effect at the next frame. The templates in
 * the header compute the tiles and pass them to a sink; the sinks here put them on the sprite.
 * After a frame the sprite still carries the rectangles of the last tile drawn.
 */
#include "sfx/spanningsprite.h"

#include "game/natives/treelookup.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace sfx
{

SpanningSprite::SpanningSprite() : m_sprite(new lyr::Sprite2D())
{
}

SpanningSprite::~SpanningSprite() = default;

lyr::db::schema::Schema* SpanningSprite::basicSchema()
{
    using lyr::db::MethodPair;
    // Built on the first call and shared by every later one. Writing the "options" property runs
    // `setOptions`, so it has no effect while the node lacks a scene with a renderer.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::SceneNode::basicSchema(),
        {
            {"options", new MethodPair<SpanningSprite, lyr::String>(&SpanningSprite::options,
                                                                     &SpanningSprite::setOptions)},
            {"area", new MethodPair<SpanningSprite, lyr::Rect2D>(&SpanningSprite::area, &SpanningSprite::setArea)},
            {"color", new MethodPair<SpanningSprite, lyr::AColor>(&SpanningSprite::color, &SpanningSprite::setColor)},
        });
    return schema;
}

lyr::db::schema::Schema* SpanningSprite::schema() const
{
    return basicSchema();
}

void SpanningSprite::render()
{
    lyr::Sprite2D* sprite = m_sprite.get();
    forEachTile([sprite](const lyr::Rect2D& area, const lyr::Rect2D& texture) {
        sprite->setTextureCoordinates(texture);
        sprite->setArea(area);
        sprite->render();
    });
}

void SpanningSprite::renderLine(double y0, double y1, double tv0, double tv1) const
{
    // This path skips `forEachTile`, so it needs its own `drawable` check. Rows are not cut
    // vertically: y0 and y1 are used as given, and each call gets a full tile budget of its own.
    const Bounds b = bounds();
    if (!drawable(b)) {
        return;
    }
    lyr::Sprite2D* sprite = m_sprite.get();
    auto sink = [sprite](const lyr::Rect2D& area, const lyr::Rect2D& texture) {
        sprite->setTextureCoordinates(texture);
        sprite->setArea(area);
        sprite->render();
    };
    std::size_t budget = MaxTilesPerFrame;
    forEachTileOfRow(b, y0, y1, tv0, tv1, sink, budget);
}

void SpanningSprite::rendererChanged()
{
    m_sprite->rendererChanged();
}

void SpanningSprite::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_sprite->setScene(scene);
}

void SpanningSprite::onAddedToScene()
{
    m_sprite->onAddedToScene();
}

void SpanningSprite::init(lyr::Renderer* renderer, const lyr::String& options, const lyr::Rect2D& area)
{
    apply(renderer, options, &area);
}

void SpanningSprite::setOptions(const lyr::String& options)
{
    // Without a renderer not even the name is stored, so `options()` keeps returning the old one.
    lyr::Scene* own = scene();
    lyr::Renderer* renderer = own ? own->renderer() : nullptr;
    if (renderer) {
        apply(renderer, options, nullptr);
    }
}

void SpanningSprite::setColor(const lyr::AColor& color)
{
    m_sprite->setColor(color);
}

const lyr::AColor& SpanningSprite::color() const
{
    return m_sprite->color();
}

void SpanningSprite::copyState(SpanningSprite& other)
{
    lyr::Sprite2D* from = other.m_sprite.get();
    m_sprite->setTexureName(from->textureName());
    m_sprite->setTexture(from->texture());
    m_sprite->setTextureCoordinates(from->textureCoordinates());
    m_sprite->setAngle(from->angle());
    m_sprite->setArea(from->area());
    m_area = other.m_area;
    m_texture_rectangle = other.m_texture_rectangle;
    m_options = other.m_options;
    m_basic_offset = other.m_basic_offset;
    m_horizontal_layout = other.m_horizontal_layout;
    m_vertical_layout = other.m_vertical_layout;
}

SpanningSprite::Bounds SpanningSprite::bounds() const
{
    const lyr::Point2D& t0 = m_texture_rectangle.p0();
    const lyr::Point2D& t2 = m_texture_rectangle.p2();
    // Positional, so the values must keep the member order of `Bounds`: p0 supplies the left and
    // bottom edges, p2 the right and top ones.
    return Bounds{texRectWidth(),
                  texRectHeight(),
                  (t0.x() + t2.x()) / 2,
                  (t0.y() + t2.y()) / 2,
                  t0.x(),
                  t2.x(),
                  t0.y(),
                  t2.y(),
                  m_area.p0().x(),
                  m_area.p2().x(),
                  m_area.p0().y(),
                  m_area.p2().y()};
}

bool SpanningSprite::drawable(const Bounds& b) const
{
    // TL to TT need no test of their own: an infinite or NaN corner makes the midpoint cx or cy
    // non-finite too.
    for (double v : {b.W, b.H, b.cx, b.cy, b.L, b.R, b.B, b.T}) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return !lyr::is_fuzzy_zero(b.W) && !lyr::is_fuzzy_zero(b.H);
}

void SpanningSprite::apply(lyr::Renderer* renderer, const lyr::String& name, const lyr::Rect2D* area)
{
    // Nothing is assigned before this lookup succeeds. A missing texture does not stop the change:
    // the sprite's texture is then cleared, while the name and the rectangle are still taken over.
    auto* options = game::natives::findResource<lyr::Sprite2D::Options>(renderer, name);
    if (!options) {
        return;
    }
    lyr::Texture* texture = game::natives::findResource<lyr::Texture>(renderer, options->Texture);
    m_options = name;
    // The name as well as the object: a link given only the object drops it when its renderer is set.
    m_sprite->setTexureName(texture ? options->Texture : lyr::String());
    m_sprite->setTexture(texture);
    if (area) {
        m_area = *area;
    }
    m_texture_rectangle = options->TextureRectangle;
}

} // namespace sfx
