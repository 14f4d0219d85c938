/*
 * Binds the player to a level's sprite and looks after its movement step, animations, sounds,
 * collision bodies and repel field. levelStarted() points the sprite link at the level's database
 * and calls init(), which resets the state, swaps the per-frame step in the renderer pipeline and
 * starts the standing animation. From then on the pipeline calls tryMove() through that step,
 * while pause() and resume() act together on state, animations, tasks and footsteps. Boxes, body
 * sizes and wall edges live in one settings object shared by all players.
 */
#include "game/player/player.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "core/color.h"
#include "db/dbdatabase.h"
#include "gl/primitiverenderer.h"
#include "jsglue/compiledfunction.h"
#include "os/irrklang/irrklang.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::player
{

namespace
{

// The boxes and body sizes change through the setters below and survive a change of level; the
// wall edges are worked out again by each init().
struct ClassSettings
{
    double wall_left = -5.0;
    double wall_right = 805.0;
    double gohei_radius = 47.0;
    double gohei_offset = 47.0;
    double hurt_radius = 47.0;
    double hurt_offset = 20.0;
    lyr::Rect2D idle_offset;
    lyr::Rect2D turn_offset;
    lyr::Rect2D moving_offset;
    lyr::Rect2D gameplay_offset;
};

// The object is built at the first call, so the setters may run before any player exists.
ClassSettings& classSettings()
{
    static ClassSettings settings;
    return settings;
}

// How far the wall collide area may pass the window's left and right edges.
constexpr double WallMargin = 5.0;

// Hides rounding leftovers in a velocity: 0.0000005 counts as standing still, 0.00001 as moving.
bool isZero(double value)
{
    return std::fabs(value) < 1e-6;
}

/// Smallest and largest x and y of a rectangle's four points.
struct Extent
{
    double left;
    double right;
    double bottom;
    double top;
};

// Compares all four corners, so the result does not depend on their order or on a rotation of the
// rectangle.
Extent extentOf(const lyr::Rect2D& rect)
{
    Extent e{rect[0].x(), rect[0].x(), rect[0].y(), rect[0].y()};
    for (int i = 1; i < 4; ++i) {
        e.left = std::min(e.left, rect[i].x());
        e.right = std::max(e.right, rect[i].x());
        e.bottom = std::min(e.bottom, rect[i].y());
        e.top = std::max(e.top, rect[i].y());
    }
    return e;
}

} // namespace

/// The per-frame step the player puts into the renderer pipeline. The pipeline owns it; either side tells the other
/// when it goes.
class Player::MovementStep : public lyr::pipeline::AbstractProcess
{
public:
    explicit MovementStep(Player* player) : m_player(player) {}
    // Reached with a player still set when the pipeline deletes the step by itself; the player
    // then forgets its pointer and will not try to remove the step again.
    ~MovementStep() override
    {
        if (m_player) {
            m_player->m_movement_step = nullptr;
        }
    }
    void detach() { m_player = nullptr; }
    void _process() override
    {
        if (m_player) {
            m_player->tryMove();
        }
    }

private:
    // Null after detach(), which turns both _process() and the destructor into no-ops towards the
    // player.
    Player* m_player;
};

// The link gets its table and name here but no database; levelStarted() supplies that, or init()
// sets the sprite directly.
Player::Player()
    : m_state(std::make_unique<PlayerState>()), m_animations(std::make_unique<PlayerAnimations>()),
      m_omamories(std::make_unique<OmamoriSpriteStack>())
{
    m_sprite_link.setTableName("scenenodes");
    m_sprite_link.setName("Tavri");
}

Player::~Player()
{
    // The game's teardown leaves the player's step and tasks to the player: they would call into it. Tasks the list
    // forgot stay in their pipeline and find the player gone.
    *m_alive = false;
    removeStepFromPipeline();
    dropListedTasks();
    // The player owns its callbacks, both those still registered per level and the retired ones,
    // so both collections are deleted.
    for (PositionCallback* callback : m_retired_callbacks) {
        delete callback;
    }
    for (auto& [level, callbacks] : m_position_callbacks) {
        for (const lyr::Pair<double, PositionCallback*>& callback : callbacks) {
            delete callback.second;
        }
    }
}

void Player::setSpriteName(const lyr::String& name)
{
    m_sprite_link.setName(name);
}

// Either body may be null: bodyCenter() then falls back on the sprite, and the debug overlay
// leaves out that circle.
void Player::setBodies(lyr::p2d::Body* gohei, lyr::p2d::Body* hurt)
{
    m_gohei_body.reset(gohei);
    m_hurt_body.reset(hurt);
}

lyr::Sprite2D* Player::sprite() const
{
    return m_sprite_link.value();
}

lyr::pipeline::Step* Player::movementStep() const
{
    return m_movement_step;
}

// Null without a game, which is why callers test the result before using it.
lyr::animations::Animations* Player::animationsProcess() const
{
    return m_game != nullptr ? m_game->renderer()->animations() : nullptr;
}

void Player::initAnimations()
{
    if (m_game) {
        m_animations->init(m_game->renderer());
    }
}

void Player::levelStarted(const lyr::String& databaseName)
{
    if (!m_game) {
        return;
    }
    lyr::db::Database* database = m_game->renderer()->database(databaseName);
    if (database == nullptr) {
        return;
    }
    // Drops the sprite of the previous level, so that the link has to resolve its name in the new
    // database.
    m_sprite_link.setObject(nullptr);
    m_sprite_link.setDatabase(database);
    m_sprite_link.setTableName("scenenodes");
    // The name is carried over, so one chosen through setSpriteName() stays in force from level to
    // level.
    m_sprite_link.setName(m_sprite_link.name());
    init(sprite(), m_story_mode);
}

void Player::init(lyr::Sprite2D* sprite, bool storyLook)
{
    if (!m_game) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    // A window 800 wide gives the edges -5 and 805, the same as the defaults.
    classSettings().wall_left = -WallMargin;
    classSettings().wall_right = renderer->settings()->width() + WallMargin;

    m_height_way = nullptr;
    m_state->reset(m_game);
    m_footsteps = false;
    m_shot_warning_logged = false;
    m_omamories->init(renderer);
    m_velocity = lyr::Point2D();
    // Forgotten, not stopped: a sound of the previous screen plays on.
    m_player_sound = nullptr;

    // The old step has to go before a new one is inserted, or tryMove() would run twice a frame.
    removeStepFromPipeline();

    m_sprite_link.setObject(sprite);
    m_animations->reset(renderer, sprite, storyLook);

    m_movement_step = new MovementStep(this);
    m_movement_step->setSource(lyr::pipeline::SS_User);
    // Remembered because removeStepFromPipeline() must take the step out of the very pipeline it
    // was put into.
    m_movement_pipeline = renderer->pipeline();
    m_movement_pipeline->insertStep(lyr::pipeline::PIT_End, m_movement_step);

    if (lyr::Sprite2D* bound = this->sprite()) {
        if (m_story_mode) {
            bound->set("tavri_main/tavri_idle1");
        }
        playAnimation(m_animations->standing);
    }
    // Forgotten: a task of the previous binding runs on, no longer paused with the player.
    m_tasks.clear();
}

void Player::removeStepFromPipeline()
{
    if (!m_movement_step) {
        return;
    }
    // Alive means still owned by the pipeline it went into; a running pass defers the removal.
    MovementStep* step = m_movement_step;
    // The player and the step forget each other before the removal. If the pipeline deletes the
    // step later, init() may already have stored a new one, and the old step's destructor would
    // otherwise set that pointer to null.
    m_movement_step = nullptr;
    step->detach();
    m_movement_pipeline->removeFromPipeline(step, true);
    m_movement_pipeline = nullptr;
}

void Player::runFields(lyr::Renderer* renderer, lyr::Scene* scene)
{
    if (renderer == nullptr || scene == nullptr) {
        return;
    }
    lyr::Sprite2D* field = m_animations->field_sprite.get();
    // The field joins the scene hidden even when the player does not have it, so
    // toggleHasRepelBallField() has no need to add a node and can just switch its visibility.
    field->setVisible(false);
    scene->addNode(field);
    if (lyr::Sprite2D* bound = sprite()) {
        field->setMiddle(bound->middle());
    }
    if (m_game && m_game->gameplayProcess()->getPlayerStatus()->has_repel_field) {
        field->setVisible(true);
        if (lyr::animations::Animations* animations = renderer->animations()) {
            animations->add(m_animations->field_instance.get());
        }
    }
}

lyr::Point2D Player::bodyCenter() const
{
    if (m_hurt_body) {
        return m_hurt_body->position();
    }
    // A level built without the player's options has no bodies.
    const lyr::Sprite2D* bound = sprite();
    return bound != nullptr ? bound->middle() : lyr::Point2D();
}

bool Player::isMoving() const
{
    return !isZero(m_velocity.x()) || !isZero(m_velocity.y());
}

bool Player::isMovingOnlyHorizontally() const
{
    // Any vertical part rules this out: a velocity of (-3, 2) is moving, but isMovingLeft() is
    // false for it.
    return !isZero(m_velocity.x()) && isZero(m_velocity.y());
}

bool Player::isMovingLeft() const
{
    return isMovingOnlyHorizontally() && m_velocity.x() < 0.0;
}

bool Player::isMovingRight() const
{
    return isMovingOnlyHorizontally() && m_velocity.x() > 0.0;
}

// Places the box of the current pose inside the drawn sprite. Corner 0 of the box is the inset
// from the sprite's left and top edges, and its extent gives the size. With a sprite from x 100 to
// 200 and y 300 to 400, and a box from (10, 5) to (50, 85) whose corner 0 is (10, 5), the area
// runs from x 110 to 150 and y 315 to 395.
lyr::Rect2D Player::getWallCollideArea(bool useMovingBox) const
{
    const lyr::Sprite2D* bound = sprite();
    if (bound == nullptr) {
        return lyr::Rect2D();
    }
    const ClassSettings& settings = classSettings();
    // The moving box is the starting choice; with useMovingBox it holds whatever the pose.
    const lyr::Rect2D* box = &settings.moving_offset;
    if (!useMovingBox) {
        switch (m_state->pose) {
        case PlayerState::Turning:
            box = &settings.turn_offset;
            break;
        case PlayerState::Walking:
            box = &settings.moving_offset;
            break;
        case PlayerState::Standing:
            box = m_story_mode ? &settings.idle_offset : &settings.gameplay_offset;
            break;
        }
    }
    const Extent boxExtent = extentOf(*box);
    const double width = boxExtent.right - boxExtent.left;
    const double height = boxExtent.top - boxExtent.bottom;
    const double ox = (*box)[0].x();
    const double oy = (*box)[0].y();
    const Extent drawn = extentOf(bound->renderableArea());
    double left = drawn.left + ox;
    double right = left + width;
    // A flipped sprite is mirrored, so the inset counts from the right edge: in the example above
    // the area runs from x 150 to 190.
    if (bound->flipX()) {
        right = drawn.right - ox;
        left = right - width;
    }
    const double top = drawn.top - oy;
    const double bottom = top - height;
    lyr::Rect2D area;
    // Corner 0 is the one with the smallest x and y; the others follow around the rectangle, so
    // corner 2 lies opposite.
    area[0] = lyr::Point2D(left, bottom);
    area[1] = lyr::Point2D(right, bottom);
    area[2] = lyr::Point2D(right, top);
    area[3] = lyr::Point2D(left, top);
    return area;
}

void Player::processState()
{
}

void Player::pause()
{
    // Only footsteps are cut off here; another player sound plays on through the pause.
    if (m_footsteps && m_player_sound) {
        // The flag stays: resume starts the footsteps again.
        m_player_sound->stop();
        m_player_sound = nullptr;
    }
    m_state->pause();
    m_animations->pause();
    m_tasks.pause();
}

void Player::resume()
{
    // The loop starts from its beginning, since pause() dropped the old sound.
    if (m_footsteps) {
        startPlayingFootstepSound();
    }
    m_state->resume();
    m_animations->resume();
    m_tasks.resume();
}

void Player::startPlayingFootstepSound()
{
    stopPlayerSound();
    if (!m_game) {
        return;
    }
    m_player_sound = m_game->playSound(m_story_mode ? "sounds/footstep" : "sounds/footstep_slow", true, false);
    // Set after stopPlayerSound(), which clears the flag, and set even when no sound came back, so
    // that resume() tries again.
    m_footsteps = true;
}

// The running sound ends first, as the player holds one sound at a time. Without a game it still
// ends and nothing replaces it.
void Player::playPlayerSound(const lyr::String& name, bool looped)
{
    stopPlayerSound();
    m_footsteps = false;
    if (m_game) {
        m_player_sound = m_game->playSound(name, looped, false);
    }
}

void Player::stopPlayerSound()
{
    // Footsteps that found no sound end too: a resume must not start them for a standing player.
    m_footsteps = false;
    if (!m_player_sound) {
        return;
    }
    m_player_sound->stop();
    m_player_sound = nullptr;
}

// Makes the instance current without removing the one before it from the animations process;
// stopPlayerAnimation() does that, and has to run first because it knows just the current one.
void Player::playAnimation(lyr::animations::Instance* instance)
{
    lyr::animations::Animations* animations = animationsProcess();
    if (instance == nullptr || animations == nullptr) {
        return;
    }
    animations->add(instance);
    m_animations->current = instance;
    // An animation started during a pause has missed the pause() call, so it is halted here.
    // m_game cannot be null at this point, since animationsProcess() gave a process.
    if (m_game->isPaused()) {
        instance->pause();
    }
}

void Player::stopPlayerAnimation()
{
    lyr::animations::Instance* current = m_animations->current;
    // With no current animation the call ends here, so the marked pipeline entries and the task
    // list are left alone too.
    if (current == nullptr) {
        return;
    }
    if (lyr::animations::Animations* animations = animationsProcess()) {
        animations->remove(current);
    }
    m_animations->current = nullptr;
    if (m_game) {
        // Whatever was put into the pipeline under this mark goes together with the animation.
        m_game->renderer()->pipeline()->removeByMarkWith("tavri_turn", true);
    }
    m_tasks.clear();
}

void Player::toggleHasRepelBallField(bool on)
{
    if (!m_game) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    // The player status is the reference for whether the field is on. Returning when nothing
    // changes keeps the field animation from being added twice, and the status is updated last,
    // after sprite and animation have followed.
    if (process->getPlayerStatus()->has_repel_field == on) {
        return;
    }
    m_animations->field_sprite->setVisible(on);
    if (lyr::animations::Animations* animations = animationsProcess()) {
        if (on) {
            animations->add(m_animations->field_instance.get());
        } else {
            animations->remove(m_animations->field_instance.get());
        }
    }
    process->togglePlayerStatusHasBallRepelField(on);
}

void Player::setBallRepelFieldAnimation(const lyr::String& options, const lyr::Vector<lyr::String>& frames,
                                        double frameTime)
{
    // The sprite and the frame list are altered in place; whether the field is shown does not
    // change.
    m_animations->field_sprite->set(options);
    m_animations->field_frames->setList(frames);
    m_animations->field_frames->setTime(frameTime);
}

void Player::setPlayerBoundingBoxOffsets(const lyr::Rect2D& idle, const lyr::Rect2D& turn, const lyr::Rect2D& moving)
{
    // getWallCollideArea() reads the boxes at each call, so new ones count from the next call on.
    classSettings().idle_offset = idle;
    classSettings().turn_offset = turn;
    classSettings().moving_offset = moving;
}

void Player::setGameplayBoundingBoxOffset(const lyr::Rect2D& offset)
{
    classSettings().gameplay_offset = offset;
}

void Player::setGameplayBodyProperties(double goheiRadius, double goheiBottomOffset, double hurtRadius,
                                       double hurtBottomOffset)
{
    // The numbers are just stored; bodies already handed over through setBodies() keep their size.
    classSettings().gohei_radius = goheiRadius;
    classSettings().gohei_offset = goheiBottomOffset;
    classSettings().hurt_radius = hurtRadius;
    classSettings().hurt_offset = hurtBottomOffset;
}

lyr::Rect2D Player::idleBoundingBoxOffset()
{
    return classSettings().idle_offset;
}

lyr::Rect2D Player::turnBoundingBoxOffset()
{
    return classSettings().turn_offset;
}

lyr::Rect2D Player::moveBoundingBoxOffset()
{
    return classSettings().moving_offset;
}

lyr::Rect2D Player::gameplayIdleBoundingBoxOffset()
{
    return classSettings().gameplay_offset;
}

double Player::getGoheiCollisionBodyRadius()
{
    return classSettings().gohei_radius;
}

double Player::getGoheiCollisionBodyOffset()
{
    return classSettings().gohei_offset;
}

double Player::getHurtCollisionBodyRadius()
{
    return classSettings().hurt_radius;
}

double Player::getHurtCollisionBodyOffset()
{
    return classSettings().hurt_offset;
}

double Player::wallLeft()
{
    // Until the first init() with a game this is the default of -5, whatever the window's width.
    return classSettings().wall_left;
}

double Player::wallRight()
{
    return classSettings().wall_right;
}

void Player::tryRenderDebugPlayerOverlay()
{
    if (!m_game || sprite() == nullptr) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    // Nothing is drawn without a scene to draw into or a primitive renderer to draw with.
    if (scenes.empty() || !renderer->render()) {
        return;
    }
    // The shapes go into the last scene of the list.
    lyr::SceneBase* top = scenes.back();
    renderer->render()->rectangle(top, getWallCollideArea(false), lyr::AColor(255, 0, 0, 0));
    const auto drawCircle = [&](lyr::p2d::Body* body, const lyr::AColor& color) {
        // The cast gives null for a body without a shape or with one that is not a circle, and
        // such a body is skipped.
        const auto* circle = body ? dynamic_cast<const lyr::p2d::Circle*>(body->currentShape()) : nullptr;
        if (circle) {
            renderer->render()->circle(top, circle->center(), circle->radius(), color, 8);
        }
    };
    drawCircle(m_hurt_body.get(), lyr::AColor(255, 192, 192, 0));
    drawCircle(m_gohei_body.get(), lyr::AColor(255, 255, 0, 0));
}

} // namespace game::player
