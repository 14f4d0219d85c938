/*
 * Runs one boss attack as a chain of phases: Ball, Grow, Spin, Fall and Done. start or load sets
 * the state, startExecuting begins whatever phase that is, and process then moves it on frame by
 * frame. Ball waits for two animations to end; the next three measure phaseTime(), while the star
 * grows on the boss, spins and fires bullets, then drops and hurts the player. Damage in those
 * three phases asks for an eye transition, one at a time, and the attack reports its end only when
 * none is running. save and load keep enough to rebuild the star from phase and time.
 */
#include "game/bosses/oculmorthstarattack.h"

#include "game/bosses/oculmorth.h"
#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstar.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bullets/bulletregistry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/player/player.h"
#include "game/savedresolution.h"
#include "sfx/vesk2bossbknode.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/jsonreaders.h"
#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "os/irrklang/irrklang.h"
#include "p2d/body.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::bosses
{

namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double halfPi = pi / 2;
const lyr::AColor debugColor(0, 255, 255, 0);

// Stands in when the boss has no statics, so m_options holds usable values in each phase.
const OculMorthStarAttackOptions& defaultOptions()
{
    static const OculMorthStarAttackOptions options;
    return options;
}

template <typename F>
lyr::animations::Callback* call(F function)
{
    return new lyr::animations::FunctionCall<F>(std::move(function));
}

// These are the phases timed by m_timer; Ball runs on animation instances and Done has nothing to
// time. The range test needs Spin to lie between Grow and Fall in the enum.
bool isBetweenGrowAndFall(unsigned int phase)
{
    return phase >= OculMorthStarAttack::Grow && phase <= OculMorthStarAttack::Fall;
}

} // namespace

// One star serves every run of the attack: it is taken out of its scene and put back, not made
// anew. It gets its statics at the first start or load.
OculMorthStarAttack::OculMorthStarAttack(const lyr::String& name, unsigned int index)
    : m_star(new OculMorthStar()), m_index(index)
{
    m_name = name;
    // Filled here, not at the first hit test during the fight.
    m_collision.prepare();
}

OculMorthStarAttack::~OculMorthStarAttack()
{
    // The end callbacks hold references to this object's finished flags, so they must be gone
    // before the object is.
    unhookBallInstance(m_main_hooked, m_main_finished);
    unhookBallInstance(m_underlay_hooked, m_underlay_finished);
    removeStar();
    m_sound.stop();
}

// The scene the player's sprite is in. process and load put the star there, while startExecuting
// uses the action's own scene.
lyr::Scene* OculMorthStarAttack::playerScene() const
{
    lyr::Sprite2D* sprite = m_process ? m_process->playerSprite() : nullptr;
    return sprite ? sprite->scene() : nullptr;
}

bool OculMorthStarAttack::gamePaused() const
{
    const Game* game = this->game();
    return game && game->isPaused();
}

lyr::Point2D OculMorthStarAttack::mainMiddle() const
{
    const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    lyr::Sprite2D* main = statics ? statics->mainSprite() : nullptr;
    return main ? main->middle() : lyr::Point2D(0, 0);
}

// Time spent in the current phase, in milliseconds: the running timer plus what a save had already
// used up. Loaded at 1200 and run for 300 more, it gives 1500. Each phase change must clear
// m_saved_time, or the next phase would begin partway through.
double OculMorthStarAttack::phaseTime() const
{
    return m_timer.elapsed() + m_saved_time;
}

void OculMorthStarAttack::playOnce(const char* name) const
{
    playSound(game(), name, false);
}

void OculMorthStarAttack::holdLoop(const char* name)
{
    m_sound.stop();
    m_sound.hold(playSound(game(), name, true));
    // A loop begun while the game is paused must wait for resume like the others.
    if (gamePaused()) {
        m_sound.setPaused(true);
    }
}

void OculMorthStarAttack::stopTimer()
{
    if (m_timer.running()) {
        m_timer.stop();
    }
    // Clearing the flag keeps a later resumeTimer from waking a timer that was stopped on purpose.
    m_timer_paused = false;
}

void OculMorthStarAttack::restartTimer()
{
    stopTimer();
    m_timer.start();
    // A phase can begin while the game is paused; its timer then stands at the start until resume.
    if (gamePaused()) {
        pauseTimer();
    }
}

void OculMorthStarAttack::pauseTimer()
{
    if (m_timer.running()) {
        m_timer.pause();
        m_timer_paused = true;
    }
}

void OculMorthStarAttack::resumeTimer()
{
    // Only a timer this attack paused runs on: a stopped one waits for its phase to start it.
    if (m_timer_paused) {
        m_timer.resume();
        m_timer_paused = false;
    }
}

// Sets the whole layout before the star joins a scene, so it is not drawn there at its old place.
// With no scene given, the star takes the values but is not moved.
void OculMorthStarAttack::placeStar(lyr::Scene* into, const lyr::Point2D& pivot, double radius, double angle,
                                    bool visible)
{
    m_star->setPivotPoint(pivot);
    m_star->setRadius(radius);
    m_star->setAngle(angle);
    m_star->start();
    if (gamePaused()) {
        m_star->pause();
    }
    m_star->setVisible(visible);
    // A star already listed in the target stays where it is; otherwise it leaves its old scene
    // first, so that no two scenes list it.
    if (into && starScene() != into) {
        removeStar();
        into->addNode(m_star.get());
    }
}

lyr::Scene* OculMorthStarAttack::starScene() const
{
    // A node keeps the scene it was last in after it leaves; only a scene that lists it counts.
    lyr::Scene* in = m_star->scene();
    return in && in->findLayer(m_star.get()) >= 0 ? in : nullptr;
}

void OculMorthStarAttack::removeStar() const
{
    // The star leaves the scene it is in: the one it was added to, whichever of the boss's scenes that was.
    if (lyr::Scene* in = starScene()) {
        in->removeNode(m_star.get());
    }
}

// Takes the attack's callback off a ball instance and drops the reference to it. Does nothing when
// none is held, so repeated calls do no harm.
void OculMorthStarAttack::unhookBallInstance(lyr::Ref<lyr::animations::Instance>& hooked, bool finished) const
{
    if (!hooked) {
        return;
    }
    // The local reference keeps the instance alive to the end of this function, while the member
    // is already empty for anything that looks at it.
    lyr::Ref<lyr::animations::Instance> instance = std::move(hooked);
    hooked = nullptr;
    // Goes before the removal, so that taking the instance out cannot set a finished flag or hide
    // a sprite.
    instance->clearCallbacksOnEnd();
    const Game* game = this->game();
    // An instance that has run to its end is not taken out of the running animations again.
    if (!finished && game && game->renderer()) {
        game->renderer()->animations()->remove(instance.get());
    }
}

void OculMorthStarAttack::start(OculMorth* boss, const OnFinish& onFinish)
{
    OculMorthAction::start(boss, onFinish);
    stopTimer();
    OculMorthStatics* statics = boss ? boss->statics() : nullptr;
    // The star's looks are set once, but the options below are read again at each start.
    if (!m_star_has_statics) {
        m_star->setStatics(statics);
        m_star_has_statics = true;
    }
    m_options = statics ? statics->starAttackOptions(static_cast<int>(m_index)) : defaultOptions();
    m_damage_taken = 0;
    if (boss) {
        boss->fetchAndCleanDamageTakenBeforeAction();
    }
    // Must come before the flags are reset below: they still tell whether the last run's instances
    // ended or have to be removed.
    unhookBallInstance(m_main_hooked, m_main_finished);
    unhookBallInstance(m_underlay_hooked, m_underlay_finished);
    removeStar();
    m_transition_pending = false;
    m_last_transition.clear();
    m_main_start = 0.0;
    m_underlay_start = 0.0;
    m_phase = Ball;
    m_main_finished = false;
    m_underlay_finished = false;
    m_repivot = false;
    m_saved_time = 0.0;
    m_bullet_wave = 0;
    m_sound.stop();
    // Comes last because it acts on the phase, start times and flags set above.
    startExecuting();
}

// Starts one of the two ball animations at startTime and arranges for finished to be set when it
// ends. The caller must have checked the game and its renderer, which are used here without a
// test.
void OculMorthStarAttack::startBallInstance(lyr::animations::Instance* instance, double startTime, bool& finished,
                                            lyr::Ref<lyr::animations::Instance>& hooked)
{
    if (finished) {
        return;
    }
    const lyr::animations::Animation* animation = instance ? instance->animation() : nullptr;
    // A ball with no animation, or one started at or past its end, counts as finished, so the
    // attack does not wait for it. A 2000 ms animation with a start time of 3000 is such a case.
    if (animation == nullptr || !(animation->time() > startTime)) {
        finished = true;
        return;
    }
    lyr::animations::Animations* animations = game()->renderer()->animations();
    unhookBallInstance(hooked, finished);
    instance->clearFinished();
    instance->clearCallbacks();
    // The lambda writes to the attack's own flag through a reference and keeps a plain pointer to
    // the instance. That is why the reference is held in hooked and why unhookBallInstance has to
    // run before the attack goes away.
    instance->addCallbackOnEnd(call([&finished, instance] {
        finished = true;
        if (auto* node = dynamic_cast<lyr::SceneNode*>(instance->object())) {
            node->setVisible(false);
        }
    }));
    hooked = lyr::Ref<lyr::animations::Instance>(instance);
    instance->setStartTime(startTime);
    animations->add(instance);
    if (gamePaused()) {
        instance->pause();
    }
}

// Begins or continues the phase that start or load left in m_phase. Only Ball has animations to
// set going; the later phases need just their sound and timer.
void OculMorthStarAttack::startExecuting()
{
    Game* game = this->game();
    if (game) {
        game->evalInContext("game.OculMorthBossFight.toggleRedState();");
    }
    if (isBetweenGrowAndFall(m_phase)) {
        m_sound.stop();
        if (m_phase == Grow) {
            playOnce("sounds/om_star_pwrup");
        } else {
            holdLoop(m_phase == Spin ? "sounds/lightning_sound_3" : "sounds/om_star_rotation");
        }
        // m_saved_time is left alone here, so a loaded phase goes on from where it was saved.
        restartTimer();
        return;
    }
    if (m_phase == Done) {
        m_sound.stop();
        return;
    }
    lyr::Scene* scene = this->scene();
    if (scene && game && game->renderer() && m_boss) {
        // The boss's current animations stop first, so that they do not run on together with the
        // ball.
        m_boss->cancelMainCurrentInstance();
        m_boss->cancelUnderlayCurrentInstance();
        const OculMorthStatics* statics = m_boss->statics();
        const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
        startBallInstance(animations ? animations->mainBallInstance() : nullptr, m_main_start, m_main_finished,
                          m_main_hooked);
        startBallInstance(animations ? animations->underlayBallInstance() : nullptr, m_underlay_start,
                          m_underlay_finished, m_underlay_hooked);
    }
    // Both can be finished already, when there are no ball animations or a save was made at their
    // end. The attack then goes straight to Grow instead of waiting for a callback.
    if (m_main_finished && m_underlay_finished) {
        m_phase = Grow;
        m_saved_time = 0.0;
        restartTimer();
        if (scene) {
            placeStar(scene, mainMiddle(), 0.0, 0.0, true);
        }
        playOnce("sounds/om_star_pwrup");
    } else {
        playOnce("sounds/om_star_transform");
    }
}

void OculMorthStarAttack::process()
{
    // Stands before the pause check on purpose: a loaded star has to appear on the boss and follow
    // it even while the game is paused or the battle has not begun.
    if (m_repivot && (m_phase == Grow || m_phase == Spin)) {
        const lyr::Point2D middle = mainMiddle();
        // A loaded star stays hidden until it is placed on the middle as it is now.
        m_star->setVisible(true);
        if (!lyr::equal(m_star->pivotPoint(), middle, 1e-6f)) {
            m_star->setPivotPoint(middle);
        }
    }
    if (gamePaused() || m_process == nullptr || !m_process->isStartedLevelBattle() || m_boss == nullptr) {
        return;
    }
    OculMorthStatics* statics = m_boss->statics();
    const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
    if (m_phase == Ball) {
        // Main sprite and underlay have separate animations that may differ in length; the star
        // waits for the later one.
        if (m_main_finished && m_underlay_finished) {
            m_repivot = false;
            m_saved_time = 0.0;
            if (animations) {
                const lyr::animations::Animation* ball = animations->ballMainAnimation();
                const double m = ball ? ball->time() : 0.0;
                // Equal times mean the end of the ball, which hides the circles and turns the
                // background lightnings off.
                computeMagicCirclesAndLightningState(m, m);
            }
            // The ball instances have ended with the attack's callbacks on them; they are let go.
            unhookBallInstance(m_main_hooked, true);
            unhookBallInstance(m_underlay_hooked, true);
            m_boss->setMainCurrentInstance(nullptr);
            m_boss->setUnderlayCurrentInstance(nullptr);
            m_boss->setCurrentVisualizationState(AllEyesState);
            // The phase changes before the transition starts, because onIntermediateActionFinished
            // may be called from inside it and looks at the phase.
            m_phase = Grow;
            runEyeTransition();
            restartTimer();
            if (lyr::Scene* scene = playerScene()) {
                placeStar(scene, mainMiddle(), 0.0, 0.0, true);
            }
            playOnce("sounds/om_star_pwrup");
        } else if (lyr::animations::Instance* ball = animations ? animations->mainBallInstance() : nullptr) {
            const Game* game = this->game();
            if (ball->animation() && game && game->renderer()) {
                computeMagicCirclesAndLightningState(ball->elapsedTime(game->renderer()->animations()),
                                                     ball->animation()->time());
            }
        }
    }
    // The phase tests are separate ifs, not a chain, so a phase that ends here hands over to the
    // next within the same call.
    if (m_phase == Grow && m_timer.running()) {
        const double growTime = m_options.growTime;
        // p is the grown share. With growTime 800 and radius 100, at 200 ms it is 0.25: radius 25
        // and an angle of pi / 8. A grow time of zero counts as fully grown.
        const double p = lyr::is_fuzzy_equal(growTime, 0.0) ? 1.0 : phaseTime() / growTime;
        if (p < 1 && !lyr::is_fuzzy_equal(p, 1.0)) {
            m_star->setPivotPoint(mainMiddle());
            m_star->setRadius(p * m_options.radius);
            m_star->setAngle(p * pi * 0.5);
            m_repivot = false;
            return;
        }
        if (playerScene()) {
            m_star->setRadius(m_options.radius);
            // Equals computeStarAngle(0), so the spin takes over without a jump.
            m_star->setAngle(halfPi);
        }
        m_phase = Spin;
        m_bullet_wave = 0;
        m_saved_time = 0.0;
        restartTimer();
        holdLoop("sounds/lightning_sound_3");
        m_repivot = false;
    }
    if (m_phase == Spin && m_timer.running()) {
        m_repivot = false;
        const double t = phaseTime();
        const double spinTime = m_options.spinTime;
        if (t >= spinTime) {
            // The last step uses spinTime itself, not t, so a late frame fires no waves that would
            // be due after the spin.
            m_star->setAngle(computeStarAngle(spinTime));
            tryEmitBullets(spinTime);
            m_phase = Fall;
            m_bullet_wave = 0;
            m_saved_time = 0.0;
            restartTimer();
            holdLoop("sounds/om_star_rotation");
        } else {
            m_star->setAngle(computeStarAngle(t));
            tryEmitBullets(t);
        }
    }
    if (m_phase == Fall && m_timer.running()) {
        // Adding spinTime carries the angle on from where the spin stopped, at the same speed.
        m_star->setAngle(computeStarAngle(phaseTime() + m_options.spinTime));
        // The star falls towards smaller y. A pivot one radius below 0 means that no ball's centre
        // is above 0 any more.
        if (m_star->pivotPoint().y() <= -m_star->radius()) {
            stopTimer();
            m_phase = Done;
            removeStar();
            m_sound.stop();
        } else {
            const Game* game = this->game();
            const double fps = game && game->renderer() ? game->renderer()->fps() : 0.0;
            // Without a frame rate the star stands still for this frame rather than dividing by
            // zero.
            const double dt = fps > 0 ? 1.0 / fps : 0.0;
            lyr::Point2D q = m_star->pivotPoint();
            const double px = m_process->playerBodyPosition().x();
            // The star drifts towards the player's x while it falls, and not at all when level
            // with it. At 60 fps a velocity.x of 120 moves it 2 units a frame.
            double direction = q.x() > px ? -1.0 : 1.0;
            if (lyr::is_fuzzy_equal(px, q.x())) {
                direction = 0.0;
            }
            q.setX(q.x() + dt * direction * m_options.velocity.x());
            q.setY(q.y() - dt * m_options.velocity.y());
            m_star->setPivotPoint(q);
            // Tested after the move, so the hit shapes match the place where the star is now.
            checkStarCollisions();
        }
    }
    if (m_phase == Done) {
        m_sound.stop();
        stopTimer();
        // A transition still running belongs to the attack; the end is reported in a later call,
        // once it is over.
        if (!m_boss->isRunningIntermediateAction()) {
            callOnFinish();
        }
    }
}

// Starts at a quarter turn and makes turnCount turns in spinTime, with 0 turns taken as 1. For 2
// turns in 4000 ms, t = 1000 gives x = 0.5 and the angle pi + pi / 2. Times past spinTime simply
// go on turning: t = 5000 gives x = 2.5 and the same angle.
double OculMorthStarAttack::computeStarAngle(double t) const
{
    const double s = m_options.spinTime > 0.01 ? m_options.spinTime : 0.01;
    const double n = m_options.turnCount == 0 ? 1.0 : double(m_options.turnCount);
    const double x = t / s * n;
    return (x - std::floor(x)) * 2 * pi + halfPi;
}

// Fires the waves that have come due since the last call, also several after a slow frame. With an
// interval of 500 and wave 1 already fired, t = 1600 makes d = 3, so waves 2 and 3 go out with due
// times 1000 and 1500.
void OculMorthStarAttack::tryEmitBullets(double t)
{
    // At least 1 ms, so that the division below cannot be by zero.
    const double interval = m_options.bulletInterval < 1 ? 1.0 : m_options.bulletInterval;
    const double due = std::trunc(t / interval);
    // A wave count beyond an int cannot come from a spin that ends; it is held at the largest.
    const int d = due >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                  : due > 0                                      ? static_cast<int>(due)
                                                                 : 0;
    bool first = true;
    // Counted in a wider type, so that w can step past the largest int and end the loop.
    for (long long w = static_cast<long long>(m_bullet_wave) + 1; w <= d; ++w) {
        const double tw = double(w) * interval;
        // One sound for the call, however many waves it catches up on.
        if (first) {
            playOnce("sounds/bullet");
            first = false;
        }
        // The angle is the one the star had when the wave was due, not the present one.
        emitDeferredBullets(computeStarAngle(tw), t, tw);
    }
    if (d > m_bullet_wave) {
        m_bullet_wave = d;
    }
}

// Fires one bullet outwards along each of the star's five points, for a wave that was due at due
// but is sent at now.
void OculMorthStarAttack::emitDeferredBullets(double angle, double now, double due) const
{
    game::bullets::BulletRegistry* registry = m_process ? m_process->bulletRegistry() : nullptr;
    if (registry == nullptr) {
        return;
    }
    const int type = registry->bulletHash(m_options.bulletType);
    // A negative result means the registry has no such bullet, and the wave is left out.
    if (type < 0) {
        return;
    }
    const double speed = m_options.bulletSpeed;
    // A late bullet starts as far out as it would have flown by now. At speed 300 and 100 ms late,
    // that is 30 units beyond the star's radius.
    const double r = m_star->radius() + (now - due) / 1000.0 * speed;
    const lyr::Point2D pivot = m_star->pivotPoint();
    for (unsigned int i = 0; i < OculMorthStar::SIDES_COUNT; ++i) {
        const double a = angle + double(i) * 2 * pi / OculMorthStar::SIDES_COUNT;
        const double c = std::cos(a);
        const double s = std::sin(a);
        registry->spawnBullet(type, lyr::Point2D(pivot.x() + r * c, pivot.y() + r * s),
                              lyr::Point2D(speed * c, speed * s));
    }
}

// Sets the magic circles and background lightnings for time a of a ball lasting b. The circles
// grow during the first pw ms, stay at full size, and shrink during the last pw. The state depends
// only on the two times, so load can call this for any moment.
void OculMorthStarAttack::computeMagicCirclesAndLightningState(double a, double b) const
{
    const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
    if (animations == nullptr) {
        return;
    }
    // At least 1, since it is a divisor below; the same goes for r.
    const double pw = std::max(animations->magicCirclePowerUpSpeed(), 1.0);
    const lyr::Vector<TextureOptions>& frames = animations->magicCircleRotationProperties();
    if (frames.empty()) {
        return;
    }
    const double r = std::max(animations->magicCircleRotationSpeed(), 1.0);
    size_t k = 0;
    if (frames.size() > 1) {
        // One frame per r ms, round and round: with r = 50 and 6 frames, a = 430 gives step 8 and
        // frame 2.
        const double steps = std::floor(a / r);
        // Negative or non-finite times (none in a run) take the first frame.
        k = steps >= 0 && std::isfinite(steps) ? static_cast<size_t>(std::fmod(steps, double(frames.size()))) : 0;
    }
    if (sfx::Vesk2BossBKNode* background = m_process ? m_process->vesk2BossBKNode() : nullptr) {
        // The closing stretch is tested first, so it wins when the ball is too short for both.
        // Before pw the background is left as it was.
        if (a >= b - pw) {
            background->setLightningsVisible(false);
        } else if (a >= pw) {
            background->setLightningsVisible(true);
        }
    }
    // With pw = 200 and b = 2000, the scale is 0.25 at a = 50, 1 at a = 1000 and 0.5 at a = 1900.
    double s = a < pw ? a / pw : 1.0;
    if (a >= b - pw) {
        s = (b - a) / pw;
    }
    bool shown = true;
    // At the end the circles are hidden but left on the first frame at full size.
    if (a >= b || lyr::is_fuzzy_equal(a, b)) {
        shown = false;
        k = 0;
        s = 1.0;
    }
    s = std::clamp(s, 0.0, 1.0);
    const TextureOptions& frame = frames[k];
    for (lyr::Sprite2D* circle : statics->magicCircles()) {
        if (circle == nullptr) {
            continue;
        }
        if (circle->visible() != shown) {
            circle->setVisible(shown);
        }
        // Without frame options the circle keeps its picture and size; only its colour changes.
        if (frame.options) {
            if (circle->texture() != frame.texture) {
                circle->setTexture(frame.texture);
            }
            circle->setTextureCoordinates(frame.options->TextureRectangle);
            const lyr::Rect2D& box = frame.options->Rectangle;
            circle->setSize(lyr::Size2D(box.width() * s, box.height() * s), true);
        }
        // The last component goes from 255 at scale 0 down to 0 at full size; a scale of 0.25
        // gives 191.
        circle->setColor(lyr::AColor(255, 255, 255, static_cast<int>(std::trunc((1 - s) * 255))));
    }
}

// Tests the player's hurt shape against the five balls and then the five lightnings. It returns at
// the first hit, so one call deals damage at most once however many parts touch.
void OculMorthStarAttack::checkStarCollisions()
{
    Game* game = this->game();
    game::player::Player* player = game ? game->player() : nullptr;
    if (player == nullptr || player->isInvincible()) {
        return;
    }
    // A level built without player bodies has nothing to hurt.
    lyr::p2d::Body* body = player->hurtCollisionBody();
    lyr::p2d::CollisionShape* shape = body ? body->currentShape() : nullptr;
    if (shape == nullptr) {
        return;
    }
    m_circle.setRadius(m_star->pivotBallRadius());
    for (unsigned int i = 0; i < OculMorthStar::SIDES_COUNT; ++i) {
        m_circle.setCenter(m_star->centerForPivotBall(i));
        if (m_collision.invoke(shape, &m_circle)) {
            player->tryTakeAbstractDamage();
            return;
        }
    }
    for (unsigned int i = 0; i < OculMorthStar::diagonalCount(); ++i) {
        // The area is the lightning's rotated rectangle as recompute last laid it out.
        m_rectangle.setRect(m_star->collisionAreaForLightning(i));
        if (m_collision.invoke(shape, &m_rectangle)) {
            player->tryTakeAbstractDamage();
            return;
        }
    }
}

// Starts one of the boss's intermediate actions, picked with the index of the last one at hand.
// Does nothing when the boss has none.
void OculMorthStarAttack::runEyeTransition()
{
    if (m_boss == nullptr || m_boss->intermediateActionNames().empty()) {
        return;
    }
    const unsigned int i = m_boss->getRandomIntermediateActionIndex(m_last_transition);
    const lyr::Vector<lyr::String>& names = m_boss->intermediateActionNames();
    if (i >= names.size()) {
        return;
    }
    // Set before the transition starts: one that ends inside its start calls back into this attack.
    m_last_transition = lyr::Maybe<unsigned int>(i);
    // Were this still set, a transition that ends inside its own start would set off another from
    // onIntermediateActionFinished.
    m_transition_pending = false;
    const lyr::String name = names[i];
    m_boss->performIntermediateAction(name);
}

// The amount is not used: a hit only asks for a transition. Hits during a running one are not
// counted up, so together they lead to one more transition.
void OculMorthStarAttack::onDamageTaken(unsigned int)
{
    if (!isBetweenGrowAndFall(m_phase) || m_boss == nullptr) {
        return;
    }
    if (m_boss->isRunningIntermediateAction()) {
        m_transition_pending = true;
    } else {
        runEyeTransition();
    }
}

void OculMorthStarAttack::onIntermediateActionFinished()
{
    if (isBetweenGrowAndFall(m_phase) && m_transition_pending) {
        runEyeTransition();
    }
}

bool OculMorthStarAttack::finished() const
{
    return m_phase == Done && m_boss && !m_boss->isRunningIntermediateAction();
}

// Puts the boss back on its idle animations. With no scene, renderer or boss it returns at once,
// and cancel does the rest of the cleaning up.
void OculMorthStarAttack::cancelAndShowMainSprite() const
{
    lyr::Scene* scene = this->scene();
    const Game* game = this->game();
    if (scene == nullptr || scene->renderer() == nullptr || m_boss == nullptr || game == nullptr ||
        game->renderer() == nullptr) {
        return;
    }
    const OculMorthStatics* statics = m_boss->statics();
    const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
    lyr::animations::Animations* process = game->renderer()->animations();
    if (m_phase == Ball) {
        // The end callbacks go first: cancelling must not run them.
        unhookBallInstance(m_main_hooked, m_main_finished);
        unhookBallInstance(m_underlay_hooked, m_underlay_finished);
        const struct
        {
            lyr::animations::Instance* instance;
            bool finished;
        } balls[] = {{animations ? animations->mainBallInstance() : nullptr, m_main_finished},
                     {animations ? animations->underlayBallInstance() : nullptr, m_underlay_finished}};
        for (const auto& ball : balls) {
            // A ball that has ended is no longer running and needs no cancelling.
            if (ball.instance && !ball.finished) {
                lyr::animations::Instance* instance = ball.instance;
                m_boss->cancelAnimation(instance);
            }
        }
    }
    if (animations) {
        lyr::animations::Instance* idle[] = {animations->mainIdleInstance(), animations->underlayIdleInstance()};
        for (lyr::animations::Instance* instance : idle) {
            if (instance) {
                // An idle instance may have run before, so its finished mark is cleared before it
                // is added again.
                instance->clearFinished();
                process->add(instance);
            }
        }
        m_boss->setMainCurrentInstance(idle[0]);
        m_boss->setUnderlayCurrentInstance(idle[1]);
    }
    if (statics) {
        // The end callback of a ball hides the node it animated, so both sprites are shown again
        // here.
        for (lyr::Sprite2D* sprite : {statics->mainSprite(), statics->mainUnderlaySprite()}) {
            if (sprite) {
                sprite->setVisible(true);
            }
        }
    }
    m_boss->setCurrentVisualizationState(63);
    m_boss->setIsChangingVisualizationState(false);
}

void OculMorthStarAttack::cancel(OculMorth* boss)
{
    if (boss) {
        // Stored before anything else, since the steps below reach the statics and the eyes
        // through m_boss.
        m_boss = boss;
    }
    cancelAndShowMainSprite();
    const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
    if (statics) {
        // Any two equal times would do: they stand for the end of the ball, which hides the
        // circles and the lightnings.
        computeMagicCirclesAndLightningState(10000, 10000);
    }
    // This attack starts eye transitions only after Ball, so only then are there eyes to put back.
    if (m_phase != Ball && m_boss) {
        const double zero = 0.0;
        const double middle = statics ? statics->middleStateOptions().time : 0.0;
        for (EyeStateIndex index : m_boss->eyeIndexes()) {
            EyeBehaviourState state{false, 0.0f, true};
            m_boss->updateEyeAnimated(index, state, false, &zero);
            m_boss->updateEyeAnimated(index, state, false, &middle);
            // Records the same state that was just applied, so the boss's own list agrees with
            // what its eyes show.
            m_boss->eyeBehaviourStates().insert(index, state);
        }
    }
    removeStar();
    // Usually empty by now after a cancelled ball; this covers an early return from
    // cancelAndShowMainSprite and the other phases.
    unhookBallInstance(m_main_hooked, m_main_finished);
    unhookBallInstance(m_underlay_hooked, m_underlay_finished);
    stopTimer();
    m_sound.stop();
}

// What has to stop depends on the phase: the animation instances in Ball, the phase timer and the
// star's frame cycle in the three after it. The sound is paused in each case.
void OculMorthStarAttack::pause()
{
    if (m_phase == Ball) {
        const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
        if (const OculMorthAnimations* animations = statics ? statics->animations() : nullptr) {
            for (lyr::animations::Instance* ball : {animations->mainBallInstance(), animations->underlayBallInstance()}) {
                if (ball) {
                    ball->pause();
                }
            }
        }
    } else if (isBetweenGrowAndFall(m_phase)) {
        pauseTimer();
        m_star->pause();
    }
    m_sound.setPaused(true);
}

void OculMorthStarAttack::resume()
{
    if (m_phase == Ball) {
        const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
        if (const OculMorthAnimations* animations = statics ? statics->animations() : nullptr) {
            for (lyr::animations::Instance* ball : {animations->mainBallInstance(), animations->underlayBallInstance()}) {
                if (ball) {
                    ball->resume();
                }
            }
        }
    } else if (isBetweenGrowAndFall(m_phase)) {
        // Continues the timer only when pauseTimer stopped it, so a resume without a pause changes
        // nothing.
        resumeTimer();
        m_star->resume();
    }
    m_sound.setPaused(false);
}

// Writes the phase and its time. The star's radius and angle are not stored, because load works
// them out again from these and the options.
picojson::value OculMorthStarAttack::save() const
{
    picojson::value saved = OculMorthAction::save();
    // The entries below need an object to go into, whatever the base class returned.
    if (!saved.is<picojson::object>()) {
        saved = picojson::value(picojson::object());
    }
    picojson::object& object = saved.get<picojson::object>();
    object["current_state"] = picojson::value(double(m_phase));
    if (m_phase == Ball) {
        const OculMorthStatics* statics = m_boss ? m_boss->statics() : nullptr;
        const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
        const Game* game = this->game();
        lyr::animations::Animations* process =
            scene() && game && game->renderer() ? game->renderer()->animations() : nullptr;
        // A ball not rolling yet (loaded, the battle not started) keeps the time it was loaded with.
        const auto startTime = [process](lyr::animations::Instance* instance, bool finished, bool rolling,
                                         double loaded) {
            const lyr::animations::Animation* animation = instance ? instance->animation() : nullptr;
            if (finished) {
                // A time 1000 past the end makes load see this ball as finished: a 2000 ms ball is
                // saved as 3000, and 2000 <= 3000.
                return animation ? animation->time() + 1000.0 : 1000.0;
            }
            if (!rolling) {
                return process ? loaded : 0.0;
            }
            return process && instance ? instance->elapsedTime(process) : 0.0;
        };
        object["main_start_time"] = picojson::value(startTime(animations ? animations->mainBallInstance() : nullptr,
                                                              m_main_finished, bool(m_main_hooked), m_main_start));
        object["underlay_start_time"] =
            picojson::value(startTime(animations ? animations->underlayBallInstance() : nullptr, m_underlay_finished,
                                      bool(m_underlay_hooked), m_underlay_start));
    }
    if (isBetweenGrowAndFall(m_phase)) {
        object["time"] = picojson::value(phaseTime());
    }
    // Only the falling star has left the boss; in Grow and Spin its pivot is taken from the main
    // sprite again.
    if (m_phase == Fall) {
        picojson::object pivot;
        pivot["x"] = picojson::value(m_star->pivotPoint().x());
        pivot["y"] = picojson::value(m_star->pivotPoint().y());
        object["pivot_point"] = picojson::value(pivot);
    }
    // A transition still owed for damage is kept, so it is not lost over a save.
    object["took_damage"] = picojson::value(m_transition_pending);
    object["ltia_exists"] = picojson::value(m_last_transition.exists());
    // The index is written only when there is one; load reads ltia_exists first to tell.
    if (m_last_transition.exists()) {
        object["ltia_value"] = picojson::value(double(m_last_transition.value()));
    }
    object["damage_taken"] = picojson::value(double(m_damage_taken));
    object["bullet_wave"] = picojson::value(double(m_bullet_wave));
    return saved;
}

// Rebuilds the state and places the star, but starts no animation, sound or phase timer;
// startExecuting does that.
void OculMorthStarAttack::load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                               const OnFinish& onFinish)
{
    OculMorthAction::load(boss, saved, savedScreenSize, onFinish);
    OculMorthStatics* statics = boss ? boss->statics() : nullptr;
    if (!m_star_has_statics) {
        m_star->setStatics(statics);
        m_star_has_statics = true;
    }
    // A timer left paused would add its time to the loaded one: it restarts from 0, stopped.
    m_timer.start();
    stopTimer();
    m_options = statics ? statics->starAttackOptions(static_cast<int>(m_index)) : defaultOptions();
    // Uses the finished flags of the run before, so it has to come before they are loaded.
    unhookBallInstance(m_main_hooked, m_main_finished);
    unhookBallInstance(m_underlay_hooked, m_underlay_finished);
    removeStar();
    m_sound.stop();
    m_repivot = false;

    using picojson::get_property_or_default;
    m_damage_taken = get_property_or_default<unsigned int>(saved, "damage_taken", 0u);
    m_phase = get_property_or_default<unsigned int>(saved, "current_state", 0u);
    if (m_phase > Done) {
        lyr::log::Log::ref()->warning(fmt::format("{0}: saved phase {1} is not a phase; the attack starts over",
                                                  std::string(m_name), m_phase),
                                      "game/bosses/oculmorthstarattack.cpp", __LINE__);
        m_phase = Ball;
    }
    m_transition_pending = get_property_or_default<bool>(saved, "took_damage", false);
    const double wave = std::trunc(get_property_or_default<double>(saved, "bullet_wave", 0.0));
    // A negative or non-number count becomes 0, and one too large for an int is held at the
    // largest, before the cast could overflow.
    m_bullet_wave = wave > 0 ? static_cast<int>(std::min(wave, double(std::numeric_limits<int>::max()))) : 0;
    if (get_property_or_default<bool>(saved, "ltia_exists", false)) {
        m_last_transition = lyr::Maybe<unsigned int>(get_property_or_default<unsigned int>(saved, "ltia_value", 0u));
    } else {
        m_last_transition.clear();
    }
    // Ball keeps its times in the two start times instead, so a stray value here must not reach
    // the later phases.
    m_saved_time = isBetweenGrowAndFall(m_phase) ? get_property_or_default<double>(saved, "time", 0.0) : 0.0;
    lyr::Scene* scene = playerScene();
    const double radius = m_options.radius;
    if (m_phase == Grow) {
        // The boss may not be in its final place yet, so the star is placed hidden and process
        // moves and shows it.
        m_repivot = true;
        const double growTime = m_options.growTime;
        if (!lyr::is_fuzzy_equal(growTime, 0.0)) {
            const double p = m_saved_time / growTime;
            if (p < 1 && !lyr::is_fuzzy_equal(p, 1.0) && scene) {
                placeStar(scene, mainMiddle(), p * radius, p * pi * 0.5, false);
            }
        }
    } else if (m_phase == Spin) {
        m_repivot = true;
        if (scene) {
            placeStar(scene, mainMiddle(), radius, computeStarAngle(m_saved_time), false);
        }
    } else if (m_phase == Fall) {
        lyr::Point2D q = get_property_or_default<lyr::Point2D>(saved, "pivot_point", lyr::Point2D(0, 0));
        const Game* game = this->game();
        // The pivot was saved in the units of the old screen. From 800 by 600 to 1600 by 1200,
        // (300, 200) becomes (600, 400); without a usable saved size it is taken as it is.
        if (game && game->renderer() && game->renderer()->settings() && isUsableSavedResolution(savedScreenSize)) {
            const lyr::Settings* settings = game->renderer()->settings();
            q = lyr::Point2D(q.x() * settings->width() / savedScreenSize.width,
                             q.y() * settings->height() / savedScreenSize.height);
        }
        if (scene) {
            // Visible at once, unlike in Grow and Spin, because a falling star does not wait for
            // the boss's position.
            placeStar(scene, q, radius, computeStarAngle(m_options.spinTime + m_saved_time), true);
        }
    } else if (m_phase == Ball) {
        m_main_finished = false;
        m_underlay_finished = false;
        m_main_start = get_property_or_default<double>(saved, "main_start_time", 0.0);
        m_underlay_start = get_property_or_default<double>(saved, "underlay_start_time", 0.0);
        const OculMorthAnimations* animations = statics ? statics->animations() : nullptr;
        const lyr::animations::Animation* main = animations ? animations->ballMainAnimation() : nullptr;
        const lyr::animations::Animation* underlay = animations ? animations->ballUnderlayAnimation() : nullptr;
        const double mainTime = main ? main->time() : 0.0;
        // A ball with no animation has time 0, so it is finished here even with a start time of 0.
        if (mainTime <= m_main_start) {
            m_main_finished = true;
            computeMagicCirclesAndLightningState(mainTime, mainTime);
        } else {
            computeMagicCirclesAndLightningState(m_main_start, mainTime);
        }
        m_underlay_finished = (underlay ? underlay->time() : 0.0) <= m_underlay_start;
    }
}

void OculMorthStarAttack::renderDebugShapes()
{
    // Prefers the scene that really lists the star, as it may differ from the action's own.
    lyr::Scene* scene = starScene() ? starScene() : this->scene();
    const Game* game = this->game();
    lyr::PrimitiveRenderer* primitives = game && game->renderer() ? game->renderer()->render() : nullptr;
    // Fall is the only phase that tests for hits, so the shapes are drawn only then.
    if (m_phase != Fall || scene == nullptr || primitives == nullptr) {
        return;
    }
    // The same radius, centres and rectangles as in checkStarCollisions; the two must change
    // together, or the drawing would no longer show what hurts.
    const double radius = m_star->pivotBallRadius();
    for (unsigned int i = 0; i < OculMorthStar::SIDES_COUNT; ++i) {
        primitives->circle(scene, m_star->centerForPivotBall(i), radius, debugColor, 12);
    }
    for (unsigned int i = 0; i < OculMorthStar::diagonalCount(); ++i) {
        primitives->rectangle(scene, m_star->collisionAreaForLightning(i), debugColor);
    }
}

} // namespace game::bosses
