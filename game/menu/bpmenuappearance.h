#pragma once

#include "core/arcuptr.h"
#include "core/color.h"
#include "core/geometry2d.h"

namespace lyr
{
class Scene;
namespace animations
{
class Group;
}
} // namespace lyr

namespace game::menu
{

/// The decoration of a popup menu: its own scene nodes laid out around the popup's underlay, and two groups that
/// collect the instances opening and closing it (the popup plays them; the appearance never starts them).
class BPMenuAppearance
{
public:
    BPMenuAppearance();
    virtual ~BPMenuAppearance();
    BPMenuAppearance(const BPMenuAppearance&) = delete;
    BPMenuAppearance& operator=(const BPMenuAppearance&) = delete;

    virtual void render() = 0;
    virtual void setScene(lyr::Scene* scene) = 0;
    virtual void rendererChanged() = 0;
    virtual void onAddedToScene() = 0;
    /// Stores the time; derived looks pass it on to their animations.
    virtual void setTime(double time);
    /// Places the decoration around the rectangle (p0 left-bottom, p2 right-top) and its animations' end points.
    virtual void updateLayout(const lyr::Rect2D& rect) = 0;
    /// A new appearance of the same class and look, owned by the caller.
    virtual BPMenuAppearance* clone() const = 0;

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    double time() const { return m_time; }
    lyr::animations::Group* openingGroup() const { return m_opening_group.get(); }
    lyr::animations::Group* closingGroup() const { return m_closing_group.get(); }
    const lyr::AColor& underlayColor() const { return m_underlay_color; }
    const lyr::AColor& labelUnderlayColor() const { return m_label_underlay_color; }
    void setUnderlayColor(const lyr::AColor& color) { m_underlay_color = color; }
    void setLabelUnderlayColor(const lyr::AColor& color) { m_label_underlay_color = color; }
    /// Active flag, time and both colours of the other; the groups stay.
    void copyState(const BPMenuAppearance* other);

private:
    // Declared opening first: the closing group is released first.
    lyr::ARCUPtr<lyr::animations::Group> m_opening_group;
    lyr::ARCUPtr<lyr::animations::Group> m_closing_group;
    bool m_active = true;
    double m_time = 0;
    lyr::AColor m_underlay_color = lyr::AColor(0, 0, 0, 0);
    lyr::AColor m_label_underlay_color = lyr::AColor(0, 0, 0, 0);
};

} // namespace game::menu
