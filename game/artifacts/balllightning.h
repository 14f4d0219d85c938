#pragma once

#include "game/artifacts/artifactrockets.h"

namespace irrklang
{
class ISound;
}

namespace lyr
{
class Sprite2D;
namespace animations
{
class Animations;
class Instance;
} // namespace animations
} // namespace lyr

namespace game::artifacts
{

/// A ball of lightning flying at a constant velocity from where the player launched it: an animated sprite over a
/// rectangle body in the world's group "artifact_rocket", crackling in a loop while it flies. It passes through
/// every card and boss it touches and goes back to its pool once past the top of the window. Its look, body, sound
/// and speed are the manager's.
class BallLightning : public ArtifactRocket
{
public:
    /// Makes the sprite, the instance and the body, holding a reference on each.
    BallLightning();
    /// Stops and lets go of the sound, releases the sprite, the instance and the body.
    ~BallLightning() override;
    LYR_CLASS_METADATA("game::artifacts::BallLightning", game::artifacts::ArtifactRocket)

    void construct(ArtifactRockets* manager) override;
    void init(ArtifactRockets* manager, const ArtifactRocketSettings& settings) override;
    void start() override;
    void pause() override;
    void resume() override;
    void process() override;
    /// Nothing: a ball lightning flies on after a hit.
    void onDamageDealt() override;
    /// The body's rectangle in red while the sprite is in a scene.
    void renderDebugShape() override;
    /// {"time", "point", "velocity"}.
    picojson::value serialize() override;
    void deserialize(const picojson::value& record, ArtifactRockets* manager, const lyr::Size2D& savedScreenSize,
                     const ArtifactRocketSettings& settings) override;
    lyr::p2d::Body* body() override { return m_body; }
    /// Stops the sound and takes the sprite out of its scene.
    void resetState() override;

    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::animations::Instance* instance() const { return m_instance; }
    irrklang::ISound* sound() const { return m_sound; }

private:
    /// The animations process of the renderer of the sprite's scene; null when it is in no scene.
    lyr::animations::Animations* sceneAnimations() const;
    void placeSprite(const ArtifactRocketSettings& settings, const lyr::Point2D& middle);
    void dropSound();
    void takeSpriteOutOfScene();

    ArtifactRockets* m_manager = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::animations::Instance* m_instance = nullptr;
    lyr::p2d::Body* m_body = nullptr;
    irrklang::ISound* m_sound = nullptr;
};

} // namespace game::artifacts

LYR_DB_TYPENAME("game::artifacts::BallLightning", true, game::artifacts::BallLightning);
