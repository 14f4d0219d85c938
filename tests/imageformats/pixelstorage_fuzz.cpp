#include "imageformats/decoders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The first byte picks the format; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lyr::imageformats;
    if (size < 2)
        return 0;
    const PixelStorageSettings* all[] = {&LRGBAStorage, &LR5G6B5Storage, &LR4G4B4A4Storage, &LR3G3B2Storage};
    const PixelStorageSettings& settings = *all[data[0] % 4];
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "rb");
    if (file == nullptr)
        return 0;
    DecodedImage image;
    if (decodePixelStorage(settings, file, image) &&
        image.pixels.size() != size_t(image.width) * image.height * settings.bitsPerPixel / 8)
        __builtin_trap();
    std::fclose(file);

    // The archive path checks the header in place.
    if (size - 1 >= settings.signatureLength + 1)
    {
        uint32_t side = 0;
        uint64_t bytes = 0;
        parsePixelStorageHeader(settings, data + 1, side, bytes);
    }
    return 0;
}
