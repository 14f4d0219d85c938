/*
 * Fills the engine's class and resource registries (scene graph, layouts, custom classes,
 * textures, atlases, fonts, sounds) in one pass that a function-local static runs on the first
 * call.
 */
#include "game/enginetypes.h"

#include "animations/animationsanimations.h"
#include "custom/customclasses.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "layouts/grid.h"
#include "resource/factory.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

void registerEngineTypes()
{
    // Initialising the static runs the lambda: concurrent first callers wait for it to finish, and
    // an exception would leave it to run again.
    static const bool registered = [] {
        lyr::registerSceneGraphClasses();
        lyr::layouts::registerLayoutClasses();
        lyr::db::custom::registerCustomClasses();
        lyr::registerTextureResourceTypes();
        lyr::resource::registerTextureAtlasFileType();
        lyr::registerFontResourceTypes();
        // Keyed by the class's own metadata name; each call makes a new font.
        lyr::resource::builtins::registerCreator(
            lyr::freetype::Font::globalMetaData()->name(),
            []() -> lyr::resource::Resource* { return new lyr::freetype::Font(); });
        lyr::irrklang::registerSoundType();
        lyr::animations::installIntoRenderers();
        return true;
    }();
    (void)registered;
}
