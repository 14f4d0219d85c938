#include "game/maintheme.h"

namespace game
{

MainTheme::MainTheme() = default;

MainTheme::~MainTheme() = default;

void MainTheme::play(lyr::irrklang::Sound*, double volume)
{
    m_volume = volume;
}

void MainTheme::stop()
{
}

void MainTheme::setVolume(double volume)
{
    m_volume = volume;
}

void MainTheme::processDecay()
{
}

void MainTheme::setDecayTime(double milliseconds)
{
    m_decay_time = milliseconds;
}

} // namespace game
