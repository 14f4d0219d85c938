#include "game/artifacts/artifactrockets.h"

#include "animations/animationsanimation.h"

namespace game::artifacts
{

ArtifactRockets::ArtifactRockets() = default;

ArtifactRockets::~ArtifactRockets()
{
    if (m_ball_lightning_animation) {
        m_ball_lightning_animation->delRef();
    }
}

void ArtifactRockets::init()
{
}

void ArtifactRockets::reset()
{
}

void ArtifactRockets::spawn(const lyr::String&, const ArtifactRocketSettings&)
{
}

void ArtifactRockets::process()
{
}

void ArtifactRockets::start()
{
}

void ArtifactRockets::pause()
{
    m_paused = true;
}

void ArtifactRockets::resume()
{
    m_paused = false;
}

void ArtifactRockets::renderDebugShapes()
{
}

void ArtifactRockets::onDealtDamageByBody(lyr::p2d::Body*)
{
}

picojson::value ArtifactRockets::serialize() const
{
    return picojson::value(picojson::array());
}

void ArtifactRockets::deserialize(const picojson::value&, const lyr::Size2D&, const ArtifactRocketSettings&)
{
}

void ArtifactRockets::setBallLightningProperties(lyr::animations::Animation* animation,
                                                 const lyr::String& spriteOptions, const lyr::Rect2D& rect,
                                                 const lyr::Point2D& point, const lyr::String& name,
                                                 const lyr::Point2D& speed)
{
    if (animation) {
        animation->addRef();
    }
    if (m_ball_lightning_animation) {
        m_ball_lightning_animation->delRef();
    }
    m_ball_lightning_animation = animation;
    m_ball_lightning_options = spriteOptions;
    m_ball_lightning_rect = rect;
    m_ball_lightning_point = point;
    m_ball_lightning_name = name;
    m_ball_lightning_speed = speed;
}

} // namespace game::artifacts
