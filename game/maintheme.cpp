/*
 * Takes one looped sound through idle, playing and fading. stop() only starts the timer; the sound
 * gets quieter and ends through repeated processDecay() calls. The playing flag stays set until
 * the last of them, so a fading theme also counts as playing.
 */
#include "game/maintheme.h"

#include "sound/singlesound.h"

namespace game
{

MainTheme::MainTheme() : m_player(lyr::makeRef<lyr::irrklang::SingleSound>())
{
}

MainTheme::~MainTheme() = default;

void MainTheme::play(lyr::irrklang::Sound* sound, double volume)
{
    if (!sound) {
        return;
    }
    if (m_fading) {
        m_decay_timer.stop();
        m_fading = false;
        m_player->stop();
    }
    m_volume = volume;
    m_player->play2D(sound, volume, true);
    m_playing = true;
}

void MainTheme::stop()
{
    if (m_playing && !m_fading) {
        m_decay_timer.start();
        m_fading = true;
    }
}

void MainTheme::setVolume(double volume)
{
    if (m_playing && !m_fading) {
        m_volume = volume;
        m_player->setVolume(volume);
    }
}

void MainTheme::processDecay()
{
    if (!m_fading || !m_playing) {
        return;
    }
    m_decay_timer.stop();
    // Written so that a decay time that is not a number also fades in 0.1 ms.
    const double decay = m_decay_time > 0.1 ? m_decay_time : 0.1;
    // With a decay time of 200 and 50 ms elapsed the ratio is 0.25, so a volume of 0.8 drops to
    // 0.6. m_volume keeps the full value, from which each step is scaled.
    const double ratio = m_decay_timer.elapsed() / decay;
    if (ratio >= 1.0) {
        m_player->stop();
        m_fading = false;
        m_playing = false;
        return;
    }
    m_player->setVolume((1.0 - ratio) * m_volume);
}

void MainTheme::setDecayTime(double milliseconds)
{
    m_decay_time = milliseconds;
}

::irrklang::ISound* MainTheme::instance() const
{
    return m_player->instance();
}

} // namespace game
