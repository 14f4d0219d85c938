// Stand-in until subsystem 19: keeps the settings scripts give the common dialogue styles "portal" and "eyes" (other names ignored); it makes no look, so appearance gives none.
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

class DialogueAppearance;

/// The looks of the dialogue boxes, by style name.
class DialogueStyleRegistry
{
public:
    /// What the stand-in keeps of one common style.
    struct CommonStyleSettings
    {
        lyr::Vector<lyr::String> opening_options;
        double opening_time = 0.0;
        lyr::String underlay_option;
        lyr::Point2D decoration_offset;
        lyr::Vector<lyr::String> decorations;
        lyr::Size2D portrait_size;
        double portrait_padding = 0.0;
        lyr::AColor portrait_color;
        lyr::String portrait_frame;
        lyr::Point2D text_offset;
        lyr::AColor name_color;
        lyr::AColor phrase_color;
        lyr::String name_font;
        lyr::String phrase_font;
        unsigned int name_size = 0;
        unsigned int phrase_size = 0;
        lyr::Point2D triangle_offset;
        lyr::String triangle_option;
        unsigned int triangle_count = 0;
        double triangle_time = 0.0;
        bool render_common_decorations = false;
    };

    DialogueStyleRegistry();
    DialogueStyleRegistry(const DialogueStyleRegistry&) = delete;
    DialogueStyleRegistry& operator=(const DialogueStyleRegistry&) = delete;
    ~DialogueStyleRegistry();

    /// The look of the style (owned by the registry); a default look for names not registered.
    DialogueAppearance* appearance(const lyr::String& name, lyr::Renderer* renderer);
    /// Rebuilds the fallback look.
    void initDefaultAppearance(lyr::Renderer* renderer);
    /// Deletes the current look and forgets its style name.
    void resetAppearance();

    void setCommonStyleOpeningAndClosingAnimationProperties(const lyr::String& style,
                                                            const lyr::Vector<lyr::String>& options, double time);
    void setCommonStyleUnderlayOptions(const lyr::String& style, const lyr::String& option);
    void setCommonStyleDecorationProperties(const lyr::String& style, const lyr::Point2D& offset,
                                            const lyr::String& upperLeft, const lyr::String& upperRight,
                                            const lyr::String& lowerLeft, const lyr::String& lowerRight);
    void setCommonStylePortraitProperties(const lyr::String& style, const lyr::Size2D& size, double padding,
                                          const lyr::AColor& color, const lyr::String& frame);
    void setCommonStyleFontProperties(const lyr::String& style, const lyr::Point2D& textOffset,
                                      const lyr::AColor& nameColor, const lyr::AColor& phraseColor,
                                      const lyr::String& nameFont, const lyr::String& phraseFont,
                                      unsigned int nameSize, unsigned int phraseSize);
    void setCommonStyleTriangleProperties(const lyr::String& style, const lyr::Point2D& offset,
                                          const lyr::String& option, unsigned int count, double time);
    /// Sets (does not flip) whether the style draws its common decorations.
    void toggleShouldRenderCommonDecorationsForCommonStyle(const lyr::String& style, bool render);

    /// What the registry keeps of a style; null for a name it does not hold.
    const CommonStyleSettings* style(const lyr::String& name) const;

private:
    CommonStyleSettings* find(const lyr::String& name);

    lyr::Hash<lyr::String, CommonStyleSettings> m_styles;
};

} // namespace widgets
