#include "imageformats/decoders.h"

#include <cstring>

namespace lyr::imageformats
{

namespace
{
uint32_t u32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t u16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
} // namespace

bool decodeBMP(std::streambuf* in, DecodedImage& out)
{
    if (in == nullptr)
        return false;
    const std::streampos start = in->pubseekoff(0, std::ios_base::cur, std::ios_base::in);

    unsigned char fileHeader[14];
    if (in->sgetn(reinterpret_cast<char*>(fileHeader), 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return false;
    unsigned char info[40];
    if (in->sgetn(reinterpret_cast<char*>(info), 40) != 40)
        return false;

    // Only the 40-byte header and its later extensions: the 12-byte header has 16-bit sizes.
    if (u32(info) < 40)
        return false;
    // Width and height are signed: negative values (top-down rows) are not supported.
    const int32_t width = int32_t(u32(info + 4));
    const int32_t height = int32_t(u32(info + 8));
    const uint16_t bitCount = u16(info + 14);
    if (width <= 0 || height <= 0 || (bitCount != 24 && bitCount != 32))
        return false;
    if (!acceptableImageSize(uint64_t(width), uint64_t(height)))
        return false;

    if (start == std::streampos(-1))
        return false;
    const std::streamoff dataOffset = std::streamoff(start) + std::streamoff(u32(fileHeader + 10));
    if (in->pubseekpos(std::streampos(dataOffset), std::ios_base::in) != std::streampos(dataOffset))
        return false;

    const uint64_t bytesPerPixel = bitCount / 8;
    const uint64_t rowBytes = uint64_t(width) * bytesPerPixel;
    const uint64_t padding = (4 - rowBytes % 4) % 4;
    // The last row's padding is not needed.
    std::vector<unsigned char> data;
    if (!readExactly(in, (rowBytes + padding) * uint64_t(height) - padding, data))
        return false;

    std::vector<unsigned char> pixels(uint64_t(width) * uint64_t(height) * 4, 255);
    for (uint64_t fileRow = 0; fileRow < uint64_t(height); ++fileRow)
    {
        const unsigned char* src = data.data() + fileRow * (rowBytes + padding);
        // Rows run from the bottom of the image up.
        unsigned char* dst = pixels.data() + (uint64_t(height) - 1 - fileRow) * uint64_t(width) * 4;
        for (int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4)
        {
            std::memcpy(dst, src, bytesPerPixel);
            std::swap(dst[0], dst[2]);
        }
    }
    // Many programs leave the fourth byte of 32-bit pixels unused (zero): an image whose fourth bytes are
    // all zero is opaque, not invisible.
    if (bitCount == 32)
    {
        bool anyAlpha = false;
        for (std::size_t i = 3; i < pixels.size() && !anyAlpha; i += 4)
            anyAlpha = pixels[i] != 0;
        if (!anyAlpha)
        {
            for (std::size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = 255;
        }
    }

    out.width = uint32_t(width);
    out.height = uint32_t(height);
    out.bpp = 32;
    out.format = 0;
    out.pixels.swap(pixels);
    return true;
}

} // namespace lyr::imageformats
