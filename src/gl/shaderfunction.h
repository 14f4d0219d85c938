#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "db/dbtypename.h"

namespace lyr
{
class Bindable;
class SceneBase;
class SceneNodeBase;
class Shader;

namespace os
{
class ExtensionFunctions;
}

/// Prepares the GPU for drawing one node on the shader path: program in use, the scene's camera block
/// bound, texture unit 0 and the colour set. Draw, then disable().
class ShaderFunction : public RefCountable
{
public:
    ShaderFunction();
    ShaderFunction(const ShaderFunction& other);
    ShaderFunction& operator=(const ShaderFunction& other);
    ~ShaderFunction() override;

    /// Holds a reference on the shader (null allowed); locations are looked up again at the next apply.
    virtual void setShader(Shader* shader);
    Shader* shader() const { return m_shader; }

    /// Forwards to the scene forms with the node's scene; nothing without node, scene or shader.
    virtual void apply(SceneNodeBase* node, Bindable* texture, const AColor* color);
    virtual void apply(SceneBase* scene, Bindable* texture, const AColor* color);
    virtual void apply(SceneNodeBase* node, const AColor* color);
    virtual void apply(SceneBase* scene, const AColor* color);
    /// Sets the colour of the program in use.
    void setColor(const AColor& color) const;
    virtual void disable();
    virtual bool canBeUsedForFonts() const { return false; }
    virtual void tryCacheLocations();

    unsigned int cameraBlockIndex() const { return m_gl_camera_info_loc_id; }
    int defaultTextureLocation() const { return m_gl_default_texture_loc_id; }
    int colorLocation() const { return m_gl_color_loc_id; }
    bool locationsCached() const { return m_locations_cached; }

    /// The colour as the "_gl_Color" uniform takes it: r, g, b and opacity in 0..1.
    static void colorToUniform(const AColor& color, float out[4]);

protected:
    os::ExtensionFunctions* functions() const;
    void logFatal(const char* text) const;
    /// Steps 1-4 of every apply: program in use, locations cached. False when nothing should be drawn.
    bool begin(SceneBase* scene);
    void bindCameraBlock(SceneBase* scene);

    Shader* m_shader = nullptr;
    bool m_locations_cached = false;
    unsigned int m_gl_camera_info_loc_id = static_cast<unsigned int>(-1);
    int m_gl_default_texture_loc_id = -1;
    int m_gl_color_loc_id = -1;
};

/// A shader function that also places and rotates glyph quads around a centre.
class FontShaderFunction : public ShaderFunction
{
public:
    FontShaderFunction() = default;
    FontShaderFunction(const ShaderFunction& other);
    FontShaderFunction& operator=(const FontShaderFunction& other);

    bool canBeUsedForFonts() const override { return true; }
    void tryCacheLocations() override;
    void setShader(Shader* shader) override;

    using ShaderFunction::apply;
    virtual void apply(SceneNodeBase* node, Bindable* texture, const AColor* color, const Point2D& center,
                       double angle);
    virtual void apply(SceneNodeBase* node, const AColor* color, const Point2D& center, double angle);

    int centerLocation() const { return m_center_loc_id; }
    int angleLocation() const { return m_angle_loc_id; }

private:
    void setCenterAndAngle(const Point2D& center, double angle);

    int m_center_loc_id = -1;
    int m_angle_loc_id = -1;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::ShaderFunction", false, lyr::ShaderFunction);
