#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"

namespace lyr
{
class Renderer;
class AColor;
} // namespace lyr

namespace game::menu
{

class BPMenuAppearance;
class BPMenuStyle;

/// The popup-menu styles by name ("redwood", "portal", "vesk", "eyes"), the appearance made last (a one-entry
/// cache) and a fallback appearance for names it does not know. No lock: used by one thread at a time.
class BPMenuStyleRegistry
{
public:
    BPMenuStyleRegistry();
    BPMenuStyleRegistry(const BPMenuStyleRegistry&) = delete;
    BPMenuStyleRegistry& operator=(const BPMenuStyleRegistry&) = delete;
    ~BPMenuStyleRegistry();

    /// Takes the style; one registered under the name before is deleted. The cached appearance stays.
    void addStyle(const lyr::String& name, BPMenuStyle* style);
    /// The registered style; null for an unknown name.
    BPMenuStyle* style(const lyr::String& name) const;

    /// The appearance of the style, owned by the registry (callers clone it): the cached one for the name asked
    /// last, the default one for an unknown name (cache untouched), else a new one replacing the cache. May be null.
    BPMenuAppearance* appearance(const lyr::String& name, lyr::Renderer* renderer);
    /// The fallback appearance; null before initDefaultAppearance.
    BPMenuAppearance* defaultAppearance() const { return m_default_appearance; }
    /// A new fallback: the column look drawn with "white" everywhere, time 200, both colours white with alpha 255.
    void initDefaultAppearance(lyr::Renderer* renderer);
    /// Deletes the cached appearance and forgets its name.
    void resetAppearance();

    /// Column options of a column style (six or nine names); other styles and unknown names are ignored.
    void setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1, const lyr::String& o2,
                                     const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                     const lyr::String& o6);
    void setColumnStyleColumnOptions(const lyr::String& style, const lyr::String& o1, const lyr::String& o2,
                                     const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                     const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                                     const lyr::String& o9);
    /// The caps' outward shifts of a column style; others ignored.
    void setColumnStyleHorizontalOffsets(const lyr::String& style, double first, double second) const;
    /// The six names of the portal style registered as "portal".
    void setPortalOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3, const lyr::String& o4,
                          const lyr::String& o5, const lyr::String& o6) const;
    /// The six names of the vesk style registered as "vesk".
    void setVeskColumnOptions(const lyr::String& o1, const lyr::String& o2, const lyr::String& o3,
                              const lyr::String& o4, const lyr::String& o5, const lyr::String& o6) const;
    void setStyleAnimationTime(const lyr::String& style, double time);
    void setStyleUnderlayColor(const lyr::String& style, const lyr::AColor& color);
    void setStyleLabelUnderlayColor(const lyr::String& style, const lyr::AColor& color);

    /// The name of the cached appearance ("" when none).
    const lyr::String& currentName() const { return m_current_name; }

private:
    lyr::Hash<lyr::String, BPMenuStyle*> m_styles;
    lyr::String m_current_name;
    BPMenuAppearance* m_current_appearance = nullptr;
    BPMenuAppearance* m_default_appearance = nullptr;
};

} // namespace game::menu
