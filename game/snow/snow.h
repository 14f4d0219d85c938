// Stand-in until subsystem 14: the level's time limit and its pausable level timer, reported to the gameplay process, with the snow's settings kept and given back; it emits no bullet and shows no label.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "threads/timer.h"

class Game;

namespace game::snow
{

/// The snow of a level: bullets falling from the screen edges, and the level's time limit.
class Snow
{
public:
    Snow();
    Snow(const Snow&) = delete;
    Snow& operator=(const Snow&) = delete;
    ~Snow();

    void setGame(Game* game) { m_game = game; }
    /// Clears the emitting flag.
    void reset();
    /// Enables the time limit and starts the level timer from 0 (and the emission timer while emitting).
    void start();
    /// The running timer (the level timer while counting down, else the emission timer).
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// While enabled and counting down: reports the remaining time, and once it is up turns to emitting (no
    /// bullets, no label) and reports 0.
    void process();
    /// The level's time limit, ms.
    double timeToFinishLevel() const { return m_time_to_finish; }
    /// Milliseconds of the level timer without the start offset; the time limit while emitting.
    double elapsedTime() const;
    /// Restarts the level's time limit and reports the full time.
    void resetTimeToFinish();
    /// Sets the time limit and reports the remaining and total time to the gameplay process.
    void setTimeToFinishLevel(double time);
    /// Switches the level's time limit on or off.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    /// A time added to the level timer's own (a restored level's).
    void setStartTime(double time) { m_start_time = time; }
    double startTime() const { return m_start_time; }
    void setShouldEmitBullets(bool value) { m_emit = value; }
    bool isEmitting() const { return m_emit; }
    /// Emitting, elapsed time of the running timer plus its start offset.
    lyr::Pair<bool, double> currentState() const;
    /// Emitting flag and start offset from the saved pair; reports the remaining time.
    void loadFromState(const lyr::Pair<bool, double>& state);
    /// Pauses the level timer.
    void forcePauseTimer();
    /// Nothing: the label is left out.
    void onLanguageChanged();

    void setLabelProperties(double time, int blinkFrequency, const lyr::AColor& color,
                            const lyr::Vector<lyr::String>& texts, const lyr::String& font, unsigned int size);
    void setMinSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                     const lyr::Point2D& phase);
    void setMaxSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                     const lyr::Point2D& phase);
    void setBulletType(const lyr::String& name) { m_bullet_type = name; }
    /// Bit mask of the edges snow comes from: 1 top, 2 left, 4 right.
    void setBoundsToEmitBullets(unsigned int mask) { m_bounds = mask; }
    void setEmitFrequencyTimeDistribution(double minimum, double maximum);
    void setAmountDistribution(unsigned int minimum, unsigned int maximum);

    const lyr::String& bulletType() const { return m_bullet_type; }
    unsigned int boundsToEmitBullets() const { return m_bounds; }
    double labelTime() const { return m_label_time; }
    int labelBlinkFrequency() const { return m_label_blink_frequency; }
    const lyr::AColor& labelColor() const { return m_label_color; }
    const lyr::Vector<lyr::String>& labelTexts() const { return m_label_texts; }
    const lyr::String& labelFont() const { return m_label_font; }
    unsigned int labelFontSize() const { return m_label_font_size; }
    /// Velocity, amplitude, period and phase.
    const lyr::Vector<lyr::Point2D>& minSpeed() const { return m_min_speed; }
    const lyr::Vector<lyr::Point2D>& maxSpeed() const { return m_max_speed; }
    const lyr::Pair<double, double>& emitFrequencyTimeDistribution() const { return m_emit_frequency; }
    const lyr::Pair<unsigned int, unsigned int>& amountDistribution() const { return m_amount; }
    /// Whether the level timer runs (started and not paused).
    bool isLevelTimerRunning() const { return m_level_timer.running(); }

private:
    /// GameplayProcess::onRemainingTimeUpdated, when a game is set.
    void report(double remaining) const;
    /// The timer of the current phase.
    lyr::PausableTimer& runningTimer() { return m_emit ? m_emission_timer : m_level_timer; }

    Game* m_game = nullptr;
    lyr::PausableTimer m_level_timer;
    lyr::PausableTimer m_emission_timer;
    bool m_paused = false;
    bool m_enabled = true;
    bool m_emit = false;
    double m_time_to_finish = 0.0;
    double m_start_time = 0.0;
    lyr::String m_bullet_type;
    unsigned int m_bounds = 0;
    double m_label_time = 0.0;
    int m_label_blink_frequency = 0;
    lyr::AColor m_label_color;
    lyr::Vector<lyr::String> m_label_texts;
    lyr::String m_label_font;
    unsigned int m_label_font_size = 0;
    lyr::Vector<lyr::Point2D> m_min_speed;
    lyr::Vector<lyr::Point2D> m_max_speed;
    lyr::Pair<double, double> m_emit_frequency;
    lyr::Pair<unsigned int, unsigned int> m_amount;
};

} // namespace game::snow
