#include "game/natives/effectnatives.h"

#include "game/game.h"
#include "game/natives/nullablearguments.h"
#include "game/natives/treelookup.h"

#include "animations/animationstexture.h"
#include "jsglue/callables.h"
#include "resource/folder.h"
#include "resource/resource.h"

#include <cstdint>
#include <map>

namespace game::natives
{

namespace
{

using lyr::animations::TextureCoordinatesList;

/// The digits of the name, in order, as one number; empty when it does not fit in 32 bits.
lyr::Maybe<uint32_t> frameNumber(const lyr::String& name)
{
    uint64_t number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') {
            continue;
        }
        number = number * 10 + static_cast<uint64_t>(c - '0');
        if (number > UINT32_MAX) {
            return lyr::Maybe<uint32_t>();
        }
    }
    return lyr::Maybe<uint32_t>(static_cast<uint32_t>(number));
}

/// Fills the list from the folder of that name; a missing folder leaves the list as it was.
::jsglue::Callable* frameListBuilder(Game* game, const char* native, const char* folderName)
{
    return new ::jsglue::VoidLambda<lyr::Maybe<TextureCoordinatesList*>>(
        [game, native, folderName](const lyr::Maybe<TextureCoordinatesList*>& argument) {
            TextureCoordinatesList* list = nonNull(argument, native, "texture coordinates list");
            if (!list) {
                return;
            }
            list->setTreeName(game->renderer(), "");
            lyr::resource::Folder* folder = findFolder(game->renderer(), folderName);
            if (!folder) {
                return;
            }
            list->setParentFolder(folder);
            list->setList(numberedFrames(*folder));
        });
}

} // namespace

lyr::Vector<lyr::String> numberedFrames(const lyr::resource::Folder& folder)
{
    std::map<uint32_t, lyr::String> named;
    for (auto it = folder.resourceListBegin(); it != folder.resourceListEnd(); ++it) {
        if (!it->second || !it->second->isInstanceOf("lyr::Sprite2D::Options")) {
            continue;
        }
        const lyr::Maybe<uint32_t> number = frameNumber(it->first);
        if (number.exists()) {
            named[number.value()] = it->first;
        }
    }
    lyr::Vector<lyr::String> frames;
    for (uint32_t number = 0; named.count(number) != 0; ++number) {
        frames.push_back(named[number]);
    }
    return frames;
}

::jsglue::Callable* initFireTextureCoordinateList(Game* game)
{
    return frameListBuilder(game, "init_fire_texture_coordinate_list", "background1_fire");
}

::jsglue::Callable* initParticleFieldTextureCoordinateList(Game* game)
{
    return frameListBuilder(game, "init_particle_field_texture_coordinate_list", "background1_particle_field");
}

} // namespace game::natives
