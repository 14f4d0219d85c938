/*
 * Moves the boss along a path computed from elapsed time, while two animation instances spin its
 * sprites. start picks a source, a low point and an end point, initAttackState derives two arcs
 * and a duration from them, and process places the boss on the arcs until the time is up. The
 * finish comes from the timer in process, not from an animation ending. A saved run holds the
 * three points and the times, and load rebuilds the arcs from them before startExecuting sets the
 * swoop going.
 */
#include "game/bosses/ombraskballattackaction.h"

#include "game/bosses/ombrask.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::bosses
{

namespace
{

picojson::value chargePoint(const lyr::Point2D& p)
{
    picojson::object o;
    o["x"] = picojson::value(p.x());
    o["y"] = picojson::value(p.y());
    return picojson::value(o);
}

// A missing point reads as (0, 0). The saved screen size is passed along because the points are
// screen positions, unlike the saved times, which need no rescaling.
lyr::Point2D savedChargePoint(const picojson::value& saved, const char* key, const lyr::Size2D& savedScreenSize)
{
    return rescaleSavedPosition(picojson::get_property_or_default<lyr::Point2D>(saved, key, lyr::Point2D(0, 0)),
                                savedScreenSize);
}

} // namespace

OmbraskBallAttackAction::OmbraskBallAttackAction()
    : m_main(new lyr::animations::Instance()), m_underlay(new lyr::animations::Instance())
{
    m_name = "b_attack";
    m_type = OAT_Attack;
}

// The process given to init must still exist here, as removeInstances goes through it. The start
// callback captures this, so it is cleared too.
OmbraskBallAttackAction::~OmbraskBallAttackAction()
{
    removeInstances();
    m_main->clearCallbacks();
    m_underlay->clearCallbacks();
    m_sound.stop();
}

Game* OmbraskBallAttackAction::game() const
{
    return m_process ? m_process->game() : nullptr;
}

void OmbraskBallAttackAction::removeInstances()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->remove(m_main.get());
        game->renderer()->animations()->remove(m_underlay.get());
    }
}

// Has to come before start or load, since both derive the duration from m_speed. The radius serves
// twice in start: as the margin to the side bounds and as the least distance for a charge.
void OmbraskBallAttackAction::init(GameplayProcess* process, double speed, double minimumAttackRadius,
                                   double playerTopOffset, const lyr::Rect2D& bounds)
{
    m_process = process;
    Game* game = this->game();
    lyr::resource::Tree* tree = game && game->renderer() ? game->renderer()->tree("") : nullptr;
    m_spin = tree ? tree->get<lyr::animations::Animation>("ombrask/rotate_ball") : nullptr;
    // A missing animation is logged but doesn't disable the attack; startExecuting has a branch
    // for it.
    if (m_spin == nullptr) {
        lyr::log::Log::ref()->warning("Ombrask b_attack: no animation ombrask/rotate_ball",
                                      "game/bosses/ombraskballattackaction.cpp", __LINE__);
    }
    m_main->setAnimation(m_spin);
    m_underlay->setAnimation(m_spin);
    m_executing = false;
    m_speed = speed;
    m_radius = minimumAttackRadius;
    m_player_top_offset = playerTopOffset;
    m_duration = 0.0;
    m_time_offset = 0.0;
    m_bounds = bounds;
}

// The boss must not be null, though its main sprite may be. The finish can be reported from inside
// this call, when the charge is skipped, so a caller must be ready for its callback before start
// returns.
void OmbraskBallAttackAction::start(Ombrask* boss, const OnFinish& onFinish)
{
    m_boss = boss;
    m_on_finish = onFinish;
    m_executing = false;
    m_source = boss->mainSprite() ? boss->mainSprite()->middle() : lyr::Point2D(0, 0);
    const lyr::Point2D player = m_process ? m_process->playerBodyPosition() : lyr::Point2D(0, 0);
    // Corners 0 and 2 of the bounds supply the left and right limits.
    const double lo = m_bounds[0].x();
    const double hi = m_bounds[2].x();
    double x = player.x();
    if (x < lo + m_radius) {
        x = lo + m_radius;
    }
    if (x > hi - m_radius) {
        x = hi - m_radius;
    }
    // The low point. For a player at (700, 550), an offset of -50 and bounds wide enough to leave
    // x alone, it is (700, 500).
    m_target = lyr::Point2D(x, player.y() + m_player_top_offset);
    // Being too near on one axis is enough to skip. From a source at (400, 100) the distances to
    // that point are 300 and 400, so a radius of 100 lets the charge go ahead.
    if (m_radius > std::fabs(m_target.x() - m_source.x()) || m_radius > std::fabs(m_target.y() - m_source.y())) {
        boss->pushActionType(m_type);
        // onFinish is a reference, so a copy keeps the function alive if the callback replaces the
        // one it refers to while running.
        const OnFinish done = onFinish;
        if (done) {
            done(boss);
        }
        return;
    }
    // Mirrors the source across the low point: 400 + 2 * 300 = 1000. With a right limit of 900 the
    // end moves in to 900, and the second arc is 200 wide instead of 300.
    const double endX = std::min(std::max(m_source.x() + 2.0 * (m_target.x() - m_source.x()), lo), hi);
    m_end_target = lyr::Point2D(endX, m_source.y());
    m_time_offset = 0.0;
    initAttackState(0.0, 0.0);
    startExecuting();
}

void OmbraskBallAttackAction::initAttackState(double mainStartTime, double underlayStartTime)
{
    // The centre shares x with the low point and y with the source, here (700, 100), so source,
    // low point and end all lie on the axes of their ellipses and each arc is a quarter turn.
    const lyr::Point2D centre(m_target.x(), m_source.y());
    m_first = lyr::computeEllipticProperties(centre, m_source, m_target, false);
    m_second = lyr::computeEllipticProperties(centre, m_target, m_end_target, false);
    // Measured along the straight line from source to target, counted twice, not along the curve.
    // The distance here is 500, so a speed of 500 per second gives 2 * 500 / 500 * 1000 = 2000 ms.
    // A shortened second arc doesn't change it.
    m_duration = 2.0 * m_source.distance(m_target) / m_speed * 1000.0;
    m_main->clearFinished();
    m_main->clearCallbacks();
    m_main->setStartTime(mainStartTime);
    m_main->disableStateRestoringOnFinish();
    m_main->setObject(m_boss ? m_boss->mainSprite() : nullptr);
    m_underlay->clearFinished();
    m_underlay->clearCallbacks();
    m_underlay->setStartTime(underlayStartTime);
    m_underlay->disableStateRestoringOnFinish();
    m_underlay->setObject(m_boss ? m_boss->underlaySprite() : nullptr);
    // There is no end callback, since process ends the swoop. Clearing the callbacks above keeps
    // earlier runs from adding up.
    m_main->addCallbackOnStart(new lyr::animations::FunctionCall([this] { m_executing = true; }));
}

void OmbraskBallAttackAction::startExecuting()
{
    Game* game = this->game();
    if (game && game->renderer()) {
        game->renderer()->animations()->add(m_main.get());
        game->renderer()->animations()->add(m_underlay.get());
    }
    m_timer.start();
    // The looped sound is held so that pause, resume and stopAtRest can reach it.
    m_sound.hold(playSound(game, "sounds/ombrask_whoosh", true));
    // Without its spin the swoop would never begin: it goes unspun.
    if (m_spin == nullptr) {
        m_executing = true;
    }
}

// Works on m_boss, which is why cancel stores its argument first. The spin can be cut off at some
// other angle, so both sprites are turned back to 0.
void OmbraskBallAttackAction::stopAtRest()
{
    m_executing = false;
    m_time_offset = 0.0;
    removeInstances();
    if (m_boss) {
        for (lyr::Sprite2D* sprite : {m_boss->mainSprite(), m_boss->underlaySprite()}) {
            if (sprite) {
                sprite->setAngle(0);
            }
        }
    }
    m_sound.stop();
}

// The position follows from the total time, not from steps added up per frame, so an uneven frame
// rate doesn't bend the path.
void OmbraskBallAttackAction::process()
{
    Game* game = this->game();
    if (!m_executing || m_boss == nullptr || (game && game->isPaused())) {
        return;
    }
    const double e = m_timer.elapsed() + m_time_offset;
    // A swoop of no length or no speed ends on its first frame, on its end target.
    const bool degenerate = !(m_duration > 0.0) || !std::isfinite(m_duration);
    // The negated test above also catches a NaN duration, which 0 / 0 gives when source and target
    // coincide at speed 0. Past this point h is used as a divisor in the regular case alone.
    const double h = m_duration / 2.0;
    // Capping the time makes a late last frame land on the end of the arc: at e = 2016 of 2000, m
    // is 2000 and the second arc is taken at its full angle.
    const double m = degenerate ? m_duration : std::min(e, m_duration);
    lyr::Point2D p;
    if (degenerate) {
        p = m_end_target;
    } else if (m >= h) {
        // For a duration of 2000, h is 1000: at 500 ms the boss is halfway through the first
        // angle, at 1500 ms halfway through the second, (1500 - 1000) / 1000 = 0.5.
        p = m_second.compute((m - h) / h * m_second.angle);
    } else {
        p = m_first.compute(m / h * m_first.angle);
    }
    if (lyr::Sprite2D* main = m_boss->mainSprite()) {
        // Moves the boss by the gap between its sprite's middle and the path point, so a shift
        // from elsewhere is corrected on the next frame.
        m_boss->moveBy(p - main->middle());
    }
    if (degenerate || e >= m_duration) {
        // Everything is at rest and the kind is recorded before the callback, which may start this
        // action again; no state is touched after it.
        stopAtRest();
        Ombrask* boss = m_boss;
        boss->pushActionType(m_type);
        const OnFinish done = m_on_finish;
        if (done) {
            done(boss);
        }
    }
}

// Needs a boss that isn't null, as the kind is recorded without a check.
void OmbraskBallAttackAction::cancel(Ombrask* boss)
{
    m_boss = boss;
    stopAtRest();
    boss->pushActionType(m_type);
}

void OmbraskBallAttackAction::pause()
{
    if (!m_executing) {
        return;
    }
    m_timer.pause();
    m_sound.setPaused(true);
    m_main->pause();
    m_underlay->pause();
}

void OmbraskBallAttackAction::resume()
{
    if (!m_executing) {
        return;
    }
    m_timer.resume();
    m_sound.setPaused(false);
    m_main->resume();
    m_underlay->resume();
}

picojson::value OmbraskBallAttackAction::save() const
{
    picojson::object object =
        m_executing ? savedActionTimes(game(), m_timer.elapsed() + m_time_offset, m_main.get(), m_underlay.get())
                    : savedActionTimes(game(), 0.0, nullptr, nullptr);
    // The points are written for an idle action as well, unlike the times, which are then 0.
    object["source"] = chargePoint(m_source);
    object["target"] = chargePoint(m_target);
    object["end_target"] = chargePoint(m_end_target);
    return picojson::value(object);
}

void OmbraskBallAttackAction::load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                                   const OnFinish& onFinish)
{
    m_time_offset = picojson::get_property_or_default<double>(saved, "global_time", 0.0);
    m_boss = boss;
    m_on_finish = onFinish;
    // The points have to be in place before initAttackState, which computes arcs and duration from
    // them. Neither is saved.
    m_source = savedChargePoint(saved, "source", savedScreenSize);
    m_target = savedChargePoint(saved, "target", savedScreenSize);
    m_end_target = savedChargePoint(saved, "end_target", savedScreenSize);
    m_executing = false;
    initAttackState(picojson::get_property_or_default<double>(saved, "main_time", 0.0),
                    picojson::get_property_or_default<double>(saved, "underlay_time", 0.0));
}

} // namespace game::bosses
