#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "resource/link.h"
#include "scene/spritedrawing.h"
#include "scene/scenenode.h"

namespace lyr
{
class GPUObjects;
class Texture;

/// The textured quad node: a picture from a texture (named directly or through sprite options), or a
/// plain-colour rectangle without one. Its geometry is a middle, a size and an angle; the four corners
/// it draws (the renderable area) are derived from them. On the shader path it draws with a quad taken
/// from its renderer's pool, uploading vertices and texture coordinates only when they changed.
class Sprite2D : public SceneNode
{
public:
    class Options;

    Sprite2D();
    /// The texture by name in the named tree of the renderer the sprite will draw with.
    Sprite2D(const String& texture, const Rect2D& textureCoordinates, const Rect2D& area, bool fast = false,
             const String& tree = "");
    /// The texture object itself; coordinates are normalised against it when it is not null.
    Sprite2D(Texture* texture, const Rect2D& textureCoordinates, const Rect2D& area, bool fast = false);
    /// Gives a held quad back to its renderer's pool (unless that renderer was reset or destroyed since).
    ~Sprite2D() override;

    LYR_CLASS_METADATA("lyr::Sprite2D", lyr::SceneNode)

    static db::schema::Schema* basicSchema();
    db::schema::Schema* schema() const override;
    /// Loads with loading mode on: options then give only the texture name.
    bool load(const picojson::value& value) override;
    void setTreeName(Renderer* renderer, const String& treeName) override;

    void render() override;
    void regions(Vector<Rect2D>& out) override;
    void rendererChanged() override;
    void setScene(Scene* scene) override;
    void moveBy(const Point2D& offset) override;
    bool canBeRotated() const override { return true; }
    void rotate(double angle) override;
    void onRemovedFromScene() override;
    /// True: drawn with the default shader function on the shader path, the sprite's quad joins the scene's
    /// quad batch; otherwise it draws the batch first and then itself.
    bool drawsIntoQuadBatch() const override { return true; }

    // Geometry.
    /// The unrotated rectangle of the size around the middle.
    Rect2D area() const;
    /// Middle, width and height from the corners; the angle stays.
    void setArea(const Rect2D& area);
    const Rect2D& renderableArea() const { return m_renderable_area; }
    void setRenderableArea(const Rect2D& rect);
    const Point2D& point(int index) const { return m_renderable_area[index]; }
    const Point2D& middle() const { return m_middle; }
    void setMiddle(const Point2D& middle);
    const Size2D& size() const { return m_size; }
    /// Keeps the middle; the flag is accepted and has no effect.
    void setSize(const Size2D& size, bool = false);
    /// Calls moveBy with the point minus the middle.
    void moveTo(const Point2D& point);
    double angle() const { return m_angle; }
    void setAngle(double angle);
    void makeSpanBetweenPoints(const Point2D& a, const Point2D& b);
    void makeSpanBetweenPoints(const Rect2D& rect, const Point2D& a, const Point2D& b);
    void initFromRectangleFast(const Rect2D& rect);
    void initFromRectangle(const Rect2D& rect);
    void buildRenderableArea();
    /// Draws exactly these four points; middle is their average, size their bounding box.
    void forceInvalidGeometry(const Rect2D& quad);

    // Picture.
    const Rect2D& textureCoordinates() const { return m_texture_coordinates; }
    void setTextureCoordinates(const Rect2D& coordinates);
    /// Index 0 to 3; other indices are ignored.
    void setTextureCoordinate(int index, const Point2D& point);
    void setTextureCoordinate(int index, double x, double y);
    const Rect2D& normalizedTextureCoordinates() const { return m_normalized_texture_coordinates; }
    void normalizeTextureCoordinates();
    void normalizeTextureCoordinates(Texture* texture);
    void reloadTexture() { normalizeTextureCoordinates(); }
    bool flipX() const { return m_flip_x; }
    void setFlipX(bool flip);
    bool flipY() const { return m_flip_y; }
    void setFlipY(bool flip);
    const AColor& color() const { return m_color; }
    void setColor(const AColor& color) { m_color = color; }
    Texture* texture() const;
    const String& textureName() const { return m_texture.path(); }
    void setTexture(Texture* texture);
    void setTexureName(const String& name);
    void set(const String& optionsName);
    void set(const Options& options);
    const String& optionsName() const { return m_options.path(); }
    Options* getOptions() const;
    void resetTextureAndOptions();
    bool changeSizeWhenOptionsAreChanged() const { return m_change_size_with_options; }
    void setChangeSizeWhenOptionsAreChanged(bool value) { m_change_size_with_options = value; }
    void onTextureChange(Texture* texture);
    void onOptionsChange(Options* options);

    // Resources, renderer and loading.
    const String& treeName() const { return m_texture.treeName(); }
    void setTreeName(const String& treeName);
    void tryReturnGeometry();
    void toggleLoadingMode(bool loading) { m_loading = loading; }
    bool loadingMode() const { return m_loading; }

    /// What the GL path holds (tests and benchmarks).
    bool holdsGeometry() const { return m_quad.held(); }
    bool holdsTexturedGeometry() const { return m_quad.held() && m_quad.textured(); }

private:
    void setUpLinks();
    void renderWithShaders(GPUObjects* objects, Texture* texture);
    void renderFixedFunction(Texture* texture);

    double m_angle = 0.0;
    bool m_flip_x = false;
    bool m_flip_y = false;
    Rect2D m_normalized_texture_coordinates;
    Rect2D m_texture_coordinates;
    Point2D m_middle;
    Size2D m_size;
    Rect2D m_renderable_area;
    resource::Link<Texture> m_texture;
    resource::Link<Options> m_options;
    AColor m_color = AColor(255, 255, 255, 0);
    bool m_change_size_with_options = true;
    bool m_options_set_explicitly = false;
    bool m_loading = false;
    // Options named while loading that did not resolve during the load give only the texture name when
    // they first resolve after it, once.
    bool m_options_from_load = false;
    // The shader path's quad and the renderer it was last drawn with.
    PooledQuad<os::GLTexturedGeometry2D, os::GLUntexturedGeometry2D> m_quad;
    Renderer* m_geometry_renderer = nullptr;
    bool m_texture_coordinates_changed = true;
    bool m_vertices_changed = true;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Sprite2D", true, lyr::Sprite2D);

#include "scene/sprite2doptions.h"
