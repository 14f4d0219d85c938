/*
 * Keeps a quad in two forms: middle, size and angle with the four corners derived from them, and a
 * texture rectangle in pixels with its normalised copy. Setters update the derived form and raise
 * a changed flag; render() then adds the quad to the scene's batch or draws it alone, the flags
 * telling the pooled quad what to upload. Texture and options arrive through links whose callbacks
 * normalise the coordinates and apply the options' size. When the renderer, the scene or the kind
 * of quad changes, the pooled quad goes back and both flags rise.
 */
#include "scene/sprite2d.h"

#include "core/pointercallback.h"
#include "db/dbproperty.h"
#include "db/schema.h"
#include "gl/geometries.h"
#include "gl/glheaders.h"
#include "gl/gpuobjects.h"
#include "gl/quadbatch.h"
#include "gl/shaderfunction.h"
#include "render/renderer.h"
#include "scene/spritedrawing.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <cmath>
#include <utility>

namespace lyr
{

namespace
{

double distance(const Point2D& a, const Point2D& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

Point2D midpoint(const Point2D& a, const Point2D& b)
{
    return Point2D((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
}

} // namespace

Sprite2D::Sprite2D()
{
    setUpLinks();
}

Sprite2D::Sprite2D(const String& texture, const Rect2D& textureCoordinates, const Rect2D& area, bool fast,
                   const String& tree)
{
    setUpLinks();
    m_texture.setTree(nullptr, tree);
    m_options.setTree(nullptr, tree);
    m_texture.setPath(texture);
    m_texture_coordinates = textureCoordinates;
    // The fast way takes the corners as given with angle 0; the other recovers an angle from a
    // turned rectangle and rebuilds the corners.
    if (fast) {
        initFromRectangleFast(area);
    } else {
        initFromRectangle(area);
        buildRenderableArea();
    }
}

Sprite2D::Sprite2D(Texture* texture, const Rect2D& textureCoordinates, const Rect2D& area, bool fast)
{
    setUpLinks();
    // Stored before the texture is looked at, because normalising reads this rectangle.
    m_texture_coordinates = textureCoordinates;
    if (texture) {
        // The object itself, not a name in a tree: the link is never re-pointed at a renderer.
        m_texture.AbstractLink::attach(texture);
        normalizeTextureCoordinates(texture);
    }
    if (fast) {
        initFromRectangleFast(area);
    } else {
        initFromRectangle(area);
        buildRenderableArea();
    }
}

Sprite2D::~Sprite2D() = default;

void Sprite2D::setUpLinks()
{
    // Both links follow the named tree ("" by default) of whatever renderer the sprite draws with.
    if (!m_texture.byTreeName()) {
        m_texture.setTree(nullptr, "");
    }
    if (!m_options.byTreeName()) {
        m_options.setTree(nullptr, "");
    }
    m_texture.addCallback(new util::MethodOneArgCallback<Texture, Sprite2D>(this, &Sprite2D::onTextureChange));
    m_options.addCallback(new util::MethodOneArgCallback<Options, Sprite2D>(this, &Sprite2D::onOptionsChange));
}

db::schema::Schema* Sprite2D::basicSchema()
{
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        SceneNode::basicSchema(),
        {{"options", new db::MethodPair<Sprite2D, String>(&Sprite2D::optionsName,
                                                          static_cast<void (Sprite2D::*)(const String&)>(&Sprite2D::set))},
         {"area", new db::MethodPair<Sprite2D, Rect2D>(&Sprite2D::area, &Sprite2D::setArea)},
         {"texturecoordinates",
          new db::MethodPair<Sprite2D, Rect2D>(&Sprite2D::textureCoordinates, &Sprite2D::setTextureCoordinates)},
         {"angle", new db::MethodPair<Sprite2D, double>(&Sprite2D::angle, &Sprite2D::setAngle)},
         {"color", new db::MethodPair<Sprite2D, AColor>(&Sprite2D::color, &Sprite2D::setColor)},
         {"flipx", new db::MethodPair<Sprite2D, bool>(&Sprite2D::flipX, &Sprite2D::setFlipX)},
         {"flipy", new db::MethodPair<Sprite2D, bool>(&Sprite2D::flipY, &Sprite2D::setFlipY)}});
    return schema;
}

db::schema::Schema* Sprite2D::schema() const
{
    return basicSchema();
}

bool Sprite2D::load(const picojson::value& value)
{
    // The destructor ends loading mode on a normal return and on an exception alike. It sets false
    // rather than the former value, so a mode switched on through toggleLoadingMode ends here too.
    struct LoadingMode
    {
        Sprite2D* sprite;
        ~LoadingMode() { sprite->m_loading = false; }
    } mode{this};
    m_loading = true;
    return db::Object::load(value);
}

void Sprite2D::setTreeName(Renderer* renderer, const String& treeName)
{
    m_texture.setTree(renderer, treeName);
    m_options.setTree(renderer, treeName);
    // The held quad belongs to the pool of the renderer used so far, so it is returned rather than
    // carried over to another one.
    tryReturnGeometry();
}

void Sprite2D::setTreeName(const String& treeName)
{
    m_texture.setTree(m_texture.renderer(), treeName);
    m_options.setTree(m_options.renderer(), treeName);
    tryReturnGeometry();
}

// Geometry

Rect2D Sprite2D::area() const
{
    // The angle is left out on purpose, as buildRenderableArea applies it afterwards. Middle (10,
    // 20) and size 4 by 2 give (8, 19), (12, 19), (12, 21), (8, 21).
    const double hw = m_size.width / 2.0;
    const double hh = m_size.height / 2.0;
    const double mx = m_middle.x();
    const double my = m_middle.y();
    return Rect2D(Point2D(mx - hw, my - hh), Point2D(mx + hw, my - hh), Point2D(mx + hw, my + hh),
                  Point2D(mx - hw, my + hh));
}

void Sprite2D::setArea(const Rect2D& rect)
{
    // The middle comes from opposite corners and the size from edge lengths, so a turned rectangle
    // contributes its dimensions but not its direction; the sprite's own angle is applied in the
    // rebuild.
    m_middle = midpoint(rect.p0(), rect.p2());
    m_size = Size2D(distance(rect.p0(), rect.p1()), distance(rect.p0(), rect.p3()));
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::setRenderableArea(const Rect2D& rect)
{
    // In contrast to setArea, the angle is taken from the rectangle as well.
    initFromRectangle(rect);
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::setMiddle(const Point2D& middle)
{
    m_middle = middle;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::setSize(const Size2D& size, bool)
{
    m_size = size;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::moveBy(const Point2D& offset)
{
    m_middle += offset;
    // The corners are shifted, not rebuilt, so points set by initFromRectangleFast or
    // forceInvalidGeometry keep their shape; a rebuild would replace them with the rectangle of
    // middle, size and angle.
    lyr::moveBy(offset, m_renderable_area);
    m_vertices_changed = true;
}

void Sprite2D::moveTo(const Point2D& point)
{
    moveBy(point - m_middle);
}

void Sprite2D::setAngle(double angle)
{
    m_angle = angle;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::rotate(double angle)
{
    m_angle += angle;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite2D::makeSpanBetweenPoints(const Point2D& a, const Point2D& b)
{
    makeSpanBetweenPoints(area(), a, b);
}

void Sprite2D::makeSpanBetweenPoints(const Rect2D& r, const Point2D& a, const Point2D& b)
{
    const double length = distance(a, b);
    // The span is first laid flat around x = 0, with the heights of r. For a = (0, 0) and b = (3,
    // 4) the length is 5 and x runs from -2.5 to 2.5; the steps below move the middle to (1.5, 2)
    // and turn it by about 0.927 radians.
    const Rect2D spanned(Point2D(-length / 2.0, r.p0().y()), Point2D(length / 2.0, r.p1().y()),
                         Point2D(length / 2.0, r.p2().y()), Point2D(-length / 2.0, r.p3().y()));
    rotate(-m_angle);
    m_vertices_changed = true;
    initFromRectangle(spanned);
    buildRenderableArea();
    // Needs the middle that initFromRectangle has just set, since moveTo shifts by the difference
    // from it.
    moveTo(midpoint(a, b));
    double theta = std::atan2(b.y() - a.y(), b.x() - a.x());
    // atan2 answers between -pi and pi; negative angles gain a full turn. With b straight below a
    // in y, -1.571 becomes 4.712.
    if (theta < 0) {
        theta += 6.283185307179586;
    }
    rotate(theta);
}

// Keeps the given corners without working out their angle. If they are turned, they stay so only
// until the next rebuild, which starts from angle 0.
void Sprite2D::initFromRectangleFast(const Rect2D& rect)
{
    m_angle = 0.0;
    m_middle = midpoint(rect.p0(), rect.p2());
    m_size = Size2D(distance(rect.p0(), rect.p1()), distance(rect.p0(), rect.p3()));
    m_renderable_area = rect;
}

// Splits the rectangle into an unrotated base and an angle and reads middle and size from the
// base. The drawn corners are not touched, so buildRenderableArea has to follow.
void Sprite2D::initFromRectangle(const Rect2D& rect)
{
    Rect2D base;
    double angle = 0.0;
    getBaseRect(rect, base, angle);
    m_angle = angle;
    m_middle = midpoint(base.p0(), base.p2());
    m_size = Size2D(distance(base.p0(), base.p1()), distance(base.p0(), base.p3()));
}

void Sprite2D::buildRenderableArea()
{
    // Starting from the upright area each time keeps rounding errors of repeated rotations from
    // adding up in the corners.
    m_renderable_area = area();
    lyr::rotate(m_renderable_area, static_cast<float>(m_angle));
}

void Sprite2D::forceInvalidGeometry(const Rect2D& quad)
{
    // The points need not form a rectangle. They last until a setter rebuilds the corners from
    // middle, size and angle, and m_angle is left as it was.
    m_renderable_area = quad;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < 4; ++i) {
        x += quad[i].x();
        y += quad[i].y();
    }
    m_middle = Point2D(x / 4.0, y / 4.0);
    m_size = Size2D(quad.width(), quad.height());
    m_vertices_changed = true;
}

void Sprite2D::regions(Vector<Rect2D>& out)
{
    out.push_back(m_renderable_area);
}

// Picture

void Sprite2D::setTextureCoordinates(const Rect2D& coordinates)
{
    m_texture_coordinates = coordinates;
    m_texture_coordinates_changed = true;
    // Without a texture there is nothing to divide by; the pixel rectangle then waits until
    // onTextureChange receives one.
    normalizeTextureCoordinates();
}

void Sprite2D::setTextureCoordinate(int index, const Point2D& point)
{
    if (index < 0 || index > 3) {
        return;
    }
    m_texture_coordinates[index] = point;
    m_texture_coordinates_changed = true;
    Texture* t = texture();
    // The pixel value is already stored, so returning here loses nothing: a later normalisation of
    // the whole rectangle picks it up. The size check also prevents a division by zero.
    if (!t || t->m_width == 0 || t->m_height == 0) {
        return;
    }
    // Flips exist only in the normalised rectangle, so the corner may land in another slot than
    // its index. An x of 32 in a texture 128 wide becomes 0.25.
    m_normalized_texture_coordinates[normalizedCornerOf(index, m_flip_x, m_flip_y)] =
        Point2D(point.x() / static_cast<double>(t->m_width), point.y() / static_cast<double>(t->m_height));
}

void Sprite2D::setTextureCoordinate(int index, double x, double y)
{
    setTextureCoordinate(index, Point2D(x, y));
}

void Sprite2D::normalizeTextureCoordinates()
{
    if (Texture* t = texture()) {
        normalizeTextureCoordinates(t);
    }
}

void Sprite2D::normalizeTextureCoordinates(Texture* t)
{
    if (t && normalizeTextureRectangle(m_texture_coordinates, t->m_width, t->m_height, m_flip_x, m_flip_y,
                                       m_normalized_texture_coordinates)) {
        m_texture_coordinates_changed = true;
    }
}

void Sprite2D::setFlipX(bool flip)
{
    const bool changed = flip != m_flip_x;
    // The pixel rectangle stays as it was set; the flip takes effect when the normalised copy is
    // computed from it, so flipping twice restores the picture.
    m_flip_x = flip;
    m_texture_coordinates_changed = true;
    if (changed) {
        normalizeTextureCoordinates();
    }
}

void Sprite2D::setFlipY(bool flip)
{
    const bool changed = flip != m_flip_y;
    m_flip_y = flip;
    m_texture_coordinates_changed = true;
    if (changed) {
        normalizeTextureCoordinates();
    }
}

Texture* Sprite2D::texture() const
{
    return m_texture.get();
}

void Sprite2D::setTexture(Texture* texture)
{
    // attach runs the link's callbacks for a texture.
    m_texture.attach(texture);
    // Pooled quads come with or without texture coordinates, and this call may switch the sprite
    // between the two kinds.
    tryReturnGeometry();
}

void Sprite2D::setTexureName(const String& name)
{
    m_texture.setPath(name);
    normalizeTextureCoordinates();
    tryReturnGeometry();
}

void Sprite2D::set(const String& optionsName)
{
    // Noted before the options can change the texture, for the comparison at the end.
    const bool heldTextured = m_quad.textured();
    if (m_loading) {
        // Loaded sprites keep their stored area and texture rectangle, also when the options resolve later.
        m_options_from_load = true;
    } else {
        // Lets these options set the size once even when changing size with options is switched
        // off.
        m_options_set_explicitly = true;
        m_options_from_load = false;
    }
    m_options.setPath(optionsName);
    Renderer* r = renderer();
    // The links need the renderer before the lookup below, since names are resolved in one of its
    // trees.
    if (r) {
        m_options.setRenderer(r);
        m_texture.setRenderer(r);
    }
    // If the options do not resolve yet, the marks set above stay up for onOptionsChange to read
    // when they do.
    if (Options* options = m_options.get()) {
        onOptionsChange(options);
    }
    // With the same renderer and the same kind of quad, fresh contents are enough. Going from no
    // texture to one, or to another renderer, needs a different quad from the pool.
    if (r && m_geometry_renderer == r && heldTextured == (texture() != nullptr)) {
        m_texture_coordinates_changed = true;
        m_vertices_changed = true;
    } else {
        tryReturnGeometry();
    }
}

void Sprite2D::set(const Options& options)
{
    if (!m_loading) {
        m_options_set_explicitly = true;
    }
    const bool heldTextured = m_quad.textured();
    Renderer* r = renderer();
    if (r) {
        m_texture.setRenderer(r);
    }
    // attach runs the link's callbacks with the options.
    m_options.attach(const_cast<Options*>(&options));
    // As for options by name: the pooled quad stays while the renderer and its texturing do.
    if (r && m_geometry_renderer == r && heldTextured == (texture() != nullptr)) {
        m_texture_coordinates_changed = true;
        m_vertices_changed = true;
    } else {
        tryReturnGeometry();
    }
}

Sprite2D::Options* Sprite2D::getOptions() const
{
    return m_options.get();
}

void Sprite2D::resetTextureAndOptions()
{
    m_texture.AbstractLink::attach(nullptr);
    m_options.AbstractLink::attach(nullptr);
    m_texture_coordinates_changed = true;
    m_vertices_changed = true;
}

void Sprite2D::onTextureChange(Texture* texture)
{
    // Null leaves the last normalised rectangle in place.
    if (texture) {
        normalizeTextureCoordinates(texture);
    }
}

void Sprite2D::onOptionsChange(Options* options)
{
    if (!options) {
        return;
    }
    const bool asLoaded = m_loading || m_options_from_load;
    Renderer* r = renderer();
    // A sprite outside a scene has no renderer of its own, so the one its options link is bound to
    // serves. The texture is then looked up in the same tree as the options.
    if (!r) {
        r = m_options.renderer();
    }
    m_texture.setTree(r, m_options.treeName());
    m_texture.setPath(options->Texture);
    if (!asLoaded) {
        m_texture_coordinates = options->TextureRectangle;
        m_texture_coordinates_changed = true;
    }
    normalizeTextureCoordinates();
    if (!asLoaded) {
        // With size changes switched off, only the picture follows the options: a sprite of 100 by
        // 50 keeps its size under options of 64 by 32. Both marks cleared at the end are already
        // false on this path, so returning early leaves none behind.
        if (!m_change_size_with_options && !m_options_set_explicitly) {
            return;
        }
        // Middle and angle are not touched, so the sprite grows or shrinks around its centre.
        m_size = Size2D(options->Rectangle.width(), options->Rectangle.height());
    }
    buildRenderableArea();
    m_vertices_changed = true;
    // Spent after one use: a later change of the same options resizes the sprite only if the
    // general switch allows it.
    m_options_set_explicitly = false;
    // Options applied during the load end it with the load; those first found after it were this once.
    m_options_from_load = false;
}

// Resources, renderer and scenes

void Sprite2D::setScene(Scene* scene)
{
    if (scene && scene == SceneNode::scene()) {
        // Its own scene again with the same renderer (a custom object sets it at every draw): the quad stays.
        Renderer* r = scene->renderer();
        // A link attached to an object itself follows no renderer, so it does not stand in the way
        // of keeping the quad.
        if ((!m_texture.byTreeName() || m_texture.renderer() == r) &&
            (!m_options.byTreeName() || m_options.renderer() == r)) {
            return;
        }
    }
    SceneNode::setScene(scene);
    // When the scene is null, the links keep the renderer they had.
    if (scene) {
        Renderer* r = scene->renderer();
        if (m_texture.byTreeName()) {
            m_texture.setRenderer(r);
        }
        if (m_options.byTreeName()) {
            m_options.setRenderer(r);
        }
    }
    tryReturnGeometry();
}

void Sprite2D::rendererChanged()
{
    Renderer* r = renderer();
    if (m_options.byTreeName()) {
        m_options.setRenderer(r);
    }
    // The result is not needed. Asking now gives the options a chance to resolve with the new
    // renderer and name their texture, through onOptionsChange, before the texture link is moved
    // over.
    m_options.get();
    if (m_texture.byTreeName()) {
        m_texture.setRenderer(r);
    }
    tryReturnGeometry();
}

void Sprite2D::onRemovedFromScene()
{
    tryReturnGeometry();
}

void Sprite2D::tryReturnGeometry()
{
    m_quad.giveBack();
    // The next quad from the pool does not hold this sprite's data, so both parts must be uploaded
    // in full.
    m_texture_coordinates_changed = true;
    m_vertices_changed = true;
}

// Drawing

void Sprite2D::render()
{
    Scene* s = scene();
    // The qualified call asks for the GL host, while s->renderer() below gives the Renderer that
    // the links and the quad comparison in set() work with.
    if (!s || !s->SceneBase::renderer()) {
        return;
    }
    GLHost* host = s->SceneBase::renderer();
    // Lets set() tell whether the held quad still suits the renderer in use.
    m_geometry_renderer = s->renderer();
    Texture* t = texture();
    if (host->drawsWithShaders()) {
        // A host without GPU objects draws nothing on this path.
        if (GPUObjects* objects = host->gpuObjects()) {
            renderWithShaders(objects, t);
        }
    } else {
        renderFixedFunction(t);
    }
}

void Sprite2D::renderWithShaders(GPUObjects* objects, Texture* t)
{
    os::GLQuadBatch* batch = objects->quadBatch();
    if (!shaderFunction()) {
        // The sprite keeps its pooled quad as when it draws alone, but fills it only when it does.
        m_quad.take(objects, t != nullptr);
        ShaderFunction* function =
            t ? objects->defaultShaderFunctionForTextures2d() : objects->defaultShaderFunctionWithoutTextures2d();
        // The batch takes the current values, and the changed flags stay raised. A later draw on
        // its own therefore still uploads what changed while the sprite was batched.
        if (batch->add(scene(), function, t, m_color, m_renderable_area, m_normalized_texture_coordinates)) {
            return;
        }
    }
    // Drawn alone: what the batch holds goes first.
    batch->flush();
    // shaderFunction() is null here when the batch refused the sprite, and set when the sprite
    // brought its own function and skipped the batch.
    m_quad.draw(objects, this, shaderFunction(), t, m_color, m_renderable_area, m_normalized_texture_coordinates,
                m_texture_coordinates_changed, m_vertices_changed);
}

void Sprite2D::renderFixedFunction(Texture* t)
{
    Point3D corners[4];
    for (int i = 0; i < 4; ++i) {
        // The batch and the single draw both take points in space, so the flat corners get z = 0.
        corners[i] = Point3D(m_renderable_area[i].x(), m_renderable_area[i].y(), 0.0);
    }
    // The batch is not told of a shader function, so a sprite with one of its own goes past it.
    if (!shaderFunction()) {
        if (Scene* s = scene(); s && s->fixedFunctionBatch()->add(m_color, t, m_normalized_texture_coordinates, corners)) {
            return;
        }
    }
    // Quads waiting in the batch come from nodes drawn earlier; flushing them first keeps them
    // underneath this one.
    if (Scene* s = scene()) {
        s->fixedFunctionBatch()->flush();
    }
    drawFixedFunctionQuad(m_color, t, m_normalized_texture_coordinates, corners);
}

} // namespace lyr
