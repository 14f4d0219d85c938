// Stand-in until subsystem 13: places one card per "card_" sprite of the scene "main" at its stored area (with a body of infinite weight in the group "cards" and one life; on a continued level only the saved names), advances their idle time, answers the look-ups and target queries and saves the live cards; it leaves out the anchoring to "pivot_points_for_cards" and its scaling, the card animations and the card hazards.
#pragma once

#include "game/cards/card.h"
#include "game/cards/cardsettings.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <cstdint>
#include <random>

class Game;

namespace lyr
{
class Scene;
class Sprite2D;
class Way;
namespace db
{
class Database;
}
namespace p2d
{
class Body;
class World;
} // namespace p2d
} // namespace lyr

namespace game
{
class ProgressStatus;
}

namespace game::cards
{

/// The cards of the running level.
class Cards
{
public:
    Cards();
    Cards(const Cards&) = delete;
    Cards& operator=(const Cards&) = delete;
    /// Deletes the cards.
    ~Cards();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// Takes the previous level's cards out of their scenes and world and deletes them, then places one card per
    /// sprite of the table "scenenodes" in the scene named "main" whose name begins with "card_", in layer order:
    /// a sprite of the same options at the same area in the settings' scene, and a rectangle body of infinite
    /// weight in the group "cards" of the settings' world. With a saved game only the cards its table names, with
    /// their saved idle time and damage.
    void init(lyr::db::Database* database, const CardSettings& settings, game::ProgressStatus* status);
    /// Nothing per frame: the idle time runs on the cards' own timers.
    void process();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Every card's sprite lets go of the texture and options it found; they are found again by name when drawn.
    void reset();
    /// The body rectangle of every live card whose sprite is in a scene, in green.
    void renderDebugShapes();
    /// Replaces the saved game's card table with the cards that are neither dead nor dying.
    void save(game::ProgressStatus& status) const;

    /// The way point nearest to the point; the point itself without a way or way points.
    static lyr::Point2D findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way);

    Card* cardByName(const lyr::String& name) const;
    Card* cardByBody(lyr::p2d::Body* body) const;
    unsigned int getActiveCardsTotalLife() const;
    /// The centre of the nearest live card.
    lyr::Point2D getNearestCardCenterToPoint(const lyr::Point2D& point) const;
    /// n target points of random live cards, each used once before any repeats; the window's centre n times when
    /// no card lives.
    lyr::Vector<lyr::Point2D> getRandomCardsAsTarget(unsigned int n, Game* game) const;
    /// The names of the n live cards farthest from the point.
    lyr::Vector<lyr::String> getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const;
    /// The sounds of a card hit and the shortest time between two plays of each.
    void setCardHitSounds(const lyr::Vector<lyr::String>& sounds, lyr::Vector<double> minimumIntervals);
    /// Plays the first hit sound once (the intervals are not used).
    void tryPlayCardHitSound();
    const lyr::Vector<Card*>& cards() const { return m_cards; }
    const lyr::Vector<lyr::String>& cardHitSounds() const { return m_hit_sounds; }
    const lyr::Vector<double>& cardHitSoundIntervals() const { return m_hit_intervals; }

private:
    /// Takes every card out of its scene and world and deletes it.
    void removeCards();
    /// Uniform over [0, count - 1] by rejection.
    uint32_t randomIndex(uint32_t count) const;

    Game* m_game = nullptr;
    bool m_paused = false;
    lyr::Vector<Card*> m_cards;
    lyr::Hash<lyr::String, Card*> m_by_name;
    lyr::Hash<lyr::p2d::Body*, Card*> m_by_body;
    mutable std::mt19937 m_generator;
    lyr::Vector<lyr::String> m_hit_sounds;
    lyr::Vector<double> m_hit_intervals;
};

} // namespace game::cards
