// The player's turning and walking: the key handlers, stopping, the movement step, walking to a point, the ground
// height, position callbacks, pausable tasks and the two scripted story moves.
#include "game/player/player.h"

#include "game/game.h"
#include "game/keymapping.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "input/events.h"
#include "jsglue/compiledfunction.h"
#include "p2d/body.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace game::player
{

namespace
{

constexpr int TabKey = 280;
// Milliseconds between the key press and the call of startWalk(). The player already moves during
// this time, because startTurn() sets the velocity at once.
constexpr double TurnTime = 100.0;
// Where script errors of the reach functions are logged from.
constexpr const char* ScriptSource = "game\\player\\player";
constexpr const char* TurnMark = "tavri_turn";
// Must stay the same text as the constant in the shots code: startShootTask() marks its tasks with
// that one, and clearPipelineTasks() finds them by this one.
constexpr const char* ShootMark = "tavri_shoot";

} // namespace

void Player::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_game) {
        return;
    }
    // Read at each press: a rebinding acts at once. Every binding the key matches acts.
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    // startTurn() comes last in the condition because it acts as well as answers: it runs only for
    // a new direction and a player who may move. A refusal, which means a slide kick is under way,
    // ends the handling of this press.
    if (key == keys.value(game::KMCE_Left) && !isMovingLeft() && m_state->can_move && !startTurn(false)) {
        return;
    }
    if (key == keys.value(game::KMCE_Right) && !isMovingRight() && m_state->can_move && !startTurn(true)) {
        return;
    }
    if (key == keys.value(game::KMCE_Up)) {
        tryPerformFlipKick();
    }
    if (key == TabKey) {
        m_game->flipDebugOverlay();
    }
}

void Player::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (!m_game) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    // Only the key of the current direction stops the player. Hold left, press right, then let go
    // of left: the player is moving right by then, so the walk goes on.
    if ((key == keys.value(game::KMCE_Left) && isMovingLeft()) ||
        (key == keys.value(game::KMCE_Right) && isMovingRight())) {
        stop(false);
    }
}

// Shows the turning frame and sets the new velocity at once, then leaves the walk animation to
// startWalk(), TurnTime later. Returns false, with nothing changed, only during a slide kick.
bool Player::startTurn(bool right)
{
    if (isInSlideKickingState()) {
        return false;
    }
    stopPlayerAnimation();
    if (lyr::Sprite2D* bound = sprite()) {
        bound->setFlipX(!right);
        bound->set("tavri_main/tavri_turn_1");
    }
    // A punch still inside its damage window is ended here and begun again by startWalk(). With a
    // window of 300 ms, a punch 120 ms old is carried over and one 350 ms old is dropped.
    bool punchCarriedOver = false;
    if (m_state->punching) {
        const double elapsed = m_state->punch_timer.elapsed();
        m_state->punching = false;
        punchCarriedOver = elapsed <= m_state->max_damage_frame_time;
    }
    // The task holds its own share of the flag, so the flag can be read even when the player is
    // gone. The player is touched only after it reads true.
    const std::shared_ptr<bool> alive = m_alive;
    lyr::pipeline::PausableDelayedTask* task = lyr::pipeline::makePausableDelayedCall(
        [this, alive, right, punchCarriedOver]() {
            if (*alive) {
                startWalk(right, punchCarriedOver);
            }
        },
        TurnTime);
    m_tasks.add(task);
    // Set before the walk begins, so isMovingLeft() and isMovingRight() already answer for the new
    // direction and a key release during the turn can stop it. The vertical part is kept.
    m_velocity = lyr::Point2D(right ? m_state->walking_speed : -m_state->walking_speed, m_velocity.y());
    m_state->pose = PlayerState::Turning;
    task->mark(TurnMark);
    m_task_pipeline = m_game->renderer()->pipeline();
    m_task_pipeline->insertStep(lyr::pipeline::PIT_End, task);
    return true;
}

// Ends a turn. The conditions are tested again because a slide kick, a stop or a new direction may
// have come since startTurn() queued this call.
void Player::startWalk(bool right, bool punchCarriedOver)
{
    if (!m_game || isInSlideKickingState() || !m_state->can_move) {
        return;
    }
    lyr::animations::Instance* walk = m_animations->walk;
    if (walk != nullptr && (right ? isMovingRight() : isMovingLeft())) {
        if (m_animations->current != walk) {
            m_state->slide_kicking = false;
            stopPlayerAnimation();
        }
        playAnimation(walk);
        m_state->pose = PlayerState::Walking;
        // The punch takes the place of the walk animation just started. The pose stays Walking,
        // which is how the punch's end callback knows to bring the walk back.
        if (punchCarriedOver) {
            tryPerformPunch(false);
        } else {
            startPlayingFootstepSound();
        }
        return;
    }
    // Reached when the key was released during the turn, for example. stop() starts the standing
    // animation only in place of a playing one, so with nothing playing it has to start here.
    if (m_animations->current == nullptr) {
        playAnimation(m_animations->standing);
        m_state->pose = PlayerState::Standing;
    }
    if (punchCarriedOver) {
        tryPerformPunch(false);
    }
}

// Does nothing unless the movement is purely horizontal. The current animation is stopped in
// either case: keepAnimation only withholds the standing animation and the Standing pose, for a
// caller that sets its own look.
void Player::stop(bool keepAnimation)
{
    if (!m_game || !isMovingOnlyHorizontally()) {
        return;
    }
    if (m_state->slide_kicking) {
        if (isInSlideKickingState()) {
            cancelSlideOrFlipKickAnimation();
            stopPlayerSound();
        }
        m_state->slide_kicking = false;
    }
    if (m_animations->current != nullptr) {
        stopPlayerAnimation();
        if (!keepAnimation) {
            playAnimation(m_animations->standing);
            m_state->pose = PlayerState::Standing;
        }
    }
    stopPlayerSound();
    m_velocity = lyr::Point2D();
}

// Turns a speed per second into a step per frame. At 60 fps the divisor is 61, so 610 px/s gives
// 10 px. Below 30 fps it stays at 31, which bounds the step: a slow frame rate slows the player
// down instead of making him jump.
double Player::stepDivisor() const
{
    const double fps = m_game != nullptr ? m_game->renderer()->fps() : 0.0;
    return fps < 30.0 ? 31.0 : fps + 1.0;
}

// One movement step: ends kicks whose time is up, limits the horizontal step to the walls, finds
// the height, moves bodies and sprites together, then runs the script hooks on the new position.
void Player::tryMove()
{
    if (!m_game || m_game->isPaused()) {
        return;
    }
    // The kicks' ends read their timers afresh: a deflection's stop-first read leaves them frozen at its moment.
    bool kickEnded = false;
    // Comes before the movement test, so the flag of a flip kick is cleared for a player who
    // stands still too.
    if (m_state->flip_kicking && readAfresh(m_state->flip_kick_timer) > m_state->flip_kick_duration) {
        m_state->flip_kicking = false;
        kickEnded = true;
    }
    if (!isMoving()) {
        return;
    }
    if (m_state->slide_kicking && readAfresh(m_state->slide_kick_timer) > m_state->slide_kick_duration) {
        m_state->slide_kicking = false;
        // Back to walking speed in the same direction: a slide at -600 with a walking speed of 300
        // goes on at -300.
        m_velocity.setX(m_velocity.x() < 0.0 ? -m_state->walking_speed : m_state->walking_speed);
        kickEnded = true;
    }
    lyr::Sprite2D* bound = sprite();
    if (bound == nullptr) {
        return;
    }
    if (kickEnded) {
        cancelSlideOrFlipKickAnimation();
        startPlayingFootstepSound();
    }

    lyr::Point2D middle = bound->middle();
    const double divisor = stepDivisor();
    const double step = m_velocity.x() / divisor;
    const lyr::Rect2D box = getWallCollideArea(true);
    // The extremes are taken over all four corners, so the result does not depend on their order.
    // The bottom is the smallest y, as heights grow upwards.
    double left = box[0].x();
    double right = box[0].x();
    double bottom = box[0].y();
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, box[i].x());
        right = std::max(right, box[i].x());
        bottom = std::min(bottom, box[i].y());
    }
    double dx = step;
    // Shortens the step so that the edge lands on the wall: with left at 12, a step of -10 and the
    // wall at 5, dx becomes -7. The direction test lets a player who touches the wall walk away
    // from it.
    if (left + step <= wallLeft() && isMovingLeft()) {
        dx = wallLeft() - left;
    }
    if (dx + right >= wallRight() && isMovingRight()) {
        dx = wallRight() - right;
    }
    // On a height way the bottom edge is put on the way's height at the new x, whatever the
    // vertical velocity: a height of 100 and a bottom of 96 give a dy of 4. Without a way the
    // vertical velocity counts.
    const double dy =
        m_height_way != nullptr ? recomputePlayerElevation(middle.x() + dx) - bottom : m_velocity.y() / divisor;

    const lyr::Point2D delta(dx, dy);
    middle = middle + delta;
    // The bodies get the same shift as the sprite. Moving one without the other would part the
    // collision areas from the picture.
    for (lyr::p2d::Body* body : {m_hurt_body.get(), m_gohei_body.get()}) {
        if (body) {
            body->setCurrentPosition(body->position() + delta);
        }
    }
    bound->setMiddle(middle);
    m_animations->field_sprite->setMiddle(middle);

    if (m_story_mode) {
        runPositionCallbacks(middle.x());
    }

    // Tested after the move and against the unshortened step: with a step of 10, a point 7 px away
    // counts as reached, on either side. The player is not moved onto the exact point.
    if (m_reach_point.exists() && std::fabs(step) >= std::fabs(middle.x() - m_reach_point.value())) {
        // Taken out before the call: a function that asks for the next point stores its own.
        const std::unique_ptr<jsglue::CompiledFunction> reached = std::move(m_reach_callback);
        m_reach_point = lyr::Maybe<double>();
        if (reached) {
            callReachFunction(*reached);
        }
        // The function may have asked for another point, and then the walk must go on. Otherwise
        // it ends here, since a walk begun by forceReachPoint() has no key release to stop it.
        if (!m_reach_point.exists() && m_game && isMovingOnlyHorizontally()) {
            stop(false);
        }
    }
}

// Calls the current level's callbacks whose position is at or left of x. Entries stay in the list,
// so one is called again on later steps as long as x has not gone back past it.
void Player::runPositionCallbacks(double x)
{
    const uint64_t generation = m_position_callbacks_generation;
    // A callback may lead back into this method. Only the outermost run frees the retired
    // callbacks, because an inner one could delete a callback that is still executing further out.
    const bool nested = m_running_position_callbacks;
    m_running_position_callbacks = true;
    for (size_t i = 0;; ++i) {
        // Looked up afresh: a callback may replace the list.
        if (m_position_callbacks_generation != generation) {
            break;
        }
        auto found = m_position_callbacks.find(m_story_level);
        if (found == m_position_callbacks.end() || i >= found->second.size()) {
            break;
        }
        // A copy, since the call may erase the list that holds the entry.
        const lyr::Pair<double, PositionCallback*> entry = found->second[i];
        if (entry.first <= x && entry.second) {
            entry.second->call(this);
        }
    }
    if (!nested) {
        m_running_position_callbacks = false;
        for (PositionCallback* callback : m_retired_callbacks) {
            delete callback;
        }
        m_retired_callbacks.clear();
    }
}

// Replaces the level's list and takes over the callbacks, deleting the old ones now or after the
// running pass. The new list must therefore not reuse pointers from the old one.
void Player::insertPositionCallbacks(const lyr::String& level,
                                     const lyr::Vector<lyr::Pair<double, PositionCallback*>>& callbacks)
{
    auto found = m_position_callbacks.find(level);
    if (found != m_position_callbacks.end()) {
        for (const lyr::Pair<double, PositionCallback*>& entry : found->second) {
            if (m_running_position_callbacks) {
                // One of them may be running.
                m_retired_callbacks.push_back(entry.second);
            } else {
                delete entry.second;
            }
        }
        m_position_callbacks.erase(found);
    }
    m_position_callbacks.insert(level, callbacks);
    // Tells a running pass that the map has changed. The pass then stops, and the new list is
    // first used on the next step.
    ++m_position_callbacks_generation;
}

// Height of the way at x, by linear interpolation; the points must be ordered by rising x. Between
// (0, 10) and (100, 30), x = 25 gives 10 + 0.25 * 20 = 15. Beyond the ends the end heights hold.
double Player::recomputePlayerElevation(double x) const
{
    if (m_height_way == nullptr) {
        return 0.0;
    }
    const lyr::Vector<lyr::Point2D>& points = m_height_way->wayPoints();
    if (points.empty()) {
        return 0.0;
    }
    if (x < points.front().x()) {
        return points.front().y();
    }
    if (x > points.back().x()) {
        return points.back().y();
    }
    if (points.size() == 1) {
        return points.front().y();
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const lyr::Point2D& p = points[i];
        const lyr::Point2D& q = points[i + 1];
        if (p.x() <= x && x <= q.x()) {
            // Points with practically the same x form a vertical piece. The first point's height
            // is taken, as the division below would be by about zero.
            if (std::fabs(q.x() - p.x()) < 1e-6) {
                return p.y();
            }
            return p.y() + (x - p.x()) / (q.x() - p.x()) * (q.y() - p.y());
        }
    }
    return 0.0;
}

void Player::callReachFunction(const jsglue::CompiledFunction& function)
{
    if (!m_game) {
        return;
    }
    jsglue::CallbackCall call(m_game->context());
    call.call(function, ScriptSource, __LINE__);
}

void Player::forceReachPoint(double x, const jsglue::CompiledFunction& function)
{
    lyr::Sprite2D* bound = sprite();
    if (!m_game || bound == nullptr) {
        return;
    }
    // An earlier callback is dropped without being called. The function passed in must not be that
    // stored object, since it is used after this reset.
    m_reach_callback.reset();
    const double middle = bound->middle().x();
    const double step = m_state->walking_speed / stepDivisor();
    // Closer than one step: the function is called at once and no walk starts. With a step of 10,
    // a point 6 px away is handled here, while one exactly 10 px away is walked to.
    if (step > std::fabs(middle - x)) {
        callReachFunction(function);
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    // The walk starts through the ordinary key handler with the key bound right now, so it follows
    // the same rules as a real press. When can_move is false no walk starts, but the point stays
    // stored for a later one.
    lyr::input::KeyPressEvent press;
    press.Key = keys.value(x > middle ? game::KMCE_Right : game::KMCE_Left);
    m_reach_callback = std::make_unique<jsglue::CompiledFunction>(function);
    m_reach_point = x;
    keyPressed(press);
}

void Player::startPausableTask(const std::function<void()>& task, double milliseconds)
{
    if (!m_game) {
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    lyr::pipeline::PausableDelayedTask* step = lyr::pipeline::makePausableDelayedCall(
        [alive, task]() {
            // An empty function is skipped, since calling an empty std::function throws.
            if (*alive && task) {
                task();
            }
        },
        milliseconds);
    m_tasks.add(step);
    // Made while the player is paused, it waits for the resume.
    if (m_game->isPaused()) {
        step->pause();
    }
    m_task_pipeline = m_game->renderer()->pipeline();
    m_task_pipeline->insertStep(lyr::pipeline::PIT_End, step);
}

// Takes the marked turn and shot tasks out of the pipeline. Tasks from startPausableTask() carry
// no mark: they are only forgotten by the list and stay in the pipeline.
void Player::clearPipelineTasks()
{
    if (m_game) {
        lyr::pipeline::Pipeline* pipeline = m_game->renderer()->pipeline();
        pipeline->removeByMarkWith(ShootMark, true);
        pipeline->removeByMarkWith(TurnMark, true);
    }
    m_tasks.clear();
}

// Unlike clearPipelineTasks(), takes each listed task out of the pipeline, marked or not. It uses
// the pipeline stored when the last task was queued, so it does not need the game.
void Player::dropListedTasks()
{
    // Copied first: deleting a task takes it out of the list.
    const lyr::Vector<lyr::pipeline::PausableDelayedTask*> pending = m_tasks.tasks();
    m_tasks.clear();
    for (lyr::pipeline::PausableDelayedTask* task : pending) {
        m_task_pipeline->removeFromPipeline(task, true);
    }
}

void Player::playStoryMove(lyr::animations::Instance* move, const char* firstFrame, bool backToStanding)
{
    lyr::animations::Animations* animations = animationsProcess();
    if (animations == nullptr || move == nullptr) {
        return;
    }
    if (m_animations->current != nullptr) {
        animations->remove(m_animations->current);
        if (lyr::Sprite2D* bound = sprite()) {
            bound->set(firstFrame);
        }
        // A turn still waiting would reach startWalk() and put its own animation in place of the
        // story move.
        m_game->renderer()->pipeline()->removeByMarkWith(TurnMark, true);
        m_tasks.clear();
    }
    move->disableStateRestoringOnFinish();
    const std::shared_ptr<bool> alive = m_alive;
    move->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, alive, backToStanding]() {
        // Without backToStanding no standing animation follows, and what comes after the move is
        // left to the caller.
        if (!*alive || !backToStanding) {
            return;
        }
        if (lyr::Sprite2D* bound = sprite()) {
            bound->set("tavri_main/tavri_back_1");
        }
        playAnimation(m_animations->standing);
    }));
    playAnimation(move);
}

void Player::playFrontKickAnimation()
{
    playStoryMove(m_animations->front_kick, "tavri_punch/tavri_kick_1", true);
}

void Player::playFlyUpAnimation(bool backToStanding)
{
    playStoryMove(m_animations->fly_up, "tavri_punch/fly_up_1", backToStanding);
}

} // namespace game::player
