#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "threads/mutex.h"
#include "threads/thread.h"
#include "threads/timer.h"
#include "scene/sprite2d.h"

#include <atomic>
#include <memory>

class Game;

namespace lyr
{
class Font;
class Label;
class Renderer;
class Scene;
class Texture;
namespace animations
{
class Instance;
class TextureCoordinatesList;
} // namespace animations
namespace input
{
class KeyPressEvent;
}
namespace pipeline
{
class Step;
}
namespace resource
{
class Tree;
}
} // namespace lyr

/// A texture and the sprite options that name it; either may be null when a look-up failed.
using TextureOptions = lyr::Pair<lyr::Texture*, lyr::Sprite2D::Options*>;

namespace game
{

/// The start-up screen shown while the game's data loads on a worker thread: a log of the loading steps, a
/// percentage with a ribbon, a caption and falling petals. When the worker ends it installs the game's input
/// handlers and pipeline steps, or shows the fatal error and quits.
class LoaderScreen
{
public:
    /// Makes the scene, the sprites, the labels, the petals and the worker (with an empty function).
    LoaderScreen();
    LoaderScreen(const LoaderScreen&) = delete;
    LoaderScreen& operator=(const LoaderScreen&) = delete;
    /// Releases what the constructor made and the log lines.
    ~LoaderScreen();

    void setGame(Game* game) { m_game = game; }
    /// Builds the screen for the language (0 English, 1 Russian) and starts the worker; false when the worker did
    /// not start.
    bool init(unsigned int language);
    /// The worker's body: Game::performInitialization(true), then finished.
    void executeInThread();
    /// The per-frame step.
    void process();
    void keyPressed(const lyr::input::KeyPressEvent& event);
    /// Leaving during loading: the game's shut-down sequence, then the worker is stopped and waited for.
    void onQuit();
    /// Makes a worker still loading stop early (the quit flag) and waits for it.
    void stopWorker();

    // Called by the initialisation on the worker thread.
    /// The progress as a fraction (1 = complete), under the percent mutex.
    void setPercent(double fraction);
    /// Appends a log entry under the log mutex: yellow when it holds "WARNING" in any case, else red when it
    /// holds "FATAL" or "ERROR", else white.
    void addEntry(const lyr::String& text);
    void setFatalError(const lyr::String& message);
    /// True once the user left during loading.
    bool isQuitting() const;

    /// Brings the log labels up to date; the caller holds the log mutex.
    void updateText();
    void updatePercents();
    /// The options of that name in the tree's root folder, then in each subtree; then their texture likewise.
    TextureOptions fetch(lyr::resource::Tree* tree, const lyr::String& name);

    void initBackground(const TextureOptions& options) const;
    void initTavriSprite(const TextureOptions& options, double margin1, double margin2) const;
    void initWaitLabel(lyr::Font* font, const lyr::String& text) const;
    void initLogEntries(lyr::Font* font, const TextureOptions& options, double margin1, double margin2);
    void initPercentAndRibbon(lyr::Font* font, const TextureOptions& options);
    void initPetals(lyr::Renderer* renderer, lyr::resource::Tree* tree);

private:
    lyr::pipeline::Step* m_step = nullptr;
    lyr::Scene* m_scene = nullptr;
    lyr::Sprite2D* m_background = nullptr;
    lyr::Sprite2D* m_portrait = nullptr;
    lyr::Sprite2D* m_ribbon_fill = nullptr;
    lyr::Sprite2D* m_ribbon = nullptr;
    lyr::Sprite2D* m_log_panel = nullptr;
    lyr::Sprite2D* m_scroll_thumb = nullptr;
    lyr::Label* m_wait_label = nullptr;
    lyr::Label* m_percent_label = nullptr;
    /// One per visible log line, top to bottom; each holds a reference. Guarded by m_log_mutex.
    lyr::Vector<lyr::Label*> m_log_lines;
    lyr::animations::TextureCoordinatesList* m_petal_animation = nullptr;
    lyr::Vector<lyr::animations::Instance*> m_petal_instances;
    lyr::Vector<lyr::Sprite2D*> m_petals;
    lyr::Vector<double> m_petal_base_x;
    lyr::Timer m_recycle_timer;
    lyr::Timer m_frame_timer;
    lyr::AColor m_background_color = lyr::AColor(255, 223, 239, 0);
    double m_screen_width = 0.0;
    double m_screen_height = 0.0;
    int m_line_width = 0;
    /// Guarded by m_log_mutex.
    lyr::Vector<lyr::Pair<lyr::AColor, lyr::String>> m_entries;
    unsigned int m_shown_count = 0;
    /// Guarded by m_log_mutex.
    unsigned int m_first_shown = 0;
    lyr::Size2D m_full_percent_size;
    Game* m_game = nullptr;
    unsigned int m_frame_counter = 0;
    /// Guarded by m_log_mutex.
    bool m_text_changed = false;
    /// Guarded by m_percent_mutex.
    double m_percent = 0.0;
    /// Guarded by m_percent_mutex.
    bool m_percent_changed = false;
    lyr::Mutex m_log_mutex;
    lyr::Mutex m_percent_mutex;
    /// Written by the worker; read by the main thread only after it has waited for the worker.
    lyr::Maybe<lyr::String> m_fatal_error;
    /// Set by the worker when the initialisation returns.
    std::atomic<bool> m_finished{false};
    /// Set by the main thread when the user leaves during loading; read by the worker.
    std::atomic<bool> m_quitting{false};
    lyr::Thread m_worker;

    /// Set by the hand-over, which happens once (main thread).
    bool m_handed_over = false;
    /// Expires with the screen: its pipeline step and input handlers then do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace game
