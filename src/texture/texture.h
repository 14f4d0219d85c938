#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "gl/bindable.h"
#include "imageformats/pixels.h"
#include "pipeline/step.h"
#include "resource/resource.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tar7z
{
class Entry;
}

namespace lyr
{

class Renderer;

namespace imageformats
{
class Loader;
}

/// An image kept in memory as a block of pixels (top row first, no row padding) that becomes an
/// OpenGL texture on its first bind. Loading may run on any thread; every GL call (upload, bind,
/// unload, setRepeat) must run on the rendering thread. The texture has no lock of its own.
class Texture : public resource::Resource, public Bindable, public imageformats::PixelTarget
{
public:
    // The pixel blocks of the image loaders.
    using Buffer = imageformats::Buffer;
    using DefaultBuffer = imageformats::DefaultBuffer;
    using PointerBuffer = imageformats::PointerBuffer;
    using Tar7zArchiveBuffer = imageformats::Tar7zArchiveBuffer;

    /// The built-in 64 x 64 picture.
    class DefaultImageBuffer : public Buffer
    {
    public:
        const unsigned char* buffer() const override;
        std::size_t size() const override;
    };

    Texture();
    /// Deletes the GL texture: at once on the rendering thread, through a pipeline task on another
    /// thread while the renderer runs.
    ~Texture() override;

    LYR_CLASS_METADATA("lyr::Texture", lyr::resource::Resource)

    /// Loading as a resource-list entry: a file path (retried next to the executable when relative) or an
    /// archive entry, then the options "transparent" and "no-mipmaps".
    bool load(resource::ResourceFile& file, Renderer* renderer, const picojson::value& options) override;
    /// Loads an image file with the loader for its extension; false when none fits or the data is bad.
    bool load(const String& path, Renderer* renderer = nullptr);
    bool load(const std::wstring& path, Renderer* renderer = nullptr);
    bool load(tar7z::Entry* entry, Renderer* renderer = nullptr);
    /// The built-in 64 x 64 picture.
    void loadDefaultTexture();

    /// Colour keys: the opacity of matching pixels becomes 255 - a. Only 32-bit RGBA pixels have an
    /// alpha byte; other pixel formats are left alone.
    void setAlpha(uint8_t a);
    void setAlpha(uint8_t a, const Color& color);
    void setAlpha(uint8_t a, const Color& color, const Rect2D& area);

    /// Creates the GL texture from the pixels; false (logged) when there are none or the GL refuses them.
    bool upload();
    void bind() override;
    void unload();
    void unloadFromGPU() override;
    void setRepeat(bool repeatS, bool repeatT);
    /// Pads the pixels to a square power-of-two image, the picture in the top-left corner.
    void convertToPOTTexture();

    /// The renderer the texture was loaded for; null once it is destroyed (the texture does not hold it).
    Renderer* renderer() const { return m_renderer.get(); }
    bool supportsLoadingFromTar7z() const override { return true; }
    bool isOnGPU() const { return m_is_on_gpu; }
    /// The GLU text of the current GL error, or null.
    static const char* getGLError();

    /// Replaces the pixels (the old buffer is destroyed) and the size, depth and format.
    void setPixels(Buffer* buffer, uint32_t width, uint32_t height, uint8_t bpp, uint32_t format) override
    {
        delete m_buffer;
        m_buffer = buffer;
        m_width = width;
        m_height = height;
        m_bpp = bpp;
        m_format = format;
    }
    /// Bytes the pixels need: width x height x bpp / 8.
    uint64_t pixelBytes() const { return uint64_t(m_width) * m_height * m_bpp / 8; }

    // Written directly by the image loaders, the fonts and the atlas files.
    bool m_build_mipmaps = true;
    Buffer* m_buffer;
    uint8_t m_bpp = 32;
    uint32_t m_format = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;

protected:
    // The pixels as a block the texture may change (an archive or built-in block is copied first);
    // null when there are fewer pixels than the size says.
    unsigned char* writablePixels();
    void logGLError(const char* call);

    uint32_t m_id = 0;
    bool m_is_on_gpu = false;
    bool m_reported_missing_pixels = false;
    WatchedPtr<Renderer> m_renderer;
};

/// What a texture asks of its renderer beyond lyr::Renderer's own interface. The renderer area
/// installs its answers (its loader registry and its OpenGL information); until then the built-in
/// loader table and the driver of the current context answer. Tests install their own.
struct TextureHooks
{
    /// The loader registered under an upper-case extension, or null.
    imageformats::Loader* (*loader)(Renderer* renderer, const String& extension) = nullptr;
    /// The driver's (major, minor) version.
    Pair<int, int> (*glVersion)(Renderer* renderer) = nullptr;
    /// Whether the driver lists an extension.
    bool (*supportsExtension)(Renderer* renderer, const String& name) = nullptr;
};

/// Replaces the hooks (null members fall back to the defaults); safe from any thread.
void setTextureHooks(const TextureHooks& hooks);
TextureHooks textureHooks();

/// Registers "lyr::Texture" with the resource factories and makes the built-in image loaders every renderer's
/// default loaders (atlas files: lyr::resource::registerTextureAtlasFileType).
void registerTextureResourceTypes();

namespace util
{

/// The 64 x 64 picture of 32-bit pixels behind Texture::DefaultImageBuffer.
struct DefaultImage
{
    static const unsigned char* const Data;
    static constexpr std::size_t Count = 16384;
};

/// A one-shot pipeline task that deletes GL texture names on the rendering thread.
class DeleteTextureTask : public pipeline::AbstractTask
{
public:
    explicit DeleteTextureTask(unsigned int id);
    explicit DeleteTextureTask(const Vector<unsigned int>& ids);
    void _process() override;
    const Vector<unsigned int>& ids() const { return m_ids; }

private:
    Vector<unsigned int> m_ids;
};

} // namespace util

} // namespace lyr

LYR_DB_TYPENAME("lyr::Texture", true, lyr::Texture);
