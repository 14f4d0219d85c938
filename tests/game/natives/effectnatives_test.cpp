// The frame lists of the first background: numbered frames of a folder, and the two natives that fill a texture
// coordinates list from their folders.
#include "game/game.h"
#include "game/natives/effectnatives.h"
#include "game/natives/gamenatives.h"

#include "../gametesting.h"

#include "animations/animationstexture.h"
#include "core/refcountable.h"
#include "jsglue/values.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using lyr::animations::TextureCoordinatesList;

lyr::Vector<lyr::String> names(std::initializer_list<const char*> list)
{
    lyr::Vector<lyr::String> out;
    for (const char* name : list) {
        out.push_back(name);
    }
    return out;
}

/// Sprite options under each name (the folder holds them).
void addFrames(lyr::resource::Folder& folder, const std::vector<std::string>& frames)
{
    for (const std::string& name : frames) {
        lyr::Ref<lyr::Sprite2D::Options> options(new lyr::Sprite2D::Options());
        ASSERT_TRUE(folder.addResource(name, options.get(), true));
    }
}

TEST(NumberedFrames, ReadsTheDigitsOfEachNameAsOneNumber)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> frames;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"numbers 1 to 8: no frame 0", {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}, {}},
        {"0, 1 and 3 stop at the gap", {"f0", "f1", "f3"}, {"f0", "f1"}},
        {"letters only count as 0", {"glow", "f1"}, {"glow", "f1"}},
        {"digits spread over the name", {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11",
                                        "1x2"},
         {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "1x2"}},
        {"leading zeros", {"frame_000", "frame_001"}, {"frame_000", "frame_001"}},
        // 10000000001981284354 is 2 modulo 2^32: read with wrapping it would become frame 2.
        {"a twenty-digit name is left out", {"f0", "f1", "10000000001981284354"}, {"f0", "f1"}},
        {"2^32 is left out, 2^32 - 1 kept", {"f0", "4294967296", "4294967295"}, {"f0"}},
        {"an empty folder", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lyr::resource::Folder folder;
        ASSERT_NO_FATAL_FAILURE(addFrames(folder, c.frames));
        const lyr::Vector<lyr::String> frames = game::natives::numberedFrames(folder);
        EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.end()), c.expected);
    }
}

TEST(NumberedFrames, KeepsTheLaterOfTwoNamesOfOneNumberAndOnlySpriteOptions)
{
    lyr::resource::Folder folder;
    ASSERT_NO_FATAL_FAILURE(addFrames(folder, {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "a1b0",
                                               "c10"}));
    // Another class under a frame's number is not a frame.
    lyr::Ref<TextureCoordinatesList> other(new TextureCoordinatesList());
    ASSERT_TRUE(folder.addResource("x11", other.get(), true));
    std::string later;
    for (auto it = folder.resourceListBegin(); it != folder.resourceListEnd(); ++it) {
        if (it->first == "a1b0" || it->first == "c10") {
            later = it->first;
        }
    }
    const lyr::Vector<lyr::String> frames = game::natives::numberedFrames(folder);
    ASSERT_EQ(frames.size(), 11u);
    EXPECT_EQ(std::string(frames[10]), later);
}

class FrameListNatives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game = new Game(&renderer);
        game::natives::registerNatives(game, game->context(), 77, 78);
        list = lyr::makeRef<TextureCoordinatesList>();
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        ::jsglue::PushValue<TextureCoordinatesList*>::perform(context, list.get());
        duk_put_global_string(context->handle(), "list");
    }
    void TearDown() override
    {
        list->setParentFolder(nullptr);
        delete game;
    }
    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }

    lyr::Renderer renderer;
    Game* game = nullptr;
    lyr::Ref<TextureCoordinatesList> list;
};

TEST_F(FrameListNatives, FillTheListFromTheirFolderInTheTrees)
{
    // The fire's folder only in a subtree, the particle field's in the default tree's root.
    lyr::Ref<lyr::resource::Tree> subtree(new lyr::resource::Tree(&renderer));
    auto* fire = new lyr::resource::Folder();
    ASSERT_TRUE(subtree->root()->addFolder("background1_fire", fire));
    ASSERT_NO_FATAL_FAILURE(addFrames(*fire, {"fire_1", "fire_0", "fire_2"}));
    ASSERT_TRUE(renderer.tree("")->addSubtree(subtree.get()));
    auto* field = new lyr::resource::Folder();
    ASSERT_TRUE(renderer.tree("")->root()->addFolder("background1_particle_field", field));
    ASSERT_NO_FATAL_FAILURE(addFrames(*field, {"p0"}));

    run("init_fire_texture_coordinate_list(list);");
    EXPECT_EQ(list->parentFolder(), fire);
    EXPECT_EQ(list->list(), names({"fire_0", "fire_1", "fire_2"}));
    run("init_particle_field_texture_coordinate_list(list);");
    EXPECT_EQ(list->parentFolder(), field);
    EXPECT_EQ(list->list(), names({"p0"}));

    // A missing folder leaves the list as it was.
    list->setParentFolder(nullptr);
    renderer.tree("")->root()->removeFolder("background1_particle_field", true);
    run("init_particle_field_texture_coordinate_list(list);");
    EXPECT_EQ(list->parentFolder(), nullptr);
    EXPECT_EQ(list->list(), names({"p0"}));
    renderer.tree("")->removeSubtree(subtree.get());
}

TEST_F(FrameListNatives, NullListIsLoggedAndLeftAlone)
{
    for (const char* native : {"init_fire_texture_coordinate_list", "init_particle_field_texture_coordinate_list"}) {
        SCOPED_TRACE(native);
        gametesting::LogCapture log;
        run(std::string(native) + "(null);");
        const auto warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].priority, lyr::log::WARNING);
        EXPECT_NE(warnings[0].text.find(native), std::string::npos);
    }
}

} // namespace
