/*
 * Turns the card nodes of a level's main scene into a pool of cards and runs that pool while the
 * level lasts. init() has to come first: it retires the old cards, fetches the matching nodes,
 * anchors them to way points and hands them to placeCard(), which also fills the lookups by name
 * and by body. The driving, pausing, targeting and saving methods then walk the same list. save()
 * writes the table from which a later init() decides which cards come back. Hit sounds are
 * separate state, moving between a list of free sounds and a list of sounds waiting out their
 * interval.
 */
#include "game/cards/cards.h"

#include "game/cards/cardglobaloptions.h"
#include "game/cards/nearestwaypoint.h"
#include "game/firstnamed.h"
#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/progressstatus.h"
#include "game/randomdraws.h"

#include "core/color.h"
#include "custom/customobject.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/primitiverenderer.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game::cards
{

namespace
{

// The stricter test, used where a card is picked as a target or saved. The driving loops and the
// life total ask only isDead(), so a dying card is still processed and counted there.
bool isLive(const Card* card)
{
    return !card->isDead() && !card->isDying();
}

double distance(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The cast to T does the filtering by type, so the same walk serves sprites and custom objects. A
// null table gives an empty list. The sort is by ascending layer and is not stable: nodes that
// share a layer may come in any order.
template <typename T>
lyr::Vector<T*> fetchNodes(lyr::db::Table* table, unsigned long long sceneId)
{
    lyr::Vector<T*> found;
    if (!table) {
        return found;
    }
    for (lyr::db::Object* object : table->objectList()) {
        auto* node = dynamic_cast<T*>(object);
        if (node && node->sceneId() == sceneId && node->objectName().startsWith("card_", 5)) {
            found.push_back(node);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const T* a, const T* b) { return a->cachedLayer() < b->cachedLayer(); });
    return found;
}

// The anchored centre: the way point carried to the window, the offset from it as it is.
lyr::Point2D anchoredCentre(const lyr::Point2D& middle, lyr::Way* way, const CardGlobalOptions& options)
{
    // With a middle of (110, 50), a nearest way point of (100, 40) and that point mapped to (200,
    // 80), the result is (210, 90): the offset of (10, 10) is added unscaled.
    const lyr::Point2D q = findNearestWayPoint(middle, way);
    const lyr::Point2D mapped = options.mapToScreenSize(q);
    return lyr::Point2D(mapped.x() + (middle.x() - q.x()), mapped.y() + (middle.y() - q.y()));
}

// The object's life when it lies from 1 to the bound; otherwise, with a WARNING naming the level, the card and the
// value, the default of 1.
unsigned int cardLife(const lyr::db::custom::Object* object, const Game* game)
{
    const lyr::Maybe<unsigned int> life = object->getProperty<unsigned int>("life");
    // An object without the property gets the default silently; only a value that is present and
    // out of range is logged.
    if (!life.exists()) {
        return 1;
    }
    // With the bound at 30, lives of 1 and 30 pass, while 0 and 31 are refused.
    if (life.value() >= 1 && life.value() <= Cards::MaxCardLife) {
        return life.value();
    }
    const GameplayProcess* process = game ? game->gameplayProcess() : nullptr;
    const lyr::String level = process ? process->getCurrentLevelName() : lyr::String();
    lyr::log::Log::ref()->warning(fmt::format("Level {0}, card {1}: a life of {2} is outside 1 to {3}: refused",
                                              level.c_str(), object->objectName().c_str(), life.value(),
                                              Cards::MaxCardLife));
    return 1;
}

} // namespace

Cards::Cards()
{
    random_device device;
    m_generator.seed(device());
}

Cards::~Cards()
{
    // The list owns the cards. The lookups by name and by body hold the same pointers and must not
    // delete them.
    for (Card* card : m_cards) {
        delete card;
    }
}

lyr::Vector<lyr::Sprite2D*> Cards::fetchCardSprites(lyr::db::Table* table, unsigned long long sceneId) const
{
    return fetchNodes<lyr::Sprite2D>(table, sceneId);
}

lyr::Vector<lyr::db::custom::Object*> Cards::fetchCardObjects(lyr::db::Table* table,
                                                               unsigned long long sceneId) const
{
    return fetchNodes<lyr::db::custom::Object>(table, sceneId);
}

lyr::Point2D Cards::findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way)
{
    // The qualified name reaches the free function; unqualified, the call would find this static
    // member and recurse without end.
    return game::cards::findNearestWayPoint(point, way);
}

// Fills the slot at index used, growing the list by one card when the pool is exhausted, and moves
// used on. init() starts it at 0, so slots below used hold cards of the new level and the rest are
// left over from before.
void Cards::placeCard(const CardSettings& settings, const CardGlobalOptions& options, game::ProgressStatus* status,
                      unsigned int& used)
{
    Card* card = nullptr;
    if (used < m_cards.size()) {
        card = m_cards[used];
    } else {
        card = new Card();
        m_cards.push_back(card);
    }
    card->init(settings, options);
    if (status) {
        card->setInitialTime(status->m_cards[settings.name()].time);
    }
    // The body is asked for after the card's init(), so the key is the body the card has now. A
    // card without one can be found by name only.
    if (card->body()) {
        m_by_body.insert(card->body(), card);
    }
    m_by_name.insert(settings.name(), card);
    ++used;
}

void Cards::init(lyr::db::Database* database, const CardSettings& settings, game::ProgressStatus* status)
{
    for (Card* card : m_cards) {
        card->reset();
    }
    // Both lookups are emptied before any card is placed, so they end up holding only cards of the
    // new level and no pointer to a surplus card deleted below.
    m_by_name.clear();
    m_by_body.clear();
    for (Card* card : m_cards) {
        if (!card->isDead()) {
            card->markAsDead();
        }
    }
    // One copy serves all cards in turn, so each pass has to set every field that differs between
    // cards, or the value of the previous card would carry over.
    CardSettings perCard = settings;
    lyr::Scene* main = database ? firstNamed<lyr::Scene>(database, "main") : nullptr;
    lyr::db::Table* table = database ? database->table("scenenodes") : nullptr;
    Game* game = settings.game();
    const CardGlobalOptions* options = game ? game->cardGlobalOptions() : nullptr;
    // Without the scene, the table or the options nothing is placed. The old cards are already
    // dead by then and stay in the list for a later init().
    if (!main || !table || !options) {
        return;
    }
    lyr::Way* way = firstNamed<lyr::Way>(database, "pivot_points_for_cards");
    unsigned int used = 0;
    const unsigned long long sceneId = main->majorId();

    for (lyr::Sprite2D* sprite : fetchCardSprites(table, sceneId)) {
        const lyr::String& name = sprite->objectName();
        // A saved game limits the level to the cards in its table, so a card that was gone when
        // saving does not return. The check also guarantees that the look-ups by name further down
        // find an existing entry.
        if (status && !status->m_cards.contains(name)) {
            continue;
        }
        if (!options->containsCardInfo(sprite->optionsName())) {
            continue;
        }
        perCard.name(name).options(sprite->optionsName()).center(anchoredCentre(sprite->middle(), way, *options));
        perCard.maxLife(1);
        perCard.damageTaken(status ? status->m_cards[name].damage_taken : 0);
        // Sprites carry no burst template or lightning flag, so both are set explicitly; otherwise
        // values in the settings passed in would reach the card.
        perCard.bulletBurstTemplate(lyr::String());
        perCard.emitLightningOnDeath(false);
        placeCard(perCard, *options, status, used);
    }
    for (lyr::db::custom::Object* object : fetchCardObjects(table, sceneId)) {
        const lyr::String& name = object->objectName();
        if (status && !status->m_cards.contains(name)) {
            continue;
        }
        if (!options->containsCardInfo(object->options())) {
            continue;
        }
        const lyr::Rect2D area = object->area();
        // Corners 0 and 2 are taken as opposite ones, and the middle is halfway between them:
        // (100, 40) and (180, 160) give (140, 100).
        const lyr::Point2D middle((area[0].x() + area[2].x()) / 2.0, (area[0].y() + area[2].y()) / 2.0);
        perCard.name(name).options(object->options()).center(anchoredCentre(middle, way, *options));
        perCard.maxLife(cardLife(object, settings.game()));
        perCard.damageTaken(status ? status->m_cards[name].damage_taken : 0);
        perCard.bulletBurstTemplate(object->getProperty<lyr::String>("burst_template").valueOr(lyr::String()));
        perCard.emitLightningOnDeath(object->getProperty<bool>("emit_lightning_strike").valueOr(false));
        placeCard(perCard, *options, status, used);
    }
    // Trims the pool from the end: if 12 cards existed and 9 were placed, the last 3 go. Sprite
    // and body are taken out of their scene and world first, while the card can still be asked for
    // them.
    while (m_cards.size() > used) {
        Card* surplus = m_cards.back();
        lyr::Sprite2D* sprite = surplus->sprite();
        if (sprite && sprite->scene() && sprite->scene()->findLayer(sprite) >= 0) {
            sprite->scene()->removeNode(sprite);
        }
        if (surplus->body() && surplus->body()->world()) {
            surplus->body()->world()->removeBody(surplus->body());
        }
        delete surplus;
        m_cards.pop_back();
    }
}

void Cards::reset()
{
    for (Card* card : m_cards) {
        card->reset();
    }
}

void Cards::process()
{
    // Dead cards stay in the list for reuse by the next init(), so the loops over it have to skip
    // them.
    for (Card* card : m_cards) {
        if (!card->isDead()) {
            card->process();
        }
    }
}

void Cards::pause()
{
    m_paused = true;
    for (Card* card : m_cards) {
        if (!card->isDead()) {
            card->pause();
        }
    }
}

void Cards::resume()
{
    m_paused = false;
    for (Card* card : m_cards) {
        if (!card->isDead()) {
            card->resume();
        }
    }
}

void Cards::markAsDead()
{
    for (Card* card : m_cards) {
        if (!card->isDead()) {
            card->markAsDead();
        }
    }
}

void Cards::renderDebugShapes()
{
    for (Card* card : m_cards) {
        lyr::Sprite2D* sprite = card->sprite();
        lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
        if (card->isDead() || !scene || scene->findLayer(sprite) < 0) {
            continue;
        }
        lyr::Renderer* renderer = scene->renderer();
        // Only rectangular shapes can be drawn; for another shape, or a card without a body, the
        // pointer is null and nothing is drawn.
        const auto* shape =
            card->body() ? dynamic_cast<const lyr::p2d::Rectangle*>(card->body()->currentShape()) : nullptr;
        if (renderer && renderer->render() && shape) {
            renderer->render()->rectangle(scene, shape->rect(), lyr::AColor(0, 255, 0, 0));
        }
    }
}

unsigned int Cards::getActiveCardsTotalLife() const
{
    constexpr unsigned long long most = std::numeric_limits<unsigned int>::max();
    unsigned long long total = 0;
    for (const Card* card : m_cards) {
        if (!card->isDead()) {
            // The sum is formed in 64 bits and capped at each step, so it cannot wrap: 4294967290
            // plus 10 becomes 4294967295, and stays there.
            total = std::min(total + card->lives(), most);
        }
    }
    return static_cast<unsigned int>(total);
}

lyr::Point2D Cards::getNearestCardCenterToPoint(const lyr::Point2D& point) const
{
    lyr::Point2D nearest = point;
    // Acts as the search limit as well: a card 1e10 or more away is not chosen. The strict
    // comparison below keeps the earlier card on a tie.
    double best = 1e10;
    for (const Card* card : m_cards) {
        if (!isLive(card) || !card->sprite()) {
            continue;
        }
        const lyr::Point2D& middle = card->sprite()->middle();
        const double d = distance(point, middle);
        if (d < best) {
            best = d;
            nearest = middle;
        }
    }
    return nearest;
}

lyr::Vector<lyr::String> Cards::getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const
{
    lyr::Vector<lyr::String> names;
    if (n == 0) {
        return names;
    }
    lyr::Vector<lyr::Pair<double, lyr::String>> found;
    for (const Card* card : m_cards) {
        if (isLive(card)) {
            found.push_back(lyr::Pair<double, lyr::String>(distance(point, card->center()), card->name()));
        }
    }
    // Fewer live cards than asked for come in list order; otherwise the n farthest, farthest first.
    if (found.size() >= n) {
        // Distances 5, 9 and 7 give 9 and 7 for n = 2, whereas n = 4 leaves them as 5, 9, 7.
        // Exactly n cards are sorted too.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        found.resize(n);
    }
    for (const auto& entry : found) {
        names.push_back(entry.second);
    }
    return names;
}

lyr::Vector<lyr::Point2D> Cards::getRandomCardsAsTarget(unsigned int n, Game* game)
{
    lyr::Vector<lyr::Point2D> candidates;
    for (const Card* card : m_cards) {
        if (isLive(card)) {
            candidates.push_back(card->originalCenter());
        }
    }
    lyr::Vector<lyr::Point2D> targets;
    if (candidates.empty()) {
        lyr::Point2D centre(0, 0);
        // Without a game, renderer or settings the window size is unknown and the targets stay at
        // (0, 0).
        lyr::Settings* settings = game && game->renderer() ? game->renderer()->settings() : nullptr;
        if (settings) {
            centre = lyr::Point2D(settings->width() * 0.5, settings->height() * 0.5);
        }
        targets.assign(n, centre);
        return targets;
    }
    // Cards are drawn from the pool without being put back. With 3 candidates and n = 5, the first
    // three targets are all different; the last two are independent draws from the full list and
    // may be equal.
    lyr::Vector<lyr::Point2D> pool = candidates;
    for (unsigned int i = 0; i < n; ++i) {
        if (pool.empty()) {
            targets.push_back(candidates[pickUniform(m_generator, static_cast<uint32_t>(candidates.size()))]);
        } else {
            const uint32_t index = pickUniform(m_generator, static_cast<uint32_t>(pool.size()));
            targets.push_back(pool[index]);
            pool.erase(pool.begin() + index);
        }
    }
    return targets;
}

void Cards::setCardHitSounds(const lyr::Vector<lyr::String>& names, lyr::Vector<double> intervals)
{
    // A mismatch is only logged. Names without an interval get 0, and surplus intervals are
    // ignored.
    if (names.size() != intervals.size()) {
        lyr::log::Log::ref()->warning(
            fmt::format("Card hit sounds: {0} names and {1} intervals", names.size(), intervals.size()));
    }
    // Statuses and free entries are indices into the sound list, so all three must be replaced
    // together.
    m_sound_statuses.clear();
    m_available_sounds.clear();
    m_sounds.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        m_sounds.push_back(CardSound{names[i], i < intervals.size() ? intervals[i] : 0.0});
        m_available_sounds.push_back(static_cast<unsigned int>(i));
    }
}

bool Cards::tryPickAndPlayCardHitSound()
{
    if (m_available_sounds.empty()) {
        return false;
    }
    size_t k = 0;
    // Without a game the first free sound is chosen. It still becomes busy below, although nothing
    // is played.
    if (m_available_sounds.size() > 1 && m_game) {
        k = static_cast<size_t>(m_game->randomInt(0, static_cast<int>(m_available_sounds.size()) - 1));
    }
    const unsigned int index = m_available_sounds[k];
    if (m_game) {
        m_game->playSound(m_sounds[index].name, false, false);
    }
    // The index moves from the free list to the statuses, so a sound is in exactly one of the two.
    // The timer starts now, which makes the interval count from the start of playing.
    CardSoundStatus status;
    status.timer.start();
    status.minimumInterval = m_sounds[index].minimumInterval;
    status.soundIndex = index;
    m_sound_statuses.push_back(status);
    m_available_sounds.erase(m_available_sounds.begin() + static_cast<std::ptrdiff_t>(k));
    return true;
}

void Cards::tryPlayCardHitSound()
{
    if (tryPickAndPlayCardHitSound()) {
        return;
    }
    bool freed = false;
    // Walking backwards keeps the indices still to be visited valid when an entry is erased.
    for (size_t i = m_sound_statuses.size(); i-- > 0;) {
        CardSoundStatus& status = m_sound_statuses[i];
        status.timer.stop();
        if (status.timer.elapsed() >= status.minimumInterval) {
            // The index is copied out before the erase, which ends the life of the entry the
            // reference points to.
            m_available_sounds.push_back(status.soundIndex);
            m_sound_statuses.erase(m_sound_statuses.begin() + static_cast<std::ptrdiff_t>(i));
            freed = true;
        }
    }
    // At least one sound is free now, so this second try succeeds. One call starts at most one
    // sound.
    if (freed) {
        tryPickAndPlayCardHitSound();
    }
}

void Cards::save(game::ProgressStatus& status) const
{
    status.m_cards.clear();
    for (const Card* card : m_cards) {
        // Dying cards are left out of the table, so init() will not place them when the saved game
        // is loaded.
        if (isLive(card)) {
            status.m_cards.insert(card->name(), game::CardState{card->time(), card->damageTaken()});
        }
    }
}

} // namespace game::cards
