#include "imageformats/decoders.h"

#include <climits>

#include <stb/stb_image.h>

namespace lyr::imageformats
{

bool decodePNG(const unsigned char* data, std::size_t size, PNGImage& out)
{
    if (data == nullptr || size == 0 || size > std::size_t(INT_MAX))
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
    // stbi_info_from_file puts the file back where it was.
    if (stbi_info_from_file(file, &width, &height, &channels) == 0 ||
        !acceptableImageSize(uint64_t(width), uint64_t(height)))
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
