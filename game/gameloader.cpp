// The loader screen's start: its own resources, the screen, and the main loop that draws it while the start-up
// sequence runs on its worker.
#include "game/gameloader.h"

#include "game/game.h"
#include "game/loaderscreen.h"

#include "core/refcountable.h"
#include "font/ftfont.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "sound/sound.h"

#include <fmt/format.h>

// All three pointers are borrowed. The tree must outlive this object, whose destructor still calls
// it.
game::LoaderLoadCallbacks::LoaderLoadCallbacks(lyr::resource::Tree* tree, LoaderScreen* loader, double* progress)
    : m_tree(tree), m_loader(loader), m_progress(progress)
{
    // The callbacks capture this, so they are valid just as long as this object lives at the same
    // address.
    m_tree->setOnLoad([this](uint32_t count) { m_entry_count = count; },
                      [this](const lyr::String& name) {
                          m_loader->addEntry("Started loading  " + name);
                          m_entry_timer.start();
                      },
                      [this](const lyr::String& name) {
                          m_entry_timer.stop();
                          // The placeholders are numbered because the name comes first in the text
                          // but second among the arguments.
                          m_loader->addEntry(fmt::format("Loaded {1} in {0} ms", m_entry_timer.elapsed(), name));
                          // A list reports its count before its first entry.
                          if (m_entry_count > 0) {
                              *m_progress += m_multiplier * 0.05 / m_entry_count;
                              // With a multiplier of 4 and 10 entries, each adds 4 * 0.05 / 10 =
                              // 0.02, the whole list 0.2. The sum lives outside this object, so
                              // the next list goes on from it.
                              m_loader->setPercent(*m_progress);
                          }
                      });
    m_tree->setOnError([this](lyr::resource::Error* error) {
        const lyr::String text = lyr::resource::format(lyr::resource::ErrorList{error}, "{0}", "\n");
        m_loader->setFatalError(text);
        m_loader->addEntry(text);
    });
}

game::LoaderLoadCallbacks::~LoaderLoadCallbacks()
{
    m_tree->setOnLoad(nullptr, nullptr, nullptr);
    m_tree->setOnError(nullptr);
}

void Game::tryRunLoaderScreen()
{
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(m_renderer);
    // The font and sound types are registered before the load, which needs their creators to build
    // such entries.
    tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                         new lyr::resource::CreatorFor<lyr::freetype::Font>());
    lyr::irrklang::registerSoundType(*tree->factory());

    const lyr::String fileName = resourceFileName("loader_base");
    const lyr::resource::ErrorList errors = tree->loadFromFile(fileName);
    if (!errors.empty()) {
        tree = nullptr;
        const lyr::String message = "Failed to load " + fileName + ": " + lyr::resource::format(errors, "{0}", "\n");
        m_renderer->log()->fatal(message);
        // Deleted here by the caller of the load, and not before their text has gone into the
        // message.
        for (lyr::resource::Error* error : errors) {
            delete error;
        }
        m_renderer->error(message, "Error");
        return;
    }

    m_renderer->addTree("loader_base", tree.get());
    if (lyr::resource::Tree* defaultTree = m_renderer->tree("")) {
        defaultTree->addSubtree(tree.get());
    }
    // Dropped before run(), or this method would hold its reference for as long as the main loop
    // lasts.
    tree = nullptr;

    m_loader_screen = new game::LoaderScreen();
    m_loader_screen->setGame(this);
    // When init fails, the main loop is not entered from here.
    if (m_loader_screen->init(m_config.m_language)) {
        run();
    }
}
