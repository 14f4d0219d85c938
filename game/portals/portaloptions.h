#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Renderer;
class Texture;
namespace animations
{
class OptionList;
}
} // namespace lyr

namespace game::portals
{

/// The look of a portal's sprite: named sprite options, resolved on first use in the renderer's default tree with
/// their texture. A failed look-up is not repeated until the renderer, the name or a reset asks for it.
class PortalOptionSpriteData
{
public:
    PortalOptionSpriteData() = default;
    /// Copies the renderer and the name; the copy looks them up again itself.
    PortalOptionSpriteData(const PortalOptionSpriteData& other);
    PortalOptionSpriteData& operator=(const PortalOptionSpriteData& other);

    void setRenderer(lyr::Renderer* renderer);
    void setOptionsName(const lyr::String& name);
    /// Forgets what was found; the next use looks it up again.
    void reset();
    /// Looks the options and their texture up when needed: both are kept only when both are found.
    void tryRebuild();
    /// After tryRebuild; null when not found.
    lyr::Texture* texture();
    lyr::Sprite2D::Options* options();

    bool needsRebuild() const { return m_needs_rebuild; }
    lyr::Renderer* renderer() const { return m_renderer; }
    const lyr::String& optionsName() const { return m_options_name; }

private:
    bool m_needs_rebuild = true;
    lyr::Renderer* m_renderer = nullptr;
    lyr::Texture* m_texture = nullptr;
    lyr::Sprite2D::Options* m_options = nullptr;
    lyr::String m_options_name;
};

/// A frame animation of a portal kind, built on first use and shared by every portal of the kind.
class PortalOptionAnimation
{
public:
    explicit PortalOptionAnimation(bool looped);
    /// Copies the frames, the time and the looped flag; the copy builds its own animation.
    PortalOptionAnimation(const PortalOptionAnimation& other);
    PortalOptionAnimation& operator=(const PortalOptionAnimation& other);
    /// Releases the built animation.
    ~PortalOptionAnimation();

    /// Releases the built animation (instances that play it keep theirs) and stores the frames and time.
    void setProperties(const lyr::Vector<lyr::String>& frames, double time);
    void setLooped(bool looped);
    /// Releases the built animation.
    void reset();
    /// The animation over the frames, built when there is none; one reference held by this object.
    lyr::animations::OptionList* animation();

    bool isBuilt() const { return m_animation != nullptr; }
    const lyr::Vector<lyr::String>& frames() const { return m_frames; }
    double time() const { return m_time; }
    bool looped() const { return m_looped; }

private:
    void release();

    lyr::animations::OptionList* m_animation = nullptr;
    lyr::Vector<lyr::String> m_frames;
    double m_time = 0.0;
    bool m_looped = false;
};

/// A portal kind, keyed by the schema of the level objects it places: the looks of the portal and of the cloud
/// over it, six animations, the body circle, the ball's resize during a teleport and the two sounds.
class PortalOptions
{
public:
    PortalOptions();

    void setRenderer(lyr::Renderer* renderer);
    void setSpriteOptions(const lyr::String& portal, const lyr::String& cloud);
    void setDefaultPortalAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setDefaultCloudAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setExpandPortalAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setExpandCloudAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setShrinkPortalAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setShrinkCloudAnimation(const lyr::Vector<lyr::String>& frames, double time);
    void setBodyProperties(const lyr::Point2D& centerOffset, double radius);
    void setResizeProperties(double time, double size);
    void setSounds(const lyr::String& start, const lyr::String& end);

    /// Resolved on first use; null when the look is not found.
    lyr::Texture* portalTexture() { return m_portal.texture(); }
    lyr::Texture* cloudTexture() { return m_cloud.texture(); }
    lyr::Sprite2D::Options* portalOptions() { return m_portal.options(); }
    lyr::Sprite2D::Options* cloudOptions() { return m_cloud.options(); }
    lyr::animations::OptionList* defaultPortalAnimation() { return m_default_portal.animation(); }
    lyr::animations::OptionList* defaultCloudAnimation() { return m_default_cloud.animation(); }
    lyr::animations::OptionList* expandingPortalAnimation() { return m_expand_portal.animation(); }
    lyr::animations::OptionList* expandingCloudAnimation() { return m_expand_cloud.animation(); }
    lyr::animations::OptionList* shrinkPortalAnimation() { return m_shrink_portal.animation(); }
    lyr::animations::OptionList* shrinkCloudAnimation() { return m_shrink_cloud.animation(); }

    const lyr::Point2D& centerOffset() const { return m_center_offset; }
    double radius() const { return m_radius; }
    double resizeTime() const { return m_resize_time; }
    double resizeSize() const { return m_resize_size; }
    const lyr::String& teleportStartSound() const { return m_start_sound; }
    const lyr::String& teleportEndSound() const { return m_end_sound; }
    const PortalOptionSpriteData& portalLook() const { return m_portal; }
    const PortalOptionSpriteData& cloudLook() const { return m_cloud; }
    const PortalOptionAnimation& defaultPortal() const { return m_default_portal; }
    const PortalOptionAnimation& defaultCloud() const { return m_default_cloud; }

    /// Forgets the resolved looks and the built animations.
    void reset();

private:
    PortalOptionSpriteData m_portal;
    PortalOptionSpriteData m_cloud;
    PortalOptionAnimation m_default_portal{true};
    PortalOptionAnimation m_default_cloud{true};
    PortalOptionAnimation m_expand_portal{false};
    PortalOptionAnimation m_expand_cloud{false};
    PortalOptionAnimation m_shrink_portal{false};
    PortalOptionAnimation m_shrink_cloud{false};
    lyr::Point2D m_center_offset{0.0, 0.0};
    double m_radius = 0.0;
    double m_resize_time = 0.0;
    double m_resize_size = 0.0;
    lyr::String m_start_sound;
    lyr::String m_end_sound;
};

} // namespace game::portals
