/*
 * Counts down the time of a level, then blinks a label and afterwards sends bursts of bullets in
 * from the screen edges at random intervals. process() drives this on each call: m_emit tells the
 * countdown from the snowing phase, and a non-null m_instance means the blink is still playing.
 * Each phase has its own timer, and m_start_time adds the time already elapsed in a loaded game.
 * loadFromState must come before start, which picks the timers to run from m_emit.
 */
#include "game/snow/snow.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/bullets/bulletspeed.h"
#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/randomdraws.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "font/font.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "utils/cp1251.h"

#include <algorithm>
#include <climits>

namespace game::snow
{

namespace
{

lyr::animations::Animations* animationsOf(Game* game)
{
    lyr::Renderer* renderer = game ? game->renderer() : nullptr;
    return renderer ? renderer->animations() : nullptr;
}

} // namespace

// Label and blink are held by a reference of their own until the destructor. The speed vectors
// have four entries because randomSpeed indexes 0 to 3 without a check.
Snow::Snow()
    : m_generator(m_device()), m_min_speed(4, lyr::Point2D(0, 0)), m_max_speed(4, lyr::Point2D(0, 0)),
      m_label(new lyr::Label()), m_blink(new lyr::animations::Blinking())
{
    m_label->addRef();
    m_label->setHasFormatting(false);
    m_blink->addRef();
    m_blink->setLooped(false);
}

Snow::~Snow()
{
    // The blink's callbacks capture this and its removal uses the label, so it goes before the
    // references are released.
    dropBlink();
    removeLabel();
    m_label->delRef();
    m_blink->delRef();
}

void Snow::report(double remaining) const
{
    if (m_game) {
        m_game->gameplayProcess()->onRemainingTimeUpdated(remaining, m_time_to_finish);
    }
}

double Snow::screenWidth() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    return renderer ? renderer->settings()->width() : 0.0;
}

double Snow::screenHeight() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    return renderer ? renderer->settings()->height() : 0.0;
}

bool Snow::isLabelShown() const
{
    lyr::Scene* scene = m_label->scene();
    return scene && scene->findLayer(m_label) >= 0;
}

void Snow::removeLabel()
{
    lyr::Scene* scene = m_label->scene();
    if (scene && scene->findLayer(m_label) >= 0) {
        scene->removeNode(m_label);
    }
}

void Snow::forgetInstance()
{
    if (m_instance) {
        lyr::animations::Instance* instance = m_instance;
        // The member is cleared before the release, so nothing that runs during delRef can reach
        // the old instance through it.
        m_instance = nullptr;
        instance->delRef();
    }
}

// Detaches the blink without running onBlinkEnd. The label is taken down here only when the
// animations still held the instance.
void Snow::dropBlink()
{
    if (!m_instance) {
        return;
    }
    // A blink left in the animations must not call back into the Snow.
    m_instance->clearCallbacks();
    lyr::animations::Animations* animations = animationsOf(m_game);
    if (animations && animations->find(m_instance) >= 0) {
        animations->remove(m_instance);
        removeLabel();
    }
    forgetInstance();
}

// Only the phase flag changes; the timers and m_start_time keep their values until start or a
// load.
void Snow::reset()
{
    m_emit = false;
}

// Leaves m_start_time alone, so time restored by loadFromState still counts on top of the fresh
// timers.
void Snow::start()
{
    m_enabled = true;
    m_level_timer.start();
    if (m_emit) {
        m_emission_timer.start();
    }
    // A pause set before the start must hold, so the timer of the current phase stops at once.
    if (m_paused) {
        (m_emit ? m_emission_timer : m_level_timer).pause();
    }
    dropBlink();
    m_top_wall_offset = 0.0;
    if (m_game) {
        m_top_wall_offset = m_game->evalAndGet<double>("game.GameplayProcess.topWallOffset").valueOr(0.0);
    }
}

void Snow::pause()
{
    // The flag is kept besides pausing, because timers started later, as in onBlinkEnd, must check
    // it.
    m_paused = true;
    if (!m_emit) {
        if (m_level_timer.started()) {
            m_level_timer.pause();
        }
    } else if (m_instance) {
        // During the blink the emission timer is already held at 0, so only the animation needs
        // pausing.
        m_instance->pause();
    } else if (m_emission_timer.started()) {
        m_emission_timer.pause();
    }
}

void Snow::resume()
{
    m_paused = false;
    // A timer that never started must not start now.
    if (!m_emit) {
        if (m_level_timer.started()) {
            m_level_timer.resume();
        }
    } else if (m_instance) {
        // Resuming the emission timer here would count the rest of the blink as snowing time;
        // onBlinkEnd starts it instead.
        m_instance->resume();
    } else if (m_emission_timer.started()) {
        m_emission_timer.resume();
    }
}

void Snow::process()
{
    if (!m_enabled) {
        return;
    }
    if (!m_emit) {
        // With 20000 loaded, 15000 on the timer and a limit of 60000, 25000 is reported as
        // remaining.
        const double elapsed = m_level_timer.elapsed() + m_start_time;
        if (elapsed < m_time_to_finish) {
            report(m_time_to_finish - elapsed);
            return;
        }
        // The loaded time belongs to the countdown and must not shorten the first emission delay.
        m_start_time = 0.0;
        showLabel();
        m_emit = true;
        // Held at 0 through the blink: a game saved meanwhile snows from the start of the phase.
        m_emission_timer.start();
        m_emission_timer.pause();
        report(0.0);
        if (m_game) {
            m_game->playSound("sounds/hurry_up", false, false);
        }
        return;
    }
    // No bullets come until onBlinkEnd has cleared the instance.
    if (m_instance) {
        return;
    }
    // After a load with 300 already elapsed and a delay of 1000, the burst comes when the timer
    // reads 700.
    if (m_emission_timer.elapsed() + m_start_time >= m_next_delay) {
        m_start_time = 0.0;
        drawNextDelay();
        // The timer restarts from now, so a late call gives one burst and the overshoot is not
        // carried over.
        m_emission_timer.start();
        if (m_paused) {
            m_emission_timer.pause();
        }
        emitBullets();
    }
}

void Snow::showLabel()
{
    // Text and position are refreshed first, since the language may have changed since the last
    // showing.
    onLanguageChanged();
    lyr::Sprite2D* player = m_game ? m_game->gameplayProcess()->playerSprite() : nullptr;
    lyr::Scene* scene = player ? player->scene() : nullptr;
    m_label->setVisible(true);
    if (scene) {
        m_label->setScene(scene);
        // The label may still be in the scene, and it must not be added twice.
        if (scene->findLayer(m_label) < 0) {
            scene->addNode(m_label);
        }
    }
    forgetInstance();
    auto* instance = new lyr::animations::Instance();
    // This reference keeps m_instance valid until forgetInstance gives it back.
    instance->addRef();
    instance->setStartTime(0);
    instance->setObject(m_label);
    instance->setAnimation(m_blink);
    instance->disableStateRestoringOnFinish();
    instance->addCallbackOnEnd(lyr::animations::makeFunctionCall([this] { onBlinkEnd(); }));
    // A pause in the frame the label came up reaches the blink before its first walk, when it cannot pause yet.
    instance->addCallbackOnStart(lyr::animations::makeFunctionCall([this, instance] {
        // The comparison keeps a blink that has since been replaced from acting.
        if (m_paused && m_instance == instance) {
            instance->pause();
        }
    }));
    // Set before the instance is added, so that the start callback finds it current.
    m_instance = instance;
    if (lyr::animations::Animations* animations = animationsOf(m_game)) {
        animations->add(instance);
    }
}

void Snow::onBlinkEnd()
{
    removeLabel();
    forgetInstance();
    // The first burst comes one full random delay after the blink ends, as the timer restarts from
    // 0.
    drawNextDelay();
    m_emission_timer.start();
    if (m_paused) {
        m_emission_timer.pause();
    }
}

void Snow::drawNextDelay()
{
    m_next_delay = randomDouble(m_emit_frequency.first, m_emit_frequency.second);
}

// Once snowing has begun, the whole level time counts as used.
double Snow::elapsedTime() const
{
    return m_emit ? m_time_to_finish : m_level_timer.elapsed();
}

// Returns to the countdown with the full time, whether called during the countdown, the blink or
// the snowing.
void Snow::resetTimeToFinish()
{
    if (m_emit) {
        if (m_instance) {
            dropBlink();
            // Needed besides dropBlink, which leaves the label up when the animations no longer
            // hold the instance.
            removeLabel();
        } else {
            m_emission_timer.stop();
        }
    }
    m_emit = false;
    report(m_time_to_finish);
    m_level_timer.start();
    if (m_paused) {
        m_level_timer.pause();
    }
    m_start_time = 0.0;
}

void Snow::setTimeToFinishLevel(double time)
{
    m_time_to_finish = time;
    report(m_emit ? 0.0 : time - m_start_time);
}

lyr::Pair<bool, double> Snow::currentState() const
{
    const lyr::PausableTimer& timer = m_emit ? m_emission_timer : m_level_timer;
    // m_start_time is included so that repeated saves add up: 20000 loaded and 5000 played are
    // saved as 25000.
    return lyr::Pair<bool, double>{m_emit, timer.elapsed() + m_start_time};
}

// Sets no timer going; the values take effect through start and process.
void Snow::loadFromState(const lyr::Pair<bool, double>& state)
{
    m_emit = state.first;
    m_start_time = state.second;
    report(m_emit ? 0.0 : m_time_to_finish - m_start_time);
}

void Snow::forcePauseTimer()
{
    // m_paused stays as it is, so a later start of the timer is not held back by this.
    m_level_timer.pause();
}

void Snow::onLanguageChanged()
{
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    // A language without a text gives an empty label.
    m_label->setString(language < m_texts.size() ? m_texts[language] : lyr::String());
    // The area is read after the text is set, because the centring depends on its size. On an 800
    // x 600 screen a 200 x 40 label gets the point (300, 320).
    const lyr::Rect2D area = m_label->area();
    const double w = area.width();
    const double h = area.height();
    m_label->setPoint(lyr::Point2D(screenWidth() / 2 - w / 2, screenHeight() / 2 + h / 2));
}

void Snow::setLabelProperties(double time, int blinkFrequency, const lyr::AColor& color,
                              const lyr::Vector<lyr::String>& texts, const lyr::String& font, unsigned int size)
{
    m_label_time = time;
    m_label_blink_frequency = blinkFrequency;
    m_label_color = color;
    m_label_font_size = size;
    m_blink->setTime(time);
    // A negative frequency would become a huge unsigned number, so it is taken as 0.
    m_blink->setFrequency(blinkFrequency > 0 ? static_cast<unsigned int>(blinkFrequency) : 0u);
    m_texts = texts;
    if (m_texts.size() >= 2) {
        // Only the text at index 1 is converted from UTF-8; the others are kept as given.
        m_texts[1] = utf8_to_cp1251(m_texts[1]);
    }
    m_label->setColor(color);
    // The text stays empty until onLanguageChanged picks one.
    m_label->setString("");
    m_label->setSize(size);
    m_font_name = font;
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    // When the font is not found the label keeps its current one.
    if (lyr::Font* found = game::findInDefaultTree<lyr::Font>(renderer, font)) {
        m_label->setFont(found);
    }
}

void Snow::setMinSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                       const lyr::Point2D& phase)
{
    // The order must match the indices in randomSpeed and the order in setMaxSpeed.
    m_min_speed = lyr::Vector<lyr::Point2D>{velocity, amplitude, period, phase};
}

void Snow::setMaxSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                       const lyr::Point2D& phase)
{
    m_max_speed = lyr::Vector<lyr::Point2D>{velocity, amplitude, period, phase};
}

void Snow::setBulletType(const lyr::String& name)
{
    m_bullet_type_name = name;
    const game::bullets::BulletRegistry* registry = m_game ? m_game->gameplayProcess()->bulletRegistry() : nullptr;
    // The name is resolved once, here, so the game must be set beforehand; without a registry the
    // type is INT_MIN.
    m_bullet_type = registry ? registry->bulletHash(name) : INT_MIN;
}

void Snow::setEmitFrequencyTimeDistribution(double minimum, double maximum)
{
    // The bounds may come in either order, since randomDouble sorts them.
    m_emit_frequency = lyr::Pair<double, double>{minimum, maximum};
}

void Snow::setAmountDistribution(unsigned int minimum, unsigned int maximum)
{
    m_amount = lyr::Pair<unsigned int, unsigned int>{minimum, maximum};
}

double Snow::randomDouble(double a, double b)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    return lo + game::uniformUnit(m_generator) * (hi - lo);
}

unsigned int Snow::randomUInt(unsigned int a, unsigned int b)
{
    const unsigned int lo = std::min(a, b);
    const unsigned int hi = std::max(a, b);
    const uint32_t span = hi - lo;
    // For the full range span + 1 would wrap to 0, so a raw output is used. For 2 to 5 the span is
    // 3 and four values are possible.
    if (span == UINT32_MAX) {
        return static_cast<unsigned int>(m_generator());
    }
    return lo + game::pickUniform(m_generator, span + 1);
}

lyr::Point2D Snow::randomPoint(const lyr::Point2D& a, const lyr::Point2D& b)
{
    // Separate statements fix x as the first draw; the language does not fix the order of
    // evaluating constructor arguments.
    const double x = randomDouble(a.x(), b.x());
    const double y = randomDouble(a.y(), b.y());
    return lyr::Point2D(x, y);
}

lyr::Point2D Snow::randomPosition(unsigned int bound)
{
    const double W = screenWidth();
    // y grows upwards, so a height of 600 with an offset of 20 puts the top edge at 580, which
    // also limits the side edges.
    const double top = screenHeight() - m_top_wall_offset;
    switch (bound) {
    case Top:
        return lyr::Point2D(randomDouble(0, W), top);
    case Left:
        return lyr::Point2D(0, randomDouble(0, top));
    case Right:
        return lyr::Point2D(W, randomDouble(0, top));
    default:
        return lyr::Point2D(0, 0);
    }
}

// Each component is drawn on its own between the two limits, so the parts of one speed are
// independent.
game::bullets::BulletSpeed Snow::randomSpeed()
{
    game::bullets::BulletSpeed speed;
    speed.constant_part = randomPoint(m_min_speed[0], m_max_speed[0]);
    speed.amplitude = randomPoint(m_min_speed[1], m_max_speed[1]);
    speed.period_part = randomPoint(m_min_speed[2], m_max_speed[2]);
    speed.initial_phase_part = randomPoint(m_min_speed[3], m_max_speed[3]);
    return speed;
}

void Snow::emitBullets()
{
    // Only the low three bits choose edges; a value such as 8 leaves none and falls back to Top.
    unsigned int mask = m_bounds >= 8 ? (m_bounds & 7u) : m_bounds;
    if ((mask & 7u) == 0) {
        mask = Top;
    }
    unsigned int edges[3];
    unsigned int count = 0;
    for (unsigned int bound : {Top, Left, Right}) {
        if (mask & bound) {
            edges[count++] = bound;
        }
    }
    const unsigned int n = randomUInt(m_amount.first, m_amount.second);
    GameplayProcess* process = m_game ? m_game->gameplayProcess() : nullptr;
    game::bullets::BulletRegistry* registry = process ? process->bulletRegistry() : nullptr;
    for (unsigned int i = 0; i < n; ++i) {
        // The edge is drawn anew for each bullet, so one burst can come from several edges.
        const unsigned int edge = edges[game::pickUniform(m_generator, count)];
        const lyr::Point2D position = randomPosition(edge);
        game::bullets::Bullet* bullet = registry ? registry->takeBullet(m_bullet_type) : nullptr;
        // Drawn even without a bullet, so the sequence of random draws does not depend on whether
        // one was available.
        const game::bullets::BulletSpeed speed = randomSpeed();
        if (bullet) {
            bullet->init(process, position, speed, 0.0);
            bullet->start(process);
        }
    }
}

} // namespace game::snow
