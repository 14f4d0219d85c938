#pragma once

#include "core/lyrstring.h"
#include "db/dbtypename.h"
#include "imageformats/decoders.h"
#include "imageformats/pixels.h"

#include <cstdio>
#include <streambuf>

namespace tar7z
{
class Entry;
}

namespace lyr::imageformats
{

/// Decodes image data into a pixel target (a texture): its pixel buffer, width, height, bits per pixel and
/// format code. Textures ask for loaders; the loaders know nothing of textures.
/// Loaders keep no state between or during loads, so one object serves every loading thread at once.
class Loader
{
public:
    /// Reads from the FILE's current position and leaves it open; false for null arguments or bad data
    /// (the target is then unchanged).
    virtual bool load(std::FILE* file, PixelTarget* target) = 0;
    /// Reads an entry of a loaded archive; false here.
    virtual bool load(tar7z::Entry* entry, PixelTarget* target);
    virtual ~Loader();
};

/// 24/32-bit BMPs with the 40-byte header and bottom-up rows (see decodeBMP); top-down BMPs and the 12-byte header
/// are refused.
class BMPLoader : public Loader
{
public:
    bool load(std::FILE* file, PixelTarget* target) override;
    bool load(tar7z::Entry* entry, PixelTarget* target) override;
    virtual bool load(std::streambuf* in, PixelTarget* target);
};

class TGALoader : public Loader
{
public:
    bool load(std::FILE* file, PixelTarget* target) override;
    bool load(tar7z::Entry* entry, PixelTarget* target) override;
    bool load(std::streambuf* in, PixelTarget* target) const;
};

class PNGLoader : public Loader
{
public:
    bool load(std::FILE* file, PixelTarget* target) override;
    bool load(tar7z::Entry* entry, PixelTarget* target) override;
};

/// The raw pixel storage formats: a signature, a side exponent k and 2^k x 2^k pixels ready for upload.
class PixelStorageLoader : public Loader
{
public:
    using Settings = PixelStorageSettings;
    static constexpr Settings LRGBASettings = LRGBAStorage;
    static constexpr Settings LR5G6B5Settings = LR5G6B5Storage;
    static constexpr Settings LR4G4B4A4Settings = LR4G4B4A4Storage;
    static constexpr Settings LR3G3B2Settings = LR3G3B2Storage;

    explicit PixelStorageLoader(const Settings& settings) : m_settings(settings) {}

    bool load(std::FILE* file, PixelTarget* target) override;
    /// Points the target into the archive's bytes: the pixels are not copied.
    bool load(tar7z::Entry* entry, PixelTarget* target) override;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

class LRGBALoader : public PixelStorageLoader
{
public:
    LRGBALoader() : PixelStorageLoader(LRGBASettings) {}
};

/// The loader registered under an upper-case extension in the built-in table ("BMP", "TGA", "PNG",
/// "LRGBA", "LR5G6B5", "LR4G4B4A4", "LR3G3B2"), or null. The table lives for the whole process.
Loader* builtinLoader(const lyr::String& extension);
/// The seven extensions in registration order.
const char* const* builtinLoaderNames();
/// A new loader for one of the seven extensions, or null; the caller owns it.
Loader* createBuiltinLoader(const lyr::String& extension);

} // namespace lyr::imageformats

LYR_DB_TYPENAME("lyr::imageformats::Loader", false, lyr::imageformats::Loader);
