// Loads the staged runtime folder the way the game does (working folder bin/) and looks up every name the game
// reads by fixed name, with its class. Runs in the build tree's runtime/bin.

#include "core/refcountable.h"
#include "font/font.h"
#include "font/ftfont.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "sound/sound.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

enum class Kind
{
    Options,
    Texture,
    Font,
    Sound,
};

// A name the game looks up. Width and height, when not 0, are the sprite's size (options) or the image's (a texture).
struct Name
{
    std::string name;
    Kind kind;
    double width = 0;
    double height = 0;
};

// One resource tree of the game: the lists loaded into it in order (relative to bin/) and the names it must hold.
struct TreeCase
{
    std::string tree;
    std::vector<std::string> lists;
    std::vector<Name> names;
    // Whether the textures of this tree are built without mipmaps (the full-screen pictures).
    bool noMipmaps = false;
};

std::vector<Name> numbered(const std::string& prefix, int count, Kind kind, double width = 0, double height = 0)
{
    std::vector<Name> names;
    for (int i = 1; i <= count; ++i)
        names.push_back({prefix + std::to_string(i), kind, width, height});
    return names;
}

std::vector<Name> join(std::vector<Name> a, const std::vector<Name>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Name> sounds(const std::vector<std::string>& names)
{
    std::vector<Name> result;
    for (const std::string& name : names)
        result.push_back({"sounds/" + name, Kind::Sound});
    return result;
}

// The trees and names of the first playable set. Extend a row's lists and names for new content.
std::vector<TreeCase> treeCases()
{
    const double W = 800, H = 600;
    return {
        {"", {"resources_core.json", "sounds.json"},
         join(join({{"white", Kind::Options, 8, 8},
                    {"interface/transparency", Kind::Options},
                    {"interface/panel", Kind::Options},
                    {"interface/highlight", Kind::Options},
                    {"hud/life", Kind::Options},
                    {"hud/bomb", Kind::Options},
                    {"player/idle", Kind::Options, 64, 96},
                    {"player/punch", Kind::Options, 64, 96},
                    {"player/portrait", Kind::Options},
                    {"textures/ball", Kind::Texture, 24, 24},
                    {"ball/overlay", Kind::Options, 24, 24}},
                   numbered("player/walk_", 4, Kind::Options, 64, 96)),
              sounds({"ball_hit", "pad_hit", "click", "click2", "pause", "unpause", "bonus/2", "broken_glass",
                      "graze", "card_hit", "themes/title", "themes/act1", "themes/act2", "themes/level1",
                      "themes/act_complete"}))},
        {"fonts",
         {"fonts.json"},
         {{"DejaVu Sans", Kind::Font},
          {"DejaVu Sans Mono", Kind::Font},
          {"Barcade Brawl Regular", Kind::Font},
          {"New Computer Modern Bold", Kind::Font}}},
        {"loader_base",
         {"resources/base/loader_base.json"},
         join({{"loader/white", Kind::Options},
               {"loader/image", Kind::Options, 160, 160},
               {"Barcade Brawl Regular", Kind::Font},
               {"New Computer Modern Bold", Kind::Font}},
              numbered("loader/petal_", 27, Kind::Options))},
        {"acttransition_base",
         {"resources/base/acttransition_base.json"},
         {{"act/chapter1", Kind::Options, W, H}, {"act/chapter2", Kind::Options, W, H}},
         true},
        {"chapter1",
         {"resources/base/chapter1.json"},
         {{"cards/red", Kind::Options, 40, 56},
          {"cards/blue", Kind::Options, 40, 56},
          {"cards/gold", Kind::Options, 40, 56},
          {"backgrounds/level1", Kind::Options, W, H},
          {"backgrounds/level2", Kind::Options, W, H},
          {"backgrounds/level3", Kind::Options, W, H}},
         true},
        {"artifactselect_base", {"resources/base/artifactselect_base.json"}, {}},
    };
}

// A tree as the game makes one: FreeType fonts everywhere, sounds in every tree but "fonts".
lyr::Ref<lyr::resource::Tree> makeTree(const std::string& name)
{
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    lyr::resource::Factory* factory = tree->factory();
    factory->add(lyr::freetype::Font::globalMetaData()->name(), new lyr::resource::CreatorFor<lyr::freetype::Font>());
    if (name != "fonts")
        lyr::irrklang::registerSoundType(*factory);
    return tree;
}

// The rectangle's width (axis 0) or height (axis 1).
double extent(const lyr::Rect2D& r, int axis)
{
    double lo = 0, hi = 0;
    for (int i = 0; i < 4; ++i)
    {
        const double v = axis == 0 ? r[i].x() : r[i].y();
        lo = i == 0 ? v : std::min(lo, v);
        hi = i == 0 ? v : std::max(hi, v);
    }
    return hi - lo;
}

// Looks a name up in the tree with its class (and its size, when the table gives one).
void checkName(lyr::resource::Tree& tree, const Name& n)
{
    switch (n.kind)
    {
    case Kind::Options: {
        auto* options = tree.get<lyr::Sprite2D::Options>(n.name);
        ASSERT_NE(options, nullptr);
        if (n.width > 0)
        {
            EXPECT_EQ(extent(options->Rectangle, 0), n.width);
            EXPECT_EQ(extent(options->Rectangle, 1), n.height);
        }
        break;
    }
    case Kind::Texture: {
        auto* texture = tree.get<lyr::Texture>(n.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(double(texture->m_width), n.width);
        EXPECT_EQ(double(texture->m_height), n.height);
        break;
    }
    case Kind::Font: {
        auto* font = dynamic_cast<lyr::freetype::Font*>(tree.get<lyr::Font>(n.name));
        ASSERT_NE(font, nullptr);
        lyr::Font::ScopedState state(font, 27, 1.0f);
        EXPECT_GT(font->size("Loading...", 0).width, 0.0);
        break;
    }
    case Kind::Sound: {
        auto* sound = tree.get<lyr::irrklang::Sound>(n.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound->s(), nullptr);
        break;
    }
    }
}

// Sprite options show a part of a texture of the same tree.
void checkOptions(lyr::resource::Tree& tree, const lyr::Sprite2D::Options& options, bool noMipmaps)
{
    auto* texture = tree.get<lyr::Texture>(options.Texture);
    ASSERT_NE(texture, nullptr) << options.Texture;
    EXPECT_EQ(texture->m_build_mipmaps, !noMipmaps);
    const lyr::Rect2D& r = options.TextureRectangle;
    EXPECT_GE(r[0].x(), 0);
    EXPECT_GE(r[0].y(), 0);
    EXPECT_LE(r[2].x(), double(texture->m_width));
    EXPECT_LE(r[2].y(), double(texture->m_height));
    EXPECT_GT(extent(r, 0), 0);
    EXPECT_GT(extent(r, 1), 0);
}

class ContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        lyr::freetype::Font::setMinCacheFontSize(25);
        lyr::freetype::Font::setMaxCacheFontSize(30);
    }
};

TEST_F(ContentTest, EveryListLoadsAndEveryNameResolvesWithItsClass)
{
    for (const TreeCase& c : treeCases())
    {
        SCOPED_TRACE("tree \"" + c.tree + "\"");
        lyr::Ref<lyr::resource::Tree> tree = makeTree(c.tree);
        for (const std::string& list : c.lists)
        {
            const lyr::Maybe<lyr::String> errors = tree->tryLoadFromFile(list);
            EXPECT_FALSE(errors.exists()) << list << ":\n" << (errors.exists() ? errors.value() : "");
        }
        for (const Name& n : c.names)
        {
            SCOPED_TRACE(n.name);
            checkName(*tree, n);
        }

        lyr::Vector<lyr::resource::Resource*> resources;
        tree->root()->collectResources(resources);
        EXPECT_FALSE(resources.empty());
        for (lyr::resource::Resource* resource : resources)
        {
            if (auto* options = dynamic_cast<lyr::Sprite2D::Options*>(resource))
            {
                SCOPED_TRACE(options->name());
                checkOptions(*tree, *options, c.noMipmaps);
            }
        }
    }
}

} // namespace
