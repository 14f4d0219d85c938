/*
 * Assembles each image completely in memory and writes it out in one binary write. The PNG path
 * nests its data: rows with a filter byte go into an uncompressed zlib stream, which goes into a
 * chunk with its own checksum. The caller must pass four bytes per pixel for the full width and
 * height.
 */
#pragma once

// Test-only writers of small RGBA images: TGA (top-left origin) and PNG (stored deflate blocks).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fonttest
{

/// rgba holds width x height pixels, top row first.
inline void writeTGA(const std::string& path, unsigned width, unsigned height, const std::vector<uint8_t>& rgba)
{
    // TGA has an 18-byte header: type 2 is uncompressed colour, and sizes are stored low byte
    // first, so a width of 300 is 0x2C, 0x01.
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = width & 0xFF;
    bytes[13] = width >> 8;
    bytes[14] = height & 0xFF;
    bytes[15] = height >> 8;
    bytes[16] = 32;
    // Marks a top-left origin and eight alpha bits, matching the row order of the input.
    bytes[17] = 0x28;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // TGA stores blue, green, red, alpha, so red and blue change places.
        bytes.push_back(rgba[i + 2]);
        bytes.push_back(rgba[i + 1]);
        bytes.push_back(rgba[i]);
        bytes.push_back(rgba[i + 3]);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline void writePNG(const std::string& path, unsigned width, unsigned height, const std::vector<uint8_t>& rgba)
{
    // Bitwise CRC-32 as PNG requires; the subtraction makes a mask of all ones when the low bit is
    // set.
    auto crc = [](const uint8_t* data, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= data[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    };
    std::vector<uint8_t> raw;
    for (unsigned y = 0; y < height; ++y) {
        // Each row starts with filter type 0, meaning its bytes are unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        // A stored block holds at most 65535 bytes, so 70000 become blocks of 65535 and 4465; only
        // the last has the final flag.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(n & 0xFF);
        z.push_back(n >> 8);
        z.push_back(~n & 0xFF);
        z.push_back((~n >> 8) & 0xFF);
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        // Empty input still needs one final block; since the position stays 0, the loop would
        // otherwise not end.
        if (raw.empty())
            break;
    }
    // Adler-32 of the uncompressed rows, filter bytes included, closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        // The length counts the data alone, while the CRC also covers the four type letters.
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc(body.data(), body.size()));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    // Eight bits per channel, colour type 6 for RGBA, no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                static_cast<std::streamsize>(out.size()));
}

} // namespace fonttest
