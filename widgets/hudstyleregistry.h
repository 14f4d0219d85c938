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
class HUDStyle;
class ZeroHUDAppearance;

/// The HUD's looks by style name: "redwood", "portal", "vesk" and "eyes". Keeps the chosen name, makes and caches
/// the chosen style's look, and gives a look that draws nothing for a name it does not hold. Main thread only.
class HUDStyleRegistry
{
public:
    HUDStyleRegistry();
    HUDStyleRegistry(const HUDStyleRegistry&) = delete;
    HUDStyleRegistry& operator=(const HUDStyleRegistry&) = delete;
    ~HUDStyleRegistry();

    /// Takes the style, deleting one of the same name. Only the constructor adds styles: a replaced style would
    /// leave a cached look reading its portrait colours through a deleted parent.
    void addStyle(const lyr::String& name, HUDStyle* style);

    /// A name other than the stored one (byte for byte) deletes the cached look and is stored, held or not.
    void setStyle(const lyr::String& name);
    const lyr::String& styleName() const { return m_style_name; }
    /// The cached look; else the empty look for a name not held (not cached); else the style's new look, cached.
    /// Owned by the registry.
    HUDAppearance* appearance(lyr::Renderer* renderer);
    /// Deletes the cached look; the name stays. Whoever holds the look drops it first.
    void clearAppearance();

    // Forwarded unchanged to the style of that name; a look already made does not change.
    void setRedWoodBackgroundProperties(const lyr::String& left, const lyr::String& right, const lyr::String& middle);
    void setRedWoodColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setRedWoodBlinkingProperties(const lyr::String& option, const lyr::Point2D& position,
                                      const lyr::Vector<lyr::String>& options, double time);
    void setPortalBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                       const lyr::String& topStrip, const lyr::String& bottomStrip, double time);
    void setPortalColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setPortalOptions(const lyr::Vector<lyr::String>& options, double time);
    void setVeskBackgroundProperties(const lyr::String& left, const lyr::String& right, const lyr::String& innerLeft,
                                     const lyr::String& topStrip, const lyr::String& bottomStrip);
    void setVeskColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset);
    void setVeskAnimations(const lyr::Vector<lyr::String>& options1, double time1,
                           const lyr::Vector<lyr::String>& options2, double time2);
    void setEyesBackgroundProperties(const lyr::Vector<lyr::String>& options1, double time1,
                                     const lyr::Vector<lyr::String>& options2, double time2,
                                     const lyr::String& middle);
    void setEyesColumnProperties(const lyr::String& option, const lyr::Point2D& offset);
    void setEyesPortraitOverlayProperties(const lyr::Vector<lyr::String>& options, double time);
    /// The portrait tints of a held style; a made look reads them at once. Nothing for a name not held.
    void setStylePortraitColors(const lyr::String& style, const lyr::Vector<lyr::AColor>& colors);

private:
    template <typename T>
    T* styleAs(const char* name) const;

    lyr::Hash<lyr::String, HUDStyle*> m_styles;
    ZeroHUDAppearance* m_default_appearance = nullptr;
    HUDAppearance* m_cached_appearance = nullptr;
    lyr::String m_style_name;
};

} // namespace widgets
