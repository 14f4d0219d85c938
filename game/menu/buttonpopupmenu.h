// Stand-in until subsystem 17: a panel of item labels centred on the scene given, with a highlight on the selected item, whose opening pauses the level and whose closing resumes it at once (no animation), with selection moves ignored while it is not shown and the bound item callbacks; it leaves out the styles, the appearances, the animations and the script API.
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"
#include "widgets/childnodes.h"

#include <functional>
#include <memory>
#include <string>

class GameplayProcess;

namespace lyr
{
class Label;
class Renderer;
class Scene;
class Sprite2D;
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game::menu
{

/// A popup menu of buttons over a running level (pause, continue, resolution confirmation). Reference counted.
class ButtonPopupMenu : public lyr::SceneNode
{
public:
    /// One item per text list (English, then Russian in UTF-8), none bound.
    explicit ButtonPopupMenu(const lyr::Vector<lyr::Vector<lyr::String>>& texts);
    ~ButtonPopupMenu() override;

    LYR_CLASS_METADATA("game::menu::ButtonPopupMenu", lyr::SceneNode)

    /// Draws the panel, the highlight and the labels.
    void render() override;
    void setScene(lyr::Scene* scene) override;
    void rendererChanged() override;
    void onRemovedFromScene() override;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* popupRenderer() const { return m_renderer; }
    void setParent(GameplayProcess* process) { m_parent = process; }
    GameplayProcess* parent() const { return m_parent; }

    /// The action of item index; an index past the items is ignored.
    void setCallbackForItem(unsigned int index, std::function<void()> callback);
    unsigned int itemCount() const { return m_callbacks.size(); }
    unsigned int selectedItem() const { return m_selected; }

    /// Ignored while the menu is not shown; wraps around.
    void selectPreviousItem();
    void selectNextItem();
    /// Runs the selected item's callback (after "sounds/click"); nothing while the menu is not shown or the item
    /// has none.
    void applySelectedItem();
    /// Selects the first item, lays the menu out, pauses the level and adds the menu to the scene; nothing while
    /// it is open in that scene (left open in a scene that went, or in another one, it moves here).
    void tryStartOpening(lyr::Scene* scene);
    /// Takes the menu out of the scene at once and, while the unpause-on-close flag is on, resumes the level;
    /// nothing while it is not shown.
    void tryStartClosing(lyr::Scene* scene);
    /// Whether the closing resumes the level; on after construction.
    void setUnpauseOnClose(bool value) { m_unpause_on_close = value; }
    bool unpauseOnClose() const { return m_unpause_on_close; }
    /// Whether it is open in a scene that still exists; taken off that scene in any way (a forced hide, the
    /// scene's nodes cleared) it is closed, without the closing's resume.
    bool isShown() const { return m_shown && !m_open_scene_alive.expired(); }
    /// Builds the panel and labels for the window and the configured language.
    void updateLayout();
    void onLanguageChanged();
    /// Nothing to drop: the stand-in has no appearance.
    void clearAppearance();

    /// The text of an item in a language (0 English, 1 Russian in code page 1251); empty past the items.
    lyr::String itemText(unsigned int index, unsigned int language) const;
    /// What updateLayout built; null when its font or graphic was missing.
    lyr::Label* itemLabel(unsigned int index) const { return index < m_labels.size() ? m_labels[index] : nullptr; }
    lyr::Sprite2D* highlight() const { return m_highlight; }

protected:
    /// Sets the script global at that path (its parent must exist) to a new empty object; false with the script's
    /// error text in error on failure.
    static bool createScriptObject(lyr::jsglue::Context& context, const lyr::String& path, std::string& error);
    /// Replaces the English and Russian (UTF-8) text of an item; shown at the next layout.
    void setItemText(unsigned int index, const lyr::String& english, const lyr::String& russian);
    unsigned int currentLanguage() const;
    void playSound(const lyr::String& name) const;

    lyr::Renderer* m_renderer = nullptr;
    GameplayProcess* m_parent = nullptr;
    lyr::Vector<std::function<void()>> m_callbacks;
    unsigned int m_selected = 0;
    bool m_unpause_on_close = true;
    bool m_shown = false;

private:
    void showSelection();

    /// Per item, English then Russian in code page 1251.
    lyr::Vector<lyr::Vector<lyr::String>> m_texts;
    widgets::ChildNodes m_pieces;
    /// Held by m_pieces; null where a font was missing.
    lyr::Vector<lyr::Label*> m_labels;
    lyr::Sprite2D* m_highlight = nullptr;
    /// The scene the menu was opened in and its liveness (a screen change may destroy it while the menu is open).
    lyr::Scene* m_open_scene = nullptr;
    std::weak_ptr<const void> m_open_scene_alive;
    double m_highlight_width = 0.0;
    double m_highlight_height = 0.0;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonPopupMenu", true, game::menu::ButtonPopupMenu);
