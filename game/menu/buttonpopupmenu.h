// Stand-in until subsystem 17: a panel of item labels on the scene given, whose opening pauses the level and whose closing resumes it at once (no animation), with selection moves ignored while it is not shown and the bound item callbacks; it leaves out the styles, the appearances and the animations.
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

#include <functional>

class GameplayProcess;

namespace lyr
{
class Renderer;
class Scene;
} // namespace lyr

namespace game::menu
{

/// A popup menu of buttons over a running level (pause, continue, resolution confirmation). Reference counted.
class ButtonPopupMenu : public lyr::SceneNode
{
public:
    /// itemCount items, none bound.
    explicit ButtonPopupMenu(unsigned int itemCount);
    ~ButtonPopupMenu() override;

    LYR_CLASS_METADATA("game::menu::ButtonPopupMenu", lyr::SceneNode)

    void render() override;

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* popupRenderer() const { return m_renderer; }
    void setParent(GameplayProcess* process) { m_parent = process; }
    GameplayProcess* parent() const { return m_parent; }

    /// The action of item index; an index past the items is ignored.
    void setCallbackForItem(unsigned int index, std::function<void()> callback);
    unsigned int itemCount() const { return m_callbacks.size(); }
    unsigned int selectedItem() const { return m_selected; }

    /// Ignored while the menu opens or closes.
    void selectPreviousItem();
    void selectNextItem();
    /// Runs the selected item's callback.
    void applySelectedItem();
    /// Adds the menu to the scene, opens it and pauses the level.
    void tryStartOpening(lyr::Scene* scene);
    /// Closes the menu; at the end of the closing it leaves the scene and, while the unpause-on-close flag is on,
    /// the level resumes.
    void tryStartClosing(lyr::Scene* scene);
    /// Whether the closing resumes the level; on after construction.
    void setUnpauseOnClose(bool value) { m_unpause_on_close = value; }
    bool unpauseOnClose() const { return m_unpause_on_close; }
    bool isShown() const { return m_shown; }
    void updateLayout();
    void onLanguageChanged();
    /// Drops the menu's appearance and its style name.
    void clearAppearance();

protected:
    lyr::Renderer* m_renderer = nullptr;
    GameplayProcess* m_parent = nullptr;
    lyr::Vector<std::function<void()>> m_callbacks;
    unsigned int m_selected = 0;
    bool m_unpause_on_close = true;
    bool m_shown = false;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonPopupMenu", true, game::menu::ButtonPopupMenu);
