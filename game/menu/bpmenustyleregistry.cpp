#include "game/menu/bpmenustyleregistry.h"

namespace game::menu
{

namespace
{

/// The styles whose menus stand in columns; only they have column options and offsets.
bool isColumnStyle(const lyr::String& name)
{
    return name == "redwood" || name == "eyes";
}

} // namespace

BPMenuStyleRegistry::BPMenuStyleRegistry()
{
    for (const char* name : {"redwood", "eyes", "portal", "vesk"}) {
        m_styles.insert(lyr::String(name), StyleSettings());
    }
}

BPMenuStyleRegistry::~BPMenuStyleRegistry() = default;

BPMenuAppearance* BPMenuStyleRegistry::appearance(const lyr::String&, lyr::Renderer*)
{
    return nullptr;
}

BPMenuAppearance* BPMenuStyleRegistry::defaultAppearance() const
{
    return nullptr;
}

void BPMenuStyleRegistry::initDefaultAppearance(lyr::Renderer*)
{
}

void BPMenuStyleRegistry::resetAppearance()
{
}

void BPMenuStyleRegistry::setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1,
                                                      const lyr::String& o2, const lyr::String& o3,
                                                      const lyr::String& o4, const lyr::String& o5,
                                                      const lyr::String& o6)
{
    if (StyleSettings* s = findColumnStyle(style)) {
        s->column_options = lyr::Vector<lyr::String>{o1, o2, o3, o4, o5, o6};
    }
}

void BPMenuStyleRegistry::setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1,
                                                      const lyr::String& o2, const lyr::String& o3,
                                                      const lyr::String& o4, const lyr::String& o5,
                                                      const lyr::String& o6, const lyr::String& o7,
                                                      const lyr::String& o8, const lyr::String& o9)
{
    if (StyleSettings* s = findColumnStyle(style)) {
        s->column_options = lyr::Vector<lyr::String>{o1, o2, o3, o4, o5, o6, o7, o8, o9};
    }
}

void BPMenuStyleRegistry::setColumnStyleHorizontalOffsets(const lyr::String& style, double left, double right)
{
    if (StyleSettings* s = findColumnStyle(style)) {
        s->left_offset = left;
        s->right_offset = right;
    }
}

void BPMenuStyleRegistry::setPortalOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                           const lyr::String& o4, const lyr::String& o5, const lyr::String& o6)
{
    find("portal")->column_options = lyr::Vector<lyr::String>{o1, o2, o3, o4, o5, o6};
}

void BPMenuStyleRegistry::setVeskColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                                               const lyr::String& o4, const lyr::String& o5, const lyr::String& o6)
{
    find("vesk")->column_options = lyr::Vector<lyr::String>{o1, o2, o3, o4, o5, o6};
}

void BPMenuStyleRegistry::setStyleAnimationTime(const lyr::String& style, double time)
{
    if (StyleSettings* s = find(style)) {
        s->animation_time = time;
    }
}

void BPMenuStyleRegistry::setStyleUnderlayColor(const lyr::String& style, const lyr::AColor& color)
{
    if (StyleSettings* s = find(style)) {
        s->underlay_color = color;
    }
}

void BPMenuStyleRegistry::setStyleLabelUnderlayColor(const lyr::String& style, const lyr::AColor& color)
{
    if (StyleSettings* s = find(style)) {
        s->label_underlay_color = color;
    }
}

const BPMenuStyleRegistry::StyleSettings* BPMenuStyleRegistry::style(const lyr::String& name) const
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

BPMenuStyleRegistry::StyleSettings* BPMenuStyleRegistry::find(const lyr::String& name)
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

BPMenuStyleRegistry::StyleSettings* BPMenuStyleRegistry::findColumnStyle(const lyr::String& name)
{
    return isColumnStyle(name) ? find(name) : nullptr;
}

} // namespace game::menu
