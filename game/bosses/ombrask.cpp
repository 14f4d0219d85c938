/*
 * Runs a boss with three forms (0 ball, 1 female, 2 male) as a chain of move, attack and transform
 * actions. Setup builds the underlay, one body per form and the named actions, then sorts the
 * actions into tables by phase and form. performNextAction waits out a delay, performNextActionNow
 * picks an action that the last two action types allow, and run starts it with a callback that
 * continues the chain; a fixed opening counted in m_opening comes first. Hits end in takeDamage,
 * which starts invincibility or ends the fight. m_process must be set before init, which hands it
 * to the actions.
 */
#include "game/bosses/ombrask.h"

#include "game/ball.h"
#include "game/bosses/bosslist.h"
#include "game/bosses/bosssprites.h"
#include "game/bosses/ombraskballattackaction.h"
#include "game/bosses/ombraskballbulletattack.h"
#include "game/bosses/ombraskfemaleattackcrossed.h"
#include "game/bosses/ombraskfemaleattackhoming.h"
#include "game/bosses/ombraskfemaleattacklaser.h"
#include "game/bosses/ombraskmaleattackcircled.h"
#include "game/bosses/ombraskmaleattackfield.h"
#include "game/bosses/ombraskmoveaction.h"
#include "game/bosses/ombrasktransformaction.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"

#include "core/color.h"
#include "db/jsonreaders.h"
#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace game::bosses
{

namespace
{

const char* const OmbraskLogSource = "game/bosses/ombrask.cpp";
// Script object that holds the fight's tuning; fightKey puts it in front of a variable's name.
const char* const Fight = "game.OmbraskBossFight";
const char* const ActionMark = "ombrask_action";
const char* const DelayedActionMark = "ombrask_delayed_action";

// These lists hold what each form may choose from. The names must match those given in
// createActions, since a name without an action is left out of the tables without a message. The
// first phase has a list for the ball form alone.
const char* const PhaseOneBall[] = {"b_move", "b_attack", "b_attack_bullet"};
const char* const PhaseTwoBall[] = {"transform_b_to_f", "transform_b_to_m", "b_move", "b_attack", "b_attack_bullet"};
const char* const PhaseTwoFemale[] = {"transform_f_to_b", "transform_f_to_m", "f_move",
                                      "f_attack_laser",   "f_attack_homing",  "f_attack_crossed"};
const char* const PhaseTwoMale[] = {"transform_m_to_b", "transform_m_to_f", "m_move", "m_attack_field",
                                    "m_attack_circled"};

// Builds a full script path: "ballBodyRadius" becomes "game.OmbraskBossFight.ballBodyRadius".
lyr::String fightKey(const char* key)
{
    return lyr::String(Fight) + "." + key;
}

/// The underlay sprite variable of a form; empty for a form past 2.
lyr::String underlayVariable(unsigned int form)
{
    switch (form) {
    case 0:
        return fightKey("ballFormSpriteUnderlay");
    case 1:
        return fightKey("femaleFormSpriteUnderlay");
    case 2:
        return fightKey("maleFormSpriteUnderlay");
    default:
        return lyr::String();
    }
}

// Unlike underlayVariable, a form past 1 falls to the male sprite here, so the result is never
// empty.
lyr::String formSpriteVariable(unsigned int form)
{
    switch (form) {
    case 0:
        return fightKey("ballFormSprite");
    case 1:
        return fightKey("femaleFormSprite");
    default:
        return fightKey("maleFormSprite");
    }
}

// Reads a saved number into the range 0 to 2, so that it can be cast to a form, an opening stage
// or an action type: a missing key gives 0 and a saved 7 gives 2.
unsigned int savedUpToTwo(const picojson::value& object, const char* key)
{
    return std::min(picojson::get_property_or_default<unsigned int>(object, key, 0u), 2u);
}

// Gives back the boss's reference and nulls the caller's pointer through the reference parameter,
// so a second release of the same field does nothing.
void releaseSprite(lyr::Sprite2D*& sprite)
{
    if (sprite) {
        sprite->delRef();
        sprite = nullptr;
    }
}

void releaseBody(lyr::p2d::Body*& body)
{
    if (body) {
        body->delRef();
        body = nullptr;
    }
}

} // namespace

// Fills the rules for which types may follow the last two. The key is the older type times 3 plus
// the newer one, so nine entries cover the pairs of values 0 to 2. Types 2 and then 1 give 2 * 3 +
// 1 = 7, which allows an attack or a transform. Changing the numeric values of the action types
// would change what these rows mean.
Ombrask::Ombrask()
{
    m_state_table.insert(0, {OAT_Move, OAT_Attack});
    m_state_table.insert(1, {OAT_Attack});
    m_state_table.insert(2, {OAT_Transform, OAT_Move, OAT_Attack});
    m_state_table.insert(3, {OAT_Attack});
    m_state_table.insert(4, {OAT_Attack});
    m_state_table.insert(5, {OAT_Transform, OAT_Move, OAT_Attack});
    m_state_table.insert(6, {OAT_Move, OAT_Attack});
    m_state_table.insert(7, {OAT_Attack, OAT_Transform});
    m_state_table.insert(8, {OAT_Transform, OAT_Move});
}

Ombrask::~Ombrask()
{
    // The waiting tasks go first because they capture this; the actions and sprites they would use
    // are freed right after.
    dropScheduledTasks();
    deleteActions();
    releaseSpritesAndBodies();
}

const lyr::String& Ombrask::globalName()
{
    static const lyr::String name("Ombrask");
    return name;
}

// Sets up a new fight from the first sprite in the list; the others are not used here. With an
// empty list or a null first sprite it logs and leaves the boss as it was.
void Ombrask::init(const lyr::Vector<lyr::Sprite2D*>& sprites)
{
    if (sprites.empty() || sprites.front() == nullptr) {
        lyr::log::Log::ref()->critical("Ombrask needs a main sprite", OmbraskLogSource, __LINE__);
        return;
    }
    readBossTuning(game(), fightKey("bossExecutionDelay"), m_execution_delay);
    // The form has to be set before the sprite is taken, because the underlay is looked up by
    // form. It is the female form since the opening starts with the transform from female to ball.
    m_form = 1;
    m_invincible = false;
    m_elapsed_invincibility = 0.0;
    // Both remembered types start as a transform, so the first free choice already has a valid
    // pair to look up.
    m_last_first = OAT_Transform;
    m_last_second = OAT_Transform;
    m_opening = 0;
    init(sprites.front());
    // The opening finds its transform by name, so it can start only after the call above has made
    // the actions.
    beginOpening();
}

// Shared by a new fight and a restored one: it leaves the form, the opening stage and the last
// action types alone, and starts no action. What an earlier call held is released first, so it can
// run again on the same boss.
void Ombrask::init(lyr::Sprite2D* mainSprite)
{
    dropScheduledTasks();
    releaseSpritesAndBodies();
    if (mainSprite == nullptr) {
        lyr::log::Log::ref()->critical("Ombrask needs a main sprite", OmbraskLogSource, __LINE__);
        return;
    }
    Game* game = this->game();
    m_main_sprite = mainSprite;
    m_main_sprite->addRef();
    lyr::Scene* scene = m_main_sprite->scene();
    if (scene == nullptr) {
        // A level's sprite that no drawn scene holds joins the ball's scene.
        const ::game::Ball* ball = m_process ? m_process->ball() : nullptr;
        scene = ball && ball->sprite() ? ball->sprite()->scene() : nullptr;
        if (scene) {
            scene->addNode(m_main_sprite);
        }
    }

    const lyr::String variable = underlayVariable(m_form);
    const Game::SpriteOptionsAndTexture underlay =
        game ? game->fetchSpriteOptionsFromVariable(variable) : Game::SpriteOptionsAndTexture();
    // The bodies are made in this branch too, so without underlay options or a texture the boss
    // has no body, currentBody gives null and onBossHit turns down each hit.
    if (underlay.first != nullptr && underlay.second != nullptr) {
        m_underlay_sprite = new lyr::Sprite2D();
        m_underlay_sprite->addRef();
        // Named in the main sprite's tree too: a restored level's scene gets its renderer after this, and the
        // picture is then found again by name (by pointer alone it was lost and the glow drew as a white square).
        m_underlay_sprite->setTreeName(game ? game->renderer() : nullptr, m_main_sprite->treeName());
        m_underlay_sprite->setTexureName(underlay.first->Texture);
        m_underlay_sprite->setTexture(underlay.second);
        m_underlay_sprite->setTextureCoordinates(underlay.first->TextureRectangle);
        m_underlay_sprite->setArea(underlay.first->Rectangle);
        m_underlay_sprite->setAngle(0);
        m_underlay_sprite->moveTo(m_main_sprite->middle());
        // Kept hidden while it is added and moved to its layer, then shown again below.
        m_underlay_sprite->setVisible(false);
        if (scene) {
            // Queued while the scene walks its nodes; the swaps then find nothing to swap.
            scene->addNode(m_underlay_sprite);
            // The three swaps put the glow under the boss and the boss under the ball's overlay.
            // With the main sprite on layer 1, the ball on 2, the overlay on 3 and the new
            // underlay on 4, they end as ball 1, underlay 2, main sprite 3, overlay 4. Their order
            // matters, since each one works on the result of the one before.
            scene->swapLayers(m_main_sprite, m_underlay_sprite);
            const ::game::Ball* ball = m_process ? m_process->ball() : nullptr;
            if (ball && ball->sprite()) {
                scene->swapLayers(ball->sprite(), m_underlay_sprite);
            }
            if (ball && ball->overlaySprite()) {
                scene->swapLayers(ball->overlaySprite(), m_main_sprite);
            }
        }
        m_underlay_sprite->setVisible(true);

        lyr::Point2D offset;
        double radius = 0.0;
        lyr::Rect2D femaleRect;
        lyr::Rect2D maleRect;
        readBossTuning(game, fightKey("ballBodyOffset"), offset);
        readBossTuning(game, fightKey("ballBodyRadius"), radius);
        readBossTuning(game, fightKey("femaleBodyRect"), femaleRect);
        readBossTuning(game, fightKey("maleBodyRect"), maleRect);
        const lyr::Point2D middle = m_main_sprite->middle();
        // Makes a body of infinite weight and takes a reference to it, which releaseBody gives
        // back.
        const auto makeBody = [](lyr::p2d::CollisionShape* shape, const lyr::Point2D& at) {
            auto* body = new lyr::p2d::Body();
            body->addRef();
            body->setShape(shape);
            body->setWeight(lyr::p2d::Weight::infinite());
            body->setCurrentPosition(at);
            return body;
        };
        // The ball's circle sits at a tuned offset from the sprite's middle, while the two
        // rectangles are placed at the middle itself and carry their own extents.
        m_ball_body = makeBody(new lyr::p2d::Circle(lyr::Point2D(0, 0), radius), middle + offset);
        m_female_body = makeBody(new lyr::p2d::Rectangle(femaleRect), middle);
        m_male_body = makeBody(new lyr::p2d::Rectangle(maleRect), middle);
        if (m_process) {
            for (lyr::p2d::Body* body : {m_ball_body, m_male_body, m_female_body}) {
                if (lyr::p2d::World* world = m_process->world()) {
                    world->addBodyToGroup("boss", body);
                }
            }
            // All three bodies are registered for the whole fight, whatever the form; onBossHit
            // then filters out those of the other forms.
            for (lyr::p2d::Body* body : {m_ball_body, m_male_body, m_female_body}) {
                m_process->bossList()->registerBodyToBoss(body, this);
            }
        }
    } else {
        const lyr::Maybe<lyr::String> name = game ? game->evalAndGet<lyr::String>(variable) : lyr::Maybe<lyr::String>();
        lyr::log::Log::ref()->critical(
            fmt::format("Ombrask: no underlay options {0}", std::string(name.exists() ? name.value() : variable)),
            OmbraskLogSource, __LINE__);
    }

    initInvincibilityAndDamageBonusFromJSObject(Fight);
    // The old actions are deleted before new ones are made, and the tables are filled last because
    // they look the actions up by name. m_current is cleared first so that it never points to a
    // deleted action.
    m_current = nullptr;
    deleteActions();
    createActions();
    fillActionTables();
    // A forced action asked for before this setup is dropped.
    m_forced = lyr::Maybe<lyr::String>();
}

// Makes the actions for all forms and hands them to addAction, which owns them from then on. They
// are made again on each setup, so they get the process and tuning values of that moment.
void Ombrask::createActions()
{
    struct Transform
    {
        const char* name;
        // The form the transform ends in, not the one it starts from: "transform_f_to_b" has 0.
        // Its sprite and underlay variables are derived from the same number.
        unsigned int form;
        const char* main;
        const char* underlay;
    };
    const Transform transforms[] = {
        {"transform_b_to_f", 1, "ombrask/b_to_f", "ombrask/b_to_f_underlay"},
        {"transform_f_to_b", 0, "ombrask/f_to_b", "ombrask/f_to_b_underlay"},
        {"transform_b_to_m", 2, "ombrask/b_to_m", "ombrask/b_to_m_underlay"},
        {"transform_m_to_b", 0, "ombrask/m_to_b", "ombrask/m_to_b_underlay"},
        {"transform_m_to_f", 1, "ombrask/m_to_f", "ombrask/m_to_f_underlay"},
        {"transform_f_to_m", 2, "ombrask/f_to_m", "ombrask/f_to_m_underlay"},
    };
    for (const Transform& t : transforms) {
        auto* action = new OmbraskTransformAction();
        action->init(m_process, t.name, formSpriteVariable(t.form), underlayVariable(t.form), t.main, t.underlay,
                     t.form);
        addAction(action);
    }

    lyr::Rect2D bounds;
    double speed = 0.0;
    double radius = 0.0;
    Game* game = this->game();
    readBossTuning(game, fightKey("movementBounds"), bounds);
    readBossTuning(game, fightKey("maxBossMovementSpeed"), speed);
    readBossTuning(game, fightKey("minBossMovementRadius"), radius);
    const struct
    {
        const char* name;
        unsigned int form;
    } moves[] = {{"b_move", 0}, {"f_move", 1}, {"m_move", 2}};
    // The three moves share bounds, speed and smallest radius; they differ in name, form and
    // pictures.
    for (const auto& m : moves) {
        auto* action = new OmbraskMoveAction();
        action->init(m_process, m.name, formSpriteVariable(m.form), underlayVariable(m.form), m.form, bounds, speed,
                     radius);
        addAction(action);
    }

    double attackRadius = 0.0;
    double topOffset = 0.0;
    readBossTuning(game, fightKey("minBossAttackRadius"), attackRadius);
    readBossTuning(game, fightKey("playerTopOffset"), topOffset);
    // The ball's charge reuses the speed and bounds read for the moves, so tuning those changes
    // this attack as well; its smallest radius is its own.
    auto* charge = new OmbraskBallAttackAction();
    charge->init(m_process, speed, attackRadius, topOffset, bounds);
    addAction(charge);

    double delay = 0.0;
    double bulletSpeed = 0.0;
    lyr::String type;
    unsigned int waves = 0;
    double waveDelay = 0.0;
    double bulletRadius = 0.0;
    double angleOffset = 0.0;
    // The dot is part of the prefix, so adding "delay" gives
    // "game.OmbraskBossFight.ballBulletAttack.delay".
    const lyr::String sweep = fightKey("ballBulletAttack.");
    readBossTuning(game, sweep + "delay", delay);
    readBossTuning(game, sweep + "speed", bulletSpeed);
    readBossTuning(game, sweep + "type", type);
    readBossTuning(game, sweep + "waveCount", waves);
    readBossTuning(game, sweep + "waveDelay", waveDelay);
    readBossTuning(game, sweep + "radius", bulletRadius);
    readBossTuning(game, sweep + "angleOffset", angleOffset);
    auto* bullets = new OmbraskBallBulletAttack();
    bullets->init(m_process, delay, bulletSpeed, type, waves, waveDelay, bulletRadius, angleOffset);
    addAction(bullets);
    createFormAttacks();
}

// Makes the three female and two male attacks. A fresh Tuning is used for each, so a value read
// for one attack cannot carry over into the next.
void Ombrask::createFormAttacks()
{
    // Each group's values in the order of its attack's init.
    struct Tuning
    {
        double delay = 0.0;
        double speed = 0.0;
        // Used in place of speed by the homing attack, whose script value is a point and not a
        // number.
        lyr::Point2D speedPoint;
        lyr::String type;
        unsigned int waveCount = 0;
        double waveDelay = 0.0;
        double spread = 0.0;
        double radius = 0.0;
        double angleOffset = 0.0;
        unsigned int count = 0;
        lyr::Point2D offset;
        lyr::Rect2D borders;
        double timeLimit = 0.0;
        double multiplier = 0.0;
        // On unless the script says otherwise; the two male attacks are the ones that read it.
        bool hasBulletSound = true;
    };
    Game* game = this->game();
    // The type of the field passed in decides what type is read from the script, so the field must
    // match the script's value.
    const auto read = [game](const char* group, const char* key, auto& field) {
        readBossTuning(game, fightKey(group) + "." + key, field);
    };
    // Counts of bullets fired at once, at most ten times what the fight's script gives.
    const auto readCount = [game](const char* group, const char* key, unsigned int& field, unsigned int bound) {
        readBossTuningCount(game, fightKey(group) + "." + key, field, bound);
    };

    Tuning laser;
    read("femaleLaserAttack", "delay", laser.delay);
    read("femaleLaserAttack", "speed", laser.speed);
    read("femaleLaserAttack", "type", laser.type);
    read("femaleLaserAttack", "spreadAngle", laser.spread);
    readCount("femaleLaserAttack", "laserCount", laser.count, 70);
    read("femaleLaserAttack", "offset", laser.offset);
    auto* laserAttack = new OmbraskFemaleAttackLaser();
    laserAttack->init(m_process, laser.delay, laser.speed, laser.type, laser.spread, laser.count, laser.offset);
    addAction(laserAttack);

    Tuning homing;
    read("femaleHomingAttack", "delay", homing.delay);
    read("femaleHomingAttack", "speed", homing.speedPoint);
    read("femaleHomingAttack", "type", homing.type);
    read("femaleHomingAttack", "waveCount", homing.waveCount);
    read("femaleHomingAttack", "waveDelay", homing.waveDelay);
    read("femaleHomingAttack", "spread", homing.spread);
    read("femaleHomingAttack", "offset", homing.offset);
    auto* homingAttack = new OmbraskFemaleAttackHoming();
    // These init calls take long runs of plain numbers, many of the same type, so two swapped
    // arguments would still compile. Check the order against the attack's declaration when
    // changing one.
    homingAttack->init(m_process, homing.delay, homing.speedPoint, homing.type, homing.waveCount, homing.waveDelay,
                       homing.spread, homing.offset);
    addAction(homingAttack);

    Tuning crossed;
    read("femaleCrossedAttack", "delay", crossed.delay);
    read("femaleCrossedAttack", "speed", crossed.speed);
    read("femaleCrossedAttack", "type", crossed.type);
    read("femaleCrossedAttack", "waveCount", crossed.waveCount);
    read("femaleCrossedAttack", "waveDelay", crossed.waveDelay);
    read("femaleCrossedAttack", "spread", crossed.spread);
    read("femaleCrossedAttack", "offset", crossed.offset);
    read("femaleCrossedAttack", "hSpeedMultiplier", crossed.multiplier);
    auto* crossedAttack = new OmbraskFemaleAttackCrossed();
    crossedAttack->init(m_process, crossed.delay, crossed.speed, crossed.type, crossed.waveCount, crossed.waveDelay,
                        crossed.spread, crossed.offset, crossed.multiplier);
    addAction(crossedAttack);

    Tuning field;
    read("maleFieldAttack", "delay", field.delay);
    read("maleFieldAttack", "speed", field.speed);
    read("maleFieldAttack", "type", field.type);
    read("maleFieldAttack", "waveCount", field.waveCount);
    read("maleFieldAttack", "waveDelay", field.waveDelay);
    read("maleFieldAttack", "radius", field.radius);
    read("maleFieldAttack", "angleOffset", field.angleOffset);
    readCount("maleFieldAttack", "bulletCount", field.count, 60);
    read("maleFieldAttack", "offset", field.offset);
    read("maleFieldAttack", "hasBulletSound", field.hasBulletSound);
    auto* fieldAttack = new OmbraskMaleAttackField();
    fieldAttack->init(m_process, field.delay, field.speed, field.type, field.waveCount, field.waveDelay, field.radius,
                      field.angleOffset, field.count, field.offset, field.hasBulletSound);
    addAction(fieldAttack);

    Tuning circled;
    read("maleCircledAttack", "delay", circled.delay);
    read("maleCircledAttack", "speed", circled.speed);
    read("maleCircledAttack", "type", circled.type);
    read("maleCircledAttack", "waveCount", circled.waveCount);
    read("maleCircledAttack", "waveDelay", circled.waveDelay);
    read("maleCircledAttack", "radius", circled.radius);
    readCount("maleCircledAttack", "bulletCount", circled.count, 40);
    read("maleCircledAttack", "borders", circled.borders);
    read("maleCircledAttack", "timeLimit", circled.timeLimit);
    read("maleCircledAttack", "hasBulletSound", circled.hasBulletSound);
    auto* circledAttack = new OmbraskMaleAttackCircled();
    circledAttack->init(m_process, circled.delay, circled.speed, circled.type, circled.waveCount, circled.waveDelay,
                        circled.radius, circled.count, circled.borders, circled.timeLimit, circled.hasBulletSound);
    addAction(circledAttack);
}

// Takes ownership of the action and files it under its name. An older action of that name is
// deleted, and m_current is cleared if it was the one running. The phase tables may still point to
// the deleted one, so fillActionTables has to follow, as it does in init. Adding the same pointer
// twice is harmless.
void Ombrask::addAction(OmbraskAction* action)
{
    if (action == nullptr) {
        return;
    }
    const auto it = m_actions.find(action->name());
    if (it != m_actions.end() && it->second != action) {
        if (m_current == it->second) {
            m_current = nullptr;
        }
        delete it->second;
    }
    m_actions.insert(action->name(), action);
}

// Gives null for an unknown name; the map keeps ownership, so the pointer is good until the action
// is replaced or deleteActions runs.
OmbraskAction* Ombrask::action(const lyr::String& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

// Builds the lists that candidates hands out. They borrow their pointers from m_actions and have
// to be cleared or refilled whenever that map changes.
void Ombrask::fillActionTables()
{
    const auto fill = [this](lyr::Hash<int, lyr::Vector<OmbraskAction*>>& table, int form, const auto& names) {
        lyr::Vector<OmbraskAction*> list;
        for (const char* name : names) {
            if (OmbraskAction* found = action(name)) {
                list.push_back(found);
            }
        }
        table.insert(form, list);
    };
    m_phase_one.clear();
    m_phase_two.clear();
    fill(m_phase_one, 0, PhaseOneBall);
    fill(m_phase_two, 0, PhaseTwoBall);
    fill(m_phase_two, 1, PhaseTwoFemale);
    fill(m_phase_two, 2, PhaseTwoMale);
}

const lyr::Vector<OmbraskAction*>& Ombrask::candidates(int phase, unsigned int form) const
{
    // Phase 1 reads the first table and any other number reads the second.
    const lyr::Hash<int, lyr::Vector<OmbraskAction*>>& table = phase == 1 ? m_phase_one : m_phase_two;
    // A form the table lacks reads the hash's empty default.
    return table[static_cast<int>(form)];
}

// Empties the map, the tables and m_current before the first delete, so code reached from an
// action's destructor finds no action that is already gone.
void Ombrask::deleteActions()
{
    lyr::Hash<lyr::String, OmbraskAction*> actions;
    std::swap(actions, m_actions);
    m_phase_one.clear();
    m_phase_two.clear();
    m_current = nullptr;
    for (auto& entry : actions) {
        delete entry.second;
    }
}

// Gives back references and nulls the fields, but takes nothing out of the scene, the world or the
// boss list; whoever holds a reference there keeps the object alive.
void Ombrask::releaseSpritesAndBodies()
{
    releaseSprite(m_main_sprite);
    releaseSprite(m_underlay_sprite);
    releaseBody(m_ball_body);
    releaseBody(m_female_body);
    releaseBody(m_male_body);
}

// Keeps the last two types: the older one drops out and the newer one takes its place. The pair
// becomes the key into the state table.
void Ombrask::pushActionType(OmbraskActionType type)
{
    m_last_first = m_last_second;
    m_last_second = type;
}

void Ombrask::setCurrentForm(unsigned int form)
{
    // Numbers above 2 become 2, which keeps the form inside the ranges that currentBody and the
    // tables know.
    m_form = std::min(form, 2u);
}

lyr::p2d::Body* Ombrask::currentBody() const
{
    switch (m_form) {
    case 0:
        return m_ball_body;
    case 1:
        return m_female_body;
    case 2:
        return m_male_body;
    default:
        return nullptr;
    }
}

// Shifts both sprites and all three bodies by the same amount. The bodies of the other forms have
// to come along too, or after a transform the new form's body would be left at an old place.
void Ombrask::moveBy(const lyr::Point2D& delta) const
{
    if (m_main_sprite) {
        m_main_sprite->moveBy(delta);
    }
    if (m_underlay_sprite) {
        m_underlay_sprite->moveBy(delta);
    }
    for (lyr::p2d::Body* body : {m_ball_body, m_female_body, m_male_body}) {
        if (body) {
            body->setCurrentPosition(body->position() + delta);
        }
    }
}

lyr::Point2D Ombrask::target() const
{
    return m_main_sprite ? m_main_sprite->middle() : lyr::Point2D(0, 0);
}

void Ombrask::process()
{
    if (m_invincible && m_main_sprite) {
        lyr::Sprite2D* sprite = m_main_sprite;
        applyBlink([sprite](bool visible) {
            if (sprite->visible() != visible) {
                sprite->setVisible(visible);
            }
        });
    } else if (m_invincible) {
        // Without a sprite there is nothing to show or hide, but applyBlink is still called for
        // the running invincibility.
        applyBlink([](bool) {});
    }
    // Kept as the last step: the action may end in here, and its finish callback then clears or
    // replaces m_current.
    if (m_current) {
        m_current->process();
    }
}

// Stops the invincibility clock, the running action and the waiting tasks together. resume has to
// undo the same three, so a new timed part belongs in both.
void Ombrask::pause()
{
    if (m_invincible) {
        m_invincibility_timer.pause();
    }
    if (m_current) {
        m_current->pause();
    }
    m_scheduled.pause();
}

void Ombrask::resume()
{
    if (m_invincible) {
        m_invincibility_timer.resume();
    }
    if (m_current) {
        m_current->resume();
    }
    m_scheduled.resume();
}

void Ombrask::renderDebugShapes()
{
    Game* game = this->game();
    lyr::Scene* scene = m_main_sprite ? m_main_sprite->scene() : nullptr;
    lyr::PrimitiveRenderer* primitives = game && game->renderer() ? game->renderer()->render() : nullptr;
    if (scene == nullptr || primitives == nullptr) {
        return;
    }
    if (m_ball_body) {
        // A body whose shape is not of the expected kind is skipped instead of being drawn
        // wrongly.
        if (const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(m_ball_body->currentShape())) {
            primitives->circle(scene, m_ball_body->position(), circle->radius(), lyr::AColor(255, 255, 0, 0), 8);
        }
    }
    const struct
    {
        lyr::p2d::Body* body;
        lyr::AColor color;
    } rectangles[] = {{m_female_body, lyr::AColor(255, 0, 0, 0)}, {m_male_body, lyr::AColor(0, 0, 255, 0)}};
    for (const auto& entry : rectangles) {
        if (entry.body == nullptr) {
            continue;
        }
        if (const auto* rectangle = dynamic_cast<const lyr::p2d::Rectangle*>(entry.body->currentShape())) {
            primitives->rectangle(scene, rectangle->rect(), entry.color);
        }
    }
}

// Takes exactly one life whatever the amount, which counts only towards the enemy life kept by the
// process. It may destroy the boss on a fatal hit, so callers must not touch members afterwards.
void Ombrask::takeDamage(unsigned int amount)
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
    // Speeds the boss up once its life reaches a third of the maximum. The third is cut to a whole
    // number: with 10 lives it is 3, and a delay of 300 becomes 200. Since life falls by one per
    // hit, the equality holds for a single hit on the way down.
    if (m_life == static_cast<int>(static_cast<double>(m_max_life) / 3.0)) {
        m_execution_delay = m_execution_delay * 2.0 / 3.0;
    }
    // A life that was at or below 0 before the hit ends the fight too.
    if (m_life > 0) {
        m_invincible = true;
        m_elapsed_invincibility = 0.0;
        m_invincibility_timer.start();
        // A timer started during a pause would run on, so it is stopped at once; resume starts it
        // again because the invincible flag is set.
        if (game && game->isPaused()) {
            m_invincibility_timer.pause();
        }
        return;
    }
    // From here on the hit was fatal. The glow leaves the scene and the bodies leave the boss
    // list, so that list no longer leads hits on them to this boss.
    if (m_underlay_sprite && m_underlay_sprite->scene()) {
        m_underlay_sprite->scene()->removeNode(m_underlay_sprite);
    }
    if (m_process) {
        for (lyr::p2d::Body* body : {m_ball_body, m_female_body, m_male_body}) {
            if (body) {
                m_process->bossList()->unregisterBody(body);
            }
        }
    }
    // With a death script the rest is left to it: the main sprite stays in the scene and the boss
    // list is not told of the death here.
    if (hasOnDeathCallback()) {
        if (game) {
            game->evalInContext(m_on_death);
        }
        return;
    }
    if (m_main_sprite && m_main_sprite->scene()) {
        m_main_sprite->scene()->removeNode(m_main_sprite);
    }
    if (m_process) {
        // The last step: the list's release may destroy the boss.
        m_process->bossList()->notifyBossDead(m_process, this);
    }
}

// The amount is ignored: a hit costs one life. It is dropped while the boss is invincible and the
// invincibility time has not run out; once the time is over the hit counts even if the flag is
// still set.
void Ombrask::tryTakeDamage(unsigned int)
{
    if (m_invincible && totalInvincibility() < m_invincibility_time) {
        return;
    }
    takeDamage(1);
}

// Takes a hit on a body and tells whether the boss lives on. A body that does not belong to the
// current form gives false without any damage. With 2 lives left a hit returns true, with 1 it
// returns false.
bool Ombrask::onBossHit(lyr::p2d::Body* body)
{
    lyr::p2d::Body* current = currentBody();
    if (current == nullptr || body != current) {
        return false;
    }
    if (m_invincible && totalInvincibility() < m_invincibility_time) {
        return m_life > 0;
    }
    // Read before the hit: a fatal one may destroy the boss.
    const bool survives = m_life > 1;
    takeDamage(1);
    return survives;
}

// The callback captures nothing and works on the boss it is given. It clears m_current first,
// because forceExecuteAction and start read a set pointer as an action still running.
OmbraskAction::OnFinish Ombrask::scheduleNextWhenDone()
{
    return [](Ombrask* const& boss) {
        boss->m_current = nullptr;
        boss->performNextAction();
    };
}

void Ombrask::run(OmbraskAction* action, const OmbraskAction::OnFinish& onFinish)
{
    // Set before the start, since an action that finishes at once calls onFinish from inside
    // start; set afterwards, the pointer would name an action that is already over.
    m_current = action;
    action->start(this, onFinish);
}

// Chooses nothing itself: it schedules the choice after the execution delay. Without life, a game
// or a renderer the chain ends here.
void Ombrask::performNextAction()
{
    Game* game = this->game();
    if (m_life <= 0 || game == nullptr || game->renderer() == nullptr) {
        return;
    }
    // One chain of actions: a task that waits already chooses the next one.
    if (m_scheduled.count() > 0) {
        return;
    }
    scheduleStep(m_scheduled, m_execution_delay, ActionMark, [this] { performNextActionNow(); });
}

// Makes the choice when the delay is over. Life is tested again, as the boss may have been killed
// while the task waited.
void Ombrask::performNextActionNow()
{
    Game* game = this->game();
    if (m_life <= 0) {
        return;
    }
    // No action may begin during a pause, so the choice is handed back to be scheduled anew.
    if (game && game->isPaused()) {
        performNextAction();
        return;
    }
    if (m_forced.exists()) {
        const lyr::String name = m_forced.value();
        // Cleared before the action runs, so a request is used once, and one made while it runs is
        // kept for the next turn.
        m_forced = lyr::Maybe<lyr::String>();
        if (OmbraskAction* forced = action(name)) {
            run(forced, scheduleNextWhenDone());
        }
        return;
    }
    // With 10 lives the border is 5: a boss with 6 is in phase 1, and with 5 it is in phase 2.
    const int phase = m_life > m_max_life / 2 ? 1 : 2;
    const lyr::Vector<OmbraskAction*>& listed = candidates(phase, m_form);
    const int key = static_cast<int>(m_last_first) * 3 + static_cast<int>(m_last_second);
    const auto allowed = m_state_table.find(key);
    if (allowed == m_state_table.end()) {
        lyr::log::Log::ref()->critical(fmt::format("No viable action for state hash {0}", key), OmbraskLogSource, __LINE__);
        return;
    }
    // At most the sixteen actions: kept on the stack, no allocation per choice.
    OmbraskAction* kept[32];
    uint32_t count = 0;
    for (OmbraskAction* candidate : listed) {
        const lyr::Vector<OmbraskActionType>& kinds = allowed->second;
        // An action has to pass two tests: it is listed for this phase and form, and its type is
        // allowed after the last two.
        if (count < 32 && std::find(kinds.begin(), kinds.end(), candidate->type()) != kinds.end()) {
            kept[count++] = candidate;
        }
    }
    // Returns without scheduling anything, so the chain stops here and the log line is the only
    // trace of it.
    if (count == 0) {
        lyr::log::Log::ref()->critical(fmt::format("No viable action for state hash {0} in form {1}", key, m_form),
                                       OmbraskLogSource, __LINE__);
        return;
    }
    // With one candidate no random number is drawn.
    OmbraskAction* chosen = count == 1 ? kept[0] : kept[m_random.index(count)];
    run(chosen, scheduleNextWhenDone());
}

// First step of the opening: the boss turns from female to ball. When it is done the stage becomes
// 1 and the move follows directly, without the execution delay.
void Ombrask::beginOpening()
{
    OmbraskAction* transform = action("transform_f_to_b");
    if (transform == nullptr) {
        return;
    }
    run(transform, [](Ombrask* const& boss) {
        boss->m_current = nullptr;
        boss->m_opening = 1;
        boss->startOpeningMove();
    });
}

// Second step of the opening. Stage 2 marks it as over, and the free choice of actions begins
// after the usual delay.
void Ombrask::startOpeningMove()
{
    OmbraskAction* move = action("b_move");
    if (move == nullptr) {
        return;
    }
    run(move, [](Ombrask* const& boss) {
        boss->m_current = nullptr;
        boss->m_opening = 2;
        boss->performNextAction();
    });
}

// Sets the fight going, also after a restore. An action that is already set, by the opening or by
// deserialize, is carried on; otherwise the opening stage tells where to continue, so a boss saved
// at stage 1 still makes its opening move.
void Ombrask::start()
{
    if (m_invincible) {
        m_invincibility_timer.resume();
    }
    if (m_current) {
        m_current->startExecuting();
        m_scheduled.resume();
        return;
    }
    if (takeStepHeldForBattle()) {
        performNextAction();
        return;
    }
    switch (m_opening) {
    case 0:
        beginOpening();
        break;
    case 1:
        startOpeningMove();
        break;
    default:
        performNextAction();
        break;
    }
}

// Runs the named action at once if the boss is idle. If an action runs or a choice is waiting, the
// name is kept for the next choice; there is one slot, so a later request replaces an earlier one.
void Ombrask::forceExecuteAction(const lyr::String& name)
{
    if (m_current || m_scheduled.count() > 0) {
        m_forced = name;
        return;
    }
    if (OmbraskAction* forced = action(name)) {
        run(forced, scheduleNextWhenDone());
    }
}

void Ombrask::dropScheduledTasks()
{
    dropScheduledSteps(m_scheduled);
}

// Cancels what runs and starts the named action, with fn to be run after it. "transform_into_ball"
// is no action of its own but stands for the transform that leads from the current form to the
// ball. Nothing here restarts the chain afterwards, so going on is up to fn.
void Ombrask::cancelAndExecuteNow(const lyr::String& name, const std::function<void()>& fn)
{
    const bool intoBall = name == "transform_into_ball";
    // An unknown name is turned down before anything is cancelled, so the running action is not
    // disturbed.
    if (!intoBall && action(name) == nullptr) {
        return;
    }
    if (m_current) {
        OmbraskAction* cancelled = m_current;
        // Cleared before the cancel, so code reached from there already sees a boss without a
        // running action.
        m_current = nullptr;
        cancelled->cancel(this);
    }
    dropScheduledTasks();
    OmbraskAction* next = nullptr;
    if (intoBall) {
        // Already a ball: there is nothing to play, so fn runs directly inside this call and not
        // in a later step.
        if (m_form == 0) {
            if (fn) {
                fn();
            }
            return;
        }
        next = action(m_form == 1 ? "transform_f_to_b" : "transform_m_to_b");
    } else {
        next = action(name);
    }
    if (next == nullptr) {
        return;
    }
    // A copy, since fn is a reference to the caller's object, which may be gone by the time the
    // action ends.
    std::function<void()> done = fn;
    run(next, [done](Ombrask* const& boss) {
        boss->m_current = nullptr;
        // Run after the callback that ends the action has returned, in a step of its own.
        boss->runInOwnStep(DelayedActionMark, done);
    });
}

// Lets go of the sprites and actions and clears the script's side of the fight. Unlike
// releaseSpritesAndBodies it keeps the bodies, which the destructor or the next init releases.
void Ombrask::releaseSprites(Game* game)
{
    releaseSprite(m_main_sprite);
    releaseSprite(m_underlay_sprite);
    deleteActions();
    // Forgotten, not removed: a task still waiting in the pipeline does nothing when it fires.
    forgetScheduledSteps(m_scheduled);
    if (game) {
        game->evalInContext("game.OmbraskBossFightManager.clear();");
    }
}

// Writes the state that deserialize reads back under the same keys. A waiting forced action is not
// among the keys written here.
picojson::value Ombrask::serialize() const
{
    picojson::value object{picojson::object()};
    const lyr::Point2D position = m_main_sprite ? m_main_sprite->middle() : lyr::Point2D(0, 0);
    // The ball's body stands for all three; on loading its speed is given to each of them.
    const lyr::Point2D speed = m_ball_body ? m_ball_body->tangentialVelocity() : lyr::Point2D(0, 0);
    const auto point = [](const lyr::Point2D& p) {
        picojson::object o;
        o["x"] = picojson::value(p.x());
        o["y"] = picojson::value(p.y());
        return picojson::value(o);
    };
    picojson::insert(object, "position", point(position));
    picojson::insert(object, "speed", point(speed));
    picojson::insert(object, "angle", picojson::value(m_main_sprite ? m_main_sprite->angle() : 0.0));
    picojson::insert(object, "current_form", picojson::value(static_cast<double>(m_form)));
    if (m_current) {
        picojson::value saved = m_current->save();
        // The name is inserted into this value, so anything but an object is first replaced by an
        // empty one. Without the name the action could not be found again on loading.
        if (!saved.is<picojson::object>()) {
            saved = picojson::value(picojson::object());
        }
        picojson::insert(saved, "name", picojson::value(std::string(m_current->name())));
        picojson::insert(object, "current_action", saved);
    } else {
        // A null tells the loader that no action was running, since it accepts nothing but an
        // object here.
        picojson::insert(object, "current_action", picojson::value());
    }
    picojson::insert(object, "last_action_taken_first", picojson::value(static_cast<double>(m_last_first)));
    picojson::insert(object, "last_action_taken_second", picojson::value(static_cast<double>(m_last_second)));
    picojson::insert(object, "init_state", picojson::value(static_cast<double>(m_opening)));
    picojson::insert(object, "execution_delay", picojson::value(m_execution_delay));
    serializeLifeStats(object);
    return object;
}

// Rebuilds the boss from a save and leaves it waiting for start. Process and form have to be in
// place before init, and the running action can be loaded only after it, because init makes all
// the actions anew.
void Ombrask::deserialize(const picojson::value& value, GameplayProcess* process, const lyr::Size2D& savedScreenSize)
{
    m_process = process;
    deserializeLifeStats(value, tunedMaxLife(Fight));
    m_opening = static_cast<int>(savedUpToTwo(value, "init_state"));
    m_last_first = static_cast<OmbraskActionType>(savedUpToTwo(value, "last_action_taken_first"));
    m_last_second = static_cast<OmbraskActionType>(savedUpToTwo(value, "last_action_taken_second"));
    m_execution_delay = picojson::get_property_or_default<double>(value, "execution_delay", 0.0);
    Game* game = this->game();
    // The sprite comes from the script's own list, not from the save; without it the restore stops
    // here, with the life and opening values already taken over.
    const lyr::Maybe<lyr::Sprite2D*> restored =
        game ? game->evalAndGet<lyr::Sprite2D*>(fightKey("ombraskSprites[0]")) : lyr::Maybe<lyr::Sprite2D*>();
    lyr::Sprite2D* sprite = restored.exists() ? restored.value() : nullptr;
    if (sprite == nullptr) {
        lyr::log::Log::ref()->critical("Ombrask: no sprite to restore", OmbraskLogSource, __LINE__);
        return;
    }
    m_form = savedUpToTwo(value, "current_form");
    sprite->setColor(lyr::AColor(255, 255, 255, 0));
    sprite->setVisible(true);
    applySpriteOptions(sprite, game->fetchSpriteOptionsFromVariable(formSpriteVariable(m_form)));
    const lyr::Point2D saved = picojson::get_property_or_default<lyr::Point2D>(value, "position", lyr::Point2D(0, 0));
    // The saved position belongs to the screen size at the time of saving, so it is converted
    // before use.
    sprite->moveTo(rescaleSavedPosition(saved, savedScreenSize));
    const double angle = picojson::get_property_or_default<double>(value, "angle", 0.0);
    sprite->setAngle(angle);
    // The ball's scene, as a new level's boss gets: while the level is rebuilt the renderer's last scene is its
    // background, where the boss drew under everything and its glow lost its picture.
    lyr::Renderer* renderer = game->renderer();
    lyr::Scene* last = m_process && m_process->ball() && m_process->ball()->sprite()
                           ? m_process->ball()->sprite()->scene()
                           : nullptr;
    if (last == nullptr && renderer && !renderer->scenes().empty()) {
        last = dynamic_cast<lyr::Scene*>(renderer->scenes().back());
    }
    if (last) {
        sprite->setScene(last);
        // The level's own sprite is listed there already: listed twice it would draw twice.
        if (last->findLayer(sprite) < 0) {
            last->addNode(sprite);
        }
    }
    // This overload keeps the form and stage read above; the one that takes a list would reset
    // them and start the opening.
    init(sprite);
    if (m_underlay_sprite) {
        // init gives the new underlay an angle of 0, so the saved one has to be set after it.
        m_underlay_sprite->setAngle(angle);
    }
    const lyr::Point2D speed = picojson::get_property_or_default<lyr::Point2D>(value, "speed", lyr::Point2D(0, 0));
    for (lyr::p2d::Body* body : {m_ball_body, m_female_body, m_male_body}) {
        if (body) {
            body->setCurrentTangentialVelocity(speed);
        }
    }
    m_current = nullptr;
    const picojson::value* current = picojson::get_property(value, "current_action");
    if (current && current->is<picojson::object>()) {
        const lyr::String name = picojson::get_property_or_default<lyr::String>(*current, "name", lyr::String());
        if (OmbraskAction* loaded = action(name)) {
            // Set before load for the same reason as in run: a load that ends the action at once
            // clears it through the callback.
            m_current = loaded;
            loaded->load(this, *current, savedScreenSize, [](Ombrask* const& boss) {
                boss->m_current = nullptr;
                // Picks up the opening where the save left it. At stage 0 the loaded action was
                // the opening transform, so the opening move comes next; at stage 1 or 2 the free
                // choice follows.
                if (boss->m_opening == 0) {
                    boss->m_opening = 1;
                    boss->startOpeningMove();
                    return;
                }
                boss->m_opening = 2;
                boss->performNextAction();
            });
        }
    }
    if (m_invincible) {
        // Started and stopped at once, so that the remaining invincibility does not run down
        // before start resumes the timer.
        m_invincibility_timer.start();
        m_invincibility_timer.pause();
    }
}

} // namespace game::bosses
