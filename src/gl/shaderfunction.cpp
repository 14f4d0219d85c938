/*
 * Sets up the GPU state for one draw through a shader program and keeps the uniform locations this
 * needs. An apply call goes through begin, which puts the program in use and looks the locations
 * up once per assigned shader, and then writes the camera block, texture unit and colour. The font
 * variant adds a centre and an angle after the same steps. The caller draws after apply and then
 * calls disable. Uniform writes go to the program currently in use, so none may come before a
 * successful begin.
 */
#include "gl/shaderfunction.h"

#include "gl/bindable.h"
#include "gl/extensionfunctions.h"
#include "gl/glhost.h"
#include "gl/opengl.h"
#include "gl/scenebase.h"
#include "gl/shader.h"
#include "gl/ubo.h"

#include <stdexcept>

namespace lyr
{

namespace
{
// The value glGetUniformBlockIndex returns when the program has no active block of that name.
constexpr unsigned int NoIndex = static_cast<unsigned int>(-1);
}

ShaderFunction::ShaderFunction() = default;

// The copy shares the shader under its own reference. Cached locations are not copied, so the copy
// looks them up at its first apply.
ShaderFunction::ShaderFunction(const ShaderFunction& other) : RefCountable(other), m_shader(other.m_shader)
{
    if (m_shader) {
        m_shader->addRef();
    }
}

ShaderFunction& ShaderFunction::operator=(const ShaderFunction& other)
{
    if (this != &other) {
        // The new reference is taken before the old one is released. If both objects hold the same
        // shader and this is its last other reference, the reverse order could destroy it before
        // it is stored.
        if (other.m_shader) {
            other.m_shader->addRef();
        }
        RefCountable::delRefInstance(m_shader);
        m_shader = other.m_shader;
        m_locations_cached = false;
    }
    return *this;
}

ShaderFunction::~ShaderFunction()
{
    RefCountable::delRefInstance(m_shader);
}

void ShaderFunction::setShader(Shader* shader)
{
    // Same order as in assignment, so passing the shader already held cannot drop its count to
    // zero in between.
    if (shader) {
        shader->addRef();
    }
    RefCountable::delRefInstance(m_shader);
    m_shader = shader;
    m_locations_cached = false;
}

void ShaderFunction::colorToUniform(const AColor& color, float out[4])
{
    out[0] = color.r() / 255.0f;
    out[1] = color.g() / 255.0f;
    out[2] = color.b() / 255.0f;
    // Alpha is stored as transparency and the uniform takes opacity, hence the inversion: a = 0
    // gives 1.0 (opaque), a = 51 gives 0.8, a = 255 gives 0.0.
    out[3] = 1.0f - color.a() / 255.0f;
}

os::ExtensionFunctions* ShaderFunction::functions() const
{
    GLHost* host = m_shader ? m_shader->renderer() : nullptr;
    return hostOrDefault(host)->openGLInfo()->extensionFunctions();
}

void ShaderFunction::logFatal(const char* text) const
{
    GLHost* host = m_shader ? m_shader->renderer() : nullptr;
    hostOrDefault(host)->logLine(GLHost::LogFatal, text, __FILE__, __LINE__);
}

void ShaderFunction::tryCacheLocations()
{
    if (m_locations_cached || !m_shader) {
        return;
    }
    // The flag is set even when a name is not found, so a missing uniform is not searched for
    // again at every draw. setShader and assignment clear it.
    m_locations_cached = true;
    m_gl_camera_info_loc_id = m_shader->getUniformBlockIndex("_LGLCameraInfo");
    m_shader->tryLogGlError("lyr::ShaderFunction::apply: glGetUniformBlockIndex(_LGLCameraInfo)");
    m_gl_default_texture_loc_id = m_shader->getUniformLocation("_defaultTexture");
    m_shader->tryLogGlError(
        "lyr::ShaderFunction::apply: lyr::ShaderFunction::apply: glGetUniformLocation(_defaultTexture)");
    m_gl_color_loc_id = m_shader->getUniformLocation("_gl_Color");
    m_shader->tryLogGlError("lyr::ShaderFunction::apply: lyr::ShaderFunction::apply: glGetUniformLocation(_gl_Color)");
}

bool ShaderFunction::begin(SceneBase* scene)
{
    if (!scene || !m_shader) {
        return false;
    }
    m_shader->use();
    if (!m_shader->isOnGPU()) {
        // A program that failed to build gets no uniforms: they would land in whatever program is current.
        return false;
    }
    // Virtual call: for a FontShaderFunction this also looks up the centre and angle.
    tryCacheLocations();
    return true;
}

void ShaderFunction::bindCameraBlock(SceneBase* scene)
{
    if (m_gl_camera_info_loc_id == NoIndex) {
        return;
    }
    os::UBO* buffer = scene->cameraBufferObject();
    if (!buffer) {
        return;
    }
    // Ties the program's camera block to uniform binding point 0.
    m_shader->uniformBlockBinding(m_gl_camera_info_loc_id, 0);
    m_shader->tryLogGlError("lyr::ShaderFunction::apply: f->glUniformBlockBinding(m_gl_camera_info_loc_id, 0)");
    buffer->bind(0, 0);
}

void ShaderFunction::apply(SceneNodeBase* node, Bindable* texture, const AColor* color)
{
    SceneBase* scene = node ? node->scene() : nullptr;
    if (scene && m_shader) {
        apply(scene, texture, color);
    }
}

void ShaderFunction::apply(SceneNodeBase* node, const AColor* color)
{
    SceneBase* scene = node ? node->scene() : nullptr;
    if (scene && m_shader) {
        apply(scene, color);
    }
}

void ShaderFunction::apply(SceneBase* scene, Bindable* texture, const AColor* color)
{
    if (!begin(scene)) {
        return;
    }
    os::ExtensionFunctions* f = functions();
    try {
        bindCameraBlock(scene);
        // Texture binds act on the active unit, so unit 0 is selected before the texture is bound.
        f->glActiveTexture(GL_TEXTURE0);
        // With a null texture, whatever unit 0 already holds stays bound.
        if (texture) {
            texture->bind();
        }
        m_shader->tryLogGlError("lyr::ShaderFunction::apply: tex->bind()");
        if (m_gl_default_texture_loc_id != -1) {
            // A sampler uniform takes the unit's index, 0, and not the GL_TEXTURE0 enum value.
            f->glUniform1i(m_gl_default_texture_loc_id, 0);
            m_shader->tryLogGlError("lyr::ShaderFunction::apply: f->glUniform1i(texId, 0);");
        }
        // Uniform values persist in a program, so a null colour keeps the one set before.
        if (color) {
            setColor(*color);
        }
    } catch (const std::logic_error& e) {
        logFatal(e.what());
    }
}

void ShaderFunction::apply(SceneBase* scene, const AColor* color)
{
    if (!begin(scene)) {
        return;
    }
    try {
        // Reports an error still pending from earlier calls here, so that it is not blamed on the
        // camera block.
        m_shader->tryLogGlError("lyr::ShaderFunction::apply: on start filling data");
        bindCameraBlock(scene);
        if (color) {
            setColor(*color);
        }
    } catch (const std::logic_error& e) {
        logFatal(e.what());
    }
}

// Does nothing until an apply has found the colour uniform. The check covers only that the program
// is uploaded; the caller must make sure it is also the one in use.
void ShaderFunction::setColor(const AColor& color) const
{
    if (m_gl_color_loc_id == -1 || !m_shader || !m_shader->isOnGPU()) {
        return;
    }
    float c[4];
    colorToUniform(color, c);
    functions()->glUniform4f(m_gl_color_loc_id, c[0], c[1], c[2], c[3]);
    m_shader->tryLogGlError("lyr::ShaderFunction::apply: f->glUniform4f(clrId, ...);");
}

void ShaderFunction::disable()
{
    if (m_shader) {
        m_shader->disable();
    }
}

FontShaderFunction::FontShaderFunction(const ShaderFunction& other) : ShaderFunction(other) {}

FontShaderFunction& FontShaderFunction::operator=(const FontShaderFunction& other)
{
    // The base clears the cached flag, so the next apply refreshes the centre and angle locations
    // too.
    ShaderFunction::operator=(other);
    return *this;
}

void FontShaderFunction::setShader(Shader* shader)
{
    ShaderFunction::setShader(shader);
    m_center_loc_id = -1;
    m_angle_loc_id = -1;
}

void FontShaderFunction::tryCacheLocations()
{
    // This test must come before the base call, which sets the same flag; after it, the two
    // lookups below would never run.
    if (m_locations_cached || !m_shader) {
        return;
    }
    ShaderFunction::tryCacheLocations();
    m_center_loc_id = m_shader->getUniformLocation("center");
    m_shader->tryLogGlError(
        "lyr::ShaderFunction::apply: lyr::ShaderFunction::apply: glGetUniformLocation(m_center_loc_id)");
    m_angle_loc_id = m_shader->getUniformLocation("angle");
    m_shader->tryLogGlError(
        "lyr::ShaderFunction::apply: lyr::ShaderFunction::apply: glGetUniformLocation(m_angle_loc_id)");
}

void FontShaderFunction::setCenterAndAngle(const Point2D& center, double angle)
{
    // After a failed build no program is in use, so nothing may be written.
    if (!m_shader || !m_shader->isOnGPU()) {
        return;
    }
    os::ExtensionFunctions* f = functions();
    try {
        // Each uniform is optional on its own: a shader declaring only the angle still receives
        // it.
        if (m_center_loc_id != -1) {
            f->glUniform2f(m_center_loc_id, static_cast<float>(center.x()), static_cast<float>(center.y()));
            m_shader->tryLogGlError("lyr::FontShaderFunction::apply: f->glUniform2f(m_center_loc_id, ...);");
        }
        if (m_angle_loc_id != -1) {
            f->glUniform1f(m_angle_loc_id, static_cast<float>(angle));
            m_shader->tryLogGlError("lyr::FontShaderFunction::apply: f->glUniform1f(m_angle_loc_id, ...);");
        }
    } catch (const std::logic_error& e) {
        logFatal(e.what());
    }
}

void FontShaderFunction::apply(SceneNodeBase* node, Bindable* texture, const AColor* color, const Point2D& center,
                               double angle)
{
    // Must run first: it puts the program in use and, through begin, fills the locations that
    // setCenterAndAngle reads.
    ShaderFunction::apply(node, texture, color);
    // Only into our own program: without a scene the base put nothing in use.
    if (node && node->scene()) {
        setCenterAndAngle(center, angle);
    }
}

void FontShaderFunction::apply(SceneNodeBase* node, const AColor* color, const Point2D& center, double angle)
{
    ShaderFunction::apply(node, color);
    if (node && node->scene()) {
        setCenterAndAngle(center, angle);
    }
}

} // namespace lyr
