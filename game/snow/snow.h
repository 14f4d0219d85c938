#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "threads/timer.h"

#include <random>

class Game;

namespace lyr
{
class Label;
namespace animations
{
class Blinking;
class Instance;
} // namespace animations
} // namespace lyr

namespace game::bullets
{
struct BulletSpeed;
}

namespace game::snow
{

/// The screen edges snow may come from, as bits of a mask.
enum Bound : unsigned int
{
    Top = 1,
    Left = 2,
    Right = 4,
};

/// The level's time limit. While the battle runs it counts down and reports the remaining time; when the time is up a
/// warning label blinks in the middle of the screen, then bullets of one type "snow" from the chosen screen edges at
/// random delays, in random numbers, at random points and speeds, until the limit restarts or the level is reset.
class Snow
{
public:
    Snow();
    Snow(const Snow&) = delete;
    Snow& operator=(const Snow&) = delete;
    /// Takes the label off the screen and its blink out of the animations.
    ~Snow();

    void setGame(Game* game) { m_game = game; }
    /// Clears the emitting flag.
    void reset();
    /// Enables the snow, restarts the level timer (and the emission timer while emitting), forgets a blinking label
    /// and reads the top wall offset.
    void start();
    /// Pauses the running phase: the level timer while counting down, the blink while the label blinks, else the
    /// emission timer.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Counts down and reports, shows the label when the time is up, and emits once the label has gone.
    void process();
    /// The level's time limit, ms.
    double timeToFinishLevel() const { return m_time_to_finish; }
    /// Milliseconds of the level timer without the start offset; the time limit while emitting.
    double elapsedTime() const;
    /// Restarts the level's time limit (a blinking label leaves at once) and reports the full time.
    void resetTimeToFinish();
    /// Sets the time limit and reports the remaining and total time to the gameplay process.
    void setTimeToFinishLevel(double time);
    /// Switches the snow's work on or off; the timers go on running.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /// A time added to the running timer's own (a restored level's).
    void setStartTime(double time) { m_start_time = time; }
    double startTime() const { return m_start_time; }
    void setShouldEmitBullets(bool value) { m_emit = value; }
    bool isEmitting() const { return m_emit; }
    /// Emitting, and the elapsed time of the running timer plus the start offset.
    lyr::Pair<bool, double> currentState() const;
    /// Emitting flag and start offset from the saved pair; reports the remaining time.
    void loadFromState(const lyr::Pair<bool, double>& state);
    /// Pauses the level timer only.
    void forcePauseTimer();
    /// The label's text in the current language, centred on the screen.
    void onLanguageChanged();

    /// The blink's time and frequency, the label's colour, texts per language, font and size.
    void setLabelProperties(double time, int blinkFrequency, const lyr::AColor& color,
                            const lyr::Vector<lyr::String>& texts, const lyr::String& font, unsigned int size);
    /// Lower bounds of the four parts of a bullet's speed: velocity, amplitude, period and phase.
    void setMinSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                     const lyr::Point2D& phase);
    void setMaxSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                     const lyr::Point2D& phase);
    /// The type of the bullets, looked up in the gameplay process's bullet registry.
    void setBulletType(const lyr::String& name);
    /// Bit mask of the edges snow comes from (Bound).
    void setBoundsToEmitBullets(unsigned int mask) { m_bounds = mask; }
    /// The range of the delay between two emissions, ms.
    void setEmitFrequencyTimeDistribution(double minimum, double maximum);
    /// The range of the number of bullets per emission.
    void setAmountDistribution(unsigned int minimum, unsigned int maximum);

    const lyr::String& bulletType() const { return m_bullet_type_name; }
    int bulletTypeIndex() const { return m_bullet_type; }
    unsigned int boundsToEmitBullets() const { return m_bounds; }
    double labelTime() const { return m_label_time; }
    int labelBlinkFrequency() const { return m_label_blink_frequency; }
    const lyr::AColor& labelColor() const { return m_label_color; }
    /// The texts as the label shows them (the Russian one in code page 1251).
    const lyr::Vector<lyr::String>& labelTexts() const { return m_texts; }
    const lyr::String& labelFont() const { return m_font_name; }
    unsigned int labelFontSize() const { return m_label_font_size; }
    /// Velocity, amplitude, period and phase.
    const lyr::Vector<lyr::Point2D>& minSpeed() const { return m_min_speed; }
    const lyr::Vector<lyr::Point2D>& maxSpeed() const { return m_max_speed; }
    const lyr::Pair<double, double>& emitFrequencyTimeDistribution() const { return m_emit_frequency; }
    const lyr::Pair<unsigned int, unsigned int>& amountDistribution() const { return m_amount; }
    /// Whether the level timer runs (started and not paused).
    bool isLevelTimerRunning() const { return m_level_timer.running(); }
    double topWallOffset() const { return m_top_wall_offset; }
    double nextEmissionDelay() const { return m_next_delay; }

    lyr::Label* label() const { return m_label; }
    /// The blink of the label while it blinks, else null.
    lyr::animations::Instance* labelInstance() const { return m_instance; }
    /// Whether the label is in a scene.
    bool isLabelShown() const;

    /// Emits one group of bullets now.
    void emitBullets();
    std::mt19937& generator() { return m_generator; }
    /// A real between the two bounds, in either order.
    double randomDouble(double a, double b);
    /// A whole number between the two bounds, both included, in either order.
    unsigned int randomUInt(unsigned int a, unsigned int b);
    lyr::Point2D randomPoint(const lyr::Point2D& a, const lyr::Point2D& b);
    /// A point on the edge; (0, 0) for anything that is not one edge.
    lyr::Point2D randomPosition(unsigned int bound);
    game::bullets::BulletSpeed randomSpeed();

private:
    /// GameplayProcess::onRemainingTimeUpdated, when a game is set.
    void report(double remaining) const;
    /// The time is up: the label, its blink and the sound.
    void showLabel();
    /// The end of the blink: the label leaves and the emissions begin.
    void onBlinkEnd();
    /// Takes a blink still in the animations out of them (and the label off the screen), and forgets it.
    void dropBlink();
    /// Drops the Snow's reference on the blink's instance.
    void forgetInstance();
    /// Takes the label out of its scene.
    void removeLabel();
    void drawNextDelay();
    double screenWidth() const;
    double screenHeight() const;

    std::random_device m_device;
    std::mt19937 m_generator;
    Game* m_game = nullptr;
    bool m_emit = false;
    lyr::PausableTimer m_level_timer;
    lyr::PausableTimer m_emission_timer;
    double m_time_to_finish = 0.0;
    unsigned int m_bounds = 0;
    lyr::Pair<double, double> m_emit_frequency{0.0, 0.0};
    double m_next_delay = 0.0;
    lyr::Pair<unsigned int, unsigned int> m_amount{0u, 0u};
    lyr::Vector<lyr::Point2D> m_min_speed;
    lyr::Vector<lyr::Point2D> m_max_speed;
    lyr::String m_font_name;
    int m_bullet_type = 0;
    lyr::String m_bullet_type_name;
    lyr::animations::Instance* m_instance = nullptr;  // one reference while remembered
    double m_start_time = 0.0;
    lyr::Label* m_label = nullptr;
    lyr::animations::Blinking* m_blink = nullptr;
    double m_top_wall_offset = 0.0;
    lyr::Vector<lyr::String> m_texts;
    bool m_enabled = true;
    bool m_paused = false;
    double m_label_time = 0.0;
    int m_label_blink_frequency = 0;
    lyr::AColor m_label_color;
    unsigned int m_label_font_size = 0;
};

} // namespace game::snow
