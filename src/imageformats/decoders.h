#pragma once

#include <cstdint>
#include <cstdio>
#include <streambuf>
#include <string>
#include <vector>

// Decoders behind the image loaders. They read untrusted bytes: every size taken from a header is
// checked before anything is allocated, and nothing is written outside the output.
namespace lyr::imageformats
{

/// Largest side of a raw pixel storage image is 2^MaxRawSideExponent.
constexpr uint32_t MaxRawSideExponent = 14;
/// Largest side of an image any decoder accepts: a texture padded to a square power of two then stays
/// within 16384 x 16384 pixels.
constexpr uint32_t MaxImageSide = 16384;

/// Pixels decoded from a file: the top row first, no padding between rows.
struct DecodedImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bpp = 32;
    uint32_t format = 0;
    std::vector<unsigned char> pixels;
};

/// How one raw pixel storage format is stored.
struct PixelStorageSettings
{
    const char* signature;
    uint32_t signatureLength;
    uint32_t bitsPerPixel;
    uint32_t format;
};

inline constexpr PixelStorageSettings LRGBAStorage{"LRGBA", 5, 32, 0};
inline constexpr PixelStorageSettings LR5G6B5Storage{"LR5G6B5", 7, 16, 1};
inline constexpr PixelStorageSettings LR4G4B4A4Storage{"LR4G4B4A4", 9, 16, 2};
inline constexpr PixelStorageSettings LR3G3B2Storage{"LR3G3B2", 7, 8, 3};

/// True when both sides are non-zero and at most MaxImageSide.
bool acceptableImageSize(uint64_t width, uint64_t height);

/// Reads exactly count bytes into out, growing it only as data arrives (a size from a header cannot
/// make it allocate more than the stream holds); false on a short read.
bool readExactly(std::streambuf* in, uint64_t count, std::vector<unsigned char>& out);
bool readExactly(std::FILE* file, uint64_t count, std::vector<unsigned char>& out);

/// Uncompressed 24 or 32-bit BMP with the 40-byte header (or a longer one) and bottom-up rows into 32-bit RGBA;
/// false on anything else (top-down rows, i.e. a negative height; the 12-byte header; other depths) or on short
/// data. The fourth byte of 32-bit pixels is the alpha, unless it is zero everywhere: then the image is opaque.
bool decodeBMP(std::streambuf* in, DecodedImage& out);

/// TGA of type 2 (raw) or 10 (run-length encoded), 24 or 32 bits, into 32-bit RGBA; false on
/// anything else, on short data and on run-length data that overruns the image or ends early.
bool decodeTGA(std::streambuf* in, DecodedImage& out);

/// Checks the signature and side exponent at the start of a raw pixel storage file (signature
/// length + 1 bytes) and gives the side and the size of the pixel block that follows.
bool parsePixelStorageHeader(const PixelStorageSettings& settings, const unsigned char* header, uint32_t& side,
                             uint64_t& pixelBytes);

/// A whole raw pixel storage file from a FILE (from its current position).
bool decodePixelStorage(const PixelStorageSettings& settings, std::FILE* file, DecodedImage& out);

/// A PNG block decoded to 8-bit RGBA by stb_image; release it with freePNG.
struct PNGImage
{
    unsigned char* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

/// Decodes a PNG in memory; false (and nothing to free) on failure or when the image is too large.
bool decodePNG(const unsigned char* data, std::size_t size, PNGImage& out);
/// Decodes a PNG from a FILE; afterwards the FILE stands just after the bytes the decoder used.
bool decodePNG(std::FILE* file, PNGImage& out);
void freePNG(unsigned char* pixels);

/// The bytes of a 24-bit BMP of top-down rows of 3 or 4 bytes per pixel, red first.
/// Throws std::logic_error for another component count or an image too large for the format.
std::vector<unsigned char> dumpToBMP(unsigned width, unsigned height, int components, const void* pixels);
/// Writes those bytes to a file the way the saves are written (lyr::os::replace_file); false when it cannot be
/// written whole, and then the old file is left as it was.
bool dumpToBMP(const std::string& path, unsigned width, unsigned height, int components, const void* pixels);

} // namespace lyr::imageformats
