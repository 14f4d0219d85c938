/*
 * Keeps the look of a portal kind as names and numbers, and turns them into engine objects only
 * when asked. A setter for a look or an animation stores its values and drops whatever was made
 * from the old ones. The next getter then looks the sprite options and texture up again, or builds
 * a new animation list. PortalOptions passes such settings on to two looks and six animations,
 * stores the others plainly, and on reset drops the found and built objects while the settings
 * stay.
 */
#include "game/portals/portaloptions.h"

#include "game/findindefaulttree.h"

#include "animations/animationstexture.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace game::portals
{

// The found pointers and the rebuild flag are left at their defaults, so the copy starts with
// nulls and a look-up still due.
PortalOptionSpriteData::PortalOptionSpriteData(const PortalOptionSpriteData& other)
    : m_renderer(other.m_renderer), m_options_name(other.m_options_name)
{
}

PortalOptionSpriteData& PortalOptionSpriteData::operator=(const PortalOptionSpriteData& other)
{
    m_renderer = other.m_renderer;
    m_options_name = other.m_options_name;
    // Pointers found under the old renderer and name would not match the new ones. Assigning an
    // object to itself merely costs one more look-up.
    reset();
    return *this;
}

void PortalOptionSpriteData::setRenderer(lyr::Renderer* renderer)
{
    m_renderer = renderer;
    reset();
}

void PortalOptionSpriteData::setOptionsName(const lyr::String& name)
{
    m_options_name = name;
    reset();
}

void PortalOptionSpriteData::reset()
{
    m_needs_rebuild = true;
    m_texture = nullptr;
    m_options = nullptr;
}

void PortalOptionSpriteData::tryRebuild()
{
    if (!m_needs_rebuild) {
        return;
    }
    // Cleared before the search, so a missing name costs one search and not one on each call.
    m_needs_rebuild = false;
    lyr::Sprite2D::Options* options = findInDefaultTree<lyr::Sprite2D::Options>(m_renderer, m_options_name);
    if (!options) {
        return;
    }
    // The options name their texture, so they have to be found first. Without a texture m_options
    // stays null, so non-null options also mean that the texture was found.
    m_texture = findInDefaultTree<lyr::Texture>(m_renderer, options->Texture);
    if (m_texture) {
        m_options = options;
    }
}

lyr::Texture* PortalOptionSpriteData::texture()
{
    tryRebuild();
    return m_texture;
}

lyr::Sprite2D::Options* PortalOptionSpriteData::options()
{
    tryRebuild();
    return m_options;
}

PortalOptionAnimation::PortalOptionAnimation(bool looped) : m_looped(looped) {}

// Copying the pointer would make two destructors give back the one reference, so m_animation
// starts null.
PortalOptionAnimation::PortalOptionAnimation(const PortalOptionAnimation& other)
    : m_frames(other.m_frames), m_time(other.m_time), m_looped(other.m_looped)
{
}

PortalOptionAnimation& PortalOptionAnimation::operator=(const PortalOptionAnimation& other)
{
    // Self-assignment would otherwise drop a built list that is still valid.
    if (this != &other) {
        release();
        m_frames = other.m_frames;
        m_time = other.m_time;
        m_looped = other.m_looped;
    }
    return *this;
}

PortalOptionAnimation::~PortalOptionAnimation()
{
    release();
}

// Gives back the single reference taken in animation(). Nulling the pointer makes a second call do
// nothing and tells animation() to build anew.
void PortalOptionAnimation::release()
{
    if (m_animation) {
        m_animation->delRef();
        m_animation = nullptr;
    }
}

void PortalOptionAnimation::setProperties(const lyr::Vector<lyr::String>& frames, double time)
{
    // A built list was given the old frames and time, so it has to go before the new ones can
    // show.
    release();
    m_frames = frames;
    m_time = time;
}

void PortalOptionAnimation::setLooped(bool looped)
{
    release();
    m_looped = looped;
}

void PortalOptionAnimation::reset()
{
    release();
}

lyr::animations::OptionList* PortalOptionAnimation::animation()
{
    if (!m_animation) {
        m_animation = new lyr::animations::OptionList();
        // This reference belongs to the object and is paired with delRef in release(). The caller
        // gets none of its own, so it must add one to keep the list past a setter or reset.
        m_animation->addRef();
        m_animation->setList(m_frames);
        m_animation->setTime(m_time);
        m_animation->setLooped(m_looped);
    }
    return m_animation;
}

PortalOptions::PortalOptions() = default;

void PortalOptions::setRenderer(lyr::Renderer* renderer)
{
    m_portal.setRenderer(renderer);
    m_cloud.setRenderer(renderer);
}

void PortalOptions::setSpriteOptions(const lyr::String& portal, const lyr::String& cloud)
{
    m_portal.setOptionsName(portal);
    m_cloud.setOptionsName(cloud);
}

void PortalOptions::setDefaultPortalAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_default_portal.setProperties(frames, time);
}

void PortalOptions::setDefaultCloudAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_default_cloud.setProperties(frames, time);
}

void PortalOptions::setExpandPortalAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_expand_portal.setProperties(frames, time);
}

void PortalOptions::setExpandCloudAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_expand_cloud.setProperties(frames, time);
}

void PortalOptions::setShrinkPortalAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_shrink_portal.setProperties(frames, time);
}

void PortalOptions::setShrinkCloudAnimation(const lyr::Vector<lyr::String>& frames, double time)
{
    m_shrink_cloud.setProperties(frames, time);
}

void PortalOptions::setBodyProperties(const lyr::Point2D& centerOffset, double radius)
{
    m_center_offset = centerOffset;
    m_radius = radius;
}

void PortalOptions::setResizeProperties(double time, double size)
{
    m_resize_time = time;
    m_resize_size = size;
}

void PortalOptions::setSounds(const lyr::String& start, const lyr::String& end)
{
    m_start_sound = start;
    m_end_sound = end;
}

void PortalOptions::reset()
{
    m_portal.reset();
    m_cloud.reset();
    m_default_portal.reset();
    m_default_cloud.reset();
    m_expand_portal.reset();
    m_expand_cloud.reset();
    m_shrink_portal.reset();
    m_shrink_cloud.reset();
}

} // namespace game::portals
