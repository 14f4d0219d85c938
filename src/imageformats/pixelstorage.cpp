/*
 * Reads square raw images made of a signature, one exponent byte and the pixels. The header parser
 * works on bytes already in memory, so files and archive entries share its checks.
 */
#include "imageformats/decoders.h"

#include <cstring>

namespace lyr::imageformats
{

bool parsePixelStorageHeader(const PixelStorageSettings& settings, const unsigned char* header, uint32_t& side,
                             uint64_t& pixelBytes)
{
    if (std::memcmp(header, settings.signature, settings.signatureLength) != 0)
        return false;
    const unsigned k = header[settings.signatureLength];
    // The limit keeps the side within 2^14 = 16384 and the shift below well defined.
    if (k > MaxRawSideExponent)
        return false;
    side = uint32_t(1) << k;
    // For 16 bits and k = 3 this is 2 x 8 x 8 = 128 bytes.
    pixelBytes = uint64_t(settings.bitsPerPixel / 8) * side * side;
    return true;
}

bool decodePixelStorage(const PixelStorageSettings& settings, std::FILE* file, DecodedImage& out)
{
    if (file == nullptr)
        return false;
    std::vector<unsigned char> header;
    if (!readExactly(file, uint64_t(settings.signatureLength) + 1, header))
        return false;
    uint32_t side = 0;
    uint64_t pixelBytes = 0;
    if (!parsePixelStorageHeader(settings, header.data(), side, pixelBytes))
        return false;
    // Read into a local vector so that out changes only on success.
    std::vector<unsigned char> pixels;
    if (!readExactly(file, pixelBytes, pixels))
        return false;

    out.width = side;
    out.height = side;
    out.bpp = uint8_t(settings.bitsPerPixel);
    out.format = settings.format;
    out.pixels.swap(pixels);
    return true;
}

} // namespace lyr::imageformats
