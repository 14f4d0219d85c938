#include "imageformats/decoders.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <stb/stb_image.h>

namespace lyr::imageformats
{

namespace
{

uint32_t bigEndian32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Whether every chunk up to IEND holds the bytes its length promises. stb_image sizes its buffer for the image data by
// the declared lengths before it reads them, so a few bytes declaring a chunk of a gigabyte made it allocate that
// much before failing. readAt(offset, bytes) reads 8 bytes at offset from the PNG's start; size is what is left.
template <typename ReadAt>
bool chunksFit(std::size_t size, ReadAt readAt)
{
    unsigned char header[8];
    std::size_t at = 8; // after the signature
    while (at <= size && size - at >= 8) {
        if (!readAt(at, header))
            return false;
        const uint32_t length = bigEndian32(header);
        if (length > size - at - 8)
            return false;
        if (header[4] == 'I' && header[5] == 'E' && header[6] == 'N' && header[7] == 'D')
            return true;
        at += 12 + std::size_t(length); // length, type, data, CRC
    }
    return true;
}

} // namespace

bool decodePNG(const unsigned char* data, std::size_t size, PNGImage& out)
{
    if (data == nullptr || size == 0 || size > std::size_t(INT_MAX))
        return false;
    auto readAt = [data](std::size_t at, unsigned char* header) {
        std::memcpy(header, data + at, 8);
        return true;
    };
    if (!chunksFit(size, readAt))
        return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header is checked first, so that a small file cannot make the decoder allocate a huge image.
    if (stbi_info_from_memory(data, int(size), &width, &height, &channels) == 0 ||
        !acceptableImageSize(uint64_t(width), uint64_t(height)))
        return false;
    unsigned char* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
    if (pixels == nullptr)
        return false;
    out.pixels = pixels;
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    return true;
}

bool decodePNG(std::FILE* file, PNGImage& out)
{
    if (file == nullptr)
        return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    // stbi_info_from_file puts the file back where it was; so does the chunk check.
    if (stbi_info_from_file(file, &width, &height, &channels) == 0 ||
        !acceptableImageSize(uint64_t(width), uint64_t(height)))
        return false;
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    auto readAt = [file, start](std::size_t at, unsigned char* header) {
        return std::fseek(file, start + long(at), SEEK_SET) == 0 && std::fread(header, 1, 8, file) == 8;
    };
    const bool fits = end >= start && chunksFit(std::size_t(end - start), readAt);
    if (std::fseek(file, start, SEEK_SET) != 0 || !fits)
        return false;
    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
    if (pixels == nullptr)
        return false;
    out.pixels = pixels;
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    return true;
}

void freePNG(unsigned char* pixels)
{
    stbi_image_free(pixels);
}

} // namespace lyr::imageformats
