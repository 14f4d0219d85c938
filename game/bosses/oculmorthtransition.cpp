/*
 * Takes the second boss from one set of visible parts to another. The body and its underlay change
 * through animation instances whose callbacks set their finished flags, while each eye that
 * changes runs on its own timer. start resets the run, startExecuting compares the boss's current
 * state with the target, and process advances the eyes until every flag is set. complete then
 * gives the target states to the boss and reports the end, while cancel puts the old look back.
 * save and load carry flags and elapsed times, which startExecuting picks up again.
 */
#include "game/bosses/oculmorthtransition.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/dbserializers.h"
#include "db/jsonreaders.h"
#include "log/log.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <cmath>

namespace game::bosses
{

namespace
{

// The last component works as transparency here: 0 in the shown look, 255 in the hidden one.
const lyr::AColor ShownColor(255, 255, 255, 0);
const lyr::AColor HiddenColor(255, 255, 255, 255);

/// Calls one body callback of the transition; the marker tells the transition whether the callback still exists.
struct BodyCall
{
    // A plain pointer, so callbacks that are left in an instance have to be removed before the
    // transition is destroyed.
    OculMorthTransition* transition;
    void (OculMorthTransition::*effect)(int);
    int number;
    // The callback holds the only lasting strong reference; once the instance deletes the
    // callback, the weak pointer in AddedCallback expires.
    std::shared_ptr<char> marker;

    void operator()() const { (transition->*effect)(number); }
};

void showSprite(lyr::Sprite2D* sprite, bool visible)
{
    if (sprite && sprite->visible() != visible) {
        sprite->setVisible(visible);
    }
}

void colorSprite(lyr::Sprite2D* sprite, const lyr::AColor& color)
{
    if (sprite) {
        sprite->setColor(color);
    }
}

lyr::animations::Animations* animationsOf(const Game* game)
{
    return game && game->renderer() ? game->renderer()->animations() : nullptr;
}

double notNegative(double value)
{
    // Cleans times read from a save: -0.5, NaN and infinity all become 0, while 1.25 stays 1.25.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

picojson::value colorValue(const lyr::AColor& color)
{
    // Save works through a pointer to the value, so it gets a copy and the const original is not
    // exposed.
    lyr::AColor copy = color;
    return lyr::db::Save<lyr::AColor>::perform(&copy);
}

} // namespace

OculMorthTransition::OculMorthTransition(const lyr::String& name, bool showMain, EyeBehaviourStates targetStates)
    : m_show_main(showMain), m_target_states(std::move(targetStates))
{
    m_name = name;
}

OculMorthTransition::OculMorthTransition(const lyr::String& name, bool showMain,
                                         std::initializer_list<StatePair> targetStates)
    : m_show_main(showMain)
{
    m_name = name;
    for (const StatePair& pair : targetStates) {
        m_target_states.insert(pair.first, pair.second);
    }
}

OculMorthTransition::OculMorthTransition(const lyr::String& name, const lyr::String& script, bool showMain,
                                         std::initializer_list<StatePair> targetStates)
    : OculMorthTransition(name, showMain, targetStates)
{
    // Only stored here; startExecuting runs it.
    m_script.setValue(script);
}

OculMorthTransition::~OculMorthTransition()
{
    // A body instance still playing this run's callbacks leaves the animations process with the boss's pointer.
    if (m_boss) {
        // Slots 0 to 3 hold main start, main end, underlay start and underlay end. Slots 1 and 3
        // are the end callbacks, so a live one means that the instance still carries this run's
        // ending.
        const AddedCallback& main = m_callbacks[1];
        const AddedCallback& underlay = m_callbacks[3];
        // Both tests are needed. A later transition that took over the same instance has cleared
        // its callbacks, so the marker is expired, and one that uses another instance fails the
        // comparison; in neither case is its animation stopped from here.
        if (!main.alive.expired() && m_boss->mainTransitionalInstance() == main.instance.get()) {
            m_boss->cancelMainTransitionalInstance();
        }
        if (!underlay.alive.expired() && m_boss->underlayTransitionalInstance() == underlay.instance.get()) {
            m_boss->cancelUnderlayTransitionalInstance();
        }
    }
    // Outside the boss check, because a callback left behind would call into a destroyed
    // transition even without a boss.
    removeBodyCallbacks();
}

void OculMorthTransition::removeBodyCallbacks()
{
    for (AddedCallback& added : m_callbacks) {
        // An expired marker means that the instance has already deleted the callback, so
        // added.callback must not be used any more.
        if (added.instance && !added.alive.expired()) {
            added.instance->removeCallback(added.callback);
        }
        // Drops the instance reference as well, which makes a second call harmless.
        added = AddedCallback();
    }
}

unsigned int OculMorthTransition::targetState() const
{
    // The target is the union of single bits: the middle bit for the body plus one bit for each
    // eye that has an entry in the target states.
    unsigned int mask = m_show_main ? ESI_Middle : 0u;
    for (const auto& entry : m_target_states) {
        mask |= static_cast<unsigned int>(entry.first);
    }
    return mask;
}

bool OculMorthTransition::finished() const
{
    for (bool eye : m_eye_finished) {
        if (!eye) {
            return false;
        }
    }
    return m_main_finished && m_underlay_finished;
}

void OculMorthTransition::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    // Reading also clears the boss's counter, so the value is kept here and written to the save
    // from here.
    m_damage_taken = boss ? boss->fetchAndCleanDamageTakenBeforeAction() : 0;
    m_eye_offsets.fill(0.0);
    m_eye_finished.fill(false);
    m_main_finished = false;
    m_underlay_finished = false;
    m_main_start_time = 0.0;
    m_underlay_start_time = 0.0;
    m_changing_main = false;
    m_hiding.clear();
    m_showing.clear();
    m_unchanged.clear();
    // Comes last because startExecuting reads the flags and offsets reset above. It does not reset
    // them itself, so it can also go on from the values that load has put there.
    startExecuting();
}

void OculMorthTransition::startExecuting()
{
    if (!m_boss) {
        return;
    }
    Game* game = this->game();
    if (m_script.exists() && game) {
        // Runs before the boss's state is read, so a change the script makes to that state is
        // already taken into account below.
        game->evalInContext(m_script.value());
    }
    m_running = true;
    const unsigned int current = m_boss->currentVisualizationState();
    m_boss->setTargetVisualizationState(targetState());
    m_boss->setIsChangingVisualizationState(true);
    // The body already is as wanted, shown or hidden, so both of its flags are set and no instance
    // is touched.
    if (((current & ESI_Middle) != 0) == m_show_main) {
        m_main_finished = true;
        m_underlay_finished = true;
        m_changing_main = false;
    } else {
        startBody();
    }
    updateEyesWithStartingState(true);
    // When nothing has to change, or each piece ends at once, the transition completes here, so
    // onFinish may run before start returns.
    if (finished()) {
        complete();
    }
}

void OculMorthTransition::startBody()
{
    m_changing_main = true;
    // The idle animations work on the same two sprites as the transition, so they are stopped
    // before it takes over.
    m_boss->cancelMainCurrentInstance();
    m_boss->cancelUnderlayCurrentInstance();

    OculMorthStatics* statics = m_boss->statics();
    OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
    lyr::Sprite2D* mainSprite = statics ? statics->mainSprite() : nullptr;
    lyr::Sprite2D* underlaySprite = statics ? statics->mainUnderlaySprite() : nullptr;
    lyr::animations::Instance* main = nullptr;
    lyr::animations::Instance* underlay = nullptr;
    lyr::animations::Instance* mainIdle = nullptr;
    lyr::animations::Instance* underlayIdle = nullptr;
    if (animations) {
        main = m_show_main ? animations->appearMainInstance() : animations->disappearMainInstance();
        underlay = m_show_main ? animations->appearUnderlayInstance() : animations->disappearUnderlayInstance();
        mainIdle = animations->mainIdleInstance();
        underlayIdle = animations->underlayIdleInstance();
    }
    // Checks the instances of both directions, although only one is played. A missing disappear
    // instance therefore logs a warning during an appearance that otherwise runs normally.
    const bool whole = mainSprite && underlaySprite && animations && animations->appearMainInstance() &&
                          animations->appearUnderlayInstance() && animations->disappearMainInstance() &&
                          animations->disappearUnderlayInstance() && mainIdle && underlayIdle;
    if (!whole) {
        lyr::log::Log::ref()->warning(fmt::format("OculMorth transition {0}: body animations missing", m_name));
    }
    // A piece without its sprite or instance is done at once, with the end look of its callbacks.
    if (!main || !mainSprite) {
        main = nullptr;
        // No end callback will ever come for this piece; without the flag finished() would stay
        // false and the transition would never end.
        m_main_finished = true;
    }
    if (!underlay || !underlaySprite) {
        underlay = nullptr;
        m_underlay_finished = true;
    }

    // Empties all four slots before reuse, including those of a piece that gets no new callbacks
    // this time.
    removeBodyCallbacks();
    // Showing uses numbers 1 to 4 and hiding 5 to 8, in the order main start, main end, underlay
    // start, underlay end. The end of a hiding underlay is thus 5 + 3 = 8.
    const int first = m_show_main ? 1 : 5;
    if (main) {
        // The instances belong to the boss's shared configuration, so callbacks from another
        // transition may still be on them and would report to that one.
        main->clearCallbacks();
        addBodyCallback(main, first, true, m_callbacks[0]);
        addBodyCallback(main, first + 1, false, m_callbacks[1]);
    }
    if (underlay) {
        underlay->clearCallbacks();
        addBodyCallback(underlay, first + 2, true, m_callbacks[2]);
        addBodyCallback(underlay, first + 3, false, m_callbacks[3]);
    }

    lyr::animations::Animations* process = animationsOf(game());
    if (m_show_main) {
        // The idle animation is started together with the appearance, not after it, and is given
        // to the boss as its current instance so that a later transition or cancel can stop it.
        if (mainIdle) {
            mainIdle->clearFinished();
            if (process) {
                process->add(mainIdle);
            }
            m_boss->setMainCurrentInstance(mainIdle);
        }
        if (underlayIdle) {
            underlayIdle->clearFinished();
            if (process) {
                process->add(underlayIdle);
            }
            m_boss->setUnderlayCurrentInstance(underlayIdle);
        }
    }

    // True here for a missing piece and for one that was loaded as finished. It takes the end look
    // directly and is not played again.
    if (m_main_finished) {
        showSprite(mainSprite, m_show_main);
        colorSprite(mainSprite, m_show_main ? ShownColor : HiddenColor);
        m_boss->setMainTransitionalInstance(nullptr);
    } else {
        main->clearFinished();
        // 0 for a fresh run; after a load it is the saved time, so an animation saved at 0.4 goes
        // on from 0.4.
        main->setStartTime(m_main_start_time);
        // Stored before the instance is added: the end callback clears this pointer, and storing
        // it afterwards could bring back an instance that is already done.
        m_boss->setMainTransitionalInstance(main);
        if (process) {
            process->add(main);
        }
    }
    if (m_underlay_finished) {
        // As in the callbacks, showing changes only the underlay's colour; its visibility is
        // touched only when hiding.
        if (!m_show_main) {
            showSprite(underlaySprite, false);
        }
        colorSprite(underlaySprite, m_show_main ? ShownColor : HiddenColor);
        m_boss->setUnderlayTransitionalInstance(nullptr);
    } else {
        underlay->clearFinished();
        underlay->setStartTime(m_underlay_start_time);
        m_boss->setUnderlayTransitionalInstance(underlay);
        if (process) {
            process->add(underlay);
        }
    }
}

void OculMorthTransition::addBodyCallback(lyr::animations::Instance* instance, int number, bool onStart,
                                          AddedCallback& added)
{
    auto marker = std::make_shared<char>(0);
    added.alive = marker;
    // The reference keeps the instance alive until removeBodyCallbacks, so the callback can still
    // be taken out of it.
    added.instance = lyr::Ref<lyr::animations::Instance>(instance);
    added.callback = new lyr::animations::FunctionCall<BodyCall>(
        BodyCall{this, &OculMorthTransition::onBodyCallback, number, std::move(marker)});
    if (onStart) {
        instance->addCallbackOnStart(added.callback);
    } else {
        instance->addCallbackOnEnd(added.callback);
    }
}

// Applies the look for one callback number. The even numbers are the ends: they set the finished
// flag and clear the boss's pointer but do not complete the transition, which process does on its
// next run.
void OculMorthTransition::onBodyCallback(int number)
{
    if (!m_boss) {
        return;
    }
    OculMorthStatics* statics = m_boss->statics();
    lyr::Sprite2D* main = statics ? statics->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = statics ? statics->mainUnderlaySprite() : nullptr;
    switch (number) {
    case 1:
        // Made visible while still in the hidden colour, so the body does not flash up before its
        // animation fades it in.
        showSprite(main, true);
        colorSprite(main, HiddenColor);
        break;
    case 2:
        // Sets the exact end colour, whatever value the animation last left on the sprite.
        colorSprite(main, ShownColor);
        m_main_finished = true;
        m_boss->setMainTransitionalInstance(nullptr);
        break;
    case 3:
        colorSprite(underlay, HiddenColor);
        break;
    case 4:
        colorSprite(underlay, ShownColor);
        m_underlay_finished = true;
        m_boss->setUnderlayTransitionalInstance(nullptr);
        break;
    case 5:
        colorSprite(main, ShownColor);
        break;
    case 6:
        colorSprite(main, HiddenColor);
        showSprite(main, false);
        m_main_finished = true;
        m_boss->setMainTransitionalInstance(nullptr);
        break;
    case 7:
        colorSprite(underlay, ShownColor);
        break;
    case 8:
        colorSprite(underlay, HiddenColor);
        showSprite(underlay, false);
        m_underlay_finished = true;
        m_boss->setUnderlayTransitionalInstance(nullptr);
        break;
    default:
        break;
    }
}

bool OculMorthTransition::drawWithBossState(EyeStateIndex eye, bool disappearing, const double* elapsed) const
{
    EyeBehaviourStates& states = m_boss->eyeBehaviourStates();
    const auto found = states.find(eye);
    if (found != states.end()) {
        return m_boss->updateEyeAnimated(eye, found->second, disappearing, elapsed);
    }
    // An eye without an entry is drawn from a local copy of the default, so no entry is added to
    // the boss's map.
    EyeBehaviourState fallback = states.defaultValue();
    return m_boss->updateEyeAnimated(eye, fallback, disappearing, elapsed);
}

bool OculMorthTransition::drawWithTargetState(EyeStateIndex eye, bool disappearing, const double* elapsed)
{
    const auto found = m_target_states.find(eye);
    if (found != m_target_states.end()) {
        return m_boss->updateEyeAnimated(eye, found->second, disappearing, elapsed);
    }
    EyeBehaviourState fallback = m_target_states.defaultValue();
    return m_boss->updateEyeAnimated(eye, fallback, disappearing, elapsed);
}

// With starting set, sorts the five eyes into hiding, showing and unchanged, draws their first
// look and starts the timers. Without it, as in load, the eyes are only redrawn from their flags
// and offsets, and the lists and timers stay as they are.
void OculMorthTransition::updateEyesWithStartingState(bool starting)
{
    if (!m_boss) {
        return;
    }
    Game* game = this->game();
    const bool paused = game && game->isPaused();
    const unsigned int current = m_boss->currentVisualizationState();
    for (EyeStateIndex eye : FiveEyes) {
        const unsigned int i = OculMorth::spriteIndex(eye);
        const bool shown = (current & eye) != 0;
        const bool inTarget = m_target_states.contains(eye);
        if (shown == inTarget) {
            if (starting) {
                // Shown in both states or hidden in both: there is nothing to wait for, so the eye
                // counts as done at once.
                m_eye_finished[i] = true;
                m_unchanged.push_back(eye);
            }
            if (inTarget) {
                drawWithTargetState(eye, false, nullptr);
            } else if (m_boss->eyeBehaviourStates().contains(eye)) {
                drawWithBossState(eye, false, nullptr);
            }
            continue;
        }
        const bool disappearing = shown;
        if (starting) {
            (disappearing ? m_hiding : m_showing).push_back(eye);
            // Tested only after the eye is in its list: one loaded as finished needs no timer, but
            // cancel still has to find it there to put it back.
            if (m_eye_finished[i]) {
                continue;
            }
            const double* offset = &m_eye_offsets[i];
            // A hiding eye is drawn from the state the boss has now, an appearing one from the
            // state it is going to.
            const bool done = disappearing ? drawWithBossState(eye, true, offset)
                                           : drawWithTargetState(eye, false, offset);
            m_eye_finished[i] = done;
            if (!done) {
                m_eye_timers[i].start();
                // Started and then paused, so that no time counts during the pause and resume can
                // set the timer going.
                if (paused) {
                    m_eye_timers[i].pause();
                }
            }
            continue;
        }
        // A finished eye passes null and gets its settled look; an unfinished one is drawn at the
        // moment it had reached when saved.
        const double* elapsed = m_eye_finished[i] ? nullptr : &m_eye_offsets[i];
        if (disappearing) {
            drawWithBossState(eye, true, elapsed);
        } else {
            drawWithTargetState(eye, false, elapsed);
        }
        // A finished eye takes its end display: the boss's restored visibility shows every eye of the old state.
        if (m_eye_finished[i]) {
            m_boss->toggleEyeDisplay(eye, !disappearing);
        }
    }
}

void OculMorthTransition::process()
{
    Game* game = this->game();
    // Nothing moves while the game is paused or before the level's battle has started.
    if (!m_running || !m_boss || !m_process || !game || game->isPaused() || !m_process->isStartedLevelBattle()) {
        return;
    }
    for (EyeStateIndex eye : m_hiding) {
        const unsigned int i = OculMorth::spriteIndex(eye);
        // The eye arrays have five elements, so an index above 4 has to be skipped before they are
        // read.
        if (i > 4 || m_eye_finished[i]) {
            continue;
        }
        // The offset is the time played before a load: 0.3 saved plus 0.2 on the new timer gives
        // 0.5.
        const double t = m_eye_timers[i].elapsed() + m_eye_offsets[i];
        EyeBehaviourStates& states = m_boss->eyeBehaviourStates();
        const auto found = states.find(eye);
        if (found != states.end()) {
            m_eye_finished[i] = m_boss->updateEyeAnimated(eye, found->second, true, &t);
        } else {
            // The boss no longer has a state for this eye, so it is drawn once from a substitute
            // and finished at once instead of being animated.
            EyeBehaviourState ahead{false, 0.0f, true};
            m_boss->updateEyeAnimated(eye, ahead, true, nullptr);
            m_eye_finished[i] = true;
        }
    }
    for (EyeStateIndex eye : m_showing) {
        const unsigned int i = OculMorth::spriteIndex(eye);
        if (i > 4 || m_eye_finished[i]) {
            continue;
        }
        const double t = m_eye_timers[i].elapsed() + m_eye_offsets[i];
        m_eye_finished[i] = drawWithTargetState(eye, false, &t);
    }
    for (EyeStateIndex eye : m_unchanged) {
        const auto target = m_target_states.find(eye);
        if (target != m_target_states.end()) {
            // Unchanged eyes were drawn at the start; only tracking ones need a new look each
            // frame. A target entry decides alone, so the boss's older state is not asked even
            // when the target does not track.
            if (target->second.shouldTrack) {
                m_boss->updateEyeAnimated(eye, target->second, false, nullptr);
            }
            continue;
        }
        EyeBehaviourStates& states = m_boss->eyeBehaviourStates();
        const auto found = states.find(eye);
        if (found != states.end() && found->second.shouldTrack) {
            m_boss->updateEyeAnimated(eye, found->second, false, nullptr);
        }
    }
    if (finished()) {
        complete();
    }
}

void OculMorthTransition::complete()
{
    // Cleared first, so a later process call cannot complete the same run twice.
    m_running = false;
    m_boss->setEyeBehaviourStates(m_target_states);
    m_boss->setCurrentVisualizationState(targetState());
    m_boss->setIsChangingVisualizationState(false);
    // Comes last, so that whatever the callback starts finds the boss already in its new state and
    // no longer marked as changing.
    callOnFinish();
}

void OculMorthTransition::pause()
{
    // The boss's pointers are cleared by the end callbacks, so a part that is already done gives
    // null here and is passed over.
    if (m_changing_main && m_boss) {
        if (lyr::animations::Instance* main = m_boss->mainTransitionalInstance()) {
            main->pause();
        }
        if (lyr::animations::Instance* underlay = m_boss->underlayTransitionalInstance()) {
            underlay->pause();
        }
    }
    for (const lyr::Vector<EyeStateIndex>* list : {&m_hiding, &m_showing}) {
        for (EyeStateIndex eye : *list) {
            const unsigned int i = OculMorth::spriteIndex(eye);
            // Unchanged eyes are in neither list and finished ones no longer read their timers, so
            // only running timers are paused.
            if (i <= 4 && !m_eye_finished[i]) {
                m_eye_timers[i].pause();
            }
        }
    }
}

void OculMorthTransition::resume()
{
    if (m_changing_main && m_boss) {
        if (lyr::animations::Instance* main = m_boss->mainTransitionalInstance()) {
            main->resume();
        }
        if (lyr::animations::Instance* underlay = m_boss->underlayTransitionalInstance()) {
            underlay->resume();
        }
    }
    for (const lyr::Vector<EyeStateIndex>* list : {&m_hiding, &m_showing}) {
        for (EyeStateIndex eye : *list) {
            const unsigned int i = OculMorth::spriteIndex(eye);
            // The same test as in pause, so exactly the eyes whose time still counts are resumed.
            if (i <= 4 && !m_eye_finished[i]) {
                m_eye_timers[i].resume();
            }
        }
    }
}

void OculMorthTransition::cancel(OculMorth*)
{
    m_running = false;
    if (!m_boss) {
        return;
    }
    // The boss's current state is replaced only in complete, so until then it still describes the
    // look to go back to.
    const unsigned int current = m_boss->currentVisualizationState();
    const bool bodyShown = (current & ESI_Middle) != 0;
    // The body was meant to change. This holds even when its own animation has already ended, as
    // in a hide whose body is gone while an eye is still closing: the body then has to come back.
    if (bodyShown != m_show_main) {
        m_boss->cancelMainCurrentInstance();
        m_boss->cancelUnderlayCurrentInstance();
        m_boss->cancelMainTransitionalInstance();
        m_boss->cancelUnderlayTransitionalInstance();
        OculMorthStatics* statics = m_boss->statics();
        lyr::Sprite2D* main = statics ? statics->mainSprite() : nullptr;
        lyr::Sprite2D* underlay = statics ? statics->mainUnderlaySprite() : nullptr;
        if (bodyShown) {
            colorSprite(main, ShownColor);
            colorSprite(underlay, ShownColor);
            showSprite(main, true);
            showSprite(underlay, true);
            OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
            lyr::animations::Animations* process = animationsOf(game());
            lyr::animations::Instance* mainIdle = animations ? animations->mainIdleInstance() : nullptr;
            lyr::animations::Instance* underlayIdle = animations ? animations->underlayIdleInstance() : nullptr;
            // startBody stopped the idle animations, so a body that stays visible needs them
            // started again and registered with the boss.
            if (mainIdle) {
                mainIdle->clearFinished();
                if (process) {
                    process->add(mainIdle);
                }
                m_boss->setMainCurrentInstance(mainIdle);
            }
            if (underlayIdle) {
                underlayIdle->clearFinished();
                if (process) {
                    process->add(underlayIdle);
                }
                m_boss->setUnderlayCurrentInstance(underlayIdle);
            }
        } else {
            colorSprite(main, HiddenColor);
            colorSprite(underlay, HiddenColor);
            showSprite(main, false);
            showSprite(underlay, false);
        }
        m_main_finished = true;
        m_underlay_finished = true;
        m_changing_main = false;
    }
    for (EyeStateIndex eye : m_hiding) {
        // Back to full display in the boss's old state; the null time asks for the settled look
        // and not for a step of the disappearance.
        m_boss->showEye(eye);
        drawWithBossState(eye, false, nullptr);
    }
    for (EyeStateIndex eye : m_showing) {
        m_boss->hideEye(eye);
    }
    for (EyeStateIndex eye : m_unchanged) {
        EyeBehaviourStates& states = m_boss->eyeBehaviourStates();
        const auto found = states.find(eye);
        // This eye may have been following its target state during the run, so a tracking one is
        // drawn again from the boss's own state.
        if (found != states.end() && found->second.shouldTrack) {
            m_boss->updateEyeAnimated(eye, found->second, false, nullptr);
        }
    }
    m_eye_offsets.fill(0.0);
    // With each eye marked finished, later pause and resume calls leave the timers alone.
    m_eye_finished.fill(true);
    m_boss->setCurrentVisualizationState(current);
    // The target goes back to the current state too, so the boss no longer appears to be on its
    // way elsewhere.
    m_boss->setTargetVisualizationState(current);
    m_boss->setIsChangingVisualizationState(false);
}

picojson::value OculMorthTransition::save() const
{
    // Reading an instance's time may finish it there and then (its end callbacks run): the times come first.
    double mainTime = 0.0;
    double underlayTime = 0.0;
    lyr::animations::Animations* process = animationsOf(game());
    if (m_boss && !m_main_finished) {
        // The instance is taken from the boss, and once its end callback has run that pointer is
        // null.
        lyr::animations::Instance* main = m_boss->mainTransitionalInstance();
        // Not playing yet (loaded, or added this frame): it begins at its start time.
        mainTime = main && main->started() && process ? main->elapsedTime(process) : m_main_start_time;
    }
    if (m_boss && !m_underlay_finished) {
        lyr::animations::Instance* underlay = m_boss->underlayTransitionalInstance();
        underlayTime =
            underlay && underlay->started() && process ? underlay->elapsedTime(process) : m_underlay_start_time;
    }

    // The target eye states are not part of the record: load leaves them alone, so they have to
    // come from the constructor again.
    picojson::object record;
    record["target_show_main"] = picojson::value(m_show_main);
    record["is_changing_main"] = picojson::value(m_changing_main);
    picojson::array finishedFlags;
    picojson::array startTimes;
    for (size_t i = 0; i < m_eye_finished.size(); ++i) {
        finishedFlags.emplace_back(m_eye_finished[i] ? 1.0 : 0.0);
        // Includes time from before an earlier load, so repeated saving and loading loses none: an
        // offset of 0.3 and 0.2 on the timer are saved as 0.5.
        startTimes.emplace_back(m_eye_finished[i] ? 0.0 : m_eye_timers[i].elapsed() + m_eye_offsets[i]);
    }
    record["finished"] = picojson::value(finishedFlags);
    record["start_time"] = picojson::value(startTimes);
    record["main_sprite_finished"] = picojson::value(m_main_finished);
    // The flag is tested again here because reading the elapsed time above may have set it; a
    // finished part is saved with time 0.
    record["main_sprite_start_time"] = picojson::value(m_main_finished ? 0.0 : mainTime);
    record["underlay_sprite_finished"] = picojson::value(m_underlay_finished);
    record["underlay_sprite_start_time"] = picojson::value(m_underlay_finished ? 0.0 : underlayTime);

    OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    lyr::Sprite2D* main = statics ? statics->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = statics ? statics->mainUnderlaySprite() : nullptr;
    // Without a sprite the record holds the shown colour but not visible.
    record["main_sprite_color"] = colorValue(main ? main->color() : ShownColor);
    record["main_sprite_visible"] = picojson::value(main && main->visible());
    record["underlay_sprite_color"] = colorValue(underlay ? underlay->color() : ShownColor);
    record["underlay_sprite_visible"] = picojson::value(underlay && underlay->visible());
    record["damage_taken"] = picojson::value(static_cast<double>(m_damage_taken));
    return picojson::value(record);
}

void OculMorthTransition::load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                               const OnFinish& onFinish)
{
    OculMorthAction::load(boss, saved, savedScreenSize, onFinish);
    // Stays false until startExecuting runs, so process does nothing to a transition that is only
    // loaded.
    m_running = false;
    m_show_main = picojson::get_property_or_default<bool>(saved, "target_show_main", false);
    m_changing_main = picojson::get_property_or_default<bool>(saved, "is_changing_main", false);

    m_eye_offsets.fill(0.0);
    m_eye_finished.fill(false);
    // Timers of an earlier run would count into the next save.
    for (lyr::PausableTimer& timer : m_eye_timers) {
        timer = lyr::PausableTimer();
    }
    const lyr::Maybe<lyr::Vector<unsigned int>> finishedFlags =
        picojson::to_type<lyr::Vector<unsigned int>>(picojson::get_property(saved, "finished"));
    const lyr::Maybe<lyr::Vector<double>> startTimes =
        picojson::to_type<lyr::Vector<double>>(picojson::get_property(saved, "start_time"));
    // Both lists must hold exactly five entries. Otherwise both are ignored and the eyes keep the
    // reset values above, unfinished at time 0.
    if (finishedFlags.exists() && startTimes.exists() && finishedFlags.value().size() == 5 &&
        startTimes.value().size() == 5) {
        for (size_t i = 0; i < 5; ++i) {
            m_eye_finished[i] = finishedFlags.value()[i] != 0;
            m_eye_offsets[i] = notNegative(startTimes.value()[i]);
        }
    }
    m_main_finished = picojson::get_property_or_default<bool>(saved, "main_sprite_finished", false);
    m_main_start_time = notNegative(picojson::get_property_or_default<double>(saved, "main_sprite_start_time", 0.0));
    m_underlay_finished = picojson::get_property_or_default<bool>(saved, "underlay_sprite_finished", false);
    m_underlay_start_time =
        notNegative(picojson::get_property_or_default<double>(saved, "underlay_sprite_start_time", 0.0));

    m_hiding.clear();
    m_showing.clear();
    m_unchanged.clear();
    // Needs the flags and offsets read above. It leaves the three lists empty, and startExecuting
    // fills them by comparing the states anew.
    updateEyesWithStartingState(false);

    OculMorthStatics* statics = boss ? boss->statics() : nullptr;
    lyr::Sprite2D* main = statics ? statics->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = statics ? statics->mainUnderlaySprite() : nullptr;
    // The body sprites take their saved look directly, so a half-finished change appears as it was
    // saved until startExecuting carries on with it.
    colorSprite(main, picojson::get_property_or_default<lyr::AColor>(saved, "main_sprite_color", ShownColor));
    showSprite(main, picojson::get_property_or_default<bool>(saved, "main_sprite_visible", false));
    colorSprite(underlay, picojson::get_property_or_default<lyr::AColor>(saved, "underlay_sprite_color", ShownColor));
    showSprite(underlay, picojson::get_property_or_default<bool>(saved, "underlay_sprite_visible", false));

    m_damage_taken = picojson::get_property_or_default<unsigned int>(saved, "damage_taken", 0u);
}

} // namespace game::bosses
