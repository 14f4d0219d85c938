#pragma once

// A small picture of four known colours for the window tests' read-backs.

#include "imageformats/decoders.h"
#include "render/renderer.h"
#include "texture/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace gametesting
{

/// A 64 x 64 picture in four colours: red top left, green top right, blue bottom left, white bottom right (rows
/// from the top), loaded through a BMP file the way a texture of the content is.
inline lyr::Texture* quadrantTexture(lyr::Renderer* renderer)
{
    const std::array<int, 3> corners[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<unsigned char> pixels(64 * 64 * 3);
    for (int row = 0; row < 64; ++row) {
        for (int column = 0; column < 64; ++column) {
            const std::array<int, 3>& c = corners[(row < 32 ? 0 : 2) + (column < 32 ? 0 : 1)];
            for (int i = 0; i < 3; ++i) {
                pixels[size_t((row * 64 + column) * 3 + i)] = static_cast<unsigned char>(c[size_t(i)]);
            }
        }
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zelt_quadrants_" + std::to_string(::getpid()) + ".bmp")).string();
    EXPECT_TRUE(lyr::imageformats::dumpToBMP(path, 64, 64, 3, pixels.data()));
    auto* texture = new lyr::Texture();
    EXPECT_TRUE(texture->load(lyr::String(path), renderer));
    std::filesystem::remove(path);
    return texture;
}

} // namespace gametesting
