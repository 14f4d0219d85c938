#include "widgets/dialoguestyleregistry.h"

namespace widgets
{

DialogueStyleRegistry::DialogueStyleRegistry()
{
    m_styles.insert("portal", CommonStyleSettings());
    m_styles.insert("eyes", CommonStyleSettings());
}

DialogueStyleRegistry::~DialogueStyleRegistry() = default;

DialogueAppearance* DialogueStyleRegistry::appearance(const lyr::String&, lyr::Renderer*)
{
    return nullptr;
}

void DialogueStyleRegistry::initDefaultAppearance(lyr::Renderer*)
{
}

void DialogueStyleRegistry::resetAppearance()
{
}

void DialogueStyleRegistry::setCommonStyleOpeningAndClosingAnimationProperties(
    const lyr::String& style, const lyr::Vector<lyr::String>& options, double time)
{
    if (CommonStyleSettings* s = find(style)) {
        s->opening_options = options;
        s->opening_time = time;
    }
}

void DialogueStyleRegistry::setCommonStyleUnderlayOptions(const lyr::String& style, const lyr::String& option)
{
    if (CommonStyleSettings* s = find(style)) {
        s->underlay_option = option;
    }
}

void DialogueStyleRegistry::setCommonStyleDecorationProperties(const lyr::String& style, const lyr::Point2D& offset,
                                                               const lyr::String& upperLeft,
                                                               const lyr::String& upperRight,
                                                               const lyr::String& lowerLeft,
                                                               const lyr::String& lowerRight)
{
    if (CommonStyleSettings* s = find(style)) {
        s->decoration_offset = offset;
        s->decorations = lyr::Vector<lyr::String>{upperLeft, upperRight, lowerLeft, lowerRight};
    }
}

void DialogueStyleRegistry::setCommonStylePortraitProperties(const lyr::String& style, const lyr::Size2D& size,
                                                             double padding, const lyr::AColor& color,
                                                             const lyr::String& frame)
{
    if (CommonStyleSettings* s = find(style)) {
        s->portrait_size = size;
        s->portrait_padding = padding;
        s->portrait_color = color;
        s->portrait_frame = frame;
    }
}

void DialogueStyleRegistry::setCommonStyleFontProperties(const lyr::String& style, const lyr::Point2D& textOffset,
                                                         const lyr::AColor& nameColor,
                                                         const lyr::AColor& phraseColor,
                                                         const lyr::String& nameFont, const lyr::String& phraseFont,
                                                         unsigned int nameSize, unsigned int phraseSize)
{
    if (CommonStyleSettings* s = find(style)) {
        s->text_offset = textOffset;
        s->name_color = nameColor;
        s->phrase_color = phraseColor;
        s->name_font = nameFont;
        s->phrase_font = phraseFont;
        s->name_size = nameSize;
        s->phrase_size = phraseSize;
    }
}

void DialogueStyleRegistry::setCommonStyleTriangleProperties(const lyr::String& style, const lyr::Point2D& offset,
                                                             const lyr::String& option, unsigned int count,
                                                             double time)
{
    if (CommonStyleSettings* s = find(style)) {
        s->triangle_offset = offset;
        s->triangle_option = option;
        s->triangle_count = count;
        s->triangle_time = time;
    }
}

void DialogueStyleRegistry::toggleShouldRenderCommonDecorationsForCommonStyle(const lyr::String& style, bool render)
{
    if (CommonStyleSettings* s = find(style)) {
        s->render_common_decorations = render;
    }
}

const DialogueStyleRegistry::CommonStyleSettings* DialogueStyleRegistry::style(const lyr::String& name) const
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

DialogueStyleRegistry::CommonStyleSettings* DialogueStyleRegistry::find(const lyr::String& name)
{
    auto it = m_styles.find(name);
    return it == m_styles.end() ? nullptr : &it->second;
}

} // namespace widgets
