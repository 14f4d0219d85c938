/*
 * Runs an attack as two option-list animations beside a pausable timer: the animations drive the
 * looks and the end, the timer drives the waves. A run enters through beginRun, or through load
 * followed by startExecuting; both paths use initAttackState to ready the instances. The start
 * callback of the main instance sets m_executing, which the firing, pausing and saving code
 * checks, and the end callback of the underlay clears it and reports the finish. The wave helpers
 * compare the attack time with a counter owned by the caller, so a slow frame moves the schedule
 * on instead of piling up waves.
 */
#include "game/bosses/ombraskattackframe.h"

#include "game/bosses/boss.h"
#include "game/bosses/bosssprites.h"
#include "game/bosses/ombrask.h"
#include "game/bullets/bulletregistry.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <cmath>
#include <limits>

namespace game::bosses
{

namespace
{

// A helper function lets the closure type F be deduced from the lambda. The callers hand the new
// callback straight to an instance and keep no pointer to it.
template <typename F>
lyr::animations::Callback* frameCall(F function)
{
    return new lyr::animations::FunctionCall<F>(std::move(function));
}

} // namespace

int64_t dueWave(double t, double delay, double waveDelay, int64_t waveCount)
{
    // Written as a negation so that a NaN time also yields 0.
    if (!(t >= delay)) {
        return 0;
    }
    // With delay 500 and wave delay 200, t = 950 gives floor(450 / 200) + 1 = 3. The result isn't
    // capped at waveCount: with three waves, t = 1500 still gives 6.
    const double due = waveDelay > 0.0 ? std::floor((t - delay) / waveDelay) + 1.0 : static_cast<double>(waveCount);
    const double most = std::numeric_limits<int32_t>::max();
    // The limit is applied while the number is still a double, because converting a double that
    // doesn't fit the integer type is undefined.
    return static_cast<int64_t>(due < most ? due : most);
}

int64_t savedCounter(const picojson::value& saved, const char* key, int64_t fallback, int64_t lowest)
{
    if (!saved.is<picojson::object>() || !saved.contains(key) || !saved.get(key).is<double>()) {
        return fallback;
    }
    const double value = std::trunc(saved.get(key).get<double>());
    // NaN would pass both comparisons of the clamp below and reach the cast, so it takes the
    // fallback here. Infinities need no such test: they clamp to one of the two limits.
    if (std::isnan(value)) {
        return fallback;
    }
    const double most = std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(value < static_cast<double>(lowest) ? static_cast<double>(lowest)
                                                                    : (value > most ? most : value));
}

// The four animation and look names are kept as bare pointers until initFrame reads them, so they
// have to outlive the object, as string literals do.
OmbraskAttackFrame::OmbraskAttackFrame(const char* name, const char* mainAnimation, const char* underlayAnimation,
                                       const char* formLook, const char* formUnderlayLook)
    : m_main(new lyr::animations::Instance()), m_underlay(new lyr::animations::Instance()),
      m_main_animation_name(mainAnimation), m_underlay_animation_name(underlayAnimation),
      m_form_look_variable(formLook), m_form_underlay_look_variable(formUnderlayLook)
{
    m_name = name;
    m_type = OAT_Attack;
}

// The process given to initFrame must still exist here, since removeInstances reaches the renderer
// through it. The callbacks capture this, so they are dropped as well as the instances being
// removed.
OmbraskAttackFrame::~OmbraskAttackFrame()
{
    removeInstances();
    m_main->clearCallbacks();
    m_underlay->clearCallbacks();
}

Game* OmbraskAttackFrame::game() const
{
    return m_process ? m_process->game() : nullptr;
}

bullets::BulletRegistry* OmbraskAttackFrame::registry() const
{
    return m_process ? m_process->bulletRegistry() : nullptr;
}

void OmbraskAttackFrame::removeInstances()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->remove(m_main.get());
        game->renderer()->animations()->remove(m_underlay.get());
    }
}

// Calls the virtual resetRun, so it belongs in the init of a derived class, not in this base's
// constructor, where the override isn't reachable yet. Without a renderer both animations become
// null; without a game the looks keep their earlier values.
void OmbraskAttackFrame::initFrame(GameplayProcess* process, const lyr::Point2D& offset)
{
    m_process = process;
    m_offset = offset;
    Game* game = this->game();
    lyr::resource::Tree* tree = game && game->renderer() ? game->renderer()->tree("") : nullptr;
    m_main_animation = tree ? tree->get<lyr::animations::OptionList>(m_main_animation_name) : nullptr;
    m_underlay_animation = tree ? tree->get<lyr::animations::OptionList>(m_underlay_animation_name) : nullptr;
    if (game) {
        m_form_look = game->fetchSpriteOptionsFromVariable(m_form_look_variable);
        m_form_underlay_look = game->fetchSpriteOptionsFromVariable(m_form_underlay_look_variable);
    }
    m_main->setAnimation(m_main_animation);
    m_underlay->setAnimation(m_underlay_animation);
    m_executing = false;
    m_time_offset = 0.0;
    resetRun();
}

// The callbacks capture the boss and its sprites as they are now, so m_boss has to be set before
// this call and the captured objects must last for the run.
void OmbraskAttackFrame::initAttackState(double mainStartTime, double underlayStartTime)
{
    Ombrask* boss = m_boss;
    lyr::Sprite2D* main = boss ? boss->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = boss ? boss->underlaySprite() : nullptr;
    // The same two instances serve run after run. Clearing first keeps the callbacks of an earlier
    // run from piling up and reporting one finish several times.
    for (lyr::animations::Instance* instance : {m_main.get(), m_underlay.get()}) {
        instance->clearFinished();
        instance->clearCallbacks();
        instance->disableStateRestoringOnFinish();
    }
    m_main->setStartTime(mainStartTime);
    m_main->setObject(main);
    m_underlay->setStartTime(underlayStartTime);
    m_underlay->setObject(underlay);
    m_main->addCallbackOnStart(frameCall([this, main] {
        m_executing = true;
        applyFirstOptions(game(), main, m_main_animation);
    }));
    m_underlay->addCallbackOnStart(
        frameCall([this, underlay] { applyFirstOptions(game(), underlay, m_underlay_animation); }));
    m_main->addCallbackOnEnd(frameCall([this, main] { applySpriteOptions(main, m_form_look); }));
    // The underlay's end is what finishes the attack. The run is reset and its kind recorded
    // before the finish is reported, because the callback may start this object again; nothing may
    // touch the run's state after that call.
    m_underlay->addCallbackOnEnd(frameCall([this, boss, underlay] {
        applySpriteOptions(underlay, m_form_underlay_look);
        m_executing = false;
        resetRun();
        if (boss) {
            boss->pushActionType(m_type);
        }
        // A copy: the callback may start this attack again, which replaces the stored one.
        const OnFinish done = m_on_finish;
        if (done) {
            done(boss);
        }
    }));
    m_executing = false;
}

void OmbraskAttackFrame::beginRun(Ombrask* boss, const OnFinish& onFinish)
{
    m_boss = boss;
    m_time_offset = 0.0;
    m_on_finish = onFinish;
    initAttackState(0.0, 0.0);
    startExecuting();
}

// Leaves m_executing alone: it turns true when the main animation starts, so no wave fires before
// then. The timer starts from here in both cases, and m_time_offset adds what a loaded run had
// already spent.
void OmbraskAttackFrame::startExecuting()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->add(m_main.get());
        game->renderer()->animations()->add(m_underlay.get());
    }
    if (const char* sound = startSound()) {
        playSound(game, sound, false);
    }
    m_timer.start();
}

// Timer and instances stop together, which keeps the waves in step with the animations. An idle
// attack is left untouched.
void OmbraskAttackFrame::pause()
{
    if (m_executing) {
        m_timer.pause();
        m_main->pause();
        m_underlay->pause();
    }
}

void OmbraskAttackFrame::resume()
{
    if (m_executing) {
        m_timer.resume();
        m_main->resume();
        m_underlay->resume();
    }
}

// Does by hand what the end callbacks do, apart from reporting the finish. A null boss skips the
// looks and the record, but the timer and the run are still reset.
void OmbraskAttackFrame::cancel(Ombrask* boss)
{
    removeInstances();
    if (boss) {
        applySpriteOptions(boss->mainSprite(), m_form_look);
        applySpriteOptions(boss->underlaySprite(), m_form_underlay_look);
        boss->pushActionType(m_type);
    }
    m_timer.stop();
    m_executing = false;
    resetRun();
}

picojson::value OmbraskAttackFrame::save() const
{
    picojson::object object = m_executing
                                  ? savedActionTimes(game(), attackTime(), m_main.get(), m_underlay.get())
                                  : savedActionTimes(game(), 0.0, nullptr, nullptr);
    saveRun(object);
    return picojson::value(object);
}

void OmbraskAttackFrame::load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D&,
                              const OnFinish& onFinish)
{
    // The saved time becomes an offset to a timer that starts anew: saved at 700 ms and run for
    // another 300, the attack time is 1000.
    m_time_offset = picojson::get_property_or_default<double>(saved, "global_time", 0.0);
    m_boss = boss;
    m_executing = false;
    m_on_finish = onFinish;
    loadRun(saved);
    initAttackState(picojson::get_property_or_default<double>(saved, "main_time", 0.0),
                    picojson::get_property_or_default<double>(saved, "underlay_time", 0.0));
}

bool OmbraskAttackFrame::canFire() const
{
    const Game* game = this->game();
    return m_executing && m_boss != nullptr && !(game && game->isPaused());
}

bool OmbraskAttackFrame::takeDueWave(double delay, double waveDelay, uint32_t& counter, uint32_t waveCount) const
{
    if (!canFire() || counter >= waveCount) {
        return false;
    }
    const int64_t due = dueWave(attackTime(), delay, waveDelay, waveCount);
    if (due <= static_cast<int64_t>(counter)) {
        return false;
    }
    // Jumps straight to the newest wave. With the counter at 1 and wave 3 due, wave 2 is passed
    // over and the caller hears of one wave. A late frame can leave the counter above waveCount,
    // which the first check treats as finished.
    counter = static_cast<uint32_t>(due);
    return true;
}

int32_t OmbraskAttackFrame::takeDueMaleWave(double delay, double waveDelay, int32_t& counter,
                                            int32_t waveCount) const
{
    if (!canFire() || waveCount == 0 || counter >= waveCount) {
        return 0;
    }
    const double t = attackTime();
    // With delay 1000 and wave delay 300 the counter leaves -1 at t = 700, before a wave is due.
    // If the first call comes at t = 1000 or later, it passes through 0 and takes a wave in the
    // same call.
    if (t >= delay - waveDelay && counter == -1) {
        counter = 0;
    }
    if (t < delay) {
        return 0;
    }
    // Continuing those numbers, t = 1650 gives floor(650 / 300) + 1 = 3: the counter and the
    // return value both become 3, whichever waves were missed.
    const int64_t due = dueWave(t, delay, waveDelay, waveCount);
    if (due <= counter) {
        return 0;
    }
    counter = static_cast<int32_t>(due);
    return counter;
}

lyr::Point2D OmbraskAttackFrame::spawnCentre() const
{
    const lyr::Sprite2D* main = m_boss ? m_boss->mainSprite() : nullptr;
    return (main ? main->middle() : lyr::Point2D()) + m_offset;
}

int OmbraskAttackFrame::bulletType() const
{
    const bullets::BulletRegistry* bullets = registry();
    return bullets ? bullets->bulletHash(m_bullet_type) : -1;
}

} // namespace game::bosses
