/*
 * Decodes true-colour TGA images, raw or run-length encoded, into top-down 32-bit RGBA. The header
 * is checked first, then the pixel data is read in full, and only then is the output allocated.
 * Pixels are unpacked in file order and turned afterwards if the descriptor asks for it. The
 * result is built in local storage and swapped into the output last, so a failure at any step
 * leaves the output untouched.
 */
#include "imageformats/decoders.h"

#include <algorithm>
#include <cstring>

namespace lyr::imageformats
{

namespace
{

uint16_t u16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// One load's decoding state; it lives on the caller's stack, so loads on several threads never share it.
struct TGADecoding
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bytesPerPixel = 0;
    // Set when the file stores columns from right to left.
    bool flipX = false;
    // Set when the file stores rows from the bottom up.
    bool flipY = false;
    // Borrowed from the vector in decodeTGA, which must not be resized while this is in use.
    unsigned char* pixels = nullptr;
};

// Stores one blue-green-red(-alpha) value in a 4-byte slot as red-green-blue(-alpha).
void storePixel(unsigned char* slot, const unsigned char* value, uint32_t bytesPerPixel)
{
    // With 3 bytes per pixel the slot's fourth byte is not written and keeps the 255 it was filled
    // with.
    std::memcpy(slot, value, bytesPerPixel);
    std::swap(slot[0], slot[2]);
}

void loadRaw(const std::vector<unsigned char>& data, const TGADecoding& d)
{
    const uint64_t count = uint64_t(d.width) * d.height;
    for (uint64_t i = 0; i < count; ++i)
        storePixel(d.pixels + i * 4, data.data() + i * d.bytesPerPixel, d.bytesPerPixel);
}

void readToEnd(std::streambuf* in, std::vector<unsigned char>& data)
{
    char chunk[4096];
    for (;;)
    {
        // A short read is kept and the loop goes on; only an empty one ends it.
        const std::streamsize got = in->sgetn(chunk, sizeof(chunk));
        if (got <= 0)
            return;
        data.insert(data.end(), chunk, chunk + got);
    }
}

// Packets may run across row ends, since pixels are counted over the whole image. Bytes left once
// the image is full are ignored.
bool loadCompressed(const std::vector<unsigned char>& data, const TGADecoding& d)
{
    const uint64_t total = uint64_t(d.width) * d.height;
    uint64_t filled = 0;
    std::size_t at = 0;
    while (filled < total)
    {
        // Data used up before the image is full.
        if (at >= data.size())
            return false;
        const unsigned header = data[at++];
        // Header 5 means 6 separate pixels follow; header 130 means one pixel repeated 3 times.
        const uint64_t count = header < 128 ? header + 1 : header - 127;
        // Checked before any pixel is stored, so a packet cannot write past the image.
        if (count > total - filled)
            return false;
        if (header < 128)
        {
            // at never exceeds data.size(), so the subtraction cannot wrap.
            if (count * d.bytesPerPixel > data.size() - at)
                return false;
            for (uint64_t i = 0; i < count; ++i, at += d.bytesPerPixel)
                storePixel(d.pixels + (filled + i) * 4, data.data() + at, d.bytesPerPixel);
        }
        else
        {
            if (d.bytesPerPixel > data.size() - at)
                return false;
            for (uint64_t i = 0; i < count; ++i)
                storePixel(d.pixels + (filled + i) * 4, data.data() + at, d.bytesPerPixel);
            // The repeated value is stored once in the data, so it is passed only after the loop.
            at += d.bytesPerPixel;
        }
        filled += count;
    }
    return true;
}

// Needs a width and height of at least 1, which decodeTGA has checked, because of the subtractions
// of 1.
void flip(const TGADecoding& d)
{
    const std::size_t rowBytes = std::size_t(d.width) * 4;
    auto row = [&](uint32_t y) { return d.pixels + std::size_t(y) * rowBytes; };
    auto reverseRow = [&](unsigned char* r) {
        for (uint32_t a = 0, b = d.width - 1; a < b; ++a, --b)
            std::swap_ranges(r + std::size_t(a) * 4, r + std::size_t(a) * 4 + 4, r + std::size_t(b) * 4);
    };
    // Handles rows in pairs from the outside in: with height 5, rows 0 and 4, then 1 and 3.
    for (uint32_t i = 0; i < d.height / 2; ++i)
    {
        unsigned char* top = row(i);
        unsigned char* bottom = row(d.height - 1 - i);
        if (d.flipX)
        {
            reverseRow(top);
            reverseRow(bottom);
        }
        if (d.flipY)
            std::swap_ranges(top, top + rowBytes, bottom);
    }
    // An odd height leaves a middle row without a partner. It stays in place vertically but still
    // has to be mirrored.
    if (d.flipX && d.height % 2 == 1)
        reverseRow(row(d.height / 2));
}

} // namespace

bool decodeTGA(std::streambuf* in, DecodedImage& out)
{
    if (in == nullptr)
        return false;
    unsigned char header[18];
    if (in->sgetn(reinterpret_cast<char*>(header), 18) != 18)
        return false;

    const unsigned idLength = header[0];
    const unsigned colorMapType = header[1];
    const unsigned imageType = header[2];
    const unsigned colorMapLength = u16(header + 5);
    const unsigned colorMapEntryBits = header[7];
    const uint32_t width = u16(header + 12);
    const uint32_t height = u16(header + 14);
    const unsigned depth = header[16];
    const unsigned descriptor = header[17];

    if (width == 0 || height == 0 || (imageType != 2 && imageType != 10))
        return false;
    // Only true colour of 24 and 32 bits; other depths would not fill the 4-byte pixels sensibly.
    if (depth != 24 && depth != 32)
        return false;
    if (!acceptableImageSize(width, height))
        return false;

    // The pixels follow the identification field and the colour map.
    const uint64_t skip = idLength + (colorMapType != 0 ? uint64_t(colorMapLength) * ((colorMapEntryBits + 7) / 8) : 0);
    // These bytes are read and dropped, so the stream need not support seeking. Entry bits round
    // up to whole bytes: 15 bits take 2.
    std::vector<unsigned char> skipped;
    if (!readExactly(in, skip, skipped))
        return false;

    // The data is read before the pixels are allocated, so a small file cannot claim a huge image.
    const uint64_t count = uint64_t(width) * height;
    const uint32_t bytesPerPixel = depth / 8;
    std::vector<unsigned char> data;
    if (imageType == 10)
    {
        // The packed length is not in the header, so everything left is read. For 24 bits, 40
        // bytes allow at most (40 / 4 + 1) x 128 = 1408 pixels; the added 1 covers a partial
        // packet.
        readToEnd(in, data);
        // A packet of 1 + bytesPerPixel bytes covers at most 128 pixels.
        if (count > (data.size() / (1 + bytesPerPixel) + 1) * 128)
            return false;
    }
    else if (!readExactly(in, count * bytesPerPixel, data))
    {
        return false;
    }

    // The fill of 255 makes 24-bit images opaque.
    std::vector<unsigned char> pixels(count * 4, 255);
    TGADecoding d;
    d.width = width;
    d.height = height;
    d.bytesPerPixel = bytesPerPixel;
    d.flipX = (descriptor & 0x10) != 0;
    // A set bit means the top row comes first, already the output's order, so the flip is for a
    // clear bit.
    d.flipY = (descriptor & 0x20) == 0;
    d.pixels = pixels.data();

    if (imageType == 10)
    {
        if (!loadCompressed(data, d))
            return false;
    }
    else
    {
        loadRaw(data, d);
    }
    if (d.flipX || d.flipY)
        flip(d);

    out.width = width;
    out.height = height;
    out.bpp = 32;
    out.format = 0;
    out.pixels.swap(pixels);
    return true;
}

} // namespace lyr::imageformats
