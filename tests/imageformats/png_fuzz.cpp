/*
 * Feeds the same bytes to the PNG decoder twice, from memory and through a FILE opened over them,
 * and frees the pixels only after a successful decode.
 */
#include "imageformats/decoders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lyr::imageformats::PNGImage image;
    if (lyr::imageformats::decodePNG(data, size, image))
        lyr::imageformats::freePNG(image.pixels);

    // The FILE path goes through stb_image's stdio callbacks.
    if (size == 0)
        return 0;
    // The stream is opened for reading only, so casting away const does not let the input change.
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr)
        return 0;
    lyr::imageformats::PNGImage fromFile;
    if (lyr::imageformats::decodePNG(file, fromFile))
        lyr::imageformats::freePNG(fromFile.pixels);
    std::fclose(file);
    return 0;
}
