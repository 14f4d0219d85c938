/*
 * Shows a loading screen while a worker thread runs the game's initialisation. init() lays out the
 * screen, registers a pipeline step and input handlers, and starts the worker last. The worker's
 * side reports through addEntry() and setPercent(), which store values under a mutex and raise a
 * flag; process(), run by the pipeline, turns them into labels and a bar and moves the falling
 * petals. When the worker raises m_finished, process() hands over once: it queues the screen's
 * removal with the transition, then either reports a fatal error or installs the game's own
 * controls and pipeline. The game must be set before init().
 */
#include "game/loaderscreen.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "font/font.h"
#include "gl/camera.h"
#include "input/controls.h"
#include "input/events.h"
#include "input/handlers.h"
#include "input/keys.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <numbers>

namespace
{

using lyr::AColor;

const AColor White(255, 255, 255, 0);
const AColor Black(0, 0, 0, 0);
const AColor Yellow(255, 255, 0, 0);
const AColor Red(255, 0, 0, 0);

// At 0.08 pixels per millisecond a petal falls 72 pixels in one recycle period of 900 ms, so
// petals that enter one period apart stay about 72 pixels apart vertically.
constexpr unsigned int PetalCount = 8;
constexpr unsigned int PetalFrames = 27;
constexpr double PetalFall = 0.08;         // pixels per millisecond
constexpr double PetalSway = 50.0;         // pixels either side of the base line
constexpr double PetalSwayPeriod = 650.0;  // pixels of fall per sway
constexpr double RecyclePeriod = 900.0;    // milliseconds
constexpr unsigned int LabelRefreshFrames = 20;
// init() puts this mark on the step and the destructor removes by it, so both must use the same
// constant.
const char* const StepMark = "game::LoaderScreen::process";

/// Where petal i of n sways at the height y around its base line.
double swayX(double y, size_t i, double n, double baseX)
{
    // The phases spread over half a turn so that petals do not sway in step. With n = 8 and y = 0,
    // petal 0 sits on its base line and petal 4 has the phase pi/2, which puts it 50 pixels to the
    // right.
    const double phase = static_cast<double>(i) * std::numbers::pi / n;
    return PetalSway * std::sin(2 * std::numbers::pi * y / PetalSwayPeriod + phase) + baseX;
}

/// Width and height of the text in the font at the size.
lyr::Size2D measure(lyr::Font* font, unsigned int size, const lyr::String& text)
{
    lyr::Font::ScopedState state(font, size, 1.0f);
    return font->size(text, 0);
}

/// Calls the function for its events while the screen that made it lives; the controls may keep it longer.
class GuardedHandler : public lyr::input::AbstractHandler
{
public:
    using Function = std::function<void(const lyr::input::AbstractEvent&)>;
    GuardedHandler(std::weak_ptr<bool> alive, Function function)
        : m_alive(std::move(alive)), m_function(std::move(function))
    {
    }
    void invoke(const lyr::input::AbstractEvent& event) override
    {
        // The screen's destructor resets the shared pointer, so lock() then yields null and the
        // event is dropped before the function can touch the destroyed screen.
        if (m_alive.lock()) {
            m_function(event);
        }
    }

private:
    std::weak_ptr<bool> m_alive;
    Function m_function;
};

/// The rectangle from (x0, y0) to (x1, y1).
lyr::Rect2D rect(double x0, double y0, double x1, double y1)
{
    return lyr::Rect2D(x0, y0, x1, y1);
}

} // namespace

// Creates every drawable and takes one reference on each, which the destructor gives back. Nothing
// is placed or attached to a renderer here, because that needs the game, and init() does it.
game::LoaderScreen::LoaderScreen()
{
    m_scene = new lyr::Scene();
    m_scene->addRef();
    // The array holds the addresses of the members, so the loop below fills the members
    // themselves.
    lyr::Sprite2D** sprites[] = {&m_background, &m_portrait, &m_ribbon_fill, &m_ribbon, &m_log_panel, &m_scroll_thumb};
    for (lyr::Sprite2D** sprite : sprites) {
        *sprite = new lyr::Sprite2D();
        (*sprite)->addRef();
    }
    m_wait_label = new lyr::Label();
    m_wait_label->addRef();
    m_percent_label = new lyr::Label();
    m_percent_label->addRef();
    // One looped animation serves all petals. Each petal has its own instance of it, and that is
    // what allows different start times.
    m_petal_animation = new lyr::animations::TextureCoordinatesList();
    m_petal_animation->addRef();
    m_petal_animation->setLooped(true);
    for (unsigned int i = 0; i < PetalCount; ++i) {
        lyr::Sprite2D* petal = new lyr::Sprite2D();
        petal->addRef();
        m_petals.push_back(petal);
        // Runs parallel to m_petals and m_petal_instances: index i means the same petal in all
        // three, so they must grow together.
        m_petal_base_x.push_back(0.0);
        lyr::animations::Instance* instance = new lyr::animations::Instance();
        instance->addRef();
        instance->setObject(petal);
        instance->setAnimation(m_petal_animation);
        m_petal_instances.push_back(instance);
    }
    m_background_color = AColor(255, 223, 239, 0);
}

// Tears down in order of dependence: first the worker that uses this object, then the step and the
// handlers that call into it, then the animation instances that refer to the petals, and the
// drawables and scene at the end.
game::LoaderScreen::~LoaderScreen()
{
    // A worker still loading works on this screen: make it stop early and wait for it.
    if (m_worker.running()) {
        // Raised before the stop so that code polling isQuitting() on the worker already sees it
        // while this thread waits.
        m_quitting = true;
        m_worker.stop();
        m_worker.wait();
    }
    // A screen that was given no game has no renderer, and the pipeline and animation clean-up is
    // then skipped.
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    if (renderer && m_step) {
        // By mark: the pipeline may have been rebuilt since, deleting the step.
        renderer->pipeline()->removeByMarkWith(StepMark);
    }
    m_step = nullptr;
    // From here on the input handlers and the step's function, which hold weak pointers to this,
    // do nothing when called.
    m_alive.reset();

    for (lyr::animations::Instance* instance : m_petal_instances) {
        // The renderer's list must let go of the instance before the screen drops its own
        // reference and the petal the instance animates.
        if (renderer && renderer->animations()) {
            renderer->animations()->remove(instance);
        }
        instance->delRef();
    }
    m_petal_instances.clear();
    for (lyr::Sprite2D* petal : m_petals) {
        petal->delRef();
    }
    m_petals.clear();
    for (lyr::Label* line : m_log_lines) {
        line->delRef();
    }
    m_log_lines.clear();
    m_petal_animation->delRef();
    lyr::Sprite2D* sprites[] = {m_background, m_portrait, m_ribbon_fill, m_ribbon, m_log_panel, m_scroll_thumb};
    for (lyr::Sprite2D* sprite : sprites) {
        sprite->delRef();
    }
    m_wait_label->delRef();
    m_percent_label->delRef();
    m_scene->delRef();
}

// Resets the shared state, builds the screen and starts loading. Returns false, after showing an
// error, when the worker thread could not be started. The resets come first because the worker and
// process() both act on these flags.
bool game::LoaderScreen::init(unsigned int language)
{
    {
        lyr::ScopedLock log(&m_log_mutex);
        m_entries.clear();
        m_shown_count = 0;
        m_first_shown = 0;
        m_text_changed = false;
    }
    {
        lyr::ScopedLock percent(&m_percent_mutex);
        m_percent = 0.0;
        m_percent_changed = false;
    }
    m_quitting = false;
    m_finished = false;
    m_handed_over = false;
    m_frame_counter = 0;
    m_fatal_error.clear();

    lyr::Renderer* renderer = m_game->renderer();
    m_screen_width = renderer->settings()->width();
    m_screen_height = renderer->settings()->height();
    m_scene->setRenderer(renderer);
    m_scene->setCamera(
        new lyr::OrthographicCamera(static_cast<int>(m_screen_width), static_cast<int>(m_screen_height)));

    // A missing tree, font or image does not stop the set-up: fetch() and the init functions
    // accept null and leave that element off the screen.
    lyr::resource::Tree* tree = renderer->tree("loader_base");
    const TextureOptions white = fetch(tree, "loader/white");
    // The order of these calls matters. The log panel is measured from the portrait's width and
    // the wait label's height, and the percentage and ribbon are placed from the log panel.
    initBackground(white);
    initTavriSprite(fetch(tree, "loader/image"), 20, 20);

    lyr::Font* captionFont = tree ? tree->get<lyr::Font>("Barcade Brawl Regular") : nullptr;
    lyr::Font* logFont = tree ? tree->get<lyr::Font>("New Computer Modern Bold") : nullptr;
    // A language other than 0 or 1 gets no wait label; initLogEntries() then reserves no height
    // for it.
    if (language == 0) {
        initWaitLabel(captionFont, "Loading...");
    } else if (language == 1) {
        initWaitLabel(captionFont, utf8_to_cp1251("Загрузка..."));
    }
    initLogEntries(logFont, white, 20, 20);
    initPercentAndRibbon(captionFont, white);
    initPetals(renderer, tree);

    renderer->add(m_scene);
    // Both timers must be running before the first process(), which reads the elapsed time from
    // them.
    m_frame_timer.start();
    m_recycle_timer.start();

    // The pipeline and the controls may keep their callbacks longer than the screen exists, so
    // each callback checks this pointer before it uses the screen.
    const std::weak_ptr<bool> alive = m_alive;
    m_step = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this, alive] {
        if (alive.lock()) {
            process();
        }
    }));
    m_step->mark(StepMark);
    m_step->setSource(lyr::pipeline::SS_User);
    renderer->pipeline()->append(m_step);

    renderer->controls()->add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_KeyPress),
                              new GuardedHandler(alive, [this](const lyr::input::AbstractEvent& event) {
                                  if (const auto* key = dynamic_cast<const lyr::input::KeyPressEvent*>(&event)) {
                                      keyPressed(*key);
                                  }
                              }));
    renderer->controls()->add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_Quit),
                              new GuardedHandler(alive, [this](const lyr::input::AbstractEvent&) { onQuit(); }));

    // Started last: from this point the worker may add log entries and percentages at any moment,
    // so the labels and the layout have to be complete.
    m_worker = lyr::Thread(this, &LoaderScreen::executeInThread);
    if (!m_worker.run()) {
        renderer->error("Unable to start loading resources...", "Error");
        return false;
    }
    return true;
}

void game::LoaderScreen::executeInThread()
{
    // However the initialisation ends, the screen hands over: an exception is a fatal error, not a screen
    // that waits for good.
    try {
        m_game->performInitialization(true);
    } catch (const std::exception& e) {
        setFatalError(e.what());
    }
    // Set after everything else, because process() reads m_fatal_error and hands over as soon as
    // it sees this flag.
    m_finished = true;
}

// Refreshes the texts at intervals, moves the petals each time, sends at most one fallen petal
// back to the top per period, and performs the hand-over once the worker has finished.
void game::LoaderScreen::process()
{
    // The step is removed with a delay, so it may be called again after the hand-over, which must
    // not be repeated.
    if (m_handed_over) {
        return;
    }
    // Counts calls from 0: nineteen calls raise the counter to 19, and the twentieth refreshes the
    // texts and resets it. This spares laying out the labels on every frame.
    if (m_frame_counter + 1 >= LabelRefreshFrames) {
        m_frame_counter = 0;
        {
            // updateText() reads m_entries, which the worker may be appending to, so the lock
            // covers the whole update.
            lyr::ScopedLock log(&m_log_mutex);
            if (m_text_changed) {
                updateText();
                m_text_changed = false;
            }
        }
        // The flag is copied and the lock released first, since updatePercents() takes the same
        // mutex itself.
        bool percentChanged = false;
        {
            lyr::ScopedLock percent(&m_percent_mutex);
            percentChanged = m_percent_changed;
        }
        if (percentChanged) {
            updatePercents();
        }
    } else {
        ++m_frame_counter;
    }

    m_frame_timer.stop();
    const double dt = m_frame_timer.elapsed();
    m_frame_timer.restartFromStop();
    const double n = static_cast<double>(m_petals.size());
    for (size_t i = 0; i < m_petals.size(); ++i) {
        lyr::Sprite2D* petal = m_petals[i];
        // Y grows upwards from the bottom edge, so falling subtracts. Scaling by the elapsed time
        // keeps the speed independent of the frame rate: 16 ms move a petal 1.28 pixels.
        const double y = petal->middle().y() - PetalFall * dt;
        petal->moveTo(lyr::Point2D(swayX(y, i, n, m_petal_base_x[i]), y));
    }

    m_recycle_timer.stop();
    if (m_recycle_timer.elapsed() >= RecyclePeriod) {
        m_recycle_timer.start();
        for (size_t i = 0; i < m_petals.size(); ++i) {
            lyr::Sprite2D* petal = m_petals[i];
            const lyr::Size2D& size = petal->size();
            // Still visible while its top edge is above the bottom of the screen. A petal 40 high
            // with its middle at -10 has its top at 10 and is left alone; at -20 the top reaches 0
            // and it may be recycled.
            if (petal->middle().y() + size.height / 2 > 0) {
                continue;
            }
            // Half a width is kept free at both sides for the base line; the sway of up to 50
            // pixels is added to that.
            m_petal_base_x[i] = m_game->randomDouble(size.width / 2, m_screen_width - size.width / 2);
            const double y = m_screen_height + size.height / 2;
            petal->moveTo(lyr::Point2D(swayX(y, i, n, m_petal_base_x[i]), y));
            // One petal per period, or all those waiting below the screen would reappear at the
            // top in a single row.
            break;
        }
    }

    if (!m_finished) {
        return;
    }
    m_handed_over = true;
    {
        // Draws what arrived since the last periodic refresh, which may be up to nineteen calls
        // old.
        lyr::ScopedLock log(&m_log_mutex);
        if (m_text_changed) {
            updateText();
            m_text_changed = false;
        }
    }
    updatePercents();
    lyr::Renderer* renderer = m_game->renderer();
    if (m_step) {
        // Deferred: this very step is running.
        renderer->pipeline()->removeFromPipeline(m_step, true);
        m_step = nullptr;
    }
    renderer->animations()->clear();

    // The queued tasks capture the game rather than this, because the screen may already be
    // destroyed when they run.
    Game* game = m_game;
    // The screen's sprites and labels go back to the renderer's pools when they are destroyed: that happens on
    // the main thread, not on the after-clear thread that runs the task.
    game->transition()->addAfterClearTask([game] { game->runOnMainThread([game] { game->killLoaderScreen(); }); });
    // After-clear tasks run once a transition has cleared the scenes, so the tree with this
    // screen's images stays loaded while the screen can still be drawn.
    game->transition()->addAfterClearTask([game] { game->performUnloadingTree("loader_base"); });

    // m_finished is set just before the thread function returns, so the thread itself may still be
    // running for a moment.
    if (m_worker.running()) {
        m_worker.wait();
    }
    if (m_quitting || m_game->isShuttingDown()) {
        // Left during loading: the game is ending, with nothing to enter and no error to show.
        return;
    }
    // A failed start-up shows its message and quits with the error exit toggled; a successful one
    // gives input and drawing to the game.
    if (m_fatal_error.exists()) {
        renderer->error(m_fatal_error.value(), "Error!");
        m_game->toggleExitOnError();
        m_game->quit();
    } else {
        m_game->initRendererControls();
        m_game->initRendererPipeline();
    }
}

void game::LoaderScreen::keyPressed(const lyr::input::KeyPressEvent& event)
{
    const int key = event.key();
    if (key == lyr::Esc) {
        m_game->quit();
        onQuit();
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    if (key == keys.value(KMCE_Left) || key == keys.value(KMCE_Up)) {
        lyr::ScopedLock log(&m_log_mutex);
        // Guards the unsigned index against wrapping below zero.
        if (m_first_shown > 0) {
            --m_first_shown;
            // Redraws at once instead of waiting for the periodic refresh, and clears the flag
            // since the labels are now up to date. The lock taken above is the one updateText()
            // relies on.
            updateText();
            m_text_changed = false;
        }
    } else if (key == keys.value(KMCE_Right) || key == keys.value(KMCE_Down)) {
        lyr::ScopedLock log(&m_log_mutex);
        // Stops at the last full page: with 30 entries and 10 lines the index can rise from 19 to
        // 20, but not to 21.
        if (m_first_shown + m_log_lines.size() < m_entries.size()) {
            ++m_first_shown;
            updateText();
            m_text_changed = false;
        }
    }
}

// Ends loading early when the user leaves. Once the worker has finished there is nothing to
// interrupt, and process() completes the hand-over.
void game::LoaderScreen::onQuit()
{
    if (m_finished || !m_worker.running()) {
        return;
    }
    // Raised before the shut-down, so the worker can notice it, and so that process() later
    // returns without showing an error or entering the game.
    m_quitting = true;
    // The worker may wait for the main loop (a hand-off, a texture upload) that this very wait stops: the game's
    // shut-down sequence releases those waits first.
    m_game->shutDown();
    stopWorker();
}

// Blocks until the worker thread has ended. It does nothing when loading is complete or no worker
// runs.
void game::LoaderScreen::stopWorker()
{
    if (!m_finished && m_worker.running()) {
        m_quitting = true;
        // Asked to stop, the script context interrupts a script the worker runs (a start-up script may run long).
        m_worker.stop();
        m_worker.wait();
    }
}

// Stores the fraction, from 0 to 1, for process() to draw; no label is touched here, so a worker
// can call it. NaN fails the first comparison and becomes 0.
void game::LoaderScreen::setPercent(double fraction)
{
    lyr::ScopedLock lock(&m_percent_mutex);
    // Steps summed in floating point may pass 1 by a rounding error; the bar never runs past its end.
    m_percent = fraction > 0.0 ? (fraction < 1.0 ? fraction : 1.0) : 0.0;
    m_percent_changed = true;
}

// Picks the colour from an upper-case copy, so the match ignores case while the log keeps the text
// as given. The warning test comes first: "Warning: error in file" turns yellow, not red.
void game::LoaderScreen::addEntry(const lyr::String& text)
{
    lyr::String upper = text;
    // Taking the character as unsigned char matters: std::toupper has undefined behaviour for
    // negative values, which bytes above 127 would give where char is signed.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    AColor color = White;
    if (upper.find("WARNING") != std::string::npos) {
        color = Yellow;
    } else if (upper.find("FATAL") != std::string::npos || upper.find("ERROR") != std::string::npos) {
        color = Red;
    }
    lyr::ScopedLock lock(&m_log_mutex);
    m_entries.push_back(lyr::Pair<AColor, lyr::String>{color, text});
    m_text_changed = true;
}

void game::LoaderScreen::setFatalError(const lyr::String& message)
{
    m_fatal_error.setValue(message);
}

bool game::LoaderScreen::isQuitting() const
{
    return m_quitting.load();
}

// Writes the visible part of the log into the line labels and moves the scroll thumb. The caller
// must hold m_log_mutex.
void game::LoaderScreen::updateText()
{
    const size_t entries = m_entries.size();
    const size_t lines = m_log_lines.size();
    // How many labels get text. With fewer entries than lines, the remaining labels keep the empty
    // string they were created with.
    size_t filled = lines;
    if (entries < lines) {
        m_first_shown = 0;
        if (entries == 0) {
            m_shown_count = 0;
            return;
        }
        filled = entries;
    } else {
        // Compares with the entry count of the previous update. With 10 lines and 30 entries
        // shown, a view starting at 20 was at the end and moves to 23 when there are 33 entries;
        // one starting at 15 stays where the user scrolled.
        if (m_first_shown + lines >= m_shown_count) {
            // The view was at the end: it follows the new entries.
            m_first_shown = static_cast<unsigned int>(entries - lines);
        }
        if (entries > lines) {
            // One thumb position per scroll position, from the panel's top to its bottom.
            const lyr::Rect2D panel = m_log_panel->area();
            const lyr::Rect2D thumb = m_scroll_thumb->area();
            // Example: 33 entries on 10 lines give 24 scroll positions, so a panel 480 high gets a
            // thumb 20 high. At position 0 it touches the panel's top, and at position 23 its
            // lower edge meets the panel's bottom.
            const double height = panel.height() / static_cast<double>(entries - lines + 1);
            const double top = panel.p2().y() - m_first_shown * height;
            m_scroll_thumb->setArea(rect(thumb.p0().x(), top - height, thumb.p2().x(), top));
        }
    }
    // Clamped before the conversion, as a negative width would become a huge unsigned number and
    // switch the cutting off.
    const size_t width = static_cast<size_t>(std::max(m_line_width, 0));
    for (size_t i = 0; i < filled; ++i) {
        const lyr::Pair<AColor, lyr::String>& entry = m_entries[m_first_shown + i];
        m_log_lines[i]->setColor(entry.first);
        m_log_lines[i]->setString(entry.second.size() > width ? lyr::String(entry.second.substr(0, width))
                                                                 : entry.second);
    }
    // Remembered so that the next call can tell whether the view was at the end of the log.
    m_shown_count = static_cast<unsigned int>(entries);
}

// Copies the fraction under the lock, then draws without it, so the worker is not held up by the
// layout. Percentages are rounded down: 0.379 shows as 37%.
void game::LoaderScreen::updatePercents()
{
    double fraction = 0.0;
    {
        lyr::ScopedLock lock(&m_percent_mutex);
        fraction = m_percent;
        m_percent_changed = false;
    }
    // Kept within the ribbon whatever the worker reports.
    const double percent = std::isfinite(fraction) ? std::clamp(std::floor(fraction * 100), 0.0, 100.0) : 0.0;
    const lyr::Rect2D panel = m_log_panel->area();
    if (lyr::Font* font = m_percent_label->font()) {
        const lyr::String text = lyr::String(std::to_string(static_cast<int>(percent))) + "%";
        m_percent_label->setString(text);
        const double width = measure(font, 32, text).width;
        // Aligns the text to the right within the room reserved for "100%". If that is 80 wide and
        // "37%" is 60, the label starts 20 pixels from the panel's left edge.
        m_percent_label->setPoint(
            lyr::Point2D(panel.p0().x() + m_full_percent_size.width - width, m_percent_label->point().y()));
    }
    const lyr::Rect2D ribbon = m_ribbon->area();
    const double left = ribbon.p0().x();
    // The fill shares the ribbon's left, lower and upper edges and differs in width: 37% of a
    // ribbon 333 wide is 123 pixels.
    m_ribbon_fill->setArea(
        rect(left, ribbon.p0().y(), left + std::floor(percent / 100 * ribbon.width()), ribbon.p2().y()));
}

// Returns the texture first and the sprite options second. The texture is looked up by the name in
// the options, so missing options leave both null.
TextureOptions game::LoaderScreen::fetch(lyr::resource::Tree* tree, const lyr::String& name)
{
    TextureOptions result{nullptr, nullptr};
    if (!tree) {
        return result;
    }
    result.second = tree->get<lyr::Sprite2D::Options>(name);
    if (result.second) {
        result.first = tree->get<lyr::Texture>(result.second->Texture);
    }
    return result;
}

namespace
{

/// Binds the sprite to the scene and shows the options of that name of "loader_base" on it; false (nothing shown)
/// unless the options and their texture were both found. The area is the caller's to set afterwards.
bool dress(lyr::Sprite2D* sprite, lyr::Scene* scene, const TextureOptions& options, const lyr::String& name)
{
    // The sprite is left without a scene in this case; initLogEntries() tests the portrait's
    // scene() to learn whether it is shown.
    if (!options.first || !options.second) {
        return false;
    }
    sprite->setScene(scene);
    sprite->setTreeName("loader_base");
    // The area stays the one the screen gives, whenever the options are looked up again.
    sprite->setChangeSizeWhenOptionsAreChanged(false);
    sprite->set(name);
    return true;
}

} // namespace

void game::LoaderScreen::initBackground(const TextureOptions& options) const
{
    if (!dress(m_background, m_scene, options, "loader/white")) {
        return;
    }
    m_background->setColor(m_background_color);
    // Reaches 50 pixels past each edge of the screen.
    m_background->setArea(rect(-50, -50, m_screen_width + 50, m_screen_height + 50));
    m_scene->addNode(m_background);
}

void game::LoaderScreen::initTavriSprite(const TextureOptions& options, double margin1, double margin2) const
{
    if (!dress(m_portrait, m_scene, options, "loader/image")) {
        return;
    }
    const double w = options.second->Rectangle.width();
    const double h = options.second->Rectangle.height();
    m_portrait->setColor(White);
    // Y grows upwards, so the top margin is taken off the height. This vertical place is
    // provisional: initLogEntries() centres the portrait on the log panel.
    const double top = m_screen_height - margin2;
    m_portrait->setArea(rect(margin1, top - h, margin1 + w, top));
    m_scene->addNode(m_portrait);
}

void game::LoaderScreen::initWaitLabel(lyr::Font* font, const lyr::String& text) const
{
    if (!font) {
        return;
    }
    const lyr::Size2D size = measure(font, 40, text);
    m_wait_label->setFont(font);
    m_wait_label->setSize(40);
    m_wait_label->setString(text);
    m_wait_label->setColor(White);
    // Puts the caption in the bottom right corner, 10 pixels from the side, with the point at the
    // text's upper left and 5 pixels left below it.
    m_wait_label->setPoint(lyr::Point2D(m_screen_width - size.width - 10, size.height + 5));
    m_scene->addNode(m_wait_label);
}

void game::LoaderScreen::initLogEntries(lyr::Font* font, const TextureOptions& options, double margin1,
                                        double margin2)
{
    double lineHeight = 0.0;
    double characterWidth = 0.0;
    if (font) {
        // Estimates the width of one character as half of "AB" plus 5 percent: 40 pixels for the
        // pair give 21 per character.
        const lyr::Size2D ab = measure(font, 32, "AB");
        lineHeight = ab.height;
        characterWidth = ab.width * 0.5 * 1.05;
    }
    double captionHeight = 0.0;
    // Without a font the wait label was not added to the scene, and there is no font to measure
    // with.
    if (m_wait_label->scene()) {
        captionHeight = measure(m_wait_label->font(), 40, m_wait_label->string()).height;
    }
    // Example: a screen 768 high with both margins 20 and a caption of 40 leaves 648. With a line
    // height of 27 and a gap of 5 that makes 20 lines; a screen too small for one line gives 0.
    const double available = std::floor(m_screen_height - 2 * margin1 - 2 * margin2 - captionHeight);
    const int lineCount = font ? std::max(0, static_cast<int>(std::floor(available / (lineHeight + 5)))) : 0;

    const double portraitWidth = m_portrait->scene() ? m_portrait->size().width : 0.0;
    const lyr::Rect2D panel = rect(2 * margin1 + portraitWidth, m_screen_height - available - margin2,
                                   m_screen_width - 2 * margin1, m_screen_height - margin2);
    const bool panelShown = dress(m_log_panel, m_scene, options, "loader/white");
    // Placed even when it is not drawn: the log, the percentage and the ribbon are laid out from it.
    m_log_panel->setArea(panel);
    m_log_panel->setColor(Black);
    if (panelShown) {
        m_scene->addNode(m_log_panel);
    }
    if (m_portrait->scene()) {
        const double centreY = (panel.p0().y() + panel.p2().y()) / 2;
        m_portrait->moveTo(lyr::Point2D(m_portrait->middle().x(), centreY));
    }

    // The number of characters that fit beside the 5-pixel indent, used by updateText() to cut
    // long entries. A panel 845 wide with 21 pixels per character holds 40.
    m_line_width = characterWidth > 0 ? static_cast<int>(std::floor((panel.width() - 5) / characterWidth)) : 0;
    for (int i = 0; i < lineCount; ++i) {
        lyr::Label* line = new lyr::Label();
        line->addRef();
        line->setFont(font);
        line->setSize(32);
        line->setColor(White);
        line->setString("");
        line->setPoint(lyr::Point2D(panel.p0().x() + 5, m_screen_height - margin2 - i * (lineHeight + 5)));
        {
            lyr::ScopedLock log(&m_log_mutex);
            m_log_lines.push_back(line);
        }
        m_scene->addNode(line);
    }

    m_scroll_thumb->setColor(White);
    // Starts at the panel's full height, and keeps it until there are more entries than lines.
    m_scroll_thumb->setArea(rect(m_screen_width - 35, panel.p0().y(), m_screen_width - 25, panel.p2().y()));
    m_scene->addNode(m_scroll_thumb);

    addEntry("Game initialization started...");
}

// Places the percentage and the ribbon side by side under the log panel, so the panel's area must
// be set first.
void game::LoaderScreen::initPercentAndRibbon(lyr::Font* font, const TextureOptions&)
{
    const lyr::Rect2D panel = m_log_panel->area();
    m_full_percent_size = lyr::Size2D();
    if (font) {
        // Room is reserved for the longest text, so the ribbon's left edge stays put as the number
        // grows.
        m_full_percent_size = measure(font, 32, "100%");
        const double zeroWidth = measure(font, 32, "0%").width;
        m_percent_label->setFont(font);
        m_percent_label->setSize(32);
        m_percent_label->setString("0%");
        m_percent_label->setColor(White);
        m_percent_label->setPoint(
            lyr::Point2D(panel.p0().x() + m_full_percent_size.width - zeroWidth, panel.p0().y() - 5));
        m_scene->addNode(m_percent_label);
    }
    const double left = panel.p0().x() + m_full_percent_size.width + 10;
    const double top = panel.p0().y() - 5;
    m_ribbon->setColor(Black);
    m_ribbon->setArea(rect(left, top - m_full_percent_size.height, panel.p2().x(), top));
    m_scene->addNode(m_ribbon);
    m_ribbon_fill->setColor(White);
    // Left and right edges coincide, so the bar starts empty; updatePercents() widens it.
    m_ribbon_fill->setArea(rect(left, top - m_full_percent_size.height, left, top));
    m_scene->addNode(m_ribbon_fill);
}

void game::LoaderScreen::initPetals(lyr::Renderer* renderer, lyr::resource::Tree* tree)
{
    const TextureOptions options = fetch(tree, "loader/petal_1");
    // Without the first petal image neither the petals nor their animation instances are added to
    // the renderer.
    if (!options.first || !options.second) {
        return;
    }
    const double w = options.second->Rectangle.width();
    const double h = options.second->Rectangle.height();
    for (size_t i = 0; i < m_petals.size(); ++i) {
        lyr::Sprite2D* petal = m_petals[i];
        dress(petal, m_scene, options, "loader/petal_1");
        petal->setArea(rect(0, 0, w, h));
        // Below the bottom edge: the petals enter one by one as they are recycled.
        petal->moveTo(lyr::Point2D(w, -h));
        petal->setObjectName("petal");
        // The petals start below the screen, so process() treats them as fallen and sends one to
        // the top every 900 ms; the eighth enters after 7.2 seconds at the earliest. This base x
        // is replaced at that moment.
        m_petal_base_x[i] = w;
        m_scene->addNode(petal);
    }

    // The frames are named by their paths from the tree's root.
    m_petal_animation->setTreeName(renderer, "loader_base");
    lyr::Vector<lyr::String> frames;
    for (unsigned int i = 1; i <= PetalFrames; ++i) {
        frames.push_back("loader/petal_" + lyr::String(std::to_string(i)));
    }
    m_petal_animation->setList(frames);
    m_petal_animation->setTime(2700);
    for (size_t i = 0; i < m_petal_instances.size(); ++i) {
        // Shifts each petal by another 75, up to 525 for the eighth, so that petals sharing the
        // animation do not show the same frame together.
        m_petal_instances[i]->setStartTime(75.0 * static_cast<double>(i));
        renderer->animations()->add(m_petal_instances[i]);
    }
}
