/*
 * Runs a boss made of a main body and five eyes, whose parts are bits of a state mask. init or
 * deserialize fetches the sprites and bodies from the level's statics, then a sequence of named
 * actions drives the fight: performCurrentActionNow starts one, and its finish callback clears
 * m_current and schedules the next after the execution delay. An intermediate action may run
 * beside the current one and reports its end to it. Hits enter through onBossHit, which checks
 * that the struck part is active; takeDamage lowers the life, opens an invincibility window and
 * handles death.
 */
#include "game/bosses/oculmorth.h"

#include "game/bosses/bosslist.h"
#include "game/bosses/bosssprites.h"
#include "game/bosses/bossstatics.h"
#include "game/bosses/oculmorthalleyeslaserattack.h"
#include "game/bosses/oculmorthangularbarrage.h"
#include "game/bosses/oculmorthoptions.h"
#include "game/bosses/oculmorthsingleeyelaser.h"
#include "game/bosses/oculmorthstarattack.h"
#include "game/bosses/oculmorthtrackingspreadbarrage.h"
#include "game/bosses/oculmorthtransition.h"
#include "game/bosses/oculmorthtrapbarrage.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "core/color.h"
#include "core/geometry2d.h"
#include "db/dbserializers.h"
#include "db/jsonreaders.h"
#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "sfx/vesk2bossbknode.h"

#include <cmath>
#include <limits>
#include <utility>

namespace game::bosses
{

namespace
{

const char* const OculMorthLogSource = "game/bosses/oculmorth.cpp";
const char* const Fight = "game.OculMorthBossFight";
const char* const ActionMark = "oculmorth_action";
const char* const DelayedActionMark = "oculmorth_delayed_action";

// The fourth component is transparency, not opacity: 0 shows the sprite in full and 255 makes it
// vanish, the reverse of the usual alpha.
const lyr::AColor OpaqueWhite(255, 255, 255, 0);
const lyr::AColor TransparentWhite(255, 255, 255, 255);

void setVisibility(lyr::Sprite2D* sprite, bool visible)
{
    if (sprite && sprite->visible() != visible) {
        sprite->setVisible(visible);
    }
}

void applyFrame(lyr::Sprite2D* sprite, const TextureOptions& frame)
{
    if (sprite) {
        applySpriteOptions(sprite, frame.options, frame.texture);
    }
}

// An index past the end gives null, which setVisibility accepts, so a short list needs no check at
// the caller.
lyr::Sprite2D* at(const lyr::Vector<lyr::Sprite2D*>& list, unsigned int index)
{
    return index < list.size() ? list[index] : nullptr;
}

} // namespace

// Creates the actions and the order they run in. The boss owns them from addAction on. A name in
// the sequence must match the name of an added action, because performCurrentActionNow stops the
// chain with a critical log when it finds none.
OculMorth::OculMorth()
{
    const lyr::String yellow("game.OculMorthBossFight.toggleYellowState();");
    const lyr::String purple("game.OculMorthBossFight.togglePurpleState();");
    const lyr::String lightBlue("game.OculMorthBossFight.toggleLightBlueState();");
    const lyr::String blue("game.OculMorthBossFight.toggleBlueState();");
    const lyr::String green("game.OculMorthBossFight.toggleGreenState();");
    const lyr::String red("game.playSound(\"sounds/om_c1_appear\");game.OculMorthBossFight.toggleRedState();");
    const EyeBehaviourState still{false, 0.0f, false};
    const EyeBehaviourState tracking{true, 0.0f, false};
    const EyeBehaviourState middle{false, 0.0f, true};

    addAction(new OculMorthTransition("transition_to_5_down_eyes", yellow, false,
                                      {{ESI_Top, still}, {ESI_LeftTop, still}, {ESI_LeftBottom, still},
                                       {ESI_RightTop, still}, {ESI_RightBottom, still}}));
    addAction(new OculMorthTransition("transition_to_top_tracking", yellow, false,
                                      {{ESI_LeftTop, tracking}, {ESI_RightTop, tracking}}));
    addAction(new OculMorthTransition("transition_to_top_two", purple, false,
                                      {{ESI_LeftTop, still}, {ESI_RightTop, still}}));
    addAction(new OculMorthTransition("transition_to_bottom_tracking", lightBlue, false,
                                      {{ESI_LeftBottom, tracking}, {ESI_RightBottom, tracking}}));
    addAction(new OculMorthTransition("transition_to_bottom_tracking_2", blue, false,
                                      {{ESI_LeftBottom, tracking}, {ESI_RightBottom, tracking}}));
    addAction(new OculMorthTransition("transition_to_top", green, false, {{ESI_Top, still}}));
    addAction(new OculMorthTransition("transition_to_top_middle", green, false, {{ESI_Top, middle}}));
    addAction(new OculMorthTransition("transition_to_full_middle", red, true,
                                      {{ESI_Top, middle}, {ESI_LeftTop, middle}, {ESI_LeftBottom, middle},
                                       {ESI_RightTop, middle}, {ESI_RightBottom, middle}}));
    addAction(new OculMorthTransition("transition_to_full_middle_2", red, true,
                                      {{ESI_Top, middle}, {ESI_LeftTop, middle}, {ESI_LeftBottom, middle},
                                       {ESI_RightTop, middle}, {ESI_RightBottom, middle}}));
    // Not part of the sequence below, so it starts when it is asked for by name, as
    // forceExecuteAction and cancelAndExecuteNow do.
    addAction(new OculMorthTransition("transition_to_full_middle_no_state_change", true,
                                      {{ESI_Top, middle}, {ESI_LeftTop, middle}, {ESI_LeftBottom, middle},
                                       {ESI_RightTop, middle}, {ESI_RightBottom, middle}}));
    addAction(new OculMorthAllEyesLaserAttack());
    addAction(new OculMorthTrackingSpreadBarrage("basic_tracking_spread", 0));
    addAction(new OculMorthTrapBarrage("trap_barrage_1", 1, 2, 4, lightBlue));
    addAction(new OculMorthTrapBarrage("trap_barrage_2", 1, 2, 4, blue));
    addAction(new OculMorthAngularBarrage("angular_barrage", 2));
    addAction(new OculMorthSingleEyeLaser("laser_1", OculMorthSingleEyeLaser::LeftToRight));
    addAction(new OculMorthSingleEyeLaser("laser_2", OculMorthSingleEyeLaser::RightToLeft));
    addAction(new OculMorthSingleEyeLaser("laser_3", OculMorthSingleEyeLaser::BothToMiddle));
    lyr::Vector<lyr::String> intermediate;
    for (EyeStateIndex eye : FiveEyes) {
        // The names are pushed in the order of FiveEyes, so an index into the intermediate names
        // is also the position of the eye the transition leads to.
        const lyr::String name = lyr::String("intermediate_transition_to_eye_") + eyeName(eye);
        addAction(new OculMorthTransition(name, false, {{eye, tracking}}));
        intermediate.push_back(name);
    }
    addAction(new OculMorthStarAttack("star_attack_1", 0));
    addAction(new OculMorthStarAttack("star_attack_2", 1));

    // The steps have indexes 0 to 18 and start over after the last. A saved game stores the index
    // and not the name, so inserting or moving a step changes where an existing save goes on.
    setActionSequence({"transition_to_5_down_eyes", "all_eyes_laser_attack", "transition_to_top_tracking",
                       "basic_tracking_spread", "transition_to_bottom_tracking", "trap_barrage_1",
                       "transition_to_top_two", "angular_barrage", "transition_to_bottom_tracking_2",
                       "trap_barrage_2", "transition_to_top", "laser_1", "laser_2", "transition_to_top_middle",
                       "laser_3", "transition_to_full_middle", "star_attack_1", "transition_to_full_middle_2",
                       "star_attack_2"});
    setIntermediateActionNames(intermediate);
}

OculMorth::~OculMorth()
{
    // Waiting tasks capture this boss, so they are dropped before anything they could touch is
    // deleted.
    dropDelayedTasks();
    deleteActions();
}

const lyr::String& OculMorth::globalName()
{
    static const lyr::String name("OculMorth");
    return name;
}

// Prepares a new boss for its level. The statics and the process must be in place before
// initBodies reads them, and the actions must know the process before the last call starts the
// first of them. A restored boss goes through deserialize instead.
void OculMorth::init(const lyr::Vector<lyr::Sprite2D*>&)
{
    BossStatics* bossStatics = m_process ? m_process->bossStatics() : nullptr;
    m_statics = bossStatics ? bossStatics->oculMorthStatics() : nullptr;
    for (auto& entry : m_actions) {
        entry.second->setProcess(m_process);
    }
    m_current_state = AllEyesState;
    m_target_state = 0;
    m_changing = false;
    m_execution_delay = m_statics ? m_statics->executionDelay() : 0.0;
    m_eye_states.clear();
    for (EyeStateIndex eye : m_eye_indexes) {
        m_eye_states.insert(eye, EyeBehaviourState{false, 0.0f, true});
    }
    m_forced = lyr::Maybe<lyr::String>();
    initInvincibilityAndDamageBonusFromJSObject(Fight);
    initBodies();
    performCurrentActionNow();
}

// Makes the parts hittable: the world's group marks a body as a boss's, the list leads from the
// body to this boss, and m_body_states tells which part was struck. Without statics or a process
// nothing is registered.
void OculMorth::initBodies()
{
    if (m_statics == nullptr || m_process == nullptr) {
        return;
    }
    lyr::p2d::World* world = m_process->world();
    BossList* list = m_process->bossList();
    const auto enlist = [this, world, list](lyr::p2d::Body* body) {
        if (world) {
            world->addBodyToGroup("boss", body);
        }
        if (list) {
            list->registerBodyToBoss(body, this);
        }
    };
    if (lyr::p2d::Body* main = m_statics->mainBody()) {
        enlist(main);
        main->setCurrentPosition(m_statics->middleSpritePosition() + m_statics->mainBodyOffset());
        m_body_states.insert(main, ESI_Middle);
    }
    const lyr::Vector<lyr::p2d::Body*>& bodies = m_statics->eyeBodies();
    for (size_t i = 0; i < bodies.size(); ++i) {
        lyr::p2d::Body* body = bodies[i];
        if (body == nullptr) {
            continue;
        }
        // The body at position i belongs to the eye at position i of m_eye_indexes. A surplus body
        // is enlisted without a state, and onBossHit answers false for it.
        if (i < m_eye_indexes.size()) {
            m_body_states.insert(body, m_eye_indexes[i]);
        }
        enlist(body);
    }
}

// While a change runs, the parts of the target mask count beside those of the current one, so both
// the leaving and the arriving eyes can be hit, blink and be aimed at.
bool OculMorth::isStateBodyActive(EyeStateIndex index) const
{
    return (index & m_current_state) != 0 || (m_changing && (index & m_target_state) != 0);
}

// Turns an eye's single bit into its position in the sprite lists: 2, 4, 8, 16 and 32 become 0, 1,
// 2, 3 and 4. For 16 the middle terms give 2 | 1 = 3, for 32 the first gives 4, for 8 the last
// gives 2. The value 1 also yields 0, so the argument must be an eye's bit.
unsigned int OculMorth::spriteIndex(EyeStateIndex index)
{
    const unsigned int i = static_cast<unsigned int>(index);
    return ((i >> 3) & 4u) | ((i & 16u) >> 3) | ((i & 16u) >> 4) | ((i >> 2) & 3u);
}

// The pointer is taken by reference and ends as null, so a second call for the same member does
// nothing. The instance leaves the renderer's animations, if there are some, before it is
// cancelled.
void OculMorth::cancelAnimation(lyr::animations::Instance*& instance) const
{
    if (instance == nullptr) {
        return;
    }
    Game* game = this->game();
    lyr::animations::Animations* animations = game && game->renderer() ? game->renderer()->animations() : nullptr;
    if (animations) {
        animations->remove(instance);
    }
    instance->cancel(animations);
    instance = nullptr;
}

void OculMorth::cancelMainCurrentInstance()
{
    cancelAnimation(m_main_current);
}

void OculMorth::cancelUnderlayCurrentInstance()
{
    cancelAnimation(m_underlay_current);
}

void OculMorth::cancelMainTransitionalInstance()
{
    cancelAnimation(m_main_transitional);
}

void OculMorth::cancelUnderlayTransitionalInstance()
{
    cancelAnimation(m_underlay_transitional);
}

void OculMorth::cancelAllInstances()
{
    cancelMainCurrentInstance();
    cancelUnderlayCurrentInstance();
    cancelMainTransitionalInstance();
    cancelUnderlayTransitionalInstance();
}

// Shows an eye and its underlay at one moment of appearing or disappearing. With a null elapsed
// time it sets the last frame and the flip and leaves colour and visibility alone, which is what
// tracking and restoring need.
void OculMorth::updateEye(unsigned int s, const EyeStateOptions* options, bool flipX, bool disappearing,
                          const double* elapsed) const
{
    if (m_statics == nullptr || options == nullptr || s >= m_statics->eyes().size() ||
        s >= m_statics->eyeUnderlays().size()) {
        return;
    }
    const lyr::Vector<TextureOptions>& eyeFrames =
        disappearing ? options->eyeDisappearTextures : options->eyeAppearTextures;
    const lyr::Vector<TextureOptions>& underlayFrames =
        disappearing ? options->underlayDisappearTextures : options->underlayAppearTextures;
    // Both lists must hold a frame, since the last index is taken as size minus 1 and would wrap
    // around for an empty list.
    if (eyeFrames.empty() || underlayFrames.empty()) {
        return;
    }
    size_t eyeFrame = eyeFrames.size() - 1;
    size_t underlayFrame = underlayFrames.size() - 1;
    bool hasTransparency = false;
    double transparency = 0.0;
    bool hasVisibility = false;
    bool visible = false;
    if (elapsed) {
        // The divisor is at least 1, so a time of 0 cannot divide by zero: such a change is over
        // as soon as 1 has elapsed.
        const double p = *elapsed / std::max(options->time, 1.0);
        // Past the end the frames stay at the last ones chosen above. A disappearing eye is fully
        // transparent and also hidden; an appearing one is opaque, and its visibility is left as
        // the earlier steps set it.
        if (p >= 1.0) {
            hasTransparency = true;
            transparency = disappearing ? 255.0 : 0.0;
            if (disappearing) {
                hasVisibility = true;
                visible = false;
            }
        } else if (lyr::is_fuzzy_equal(p, 1.0, 1e-6)) {
            // Just below 1 the truncation further down would still pick the last frame but one, so
            // this case keeps the last frame and computes the fade from p.
            hasTransparency = true;
            transparency = disappearing ? 255.0 * p : 255.0 - 255.0 * p;
            if (disappearing) {
                hasVisibility = true;
                visible = false;
            }
        } else {
            // A negative or undefined time counts as the start.
            const double q = p > 0.0 ? p : 0.0;
            // The fraction is cut off, so the last frame is kept for the end. With a time of 200,
            // 50 elapsed and five frames, q is 0.25 and the index 0.25 × 4 = 1; an appearing eye
            // then has the transparency 255 − 63.75, stored as 191.
            eyeFrame = static_cast<size_t>(q * static_cast<double>(eyeFrames.size() - 1));
            underlayFrame = static_cast<size_t>(q * static_cast<double>(underlayFrames.size() - 1));
            hasTransparency = true;
            transparency = disappearing ? 255.0 * q : 255.0 - 255.0 * q;
            // An appearing eye has to be made visible from its first step, or the fade would run
            // unseen; a disappearing one keeps its visibility until the end.
            if (!disappearing) {
                hasVisibility = true;
                visible = true;
            }
        }
    }
    lyr::Sprite2D* eye = m_statics->eyes()[s];
    lyr::Sprite2D* underlay = m_statics->eyeUnderlays()[s];
    applyFrame(eye, eyeFrames[eyeFrame]);
    applyFrame(underlay, underlayFrames[underlayFrame]);
    for (lyr::Sprite2D* sprite : {eye, underlay}) {
        if (sprite == nullptr) {
            continue;
        }
        sprite->setFlipX(flipX);
        if (hasTransparency) {
            sprite->setColor(lyr::AColor(255, 255, 255, static_cast<uint8_t>(static_cast<int>(transparency))));
        }
        if (hasVisibility) {
            setVisibility(sprite, visible);
        }
    }
}

// Picks the look for the eye's behaviour and draws it. The answer tells whether the eye is
// finished, and missing statics, sprites or options count as finished too, so a caller waiting for
// it cannot hang on them.
bool OculMorth::updateEyeAnimated(EyeStateIndex index, EyeBehaviourState& state, bool disappearing,
                                  const double* elapsed) const
{
    const unsigned int s = spriteIndex(index);
    if (m_statics == nullptr || s >= m_statics->eyes().size() || s >= m_statics->eyeUnderlays().size()) {
        return true;
    }
    bool flip = false;
    const EyeStateOptions* options = nullptr;
    if (state.shouldTrack) {
        lyr::Sprite2D* player = m_process ? m_process->playerSprite() : nullptr;
        lyr::Sprite2D* eye = m_statics->eyes()[s];
        if (player == nullptr || eye == nullptr) {
            return true;
        }
        const lyr::Point2D p = player->middle();
        const lyr::Point2D e = eye->middle();
        // The angle is 0 when the player is straight towards smaller y and grows towards larger x:
        // a player level with the eye and to its larger x gives π ÷ 2.
        const double a = std::atan2(p.x() - e.x(), e.y() - p.y());
        // A tracking eye whose angle has not changed needs no redraw. With an elapsed time the
        // frame depends on the time as well, so the drawing must go on.
        if (elapsed == nullptr && lyr::is_fuzzy_equal(a, static_cast<double>(state.angle), 1e-6)) {
            return true;
        }
        options = m_statics->nonMiddleStateOptions(a, flip);
        // The angle is kept for the comparison of the next call, for the look after tracking stops
        // and for the saved game.
        state.angle = static_cast<float>(a);
    } else if (state.isMiddle) {
        options = &m_statics->middleStateOptions();
    } else {
        options = m_statics->nonMiddleStateOptions(state.angle, flip);
    }
    if (options == nullptr) {
        return true;
    }
    // A null elapsed time asks for the final look at once, so it is done after a single call.
    const bool done = elapsed == nullptr || *elapsed >= options->time;
    updateEye(s, options, flip, disappearing, elapsed);
    return done;
}

// Switches an eye on or off without a fade. Colour and visibility are set together, because a
// finished disappearance leaves the sprites both transparent and hidden.
void OculMorth::toggleEyeDisplay(EyeStateIndex index, bool shown) const
{
    const unsigned int s = spriteIndex(index);
    if (m_statics == nullptr || s >= m_statics->eyes().size() || s >= m_statics->eyeUnderlays().size()) {
        return;
    }
    for (lyr::Sprite2D* sprite : {m_statics->eyes()[s], m_statics->eyeUnderlays()[s]}) {
        if (sprite) {
            sprite->setColor(shown ? OpaqueWhite : TransparentWhite);
            sprite->setVisible(shown);
        }
    }
}

// Drives the blink after a hit: of each active part either the sprite or its underlay is visible,
// and passing true brings back the normal look. Inactive parts are not touched, so a hidden eye
// does not flash up.
void OculMorth::toggleActiveSpritesVisibility(bool visible) const
{
    if (m_statics == nullptr) {
        return;
    }
    const auto blink = [visible](lyr::Sprite2D* sprite, lyr::Sprite2D* underlay) {
        setVisibility(sprite, visible);
        setVisibility(underlay, !visible);
    };
    if (isStateBodyActive(ESI_Middle)) {
        blink(m_statics->mainSprite(), m_statics->mainUnderlaySprite());
    }
    if (m_statics->eyes().size() < 5 || m_statics->eyeUnderlays().size() < 5) {
        return;
    }
    for (unsigned int k = 0; k < 5; ++k) {
        if (isStateBodyActive(m_eye_indexes[k])) {
            blink(m_statics->eyes()[k], m_statics->eyeUnderlays()[k]);
        }
    }
}

// Sets the look that follows from the state masks alone: active parts shown, underlays and magic
// circles hidden, colours opaque. deserialize calls it before the blink, the eye looks and the
// loaded actions, so that what those set is not overwritten.
void OculMorth::restoreSpriteVisibilityFromStates() const
{
    if (m_statics == nullptr) {
        return;
    }
    const auto restore = [](lyr::Sprite2D* sprite, lyr::Sprite2D* underlay, bool active) {
        if (sprite) {
            setVisibility(sprite, active);
            sprite->setColor(OpaqueWhite);
        }
        if (underlay) {
            setVisibility(underlay, false);
            underlay->setColor(OpaqueWhite);
        }
    };
    restore(m_statics->mainSprite(), m_statics->mainUnderlaySprite(), isStateBodyActive(ESI_Middle));
    if (m_statics->eyes().size() < 5 || m_statics->eyeUnderlays().size() < 5) {
        return;
    }
    for (unsigned int k = 0; k < 5; ++k) {
        restore(m_statics->eyes()[k], m_statics->eyeUnderlays()[k], isStateBodyActive(m_eye_indexes[k]));
        setVisibility(at(m_statics->magicCircles(), k), false);
    }
}

// Answers whether the hit counts. A body with no known part, or whose part is inactive at the
// moment, is refused before life or invincibility are looked at.
bool OculMorth::onBossHit(lyr::p2d::Body* body)
{
    const auto found = m_body_states.find(body);
    if (found == m_body_states.end() || !isStateBodyActive(found->second)) {
        return false;
    }
    // Inside the window the hit costs no life, yet it is answered as a hit while the boss lives.
    if (m_invincible && totalInvincibility() < m_invincibility_time) {
        return m_life > 0;
    }
    // The window has run out but process has not cleared the flag yet, so the elapsed part is
    // reset here and does not count towards the next window.
    if (m_invincible) {
        m_elapsed_invincibility = 0.0;
    }
    // Read before the hit: a fatal one may release the boss.
    const bool survives = m_life > 1;
    takeDamage(1);
    return survives;
}

// Lowers the life by one, then either opens the invincibility window or ends the fight. On the
// fatal path the boss may be destroyed inside this call, so a caller must not touch a member after
// it returns.
void OculMorth::takeDamage(unsigned int amount)
{
    Game* game = this->game();
    playSound(game, "sounds/death1", false);
    // The lowest life a script can set stays where it is: it is a death all the same.
    if (m_life > std::numeric_limits<int>::min()) {
        m_life -= 1;
    }
    if (m_process) {
        m_process->decrementEnemyLife(amount, false);
        m_process->incrementScore(static_cast<unsigned int>(m_player_damage_score_bonus));
    }
    // The delay between actions is halved at half life. The half is cut to a whole number, so a
    // maximum of 25 triggers at 12. Life falls by one per hit, so the equality is met once on the
    // way down; a saved game stores the halved delay.
    if (m_life == static_cast<int>(static_cast<float>(m_max_life) * 0.5f)) {
        m_execution_delay *= 0.5;
    }
    // A life that was at or below 0 before the hit ends the fight too.
    if (m_life > 0) {
        // Damage during an action belongs to that action. Between two actions it is gathered in
        // m_damage_between until one of the fetch methods collects it.
        if (m_current) {
            m_current->onDamageTaken(amount);
        } else {
            m_damage_between += 1;
        }
        m_invincible = true;
        m_invincibility_timer.start();
        m_elapsed_invincibility = 0.0;
        // A window opened while the game is paused must not run out during the pause; resume sets
        // its timer going.
        if (game && game->isPaused()) {
            m_invincibility_timer.pause();
        }
        return;
    }
    // A dead boss gives up its bodies before any script runs, so a later hit on them finds no
    // owner.
    if (m_process) {
        if (BossList* list = m_process->bossList()) {
            for (const auto& entry : m_body_states) {
                list->unregisterBody(entry.first);
            }
            if (m_statics) {
                // This also covers eye bodies that have no entry in m_body_states. Those already
                // taken out above are ignored by the list.
                for (lyr::p2d::Body* body : m_statics->eyeBodies()) {
                    list->unregisterBody(body);
                }
            }
        }
    }
    // With a script the boss is not reported dead to the list: it stays listed, and the script
    // decides how the level goes on. The script may release the boss, so nothing is read after it.
    if (hasOnDeathCallback()) {
        if (game) {
            game->evalInContext(m_on_death);
        }
        return;
    }
    if (m_process) {
        // The last step: the list's release may destroy the boss.
        m_process->bossList()->notifyBossDead(m_process, this);
    }
}

// Damage that comes without a body, so no part has to be active. The invincibility window holds
// here too, and the cost is one life whatever amount is passed.
void OculMorth::tryTakeDamage(unsigned int)
{
    if (m_invincible && totalInvincibility() < m_invincibility_time) {
        return;
    }
    m_elapsed_invincibility = 0.0;
    takeDamage(1);
}

// Advances the blink, the tracking eyes and the running actions by one frame. The order of the
// actions itself is not moved on here: that happens through finish callbacks and scheduled steps.
void OculMorth::process()
{
    Game* game = this->game();
    const bool paused = game && game->isPaused();
    // The window is judged while the battle runs, so neither the time before it nor a pause can
    // end it. When it closes, the sprites are shown normally first, because the last blink may
    // have left the underlays visible.
    if (m_process && m_process->isStartedLevelBattle() && !paused && m_invincible && m_life > 0) {
        const double t = totalInvincibility();
        if (t >= m_invincibility_time) {
            toggleActiveSpritesVisibility(true);
            m_invincibility_timer.stop();
            m_invincible = false;
            m_elapsed_invincibility = 0.0;
        } else {
            toggleActiveSpritesVisibility(visibleInBlink(t, m_invincibility_time, m_invincibility_transitions));
        }
    }
    // During a change the transition draws the eyes, so following the player waits until it is
    // over. The null time turns an eye at once, without a fade.
    if (m_life > 0 && !m_changing && m_process) {
        for (auto& entry : m_eye_states) {
            if (entry.second.shouldTrack) {
                updateEyeAnimated(entry.first, entry.second, false, nullptr);
            }
        }
    }
    // The current action may finish, or start an intermediate one, within its own call, so the
    // second pointer is read after that call.
    if (m_current) {
        m_current->process();
    }
    if (m_intermediate) {
        m_intermediate->process();
    }
}

// Stops each clock the fight depends on: the invincibility timer, the eye animations, both actions
// and the waiting tasks. One left running would be out of step with the others after the pause.
void OculMorth::pause()
{
    if (m_invincible) {
        m_invincibility_timer.pause();
    }
    if (m_statics) {
        for (lyr::animations::Instance* instance : m_statics->eyeInstances()) {
            if (instance) {
                instance->pause();
            }
        }
    }
    if (m_current) {
        m_current->pause();
    }
    if (m_intermediate) {
        m_intermediate->pause();
    }
    m_delayed_tasks.pause();
}

// Mirrors pause. The timer is touched when the boss is invincible, since outside a window it has
// nothing to measure.
void OculMorth::resume()
{
    if (m_invincible) {
        m_invincibility_timer.resume();
    }
    if (m_statics) {
        for (lyr::animations::Instance* instance : m_statics->eyeInstances()) {
            if (instance) {
                instance->resume();
            }
        }
    }
    if (m_current) {
        m_current->resume();
    }
    if (m_intermediate) {
        m_intermediate->resume();
    }
    m_delayed_tasks.resume();
}

// Sets the boss going when the battle begins, whether it is new or restored. The timer is resumed
// because deserialize leaves it paused. An action that is already set is carried on; otherwise the
// sequence is picked up in one of the ways below.
void OculMorth::start()
{
    if (m_invincible) {
        m_invincibility_timer.resume();
    }
    if (m_intermediate) {
        m_intermediate->startExecuting();
    }
    if (m_current) {
        m_current->startExecuting();
    } else if (takeStepHeldForBattle()) {
        // The step that came due before the battle: one execution delay from now.
        performNextAction();
    } else if (m_delayed_tasks.count() == 0) {
        // A waiting task carries the sequence on by itself.
        performCurrentActionNow();
    }
}

// Picks a point to aim at among the parts that are active now. With no such part it gives the
// origin, and a single one is returned without a random draw.
lyr::Point2D OculMorth::target() const
{
    lyr::Point2D found[6];
    int count = 0;
    if (m_statics) {
        if (m_statics->mainBody() && isStateBodyActive(ESI_Middle)) {
            found[count++] = m_statics->mainBody()->position();
        }
        const lyr::Vector<lyr::p2d::Body*>& bodies = m_statics->eyeBodies();
        if (bodies.size() >= 5) {
            for (unsigned int k = 0; k < 5; ++k) {
                if (bodies[k] && isStateBodyActive(m_eye_indexes[k])) {
                    found[count++] = bodies[k]->position();
                }
            }
        }
    }
    if (count == 0) {
        return lyr::Point2D(0, 0);
    }
    if (count == 1) {
        return found[0];
    }
    Game* game = this->game();
    const int drawn = game ? game->randomInt(0, count - 1) : 0;
    // A draw outside the found parts falls back to the first, so the array is not read past its
    // filled entries.
    return found[drawn >= 0 && drawn < count ? drawn : 0];
}

// Outlines the bodies by state: green for a part of the current mask, yellow for one arriving
// during a change, blue for the rest. The actions then add their own shapes.
void OculMorth::renderDebugShapes()
{
    Game* game = this->game();
    lyr::Sprite2D* main = m_statics ? m_statics->mainSprite() : nullptr;
    lyr::Scene* scene = main ? main->scene() : nullptr;
    lyr::PrimitiveRenderer* primitives = game && game->renderer() ? game->renderer()->render() : nullptr;
    if (scene && primitives) {
        const auto draw = [this, scene, primitives](lyr::p2d::Body* body, EyeStateIndex index) {
            // A body with another kind of shape, or none, is skipped.
            const auto* rectangle = body ? dynamic_cast<const lyr::p2d::Rectangle*>(body->currentShape()) : nullptr;
            if (rectangle == nullptr) {
                return;
            }
            lyr::AColor color(0, 128, 255, 0);
            if ((index & m_current_state) != 0) {
                color = lyr::AColor(0, 255, 0, 0);
            } else if (m_changing && (index & m_target_state) != 0) {
                color = lyr::AColor(255, 255, 0, 0);
            }
            primitives->rectangle(scene, rectangle->rect(), color);
        };
        draw(m_statics->mainBody(), ESI_Middle);
        const lyr::Vector<lyr::p2d::Body*>& bodies = m_statics->eyeBodies();
        if (bodies.size() >= 5) {
            for (unsigned int k = 0; k < 5; ++k) {
                draw(bodies[k], m_eye_indexes[k]);
            }
        }
    }
    if (m_current) {
        m_current->renderDebugShapes();
    }
    if (m_intermediate) {
        m_intermediate->renderDebugShapes();
    }
}

// Takes ownership of the action. One of the same name is deleted, and adding the same object twice
// leaves it alive.
void OculMorth::addAction(OculMorthAction* action)
{
    if (action == nullptr) {
        return;
    }
    const auto it = m_actions.find(action->name());
    if (it != m_actions.end() && it->second != action) {
        OculMorthAction* old = it->second;
        // Both running pointers are cleared before the delete, or process and pause would reach a
        // deleted action.
        if (m_current == old) {
            m_current = nullptr;
        }
        if (m_intermediate == old) {
            m_intermediate = nullptr;
        }
        delete old;
    }
    m_actions.insert(action->name(), action);
}

OculMorthAction* OculMorth::action(const lyr::String& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

// The map is emptied and the running pointers are cleared before the first delete, so an action's
// destructor that asks the boss for an action finds none instead of one half deleted.
void OculMorth::deleteActions()
{
    lyr::Hash<lyr::String, OculMorthAction*> actions;
    std::swap(actions, m_actions);
    m_current = nullptr;
    m_intermediate = nullptr;
    for (auto& entry : actions) {
        delete entry.second;
    }
}

// The end of a step in the sequence. m_current is cleared before the next step is scheduled, so
// hits during the delay count as damage between actions.
OculMorthAction::OnFinish OculMorth::sequenceFinish()
{
    return [](OculMorth* boss) {
        boss->m_current = nullptr;
        boss->performNextAction();
    };
}

// The pointer is cleared before the current action is told, so that action may start the next
// intermediate one from the callback without having it wiped afterwards.
OculMorthAction::OnFinish OculMorth::intermediateFinish()
{
    return [](OculMorth* boss) {
        boss->m_intermediate = nullptr;
        if (boss->m_current) {
            boss->m_current->onIntermediateActionFinished();
        }
    };
}

// m_current is set before the start, because an action may finish within start. Its callback
// clears the pointer then, and setting it later would bring the finished action back.
void OculMorth::run(OculMorthAction* action, const OculMorthAction::OnFinish& onFinish)
{
    m_current = action;
    action->start(this, onFinish);
}

// Starts the action at the present index without moving the index. An empty sequence or an unknown
// name is logged and nothing is started, so no finish callback follows to carry the chain on.
void OculMorth::performCurrentActionNow()
{
    if (m_sequence.empty()) {
        lyr::log::Log::ref()->critical("Empty action sequence", OculMorthLogSource, __LINE__);
        return;
    }
    if (m_action_index >= m_sequence.size()) {
        m_action_index = 0;
    }
    const lyr::String name = m_sequence[m_action_index];
    OculMorthAction* found = action(name);
    if (found == nullptr) {
        lyr::log::Log::ref()->critical("No viable action with name " + name, OculMorthLogSource, __LINE__);
        return;
    }
    lyr::log::Log::ref()->debug("Performing " + name, OculMorthLogSource, __LINE__);
    run(found, sequenceFinish());
}

// Schedules the next step after the execution delay instead of starting it at once. A dead boss,
// or one without a game or renderer, schedules nothing, which ends the chain.
void OculMorth::performNextAction()
{
    Game* game = this->game();
    if (m_life <= 0 || game == nullptr || game->renderer() == nullptr) {
        return;
    }
    // One chain of actions: a task that waits already starts the next one.
    if (m_delayed_tasks.count() > 0) {
        return;
    }
    scheduleStep(m_delayed_tasks, m_execution_delay, ActionMark, [this] { performNextActionNow(); });
}

// Runs when the delay is over. The life is checked again, because the boss may have died while the
// step waited.
void OculMorth::performNextActionNow()
{
    if (m_life <= 0) {
        return;
    }
    Game* game = this->game();
    // A step that comes due in a pause is put off by another full delay.
    if (game && game->isPaused()) {
        performNextAction();
        return;
    }
    // A forced action takes the place of one step and leaves the index alone. With the index at 3,
    // the forced action runs, and the step after it is 4.
    if (m_forced.exists()) {
        const lyr::String name = m_forced.value();
        // The request is cleared before the action starts, so it is served once.
        m_forced = lyr::Maybe<lyr::String>();
        if (OculMorthAction* forced = action(name)) {
            run(forced, sequenceFinish());
        }
        return;
    }
    if (m_sequence.empty()) {
        lyr::log::Log::ref()->critical("Empty action sequence", OculMorthLogSource, __LINE__);
        return;
    }
    // An index past the sequence (an edited save) is taken as 0.
    const size_t index = m_action_index < m_sequence.size() ? m_action_index : 0;
    // The index moves on first and then the action at it starts: 4 becomes 5, and 18, the last of
    // nineteen, becomes 0.
    m_action_index = index + 1 >= m_sequence.size() ? 0 : static_cast<unsigned int>(index + 1);
    performCurrentActionNow();
}

// Runs an action by name, at once when none is current. Otherwise the name is kept until the next
// step, and a later request replaces one still waiting.
void OculMorth::forceExecuteAction(const lyr::String& name)
{
    if (m_current) {
        m_forced = name;
        return;
    }
    // This name is a command and not an action. It is reached when no action is current; during
    // one it is stored like any other name.
    if (name == "cancel_all_instances") {
        cancelAllInstances();
        return;
    }
    if (OculMorthAction* forced = action(name)) {
        run(forced, sequenceFinish());
    }
}

void OculMorth::dropDelayedTasks()
{
    dropScheduledSteps(m_delayed_tasks);
}

// Breaks off both actions and the waiting steps, runs the named action, and calls the function
// when it ends. Without such an action the function is called at once.
void OculMorth::cancelAndExecuteNow(const lyr::String& name, const std::function<void()>& fn)
{
    if (m_current) {
        OculMorthAction* cancelled = m_current;
        // The pointer is cleared before the cancel, so whatever the cancelled action calls back
        // finds no current action.
        m_current = nullptr;
        cancelled->cancel(this);
    }
    if (m_intermediate) {
        OculMorthAction* cancelled = m_intermediate;
        m_intermediate = nullptr;
        cancelled->cancel(this);
    }
    // Dropped after the cancels, so a step that one of them scheduled goes as well.
    dropDelayedTasks();
    OculMorthAction* next = action(name);
    if (next == nullptr) {
        if (fn) {
            fn();
        }
        return;
    }
    // The action may end long after this call returned, so the callback holds a copy and not the
    // reference.
    std::function<void()> done = fn;
    // Unlike sequenceFinish, this callback schedules no next step: the sequence goes on when the
    // given function or a later call starts it.
    run(next, [done](OculMorth* boss) {
        boss->m_current = nullptr;
        // Run after the function that ends the action has returned, in a step of its own.
        boss->runInOwnStep(DelayedActionMark, done);
    });
}

// Starts a second action beside the current one, which keeps running. The pointer is set before
// the start for the same reason as in run.
void OculMorth::performIntermediateAction(const lyr::String& name)
{
    OculMorthAction* found = action(name);
    if (found == nullptr) {
        lyr::log::Log::ref()->critical("No viable action with name " + name, OculMorthLogSource, __LINE__);
        return;
    }
    m_intermediate = found;
    found->start(this, intermediateFinish());
}

// Draws an index into the intermediate names that differs from the previous one, provided there
// are at least two names. No names give 0, so a caller must check for an empty list before using
// the result.
unsigned int OculMorth::getRandomIntermediateActionIndex(const lyr::Maybe<unsigned int>& previous) const
{
    const unsigned int n = static_cast<unsigned int>(m_intermediate_names.size());
    if (n == 0) {
        return 0;
    }
    Game* game = this->game();
    const int drawn = game ? game->randomInt(0, static_cast<int>(n) - 1) : 0;
    const unsigned int r = drawn < 0 ? 0u : std::min(static_cast<unsigned int>(drawn), n - 1);
    // A repeat moves on by one instead of drawing again. With five names, 2 after 2 becomes 3, and
    // 4 after 4 wraps to 0; with one name, 0 stays 0.
    if (previous.exists() && r == previous.value()) {
        return r + 1 == n ? 0 : r + 1;
    }
    return r;
}

unsigned int OculMorth::fetchAndCleanDamageTakenBeforeAction()
{
    const unsigned int damage = m_damage_between;
    m_damage_between = 0;
    return damage;
}

// Adds what the previous step of the sequence took to the damage gathered since. The gathered part
// is reset, while the action keeps its own count.
unsigned int OculMorth::fetchAndCleanDamageFromPreviousAction()
{
    unsigned int damage = m_damage_between;
    m_damage_between = 0;
    if (!m_sequence.empty()) {
        const size_t index = m_action_index < m_sequence.size() ? m_action_index : 0;
        // The index already stands on the running step, so the previous one lies just before it;
        // ahead of index 0 comes the last.
        const size_t previous = index == 0 ? m_sequence.size() - 1 : index - 1;
        if (const OculMorthAction* found = action(m_sequence[previous])) {
            damage += found->damageTaken();
        }
    }
    return damage;
}

// Each key is the eye's bit as a decimal number, so changing the enumeration's values would make
// existing saves point to other eyes.
picojson::value OculMorth::serializeEyesToStates(const EyeBehaviourStates& states)
{
    picojson::value object{picojson::object()};
    for (const auto& entry : states) {
        picojson::value state{picojson::object()};
        picojson::insert(state, "should_track", picojson::value(entry.second.shouldTrack));
        picojson::insert(state, "is_middle", picojson::value(entry.second.isMiddle));
        picojson::insert(state, "angle", picojson::value(static_cast<double>(entry.second.angle)));
        picojson::insert(object, std::string(lyr::String::number(static_cast<int>(entry.first), 10)), state);
    }
    return object;
}

// Fills a separate map and replaces the states at the end. A missing value keeps the present
// states, whereas one that is not an object empties them.
void OculMorth::deserializeEyesToStates(const picojson::value* value, EyeBehaviourStates& states)
{
    if (value == nullptr) {
        return;
    }
    EyeBehaviourStates read;
    read.setDefaultValue(EyeBehaviourState{false, 0.0f, false});
    if (value->is<picojson::object>()) {
        for (const auto& entry : value->get<picojson::object>()) {
            // A key that is not one of the five eyes is skipped, so an edited save cannot bring in
            // a state without sprites.
            const int index = lyr::String::toInt(lyr::String(entry.first));
            bool isEye = false;
            for (EyeStateIndex eye : FiveEyes) {
                isEye = isEye || index == static_cast<int>(eye);
            }
            if (!isEye || !entry.second.is<picojson::object>()) {
                continue;
            }
            const picojson::value* angle = picojson::get_property(entry.second, "angle");
            double a = angle && angle->is<double>() ? angle->get<double>() : 0.0;
            // Past the float range the angle means nothing: looking ahead.
            if (!(std::fabs(a) <= static_cast<double>(std::numeric_limits<float>::max()))) {
                // Not-a-number ends up here as well, since it fails the negated comparison.
                a = 0.0;
            }
            EyeBehaviourState state;
            state.angle = static_cast<float>(a);
            state.isMiddle = picojson::get_property_or_default<bool>(entry.second, "is_middle", false);
            state.shouldTrack = picojson::get_property_or_default<bool>(entry.second, "should_track", false);
            read.insert(static_cast<EyeStateIndex>(index), state);
        }
    }
    states = read;
}

// Writes what deserialize needs to go on in the middle of an action: the life, the masks, the
// delay, the background and both running actions with their own data.
picojson::value OculMorth::serialize() const
{
    picojson::value object{picojson::object()};
    serializeLifeStats(object);
    picojson::array times;
    Game* game = this->game();
    lyr::animations::Animations* animations = game && game->renderer() ? game->renderer()->animations() : nullptr;
    if (m_statics) {
        for (lyr::animations::Instance* instance : m_statics->eyeInstances()) {
            // The times are matched to the instances by position, so a missing instance writes 0
            // and does not shift those after it.
            times.push_back(picojson::value(instance && animations ? instance->elapsedTime(animations) : 0.0));
        }
    }
    picojson::insert(object, "instance_times", picojson::value(times));
    picojson::insert(object, "current_state", picojson::value(static_cast<double>(m_current_state)));
    picojson::insert(object, "target_state", picojson::value(static_cast<double>(m_target_state)));
    picojson::insert(object, "is_changing_state", picojson::value(m_changing));
    picojson::insert(object, "execution_delay", picojson::value(m_execution_delay));
    picojson::insert(object, "action_index", picojson::value(static_cast<double>(m_action_index)));
    picojson::insert(object, "damage_taken_between_actions", picojson::value(static_cast<double>(m_damage_between)));
    const sfx::Vesk2BossBKNode* node = m_process ? m_process->vesk2BossBKNode() : nullptr;
    // Without a node the record holds what a restore would default to.
    lyr::AColor color = node ? node->color() : OpaqueWhite;
    lyr::Point2D sky = node ? node->skyMoveVector() : lyr::Point2D(1, 0);
    lyr::Point2D hieroglyphs = node ? node->hieroglyphsMoveVector() : lyr::Point2D(1, 0);
    picojson::insert(object, "background_color", lyr::db::Save<lyr::AColor>::perform(&color));
    picojson::insert(object, "sky_vector", lyr::db::Save<lyr::Point2D>::perform(&sky));
    picojson::insert(object, "hieroglyph_vector", lyr::db::Save<lyr::Point2D>::perform(&hieroglyphs));
    // No action is saved as null, which deserialize passes over because it is not an object. The
    // name is added here, since it is the key by which the action is found again.
    const auto record = [](const OculMorthAction* action) {
        if (action == nullptr) {
            return picojson::value();
        }
        picojson::value saved = action->save();
        if (!saved.is<picojson::object>()) {
            saved = picojson::value(picojson::object());
        }
        picojson::insert(saved, "name", picojson::value(std::string(action->name())));
        return saved;
    };
    picojson::insert(object, "current_action", record(m_current));
    picojson::insert(object, "intermediate_action", record(m_intermediate));
    picojson::insert(object, "behaviour_states", serializeEyesToStates(m_eye_states));
    return object;
}

// Rebuilds the boss from a save, and the order matters. Process and statics come first because the
// later steps read them, then numbers and masks, then bodies and sprites that follow from the
// masks, and last the actions, which load on top of a finished boss.
void OculMorth::deserialize(const picojson::value& value, GameplayProcess* process, const lyr::Size2D& savedScreenSize)
{
    m_process = process;
    for (auto& entry : m_actions) {
        entry.second->setProcess(m_process);
    }
    BossStatics* bossStatics = m_process ? m_process->bossStatics() : nullptr;
    m_statics = bossStatics ? bossStatics->oculMorthStatics() : nullptr;
    const picojson::value* delay = picojson::get_property(value, "execution_delay");
    // The delay comes from the save and not from the statics, so a halving at half life is kept.
    m_execution_delay = delay && delay->is<double>() ? delay->get<double>() : 0.0;
    initInvincibilityAndDamageBonusFromJSObject(Fight);
    deserializeLifeStats(value, tunedMaxLife(Fight));

    const picojson::value* times = picojson::get_property(value, "instance_times");
    if (times && times->is<picojson::array>() && m_statics) {
        const picojson::array& list = times->get<picojson::array>();
        const lyr::Vector<lyr::animations::Instance*>& instances = m_statics->eyeInstances();
        for (size_t i = 0; i < list.size() && i < instances.size(); ++i) {
            if (list[i].is<double>() && instances[i]) {
                instances[i]->setStartTime(list[i].get<double>());
            }
        }
    }

    m_current_state = picojson::get_property_or_default<unsigned int>(value, "current_state", 0u);
    m_target_state = picojson::get_property_or_default<unsigned int>(value, "target_state", 0u);
    m_action_index = picojson::get_property_or_default<unsigned int>(value, "action_index", 0u);
    m_damage_between = picojson::get_property_or_default<unsigned int>(value, "damage_taken_between_actions", 0u);
    m_changing = picojson::get_property_or_default<bool>(value, "is_changing_state", false);

    const lyr::AColor color = picojson::get_property_or_default<lyr::AColor>(value, "background_color", OpaqueWhite);
    const lyr::Point2D sky = picojson::get_property_or_default<lyr::Point2D>(value, "sky_vector", lyr::Point2D(1, 0));
    const lyr::Point2D hieroglyphs =
        picojson::get_property_or_default<lyr::Point2D>(value, "hieroglyph_vector", lyr::Point2D(1, 0));
    if (sfx::Vesk2BossBKNode* node = m_process ? m_process->vesk2BossBKNode() : nullptr) {
        node->setColorImmediately(color);
        node->setSkyMoveVector(sky);
        node->setHieroglyphsMoveVector(hieroglyphs);
    }

    // Keeps the six bits of the main body and the eyes; an edited value of 127 becomes 63.
    m_current_state &= 63u;
    m_target_state &= 63u;
    initBodies();
    restoreSpriteVisibilityFromStates();
    if (m_invincible) {
        // The blink's phase at the saved moment.
        toggleActiveSpritesVisibility(
            visibleInBlink(m_elapsed_invincibility, m_invincibility_time, m_invincibility_transitions));
    }

    deserializeEyesToStates(picojson::get_property(value, "behaviour_states"), m_eye_states);
    // Needs the behaviour states just read, since the look depends on their angle and middle flag.
    restoreEyeLooks();

    m_current = nullptr;
    const picojson::value* current = picojson::get_property(value, "current_action");
    if (current && current->is<picojson::object>()) {
        const lyr::String name = picojson::get_property_or_default<lyr::String>(*current, "name", lyr::String());
        if (OculMorthAction* found = action(name)) {
            // Set before load for the same reason as in run: the finish callback may already clear
            // it.
            m_current = found;
            found->load(this, *current, savedScreenSize, sequenceFinish());
        }
    }
    m_intermediate = nullptr;
    const picojson::value* intermediate = picojson::get_property(value, "intermediate_action");
    if (intermediate && intermediate->is<picojson::object>()) {
        const lyr::String name =
            picojson::get_property_or_default<lyr::String>(*intermediate, "name", lyr::String());
        if (OculMorthAction* found = action(name)) {
            m_intermediate = found;
            found->load(this, *intermediate, savedScreenSize, intermediateFinish());
        }
    }

    if (m_invincible) {
        // Runs on from the battle start (start).
        m_invincibility_timer.start();
        m_invincibility_timer.pause();
    }
}

// Gives each eye with a stored state the still look that fits it, as the frames themselves are not
// saved.
void OculMorth::restoreEyeLooks() const
{
    if (m_statics == nullptr || m_statics->eyes().size() < 5 || m_statics->eyeUnderlays().size() < 5) {
        return;
    }
    for (unsigned int s = 0; s < FiveEyes.size(); ++s) {
        const auto found = m_eye_states.find(FiveEyes[s]);
        if (found == m_eye_states.end()) {
            continue;
        }
        bool flip = false;
        const EyeStateOptions* options = nullptr;
        if (found->second.isMiddle) {
            options = &m_statics->middleStateOptions();
        } else {
            // When no look fits the stored angle, the middle one is used, so the eye still gets a
            // frame.
            options = m_statics->nonMiddleStateOptions(found->second.angle, flip);
            if (options == nullptr) {
                options = &m_statics->middleStateOptions();
            }
        }
        // The last appearing frames, flipped as the look needs; colour and visibility stay.
        updateEye(s, options, flip, false, nullptr);
    }
}

// Lets go of what belongs to the level while the boss object itself lives on. Without statics and
// actions, later calls to process or pause find nothing of the level to touch.
void OculMorth::releaseSprites(Game* game)
{
    deleteActions();
    // Forgotten, not removed: a task still waiting in the pipeline does nothing when it fires.
    forgetScheduledSteps(m_delayed_tasks);
    // Kept in a local, because the member is cleared below while the eye-sync process still has to
    // leave the pipeline.
    OculMorthStatics* statics = m_statics;
    GameplayProcess* process = game ? game->gameplayProcess() : nullptr;
    if (statics == nullptr && process && process->bossStatics()) {
        // A boss never initialised still takes the level's eye-sync process with it.
        statics = process->bossStatics()->oculMorthStatics();
    }
    // The gameplay process resets the statics with their animations right after: the boss, listed until the next
    // level is built, forgets them.
    m_statics = nullptr;
    m_main_current = nullptr;
    m_underlay_current = nullptr;
    m_main_transitional = nullptr;
    m_underlay_transitional = nullptr;
    if (game == nullptr) {
        return;
    }
    if (statics) {
        statics->removeSyncEyesProcess(game->renderer());
    }
    // The script side is cleared once the boss has dropped its own pointers.
    game->evalInContext("game.OculMorthBossFightManager.clear();");
    if (process) {
        process->resetVesk2BossBKNode();
    }
}

} // namespace game::bosses
