/*
 * Lays one picture per language out as a row of thin strips, then moves, ripples and fades it as a
 * scene node. init must come first: it resolves the pictures, creates the strips, starts the three
 * timers and does the first layout. After that render does the rest: it pauses or resumes the
 * timers with the game, switches the centre between rest and travel, and while the game runs calls
 * rebuildSprites, which turns centre, wave phase and age into strip areas, texture parts and
 * colour. rebuildSprites also stores the picture's half sizes, which render needs to choose its
 * next target.
 */
#include "sfx/wavingactionhint.h"

#include "game/game.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"
#include "utils/rand15.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace sfx
{

namespace
{

constexpr double TwoPi = 2 * std::numbers::pi;

struct Extent
{
    double low, high;
};

// Starts from a real corner, not from 0, so a rectangle lying wholly on one side of the axis still
// gets its true range. The corners may come in any order: x values 5, 1, 1, 5 give 1 to 5, so a
// mirrored rectangle still has a positive width.
Extent extentX(const lyr::Rect2D& rect)
{
    Extent e{rect[0].x(), rect[0].x()};
    for (int i = 1; i < 4; ++i) {
        e.low = std::min(e.low, rect[i].x());
        e.high = std::max(e.high, rect[i].x());
    }
    return e;
}

Extent extentY(const lyr::Rect2D& rect)
{
    Extent e{rect[0].y(), rect[0].y()};
    for (int i = 1; i < 4; ++i) {
        e.low = std::min(e.low, rect[i].y());
        e.high = std::max(e.high, rect[i].y());
    }
    return e;
}

/// A timer counts as paused when it was started and is not running.
bool paused(const lyr::PausableTimer& timer)
{
    return timer.started() && !timer.running();
}

} // namespace

WavingActionHint::WavingActionHint() = default;

WavingActionHint::~WavingActionHint()
{
    for (lyr::Sprite2D* strip : m_strips) {
        strip->delRef();
    }
}

void WavingActionHint::init(Game* game, const lyr::Vector<lyr::String>& names, unsigned int stripsPerHalfWave,
                            unsigned int waveCount, double moveTime, double restTime, double wavePeriod,
                            double lifetime, double margin, const lyr::AColor& color)
{
    m_lifetime = lifetime;
    m_base_transparency = color.a();
    m_game = game;

    // Collected in locals first: when a lookup throws, the earlier pictures stay together with the
    // strips and counts they were built with, and rebuildSprites can go on indexing them.
    lyr::Vector<lyr::Sprite2D::Options*> options;
    lyr::Vector<lyr::Texture*> textures;
    for (const lyr::String& name : names) {
        const Game::SpriteOptionsAndTexture found = game->fetchSpriteOptionsByName(name);
        if (!found.first) {
            throw std::invalid_argument("Unable to find options:" + std::string(name));
        }
        if (!found.second) {
            throw std::invalid_argument("Unable to find texture:" + std::string(found.first->Texture));
        }
        options.push_back(found.first);
        textures.push_back(found.second);
    }
    m_options = options;
    m_textures = textures;
    m_moving = false;
    m_strips_per_half_wave = stripsPerHalfWave;
    m_wave_count = waveCount;
    m_move_time = moveTime;
    m_rest_time = restTime;
    m_wave_period = wavePeriod;
    m_margin = margin;

    for (lyr::Sprite2D* strip : m_strips) {
        strip->delRef();
    }
    m_strips.clear();
    // Two half waves per wave, plus one spare strip for the moment when the first strip is cut
    // narrow. With 4 strips per half wave and 3 waves that is 2 * 4 * 3 + 1 = 25.
    const std::size_t count = 2 * static_cast<std::size_t>(stripsPerHalfWave) * waveCount + 1;
    m_strips.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto* strip = new lyr::Sprite2D();
        // The hint's own reference, given back in the destructor or by the next init.
        strip->addRef();
        // rebuildSprites reads the colour back from strip 0, so this is where its red, green and
        // blue come from.
        strip->setColor(color);
        // A hint already in a scene gives its new strips that scene, or they would never draw.
        if (lyr::Scene* current = scene()) {
            strip->setScene(current);
            strip->rendererChanged();
        }
        m_strips.push_back(strip);
    }

    // The picture starts at the centre of the wander box, resting.
    const lyr::Settings* settings = game->renderer()->settings();
    m_x = m_start_x = m_target_x = static_cast<double>(settings->width()) / 2;
    m_y = m_start_y = m_target_y = (static_cast<double>(settings->height()) - margin) / 2;

    // The timers, the carry and the position must be set before the layout below, which reads them
    // all.
    m_wave_timer.start();
    m_movement_timer.start();
    m_lifetime_timer.start();
    m_phase_carry = 0.0;
    rebuildSprites();
}

// Gives 0 for an empty list too, where it is no valid index, so callers test for an empty list
// first. Language 5 with 3 pictures also gives 0.
std::size_t WavingActionHint::pictureIndex() const
{
    const std::size_t language = m_game ? m_game->currentLanguage() : 0;
    return language < m_options.size() ? language : 0;
}

double WavingActionHint::phase()
{
    // Without a wave period the ripple stands still at the carried phase.
    if (std::fabs(m_wave_period) < 1e-6) {
        return m_phase_carry;
    }
    double phi = m_wave_timer.elapsed() / m_wave_period * TwoPi + m_phase_carry;
    if (phi > TwoPi) {
        // The restart drops the elapsed time, so the reduced phase has to go into the carry or the
        // ripple would jump. For 5π, ceil(2.5) - 1 = 2 turns are taken off and π is carried on.
        m_wave_timer.start();
        // start leaves the timer running, and a layout may be asked for while the game is paused.
        if (m_game && m_game->isPaused()) {
            m_wave_timer.pause();
        }
        // The same as subtracting 2π while above it, in constant time.
        phi -= TwoPi * (std::ceil(phi / TwoPi) - 1.0);
        m_phase_carry = phi;
    }
    return phi;
}

void WavingActionHint::rebuildSprites()
{
    if (!m_game || m_options.empty()) {
        for (lyr::Sprite2D* strip : m_strips) {
            strip->setVisible(false);
        }
        return;
    }
    // Looked up anew at each layout, so a change of language shows at the next one, with the new
    // picture's size.
    const std::size_t index = pictureIndex();
    lyr::Sprite2D::Options* options = m_options[index];
    lyr::Texture* texture = m_textures[index];
    const Extent wx = extentX(options->Rectangle);
    const Extent wy = extentY(options->Rectangle);
    const double w = wx.high - wx.low;
    const double h = wy.high - wy.low;
    m_half_width = w / 2;
    m_half_height = h / 2;
    const lyr::Settings* settings = m_game->renderer()->settings();
    const double screenWidth = static_cast<double>(settings->width());
    const double screenHeight = static_cast<double>(settings->height());
    m_right_limit = screenWidth - m_half_width;
    m_upper_limit = screenHeight - m_margin - m_half_height;

    const double phi = phase();
    const std::size_t n = 2 * static_cast<std::size_t>(m_strips_per_half_wave) * m_wave_count;
    if (n == 0) {
        // Only the extra strip exists, and nothing is laid out.
        m_strips[0]->setVisible(false);
        return;
    }
    lyr::Sprite2D* extra = m_strips[n];
    // At phase 0 the n full strips fill the width exactly. Otherwise the first strip is narrowed
    // and the spare one closes the gap at the right edge.
    extra->setVisible(std::fabs(phi) > 0);
    const std::size_t laidOut = extra->visible() ? n + 1 : n;

    // n is not zero here, so neither the strips per half wave nor the wave count is, and the
    // divisions by n and perHalf below are defined.
    const double sw = w / static_cast<double>(n);
    const lyr::Rect2D& coordinates = options->TextureRectangle;
    const double tw = (extentX(coordinates).high - extentX(coordinates).low) / static_cast<double>(n);
    const double p0x = coordinates.p0().x(), p0y = coordinates.p0().y();
    const double p2x = coordinates.p2().x(), p2y = coordinates.p2().y();

    lyr::AColor color = m_strips[0]->color();
    const double half = m_lifetime / 2;
    const double e = m_lifetime_timer.elapsed();
    // A higher alpha is more transparent. The fade starts from the base value and not from the
    // strip's present alpha, so repeated layouts do not add up. With a lifetime of 4000, a base of
    // 55 and an age of 3000 it is 55 + 0.5 * 200 = 155. A lifetime near zero skips the fade and
    // its division.
    if (std::fabs(half) >= 1e-6 && e >= half) {
        const double fade = m_base_transparency + (e - half) / half * (255 - m_base_transparency);
        // Keeps the conversion to an integer defined; a value outside these bounds leaves the
        // alpha as it was.
        if (std::isfinite(fade) && std::fabs(fade) < 1e15) {
            color.setA(static_cast<unsigned char>(static_cast<long long>(fade) & 0xFF));
        }
    }

    const double right = m_x + m_half_width;
    double x = m_x - m_half_width;
    double tx = p0x;
    // Moves the start of the sine back by the quarter turns begun in phi: 0 stays 0, and π gives
    // -2.
    long long k = -static_cast<long long>(std::ceil(phi / (std::numbers::pi / 2)));
    const double perHalf = static_cast<double>(m_strips_per_half_wave);
    for (std::size_t i = 0; i < laidOut; ++i, ++k) {
        // The sine plus a quarter turn is a cosine, so the shift runs from 0 up to perHalf and
        // back over 2 * perHalf strips, rounded to whole units. With 8 strips per half wave, k =
        // 0, 4 and 8 give 0, 4 and 8. Negative k fits in without a break because the cosine is
        // even.
        const double offset = std::round(
            (1 - std::sin(std::numbers::pi * static_cast<double>(k) / perHalf + std::numbers::pi / 2)) * 0.5 *
            perHalf);
        double nextX = x + sw;
        double nextTx = tx + tw;
        // The first strip gets only the share phi / 2π of a full one, in area and texture alike,
        // so the picture is not stretched. With n = 8, a width of 80 and phi = π the first strip
        // is 5 wide, seven are 10, and the spare one gets the last 5.
        if (i == 0 && std::fabs(phi) > 0.00001) {
            nextX = x + sw * phi / TwoPi;
            nextTx = tx + tw * phi / TwoPi;
        }
        // Cuts the last strip at the picture's edge and takes up rounding errors. The texture side
        // expects p0 to have the smaller x, since tx only grows towards p2.
        nextX = std::min(nextX, right);
        nextTx = std::min(nextTx, p2x);
        lyr::Sprite2D* strip = m_strips[i];
        // True on the first layout after a language change or after init; otherwise the strip
        // keeps its texture.
        if (strip->textureName() != options->Texture || strip->texture() != texture) {
            strip->setTexureName(options->Texture);
            strip->setTexture(texture);
        }
        lyr::Rect2D texturePart;
        texturePart[0] = lyr::Point2D(tx, p0y);
        texturePart[1] = lyr::Point2D(nextTx, p0y);
        texturePart[2] = lyr::Point2D(nextTx, p2y);
        texturePart[3] = lyr::Point2D(tx, p2y);
        strip->setTextureCoordinates(texturePart);
        strip->setArea(lyr::Rect2D(x, m_y - m_half_height + offset, nextX, m_y + m_half_height + offset));
        strip->setColor(color);
        x = nextX;
        tx = nextTx;
    }
}

void WavingActionHint::render()
{
    lyr::PausableTimer* timers[] = {&m_wave_timer, &m_movement_timer, &m_lifetime_timer};
    if (m_game && m_game->isPaused()) {
        for (lyr::PausableTimer* timer : timers) {
            if (timer->running()) {
                timer->pause();
            }
        }
    } else {
        for (lyr::PausableTimer* timer : timers) {
            if (paused(*timer)) {
                timer->resume();
            }
        }
        const double e = m_movement_timer.elapsed();
        if (m_moving) {
            // Tested before the division below, so a move time of 0 jumps straight to the target.
            // Setting the target itself also removes any remainder of the interpolation.
            if (e >= m_move_time) {
                m_movement_timer.start();
                m_moving = false;
                m_x = m_target_x;
                m_y = m_target_y;
            } else {
                m_x = m_start_x + (m_target_x - m_start_x) * e / m_move_time;
                m_y = m_start_y + (m_target_y - m_start_y) * e / m_move_time;
            }
        } else if (e >= m_rest_time && m_game) {
            m_movement_timer.start();
            m_start_x = m_x;
            m_start_y = m_y;
            // Two separate statements fix the order of the draws: x first, then y.
            const double r1 = utils::rand15();
            const double r2 = utils::rand15();
            m_moving = true;
            const lyr::Settings* settings = m_game->renderer()->settings();
            const double screenWidth = static_cast<double>(settings->width());
            const double screenHeight = static_cast<double>(settings->height());
            // The range keeps the whole picture inside the window. With a width of 800 and a half
            // width of 100, a draw of 0 gives 100 and one of 32767 gives 700. For y the margin is
            // taken off the height as well, so the upper edge stays below it.
            m_target_x = m_half_width + (screenWidth - m_half_width - m_half_width) * r1 / 32767;
            m_target_y = m_half_height + (screenHeight - m_margin - m_half_height - m_half_height) * r2 / 32767;
        }
        // Leaves before the layout and the drawing, so a hint past its lifetime is not shown again
        // even while it waits for removal.
        if (m_lifetime_timer.elapsed() >= m_lifetime) {
            // Queued during the scene's walk; the scene's reference is the only one.
            if (lyr::Scene* current = scene()) {
                current->removeNode(this);
            }
            return;
        }
        rebuildSprites();
    }
    // Its action cannot be taken while paused, and the pause menu stands over the field: not drawn until the game
    // goes on, then laid out again in the language chosen meanwhile.
    if (m_game && m_game->isPaused()) {
        return;
    }
    for (lyr::Sprite2D* strip : m_strips) {
        if (strip->visible()) {
            strip->render();
        }
    }
}

void WavingActionHint::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    for (lyr::Sprite2D* strip : m_strips) {
        strip->rendererChanged();
    }
}

void WavingActionHint::setScene(lyr::Scene* scene)
{
    // The base keeps the scene that init later hands to newly made strips.
    lyr::SceneNode::setScene(scene);
    for (lyr::Sprite2D* strip : m_strips) {
        strip->setScene(scene);
    }
}

} // namespace sfx
