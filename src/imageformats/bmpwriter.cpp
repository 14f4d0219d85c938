/*
 * Builds a 24-bit BMP in memory from tightly packed top-down pixels, and can store it on disk. The
 * bytes are appended strictly in file order: a 54-byte header, then the rows from last to first,
 * each padded to a multiple of four. The path overload builds the whole image first, so its size
 * errors are thrown before the file is touched.
 */
#include "imageformats/decoders.h"

#include "os/replacefile.h"

#include <stdexcept>

namespace lyr::imageformats
{

namespace
{
void put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
} // namespace

std::vector<unsigned char> dumpToBMP(unsigned width, unsigned height, int components, const void* pixels)
{
    if (components != 3 && components != 4)
        throw std::logic_error("Error! Invalid amount of components.");
    // Width 5 gives 15 bytes and 1 of padding; width 4 gives 12, where the outer modulo turns 4
    // into 0.
    const uint64_t padding = (4 - (3 * uint64_t(width)) % 4) % 4;
    const uint64_t dataSize = uint64_t(height) * (3 * uint64_t(width) + padding);
    // With both sides below 2^31 the 64-bit product above cannot wrap, so the size test can be
    // relied on.
    if (54 + dataSize > 0xFFFFFFFFu || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        throw std::logic_error("Error! Image too large for a BMP file.");

    std::vector<unsigned char> out;
    out.reserve(std::size_t(54 + dataSize));
    out.push_back('B');
    out.push_back('M');
    put32(out, uint32_t(54 + dataSize));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, width);
    put32(out, height);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(dataSize));
    // Four zero fields complete the 40-byte info header, so pixels start at offset 54 as declared.
    out.insert(out.end(), 16, 0);

    const unsigned char* src = static_cast<const unsigned char*>(pixels);
    const uint64_t rowBytes = uint64_t(width) * unsigned(components);
    // BMP rows run from the bottom of the image up.
    for (uint64_t y = height; y-- > 0;)
    {
        const unsigned char* p = src + y * rowBytes;
        for (unsigned x = 0; x < width; ++x, p += components)
        {
            // BMP stores blue first; a fourth source byte is skipped because p advances by
            // components.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        out.insert(out.end(), std::size_t(padding), 0);
    }
    return out;
}

bool dumpToBMP(const std::string& path, unsigned width, unsigned height, int components, const void* pixels)
{
    const std::vector<unsigned char> bytes = dumpToBMP(width, height, components, pixels);
    // Like the saves: a failed write leaves the old file as it was.
    return os::replace_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace lyr::imageformats
