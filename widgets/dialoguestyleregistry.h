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

class CommonDialogueAppearance;
class CommonDialogueStyle;
class DialogueAppearance;
class DialogueStyle;

/// The looks of the speech boxes by style name ("portal" and "eyes"): keeps the appearance of the name asked last
/// and a default appearance for any other name. Main thread only.
class DialogueStyleRegistry
{
public:
    DialogueStyleRegistry();
    DialogueStyleRegistry(const DialogueStyleRegistry&) = delete;
    DialogueStyleRegistry& operator=(const DialogueStyleRegistry&) = delete;
    ~DialogueStyleRegistry();

    /// Takes the style, deleting one of the same name.
    void addStyle(const lyr::String& name, DialogueStyle* style);
    /// The same name as last time: the current look (the default when there is none). Another name deletes the
    /// current look first, then makes and keeps the look of a registered style, else gives the default.
    DialogueAppearance* appearance(const lyr::String& name, lyr::Renderer* renderer);
    /// Replaces the default look with one in the game's plain pictures and font.
    void initDefaultAppearance(lyr::Renderer* renderer);
    /// Deletes the current look and forgets its name. The boxes drop its states first.
    void resetAppearance();
    const lyr::String& currentName() const { return m_current_name; }

    // Stored in the common style of that name (nothing for another name); a look already made keeps its settings.
    void setCommonStyleOpeningAndClosingAnimationProperties(const lyr::String& style,
                                                            const lyr::Vector<lyr::String>& options,
                                                            double time) const;
    void setCommonStyleUnderlayOptions(const lyr::String& style, const lyr::String& option) const;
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
    /// Sets (does not flip) whether the style draws its corner ornaments.
    void toggleShouldRenderCommonDecorationsForCommonStyle(const lyr::String& style, bool render);

    /// The common style of that name; null for a name it does not hold.
    const CommonDialogueStyle* style(const lyr::String& name) const { return common(name); }
    /// The default look (tests).
    CommonDialogueAppearance* defaultAppearance() const { return m_default_appearance; }

private:
    CommonDialogueStyle* common(const lyr::String& name) const;

    lyr::Hash<lyr::String, DialogueStyle*> m_styles;
    lyr::String m_current_name;
    DialogueAppearance* m_current_appearance = nullptr;
    CommonDialogueAppearance* m_default_appearance = nullptr;
};

} // namespace widgets
