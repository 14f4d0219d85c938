#include "game/menu/buttonpopupmenu.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "utils/cp1251.h"

#include "core/refcountable.h"
#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game::menu
{

namespace
{

const char* const ItemFont = "DejaVu Sans";
const lyr::AColor ItemColor(255, 255, 255);
const lyr::AColor SelectedItemColor(48, 26, 84);
const lyr::AColor BackingColor(30, 21, 58);
// Black at about half opacity over the level.
const lyr::AColor DimColor(0, 0, 0, 120);

} // namespace

ButtonPopupMenu::ButtonPopupMenu(const lyr::Vector<lyr::Vector<lyr::String>>& texts)
{
    m_callbacks.resize(texts.size());
    m_texts.resize(texts.size());
    for (unsigned int i = 0; i < texts.size(); ++i) {
        setItemText(i, texts[i].size() > 0 ? texts[i][0] : lyr::String(),
                    texts[i].size() > 1 ? texts[i][1] : lyr::String());
    }
}

ButtonPopupMenu::~ButtonPopupMenu() = default;

void ButtonPopupMenu::render()
{
    m_pieces.render();
}

void ButtonPopupMenu::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_pieces.setScene(scene);
}

void ButtonPopupMenu::rendererChanged()
{
    m_pieces.rendererChanged();
}

void ButtonPopupMenu::onRemovedFromScene()
{
    m_pieces.onRemovedFromScene();
    // Taken off by someone else (a forced hide, the scene's nodes cleared): closed, so it opens anew.
    m_shown = false;
    m_open_scene = nullptr;
    m_open_scene_alive.reset();
}

void ButtonPopupMenu::setCallbackForItem(unsigned int index, std::function<void()> callback)
{
    if (index < m_callbacks.size()) {
        m_callbacks[index] = std::move(callback);
    }
}

void ButtonPopupMenu::setItemText(unsigned int index, const lyr::String& english, const lyr::String& russian)
{
    if (index < m_texts.size()) {
        m_texts[index] = lyr::Vector<lyr::String>{english, utf8_to_cp1251(russian)};
    }
}

lyr::String ButtonPopupMenu::itemText(unsigned int index, unsigned int language) const
{
    if (index >= m_texts.size() || m_texts[index].empty()) {
        return lyr::String();
    }
    return m_texts[index][language < m_texts[index].size() ? language : 0];
}

bool ButtonPopupMenu::createScriptObject(lyr::jsglue::Context& context, const lyr::String& path, std::string& error)
{
    lyr::String message;
    if (context.eval(path + " = {};", true, &message)) {
        return true;
    }
    error = message;
    return false;
}

unsigned int ButtonPopupMenu::currentLanguage() const
{
    return m_parent && m_parent->game() ? m_parent->game()->currentLanguage() : 0;
}

void ButtonPopupMenu::playSound(const lyr::String& name) const
{
    if (m_parent) {
        m_parent->playGameSound(name);
    }
}

void ButtonPopupMenu::selectPreviousItem()
{
    if (!isShown() || m_callbacks.empty()) {
        return;
    }
    playSound("sounds/click2");
    m_selected = m_selected == 0 ? m_callbacks.size() - 1 : m_selected - 1;
    showSelection();
}

void ButtonPopupMenu::selectNextItem()
{
    if (!isShown() || m_callbacks.empty()) {
        return;
    }
    playSound("sounds/click2");
    m_selected = m_selected + 1 >= m_callbacks.size() ? 0 : m_selected + 1;
    showSelection();
}

void ButtonPopupMenu::applySelectedItem()
{
    if (!isShown() || m_selected >= m_callbacks.size() || !m_callbacks[m_selected]) {
        return;
    }
    playSound("sounds/click");
    // A copy: the callback may rebind the items or close the menu.
    const std::function<void()> callback = m_callbacks[m_selected];
    callback();
}

void ButtonPopupMenu::tryStartOpening(lyr::Scene* scene)
{
    if (!scene) {
        return;
    }
    const bool openScene = !m_open_scene_alive.expired();
    if (m_shown && openScene && m_open_scene == scene) {
        return;
    }
    // Left open in a scene that went (a screen change) or in another one: it opens here instead.
    if (m_shown && openScene) {
        m_open_scene->remove(this);
    }
    m_open_scene = scene;
    m_open_scene_alive = scene->liveness();
    m_selected = 0;
    m_shown = true;
    updateLayout();
    if (m_parent) {
        m_parent->forcePause();
    }
    setVisible(true);
    scene->add(this);
}

void ButtonPopupMenu::tryStartClosing(lyr::Scene* scene)
{
    if (!m_shown) {
        return;
    }
    // The scene may hold the last reference.
    const lyr::Ref<ButtonPopupMenu> self(this);
    m_shown = false;
    setVisible(false);
    lyr::Scene* from = scene ? scene : (m_open_scene_alive.expired() ? nullptr : m_open_scene);
    m_open_scene = nullptr;
    m_open_scene_alive.reset();
    if (from) {
        from->remove(this);
    }
    if (m_unpause_on_close && m_parent) {
        m_parent->forceUnpause();
    }
}

void ButtonPopupMenu::updateLayout()
{
    m_pieces.clear();
    m_labels.clear();
    m_highlight = nullptr;
    lyr::Renderer* renderer = m_renderer ? m_renderer : this->renderer();
    if (!renderer) {
        return;
    }
    const lyr::Size2D window = widgets::windowSize(renderer);
    const double k = widgets::layoutScale(renderer);
    const unsigned int language = currentLanguage();

    m_pieces.addSprite(renderer, "white", lyr::Rect2D(0, 0, window.width, window.height), DimColor);

    // The labels first, to size the panel; drawn last.
    widgets::ChildNodes labels;
    double widest = 0.0;
    for (unsigned int i = 0; i < m_texts.size(); ++i) {
        lyr::Label* label = labels.addLabel(renderer, ItemFont, static_cast<unsigned int>(30 * k), ItemColor,
                                            itemText(i, language), lyr::Point2D(0, 0));
        m_labels.push_back(label);
        if (label) {
            widest = std::max(widest, label->renderedSize().width);
        }
    }
    const double rowHeight = 56 * k;
    const double padding = 24 * k;
    const double panelWidth = std::max(300 * k, widest + 112 * k);
    const double panelHeight = rowHeight * m_texts.size() + 2 * padding;
    const double left = widgets::centred(window.width, panelWidth);
    const double bottom = widgets::centred(window.height, panelHeight);
    // The panel's picture lets the level through; the items stand on an opaque backing inside its border.
    const double inset = 8 * k;
    const double top = bottom + panelHeight;
    m_pieces.addSprite(renderer, "white",
                       lyr::Rect2D(left + inset, bottom + inset, left + panelWidth - inset, top - inset), BackingColor);
    m_pieces.addPanel(renderer, "interface/panel", lyr::Rect2D(left, bottom, left + panelWidth, bottom + panelHeight),
                      16 * k);
    m_highlight_width = panelWidth - 32 * k;
    m_highlight_height = rowHeight * 0.9;
    m_highlight = m_pieces.addSprite(renderer, "interface/highlight", lyr::Rect2D(0, 0, 1, 1));

    for (unsigned int i = 0; i < m_labels.size(); ++i) {
        if (lyr::Label* label = m_labels[i]) {
            const lyr::Size2D size = label->renderedSize();
            const double rowTop = bottom + panelHeight - padding - rowHeight * i;
            label->setPoint(widgets::centred(window.width, size.width),
                            rowTop - widgets::centred(rowHeight, size.height));
        }
    }
    m_pieces.append(labels);
    showSelection();
}

void ButtonPopupMenu::showSelection()
{
    for (unsigned int i = 0; i < m_labels.size(); ++i) {
        if (m_labels[i]) {
            m_labels[i]->setColor(i == m_selected ? SelectedItemColor : ItemColor);
        }
    }
    lyr::Label* selected = m_selected < m_labels.size() ? m_labels[m_selected] : nullptr;
    if (!m_highlight) {
        return;
    }
    m_highlight->setVisible(selected != nullptr);
    if (selected) {
        const lyr::Point2D centre = selected->center();
        m_highlight->setArea(lyr::Rect2D(centre.x() - m_highlight_width / 2, centre.y() - m_highlight_height / 2,
                                         centre.x() + m_highlight_width / 2, centre.y() + m_highlight_height / 2));
    }
}

void ButtonPopupMenu::onLanguageChanged()
{
    updateLayout();
}

void ButtonPopupMenu::clearAppearance()
{
}

} // namespace game::menu
