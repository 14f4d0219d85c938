#pragma once

#include "core/arcuptr.h"
#include "core/color.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>
#include <memory>
#include <string>

class GameplayProcess;

namespace lyr
{
class Renderer;
class Scene;
namespace animations
{
class Group;
}
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game::menu
{

class BPMenuAppearance;
class ButtonMenuNode;
class ButtonMenuUnderlay;

/// A popup menu over a running level (pause, continue, resolution confirmation): a column of text entries centred
/// on the screen over a panel, framed by the look of its style, opened and closed with animations, pausing the
/// game while open. The scripts give its entries, font, spacing, padding and style. Reference counted.
class ButtonPopupMenu : public lyr::SceneNode
{
public:
    ButtonPopupMenu();
    ~ButtonPopupMenu() override;

    LYR_CLASS_METADATA("game::menu::ButtonPopupMenu", lyr::SceneNode)

    /// The panel if visible, the visible entries in order, then the look.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* popupRenderer() const { return m_renderer; }
    /// Stores the process and takes the look of the empty style name (none at start-up).
    void setParent(GameplayProcess* process);
    GameplayProcess* parent() const { return m_parent; }

    /// A copy of the look of the named style; the same name again changes nothing.
    void setStyle(const lyr::String& name);
    /// Drops the look and forgets the style name.
    void clearAppearance();

    /// One entry per list (first language, then the second in UTF-8), in the font and colour given; size and
    /// spacing scale with the window's height. An unknown font changes nothing.
    void setTextProperties(const lyr::Vector<lyr::Vector<lyr::String>>& texts, const lyr::String& fontName,
                           unsigned int fontSize, double spacing, const lyr::AColor& color);
    /// Restyles one entry (size unscaled); an index past the entries or an unknown font changes nothing.
    void setMenuItemTextProperties(unsigned int index, const lyr::String& fontName, unsigned int fontSize,
                                   const lyr::AColor& color);
    void setMenuItemIsSelectable(unsigned int index, bool selectable);
    void setPadding(double left, double right, double top, double bottom);
    void setMenuItemsAnimationTime(double ms);
    /// The action run for the selection index (an index among the selectable entries); replaces an earlier one.
    void setCallbackForItem(unsigned int index, std::function<void()> callback);

    /// "white"'s texture for the entries' bars and the panel, in the look's colours.
    void updateUnderlays();
    /// Places the entries and the panel in the middle of the window, then the look around the panel.
    void updateLayout();
    /// Each entry shows its text of the game's language.
    void onLanguageChanged();

    /// Pauses the game and opens the popup in the scene; ignored while closing.
    void tryStartOpening(lyr::Scene* scene);
    /// Closes it; at the end it leaves the scene and, unless told not to, resumes the game. Ignored while opening
    /// or closing.
    void tryStartClosing(lyr::Scene* scene);
    /// Stops every animation, clears both flags and takes the popup off its scene at once, resuming nothing.
    void forceClose();

    /// Ignored while opening or closing; wrap around the selectable entries.
    void selectNextItem();
    void selectPreviousItem();
    /// Runs the selected index's action after "sounds/click"; nothing (no sound) without one.
    void applySelectedItem();

    /// The six natives (prefix + suffix) and the script object menuName; false with the script's error text.
    bool tryInitContext(lyr::jsglue::Context& context, const lyr::String& menuName, const lyr::String& nativePrefix,
                        std::string& error);

    /// Whether the closing resumes the game; on after construction.
    void setUnpauseOnClose(bool value) { m_unpause_on_close = value; }
    bool unpauseOnClose() const { return m_unpause_on_close; }

    bool isOpening() const { return m_opening; }
    bool isClosing() const { return m_closing; }
    /// Visible and listed in the scene it was opened in, which still exists.
    bool isShown() const;
    unsigned int selectedIndex() const { return m_selected; }
    const lyr::Vector<ButtonMenuNode*>& items() const { return m_items; }
    const lyr::Vector<ButtonMenuNode*>& selectableItems() const { return m_selectable_items; }
    BPMenuAppearance* appearance() const { return m_appearance; }
    const lyr::String& styleName() const { return m_style_name; }
    ButtonMenuUnderlay* underlay() const { return m_underlay; }
    lyr::animations::Group* openingGroup() const { return m_opening_group.get(); }
    lyr::animations::Group* closingGroup() const { return m_closing_group.get(); }
    double spacing() const { return m_spacing; }
    double itemAnimationTime() const { return m_item_animation_time; }
    /// The stored text of an entry in a language (the second in code page 1251); empty past the lists.
    lyr::String itemText(unsigned int index, unsigned int language) const;

protected:
    unsigned int currentLanguage() const;
    void playSound(const lyr::String& name) const;
    /// Sets the text of entry index, if there is one.
    void setItemText(unsigned int index, const lyr::String& text) const;

private:
    lyr::Renderer* layoutRenderer() const;
    void collectSelectableItems();
    void onOpeningEnded();
    void onClosingEnded();
    void stepSelection(bool forward);
    /// The selected entry of the selectable ones; null without any.
    ButtonMenuNode* selectedEntry() const;

    GameplayProcess* m_parent = nullptr;
    lyr::Vector<ButtonMenuNode*> m_items;
    lyr::Vector<ButtonMenuNode*> m_selectable_items;
    lyr::Hash<unsigned int, std::function<void()>> m_callbacks;
    ButtonMenuUnderlay* m_underlay = nullptr;
    double m_spacing = 0;
    lyr::Renderer* m_renderer = nullptr;
    double m_padding_left = 0;
    double m_padding_right = 0;
    double m_padding_top = 0;
    double m_padding_bottom = 0;
    double m_item_animation_time = 0;
    lyr::ARCUPtr<lyr::animations::Group> m_opening_group;
    lyr::ARCUPtr<lyr::animations::Group> m_closing_group;
    bool m_opening = false;
    bool m_closing = false;
    bool m_unpause_on_close = true;
    unsigned int m_selected = 0;
    lyr::Vector<lyr::Vector<lyr::String>> m_texts;
    BPMenuAppearance* m_appearance = nullptr;
    lyr::String m_style_name;
    /// The scene of the last opening and its liveness; the closing's scene, remembered for its end.
    lyr::Scene* m_open_scene = nullptr;
    std::weak_ptr<const void> m_open_scene_alive;
    lyr::Scene* m_closing_scene = nullptr;
    std::weak_ptr<const void> m_closing_scene_alive;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonPopupMenu", true, game::menu::ButtonPopupMenu);
