// The program: builds the game on the renderer, runs it, and builds a fresh one when a restart was asked for.
#include "game/game.h"

#include "custom/customclasses.h"
#include "font/ftfont.h"
#include "font/texturemappedfont.h"
#include "layouts/grid.h"
#include "render/renderer.h"
#include "resource/factory.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "sound/updatestep.h"
#include "texture/texture.h"
#include "textureatlas/textureatlasfile.h"

#include <cstdlib>
#include <ctime>

namespace
{

/// What the engine needs registered once per process, before any database, tree or script context is made.
void registerEngineTypes()
{
    lyr::registerSceneGraphClasses();
    lyr::layouts::registerLayoutClasses();
    lyr::db::custom::registerCustomClasses();
    lyr::registerTextureResourceTypes();
    lyr::resource::registerTextureAtlasFileType();
    lyr::registerFontResourceTypes();
    lyr::resource::builtins::registerCreator(lyr::freetype::Font::globalMetaData()->name(),
                                             []() -> lyr::resource::Resource* { return new lyr::freetype::Font(); });
    lyr::irrklang::registerSoundType();
}

} // namespace

int main(int argc, char** argv)
{
    srand(static_cast<unsigned int>(time(nullptr)));
    // Before the renderer: its default tree takes the resource creators registered when it is made.
    registerEngineTypes();
    lyr::Renderer* renderer = lyr::Renderer::ref();
    lyr::irrklang::installUpdateStep(renderer->pipeline());

    bool restart = false;
    do {
        Game* game = new Game(renderer);
        game->runWithArguments(argc, argv);
        restart = game->isRestartRequired();
        delete game;
        if (restart) {
            // A new pipeline, which needs the sound step again.
            renderer->reset();
            lyr::irrklang::installUpdateStep(renderer->pipeline());
        }
    } while (restart);
    return 0;
}
