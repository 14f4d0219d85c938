#include "widgets/hudstyleregistry.h"

namespace widgets
{

HUDStyleRegistry::HUDStyleRegistry() = default;

HUDStyleRegistry::~HUDStyleRegistry() = default;

void HUDStyleRegistry::setStyle(const lyr::String& name)
{
    m_style = name;
}

HUDAppearance* HUDStyleRegistry::appearance(lyr::Renderer*)
{
    return nullptr;
}

void HUDStyleRegistry::clearAppearance()
{
}

void HUDStyleRegistry::append(const lyr::String& style, const lyr::Vector<lyr::String>& options)
{
    lyr::Vector<lyr::String> kept = m_options[style];
    kept.insert(kept.end(), options.begin(), options.end());
    m_options.insert(style, kept);
}

void HUDStyleRegistry::setRedWoodBackgroundProperties(const lyr::String& o1, const lyr::String& o2,
                                                      const lyr::String& o3)
{
    append("redwood", {o1, o2, o3});
}

void HUDStyleRegistry::setRedWoodColumnProperties(const lyr::String& option, const lyr::Point2D&)
{
    append("redwood", {option});
}

void HUDStyleRegistry::setRedWoodBlinkingProperties(const lyr::String& option, const lyr::Point2D&,
                                                    const lyr::Vector<lyr::String>& options, double)
{
    append("redwood", {option});
    append("redwood", options);
}

void HUDStyleRegistry::setPortalBackgroundProperties(const lyr::String& o1, const lyr::String& o2,
                                                     const lyr::String& o3, const lyr::String& o4, double)
{
    append("portal", {o1, o2, o3, o4});
}

void HUDStyleRegistry::setPortalColumnProperties(const lyr::String& option, const lyr::Point2D&)
{
    append("portal", {option});
}

void HUDStyleRegistry::setPortalOptions(const lyr::Vector<lyr::String>& options, double)
{
    append("portal", options);
}

void HUDStyleRegistry::setVeskBackgroundProperties(const lyr::String& o1, const lyr::String& o2,
                                                   const lyr::String& o3, const lyr::String& o4,
                                                   const lyr::String& o5)
{
    append("vesk", {o1, o2, o3, o4, o5});
}

void HUDStyleRegistry::setVeskColumnProperties(const lyr::Point2D&, const lyr::Point2D&)
{
}

void HUDStyleRegistry::setVeskAnimations(const lyr::Vector<lyr::String>& options1, double,
                                         const lyr::Vector<lyr::String>& options2, double)
{
    append("vesk", options1);
    append("vesk", options2);
}

void HUDStyleRegistry::setEyesBackgroundProperties(const lyr::Vector<lyr::String>& options1, double,
                                                   const lyr::Vector<lyr::String>& options2, double,
                                                   const lyr::String& columnOption)
{
    append("eyes", options1);
    append("eyes", options2);
    append("eyes", {columnOption});
}

void HUDStyleRegistry::setEyesColumnProperties(const lyr::String& option, const lyr::Point2D&)
{
    append("eyes", {option});
}

void HUDStyleRegistry::setEyesPortraitOverlayProperties(const lyr::Vector<lyr::String>& options, double)
{
    append("eyes", options);
}

void HUDStyleRegistry::setStylePortraitColors(const lyr::String& style, const lyr::Vector<lyr::AColor>& colors)
{
    m_portrait_colors.insert(style, colors);
}

} // namespace widgets
