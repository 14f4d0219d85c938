#pragma once

#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "gl/extensionfunctions.h"
#include "gl/glhost.h"

#include <stdexcept>

namespace lyr
{

/// One GLSL program: vertex and fragment sources, compiled and linked at the first use.
/// A program that failed to compile or link is not retried until a source or the renderer changes.
class Shader : public RefCountable
{
public:
    Shader();
    Shader(const Shader& other);
    Shader& operator=(const Shader& other);
    ~Shader() override;

    /// Frees the program and uses the given renderer (GLHost::instance() when null).
    void setRenderer(GLHost* renderer);
    GLHost* renderer() const { return m_renderer; }

    void setVertexProgram(const String& text);
    void setFragmentProgram(const String& text);
    void clearVertexProgram() { m_vertex_program.clear(); }
    void clearFragmentProgram() { m_fragment_program.clear(); }
    const Maybe<String>& vertexProgram() const { return m_vertex_program; }
    const Maybe<String>& fragmentProgram() const { return m_fragment_program; }
    /// Reads the whole file; false (nothing changed) when it cannot be read.
    bool loadVertexProgramFromFile(const String& path);
    bool loadFragmentProgramFromFile(const String& path);

    /// Compiles and links when not on the GPU and no earlier attempt with these sources failed.
    void tryUpload();
    /// Puts the program in use (uploading it first); a failed program leaves no program in use.
    void use();
    /// No program in use.
    void disable();
    /// Deletes the program on the GPU.
    void tryDestroy();
    void tryDestroy() const { const_cast<Shader*>(this)->tryDestroy(); }

    bool isOnGPU() const { return m_is_on_gpu; }
    /// True when the last upload attempt failed (logged once).
    bool uploadFailed() const { return m_upload_failed; }
    unsigned int shaderId() const { return m_program; }
    os::ExtensionFunctions* f() const { return m_extension_functions; }
    /// Logs a pending GL error as "label: text" at WARNING.
    void tryLogGlError(const char* label);
    /// Compiles one shader object; 0 (logged) on failure.
    unsigned int tryCompileShader(unsigned int type, const String& source) const;
    /// Attribute locations bound before linking (the texture coordinate is bound to 1).
    void setAttributeLocation(const String& name, unsigned int location);

    int getUniformLocation(const String& name);
    unsigned int getUniformBlockIndex(const String& name);
    void uniformBlockBinding(unsigned int block_index, unsigned int binding_point);

    void setUniform(int location, float v0);
    void setUniform(int location, float v0, float v1);
    void setUniform(int location, float v0, float v1, float v2);
    void setUniform(int location, float v0, float v1, float v2, float v3);
    void setUniform(int location, int v0);
    void setUniform(int location, int v0, int v1);
    void setUniform(int location, int v0, int v1, int v2);
    void setUniform(int location, int v0, int v1, int v2, int v3);
    void setUniform(int location, unsigned int v0);
    void setUniform(int location, unsigned int v0, unsigned int v1);
    void setUniform(int location, unsigned int v0, unsigned int v1, unsigned int v2);
    void setUniform(int location, unsigned int v0, unsigned int v1, unsigned int v2, unsigned int v3);
    void setUniform1(int location, int count, const float* v);
    void setUniform2(int location, int count, const float* v);
    void setUniform3(int location, int count, const float* v);
    void setUniform4(int location, int count, const float* v);
    void setUniform1(int location, int count, const int* v);
    void setUniform2(int location, int count, const int* v);
    void setUniform3(int location, int count, const int* v);
    void setUniform4(int location, int count, const int* v);
    void setUniform1(int location, int count, const unsigned int* v);
    void setUniform2(int location, int count, const unsigned int* v);
    void setUniform3(int location, int count, const unsigned int* v);
    void setUniform4(int location, int count, const unsigned int* v);
    void setUniformMatrix2(int location, int count, bool transpose, const float* v);
    void setUniformMatrix3(int location, int count, bool transpose, const float* v);
    void setUniformMatrix4(int location, int count, bool transpose, const float* v);
    void setUniformMatrix2x3(int location, int count, bool transpose, const float* v);
    void setUniformMatrix3x2(int location, int count, bool transpose, const float* v);
    void setUniformMatrix2x4(int location, int count, bool transpose, const float* v);
    void setUniformMatrix4x2(int location, int count, bool transpose, const float* v);
    void setUniformMatrix3x4(int location, int count, bool transpose, const float* v);
    void setUniformMatrix4x3(int location, int count, bool transpose, const float* v);

    void setUniformVariable(const String& name, float v0) { invoke(&os::ExtensionFunctions::glUniform1f, name, v0); }
    void setUniformVariable(const String& name, float v0, float v1)
    {
        invoke(&os::ExtensionFunctions::glUniform2f, name, v0, v1);
    }
    void setUniformVariable(const String& name, float v0, float v1, float v2)
    {
        invoke(&os::ExtensionFunctions::glUniform3f, name, v0, v1, v2);
    }
    void setUniformVariable(const String& name, float v0, float v1, float v2, float v3)
    {
        invoke(&os::ExtensionFunctions::glUniform4f, name, v0, v1, v2, v3);
    }
    void setUniformVariable(const String& name, int v0) { invoke(&os::ExtensionFunctions::glUniform1i, name, v0); }
    void setUniformVariable(const String& name, int v0, int v1)
    {
        invoke(&os::ExtensionFunctions::glUniform2i, name, v0, v1);
    }
    void setUniformVariable(const String& name, int v0, int v1, int v2)
    {
        invoke(&os::ExtensionFunctions::glUniform3i, name, v0, v1, v2);
    }
    void setUniformVariable(const String& name, int v0, int v1, int v2, int v3)
    {
        invoke(&os::ExtensionFunctions::glUniform4i, name, v0, v1, v2, v3);
    }
    void setUniformVariable(const String& name, unsigned int v0)
    {
        invoke(&os::ExtensionFunctions::glUniform1ui, name, v0);
    }
    void setUniformVariable(const String& name, unsigned int v0, unsigned int v1)
    {
        invoke(&os::ExtensionFunctions::glUniform2ui, name, v0, v1);
    }
    void setUniformVariable(const String& name, unsigned int v0, unsigned int v1, unsigned int v2)
    {
        invoke(&os::ExtensionFunctions::glUniform3ui, name, v0, v1, v2);
    }
    void setUniformVariable(const String& name, unsigned int v0, unsigned int v1, unsigned int v2, unsigned int v3)
    {
        invoke(&os::ExtensionFunctions::glUniform4ui, name, v0, v1, v2, v3);
    }

    /// Looks the uniform up by name and calls the setter on it; the program must be in use.
    template <typename Method, typename... Args>
    void invoke(Method method, const String& name, Args... args)
    {
        try {
            tryUpload();
            if (!m_is_on_gpu) {
                // The failed upload was logged once; never write into another program.
                return;
            }
            const int location = m_extension_functions->glGetUniformLocation(m_program, name.c_str());
            if (location == -1) {
                log(GLHost::LogWarning, "Uniform variable with name\"" + name + "\" is not found in shader program",
                    __LINE__);
            } else {
                (m_extension_functions->*method)(location, args...);
            }
        } catch (const std::logic_error& e) {
            log(GLHost::LogFatal, e.what(), __LINE__);
        }
    }

private:
    void log(int priority, const String& text, int line) const;
    void setRendererFields(GLHost* renderer);
    bool canSet(int location) const { return m_is_on_gpu && location != -1; }

    bool m_is_on_gpu = false;
    bool m_upload_failed = false;
    unsigned int m_program = 0;
    Maybe<String> m_vertex_program;
    Maybe<String> m_fragment_program;
    GLHost* m_renderer = nullptr;
    os::ExtensionFunctions* m_extension_functions = nullptr;
    Vector<Pair<String, unsigned int>> m_attribute_locations;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::Shader", false, lyr::Shader);
