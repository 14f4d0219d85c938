#include "game/cards/cards.h"

#include "game/cards/nearestwaypoint.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/progressstatus.h"

#include "core/color.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "gl/primitiverenderer.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"
#include "p2d/world.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::cards
{

namespace
{

const lyr::String& cardsGroup()
{
    static const lyr::String name("cards");
    return name;
}

bool isLive(const Card* card)
{
    return !card->isDead() && !card->isDying();
}

double distance(const lyr::Point2D& a, const lyr::Point2D& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The sprites of the table in the scene whose names begin with "card_", in layer order.
lyr::Vector<lyr::Sprite2D*> cardSprites(lyr::db::Table* table, unsigned long long sceneId)
{
    lyr::Vector<lyr::Sprite2D*> sprites;
    for (lyr::db::Object* object : table->objectList()) {
        auto* sprite = dynamic_cast<lyr::Sprite2D*>(object);
        if (sprite && sprite->sceneId() == sceneId && sprite->objectName().startsWith("card_", 5)) {
            sprites.push_back(sprite);
        }
    }
    std::stable_sort(sprites.begin(), sprites.end(), [](const lyr::Sprite2D* a, const lyr::Sprite2D* b) {
        return a->cachedLayer() < b->cachedLayer();
    });
    return sprites;
}

} // namespace

Cards::Cards()
{
    random_device device;
    m_generator.seed(device());
}

Cards::~Cards()
{
    for (Card* card : m_cards) {
        delete card;
    }
}

void Cards::removeCards()
{
    for (Card* card : m_cards) {
        lyr::Sprite2D* sprite = card->sprite();
        lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
        if (scene && scene->findLayer(sprite) >= 0) {
            scene->removeNode(sprite);
        }
        lyr::p2d::Body* body = card->body();
        if (body && body->world()) {
            body->world()->removeBody(body);
        }
        delete card;
    }
    m_cards.clear();
    m_by_name.clear();
    m_by_body.clear();
}

void Cards::init(lyr::db::Database* database, const CardSettings& settings, game::ProgressStatus* status)
{
    removeCards();
    if (!database) {
        return;
    }
    lyr::Scene* main = nullptr;
    for (lyr::db::Object* object : database->queryByName("main")) {
        if ((main = dynamic_cast<lyr::Scene*>(object)) != nullptr) {
            break;
        }
    }
    lyr::db::Table* table = database->table("scenenodes");
    if (!main || !table) {
        return;
    }
    lyr::Scene* scene = settings.scene();
    lyr::p2d::World* world = settings.world();
    // Nodes name their scene by its minor id, as the database places them.
    for (lyr::Sprite2D* source : cardSprites(table, main->minorId())) {
        const lyr::String& name = source->objectName();
        if (status && !status->m_cards.contains(name)) {
            continue;
        }
        const lyr::Rect2D area = source->area();
        auto* sprite = new lyr::Sprite2D();
        // The stored area stays when the options resolve.
        sprite->setChangeSizeWhenOptionsAreChanged(false);
        if (scene) {
            sprite->setScene(scene);
        }
        if (!source->optionsName().empty()) {
            sprite->set(source->optionsName());
        } else if (!source->textureName().empty()) {
            sprite->setTexureName(source->textureName());
            sprite->setTextureCoordinates(source->textureCoordinates());
        }
        sprite->setArea(area);

        auto* body = new lyr::p2d::Body();
        body->setWeight(lyr::p2d::Weight::infinite());
        const double halfWidth = area.width() / 2.0;
        const double halfHeight = area.height() / 2.0;
        body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-halfWidth, -halfHeight, halfWidth, halfHeight)));
        body->setCurrentPosition(sprite->middle());

        Card* card = new Card(this, name, sprite, body);
        if (status) {
            const game::CardState& saved = status->m_cards[name];
            card->setInitialTime(saved.time);
            card->setDamageTaken(saved.damage_taken);
        }
        if (m_paused) {
            card->pause();
        }
        m_cards.push_back(card);
        m_by_name.insert(name, card);
        m_by_body.insert(body, card);
        if (scene) {
            scene->addNode(sprite);
        }
        if (world) {
            world->addBodyToGroup(cardsGroup(), body);
        }
    }
}

void Cards::process()
{
}

void Cards::pause()
{
    m_paused = true;
    for (Card* card : m_cards) {
        card->pause();
    }
}

void Cards::resume()
{
    m_paused = false;
    for (Card* card : m_cards) {
        card->resume();
    }
}

void Cards::reset()
{
    for (Card* card : m_cards) {
        if (lyr::Sprite2D* sprite = card->sprite()) {
            sprite->resetTextureAndOptions();
        }
    }
}

void Cards::renderDebugShapes()
{
    for (Card* card : m_cards) {
        lyr::Sprite2D* sprite = card->sprite();
        lyr::Scene* scene = sprite ? sprite->scene() : nullptr;
        lyr::Renderer* renderer = scene ? scene->renderer() : nullptr;
        const auto* shape =
            card->body() ? dynamic_cast<const lyr::p2d::Rectangle*>(card->body()->currentShape()) : nullptr;
        if (isLive(card) && renderer && renderer->render() && shape) {
            renderer->render()->rectangle(scene, shape->rect(), lyr::AColor(0, 255, 0, 0));
        }
    }
}

void Cards::save(game::ProgressStatus& status) const
{
    status.m_cards.clear();
    for (const Card* card : m_cards) {
        if (isLive(card)) {
            status.m_cards.insert(card->name(), game::CardState{card->time(), card->damageTaken()});
        }
    }
}

lyr::Point2D Cards::findNearestWayPoint(const lyr::Point2D& point, lyr::Way* way)
{
    return game::cards::findNearestWayPoint(point, way);
}

Card* Cards::cardByName(const lyr::String& name) const
{
    return m_by_name[name];
}

Card* Cards::cardByBody(lyr::p2d::Body* body) const
{
    return m_by_body[body];
}

unsigned int Cards::getActiveCardsTotalLife() const
{
    unsigned int total = 0;
    for (const Card* card : m_cards) {
        total += card->lives();
    }
    return total;
}

lyr::Point2D Cards::getNearestCardCenterToPoint(const lyr::Point2D& point) const
{
    lyr::Point2D nearest = point;
    double best = 1e10;
    for (const Card* card : m_cards) {
        const double d = isLive(card) ? distance(point, card->center()) : best;
        if (d < best) {
            best = d;
            nearest = card->center();
        }
    }
    return nearest;
}

uint32_t Cards::randomIndex(uint32_t count) const
{
    const uint32_t span = 4294967295u / count;
    uint32_t drawn = 0;
    do {
        drawn = m_generator();
    } while (drawn >= count * span);
    return drawn / span;
}

lyr::Vector<lyr::Point2D> Cards::getRandomCardsAsTarget(unsigned int n, Game* game) const
{
    lyr::Vector<lyr::Point2D> candidates;
    for (const Card* card : m_cards) {
        if (isLive(card)) {
            candidates.push_back(card->center());
        }
    }
    lyr::Vector<lyr::Point2D> targets;
    if (candidates.empty()) {
        lyr::Point2D centre;
        if (game) {
            const lyr::Settings* settings = game->renderer()->settings();
            centre = lyr::Point2D(settings->width() * 0.5, settings->height() * 0.5);
        }
        targets.assign(n, centre);
        return targets;
    }
    // Every card once before any repeats.
    lyr::Vector<lyr::Point2D> pool = candidates;
    for (unsigned int i = 0; i < n; ++i) {
        if (pool.empty()) {
            targets.push_back(candidates[randomIndex(static_cast<uint32_t>(candidates.size()))]);
        } else {
            const uint32_t index = randomIndex(static_cast<uint32_t>(pool.size()));
            targets.push_back(pool[index]);
            pool.erase(pool.begin() + index);
        }
    }
    return targets;
}

lyr::Vector<lyr::String> Cards::getFarthestCardsFromPoint(const lyr::Point2D& point, unsigned int n) const
{
    lyr::Vector<lyr::Pair<double, lyr::String>> found;
    for (const Card* card : m_cards) {
        if (isLive(card)) {
            found.push_back(lyr::Pair<double, lyr::String>(distance(point, card->center()), card->name()));
        }
    }
    lyr::Vector<lyr::String> names;
    if (n == 0) {
        return names;
    }
    if (found.size() > n) {
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        found.resize(n);
    }
    for (const auto& entry : found) {
        names.push_back(entry.second);
    }
    return names;
}

void Cards::setCardHitSounds(const lyr::Vector<lyr::String>& sounds, lyr::Vector<double> minimumIntervals)
{
    m_hit_sounds = sounds;
    m_hit_intervals = std::move(minimumIntervals);
}

void Cards::tryPlayCardHitSound()
{
    if (m_game && !m_hit_sounds.empty()) {
        m_game->playSound(m_hit_sounds[0], false, false);
    }
}

} // namespace game::cards
