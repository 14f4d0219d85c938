#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "resource/link.h"
#include "scene/spritedrawing.h"
#include "scene/scenenode.h"

namespace lyr
{
class Texture;

/// A textured (or plain-colour) rectangle placed in space: a 3D middle, a size and two angles, alpha
/// and theta, around the middle. Drawn like a 2D sprite, with a pooled 3D quad on the shader path.
/// Unlike the 2D sprite it registers no callback on its texture link: coordinates are normalised by
/// the operations that say so, not when a texture is first found while drawing.
class Sprite3D : public SceneNode
{
public:
    Sprite3D();
    /// The texture by name in the named tree of the renderer the sprite will draw with.
    Sprite3D(const String& texture, const Rect2D& textureCoordinates, const Rect3D& area, const String& tree = "",
             bool fast = false);
    /// The texture object itself; coordinates are normalised against it when it is not null.
    Sprite3D(Texture* texture, const Rect2D& textureCoordinates, const Rect3D& area, bool fast = false);
    ~Sprite3D() override;

    LYR_CLASS_METADATA("lyr::Sprite3D", lyr::SceneNode)

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;
    void setTreeName(Renderer* renderer, const String& treeName) override;

    void render() override;
    void rendererChanged() override;
    void setScene(Scene* scene) override;
    void moveBy(const Point2D& offset) override;
    bool canBeRotated() const override { return true; }
    /// Adds to alpha.
    void rotate(double angle) override;
    void onRemovedFromScene() override;

    /// The unrotated rectangle of the size around the middle, in the middle's plane.
    Rect3D area() const;
    const Rect3D& renderableArea() const { return m_renderable_area; }
    const Point3D& point(int index) const { return m_renderable_area[index]; }
    /// initFromRectangle, then the renderable area is rebuilt (both angles come from the rectangle).
    void setRenderableArea(const Rect3D& rect);
    void initFromRectangleFast(const Rect3D& rect);
    void initFromRectangle(const Rect3D& rect);
    void buildRenderableArea();
    const Point3D& middle() const { return m_middle; }
    void setMiddle(const Point3D& middle);
    const Size2D& size() const { return m_size; }
    void setSize(const Size2D& size);
    void moveBy(const Point3D& offset);
    void moveTo(const Point3D& point);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    double theta() const { return m_theta; }
    void setTheta(double theta);
    void rotate(double dalpha, double dtheta);

    const Rect2D& textureCoordinates() const { return m_texture_coordinates; }
    void setTextureCoordinates(const Rect2D& coordinates);
    /// Index 0 to 3; other indices are ignored.
    void setTextureCoordinate(int index, const Point2D& point);
    void setTextureCoordinate(int index, double x, double y);
    const Rect2D& normalizedTextureCoordinates() const { return m_normalized_texture_coordinates; }
    void normalizeTextureCoordinates();
    void reloadTexture() { normalizeTextureCoordinates(); }
    bool flipX() const { return m_flip_x; }
    void setFlipX(bool flip);
    bool flipY() const { return m_flip_y; }
    void setFlipY(bool flip);
    const AColor& color() const { return m_color; }
    void setColor(const AColor& color) { m_color = color; }
    Texture* texture() const;
    const String& textureName() const { return m_texture.path(); }
    void setTextureName(const String& name);
    void setTexture(Texture* texture);
    const String& treeName() const { return m_texture.treeName(); }
    void setTreeName(const String& treeName);
    void tryReturnGeometry();

    bool holdsGeometry() const { return m_quad.held(); }
    bool holdsTexturedGeometry() const { return m_quad.held() && m_quad.textured(); }

private:
    void renderWithShaders(GPUObjects* objects, Texture* texture);

    double m_alpha = 0.0;
    double m_theta = 0.0;
    bool m_flip_x = false;
    bool m_flip_y = false;
    Rect2D m_normalized_texture_coordinates;
    Rect2D m_texture_coordinates;
    Point3D m_middle;
    Size2D m_size;
    Rect3D m_renderable_area;
    resource::Link<Texture> m_texture;
    AColor m_color = AColor(255, 255, 255, 0);
    PooledQuad<os::GLTexturedGeometry3D, os::GLUntexturedGeometry3D> m_quad;
    Renderer* m_geometry_renderer = nullptr;
    bool m_texture_coordinates_changed = true;
    bool m_vertices_changed = true;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Sprite3D", true, lyr::Sprite3D);
