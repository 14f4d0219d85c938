// Stand-in until subsystem 17: keeps the settings scripts give the popup-menu styles ("redwood", "eyes", "portal", "vesk"; other names ignored, column settings only for the column styles "redwood" and "eyes"); it makes no appearance, so every query gives none.
#pragma once

#include "core/color.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace game::menu
{

class BPMenuAppearance;

/// The looks of the popup menus, by style name.
class BPMenuStyleRegistry
{
public:
    /// What the stand-in keeps of one style.
    struct StyleSettings
    {
        lyr::Vector<lyr::String> column_options;
        double left_offset = 0.0;
        double right_offset = 0.0;
        double animation_time = 0.0;
        lyr::AColor underlay_color;
        lyr::AColor label_underlay_color;
    };

    BPMenuStyleRegistry();
    BPMenuStyleRegistry(const BPMenuStyleRegistry&) = delete;
    BPMenuStyleRegistry& operator=(const BPMenuStyleRegistry&) = delete;
    ~BPMenuStyleRegistry();

    /// The appearance of the style (owned by the registry); may be null.
    BPMenuAppearance* appearance(const lyr::String& name, lyr::Renderer* renderer);
    /// The fallback appearance; null before initDefaultAppearance.
    BPMenuAppearance* defaultAppearance() const;
    void initDefaultAppearance(lyr::Renderer* renderer);
    /// Destroys the current appearance and forgets its style name.
    void resetAppearance();

    /// The column options of a column style ("redwood", "eyes"), six or nine names; another name changes nothing.
    void setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1, const lyr::String& o2,
                                     const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                     const lyr::String& o6);
    void setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1, const lyr::String& o2,
                                     const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                     const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                                     const lyr::String& o9);
    /// The same limit on the style name as for setColumnStyleColumnOptions.
    void setColumnStyleHorizontalOffsets(const lyr::String& style, double left, double right);
    /// The six option names of the "portal" style.
    void setPortalOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                          const lyr::String& o5, const lyr::String& o6);
    /// The six column option names of the "vesk" style.
    void setVeskColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                              const lyr::String& o4, const lyr::String& o5, const lyr::String& o6);
    void setStyleAnimationTime(const lyr::String& style, double time);
    void setStyleUnderlayColor(const lyr::String& style, const lyr::AColor& color);
    void setStyleLabelUnderlayColor(const lyr::String& style, const lyr::AColor& color);

    /// What the registry keeps of a style; null for a name it does not hold.
    const StyleSettings* style(const lyr::String& name) const;

private:
    StyleSettings* find(const lyr::String& name);
    /// Null for a style that is not a column style.
    StyleSettings* findColumnStyle(const lyr::String& name);

    lyr::Hash<lyr::String, StyleSettings> m_styles;
};

} // namespace game::menu
