/*
 * Runs a lightning strike as a state machine: a spark, a flight, an impact, then done. The end of
 * the spark's animation calls launch(), which picks the target cards; process() moves the
 * lightnings and deals the damage when the flight time is up, and the end of each burst calls
 * land(), the last one finishing the strike. Target name i, sprite i, main instance i and finish
 * instance i belong together, and an empty name marks a slot that is out of play. init() or
 * deserialize() sets the state and start() enters it, so a restored strike can go on from the
 * middle of its flight. The strike holds a reference to each sprite and instance it creates.
 */
#include "game/tasks/lightningstrike.h"

#include "game/cards/card.h"
#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/savedresolution.h"
#include "game/tasks/tasklist.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <cmath>

namespace game::tasks
{

namespace
{

// Half a turn in radians, added to the flight direction when a lightning is turned towards its
// card.
constexpr double kPi = 3.141592653589793;

/// The whole part of a number not below -0.000001, else 0.
double savedWhole(const picojson::value& record, const char* key)
{
    const double value = savedNumber(record, key);
    // NaN fails the comparison and gives 0 as well; 250.9 gives 250.
    return value >= -0.000001 ? std::trunc(std::max(value, 0.0)) : 0.0;
}

// Returns the instance with one reference already taken for the caller, who must release it with
// delRef(). A null sprite or animation is left unset to be filled in later.
lyr::animations::Instance* newInstance(lyr::Sprite2D* sprite, lyr::animations::Animation* animation)
{
    auto* instance = new lyr::animations::Instance();
    instance->addRef();
    instance->disableStateRestoringOnFinish();
    instance->setStartTime(0);
    if (sprite) {
        instance->setObject(sprite);
    }
    if (animation) {
        instance->setAnimation(animation);
    }
    return instance;
}

} // namespace

LightningStrike::LightningStrike() : m_start_sprite(new lyr::Sprite2D())
{
    m_start_sprite->addRef();
    // No animation yet: it comes from the task list, which initAnimations() reads once there is a
    // parent.
    m_start_instance = newInstance(m_start_sprite, nullptr);
}

LightningStrike::~LightningStrike()
{
    stopFlightSound();
    // A callback left in the animations must not reach a strike that is gone.
    m_start_instance->clearCallbacks();
    // Each delRef() matches the addRef() made at creation. References are released rather than
    // objects deleted, since others may hold them too.
    m_start_instance->delRef();
    m_start_sprite->delRef();
    for (lyr::animations::Instance* instance : m_main_instances) {
        instance->clearCallbacks();
        instance->delRef();
    }
    for (lyr::animations::Instance* instance : m_finish_instances) {
        instance->clearCallbacks();
        instance->delRef();
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->delRef();
    }
}

// The chain from here to the animations goes task list, gameplay process, game, renderer. A
// missing link gives null, which game(), renderer() and animations() pass on.
GameplayProcess* LightningStrike::gameplay() const
{
    return parent() ? parent()->parent() : nullptr;
}

Game* LightningStrike::game() const
{
    GameplayProcess* process = gameplay();
    return process ? process->game() : nullptr;
}

lyr::Renderer* LightningStrike::renderer() const
{
    Game* found = game();
    return found ? found->renderer() : nullptr;
}

lyr::animations::Animations* LightningStrike::animations() const
{
    lyr::Renderer* found = renderer();
    return found ? found->animations() : nullptr;
}

// The strike uses entry 0 for the spark, 1 looped for the flight and 2 for the impact. Only the
// flight sound is kept, because only a loop has to be stopped later.
irrklang::ISound* LightningStrike::play(size_t index, bool looped) const
{
    Game* found = game();
    if (!found || !parent() || index >= parent()->lightningStrikeSounds().size()) {
        return nullptr;
    }
    return found->playSound(parent()->lightningStrikeSounds()[index], looped, false);
}

void LightningStrike::stopFlightSound()
{
    if (m_flight_sound) {
        m_flight_sound->stop();
        // Gives back the reference taken with grab() when the loop started. The pointer is then
        // cleared, so a second call does nothing.
        m_flight_sound->drop();
        m_flight_sound = nullptr;
    }
}

// Tells the sprite its scene but does not insert it there. The callers add the node themselves
// after asking findLayer(), so that it is not added twice.
void LightningStrike::showOnScene(lyr::Sprite2D* sprite)
{
    sprite->setVisible(true);
    lyr::Scene* scene = parent() ? parent()->scene() : nullptr;
    if (scene) {
        sprite->setScene(scene);
    }
    sprite->rendererChanged();
}

void LightningStrike::takeOffScene(lyr::Sprite2D* sprite)
{
    sprite->setVisible(false);
    // Asks the sprite for its scene instead of the parent, so the sprite leaves the scene it is
    // really in.
    lyr::Scene* scene = sprite->scene();
    if (scene && scene->findLayer(sprite) >= 0) {
        scene->removeNode(sprite);
    }
}

void LightningStrike::addInstance(lyr::animations::Instance* instance)
{
    lyr::animations::Animations* found = animations();
    // find() gives a negative index for an instance that isn't there; the check keeps one instance
    // from being entered twice.
    if (found && found->find(instance) < 0) {
        found->add(instance);
    }
}

void LightningStrike::removeInstance(lyr::animations::Instance* instance)
{
    lyr::animations::Animations* found = animations();
    if (found && found->find(instance) >= 0) {
        found->remove(instance);
    }
}

// Instances are used again, so the finished flag and callbacks of an earlier run must go before
// the next one.
void LightningStrike::rewind(lyr::animations::Instance* instance)
{
    instance->setStartTime(0);
    instance->clearFinished();
    instance->clearCallbacks();
}

double LightningStrike::flightTime() const
{
    // Without a parent the flight time is 0, which makes process() strike at once.
    return parent() ? parent()->lightningStrikeSpeed() : 0.0;
}

// A straight line from the centre to where the card is now, which is how a lightning follows a
// moving card. With centre (100, 100), card (300, 200), F 1000 and t 250, k is 0.25 and the point
// is (150, 125). A flight time of 0 puts the lightning on the card and avoids the division.
lyr::Point2D LightningStrike::flightPoint(const lyr::Point2D& card, double t) const
{
    const double F = flightTime();
    const double k = F > 0.0 ? t / F : 1.0;
    return m_centre + (card - m_centre) * k;
}

bool LightningStrike::anyTarget() const
{
    for (const lyr::String& target : m_targets) {
        if (!target.empty()) {
            return true;
        }
    }
    return false;
}

void LightningStrike::dress(lyr::Sprite2D* sprite, const lyr::Vector<lyr::String>& frames) const
{
    lyr::Renderer* found = renderer();
    if (found) {
        sprite->setTreeName(found, "");
    }
    if (frames.empty()) {
        return;
    }
    // An unknown frame leaves the sprite's look and area unchanged. Callers set the middle after
    // dressing, because the area is replaced here.
    if (const auto* options = game::findInDefaultTree<lyr::Sprite2D::Options>(found, frames[0])) {
        sprite->set(frames[0]);
        sprite->setArea(options->Rectangle);
    }
}

void LightningStrike::initAnimations()
{
    // Without a parent the built flag stays false, so a later call can still do the work.
    if (m_animations_built || !parent()) {
        return;
    }
    TaskList* list = parent();
    const auto dress = [this](lyr::Sprite2D* sprite, const lyr::Vector<lyr::String>& frames) {
        this->dress(sprite, frames);
    };
    dress(m_start_sprite, list->lightningStrikeStartAnimation()->list());
    m_start_instance->disableStateRestoringOnFinish();
    m_start_instance->setStartTime(0);
    m_start_instance->setAnimation(list->lightningStrikeStartAnimation());
    const unsigned int count = list->lightningStrikeCount();
    // The main and the finish instance of a slot drive the same sprite, so they must not run
    // together; process() removes the first before it adds the second.
    for (unsigned int i = 0; i < count; ++i) {
        auto* sprite = new lyr::Sprite2D();
        sprite->addRef();
        dress(sprite, list->lightningStrikeMainAnimation()->list());
        m_sprites.push_back(sprite);
        m_main_instances.push_back(newInstance(sprite, list->lightningStrikeMainAnimation()));
        m_finish_instances.push_back(newInstance(sprite, list->lightningStrikeFinishAnimation()));
    }
    m_animations_built = true;
}

void LightningStrike::init(const lyr::Point2D& centre)
{
    // Comes first, but builds only once: a strike readied again keeps its sprites and instances.
    initAnimations();
    m_centre = centre;
    m_state = Starting;
    m_start_instance->setStartTime(0);
    // Forgotten, not stopped: a cancel stopped it already.
    m_flight_sound = nullptr;
    m_start_on_resume = false;
    m_cancelled = false;
    m_spark_running = false;
    // Targets stay empty until launch(), so the choice rests on where the cards are when the spark
    // ends.
    m_targets.clear();
    for (lyr::animations::Instance* instance : m_main_instances) {
        instance->setStartTime(0);
    }
    for (lyr::animations::Instance* instance : m_finish_instances) {
        instance->setStartTime(0);
    }
}

void LightningStrike::start()
{
    // A restored strike has not been through init(), so its sprites may have to be built here.
    initAnimations();
    m_cancelled = false;
    switch (m_state) {
    case Starting: {
        play(0, false);
        showOnScene(m_start_sprite);
        m_start_sprite->setMiddle(m_centre);
        m_start_instance->disableStateRestoringOnFinish();
        m_start_instance->clearCallbacks();
        // A run left in the animations by a cancel starts over.
        removeInstance(m_start_instance);
        m_start_instance->clearFinished();
        // Added after clearCallbacks(), so launch() runs once however often the strike was
        // started.
        m_start_instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] { launch(); }));
        if (lyr::Scene* scene = parent() ? parent()->scene() : nullptr) {
            if (scene->findLayer(m_start_sprite) < 0) {
                scene->addNode(m_start_sprite);
            }
        }
        if (lyr::animations::Animations* found = animations()) {
            found->add(m_start_instance);
        }
        // Lets serialize() take the elapsed time from the running spark.
        m_spark_running = true;
        break;
    }
    // Reached by a strike restored in flight: the target names come from the record, and the start
    // offset set by deserialize() is kept, where launch() would reset it.
    case Flying: {
        m_timer.start();
        GameplayProcess* process = gameplay();
        for (size_t i = 0; i < m_targets.size() && i < m_sprites.size(); ++i) {
            if (m_targets[i].empty()) {
                continue;
            }
            lyr::Sprite2D* sprite = m_sprites[i];
            showOnScene(sprite);
            game::cards::Card* card = process ? process->cardByName(m_targets[i]) : nullptr;
            if (!card) {
                // The card no longer exists; with its name emptied, process() passes over the
                // slot.
                m_targets[i] = lyr::String();
                continue;
            }
            const lyr::Point2D c = card->center();
            sprite->setAngle(0);
            dress(sprite, parent()->lightningStrikeMainAnimation()->list());
            sprite->setMiddle(flightPoint(c, time()));
            // The direction from the centre to the card plus half a turn. It is set once:
            // process() later moves the sprite without turning it.
            sprite->setAngle(lyr::angleOf(c.x() - m_centre.x(), c.y() - m_centre.y()) + kPi);
            rewind(m_main_instances[i]);
            if (lyr::Scene* scene = parent()->scene()) {
                if (scene->findLayer(sprite) < 0) {
                    scene->addNode(sprite);
                }
            }
            addInstance(m_main_instances[i]);
        }
        stopFlightSound();
        m_flight_sound = play(1, true);
        if (m_flight_sound) {
            // Holds the sound object until stopFlightSound() drops it.
            m_flight_sound->grab();
        }
        break;
    }
    // The damage was dealt on entering Impact, so a strike started in this state ends instead of
    // hitting its cards again.
    case Impact:
        m_state = Done;
        break;
    default:
        break;
    }
}

void LightningStrike::launch()
{
    m_spark_running = false;
    m_state = Flying;
    takeOffScene(m_start_sprite);
    GameplayProcess* process = gameplay();
    // Cancelled since its start (the level reset), or the battle is over (Home, a won level): nothing flies, no loop
    // starts, and the strike is done.
    if (m_cancelled || !process || !process->isStartedLevelBattle()) {
        m_state = Done;
        return;
    }
    // Asks for as many cards as there are sprites. If none come back, the flight time still runs
    // out, and process() then ends the strike.
    m_targets = process->getFarthestCardsFromPoint(m_centre, static_cast<unsigned int>(m_sprites.size()));
    // Clears an offset left from a restored game, so the flight begins at 0.
    setStartOffset(0);
    m_timer.start();
    // Bounded by both sizes: with two cards for five sprites, the other three are not used.
    for (size_t i = 0; i < m_targets.size() && i < m_sprites.size(); ++i) {
        lyr::Sprite2D* sprite = m_sprites[i];
        showOnScene(sprite);
        sprite->setMiddle(m_centre);
        game::cards::Card* card = process->cardByName(m_targets[i]);
        if (!card) {
            m_targets[i] = lyr::String();
            continue;
        }
        const lyr::Point2D c = card->center();
        // The sprite may still wear the burst of an earlier strike.
        sprite->setAngle(0);
        dress(sprite, parent()->lightningStrikeMainAnimation()->list());
        sprite->setMiddle(m_centre);
        sprite->setAngle(lyr::angleOf(c.x() - m_centre.x(), c.y() - m_centre.y()) + kPi);
        rewind(m_main_instances[i]);
        if (lyr::Scene* scene = parent()->scene()) {
            if (scene->findLayer(sprite) < 0) {
                scene->addNode(sprite);
            }
        }
        addInstance(m_main_instances[i]);
    }
    stopFlightSound();
    m_flight_sound = play(1, true);
    if (m_flight_sound) {
        m_flight_sound->grab();
    }
}

void LightningStrike::pause()
{
    if (m_flight_sound) {
        m_flight_sound->setIsPaused(true);
    }
    // Only what the current state runs is paused. The timer matters in flight alone, as the spark
    // and the bursts end through their animations.
    switch (m_state) {
    case Starting:
        m_start_instance->pause();
        break;
    case Flying:
        m_timer.pause();
        for (lyr::animations::Instance* instance : m_main_instances) {
            instance->pause();
        }
        break;
    case Impact:
        for (lyr::animations::Instance* instance : m_finish_instances) {
            instance->pause();
        }
        break;
    default:
        break;
    }
}

void LightningStrike::resume()
{
    // Such a strike has nothing running to resume, so it is started from its state and the rest is
    // skipped.
    if (m_start_on_resume) {
        start();
        m_start_on_resume = false;
        return;
    }
    if (m_flight_sound) {
        m_flight_sound->setIsPaused(false);
    }
    switch (m_state) {
    case Starting:
        m_start_instance->resume();
        break;
    case Flying:
        m_timer.resume();
        for (lyr::animations::Instance* instance : m_main_instances) {
            instance->resume();
        }
        break;
    case Impact:
        for (lyr::animations::Instance* instance : m_finish_instances) {
            instance->resume();
        }
        break;
    default:
        break;
    }
}

void LightningStrike::process()
{
    // Starting and Impact move on through animation callbacks, so there is nothing to do for them
    // here. A cancelled flight stands still until start() clears the flag.
    if (m_state != Flying || m_cancelled) {
        return;
    }
    GameplayProcess* process = gameplay();
    const double t = time();
    const double F = flightTime();
    // With a flight time of 1000, time 999 still moves the lightnings and time 1000 strikes.
    if (t < F) {
        for (size_t i = 0; i < m_targets.size() && i < m_sprites.size(); ++i) {
            if (m_targets[i].empty()) {
                continue;
            }
            game::cards::Card* card = process ? process->cardByName(m_targets[i]) : nullptr;
            if (card && !card->isDead() && !card->isDying()) {
                m_sprites[i]->setMiddle(flightPoint(card->center(), t));
                continue;
            }
            // A lightning whose card died on the way vanishes; it does not look for another
            // target.
            m_targets[i] = lyr::String();
            takeOffScene(m_sprites[i]);
            removeInstance(m_main_instances[i]);
        }
        return;
    }
    // Set before the hits, so the next call returns at the top and the damage is dealt once.
    m_state = Impact;
    stopFlightSound();
    play(2, false);
    const unsigned int damage = parent() ? parent()->lightningStrikeDamageCount() : 0;
    for (size_t i = 0; i < m_targets.size() && i < m_sprites.size(); ++i) {
        if (m_targets[i].empty()) {
            continue;
        }
        // The main animation must leave the sprite before the finish animation takes it over.
        removeInstance(m_main_instances[i]);
        game::cards::Card* card = process ? process->cardByName(m_targets[i]) : nullptr;
        if (!card || card->isDead()) {
            m_targets[i] = lyr::String();
            takeOffScene(m_sprites[i]);
            continue;
        }
        card->takeDamage(damage);
        // The burst in its own size, from its first frame on.
        m_sprites[i]->setAngle(0);
        if (parent()) {
            dress(m_sprites[i], parent()->lightningStrikeFinishAnimation()->list());
        }
        m_sprites[i]->setMiddle(card->center());
        lyr::animations::Instance* finish = m_finish_instances[i];
        finish->clearFinished();
        finish->clearCallbacks();
        finish->disableStateRestoringOnFinish();
        // The index is captured by value, so each burst clears its own slot. The destructor clears
        // the callback because it also holds this.
        finish->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, i] { land(i); }));
        addInstance(finish);
    }
    // With no burst running, no land() would come to end the strike, so it ends here.
    if (!anyTarget()) {
        m_state = Done;
    }
}

void LightningStrike::land(size_t index)
{
    // Both bounds are checked because init() and deserialize() can empty or replace the targets
    // while the sprites remain.
    if (index < m_sprites.size()) {
        takeOffScene(m_sprites[index]);
    }
    if (index < m_targets.size()) {
        m_targets[index] = lyr::String();
    }
    // With the names "a", "" and "c", land(0) leaves "c" waiting and land(2) finishes the strike.
    if (!anyTarget()) {
        m_state = Done;
    }
}

bool LightningStrike::finished()
{
    if (m_state != Done) {
        return false;
    }
    stopFlightSound();
    return true;
}

picojson::value LightningStrike::serialize()
{
    picojson::value record = Task::serialize();
    picojson::object& object = record.get<picojson::object>();
    // The base class's time is dropped because its meaning depends on the state here: 0 for a
    // strike waiting for resume, the spark's progress in Starting, the flight time in Flying.
    // Impact and Done store none.
    object.erase("time");
    if (m_start_on_resume) {
        object["time"] = picojson::value(0.0);
    } else if (m_state == Starting) {
        // A restored strike not started yet keeps the time it was given.
        lyr::animations::Animations* found = animations();
        // The elapsed time counts only while this strike's spark is in the animations; otherwise
        // the start time that init() or deserialize() set is written back.
        const bool running = found && m_spark_running && found->find(m_start_instance) >= 0;
        object["time"] = picojson::value(running ? m_start_instance->elapsedTime(found) : m_start_instance->startTime());
    } else if (m_state == Flying) {
        object["time"] = picojson::value(time());
    }
    object["state"] = picojson::value(static_cast<double>(m_state));
    picojson::object centre;
    centre["x"] = picojson::value(m_centre.x());
    centre["y"] = picojson::value(m_centre.y());
    object["center"] = picojson::value(std::move(centre));
    picojson::array targets;
    // Emptied names are saved too, which keeps each target at the index of its sprite.
    for (const lyr::String& target : m_targets) {
        targets.push_back(picojson::value(static_cast<const std::string&>(target)));
    }
    object["targets"] = picojson::value(std::move(targets));
    return record;
}

void LightningStrike::deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize)
{
    Task::deserialize(record, savedScreenSize);
    const double state = savedWhole(record, "state");
    // A state above 3 becomes Done: 7 ends the strike, while 3.5 was already cut to 3. Negative
    // numbers come out as 0, Starting.
    m_state = state <= 3.0 ? static_cast<unsigned int>(state) : static_cast<unsigned int>(Done);
    lyr::Point2D centre;
    m_targets.clear();
    if (record.is<picojson::object>()) {
        const picojson::object& object = record.get<picojson::object>();
        const auto found = object.find("center");
        if (found != object.end() && found->second.is<picojson::object>()) {
            centre = lyr::Point2D(savedNumber(found->second, "x"), savedNumber(found->second, "y"));
        }
        const auto targets = object.find("targets");
        if (targets != object.end() && targets->second.is<picojson::array>()) {
            // One element that is not text rejects the whole list. A flight restored without
            // targets runs out its time and then ends.
            bool strings = true;
            for (const picojson::value& element : targets->second.get<picojson::array>()) {
                strings = strings && element.is<std::string>();
            }
            if (strings) {
                for (const picojson::value& element : targets->second.get<picojson::array>()) {
                    m_targets.push_back(lyr::String(element.get<std::string>()));
                }
            }
        }
    }
    m_centre = game::rescaleSavedPosition(centre, savedScreenSize);
    // These lists are empty if the animations are not built yet; start() builds them later.
    for (lyr::animations::Instance* instance : m_main_instances) {
        instance->setStartTime(0);
    }
    for (lyr::animations::Instance* instance : m_finish_instances) {
        instance->setStartTime(0);
    }
    const double time = savedWhole(record, "time");
    // Cleared first, so an offset remains for a flight alone. In Starting the time goes to the
    // spark's instance instead.
    setStartOffset(0);
    if (m_state == Starting) {
        m_start_instance->setStartTime(time);
    } else if (m_state == Flying) {
        setStartOffset(time);
    }
    // The flag is not restored: a waiting strike was saved with time 0 and now needs a call to
    // start().
    m_start_on_resume = false;
    m_spark_running = false;
}

void LightningStrike::cancel()
{
    // The spark may still be in the animations, and its end still calls launch(); this flag makes
    // launch() end the strike there instead of choosing targets.
    m_cancelled = true;
    m_spark_running = false;
    stopFlightSound();
}

} // namespace game::tasks
