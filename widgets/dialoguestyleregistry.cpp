/*
 * Keeps style settings by name and turns one of them at a time into a live look. The setters write
 * into the stored settings, while appearance builds a look from them and caches it under its name,
 * so later settings show only once the look is built again. The registry owns the styles, the
 * cached look and the default look, and hands out bare pointers. A cached look dies at the next
 * reset or request for another name, so states borrowed from it must be dropped by then.
 */
#include "widgets/dialoguestyleregistry.h"

#include "widgets/commondialogueappearance.h"
#include "widgets/commondialoguestyle.h"

namespace widgets
{

// The default look exists from the start, so appearance has something to return before
// initDefaultAppearance is given a renderer.
DialogueStyleRegistry::DialogueStyleRegistry() : m_default_appearance(new CommonDialogueAppearance())
{
    // Each name gets its own settings object, so changing one style leaves the other alone.
    addStyle("portal", new CommonDialogueStyle());
    addStyle("eyes", new CommonDialogueStyle());
}

DialogueStyleRegistry::~DialogueStyleRegistry()
{
    for (auto& entry : m_styles) {
        delete entry.second;
    }
    m_styles.clear();
    delete m_default_appearance;
    delete m_current_appearance;
}

void DialogueStyleRegistry::addStyle(const lyr::String& name, DialogueStyle* style)
{
    // The map holds bare pointers, so a replaced style is freed by hand; the new one must be heap
    // allocated and not already held here. A look built from the old style stays cached.
    auto found = m_styles.find(name);
    if (found != m_styles.end()) {
        delete found->second;
    }
    m_styles.insert(name, style);
}

DialogueAppearance* DialogueStyleRegistry::appearance(const lyr::String& name, lyr::Renderer* renderer)
{
    // On a match the renderer is ignored and nothing is built. The look can be null here, since a
    // reset clears the name and the look together.
    if (name == m_current_name) {
        return m_current_appearance ? m_current_appearance : m_default_appearance;
    }
    // Done before the lookup, so the cached look goes even when the new name turns out to be
    // unknown. Asking for "portal", an unknown name and "portal" again builds the portal look
    // twice.
    resetAppearance();
    const auto found = m_styles.find(name);
    // An unknown name is not remembered, so the default look is never cached as the current one.
    // The null test covers a style added as null.
    if (found == m_styles.end() || !found->second) {
        return m_default_appearance;
    }
    m_current_name = name;
    m_current_appearance = found->second->toAppearance(renderer);
    return m_current_appearance;
}

void DialogueStyleRegistry::initDefaultAppearance(lyr::Renderer* renderer)
{
    // States borrowed from the old default look go with it, so the boxes must not hold them across
    // this call. The current look is left as it is.
    delete m_default_appearance;
    m_default_appearance = new CommonDialogueAppearance();
    const lyr::AColor white(255, 255, 255, 255);
    // These settings go straight into the look and not into a style, so the setCommonStyle methods
    // cannot change them.
    m_default_appearance->setDecorationProperties(renderer, lyr::Point2D(0, 0), "white", "white", "white", "white");
    m_default_appearance->setOpeningAndClosingAnimationProperties({"white", "white"}, 200);
    m_default_appearance->setUnderlayOptions(renderer, "white");
    m_default_appearance->setPortraitProperties(renderer, lyr::Size2D(0, 0), 0, white, "white");
    m_default_appearance->setFontProperties(renderer, lyr::Point2D(0, 0), white, white, "Barcade Brawl Regular",
                                            "Barcade Brawl Regular", 20, 20);
    m_default_appearance->setTriangleProperties(renderer, lyr::Point2D(0, 0), "interface/dialoguecursor", 4, 2000);
}

void DialogueStyleRegistry::resetAppearance()
{
    delete m_current_appearance;
    m_current_appearance = nullptr;
    // Cleared along with the look: if the name stayed, the next request for it would match and
    // return the default instead of building the look anew.
    m_current_name.clear();
}

CommonDialogueStyle* DialogueStyleRegistry::common(const lyr::String& name) const
{
    const auto found = m_styles.find(name);
    // Null for an unknown name, and also for a style of another kind, which the cast rejects. The
    // setters below then do nothing and report nothing.
    return found == m_styles.end() ? nullptr : dynamic_cast<CommonDialogueStyle*>(found->second);
}

void DialogueStyleRegistry::setCommonStyleOpeningAndClosingAnimationProperties(
    const lyr::String& style, const lyr::Vector<lyr::String>& options, double time) const
{
    // The method can be const because it changes the style the map points to, not the map.
    if (CommonDialogueStyle* found = common(style)) {
        found->setOpeningAndClosingAnimationProperties(options, time);
    }
}

void DialogueStyleRegistry::setCommonStyleUnderlayOptions(const lyr::String& style, const lyr::String& option) const
{
    // No renderer is needed here, unlike in initDefaultAppearance: the style just takes the name,
    // and toAppearance is given the renderer later.
    if (CommonDialogueStyle* found = common(style)) {
        found->setUnderlayOptions(option);
    }
}

void DialogueStyleRegistry::setCommonStyleDecorationProperties(const lyr::String& style, const lyr::Point2D& offset,
                                                               const lyr::String& upperLeft,
                                                               const lyr::String& upperRight,
                                                               const lyr::String& lowerLeft,
                                                               const lyr::String& lowerRight)
{
    if (CommonDialogueStyle* found = common(style)) {
        found->setDecorationProperties(offset, upperLeft, upperRight, lowerLeft, lowerRight);
    }
}

void DialogueStyleRegistry::setCommonStylePortraitProperties(const lyr::String& style, const lyr::Size2D& size,
                                                             double padding, const lyr::AColor& color,
                                                             const lyr::String& frame)
{
    if (CommonDialogueStyle* found = common(style)) {
        found->setPortraitProperties(size, padding, color, frame);
    }
}

void DialogueStyleRegistry::setCommonStyleFontProperties(const lyr::String& style, const lyr::Point2D& textOffset,
                                                         const lyr::AColor& nameColor,
                                                         const lyr::AColor& phraseColor, const lyr::String& nameFont,
                                                         const lyr::String& phraseFont, unsigned int nameSize,
                                                         unsigned int phraseSize)
{
    if (CommonDialogueStyle* found = common(style)) {
        found->setFontProperties(textOffset, nameColor, phraseColor, nameFont, phraseFont, nameSize, phraseSize);
    }
}

void DialogueStyleRegistry::setCommonStyleTriangleProperties(const lyr::String& style, const lyr::Point2D& offset,
                                                             const lyr::String& option, unsigned int count,
                                                             double time)
{
    if (CommonDialogueStyle* found = common(style)) {
        found->setTriangleProperties(offset, option, count, time);
    }
}

void DialogueStyleRegistry::toggleShouldRenderCommonDecorationsForCommonStyle(const lyr::String& style, bool render)
{
    if (CommonDialogueStyle* found = common(style)) {
        found->setRenderCommonDecorations(render);
    }
}

} // namespace widgets
