#pragma once

namespace lyr
{
class GLHost;

namespace os
{
class ExtensionFunctions;

/// A uniform buffer of a fixed size, created on the GPU at its first write (camera blocks: 128 bytes).
class UBO
{
public:
    UBO(lyr::GLHost* renderer, unsigned int size);
    /// The copy has no GL buffer of its own: no two objects ever own one buffer.
    UBO(const UBO& other);
    UBO& operator=(const UBO& other);
    ~UBO();

    unsigned int id() const { return m_id; }
    unsigned int size() const { return m_size; }
    void setUserData(void* data) { m_user_data = data; }
    void* userData() const { return m_user_data; }

    /// Creates the GL buffer (does nothing when it exists).
    void tryLoadToGPU();
    /// Writes size bytes at offset, creating the buffer first when needed.
    void setSubData(int offset, int size, const void* data);
    /// Binds the whole buffer to a uniform binding point.
    void bind(int offset, unsigned int binding_point);
    /// Deletes the GL buffer; the next write makes a new one.
    void tryUnload();
    /// Logs a pending GL error as "label: text" at WARNING.
    void tryLogGlError(const char* label);

private:
    lyr::GLHost* m_renderer;
    unsigned int m_id = static_cast<unsigned int>(-1);
    unsigned int m_size;
    ExtensionFunctions* m_extension_functions;
    void* m_user_data = nullptr;
};

} // namespace os
} // namespace lyr
