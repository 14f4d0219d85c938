/*
 * Moves the boss in a straight line to a random point within bounds while start, middle and end
 * animations play to match. The start method picks the target and the duration, process places the
 * boss by elapsed time and swaps the animation pairs, and finish or cancel puts the sprites back.
 * The phase ties it together: 0 is waiting, 1 start, 2 middle and 3 end, and currentPair derives
 * the running pair from it. Form 0, the ball, only spins and uses the middle pair throughout. A
 * loaded move resumes only when startExecuting is called after load.
 */
#include "game/bosses/ombraskmoveaction.h"

#include "game/bosses/bosssprites.h"
#include "game/bosses/ombrask.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game::bosses
{

namespace
{

const char* const MoveLogSource = "game/bosses/ombraskmoveaction.cpp";

// Deduces the callable's type, which a caller could not write out for a lambda.
template <typename F>
lyr::animations::Callback* moveCall(F function)
{
    return new lyr::animations::FunctionCall<F>(std::move(function));
}

// Writes the x and y members that load reads back as a point.
picojson::value pointValue(const lyr::Point2D& p)
{
    picojson::object o;
    o["x"] = picojson::value(p.x());
    o["y"] = picojson::value(p.y());
    return picojson::value(o);
}

} // namespace

// The instances are made here for all three pairs, so the other methods use them without null
// checks, even in the ball form, which plays just one pair.
OmbraskMoveAction::OmbraskMoveAction()
{
    m_type = OAT_Move;
    for (auto& pair : m_instances) {
        for (auto& instance : pair) {
            instance = lyr::Ref<lyr::animations::Instance>(new lyr::animations::Instance());
        }
    }
}

// The callbacks capture this, so the instances leave the animations process and drop their
// callbacks before the action goes. Before init there is no process, and the removal is skipped.
OmbraskMoveAction::~OmbraskMoveAction()
{
    Game* game = this->game();
    lyr::animations::Animations* animations =
        game && game->renderer() ? game->renderer()->animations() : nullptr;
    for (auto& pair : m_instances) {
        for (auto& instance : pair) {
            if (animations) {
                animations->remove(instance.get());
            }
            instance->clearCallbacks();
        }
    }
    m_sound.stop();
}

Game* OmbraskMoveAction::game() const
{
    return m_process ? m_process->game() : nullptr;
}

void OmbraskMoveAction::init(GameplayProcess* process, const lyr::String& name, const lyr::String& mainSpriteVariable,
                             const lyr::String& underlaySpriteVariable, unsigned int form, const lyr::Rect2D& bounds,
                             double speed, double radius)
{
    // Set first, because game() reaches the game through it.
    m_process = process;
    m_name = name;
    Game* game = this->game();
    if (game) {
        m_main_rest = game->fetchSpriteOptionsFromVariable(mainSpriteVariable);
        m_underlay_rest = game->fetchSpriteOptionsFromVariable(underlaySpriteVariable);
    }
    lyr::resource::Tree* tree = game && game->renderer() ? game->renderer()->tree("") : nullptr;
    const auto warnMissing = [this](const lyr::String& resource) {
        lyr::log::Log::ref()->warning(
            fmt::format("Ombrask {0}: no animation {1}", std::string(m_name), std::string(resource)), MoveLogSource,
            __LINE__);
    };
    // Form 0 is the ball, 1 takes the f_move animations and 2 the m_move ones; a larger number,
    // such as 7, is taken as 2.
    m_form = std::min(form, 2u);
    // Cleared so that a second init with the ball form does not keep the lists of the form before.
    for (auto& pair : m_lists) {
        pair[0] = nullptr;
        pair[1] = nullptr;
    }
    m_rotation = nullptr;
    if (m_form == 0) {
        m_rotation = tree ? tree->get<lyr::animations::Animation>("ombrask/rotate_ball") : nullptr;
        if (m_rotation == nullptr) {
            warnMissing("ombrask/rotate_ball");
        }
        m_instances[Middle][0]->setAnimation(m_rotation);
        m_instances[Middle][1]->setAnimation(m_rotation);
    } else {
        const lyr::String prefix = m_form == 1 ? "ombrask/f_move_" : "ombrask/m_move_";
        // The names must stand in the numeric order of the Pair values, since one index picks both
        // the name and the slot.
        const char* const parts[3] = {"middle", "start", "end"};
        for (int pair = 0; pair < 3; ++pair) {
            for (int which = 0; which < 2; ++which) {
                const lyr::String resource = prefix + parts[pair] + (which == 1 ? "_underlay" : "");
                lyr::animations::OptionList* list = tree ? tree->get<lyr::animations::OptionList>(resource) : nullptr;
                if (list == nullptr) {
                    warnMissing(resource);
                }
                m_lists[pair][which] = list;
                m_instances[pair][which]->setAnimation(list);
            }
        }
    }
    m_bounds = bounds;
    m_speed = speed;
    m_radius = radius;
    m_mirrored = false;
    m_phase = 0;
    m_duration = 0.0;
    m_time_offset = 0.0;
}

// Phases 0 and 1 give the start pair, 2 the middle and 3 the end. Code that removes the running
// pair must therefore do so before it changes the phase.
OmbraskMoveAction::Pair OmbraskMoveAction::currentPair() const
{
    if (m_form == 0 || m_phase == 2) {
        return Middle;
    }
    return m_phase <= 1 ? Begin : End;
}

// A missing animation counts as lasting no time, so process passes over its stage instead of
// failing.
double OmbraskMoveAction::timeOf(const lyr::animations::Animation* animation)
{
    return animation ? animation->time() : 0.0;
}

void OmbraskMoveAction::addPair(Pair pair)
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->add(m_instances[pair][0].get());
        game->renderer()->animations()->add(m_instances[pair][1].get());
    }
}

// Prepares the instances for a run without adding them to the animations process. The boss and the
// phase must be set first: the sprites come from the one, and the other decides which pair gets
// the start times.
void OmbraskMoveAction::initInstances(double mainStartTime, double underlayStartTime)
{
    for (auto& pair : m_instances) {
        for (auto& instance : pair) {
            instance->clearFinished();
            // Otherwise the callbacks of each earlier run would still be there beside the new
            // ones.
            instance->clearCallbacks();
            instance->setStartTime(0);
            instance->disableStateRestoringOnFinish();
        }
    }
    Ombrask* boss = m_boss;
    lyr::Sprite2D* main = boss ? boss->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = boss ? boss->underlaySprite() : nullptr;
    if (m_form == 0) {
        m_instances[Middle][0]->setObject(main);
        m_instances[Middle][1]->setObject(underlay);
        // The phase leaves 0 when the animation really begins, not when it is added; save relies
        // on the difference.
        m_instances[Middle][0]->addCallbackOnStart(moveCall([this] { m_phase = 1; }));
    } else {
        for (int pair = 0; pair < 3; ++pair) {
            for (int which = 0; which < 2; ++which) {
                lyr::Sprite2D* sprite = which == 0 ? main : underlay;
                lyr::animations::OptionList* list = m_lists[pair][which];
                // One instance is enough to mark the beginning, so the underlay leaves the phase
                // alone.
                const bool beginsMove = pair == Begin && which == 0;
                m_instances[pair][which]->setObject(sprite);
                m_instances[pair][which]->addCallbackOnStart(moveCall([this, sprite, list, beginsMove] {
                    if (beginsMove) {
                        m_phase = 1;
                    }
                    applyFirstOptions(game(), sprite, list);
                }));
            }
        }
    }
    const Pair current = currentPair();
    m_instances[current][0]->setStartTime(mainStartTime);
    m_instances[current][1]->setStartTime(underlayStartTime);
}

void OmbraskMoveAction::start(Ombrask* boss, const OnFinish& onFinish)
{
    m_time_offset = 0.0;
    m_boss = boss;
    m_phase = 0;
    initInstances(0.0, 0.0);
    m_on_finish = onFinish;
    // The source is read before the target is drawn, because the target is chosen by its distance
    // from it.
    m_source = boss->mainSprite() ? boss->mainSprite()->middle() : lyr::Point2D(0, 0);
    computeTargetPoint();
    // The sprites are flipped for a move to the left. The ball is not, and the flag records that
    // the flip has to be undone.
    if (m_form != 0 && m_source.x() > m_target.x()) {
        m_mirrored = true;
        for (lyr::Sprite2D* sprite : {boss->mainSprite(), boss->underlaySprite()}) {
            if (sprite) {
                sprite->setFlipX(true);
            }
        }
    }
    // The duration is in milliseconds and the speed in units per second: 300 units at 150 take
    // 2000. A speed of zero gives no finite duration, which process handles.
    m_duration = m_source.distance(m_target) / m_speed * 1000.0;
    startExecuting();
}

// Draws one coordinate between lo and hi at least the radius r away from s. From 0 to 100 with r =
// 20, s = 50 allows 0 to 30 or 70 to 100, s = 10 only 30 to 100, and s = 95 only 0 to 75. If
// neither side has room, as with s = 10 and hi = 25, the result is hi, which may be nearer than r.
double OmbraskMoveAction::drawCoordinate(double s, double lo, double hi)
{
    const double r = m_radius;
    if (lo > s - r) {
        return s + r > hi ? hi : m_random.uniform(s + r, hi);
    }
    if (s + r > hi) {
        return m_random.uniform(lo, s - r);
    }
    // Both sides have room here: 0 to 5 picks the higher side and the rest the lower.
    return m_random.index(11) <= 5 ? m_random.uniform(s + r, hi) : m_random.uniform(lo, s - r);
}

// Corners 0 and 2 of the bounds serve as the low and high ends of each axis. The axes are drawn
// separately, so the radius applies to each of them and not just to the straight distance.
void OmbraskMoveAction::computeTargetPoint()
{
    const double x = drawCoordinate(m_source.x(), m_bounds[0].x(), m_bounds[2].x());
    const double y = drawCoordinate(m_source.y(), m_bounds[0].y(), m_bounds[2].y());
    m_target = lyr::Point2D(x, y);
}

// Shared by a fresh start and a loaded move. The timer measures only from here, and the time run
// before a save stays in the offset.
void OmbraskMoveAction::startExecuting()
{
    m_executing = true;
    m_timer.start();
    addPair(currentPair());
    // A second start (the battle's, on a move begun before it) stops the whoosh it holds first.
    m_sound.hold(playSound(game(), "sounds/ombrask_whoosh", true));
}

// Removes the pair that the current phase names, so it has to run while the phase still describes
// what is playing.
void OmbraskMoveAction::cancelCurrentAnimations()
{
    Game* game = this->game();
    if (game == nullptr || game->renderer() == nullptr) {
        return;
    }
    // Phase 0 too: a start pair added and not yet begun would otherwise begin after the move.
    const Pair pair = currentPair();
    game->renderer()->animations()->remove(m_instances[pair][0].get());
    game->renderer()->animations()->remove(m_instances[pair][1].get());
}

// Puts back the options that init fetched for both sprites, then undoes the flip if this move made
// it.
void OmbraskMoveAction::restoreSprites()
{
    lyr::Sprite2D* main = m_boss ? m_boss->mainSprite() : nullptr;
    lyr::Sprite2D* underlay = m_boss ? m_boss->underlaySprite() : nullptr;
    applySpriteOptions(main, m_main_rest);
    applySpriteOptions(underlay, m_underlay_rest);
    if (m_mirrored) {
        for (lyr::Sprite2D* sprite : {main, underlay}) {
            if (sprite) {
                sprite->setFlipX(false);
            }
        }
        m_mirrored = false;
    }
}

// Ends a completed move. The pair is removed before the phase is reset, since the phase says which
// one it is, and the finish callback comes last, when the action is ready to be started again.
void OmbraskMoveAction::finish()
{
    m_executing = false;
    m_time_offset = 0.0;
    cancelCurrentAnimations();
    if (m_form != 0) {
        restoreSprites();
    } else {
        // The ball's options are not restored; just the angle left by the spin is cleared.
        for (lyr::Sprite2D* sprite : {m_boss->mainSprite(), m_boss->underlaySprite()}) {
            if (sprite) {
                sprite->setAngle(0);
            }
        }
    }
    m_sound.stop();
    m_phase = 0;
    Ombrask* boss = m_boss;
    boss->pushActionType(m_type);
    // Copied because the callback may start this action again, which would replace the member
    // while it is being called.
    const OnFinish done = m_on_finish;
    if (done) {
        done(boss);
    }
}

void OmbraskMoveAction::process()
{
    Game* game = this->game();
    if (!m_executing || m_boss == nullptr || (game && game->isPaused())) {
        return;
    }
    // The offset is 0 for a fresh move and the saved time for a loaded one.
    const double e = m_timer.elapsed() + m_time_offset;
    // A move of no length or no speed ends on its first frame, on its target.
    const bool degenerate = !(m_duration > 0.0) || !std::isfinite(m_duration);
    const double t = degenerate ? 1.0 : std::min(e, m_duration) / m_duration;
    // The place is computed from the whole path and not added up step by step, so uneven frames
    // cause no drift. As t stops at 1, a late last frame still lands on the target.
    const lyr::Point2D p = m_source + (m_target - m_source) * t;
    if (lyr::Sprite2D* main = m_boss->mainSprite()) {
        // The boss is moved by the gap between its main sprite's middle and the wanted point.
        m_boss->moveBy(p - main->middle());
    }
    // Nothing may follow finish here, as its callback can already have begun another run.
    if (degenerate || e >= m_duration) {
        finish();
        return;
    }
    if (m_form == 0) {
        return;
    }
    const double remaining = m_duration - e;
    const double endTime = timeOf(m_lists[End][0]);
    const double startTime = timeOf(m_lists[Begin][0]);
    // The end stage is tested first and wins when a move is too short for all three. With a
    // duration of 2000, a start of 300 and an end of 400, the start plays to 300, the middle to
    // 1600 and the end after that.
    if (endTime > remaining) {
        if (m_phase != 3) {
            cancelCurrentAnimations();
            // The end animation enters partway so that it finishes with the move: with 390 left of
            // a 400 animation it begins at 10. In a move shorter than the end animation, more of
            // its beginning is skipped.
            m_instances[End][0]->setStartTime(endTime - remaining);
            m_instances[End][1]->setStartTime(endTime - remaining);
            addPair(End);
            m_phase = 3;
        }
    } else if (e >= startTime && m_phase != 2) {
        cancelCurrentAnimations();
        // A frame that comes late, at 310 for a start of 300, begins the middle at 10.
        m_instances[Middle][0]->setStartTime(e - startTime);
        m_instances[Middle][1]->setStartTime(e - startTime);
        addPair(Middle);
        m_phase = 2;
    }
}

// Stops the move where it is. The sprites are put back and the type is pushed as in finish, but
// the finish callback is not called.
void OmbraskMoveAction::cancel(Ombrask* boss)
{
    m_boss = boss;
    m_time_offset = 0.0;
    m_executing = false;
    cancelCurrentAnimations();
    if (m_form != 0) {
        restoreSprites();
    } else {
        for (lyr::Sprite2D* sprite : {boss->mainSprite(), boss->underlaySprite()}) {
            if (sprite) {
                sprite->setAngle(0);
            }
        }
    }
    m_sound.stop();
    if (m_mirrored) {
        for (lyr::Sprite2D* sprite : {boss->mainSprite(), boss->underlaySprite()}) {
            if (sprite) {
                sprite->setFlipX(false);
            }
        }
        m_mirrored = false;
    }
    boss->pushActionType(m_type);
    m_phase = 0;
}

// The timer, the sound and the running pair stop together, so that position and animation still
// agree after resume.
void OmbraskMoveAction::pause()
{
    if (!m_executing) {
        return;
    }
    m_timer.pause();
    m_sound.setPaused(true);
    const Pair pair = currentPair();
    m_instances[pair][0]->pause();
    m_instances[pair][1]->pause();
}

void OmbraskMoveAction::resume()
{
    if (!m_executing) {
        return;
    }
    m_timer.resume();
    m_sound.setPaused(false);
    const Pair pair = currentPair();
    m_instances[pair][0]->resume();
    m_instances[pair][1]->resume();
}

// The stored time includes the offset, so a move that is saved, loaded and saved again keeps its
// full age: an offset of 500 and 300 on the timer give 800.
picojson::value OmbraskMoveAction::save() const
{
    // Phase 0 runs no pair: only the global time counts.
    const bool paired = m_executing && m_phase != 0;
    picojson::object object =
        savedActionTimes(game(), m_executing ? m_timer.elapsed() + m_time_offset : 0.0,
                         paired ? m_instances[currentPair()][0].get() : nullptr,
                         paired ? m_instances[currentPair()][1].get() : nullptr);
    object["current_state"] = picojson::value(static_cast<double>(m_phase));
    object["source"] = pointValue(m_source);
    object["target"] = pointValue(m_target);
    return picojson::value(object);
}

// Restores a move without running it. Since init clears the phase and the offset and supplies the
// form and the speed, it must come before this call.
void OmbraskMoveAction::load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                             const OnFinish& onFinish)
{
    m_boss = boss;
    const double phase = picojson::get_property_or_default<double>(saved, "current_state", 0.0);
    // Out of 0 to 3 (an edited save) reads as 0.
    m_phase = std::isfinite(phase) && phase >= 0.0 && phase < 4.0 ? static_cast<int>(phase) : 0;
    m_time_offset = picojson::get_property_or_default<double>(saved, "global_time", 0.0);
    // Called after the phase is read, so that the saved times go to the pair that was playing.
    initInstances(picojson::get_property_or_default<double>(saved, "main_time", 0.0),
                  picojson::get_property_or_default<double>(saved, "underlay_time", 0.0));
    m_on_finish = onFinish;
    // Both points are converted from the saved screen size, as the move may continue at another
    // resolution.
    m_source = rescaleSavedPosition(
        picojson::get_property_or_default<lyr::Point2D>(saved, "source", lyr::Point2D(0, 0)), savedScreenSize);
    m_target = rescaleSavedPosition(
        picojson::get_property_or_default<lyr::Point2D>(saved, "target", lyr::Point2D(0, 0)), savedScreenSize);
    // The flip is not stored in the save; it follows again from the direction of the two points.
    if (m_form != 0 && m_target.x() < m_source.x()) {
        m_mirrored = true;
        for (lyr::Sprite2D* sprite : {boss->mainSprite(), boss->underlaySprite()}) {
            if (sprite) {
                sprite->setFlipX(true);
            }
        }
    }
    // The duration is also derived anew, from the rescaled distance, while the elapsed time is
    // kept as saved.
    m_duration = m_source.distance(m_target) / m_speed * 1000.0;
}

} // namespace game::bosses
