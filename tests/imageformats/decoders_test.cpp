/*
 * Checks the BMP, TGA, PNG and pixel storage decoders, the BMP writer and a built-in loader
 * against tiny images assembled byte by byte. Helpers build little-endian headers, join them with
 * pixel bytes and pass the result to a decoder through a stream buffer or a temporary FILE. BMP,
 * TGA and PNG results are compared as RGBA with the top row first, while pixel storage data must
 * come through unchanged. Tables of named cases run under SCOPED_TRACE, so a failure tells which
 * case broke. The file writing test changes the process's signal handling and file size limit and
 * has to restore both.
 */
#include "imageformats/decoders.h"
#include "imageformats/loader.h"
#include "io/streambufs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace lyr::imageformats;
using Bytes = std::vector<unsigned char>;

namespace
{

// Appends the low byte first, the order BMP fields use. put32 relies on it for both halves, so 54
// becomes 54, 0, 0, 0.
void put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 14 + 40 byte BMP header with the pixel data right after it.
Bytes bmpHeader(int32_t width, int32_t height, uint16_t bits, uint32_t offset = 54)
{
    Bytes b{'B', 'M'};
    // File size and reserved fields stay zero, and the golden cases still have to decode with
    // them.
    put32(b, 0);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    // The cast keeps the bit pattern, so a height of -1 is stored as four 0xFF bytes; the negative
    // size cases depend on that.
    put32(b, uint32_t(width));
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, bits);
    // The fields above fill 30 bytes. The rest of the header is zero, including the compression
    // field, where zero means uncompressed.
    b.resize(54, 0);
    return b;
}

// Type 2 is plain true colour and type 10 its run-length form. In the descriptor, 0x20 means the
// top row comes first and 0x10 means pixels run right to left. idLength only fills in the length
// byte; the caller appends the identification bytes itself.
Bytes tgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor, uint8_t idLength = 0)
{
    Bytes b(18, 0);
    b[0] = idLength;
    b[2] = type;
    b[12] = uint8_t(width);
    b[13] = uint8_t(width >> 8);
    b[14] = uint8_t(height);
    b[15] = uint8_t(height >> 8);
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

// Lets a case be written as header + pixels. The left side is taken by value, so the operands stay
// unchanged and a header can be reused.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool decodeBMPBytes(const Bytes& bytes, DecodedImage& out)
{
    // The end pointer is exclusive and taken from the vector's size, so cutting a case short makes
    // the decoder meet the end of input exactly there.
    const char* p = reinterpret_cast<const char*>(bytes.data());
    lyr::util::CharArrayIBuf buf(p, p + bytes.size());
    return decodeBMP(&buf, out);
}

bool decodeTGABytes(const Bytes& bytes, DecodedImage& out)
{
    const char* p = reinterpret_cast<const char*>(bytes.data());
    lyr::util::CharArrayIBuf buf(p, p + bytes.size());
    return decodeTGA(&buf, out);
}

// A FILE over a copy of the bytes, read from the start.
struct MemoryFile
{
    explicit MemoryFile(const Bytes& bytes) : file(std::tmpfile())
    {
        // An empty vector may have a null data pointer, so the write is skipped and the file
        // simply stays empty.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Besides going back to the start, this is the repositioning C requires between writing to
        // a stream and reading from it.
        std::rewind(file);
    }
    // Closing also deletes the file, because it came from tmpfile().
    ~MemoryFile() { std::fclose(file); }
    std::FILE* file;
};

} // namespace

TEST(BMPDecoder, GoldenPixels)
{
    struct Case
    {
        const char* name;
        Bytes file;
        uint32_t width, height;
        Bytes rgba;
    };
    // In the first case the file bytes 10, 11, 12 are blue, green and red of the top left pixel,
    // so the result starts with 12, 11, 10 and a filled-in alpha of 255. In the last case an
    // offset of 58 skips the four 99s after the 54-byte header.
    const Case cases[] = {
        // 3 pixels of 3 bytes: 9 bytes and 3 padding bytes per row; the file's first row is the image's bottom row.
        {"24 bits, padded rows", bmpHeader(3, 2, 24) + Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
                                                              10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0},
         3, 2, Bytes{12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255, 3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255}},
        // The fourth byte is the alpha, zeros included.
        {"32 bits keep alpha", bmpHeader(2, 1, 32) + Bytes{1, 2, 3, 0, 4, 5, 6, 128}, 2, 1,
         Bytes{3, 2, 1, 0, 6, 5, 4, 128}},
        // Many programs leave the fourth byte unused: all zero means an opaque picture.
        {"32 bits, every fourth byte zero", bmpHeader(2, 1, 32) + Bytes{1, 2, 3, 0, 4, 5, 6, 0}, 2, 1,
         Bytes{3, 2, 1, 255, 6, 5, 4, 255}},
        // The pixel data offset is honoured; the last row's padding may be missing.
        {"data offset", bmpHeader(1, 1, 24, 58) + Bytes{99, 99, 99, 99, 7, 8, 9}, 1, 1, Bytes{9, 8, 7, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        ASSERT_TRUE(decodeBMPBytes(c.file, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // The result has 32 bits per pixel even when the file has 24.
        EXPECT_EQ(image.bpp, 32);
        EXPECT_EQ(image.format, 0u);
        EXPECT_EQ(image.pixels, c.rgba);
    }
}

TEST(BMPDecoder, RejectsBadHeadersAndShortData)
{
    const Bytes header = bmpHeader(1, 1, 24);
    Bytes badSignature = header + Bytes{1, 2, 3};
    badSignature[0] = 'X';
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // For the short pixels case, a 2 x 2 image has rows of 6 bytes padded to 8. Even with the last
    // row's padding left out it needs 8 + 6 = 14 bytes, and 13 are given.
    const Case cases[] = {
        {"empty", Bytes{}},
        {"short file header", Bytes{'B', 'M', 0, 0}},
        {"short info header", Bytes(header.begin(), header.begin() + 40)},
        {"signature", badSignature},
        {"8 bits", bmpHeader(1, 1, 8) + Bytes{1, 0, 0, 0}},
        {"16 bits", bmpHeader(1, 1, 16) + Bytes{1, 2, 0, 0}},
        {"zero width", bmpHeader(0, 1, 24) + Bytes{1, 2, 3}},
        {"zero height", bmpHeader(1, 0, 24) + Bytes{1, 2, 3}},
        {"negative height", bmpHeader(1, -1, 24) + Bytes{1, 2, 3}},
        {"negative width", bmpHeader(-1, 1, 24) + Bytes{1, 2, 3}},
        {"12-byte header", [] {
             Bytes b = bmpHeader(1, 1, 24) + Bytes{1, 2, 3};
             // Byte 14 is the low byte of the info header's size, so this turns 40 into 12.
             b[14] = 12;
             return b;
         }()},
        {"short pixels", bmpHeader(2, 2, 24) + Bytes(13, 0)},
        {"offset past the end", bmpHeader(1, 1, 24, 1000) + Bytes{1, 2, 3}},
        // 65536 x 65536 would need 16 GiB: refused before any allocation.
        {"absurd size", bmpHeader(65536, 65536, 32) + Bytes{1, 2, 3, 4}},
        // Complete files whose side exceeds 16384: padded to a square power of two they would need
        // 32768 x 32768 or (262144 wide) 256 GiB.
        {"16385 x 1", bmpHeader(16385, 1, 24) + Bytes(49156, 7)},
        {"262144 x 1", bmpHeader(262144, 1, 24) + Bytes(262144 * 3, 7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        // A marker value: a refused file must leave the pixels the caller already had, not clear
        // or partly overwrite them.
        image.pixels = {42};
        EXPECT_FALSE(decodeBMPBytes(c.file, image));
        EXPECT_EQ(image.pixels, Bytes{42});
    }
    // The largest accepted side, right next to the refused 16385. 16384 * 3 is a multiple of 4, so
    // the row needs no padding.
    DecodedImage widest;
    EXPECT_TRUE(decodeBMPBytes(bmpHeader(16384, 1, 24) + Bytes(16384 * 3, 7), widest));
    EXPECT_EQ(widest.width, 16384u);
    // The same limit holds for TGA. The pixel data is complete, so the width is the only reason
    // left to refuse it.
    DecodedImage tga;
    EXPECT_FALSE(decodeTGABytes(tgaHeader(2, 16385, 1, 24, 0x20) + Bytes(16385 * 3, 7), tga));
}

TEST(TGADecoder, DescriptorsAndRunLengths)
{
    // A 2 x 2 image stored as pixels A B / C D in file order, blue-green-red.
    const Bytes abcd24{1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    // The four pixels differ only in blue, which is the first byte in the file and the third in
    // the result, so a wrong channel order or a misplaced pixel shows at once.
    const Bytes A{0, 0, 1, 255}, B{0, 0, 2, 255}, C{0, 0, 3, 255}, D{0, 0, 4, 255};
    struct Case
    {
        const char* name;
        Bytes file;
        uint32_t width, height;
        Bytes rgba;
    };
    // 0x30 has the top row first, so only the pixels within each row are swapped; 0x00 flips only
    // the rows, and 0x10 needs both. In the run and raw packet case the run of 3 crosses the end
    // of a row 2 pixels wide, giving A A in the first row and A D in the second.
    const Case cases[] = {
        {"0x20 top-down, unchanged", tgaHeader(2, 2, 2, 24, 0x20) + abcd24, 2, 2, A + B + C + D},
        {"0x00 bottom-up, rows reversed", tgaHeader(2, 2, 2, 24, 0x00) + abcd24, 2, 2, C + D + A + B},
        {"0x30 right-to-left, pixels reversed", tgaHeader(2, 2, 2, 24, 0x30) + abcd24, 2, 2, B + A + D + C},
        {"0x10 both", tgaHeader(2, 2, 2, 24, 0x10) + abcd24, 2, 2, D + C + B + A},
        {"odd height reverses the middle row", tgaHeader(2, 2, 3, 24, 0x30) + abcd24 + Bytes{5, 0, 0, 6, 0, 0}, 2, 3,
         B + A + D + C + Bytes{0, 0, 6, 255, 0, 0, 5, 255}},
        {"32 bits keep alpha", tgaHeader(2, 1, 1, 32, 0x20) + Bytes{1, 2, 3, 0}, 1, 1, Bytes{3, 2, 1, 0}},
        {"identification field and colour map skipped",
         [] {
             // Before the pixel lie 2 identification bytes and a colour map of 2 entries of 3
             // bytes, present although the type is true colour. All 8 are set to 9, so skipping
             // too few of them would put a 9 into the result.
             Bytes h = tgaHeader(2, 1, 1, 24, 0x20, 2);
             h[1] = 1;
             h[5] = 2; // two colour map entries of 24 bits
             h[7] = 24;
             return h + Bytes{9, 9} + Bytes(6, 9) + Bytes{1, 2, 3};
         }(),
         1, 1, Bytes{3, 2, 1, 255}},
        // Run of 3 (0x82) then a raw packet of 1 (0x00).
        {"RLE run and raw packet", tgaHeader(10, 2, 2, 24, 0x20) + Bytes{0x82, 1, 0, 0, 0x00, 4, 0, 0}, 2, 2,
         A + A + A + D},
        {"RLE 32 bits, bottom-up", tgaHeader(10, 2, 1, 32, 0x00) + Bytes{0x01, 1, 2, 3, 4, 5, 6, 7, 8}, 2, 1,
         Bytes{3, 2, 1, 4, 7, 6, 5, 8}},
        // Bytes after the image (a file footer) are left alone.
        {"RLE trailing bytes", tgaHeader(10, 1, 1, 24, 0x20) + Bytes{0x80, 1, 2, 3, 0xFF, 0xFF}, 1, 1,
         Bytes{3, 2, 1, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        ASSERT_TRUE(decodeTGABytes(c.file, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bpp, 32);
        EXPECT_EQ(image.pixels, c.rgba);
    }
}

TEST(TGADecoder, RejectsBadHeadersAndBrokenData)
{
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // A packet byte holds the pixel count minus one in its low seven bits, and the high bit marks
    // a run. So 0x82 asks for 3 pixels where 2 fit, a raw 0x01 asks for 2 where 1 fits, and 0x81
    // supplies only 2 of 4.
    const Case cases[] = {
        {"short header", Bytes(17, 0)},
        {"colour-mapped type", tgaHeader(1, 1, 1, 24, 0) + Bytes{1, 2, 3}},
        {"zero width", tgaHeader(2, 0, 1, 24, 0) + Bytes{1, 2, 3}},
        {"zero height", tgaHeader(2, 1, 0, 24, 0) + Bytes{1, 2, 3}},
        {"16 bits", tgaHeader(2, 1, 1, 16, 0) + Bytes{1, 2}},
        {"40 bits", tgaHeader(2, 1, 1, 40, 0) + Bytes(5, 1)},
        {"255 bits", tgaHeader(10, 1, 1, 255, 0) + Bytes(40, 1)},
        {"raw data short", tgaHeader(2, 2, 2, 24, 0) + Bytes(11, 1)},
        {"identification field short", tgaHeader(2, 1, 1, 24, 0, 10) + Bytes{1, 2, 3}},
        {"RLE run overruns the image", tgaHeader(10, 2, 1, 24, 0) + Bytes{0x82, 1, 2, 3}},
        {"RLE raw packet overruns the image", tgaHeader(10, 1, 1, 24, 0) + Bytes{0x01, 1, 2, 3, 4, 5, 6}},
        {"RLE data ends early", tgaHeader(10, 2, 2, 24, 0) + Bytes{0x81, 1, 2, 3}},
        {"RLE pixel value cut", tgaHeader(10, 1, 1, 24, 0) + Bytes{0x80, 1, 2}},
        {"RLE raw packet cut", tgaHeader(10, 2, 1, 24, 0) + Bytes{0x01, 1, 2, 3, 4}},
        {"RLE no data", tgaHeader(10, 1, 1, 24, 0)},
        // 65535 x 65535 from a handful of bytes: refused before the pixels are allocated.
        {"RLE absurd size", tgaHeader(10, 65535, 65535, 32, 0) + Bytes{0xFF, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DecodedImage image;
        EXPECT_FALSE(decodeTGABytes(c.file, image));
        // The image starts empty and must stay so, even when the data breaks off after some
        // packets were already decoded.
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(PixelStorageDecoder, SizesAndSignatures)
{
    // The layout is a signature, one exponent byte k and then the pixels of a square with side
    // 2^k. Here k is 2, so 4 x 4 pixels of 2 bytes make the 32 bytes appended below.
    Bytes k2{'L', 'R', '5', 'G', '6', 'B', '5', 2};
    for (int i = 0; i < 32; ++i)
        k2.push_back(uint8_t(i));
    Bytes k15 = k2;
    // The signature has 7 characters, so index 7 is the exponent.
    k15[7] = 15;
    Bytes badSignature = k2;
    badSignature[1] = 'X';
    // Leaves 31 of the 32 pixel bytes.
    const Bytes oneShort(k2.begin(), k2.end() - 1);
    const Bytes trailing = k2 + Bytes{7, 7, 7};
    // Sizes of the other formats: LRGBA with k = 0 is 1 pixel of 4 bytes, LR3G3B2 with k = 1 is 4
    // pixels of 1 byte, and LR4G4B4A4 with k = 0 is 1 pixel of 2 bytes.
    Bytes rgba{'L', 'R', 'G', 'B', 'A', 0, 1, 2, 3, 4};
    Bytes r3g3b2{'L', 'R', '3', 'G', '3', 'B', '2', 1, 1, 2, 3, 4};
    Bytes r4g4b4a4{'L', 'R', '4', 'G', '4', 'B', '4', 'A', '4', 0, 0xAB, 0xCD};

    struct Case
    {
        const char* name;
        // Only refers to the settings object, which therefore has to outlive the table.
        const PixelStorageSettings& settings;
        Bytes file;
        bool ok;
        uint32_t side;
        uint8_t bpp;
        uint32_t format;
        std::size_t pixelBytes;
    };
    // Refused cases carry zeros in the last four columns; the loop moves on before reading them.
    const Case cases[] = {
        {"LR5G6B5 k=2", LR5G6B5Storage, k2, true, 4, 16, 1, 32},
        {"bytes after the pixels ignored", LR5G6B5Storage, trailing, true, 4, 16, 1, 32},
        {"k=15 refused", LR5G6B5Storage, k15, false, 0, 0, 0, 0},
        {"one byte short", LR5G6B5Storage, oneShort, false, 0, 0, 0, 0},
        {"signature", LR5G6B5Storage, badSignature, false, 0, 0, 0, 0},
        {"header only", LR5G6B5Storage, Bytes(k2.begin(), k2.begin() + 8), false, 0, 0, 0, 0},
        {"signature cut", LR5G6B5Storage, Bytes(k2.begin(), k2.begin() + 5), false, 0, 0, 0, 0},
        {"LRGBA k=0", LRGBAStorage, rgba, true, 1, 32, 0, 4},
        {"LR3G3B2 k=1", LR3G3B2Storage, r3g3b2, true, 2, 8, 3, 4},
        {"LR4G4B4A4 k=0", LR4G4B4A4Storage, r4g4b4a4, true, 1, 16, 2, 2},
        {"wrong format's signature", LR3G3B2Storage, k2, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryFile f(c.file);
        DecodedImage image;
        ASSERT_EQ(decodePixelStorage(c.settings, f.file, image), c.ok);
        if (!c.ok)
        {
            EXPECT_TRUE(image.pixels.empty());
            continue;
        }
        EXPECT_EQ(image.width, c.side);
        EXPECT_EQ(image.height, c.side);
        EXPECT_EQ(image.bpp, c.bpp);
        EXPECT_EQ(image.format, c.format);
        // Pixels start after the signature and the exponent byte, at 7 + 1 = 8 for LR5G6B5. They
        // are expected exactly as stored, with no conversion to RGBA.
        const std::size_t at = c.settings.signatureLength + 1;
        EXPECT_EQ(image.pixels, Bytes(c.file.begin() + at, c.file.begin() + at + c.pixelBytes));
    }
}

TEST(PixelStorageDecoder, HugeExponentWithoutDataAllocatesNothingLarge)
{
    // k = 14 claims 1 GiB of LRGBA pixels; the file holds four bytes, so the read fails early.
    MemoryFile f(Bytes{'L', 'R', 'G', 'B', 'A', 14, 1, 2, 3, 4});
    DecodedImage image;
    EXPECT_FALSE(decodePixelStorage(LRGBAStorage, f.file, image));
    // A null FILE is reported as a failed decode.
    EXPECT_FALSE(decodePixelStorage(LRGBAStorage, nullptr, image));
}

namespace
{
// 2 x 2 RGB PNG: red, green / blue, (10, 20, 30).
const Bytes SmallPNG{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x13, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0xb9, 0x44, 0xe4, 0x00, 0x1a,
    0x58, 0x03, 0x3a, 0x56, 0x63, 0xa2, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// The PNG has no alpha channel, so the decoder fills in 255.
const Bytes SmallPNGPixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255};
} // namespace

TEST(PNGDecoder, MemoryAndFile)
{
    PNGImage fromMemory;
    ASSERT_TRUE(decodePNG(SmallPNG.data(), SmallPNG.size(), fromMemory));
    EXPECT_EQ(fromMemory.width, 2u);
    EXPECT_EQ(fromMemory.height, 2u);
    // 2 x 2 pixels of 4 bytes make 16. The comparison copies them, and the decoder's own buffer
    // then has to be released with freePNG.
    EXPECT_EQ(Bytes(fromMemory.pixels, fromMemory.pixels + 16), SmallPNGPixels);
    freePNG(fromMemory.pixels);

    // The FILE is left just after the PNG.
    MemoryFile f(SmallPNG + Bytes{'x', 'y'});
    PNGImage fromFile;
    ASSERT_TRUE(decodePNG(f.file, fromFile));
    EXPECT_EQ(Bytes(fromFile.pixels, fromFile.pixels + 16), SmallPNGPixels);
    freePNG(fromFile.pixels);
    // The decoder must not consume bytes past the end of the picture, so the next read yields the
    // first byte appended after it.
    EXPECT_EQ(std::fgetc(f.file), 'x');
}

TEST(PNGDecoder, RejectsBrokenData)
{
    // The image data starts at byte 41, after the 8-byte signature, the 25-byte header chunk and
    // the 8 bytes of length and type. Cutting at 50 leaves 9 of its 19 bytes.
    Bytes truncated(SmallPNG.begin(), SmallPNG.begin() + 50);
    Bytes huge = SmallPNG;
    // Bytes 16 to 19 hold the width with the high byte first; 00 01 00 02 is 65536 + 2.
    huge[16] = 0x00;
    huge[17] = 0x01; // width 65538: above the accepted side
    struct Case
    {
        const char* name;
        Bytes data;
    };
    // The image data chunk declares a gigabyte and holds 19 bytes (the decoder must not size a buffer by it first).
    Bytes longChunk = SmallPNG;
    // Bytes 33 to 36 are the length of the image data chunk, high byte first. 0x3fffffff is one
    // byte less than 1 GiB.
    longChunk[33] = 0x3f;
    longChunk[34] = 0xff;
    longChunk[35] = 0xff;
    longChunk[36] = 0xff;
    const Case cases[] = {{"empty", {}}, {"not a PNG", {1, 2, 3, 4, 5, 6, 7, 8}}, {"truncated", truncated},
                          {"too wide", huge}, {"chunk longer than the file", longChunk}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PNGImage image;
        EXPECT_FALSE(decodePNG(c.data.data(), c.data.size(), image));
        // The pointer stays null after a failure, so the caller has nothing to free. The same
        // image is then used for the FILE variant, which must keep that rule too.
        EXPECT_EQ(image.pixels, nullptr);
        MemoryFile f(c.data);
        EXPECT_FALSE(decodePNG(f.file, image));
        EXPECT_EQ(image.pixels, nullptr);
    }
    PNGImage image;
    EXPECT_FALSE(decodePNG(static_cast<std::FILE*>(nullptr), image));
}

TEST(BMPWriter, GoldenBytes)
{
    // 1 x 1 of 4 components: 54-byte header, 3 pixel bytes, 1 padding byte.
    const unsigned char one[4] = {10, 20, 30, 40};
    // 58 is the size of the whole file, 54 the offset of the pixels, and the 4 near the end the
    // size of the padded pixel data. The bit count is 24 although the source has 4 components: its
    // fourth value, 40, is dropped.
    Bytes expected{'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,
                   0, 0, 0, 0, 4, 0, 0, 0};
    expected.resize(54, 0);
    expected = expected + Bytes{30, 20, 10, 0};
    EXPECT_EQ(dumpToBMP(1, 1, 4, one), expected);

    // 2 x 2 of 3 components: rows written bottom first, 2 padding bytes each.
    const unsigned char four[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Bytes bmp = dumpToBMP(2, 2, 3, four);
    ASSERT_EQ(bmp.size(), 54u + 16u);
    // The file size is 54 + 16 = 70, and the pixel size at offset 34 is 2 rows of 6 + 2 bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 2, bmp.begin() + 6), (Bytes{70, 0, 0, 0}));
    EXPECT_EQ(Bytes(bmp.begin() + 34, bmp.begin() + 38), (Bytes{16, 0, 0, 0}));
    // The bottom row comes first and each pixel is turned to blue-green-red, so 7, 8, 9 is written
    // as 9, 8, 7.
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()), (Bytes{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));

    // What the writer makes, the reader reads back (alpha becomes opaque).
    DecodedImage back;
    ASSERT_TRUE(decodeBMPBytes(bmp, back));
    EXPECT_EQ(back.pixels, (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    // Counts other than 3 and 4 are refused. The array holds only 4 values, so 5 has to be refused
    // before any pixel is read.
    for (int components : {0, 1, 2, 5})
    {
        SCOPED_TRACE(components);
        try
        {
            dumpToBMP(1, 1, components, one);
            // Reached only when the call returns normally. The explicit try block is there so that
            // the message text can be compared as well as the type.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ(e.what(), "Error! Invalid amount of components.");
        }
    }
}

TEST(BMPWriter, WritesFiles)
{
    const unsigned char one[3] = {1, 2, 3};
    const std::string path = (std::filesystem::temp_directory_path() / "lyr_dump_test.bmp").string();
    ASSERT_TRUE(dumpToBMP(path, 1, 1, 3, one));
    // 54 header bytes, 3 pixel bytes and 1 byte of padding.
    EXPECT_EQ(std::filesystem::file_size(path), 58u);
    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(dumpToBMP("/nonexistent-folder/x.bmp", 1, 1, 3, one));

    // A write that fails part way (a file may not grow past a few bytes) leaves the old picture and nothing else.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    // Only the soft limit is lowered, so the process may raise it again afterwards. 16 bytes is
    // less than the 54-byte header alone.
    limit.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result is kept and checked only after the limit and the signal are back to normal, so
    // that a failing expectation is not reported while the limit still applies.
    const bool written = dumpToBMP(path, 1, 1, 3, one);
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    // Still the size of the picture written first, so the failed write did not truncate it.
    EXPECT_EQ(std::filesystem::file_size(path), 58u);
    // Looks for leftovers next to the picture whose names continue its own after a dot. Searching
    // backwards from position 0 matches only at the start of a name, and the picture itself lacks
    // the extra dot.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind("lyr_dump_test.bmp.", 0), std::string::npos) << entry.path();
    }
    std::filesystem::remove(path);
}

namespace
{

// What a loader fills, without any texture: the loaders sit below the texture library.
struct Target : PixelTarget
{
    void setPixels(Buffer* buffer, uint32_t w, uint32_t h, uint8_t depth, uint32_t fmt) override
    {
        // The target takes over the buffer and deletes it, also when a later call replaces it.
        pixels.reset(buffer);
        width = w;
        height = h;
        bpp = depth;
        format = fmt;
    }
    std::unique_ptr<Buffer> pixels;
    // The format starts at 99 so that finding 0 after a load proves that the loader set it.
    uint32_t width = 0, height = 0, format = 99;
    uint8_t bpp = 0;
};

} // namespace

TEST(ImageLoaders, FillAPixelTargetWithoutTextures)
{
    const std::string path = (std::filesystem::temp_directory_path() / "lyr_loader_target.bmp").string();
    const unsigned char rgb[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(dumpToBMP(path, 2, 1, 3, rgb));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    Target target;
    // The factory returns a raw pointer that the caller must delete.
    std::unique_ptr<Loader> loader(createBuiltinLoader("BMP"));
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->load(file, &target));
    // The loader leaves the FILE open; closing it is up to whoever opened it.
    std::fclose(file);
    std::filesystem::remove(path);
    EXPECT_EQ(target.width, 2u);
    EXPECT_EQ(target.height, 1u);
    EXPECT_EQ(target.bpp, 32);
    EXPECT_EQ(target.format, 0u);
    ASSERT_NE(target.pixels, nullptr);
    // Comparing the full range also fixes the buffer's size: 2 x 1 pixels of 4 bytes, with an
    // alpha of 255 added to the 3 components written.
    EXPECT_EQ(Bytes(target.pixels->buffer(), target.pixels->buffer() + target.pixels->size()),
              (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}
