/*
 * Computes the built-in 64 x 64 picture and hooks the texture class into the engine. The picture
 * is built once in static storage and published through a plain pointer, which texture buffers
 * read without owning it. The registration function makes textures creatable by class name and
 * hands renderers the built-in image loaders.
 */
#include "texture/texture.h"

#include "imageformats/loader.h"
#include "render/renderer.h"
#include "resource/factory.h"

#include <array>

namespace lyr
{

namespace
{

// A 64 x 64 checkerboard of 8-pixel magenta and black squares: unmistakable where a picture is missing.
const std::array<unsigned char, util::DefaultImage::Count>& defaultPicture()
{
    static const std::array<unsigned char, util::DefaultImage::Count> picture = [] {
        std::array<unsigned char, util::DefaultImage::Count> p{};
        for (std::size_t y = 0; y < 64; ++y)
        {
            for (std::size_t x = 0; x < 64; ++x)
            {
                // Integer division picks the square: x = 8, y = 0 gives 1 + 0, odd, so black; x =
                // 8, y = 8 gives 2, so magenta.
                const bool on = ((x / 8) + (y / 8)) % 2 == 0;
                unsigned char* px = p.data() + (y * 64 + x) * 4;
                px[0] = on ? 255 : 0;
                px[1] = 0;
                px[2] = on ? 255 : 0;
                px[3] = 255;
            }
        }
        return p;
    }();
    return picture;
}

} // namespace

// Going through the function builds the array before its address is taken, and the static storage
// keeps the pointer valid afterwards.
const unsigned char* const util::DefaultImage::Data = defaultPicture().data();

void registerTextureResourceTypes()
{
    resource::builtins::registerCreator(Texture::globalMetaData()->name(), []() -> resource::Resource* {
        return new Texture();
    });
    Renderer::setDefaultTextureLoaders([](Renderer* renderer) {
        for (const char* const* name = imageformats::builtinLoaderNames(); *name != nullptr; ++name)
            renderer->setTextureLoader(*name, imageformats::createBuiltinLoader(*name));
    });
}

} // namespace lyr
