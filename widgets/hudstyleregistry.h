// Stand-in until subsystem 19: keeps the requested HUD style name and the settings scripts give the styles "redwood", "portal", "vesk" and "eyes"; it makes no look, so appearance gives none.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace widgets
{

class HUDAppearance;

/// The looks of the HUD, by style name.
class HUDStyleRegistry
{
public:
    HUDStyleRegistry();
    HUDStyleRegistry(const HUDStyleRegistry&) = delete;
    HUDStyleRegistry& operator=(const HUDStyleRegistry&) = delete;
    ~HUDStyleRegistry();

    /// The style the next appearance is made from; a new name drops the cached look.
    void setStyle(const lyr::String& name);
    const lyr::String& style() const { return m_style; }
    /// The cached look, else one made from the stored style, else a look that draws nothing; owned by the
    /// registry.
    HUDAppearance* appearance(lyr::Renderer* renderer);
    /// Deletes the cached look.
    void clearAppearance();

    void setRedWoodBackgroundProperties(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3);
    void setRedWoodColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setRedWoodBlinkingProperties(const lyr::String& option, const lyr::Point2D& position,
                                      const lyr::Vector<lyr::String>& options, double time);
    void setPortalBackgroundProperties(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                       const lyr::String& o4, double time);
    void setPortalColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setPortalOptions(const lyr::Vector<lyr::String>& options, double time);
    void setVeskBackgroundProperties(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                     const lyr::String& o4, const lyr::String& o5);
    void setVeskColumnProperties(const lyr::Point2D& offset1, const lyr::Point2D& offset2);
    void setVeskAnimations(const lyr::Vector<lyr::String>& options1, double time1,
                           const lyr::Vector<lyr::String>& options2, double time2);
    void setEyesBackgroundProperties(const lyr::Vector<lyr::String>& options1, double time1,
                                     const lyr::Vector<lyr::String>& options2, double time2,
                                     const lyr::String& columnOption);
    void setEyesColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setEyesPortraitOverlayProperties(const lyr::Vector<lyr::String>& options, double time);
    /// The portrait tint per portrait index of a named style.
    void setStylePortraitColors(const lyr::String& style, const lyr::Vector<lyr::AColor>& colors);

    /// The option names a style was given, in the order of its setters (background first).
    lyr::Vector<lyr::String> styleOptions(const lyr::String& style) const { return m_options[style]; }
    lyr::Vector<lyr::AColor> stylePortraitColors(const lyr::String& style) const { return m_portrait_colors[style]; }

private:
    void append(const lyr::String& style, const lyr::Vector<lyr::String>& options);

    lyr::String m_style;
    lyr::Hash<lyr::String, lyr::Vector<lyr::String>> m_options;
    lyr::Hash<lyr::String, lyr::Vector<lyr::AColor>> m_portrait_colors;
};

} // namespace widgets
