/*
 * Places a textured or plain rectangle in space and draws it through shaders or the fixed-function
 * path. Middle, size and the two angles are the source values, and the renderable corners are
 * derived from them by buildRenderableArea. Texture coordinates are kept twice, in pixels and
 * normalised, and the second set is recomputed when the texture, flips or pixels change. Setters
 * raise one of two changed flags, which the pooled quad reads at the next shader draw to decide
 * what to upload. Changes of scene, renderer or texture return the quad to its pool.
 */
#include "scene/sprite3d.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "gl/shaderfunction.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <cmath>

namespace lyr
{

namespace
{

double distance(const Point3D& a, const Point3D& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double dz = b.z() - a.z();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Point3D midpoint(const Point3D& a, const Point3D& b)
{
    return Point3D((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0, (a.z() + b.z()) / 2.0);
}

} // namespace

Sprite3D::Sprite3D()
{
    m_texture.setTree(nullptr, "");
}

Sprite3D::Sprite3D(const String& texture, const Rect2D& textureCoordinates, const Rect3D& area, const String& tree,
                   bool fast)
{
    // No renderer is known yet. For a texture found by tree name, setScene supplies one later and
    // normalises the coordinates again.
    m_texture.setTree(nullptr, tree);
    m_texture.setPath(texture);
    m_texture_coordinates = textureCoordinates;
    normalizeTextureCoordinates();
    if (fast) {
        initFromRectangleFast(area);
    } else {
        initFromRectangle(area);
        buildRenderableArea();
    }
}

Sprite3D::Sprite3D(Texture* texture, const Rect2D& textureCoordinates, const Rect3D& area, bool fast)
{
    // The pixel coordinates must be stored before normalising, which reads them from the member.
    m_texture_coordinates = textureCoordinates;
    if (texture) {
        m_texture.attach(texture);
        normalizeTextureCoordinates();
    }
    if (fast) {
        initFromRectangleFast(area);
    } else {
        initFromRectangle(area);
        buildRenderableArea();
    }
}

Sprite3D::~Sprite3D() = default;

db::schema::Schema* Sprite3D::basicSchema()
{
    // Built once, on the first call, and shared by all sprites of this class. Writing "area" goes
    // through setRenderableArea and overwrites both angles, so "angle" and "theta" must be applied
    // after it to survive.
    static db::schema::Schema* const schema = db::schema::makeClassSchema(
        SceneNode::basicSchema(),
        {{"texture", new db::MethodPair<Sprite3D, String>(&Sprite3D::textureName, &Sprite3D::setTextureName)},
         {"texturecoordinates",
          new db::MethodPair<Sprite3D, Rect2D>(&Sprite3D::textureCoordinates, &Sprite3D::setTextureCoordinates)},
         {"area", new db::MethodPair<Sprite3D, Rect3D>(&Sprite3D::area, &Sprite3D::setRenderableArea)},
         {"angle", new db::MethodPair<Sprite3D, double>(&Sprite3D::alpha, &Sprite3D::setAlpha)},
         {"theta", new db::MethodPair<Sprite3D, double>(&Sprite3D::theta, &Sprite3D::setTheta)},
         {"color", new db::MethodPair<Sprite3D, AColor>(&Sprite3D::color, &Sprite3D::setColor)},
         {"flipx", new db::MethodPair<Sprite3D, bool>(&Sprite3D::flipX, &Sprite3D::setFlipX)},
         {"flipy", new db::MethodPair<Sprite3D, bool>(&Sprite3D::flipY, &Sprite3D::setFlipY)}});
    return schema;
}

db::schema::Schema* Sprite3D::schema() const
{
    return basicSchema();
}

// Geometry

Rect3D Sprite3D::area() const
{
    // Corners run from (-x, -y) round to (-x, +y). With size 4 by 2 and middle (10, 5, 1) they are
    // (8, 4, 1), (12, 4, 1), (12, 6, 1) and (8, 6, 1).
    const double hw = m_size.width / 2.0;
    const double hh = m_size.height / 2.0;
    const double mx = m_middle.x();
    const double my = m_middle.y();
    const double mz = m_middle.z();
    return Rect3D(Point3D(mx - hw, my - hh, mz), Point3D(mx + hw, my - hh, mz), Point3D(mx + hw, my + hh, mz),
                  Point3D(mx - hw, my + hh, mz));
}

void Sprite3D::setRenderableArea(const Rect3D& rect)
{
    // The angles are worked out afresh from the given rectangle, so values set earlier with
    // setAlpha or setTheta are lost.
    initFromRectangle(rect);
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite3D::initFromRectangleFast(const Rect3D& rect)
{
    // The corners are taken as given, with no search for angles. A tilted rectangle therefore
    // keeps its tilt only until something calls buildRenderableArea, which starts again from zero
    // angles; moveBy does not.
    m_alpha = 0.0;
    m_theta = 0.0;
    m_middle = midpoint(rect.p0(), rect.p2());
    m_size = Size2D(distance(rect.p0(), rect.p1()), distance(rect.p0(), rect.p3()));
    m_renderable_area = rect;
}

void Sprite3D::initFromRectangle(const Rect3D& rect)
{
    Rect3D base;
    double alpha = 0.0;
    double theta = 0.0;
    // Splits the rectangle into an unrotated base and two angles. Middle and size are then
    // measured on the base, and m_renderable_area stays untouched until the caller runs
    // buildRenderableArea.
    getBaseRect(rect, base, alpha, theta);
    m_alpha = alpha;
    m_theta = theta;
    m_middle = midpoint(base.p0(), base.p2());
    m_size = Size2D(distance(base.p0(), base.p1()), distance(base.p0(), base.p3()));
}

void Sprite3D::buildRenderableArea()
{
    // Starts from the unrotated area each time, so repeated rotations do not pile up rounding
    // errors in the corners. The lyr:: prefix is needed because the member functions named rotate
    // hide the free one.
    lyr::rotate(area(), m_renderable_area, m_alpha, m_theta);
}

void Sprite3D::setMiddle(const Point3D& middle)
{
    m_middle = middle;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite3D::setSize(const Size2D& size)
{
    m_size = size;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite3D::moveBy(const Point3D& offset)
{
    // A shift leaves size and angles alone, so middle and corners move by the same offset and no
    // rotation is recomputed. Both must move together, or the next rebuild would make the sprite
    // jump.
    m_middle = Point3D(m_middle.x() + offset.x(), m_middle.y() + offset.y(), m_middle.z() + offset.z());
    for (int i = 0; i < 4; ++i) {
        const Point3D& p = m_renderable_area[i];
        m_renderable_area[i] = Point3D(p.x() + offset.x(), p.y() + offset.y(), p.z() + offset.z());
    }
    m_vertices_changed = true;
}

void Sprite3D::moveBy(const Point2D& offset)
{
    moveBy(Point3D(offset.x(), offset.y(), 0.0));
}

void Sprite3D::moveTo(const Point3D& point)
{
    // Expressed as an offset from the present middle: going from (2, 3, 0) to (5, 3, 1) moves by
    // (3, 0, 1).
    moveBy(Point3D(point.x() - m_middle.x(), point.y() - m_middle.y(), point.z() - m_middle.z()));
}

void Sprite3D::setAlpha(double alpha)
{
    m_alpha = alpha;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite3D::setTheta(double theta)
{
    m_theta = theta;
    buildRenderableArea();
    m_vertices_changed = true;
}

void Sprite3D::rotate(double angle)
{
    rotate(angle, 0.0);
}

void Sprite3D::rotate(double dalpha, double dtheta)
{
    // Angles add up without being wrapped to one turn.
    m_alpha += dalpha;
    m_theta += dtheta;
    buildRenderableArea();
    m_vertices_changed = true;
}

// Picture

void Sprite3D::setTextureCoordinates(const Rect2D& coordinates)
{
    // Without a texture that has a size, only the pixel values change here. The normalised ones
    // stay as they were until a later normalising call succeeds.
    m_texture_coordinates = coordinates;
    m_texture_coordinates_changed = true;
    normalizeTextureCoordinates();
}

void Sprite3D::setTextureCoordinate(int index, const Point2D& point)
{
    if (index < 0 || index > 3) {
        return;
    }
    // The pixel value is stored even when the texture is missing or has no size, so a later full
    // normalisation picks it up.
    m_texture_coordinates[index] = point;
    m_texture_coordinates_changed = true;
    Texture* t = texture();
    if (!t || t->m_width == 0 || t->m_height == 0) {
        return;
    }
    // Only the one matching corner is rewritten. Without flips, index 0 at pixel (64, 32) of a 256
    // by 128 texture puts (0.25, 0.25) in normalised corner 3. The mapping must stay the same as
    // in normalizeTextureRectangle.
    m_normalized_texture_coordinates[normalizedCornerOf(index, m_flip_x, m_flip_y)] =
        Point2D(point.x() / static_cast<double>(t->m_width), point.y() / static_cast<double>(t->m_height));
}

void Sprite3D::setTextureCoordinate(int index, double x, double y)
{
    setTextureCoordinate(index, Point2D(x, y));
}

void Sprite3D::normalizeTextureCoordinates()
{
    // The size is read at this moment, so a texture that gets its pixels or a new size later needs
    // another call.
    Texture* t = texture();
    if (t && normalizeTextureRectangle(m_texture_coordinates, t->m_width, t->m_height, m_flip_x, m_flip_y,
                                       m_normalized_texture_coordinates)) {
        m_texture_coordinates_changed = true;
    }
}

void Sprite3D::setFlipX(bool flip)
{
    // A real change recomputes the corners from the pixel coordinates instead of swapping the
    // normalised ones, so the result does not depend on the order in which flips were set.
    const bool changed = flip != m_flip_x;
    m_flip_x = flip;
    m_texture_coordinates_changed = true;
    if (changed) {
        normalizeTextureCoordinates();
    }
}

void Sprite3D::setFlipY(bool flip)
{
    const bool changed = flip != m_flip_y;
    m_flip_y = flip;
    m_texture_coordinates_changed = true;
    if (changed) {
        normalizeTextureCoordinates();
    }
}

Texture* Sprite3D::texture() const
{
    return m_texture.get();
}

void Sprite3D::setTextureName(const String& name)
{
    m_texture.setPath(name);
    tryReturnGeometry();
    normalizeTextureCoordinates();
}

void Sprite3D::setTexture(Texture* texture)
{
    m_texture.attach(texture);
    normalizeTextureCoordinates();
    tryReturnGeometry();
}

void Sprite3D::setTreeName(const String& treeName)
{
    // Changes the tree but keeps the renderer the link already has.
    m_texture.setTree(m_texture.renderer(), treeName);
    normalizeTextureCoordinates();
    tryReturnGeometry();
}

void Sprite3D::setTreeName(Renderer* renderer, const String& treeName)
{
    m_texture.setTree(renderer, treeName);
    normalizeTextureCoordinates();
    tryReturnGeometry();
}

// Scenes and renderer

void Sprite3D::setScene(Scene* scene)
{
    if (scene && scene == SceneNode::scene() &&
        (!m_texture.byTreeName() || m_texture.renderer() == scene->renderer())) {
        // Its own scene again with the same renderer: the quad stays.
        return;
    }
    // Taking the sprite out with a null scene leaves the link's renderer as it is; only the quad
    // is returned.
    SceneNode::setScene(scene);
    if (scene && m_texture.byTreeName()) {
        m_texture.setRenderer(scene->renderer());
        normalizeTextureCoordinates();
    }
    tryReturnGeometry();
}

void Sprite3D::rendererChanged()
{
    // A texture attached as an object does not depend on a renderer's tree, so only links by name
    // are redirected.
    if (m_texture.byTreeName()) {
        m_texture.setRenderer(renderer());
    }
    tryReturnGeometry();
}

void Sprite3D::onRemovedFromScene()
{
    tryReturnGeometry();
}

void Sprite3D::tryReturnGeometry()
{
    // Harmless when no quad is held. Both flags go up because the next quad from the pool does not
    // hold this sprite's data.
    m_quad.giveBack();
    m_texture_coordinates_changed = true;
    m_vertices_changed = true;
}

// Drawing

void Sprite3D::render()
{
    Scene* s = scene();
    if (!s || !s->SceneBase::renderer()) {
        return;
    }
    // The qualified call gives the GLHost that decides the drawing path, while Scene's own
    // renderer() gives the Renderer.
    GLHost* host = s->SceneBase::renderer();
    m_geometry_renderer = s->renderer();
    Texture* t = texture();
    if (host->drawsWithShaders()) {
        // A shader host that has no GPU objects draws nothing; there is no fall-back to the
        // fixed-function path.
        if (GPUObjects* objects = host->gpuObjects()) {
            renderWithShaders(objects, t);
        }
    } else {
        // The function takes a plain array of exactly four points, so the corners are copied out
        // of the Rect3D.
        Point3D corners[4] = {m_renderable_area[0], m_renderable_area[1], m_renderable_area[2], m_renderable_area[3]};
        drawFixedFunctionQuad(m_color, t, m_normalized_texture_coordinates, corners);
    }
}

void Sprite3D::renderWithShaders(GPUObjects* objects, Texture* t)
{
    // Both flags are passed by reference and come back cleared. A null texture selects the
    // untextured kind of quad, and a null shader function selects the default for that kind.
    m_quad.draw(objects, this, shaderFunction(), t, m_color, m_renderable_area, m_normalized_texture_coordinates,
                m_texture_coordinates_changed, m_vertices_changed);
}

} // namespace lyr
