#pragma once

#include "game/cards/card.h"
#include "game/cards/cardsettings.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "threads/timer.h"

#include <random>

class Game;

namespace lyr
{
class Sprite2D;
class Way;
namespace db
{
class Database;
class Table;
namespace custom
{
class Object;
}
} // namespace db
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::cards
{

/// The cards of the running level: placed from the level database on the pivot points, driven, paused, looked up,
/// asked for targets, heard through throttled hit sounds and saved.
class Cards
{
public:
    /// A hit sound and the shortest time before it may play again.
    struct CardSound
    {
        lyr::String name;
        double minimumInterval = 0.0;
    };
    /// A sound played and not yet free again.
    struct CardSoundStatus
    {
        lyr::Timer timer;
        double minimumInterval = 0.0;
        unsigned int soundIndex = 0;
    };

    /// The largest life a card object of a level may give: ten times the largest the game's levels use. A life
    /// outside 1 to it is refused with a WARNING and the card keeps the default life of 1.
    static constexpr unsigned int MaxCardLife = 30;

    /// Seeds the generator once from the game's random device.
    Cards();
    Cards(const Cards&) = delete;
    Cards& operator=(const Cards&) = delete;
    ~Cards();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }

    /// Marks the old cards dead and places the level's: the "card_" sprites, then the "card_" custom objects of the
    /// scene "main", each anchored to its nearest pivot point (only that point mapped to the window). With a saved
    /// game only the cards its table names, with their damage and float time. Cards are reused by index; the
    /// surplus is destroyed.
    void init(lyr::db::Database* database, const CardSettings& settings, game::ProgressStatus* status);
    lyr::Vector<lyr::Sprite2D*> fetchCardSprites(lyr::db::Table* table, unsigned long long sceneId) const;
    lyr::Vector<lyr::db::custom::Object*> fetchCardObjects(lyr::db::Table* table, unsigned long long sceneId) const;
    static lyr::Point2D findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way);

    /// Every card's sprite lets go of its texture and options links.
    void reset();
    /// The same operation of every card that is not dead.
    void process();
    void pause();
    void resume();
    /// Between pause() and resume(); init() leaves it as it is.
    bool isPaused() const { return m_paused; }
    void markAsDead();
    /// The body rectangle of every card that is not dead and is in a scene, in green.
    void renderDebugShapes();

    Card* cardByBody(lyr::p2d::Body* body) const { return m_by_body[body]; }
    Card* cardByName(const lyr::String& name) const { return m_by_name[name]; }
    /// The lives of the cards not dead, added up; at most the largest unsigned int.
    unsigned int getActiveCardsTotalLife() const;
    /// The middle of the nearest live card's sprite; the point itself without one.
    lyr::Point2D getNearestCardCenterToPoint(const lyr::Point2D& point) const;
    /// The names of the n live cards farthest from the point, farthest first; all of them in list order when
    /// there are not more than n.
    lyr::Vector<lyr::String> getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const;
    /// n placement centres of random live cards, each once before any repeats; the window's centre n times
    /// without one.
    lyr::Vector<lyr::Point2D> getRandomCardsAsTarget(unsigned int n, Game* game);

    /// Replaces the hit sounds; every one starts free.
    void setCardHitSounds(const lyr::Vector<lyr::String>& names, lyr::Vector<double> intervals);
    /// Plays a free hit sound; when none is free, frees those whose interval has passed and tries once more.
    void tryPlayCardHitSound();
    /// Plays a random free hit sound; false when none is free.
    bool tryPickAndPlayCardHitSound();
    const lyr::Vector<CardSound>& cardHitSounds() const { return m_sounds; }

    /// Replaces the saved game's card table with the live cards' float time and damage.
    void save(game::ProgressStatus& status) const;

    const lyr::Vector<Card*>& cards() const { return m_cards; }
    /// Reseeds the generator (tests).
    void seed(uint32_t value) { m_generator.seed(value); }

private:
    void placeCard(const CardSettings& settings, const CardGlobalOptions& options, game::ProgressStatus* status,
                   unsigned int& used);

    lyr::Vector<Card*> m_cards;
    lyr::Hash<lyr::String, Card*> m_by_name;
    lyr::Hash<lyr::p2d::Body*, Card*> m_by_body;
    std::mt19937 m_generator;
    lyr::Vector<CardSoundStatus> m_sound_statuses;
    lyr::Vector<CardSound> m_sounds;
    lyr::Vector<unsigned int> m_available_sounds;
    Game* m_game = nullptr;
    bool m_paused = false;
};

} // namespace game::cards
