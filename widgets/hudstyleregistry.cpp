/*
 * Owns the HUD's style objects by name and hands out the look made from the chosen one. setStyle()
 * only records a name and drops the old look; the next appearance() call makes the new one, which
 * is then served from the cache. The setters reach their style by name and class and pass values
 * on for looks made later, so properties are set before the look is made, or clearAppearance() is
 * called after them.
 */
#include "widgets/hudstyleregistry.h"

#include "widgets/eyeshudstyle.h"
#include "widgets/portalhudstyle.h"
#include "widgets/redwoodhudstyle.h"
#include "widgets/veskhudstyle.h"
#include "widgets/zerohudappearance.h"

namespace widgets
{

// The default look lives outside the map, so appearance() has something to return when the stored
// name matches no style.
HUDStyleRegistry::HUDStyleRegistry() : m_default_appearance(new ZeroHUDAppearance())
{
    // These keys must match the names given to styleAs() below letter for letter; with another
    // spelling the setters would find no style and do nothing.
    addStyle("redwood", new RedwoodHUDStyle());
    addStyle("portal", new PortalHUDStyle());
    addStyle("vesk", new VeskHUDStyle());
    addStyle("eyes", new EyesHUDStyle());
}

// The styles, the default look and the cached look all belong to the registry. The default look is
// never put in the cache, so the last two deletes meet different objects.
HUDStyleRegistry::~HUDStyleRegistry()
{
    for (auto& entry : m_styles) {
        delete entry.second;
    }
    m_styles.clear();
    delete m_default_appearance;
    delete m_cached_appearance;
}

void HUDStyleRegistry::addStyle(const lyr::String& name, HUDStyle* style)
{
    auto found = m_styles.find(name);
    if (found != m_styles.end()) {
        // The entries are raw pointers, so the map frees nothing itself: a style already held
        // under this name is deleted before the new one takes its key.
        delete found->second;
    }
    m_styles.insert(name, style);
}

void HUDStyleRegistry::setStyle(const lyr::String& name)
{
    // Choosing the current name again keeps the look, along with the state its timers and
    // animations have reached.
    if (name == m_style_name) {
        return;
    }
    clearAppearance();
    m_style_name = name;
}

HUDAppearance* HUDStyleRegistry::appearance(lyr::Renderer* renderer)
{
    // The renderer matters only while a look is being made: once one is cached, a call with
    // another renderer still returns it until clearAppearance() is called.
    if (m_cached_appearance) {
        return m_cached_appearance;
    }
    const auto found = m_styles.find(m_style_name);
    // The cache stays null here, because clearAppearance() deletes what is cached and the default
    // look has to last as long as the registry.
    if (found == m_styles.end() || !found->second) {
        return m_default_appearance;
    }
    m_cached_appearance = found->second->makeAppearance(renderer);
    return m_cached_appearance;
}

void HUDStyleRegistry::clearAppearance()
{
    delete m_cached_appearance;
    // Null makes appearance() build a look again and keeps the destructor from deleting the old
    // one a second time.
    m_cached_appearance = nullptr;
}

// Gives null both for a name not held and for a style of another class, as dynamic_cast yields
// null on a mismatch, so one test in the callers covers both. The map keeps ownership.
template <typename T>
T* HUDStyleRegistry::styleAs(const char* name) const
{
    const auto found = m_styles.find(name);
    return found == m_styles.end() ? nullptr : dynamic_cast<T*>(found->second);
}

void HUDStyleRegistry::setRedWoodBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                                      const lyr::String& middle)
{
    if (auto* style = styleAs<RedwoodHUDStyle>("redwood")) {
        style->setBackgroundProperties(left, right, middle);
    }
}

void HUDStyleRegistry::setRedWoodColumnProperties(const lyr::String& option, const lyr::Point2D& offset)
{
    if (auto* style = styleAs<RedwoodHUDStyle>("redwood")) {
        style->setColumnProperties(option, offset);
    }
}

void HUDStyleRegistry::setRedWoodBlinkingProperties(const lyr::String& option, const lyr::Point2D& position,
                                                    const lyr::Vector<lyr::String>& options, double time)
{
    if (auto* style = styleAs<RedwoodHUDStyle>("redwood")) {
        style->setBlinkingProperties(option, position, options, time);
    }
}

void HUDStyleRegistry::setPortalBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                                     const lyr::String& topStrip, const lyr::String& bottomStrip,
                                                     double time)
{
    if (auto* style = styleAs<PortalHUDStyle>("portal")) {
        style->setBackgroundProperties(left, right, topStrip, bottomStrip, time);
    }
}

void HUDStyleRegistry::setPortalColumnProperties(const lyr::String& option, const lyr::Point2D& offset)
{
    if (auto* style = styleAs<PortalHUDStyle>("portal")) {
        style->setColumnProperties(option, offset);
    }
}

void HUDStyleRegistry::setPortalOptions(const lyr::Vector<lyr::String>& options, double time)
{
    if (auto* style = styleAs<PortalHUDStyle>("portal")) {
        style->setOptions(options, time);
    }
}

void HUDStyleRegistry::setVeskBackgroundProperties(const lyr::String& left, const lyr::String& right,
                                                   const lyr::String& innerLeft, const lyr::String& topStrip,
                                                   const lyr::String& bottomStrip)
{
    if (auto* style = styleAs<VeskHUDStyle>("vesk")) {
        style->setBackgroundProperties(left, right, innerLeft, topStrip, bottomStrip);
    }
}

void HUDStyleRegistry::setVeskColumnProperties(const lyr::Point2D& size, const lyr::Point2D& offset)
{
    if (auto* style = styleAs<VeskHUDStyle>("vesk")) {
        style->setColumnProperties(size, offset);
    }
}

void HUDStyleRegistry::setVeskAnimations(const lyr::Vector<lyr::String>& options1, double time1,
                                         const lyr::Vector<lyr::String>& options2, double time2)
{
    if (auto* style = styleAs<VeskHUDStyle>("vesk")) {
        style->setAnimations(options1, time1, options2, time2);
    }
}

void HUDStyleRegistry::setEyesBackgroundProperties(const lyr::Vector<lyr::String>& options1, double time1,
                                                   const lyr::Vector<lyr::String>& options2, double time2,
                                                   const lyr::String& middle)
{
    if (auto* style = styleAs<EyesHUDStyle>("eyes")) {
        style->setBackgroundProperties(options1, time1, options2, time2, middle);
    }
}

void HUDStyleRegistry::setEyesColumnProperties(const lyr::String& option, const lyr::Point2D& offset)
{
    if (auto* style = styleAs<EyesHUDStyle>("eyes")) {
        style->setColumnProperties(option, offset);
    }
}

void HUDStyleRegistry::setEyesPortraitOverlayProperties(const lyr::Vector<lyr::String>& options, double time)
{
    if (auto* style = styleAs<EyesHUDStyle>("eyes")) {
        style->setPortraitOverlayProperties(options, time);
    }
}

void HUDStyleRegistry::setStylePortraitColors(const lyr::String& style, const lyr::Vector<lyr::AColor>& colors)
{
    const auto found = m_styles.find(style);
    if (found != m_styles.end() && found->second) {
        found->second->setPortraitColors(colors);
    }
}

} // namespace widgets
