#include "game/bullets/bulletsettings.h"

#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimation.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <utility>

namespace game::bullets
{

BulletSettings::BulletSettings(const BulletSettings& other)
    : m_graze_animation(other.m_graze_animation),
      m_graze_texture(other.m_graze_texture),
      m_graze_options(other.m_graze_options),
      m_max_radius(other.m_max_radius),
      m_max_sounds(other.m_max_sounds),
      m_max_count(other.m_max_count),
      m_interval(other.m_interval),
      m_sound(other.m_sound),
      m_sound_hold_time(other.m_sound_hold_time),
      m_score_per_graze(other.m_score_per_graze)
{
    if (m_graze_animation) {
        m_graze_animation->addRef();
    }
}

BulletSettings::BulletSettings(BulletSettings&& other) noexcept
{
    swap(other);
}

BulletSettings& BulletSettings::operator=(const BulletSettings& other)
{
    if (this != &other) {
        BulletSettings copy(other);
        swap(copy);
    }
    return *this;
}

BulletSettings& BulletSettings::operator=(BulletSettings&& other) noexcept
{
    if (this != &other) {
        BulletSettings taken(std::move(other));
        swap(taken);
    }
    return *this;
}

BulletSettings::~BulletSettings()
{
    if (m_graze_animation) {
        m_graze_animation->delRef();
    }
}

void BulletSettings::swap(BulletSettings& other) noexcept
{
    std::swap(m_graze_animation, other.m_graze_animation);
    std::swap(m_graze_texture, other.m_graze_texture);
    std::swap(m_graze_options, other.m_graze_options);
    std::swap(m_max_radius, other.m_max_radius);
    std::swap(m_max_sounds, other.m_max_sounds);
    std::swap(m_max_count, other.m_max_count);
    std::swap(m_interval, other.m_interval);
    m_sound.swap(other.m_sound);
    std::swap(m_sound_hold_time, other.m_sound_hold_time);
    std::swap(m_score_per_graze, other.m_score_per_graze);
}

void BulletSettings::init(const GameplayProcess* process)
{
    Game* game = process ? process->game() : nullptr;
    if (!game) {
        return;
    }
    const lyr::String sprite = game->evalAndGet<lyr::String>("game.GameplayProcess.grazeDefaultSprite").valueOr("");
    lyr::Sprite2D::Options* options = findInDefaultTree<lyr::Sprite2D::Options>(game->renderer(), sprite);
    if (!options) {
        return;
    }
    lyr::Texture* texture = findInDefaultTree<lyr::Texture>(game->renderer(), options->Texture);
    if (!texture) {
        return;
    }
    m_graze_options = options;
    m_graze_texture = texture;
    if (m_graze_animation) {
        m_graze_animation->delRef();
        m_graze_animation = nullptr;
    }
    lyr::animations::Animation* animation =
        game->evalAndGet<lyr::animations::Animation*>("game.GameplayProcess.grazeAnimation").valueOr(nullptr);
    m_sound = game->evalAndGet<lyr::String>("game.GameplayProcess.grazeSound").valueOr(m_sound);
    m_max_radius = game->evalAndGet<double>("game.GameplayProcess.grazeMaxRadius").valueOr(m_max_radius);
    m_max_sounds = game->evalAndGet<unsigned int>("game.GameplayProcess.grazeMaxSounds").valueOr(m_max_sounds);
    m_max_count = game->evalAndGet<unsigned int>("game.GameplayProcess.grazeMaxCount").valueOr(m_max_count);
    m_interval = game->evalAndGet<double>("game.GameplayProcess.grazeInterval").valueOr(m_interval);
    m_sound_hold_time = game->evalAndGet<double>("game.GameplayProcess.grazeScoreBonus").valueOr(m_sound_hold_time);
    if (animation) {
        animation->addRef();
        m_graze_animation = animation;
    }
    // The same value as the per-bullet limit, read again as the score of one graze.
    m_score_per_graze = game->evalAndGet<unsigned int>("game.GameplayProcess.grazeMaxCount").valueOr(m_score_per_graze);
}

} // namespace game::bullets
