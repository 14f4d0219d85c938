/*
 * Owns the popup-menu styles by name and turns them into appearances on request. Settings go into
 * a style object first; appearance() then lets that style build the object to show and keeps it
 * until another registered name is asked for. Changing or replacing a style therefore leaves an
 * appearance already built as it is, and resetAppearance() is needed to have it built anew. Names
 * without a style get the fallback, which exists only after initDefaultAppearance().
 */
#include "game/menu/bpmenustyleregistry.h"

#include "game/menu/bpmenuappearance.h"
#include "game/menu/columnbpmenuappearance.h"
#include "game/menu/columnbpstyle.h"
#include "game/menu/portalbpstyle.h"
#include "game/menu/veskbpstyle.h"

#include "core/color.h"

namespace game::menu
{

BPMenuStyleRegistry::BPMenuStyleRegistry()
{
    // "redwood" and "eyes" use the same class but separate objects, so options set for one leave
    // the other alone.
    addStyle("redwood", new ColumnBPStyle());
    addStyle("portal", new PortalBPStyle());
    addStyle("vesk", new VeskBPStyle());
    addStyle("eyes", new ColumnBPStyle());
}

// The map holds bare pointers, so the styles have to be deleted one by one. Either appearance may
// still be null, which delete accepts.
BPMenuStyleRegistry::~BPMenuStyleRegistry()
{
    for (auto& entry : m_styles) {
        delete entry.second;
    }
    delete m_default_appearance;
    delete m_current_appearance;
}

void BPMenuStyleRegistry::addStyle(const lyr::String& name, BPMenuStyle* style)
{
    auto it = m_styles.find(name);
    if (it != m_styles.end()) {
        // Registering the same object again must not delete it, or the map would keep a pointer to
        // freed memory.
        if (it->second != style) {
            delete it->second;
        }
        it->second = style;
        return;
    }
    m_styles.insert(name, style);
}

BPMenuStyle* BPMenuStyleRegistry::style(const lyr::String& name) const
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : it->second;
}

BPMenuAppearance* BPMenuStyleRegistry::appearance(const lyr::String& name, lyr::Renderer* renderer)
{
    // A hit does not look at the renderer: the cached object comes back even when a different one
    // is passed.
    if (name == m_current_name) {
        return m_current_appearance;
    }
    BPMenuStyle* registered = style(name);
    if (!registered) {
        return m_default_appearance;
    }
    // Ends the object handed out for the previous name, so a caller that still needs it must hold
    // a clone.
    delete m_current_appearance;
    // Cleared before toAppearance() runs, so that an exception from it leaves null here and not a
    // pointer the destructor would delete a second time.
    m_current_appearance = nullptr;
    m_current_appearance = registered->toAppearance(renderer);
    // Stored even when the style returned null: asking for the same name again then gives null
    // without another attempt, until the cache is reset or moves to another name.
    m_current_name = name;
    return m_current_appearance;
}

void BPMenuStyleRegistry::initDefaultAppearance(lyr::Renderer* renderer)
{
    delete m_default_appearance;
    auto* fallback = new ColumnBPMenuAppearance();
    const lyr::String white("white");
    fallback->setColumnOptions(renderer, white, white, white, white, white, white);
    BPMenuAppearance* base = fallback;
    base->setTime(200);
    const lyr::AColor opaque(255, 255, 255, 255);
    fallback->setUnderlayColor(opaque);
    fallback->setLabelUnderlayColor(opaque);
    m_default_appearance = fallback;
}

void BPMenuStyleRegistry::resetAppearance()
{
    delete m_current_appearance;
    m_current_appearance = nullptr;
    m_current_name = lyr::String();
}

void BPMenuStyleRegistry::setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1,
                                                      const lyr::String& o2, const lyr::String& o3,
                                                      const lyr::String& o4, const lyr::String& o5,
                                                      const lyr::String& o6)
{
    // The parameter hides the method style(), hence this->. The cast gives null for a null pointer
    // as well as for a style of another class, so one test covers both unknown names and wrong
    // kinds.
    if (auto* column = dynamic_cast<ColumnBPStyle*>(this->style(style))) {
        column->setColumnOptions(o1, o2, o3, o4, o5, o6);
    }
}

void BPMenuStyleRegistry::setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1,
                                                      const lyr::String& o2, const lyr::String& o3,
                                                      const lyr::String& o4, const lyr::String& o5,
                                                      const lyr::String& o6, const lyr::String& o7,
                                                      const lyr::String& o8, const lyr::String& o9)
{
    if (auto* column = dynamic_cast<ColumnBPStyle*>(this->style(style))) {
        column->setColumnOptions(o1, o2, o3, o4, o5, o6, o7, o8, o9);
    }
}

void BPMenuStyleRegistry::setColumnStyleHorizontalOffsets(const lyr::String& style, double first,
                                                          double second) const
{
    // The method can be const because only the style behind the stored pointer changes, not the
    // map.
    if (auto* column = dynamic_cast<ColumnBPStyle*>(this->style(style))) {
        column->setHorizontalOffsets(first, second);
    }
}

void BPMenuStyleRegistry::setPortalOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                           const lyr::String& o4, const lyr::String& o5, const lyr::String& o6) const
{
    if (auto* portal = dynamic_cast<PortalBPStyle*>(style("portal"))) {
        portal->setOptions(o1, o2, o3, o4, o5, o6);
    }
}

void BPMenuStyleRegistry::setVeskColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                               const lyr::String& o4, const lyr::String& o5,
                                               const lyr::String& o6) const
{
    if (auto* vesk = dynamic_cast<VeskBPStyle*>(style("vesk"))) {
        vesk->setColumnOptions(o1, o2, o3, o4, o5, o6);
    }
}

void BPMenuStyleRegistry::setStyleAnimationTime(const lyr::String& style, double time)
{
    // The time belongs to the base class, so no cast is needed and a registered style of whatever
    // class takes it.
    if (BPMenuStyle* s = this->style(style)) {
        s->setTime(time);
    }
}

void BPMenuStyleRegistry::setStyleUnderlayColor(const lyr::String& style, const lyr::AColor& color)
{
    if (BPMenuStyle* s = this->style(style)) {
        s->setUnderlayColor(color);
    }
}

void BPMenuStyleRegistry::setStyleLabelUnderlayColor(const lyr::String& style, const lyr::AColor& color)
{
    if (BPMenuStyle* s = this->style(style)) {
        s->setLabelUnderlayColor(color);
    }
}

} // namespace game::menu
