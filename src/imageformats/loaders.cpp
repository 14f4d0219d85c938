/*
 * Connects the decoders to pixel targets, for both open files and archive entries. BMP and TGA
 * data is wrapped in a stream buffer and goes through one decoding path, while PNG and raw pixel
 * storage call their own decoders for each source. Each load decodes and checks everything before
 * it calls setPixels, so a failed load leaves the target as it was. The rest maps extension names
 * to loader objects and keeps one shared table of them.
 */
#include "imageformats/loader.h"

#include "core/hash.h"
#include "io/streambufs.h"
#include "tar7z/tar7z.h"

namespace lyr::imageformats
{

namespace
{

// The entry's bytes when they lie inside its archive; false otherwise.
bool entryBytes(const tar7z::Entry* entry, const char*& begin, std::size_t& size)
{
    if (entry == nullptr || entry->archive == nullptr || entry->size < 0)
        return false;
    const std::size_t total = entry->archive->size();
    // The offset is checked first so that the subtraction cannot wrap. With a 100-byte archive and
    // offset 90, a size of 20 is refused because only 10 bytes remain.
    if (entry->offset > total || uint64_t(entry->size) > total - entry->offset)
        return false;
    begin = entry->archive->data() + entry->offset;
    size = std::size_t(entry->size);
    return true;
}

void install(PixelTarget* target, DecodedImage& image)
{
    // The vector is moved, not copied, and the target takes over the new buffer, so nothing here
    // deletes it.
    target->setPixels(new DefaultBuffer(std::move(image.pixels)), image.width, image.height,
                       image.bpp, image.format);
}

bool decodeInto(bool (*decode)(std::streambuf*, DecodedImage&), std::streambuf* in, PixelTarget* target)
{
    if (in == nullptr || target == nullptr)
        return false;
    // Decoding goes into a local image, which is simply dropped on failure.
    DecodedImage image;
    if (!decode(in, image))
        return false;
    install(target, image);
    return true;
}

// Hands a loader the file through a small buffered stream.
template <class Load>
bool fromFile(std::FILE* file, PixelTarget* target, Load load)
{
    if (file == nullptr || target == nullptr)
        return false;
    lyr::util::FileIStreamBuf buf(file, 256, 8);
    return load(&buf);
}

// Hands a loader the entry's bytes in place, without a copy.
template <class Load>
bool fromEntry(const tar7z::Entry* entry, PixelTarget* target, Load load)
{
    const char* begin = nullptr;
    std::size_t size = 0;
    if (target == nullptr || !entryBytes(entry, begin, size))
        return false;
    // The stream only borrows the archive's bytes, so it must not be used after load returns.
    lyr::util::CharArrayIBuf buf(begin, begin + size);
    return load(&buf);
}

void installPNG(PixelTarget* target, const PNGImage& image)
{
    // stb_image allocates with malloc here, which matches the free in PointerBuffer. Once handed
    // over, the block must not go to freePNG as well.
    target->setPixels(new PointerBuffer(image.pixels, std::size_t(image.width) * image.height * 4),
                       image.width, image.height, 32, 0);
}

} // namespace

// The default for loaders that cannot read archives; the built-in formats override it.
bool Loader::load(tar7z::Entry*, PixelTarget*)
{
    return false;
}

Loader::~Loader() = default;

bool BMPLoader::load(std::FILE* file, PixelTarget* target)
{
    // Calls the stream overload, which is virtual in this class, so a subclass that overrides it
    // changes both file and archive loading.
    return fromFile(file, target, [&](std::streambuf* in) { return load(in, target); });
}

bool BMPLoader::load(tar7z::Entry* entry, PixelTarget* target)
{
    return fromEntry(entry, target, [&](std::streambuf* in) { return load(in, target); });
}

bool BMPLoader::load(std::streambuf* in, PixelTarget* target)
{
    return decodeInto(&decodeBMP, in, target);
}

bool TGALoader::load(std::FILE* file, PixelTarget* target)
{
    return fromFile(file, target, [&](std::streambuf* in) { return load(in, target); });
}

bool TGALoader::load(tar7z::Entry* entry, PixelTarget* target)
{
    return fromEntry(entry, target, [&](std::streambuf* in) { return load(in, target); });
}

bool TGALoader::load(std::streambuf* in, PixelTarget* target) const
{
    return decodeInto(&decodeTGA, in, target);
}

bool PNGLoader::load(std::FILE* file, PixelTarget* target)
{
    if (file == nullptr || target == nullptr)
        return false;
    // PNGImage has no destructor: after a successful decode the pixels must reach installPNG or
    // they leak.
    PNGImage image;
    if (!decodePNG(file, image))
        return false;
    installPNG(target, image);
    return true;
}

bool PNGLoader::load(tar7z::Entry* entry, PixelTarget* target)
{
    const char* begin = nullptr;
    std::size_t size = 0;
    if (target == nullptr || !entryBytes(entry, begin, size))
        return false;
    // The decoder takes memory directly, so no stream is needed for an entry.
    PNGImage image;
    if (!decodePNG(reinterpret_cast<const unsigned char*>(begin), size, image))
        return false;
    installPNG(target, image);
    return true;
}

bool PixelStorageLoader::load(std::FILE* file, PixelTarget* target)
{
    if (file == nullptr || target == nullptr)
        return false;
    DecodedImage image;
    if (!decodePixelStorage(m_settings, file, image))
        return false;
    install(target, image);
    return true;
}

bool PixelStorageLoader::load(tar7z::Entry* entry, PixelTarget* target)
{
    const char* begin = nullptr;
    std::size_t size = 0;
    if (target == nullptr || !entryBytes(entry, begin, size))
        return false;
    // The extra byte is the side exponent. The length must be checked before parsing, which reads
    // all of these bytes.
    const std::size_t headerSize = std::size_t(m_settings.signatureLength) + 1;
    if (size < headerSize)
        return false;
    uint32_t side = 0;
    uint64_t pixelBytes = 0;
    if (!parsePixelStorageHeader(m_settings, reinterpret_cast<const unsigned char*>(begin), side, pixelBytes))
        return false;
    // Longer entries are accepted and the surplus ignored. An LR5G6B5 entry with exponent 3 needs
    // 8 header bytes and 8 x 8 x 2 = 128 pixel bytes, so at least 136.
    if (size - headerSize < pixelBytes)
        return false;
    // The buffer's offset counts from the start of the archive, not of the entry, hence the sum.
    target->setPixels(new Tar7zArchiveBuffer(entry->archive, entry->offset + headerSize,
                                                            std::size_t(pixelBytes)),
                       side, side, uint8_t(m_settings.bitsPerPixel), m_settings.format);
    return true;
}

const char* const* builtinLoaderNames()
{
    // The null at the end stops loops over the list, such as the one in builtinLoader.
    static const char* const names[] = {"BMP", "TGA", "PNG", "LRGBA", "LR5G6B5", "LR4G4B4A4", "LR3G3B2", nullptr};
    return names;
}

Loader* createBuiltinLoader(const lyr::String& extension)
{
    if (extension == "BMP")
        return new BMPLoader();
    if (extension == "TGA")
        return new TGALoader();
    if (extension == "PNG")
        return new PNGLoader();
    if (extension == "LRGBA")
        return new LRGBALoader();
    if (extension == "LR5G6B5")
        return new PixelStorageLoader(PixelStorageLoader::LR5G6B5Settings);
    if (extension == "LR4G4B4A4")
        return new PixelStorageLoader(PixelStorageLoader::LR4G4B4A4Settings);
    if (extension == "LR3G3B2")
        return new PixelStorageLoader(PixelStorageLoader::LR3G3B2Settings);
    return nullptr;
}

Loader* builtinLoader(const lyr::String& extension)
{
    // Built once, then only read: safe from every loading thread.
    static const lyr::PtrHash<lyr::String, Loader>* const table = [] {
        auto* t = new lyr::PtrHash<lyr::String, Loader>();
        // Each name listed needs a branch in createBuiltinLoader; without one, a null loader would
        // be put in the table.
        for (const char* const* name = builtinLoaderNames(); *name; ++name)
            t->insert(lyr::String(*name), createBuiltinLoader(lyr::String(*name)));
        return t;
    }();
    return (*table)[extension];
}

} // namespace lyr::imageformats
