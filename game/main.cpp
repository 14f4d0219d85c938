// The program: builds the game on the renderer, runs it, and builds a fresh one when a restart was asked for.
#include "game/enginetypes.h"
#include "game/game.h"

#include "render/renderer.h"
#include "sound/updatestep.h"

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    srand(static_cast<unsigned int>(time(nullptr)));
    // Before the renderer: its default tree takes the resource creators registered when it is made.
    registerEngineTypes();
    lyr::Renderer* renderer = lyr::Renderer::ref();
    lyr::irrklang::installUpdateStep(renderer->pipeline());

    bool restart = false;
    int status = 0;
    do {
        Game* game = new Game(renderer);
        game->runWithArguments(argc, argv);
        restart = game->isRestartRequired();
        status = game->exitStatus();
        delete game;
        if (restart) {
            // A new pipeline, which needs the sound step again.
            renderer->reset();
            lyr::irrklang::installUpdateStep(renderer->pipeline());
        }
    } while (restart);
    return status;
}
