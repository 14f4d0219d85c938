/*
 * Carries an image from a file or an archive entry to an OpenGL texture. Loading picks an image
 * loader by the upper-case extension, and the loader fills in the pixels, size, depth and format;
 * the first bind then uploads them. Alpha keys and padding change the memory copy only, so they
 * show up in the next upload, not in a texture that is already on the GPU. Replaceable hooks, kept
 * behind one mutex, decide which loader and which driver answers are used.
 */
#include "texture/texture.h"

#include "db/jsonreaders.h"
#include "gl/glhost.h"
#include "gl/opengl.h"
#include "imageformats/loader.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/regularfile.h"
#include "os/sdl/glcontextimpl.h"
#include "pipeline/pipeline.h"
#include "render/glcontext.h"
#include "render/renderer.h"
#include "resource/paths.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "tar7z/tar7z.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace lyr
{

namespace
{

// Function-local statics are built on first use, so the hooks can be set or read even while other
// static objects are being initialised.
std::mutex& hooksLock()
{
    static std::mutex lock;
    return lock;
}

TextureHooks& hooksStore()
{
    static TextureHooks hooks;
    return hooks;
}

imageformats::Loader* loaderFor(Renderer* renderer, const String& extension)
{
    // Works on a copy taken under the lock, so the hook runs with the mutex released and may
    // itself set or read the hooks. An installed loader hook has the last word: when it returns
    // null, neither the registry nor the built-in table is asked.
    const TextureHooks hooks = textureHooks();
    if (hooks.loader)
        return hooks.loader(renderer, extension);
    // The renderer's registry first, so that a loader set there replaces the built-in one.
    if (renderer != nullptr) {
        if (imageformats::Loader* loader = renderer->textureLoader(extension))
            return loader;
    }
    return imageformats::builtinLoader(extension);
}

OpenGL* driverInfo()
{
    return GLHost::instance()->openGLInfo();
}

Pair<int, int> glVersionOf(Renderer* renderer)
{
    const TextureHooks hooks = textureHooks();
    return hooks.glVersion ? hooks.glVersion(renderer) : driverInfo()->version();
}

bool extensionSupported(Renderer* renderer, const String& name)
{
    const TextureHooks hooks = textureHooks();
    return hooks.supportsExtension ? hooks.supportsExtension(renderer, name) : driverInfo()->supportsExtension(name);
}

bool isPowerOfTwo(uint32_t v)
{
    // v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would
    // pass that test too, so it is excluded first.
    return v != 0 && (v & (v - 1)) == 0;
}

String upperExtension(const String& name)
{
    String extension = name.getExtension();
    // The cast matters: toupper is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

void logWith(Renderer* renderer, const String& text, int line)
{
    // A null renderer, or one without a log, falls back to the shared log; with neither, the
    // message is dropped.
    log::Log* log = renderer && renderer->log() ? renderer->log() : log::Log::ref();
    if (log)
        log->lyrixInternal(text.c_str(), __FILE__, line);
}

// Reads the pending GL error after a call and logs its text; true when there was one.
bool checkGLError(Renderer* renderer, int line)
{
    // Reading the error also clears it. An error left by an earlier unchecked GL call would be
    // reported under this line, which is why the calls in upload are checked one by one.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return false;
    const GLubyte* text = gluErrorString(code);
    logWith(renderer, text ? String(reinterpret_cast<const char*>(text)) : String("unknown OpenGL error"), line);
    return true;
}

} // namespace

void setTextureHooks(const TextureHooks& hooks)
{
    std::lock_guard<std::mutex> guard(hooksLock());
    hooksStore() = hooks;
}

TextureHooks textureHooks()
{
    std::lock_guard<std::mutex> guard(hooksLock());
    return hooksStore();
}

const unsigned char* Texture::DefaultImageBuffer::buffer() const
{
    return util::DefaultImage::Data;
}

std::size_t Texture::DefaultImageBuffer::size() const
{
    return util::DefaultImage::Count;
}

Texture::Texture() : m_buffer(new DefaultBuffer())
{
}

Texture::~Texture()
{
    // The watched pointer is null once the renderer is gone; then no GL call is made and only the
    // pixel buffer is released.
    Renderer* const renderer = m_renderer.get();
    if (renderer != nullptr && m_is_on_gpu && renderer->context() != nullptr && renderer->context()->valid())
    {
        if (renderer->isOwnThread())
        {
            unload();
        }
        else if (renderer->running() && renderer->pipeline() != nullptr)
        {
            try
            {
                // The task gets the texture name by value, so it can run after this object has
                // been destroyed.
                renderer->pipeline()->append(new util::DeleteTextureTask(m_id));
            }
            catch (...)
            {
                // A destructor must not throw; the name then stays with the driver until the context goes.
            }
        }
    }
    delete m_buffer;
}

bool Texture::load(resource::ResourceFile& file, Renderer* renderer, const picojson::value& options)
{
    const resource::ResourceFileIdentifier& rfi = file.rfi();
    if (!rfi.valid)
        return false;
    // Type 0 is a plain file path; other types name an entry inside an archive.
    if (rfi.type == 0)
    {
        if (!load(rfi.path, renderer))
        {
            // The second try needs a relative path and a renderer, since the renderer supplies the
            // executable's folder.
            if (util::isAbsolutePath(rfi.path) || renderer == nullptr)
                return false;
            if (!load(util::concatPaths(renderer->executablePath(), rfi.path), renderer))
                return false;
        }
    }
    else
    {
        bool force = false;
        if (options.is<picojson::object>())
        {
            const picojson::object& o = options.get<picojson::object>();
            auto it = o.find("force_archive_reload");
            // Only a JSON boolean counts; a string such as "true" is ignored and leaves the reload
            // off.
            if (it != o.end() && it->second.is<bool>())
                force = it->second.get<bool>();
        }
        if (file.tree() == nullptr)
            return false;
        tar7z::Entry* entry = file.tree()->archiveEntry(rfi.archive, rfi.path, force);
        if (entry == nullptr || !load(entry, renderer))
            return false;
    }

    if (options.is<picojson::object>())
    {
        const picojson::object& o = options.get<picojson::object>();
        auto transparent = o.find("transparent");
        if (transparent != o.end())
        {
            const Maybe<Color> color = picojson::ValueToType<Color>::get(transparent->second);
            // Passing 255 makes the matching pixels fully transparent (255 - 255 = 0). A value
            // that is no colour is skipped and the load still succeeds.
            if (color.exists())
                setAlpha(255, color.value());
        }
        auto noMipmaps = o.find("no-mipmaps");
        if (noMipmaps != o.end())
        {
            const Maybe<bool> flag = picojson::ValueToType<bool>::get(noMipmaps->second);
            // Setting this after the pixels are loaded is early enough, because the flag is not
            // read until upload.
            if (flag.exists())
                m_build_mipmaps = !flag.value();
        }
    }
    return true;
}

bool Texture::load(const String& path, Renderer* renderer)
{
    // The renderer is remembered before anything can fail: loader lookup, upload and destruction
    // all go through it. Without an argument the default renderer is taken.
    m_renderer = WatchedPtr<Renderer>::registered(renderer ? renderer : Renderer::ref());
    imageformats::Loader* loader = loaderFor(m_renderer.get(), upperExtension(path));
    if (loader == nullptr)
        return false;
    // Only a regular file: a FIFO in an image's place would keep the loading thread waiting.
    const int fd = os::open_regular_file(resource::paths::dataPath(path));
    if (fd < 0)
        return false;
    // On success the stream takes over the descriptor and fclose closes both. On failure the
    // descriptor still belongs to this method and has to be closed here.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
    {
        ::close(fd);
        return false;
    }
    const bool loaded = loader->load(file, this);
    std::fclose(file);
    return loaded;
}

bool Texture::load(const std::wstring& path, Renderer* renderer)
{
    // Wide paths are converted with the runtime's multibyte conversion, as the engine's C locale gives it.
    std::string converted(path.size() * 4 + 2, '\0');
    // Four bytes are reserved per wide character, plus two: a path of 10 characters gets 42 bytes,
    // of which 41 may be written. A character that cannot be converted yields size_t(-1), and the
    // load fails.
    const std::size_t n = std::wcstombs(converted.data(), path.c_str(), converted.size() - 1);
    if (n == std::size_t(-1))
        return false;
    converted.resize(n);
    return load(String(converted), renderer);
}

bool Texture::load(tar7z::Entry* entry, Renderer* renderer)
{
    m_renderer = WatchedPtr<Renderer>::registered(renderer ? renderer : Renderer::ref());
    if (entry == nullptr)
        return false;
    imageformats::Loader* loader = loaderFor(m_renderer.get(), upperExtension(String(entry->name)));
    return loader != nullptr && loader->load(entry, this);
}

void Texture::loadDefaultTexture()
{
    // 64 x 64 pixels of 4 bytes make 16384 bytes, exactly the size the buffer reports, so the size
    // checks in upload and writablePixels pass.
    setPixels(new DefaultImageBuffer(), 64, 64, 32, 0);
}

unsigned char* Texture::writablePixels()
{
    const uint64_t needed = pixelBytes();
    if (m_buffer == nullptr || m_buffer->buffer() == nullptr || m_buffer->size() < needed)
        return nullptr;
    if (!m_buffer->writable())
    {
        // Archive bytes and the built-in picture are shared: change a copy.
        std::vector<unsigned char> copy(m_buffer->buffer(), m_buffer->buffer() + needed);
        // The old block is the source of the copy, so it may go only after the copy is made.
        // Pointers obtained earlier from the old buffer are invalid from here on.
        delete m_buffer;
        m_buffer = new DefaultBuffer(std::move(copy));
    }
    return m_buffer->writableBuffer();
}

void Texture::setAlpha(uint8_t a)
{
    if (m_bpp != 32)
        return;
    unsigned char* pixels = writablePixels();
    if (pixels == nullptr)
        return;
    const uint64_t bytes = pixelBytes();
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3. An argument of 0 gives
    // opaque pixels (255), 255 gives invisible ones (0).
    for (uint64_t i = 3; i < bytes; i += 4)
        pixels[i] = uint8_t(255 - a);
}

void Texture::setAlpha(uint8_t a, const Color& color)
{
    if (m_bpp != 32)
        return;
    unsigned char* pixels = writablePixels();
    if (pixels == nullptr)
        return;
    const uint64_t bytes = pixelBytes();
    for (uint64_t i = 0; i + 4 <= bytes; i += 4)
    {
        // The match is exact on red, green and blue, and the pixel's present alpha plays no part,
        // so repeating the same key changes nothing more.
        if (pixels[i] == color.r() && pixels[i + 1] == color.g() && pixels[i + 2] == color.b())
            pixels[i + 3] = uint8_t(255 - a);
    }
}

void Texture::setAlpha(uint8_t a, const Color& color, const Rect2D& area)
{
    if (m_bpp != 32 || m_width == 0 || m_height == 0)
        return;
    unsigned char* pixels = writablePixels();
    if (pixels == nullptr)
        return;
    // Turns a coordinate into a valid pixel index. The negated test sends NaN to 0 along with
    // negative values, and the upper limit is applied before the cast, so huge values never reach
    // it. With a size of 64, 10.9 becomes 10 and 70 becomes 63. The size must not be 0, which the
    // check at the top ensures.
    auto clampTo = [](double v, uint32_t size) {
        if (!(v > 0))
            return int64_t(0);
        const double t = std::trunc(v);
        return t >= double(size - 1) ? int64_t(size - 1) : int64_t(t);
    };
    // Corners 0 and 2 are taken as opposite ones. The loops sort them, so a mirrored rectangle
    // works too, and both ends are included: 0 to 7 covers eight columns.
    const int64_t x0 = clampTo(area[0].x(), m_width), x2 = clampTo(area[2].x(), m_width);
    const int64_t y0 = clampTo(area[0].y(), m_height), y2 = clampTo(area[2].y(), m_height);
    for (int64_t y = std::min(y0, y2); y <= std::max(y0, y2); ++y)
    {
        for (int64_t x = std::min(x0, x2); x <= std::max(x0, x2); ++x)
        {
            unsigned char* p = pixels + (uint64_t(y) * m_width + uint64_t(x)) * 4;
            if (p[0] == color.r() && p[1] == color.g() && p[2] == color.b())
                p[3] = uint8_t(255 - a);
        }
    }
}

void Texture::convertToPOTTexture()
{
    const uint64_t needed = pixelBytes();
    if (m_buffer == nullptr || m_buffer->buffer() == nullptr || m_buffer->size() < needed)
        return;
    // The loaders refuse larger sides; a texture made in code that is larger is left as it is.
    if (std::max(m_width, m_height) > imageformats::MaxImageSide)
        return;
    uint32_t side = 1;
    // Finds the smallest power of two that holds the longer side: 100 x 30 becomes 128 x 128. The
    // limit above also keeps this loop finite, since a side beyond 2^31 would shift the value to
    // 0.
    while (side < std::max(m_width, m_height))
        side <<= 1;
    const std::size_t bytesPerPixel = m_bpp / 8;
    auto* padded = new DefaultBuffer(std::size_t(side) * side * bytesPerPixel, 0);
    const std::size_t rowBytes = std::size_t(m_width) * bytesPerPixel;
    const unsigned char* src = m_buffer->buffer();
    unsigned char* dst = padded->data().data();
    // Rows are copied singly because the two images differ in row length: at 100 pixels wide and
    // 32 bits, 400 bytes are copied to every 512th byte. The rest stays zero.
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(dst + std::size_t(y) * side * bytesPerPixel, src + std::size_t(y) * rowBytes, rowBytes);
    // This deletes the buffer that src points into, so it must follow the copying. Width and
    // height now describe the padded image.
    setPixels(padded, side, side, m_bpp, m_format);
}

bool Texture::upload()
{
    Renderer* const renderer = m_renderer.get();
    if (renderer == nullptr || m_width == 0 || m_height == 0)
        return false;
    if (m_buffer == nullptr || m_buffer->buffer() == nullptr || m_buffer->size() < pixelBytes())
    {
        // The memory copy was freed after an earlier upload (or never filled): nothing to send.
        if (!m_reported_missing_pixels)
            logWith(renderer, "Texture " + m_name + ": no pixels to upload", __LINE__);
        // bind tries the upload again on each call, so without this flag the same message would be
        // logged every time. A successful upload resets it.
        m_reported_missing_pixels = true;
        return false;
    }

    GLenum type = GL_UNSIGNED_BYTE;
    GLint components = m_bpp == 24 ? 3 : 4;
    GLenum format = m_bpp == 24 ? GL_RGB : GL_RGBA;
    // Format 0 leaves the choice to the depth made above; values 1 to 3 select packed pixel types
    // and override it.
    switch (m_format)
    {
    case 1:
        type = GL_UNSIGNED_SHORT_5_6_5;
        components = 3;
        format = GL_RGB;
        break;
    case 2:
        type = GL_UNSIGNED_SHORT_4_4_4_4;
        components = 4;
        format = GL_RGBA;
        break;
    case 3:
        type = GL_UNSIGNED_BYTE_3_3_2;
        components = 3;
        format = GL_RGB;
        break;
    default:
        break;
    }

    // Images that are not square powers of two, 128 x 64 included, keep their shape only if the
    // driver lists both extensions.
    if (m_width != m_height || !isPowerOfTwo(m_width) || !isPowerOfTwo(m_height))
    {
        if (!extensionSupported(renderer, "GL_ARB_texture_rectangle") ||
            !extensionSupported(renderer, "GL_ARB_texture_non_power_of_two"))
            convertToPOTTexture();
    }

    glGenTextures(1, &m_id);
    checkGLError(renderer, __LINE__);
    glBindTexture(GL_TEXTURE_2D, m_id);
    checkGLError(renderer, __LINE__);
    // Rows are stored without padding. With the GL default of 4, a 24-bit row of 5 pixels would be
    // read as 16 bytes instead of 15 and the picture would be skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    checkGLError(renderer, __LINE__);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    checkGLError(renderer, __LINE__);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    checkGLError(renderer, __LINE__);
    if (!m_build_mipmaps)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        checkGLError(renderer, __LINE__);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        checkGLError(renderer, __LINE__);
    }
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    checkGLError(renderer, __LINE__);
    // A mipmap filter on a texture without mip levels makes it incomplete, so the filter has to
    // follow the flag.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_build_mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    checkGLError(renderer, __LINE__);

    const Pair<int, int> version = glVersionOf(renderer);
    const int major = version.first;
    const int minor = version.second;
    // Fetched only now because the padding above may have replaced the buffer.
    const void* pixels = m_buffer->buffer();
    bool failed = false;
    // Three ways to get mipmaps: from 3.0 on they are generated after the image is set, up to 1.3
    // GLU builds and uploads them, and from 1.4 to 2.x the driver does it by a texture parameter.
    if (major >= 3)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(m_width), GLsizei(m_height), 0, format, type, pixels);
        failed = checkGLError(renderer, __LINE__);
        if (!failed && m_build_mipmaps)
            os::generateMipMaps30(renderer, GL_TEXTURE_2D);
    }
    else if (major == 1 && minor <= 3)
    {
        const GLint result =
            gluBuild2DMipmaps(GL_TEXTURE_2D, components, GLint(m_width), GLint(m_height), format, type, pixels);
        // GLU reports failure through its return value, with 0 for success, so checking the GL
        // error alone would not do here.
        if (result != 0)
        {
            const GLubyte* text = gluErrorString(GLenum(result));
            logWith(renderer, text ? String(reinterpret_cast<const char*>(text)) : String("gluBuild2DMipmaps failed"),
                    __LINE__);
            failed = true;
        }
    }
    else
    {
        // Has to be set before the image is specified, because it is the upload of level 0 that
        // triggers the generation.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, m_build_mipmaps ? 1 : 0);
        checkGLError(renderer, __LINE__);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), GLsizei(m_width), GLsizei(m_height), 0, format, type, pixels);
        failed = checkGLError(renderer, __LINE__);
    }

    if (failed)
    {
        // Only a texture whose image reached the GL counts as uploaded.
        glDeleteTextures(1, &m_id);
        // Discards an error the deletion may have raised, so that it is not blamed on a later
        // call.
        glGetError();
        m_id = 0;
        return false;
    }
    m_is_on_gpu = true;
    m_reported_missing_pixels = false;
    // Once freed, the pixels cannot be sent again: after an unload the texture has to be loaded
    // anew before bind can restore it.
    if (renderer->shouldFreeTextureBuffersAfterUpload())
        m_buffer->free();
    return true;
}

void Texture::bind()
{
    if (!m_is_on_gpu)
        upload();
    // If the upload failed, texture 0 is bound, so drawing does not go on with whichever texture
    // was bound before.
    glBindTexture(GL_TEXTURE_2D, m_is_on_gpu ? m_id : 0);
    checkGLError(nullptr, __LINE__);
}

void Texture::unload()
{
    if (m_is_on_gpu)
    {
        glDeleteTextures(1, &m_id);
        checkGLError(nullptr, __LINE__);
    }
    // This flag, not the id, tells whether a GL texture exists. The pixel buffer is left alone, so
    // the next bind uploads again if it still holds data.
    m_is_on_gpu = false;
}

void Texture::unloadFromGPU()
{
    unload();
}

void Texture::setRepeat(bool repeatS, bool repeatT)
{
    Renderer* const renderer = m_renderer.get();
    if (renderer == nullptr)
        return;
    // The wrap parameters apply to the bound texture, so it is bound, and if need be uploaded,
    // first. Each upload sets clamping again, so the repeat mode must be set again after an
    // unload.
    bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatS ? GL_REPEAT : GL_CLAMP);
    checkGLError(renderer, __LINE__);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeatT ? GL_REPEAT : GL_CLAMP);
    checkGLError(renderer, __LINE__);
}

const char* Texture::getGLError()
{
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return nullptr;
    return reinterpret_cast<const char*>(gluErrorString(code));
}

namespace util
{

DeleteTextureTask::DeleteTextureTask(unsigned int id)
{
    m_ids.push_back(id);
}

DeleteTextureTask::DeleteTextureTask(const Vector<unsigned int>& ids) : m_ids(ids)
{
}

void DeleteTextureTask::_process()
{
    if (!m_ids.empty())
        glDeleteTextures(GLsizei(m_ids.size()), m_ids.data());
}

} // namespace util

} // namespace lyr
