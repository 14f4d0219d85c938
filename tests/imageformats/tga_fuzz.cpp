/*
 * Decodes the input as a TGA read through a stream buffer and traps if a successful decode does
 * not hold exactly four bytes per pixel.
 */
#include "imageformats/decoders.h"
#include "io/streambufs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* p = reinterpret_cast<const char*>(data);
    lyr::util::CharArrayIBuf buf(p, p + size);
    lyr::imageformats::DecodedImage image;
    if (lyr::imageformats::decodeTGA(&buf, image) && image.pixels.size() != size_t(image.width) * image.height * 4)
        __builtin_trap();
    return 0;
}
