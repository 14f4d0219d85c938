/*
 * Lays out a centred popup of text entries over a panel, and runs it through opening, selection
 * and closing. updateLayout computes the areas and fills the opening and closing groups from the
 * panel and the current look, so it belongs after the texts, padding and style and before an
 * opening. tryStartOpening and tryStartClosing play those groups, and the end callbacks finish the
 * change of state. While m_opening or m_closing is set, selection, activation and a new closing
 * are refused. Scenes are remembered as a raw pointer plus a weak liveness handle, which is tested
 * before the pointer is used.
 */
#include "game/menu/buttonpopupmenu.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/gameplayprocess.h"
#include "game/menu/bpmenuappearance.h"
#include "game/menu/buttonmenunode.h"
#include "game/menu/buttonmenuunderlay.h"
#include "game/natives/treelookup.h"
#include "game/screenscale.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "core/refcountable.h"
#include "font/font.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>

namespace game::menu
{

namespace
{

/// Rounds half away from zero.
double rounded(double value)
{
    return std::round(value);
}

// Accepts a null renderer and passes the null on, so callers need one test only.
lyr::animations::Animations* animationsOf(lyr::Renderer* renderer)
{
    return renderer ? renderer->animations() : nullptr;
}

/// Adds the group to the animations unless it is still listed there.
void play(lyr::animations::Animations* animations, lyr::animations::Group* group)
{
    if (animations && animations->find(group) < 0) {
        animations->add(group);
    }
}

// Rebuilds a group as the panel's own instance followed by the instances of the look's group. The
// old content is cleared first, so repeated layouts do not pile up duplicates.
void refill(lyr::animations::Group* group, lyr::animations::Instance* first, lyr::animations::Group* from)
{
    group->clear();
    group->add(first);
    lyr::Vector<lyr::animations::Instance*> instances;
    from->getInstances(instances);
    for (lyr::animations::Instance* instance : instances) {
        group->add(instance);
    }
}

} // namespace

ButtonPopupMenu::ButtonPopupMenu() : m_underlay(new ButtonMenuUnderlay())
{
    // This reference is given back in the destructor.
    m_underlay->addRef();
}

ButtonPopupMenu::~ButtonPopupMenu()
{
    delete m_appearance;
    m_appearance = nullptr;
    // Each entry in m_items carries one reference of this popup. m_selectable_items borrows the
    // same pointers without a reference, so it is only cleared.
    for (ButtonMenuNode* item : m_items) {
        item->delRef();
    }
    m_items.clear();
    m_selectable_items.clear();
    m_underlay->delRef();
    m_underlay = nullptr;
    // The group handles go afterwards, the closing group first.
}

void ButtonPopupMenu::render()
{
    if (m_underlay->visible()) {
        m_underlay->render();
    }
    // Entries are drawn after the panel so that they lie on top of it, and the look comes last,
    // over both.
    for (ButtonMenuNode* item : m_items) {
        if (item->visible()) {
            item->render();
        }
    }
    if (m_appearance) {
        m_appearance->render();
    }
}

void ButtonPopupMenu::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_underlay->rendererChanged();
    for (ButtonMenuNode* item : m_items) {
        item->rendererChanged();
    }
    if (m_appearance) {
        m_appearance->rendererChanged();
    }
}

// Entries and panel are not layers of the scene themselves; they learn of it only through this
// call. Entries made later are given the scene in setTextProperties.
void ButtonPopupMenu::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_underlay->setScene(scene);
    for (ButtonMenuNode* item : m_items) {
        item->setScene(scene);
    }
    if (m_appearance) {
        m_appearance->setScene(scene);
    }
}

void ButtonPopupMenu::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    m_underlay->onAddedToScene();
    for (ButtonMenuNode* item : m_items) {
        item->onAddedToScene();
    }
    if (m_appearance) {
        m_appearance->onAddedToScene();
    }
}

// Replaces the look with a clone of the one the process's game returns. The clone belongs to this
// popup and is deleted by it. A null process, or one without a game, leaves the popup with no
// look.
void ButtonPopupMenu::setParent(GameplayProcess* process)
{
    m_parent = process;
    delete m_appearance;
    m_appearance = nullptr;
    Game* game = process ? process->game() : nullptr;
    if (BPMenuAppearance* given = game ? game->bpMenuAppearance("") : nullptr) {
        m_appearance = given->clone();
    }
}

// Does nothing when the name is the current one. Otherwise the look is replaced, and the name is
// stored even if no look was found for it. The groups and colours follow only at the next
// updateLayout.
void ButtonPopupMenu::setStyle(const lyr::String& name)
{
    if (name == m_style_name) {
        return;
    }
    delete m_appearance;
    m_appearance = nullptr;
    Game* game = m_parent ? m_parent->game() : nullptr;
    if (BPMenuAppearance* given = game ? game->bpMenuAppearance(name) : nullptr) {
        m_appearance = given->clone();
    }
    m_style_name = name;
}

void ButtonPopupMenu::clearAppearance()
{
    delete m_appearance;
    m_appearance = nullptr;
    m_style_name = lyr::String();
}

// A renderer set on the popup takes precedence over the node's own, which allows a layout before
// the popup is in a scene.
lyr::Renderer* ButtonPopupMenu::layoutRenderer() const
{
    return m_renderer ? m_renderer : renderer();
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

// An index past the end or an entry with no texts gives an empty string. With a single text,
// language 1 falls back to index 0.
lyr::String ButtonPopupMenu::itemText(unsigned int index, unsigned int language) const
{
    if (index >= m_texts.size() || m_texts[index].empty()) {
        return lyr::String();
    }
    // A list without the language's text shows its first one.
    return m_texts[index][language < m_texts[index].size() ? language : 0];
}

void ButtonPopupMenu::setItemText(unsigned int index, const lyr::String& text) const
{
    if (index < m_items.size()) {
        m_items[index]->setText(text);
    }
}

void ButtonPopupMenu::setTextProperties(const lyr::Vector<lyr::Vector<lyr::String>>& texts,
                                        const lyr::String& fontName, unsigned int fontSize, double spacing,
                                        const lyr::AColor& color)
{
    lyr::Renderer* renderer = layoutRenderer();
    // Without the font the whole call has no effect: texts, entries and spacing stay as they were.
    lyr::Font* font = natives::findResource<lyr::Font>(renderer, fontName);
    if (!font) {
        return;
    }
    m_texts = texts;
    for (lyr::Vector<lyr::String>& entry : m_texts) {
        // Only the second text of an entry is converted to CP1251; the others are kept as given.
        if (entry.size() >= 2) {
            entry[1] = utf8_to_cp1251(entry[1]);
        }
    }
    // Entries are dropped or added at the end, so the remaining ones keep their position and their
    // selectable flag.
    while (m_items.size() > m_texts.size()) {
        ButtonMenuNode* last = m_items.back();
        m_items.pop_back();
        last->delRef();
    }
    while (m_items.size() < m_texts.size()) {
        auto* item = new ButtonMenuNode();
        item->addRef();
        // setScene reached only the entries that existed then, so a new one has to be told of the
        // current scene here.
        if (lyr::Scene* own = scene()) {
            item->setScene(own);
        }
        m_items.push_back(item);
    }
    // Released entries must not be reached through the selectable ones.
    if (!m_selectable_items.empty()) {
        collectSelectableItems();
        // The list may have become shorter than the selection. With three selectable entries cut
        // to two, a selection of 2 goes back to 0.
        if (m_selected >= m_selectable_items.size()) {
            m_selected = 0;
        }
    }

    const double height = renderer ? renderer->settings()->height() : 0.0;
    const double factor =
        height > 0 ? screenAxisFactor(height, ScreenResolution::defaultResolution().second) : 1.0;
    // Rounded up to a whole size: with a factor of 1.5, a size of 13 gives 19.5 and becomes 20. A
    // missing renderer or a zero height gives a factor of 1.
    const auto size = static_cast<unsigned int>(std::ceil(factor * fontSize));
    const unsigned int language = currentLanguage();
    for (unsigned int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setLabelProperties(font, size, itemText(i, language), color);
        m_items[i]->setAnimationTime(m_item_animation_time);
    }
    m_spacing = std::ceil(factor * spacing);
    // Entries just made have no bar texture yet. Positions are not computed here; that is left to
    // updateLayout.
    updateUnderlays();
}

// Changes one entry's font, size and colour and leaves its text alone. The size is used as given,
// without the screen factor of setTextProperties. An unknown index or font changes nothing.
void ButtonPopupMenu::setMenuItemTextProperties(unsigned int index, const lyr::String& fontName,
                                                unsigned int fontSize, const lyr::AColor& color)
{
    if (index >= m_items.size()) {
        return;
    }
    if (lyr::Font* font = natives::findResource<lyr::Font>(layoutRenderer(), fontName)) {
        m_items[index]->setLabelProperties(font, fontSize, color);
    }
}

void ButtonPopupMenu::setMenuItemIsSelectable(unsigned int index, bool selectable)
{
    if (index < m_items.size()) {
        m_items[index]->setSelectable(selectable);
    }
}

// The values are only stored; they take effect at the next updateLayout.
void ButtonPopupMenu::setPadding(double left, double right, double top, double bottom)
{
    m_padding_left = left;
    m_padding_right = right;
    m_padding_top = top;
    m_padding_bottom = bottom;
}

// The time is remembered as well as applied, so that setTextProperties can give it to entries made
// later.
void ButtonPopupMenu::setMenuItemsAnimationTime(double ms)
{
    m_item_animation_time = ms;
    for (ButtonMenuNode* item : m_items) {
        item->setAnimationTime(ms);
    }
}

// The index is compared with m_selected, which counts selectable entries only. If entry 0 is not
// selectable, the callback stored under 0 belongs to entry 1.
void ButtonPopupMenu::setCallbackForItem(unsigned int index, std::function<void()> callback)
{
    m_callbacks.insert(index, std::move(callback));
}

// Gives the bars and the panel the texture of the "white" sprite options and tints them with the
// look's colours. If the options or their texture cannot be found, nothing is changed.
void ButtonPopupMenu::updateUnderlays()
{
    lyr::Renderer* renderer = layoutRenderer();
    auto* white = natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    if (!white || !natives::findResource<lyr::Texture>(renderer, white->Texture)) {
        return;
    }
    if (!m_appearance) {
        // Without a look the colours stay as they are.
        for (ButtonMenuNode* item : m_items) {
            const lyr::AColor kept = item->underlay()->color();
            item->setUnderlayProperties(white->Texture, white->TextureRectangle, kept);
        }
        const lyr::AColor kept = m_underlay->sprite()->color();
        m_underlay->setUnderlayProperties(white->Texture, white->TextureRectangle, kept);
        return;
    }
    for (ButtonMenuNode* item : m_items) {
        item->setUnderlayProperties(white->Texture, white->TextureRectangle, m_appearance->labelUnderlayColor());
    }
    m_underlay->setUnderlayProperties(white->Texture, white->TextureRectangle, m_appearance->underlayColor());
}

// Sizes the popup to its widest label and the sum of label heights, then centres it. On 800 by
// 600, labels of 100 by 20 and 80 by 20, spacing 10, side padding 15 and top and bottom padding 5
// give a menu of 130 by 60, with left at 335 and top at 330.
void ButtonPopupMenu::updateLayout()
{
    updateUnderlays();
    // Without a look the groups keep whatever they held before, which may be nothing; opening and
    // closing then handle an empty group themselves.
    if (m_appearance) {
        m_underlay->setTime(m_appearance->time());
        refill(m_opening_group.get(), m_underlay->openingInstance(), m_appearance->openingGroup());
        refill(m_closing_group.get(), m_underlay->closingInstance(), m_appearance->closingGroup());
    }
    lyr::Renderer* renderer = layoutRenderer();
    const double W = renderer ? renderer->settings()->width() : 0.0;
    const double H = renderer ? renderer->settings()->height() : 0.0;

    double labelWidth = 0;
    double labelsHeight = 0;
    for (ButtonMenuNode* item : m_items) {
        const lyr::Rect2D area = item->labelArea();
        labelWidth = std::max(labelWidth, area.width());
        labelsHeight += area.height();
    }
    // There is one gap fewer than there are entries. The test also keeps the unsigned size() - 1
    // from wrapping round when there are none.
    if (!m_items.empty()) {
        labelsHeight += m_spacing * static_cast<double>(m_items.size() - 1);
    }
    const double menuWidth = labelWidth + m_padding_left + m_padding_right;
    const double menuHeight = labelsHeight + m_padding_top + m_padding_bottom;
    const double left = rounded(W * 0.5 - menuWidth * 0.5);
    const double right = left + menuWidth;
    double y = rounded(H * 0.5 + menuHeight * 0.5 - m_padding_top);
    const double top = y + m_padding_top;
    // y is the upper edge of the current entry and decreases down the list. In the example the
    // first label starts at (350, 325) and the second at (360, 295).
    for (ButtonMenuNode* item : m_items) {
        const double width = item->labelArea().width();
        item->setLabelPoint(rounded(W * 0.5 - width * 0.5), y);
        const double h = item->labelArea().height();
        // Each bar spans the space between the side paddings, so all are as wide as the widest
        // label: 350 to 450 in the example, also for the label that is only 80 wide.
        const double x0 = left + m_padding_left;
        const double x1 = right - m_padding_right;
        item->setUnderlayArea(lyr::Rect2D(lyr::Point2D(x0, y - h), lyr::Point2D(x1, y - h), lyr::Point2D(x1, y),
                                          lyr::Point2D(x0, y)));
        y = rounded(y - h - m_spacing);
    }
    m_underlay->setArea(lyr::Rect2D(lyr::Point2D(left, top - menuHeight), lyr::Point2D(right, top - menuHeight),
                                    lyr::Point2D(right, top), lyr::Point2D(left, top)));
    if (m_appearance) {
        // The look is laid out last because it takes its place from the finished panel area.
        m_appearance->updateLayout(m_underlay->area());
    }
}

// Only the texts change. Points, bars and panel keep the sizes of the last updateLayout.
void ButtonPopupMenu::onLanguageChanged()
{
    const unsigned int language = currentLanguage();
    for (unsigned int i = 0; i < m_items.size(); ++i) {
        m_items[i]->setText(itemText(i, language));
    }
}

void ButtonPopupMenu::collectSelectableItems()
{
    m_selectable_items.clear();
    for (ButtonMenuNode* item : m_items) {
        if (item->isSelectable()) {
            m_selectable_items.push_back(item);
        }
    }
}

// Null when nothing is selectable, since m_selected then lies outside the empty list.
ButtonMenuNode* ButtonPopupMenu::selectedEntry() const
{
    return m_selected < m_selectable_items.size() ? m_selectable_items[m_selected] : nullptr;
}

// m_open_scene is not cleared on closing, so a set pointer alone proves nothing: the scene must
// still be alive and still list this popup. The liveness test comes before the first use of the
// pointer.
bool ButtonPopupMenu::isShown() const
{
    return visible() && m_open_scene && !m_open_scene_alive.expired() && m_open_scene->findLayer(
        const_cast<ButtonPopupMenu*>(this)) >= 0;
}

// Refused while closing or without a scene. Entries stay hidden until the group ends, and the
// selection starts again at the first selectable entry.
void ButtonPopupMenu::tryStartOpening(lyr::Scene* scene)
{
    if (m_closing || !scene) {
        return;
    }
    collectSelectableItems();
    m_opening = true;
    m_selected = 0;
    for (ButtonMenuNode* item : m_items) {
        item->setVisible(false);
    }
    lyr::animations::Group* group = m_opening_group.get();
    group->clearFinished();
    // The group is reused, so the former end callback is removed; otherwise onOpeningEnded would
    // run once more for each earlier opening.
    group->clearCallbacksOnEnd();
    group->addCallbackOnEnd(new lyr::animations::FunctionCall([this] { onOpeningEnded(); }));
    if (m_parent) {
        m_parent->forcePause();
    }
    // A group with nothing to play (no look was ever set) would never end: the opening ends at once.
    lyr::animations::Animations* animations = animationsOf(layoutRenderer());
    const bool instant = !animations || group->count() == 0;
    if (!instant) {
        play(animations, group);
    }
    setScene(scene);
    // Opened again before its end, it is listed once: a second listing would draw it twice.
    if (scene->findLayer(this) < 0) {
        scene->add(this);
    }
    m_open_scene = scene;
    m_open_scene_alive = scene->liveness();
    setVisible(true);
    // This must come last: onOpeningEnded looks up the selected entry's scene, which setScene has
    // only just passed on.
    if (instant) {
        onOpeningEnded();
    }
}

// Shows the entries without their bars, then grows the bar of the selected one. m_opening stays
// set until that bar has grown, so input is refused up to then.
void ButtonPopupMenu::onOpeningEnded()
{
    for (ButtonMenuNode* item : m_items) {
        item->hideUnderlay();
        item->setVisible(true);
    }
    ButtonMenuNode* selected = selectedEntry();
    lyr::Scene* own = selected ? selected->scene() : nullptr;
    // playOpeningAnimationWith would return without calling its onEnd here, and m_opening would
    // stay set for good.
    if (!selected || !own || !animationsOf(own->renderer())) {
        // No entry to grow (none selectable, or no animations to grow it with): open at once.
        m_opening = false;
        return;
    }
    selected->playOpeningAnimationWith([this] { m_opening = false; });
}

// Hides the entries at once and lets the panel and the look play their closing. The popup stays in
// the scene until onClosingEnded removes it.
void ButtonPopupMenu::tryStartClosing(lyr::Scene* scene)
{
    if (m_opening || m_closing) {
        return;
    }
    m_closing = true;
    for (ButtonMenuNode* item : m_items) {
        item->setVisible(false);
        item->cancelAnimations();
    }
    // Without a scene given, it leaves the one it was opened in.
    lyr::Scene* from = scene;
    if (!from && !m_open_scene_alive.expired()) {
        from = m_open_scene;
    }
    // The scene can go away while the group plays, so its liveness is kept with the pointer and
    // tested at the end.
    m_closing_scene = from;
    m_closing_scene_alive = from ? from->liveness() : std::weak_ptr<const void>();
    lyr::animations::Group* group = m_closing_group.get();
    group->clearFinished();
    group->clearCallbacksOnEnd();
    group->addCallbackOnEnd(new lyr::animations::FunctionCall([this] { onClosingEnded(); }));
    lyr::animations::Animations* animations = animationsOf(layoutRenderer());
    // An empty group would never report its end, so the closing is finished directly.
    if (!animations || group->count() == 0) {
        onClosingEnded();
        return;
    }
    play(animations, group);
}

void ButtonPopupMenu::onClosingEnded()
{
    // The scene may hold the last reference but one.
    const lyr::Ref<ButtonPopupMenu> self(this);
    m_closing = false;
    setVisible(false);
    // Removal may release the scene's reference; self keeps this object valid for the member
    // accesses that follow.
    if (m_closing_scene && !m_closing_scene_alive.expired()) {
        m_closing_scene->remove(this);
    }
    m_closing_scene = nullptr;
    m_closing_scene_alive.reset();
    if (m_unpause_on_close && m_parent) {
        m_parent->forceUnpause();
    }
}

// Closes at once from any state, without playing the closing. It does not go through
// onClosingEnded, so forceUnpause is not called here.
void ButtonPopupMenu::forceClose()
{
    const lyr::Ref<ButtonPopupMenu> self(this);
    if (lyr::animations::Animations* animations = animationsOf(layoutRenderer())) {
        for (lyr::animations::Group* group : {m_opening_group.get(), m_closing_group.get()}) {
            // Cleared before the removal so that neither group can still call onOpeningEnded or
            // onClosingEnded.
            group->clearCallbacksOnEnd();
            if (animations->find(group) >= 0) {
                animations->remove(group);
            }
        }
    }
    for (ButtonMenuNode* item : m_items) {
        item->cancelAnimations();
        item->setVisible(false);
    }
    // Reset by hand, because the group callbacks that normally lead to this have just been
    // cleared.
    m_opening = false;
    m_closing = false;
    setVisible(false);
    // Both pointers may name the same scene. The findLayer test then skips the second pass, as the
    // popup has already been removed.
    for (lyr::Scene* scene : {m_open_scene, m_closing_scene}) {
        const bool alive = scene == m_open_scene ? !m_open_scene_alive.expired() : !m_closing_scene_alive.expired();
        if (scene && alive && scene->findLayer(this) >= 0) {
            scene->remove(this);
        }
    }
    m_closing_scene = nullptr;
    m_closing_scene_alive.reset();
}

// Shrinks the old entry's bar, moves the selection with wrap-around and grows the new one. The old
// entry must be fetched before m_selected changes.
void ButtonPopupMenu::stepSelection(bool forward)
{
    if (m_opening || m_closing || m_selectable_items.empty()) {
        return;
    }
    playSound("sounds/click2");
    if (ButtonMenuNode* current = selectedEntry()) {
        current->playClosingAnimation();
    }
    const auto count = static_cast<unsigned int>(m_selectable_items.size());
    if (forward) {
        // With three entries, forward from 2 gives 0 and back from 0 gives 2. With one entry the
        // selection stays put, and its opening cancels the closing just started.
        m_selected = m_selected + 1 >= count ? 0 : m_selected + 1;
    } else {
        m_selected = m_selected == 0 ? count - 1 : m_selected - 1;
    }
    if (ButtonMenuNode* next = selectedEntry()) {
        next->playOpeningAnimation();
    }
}

void ButtonPopupMenu::selectNextItem()
{
    stepSelection(true);
}

void ButtonPopupMenu::selectPreviousItem()
{
    stepSelection(false);
}

// Runs the callback stored under the position among the selectable entries. With no callback, or
// an empty one, nothing happens and no sound is played.
void ButtonPopupMenu::applySelectedItem()
{
    if (m_opening || m_closing || m_selectable_items.empty()) {
        return;
    }
    auto it = m_callbacks.find(m_selected);
    if (it == m_callbacks.end() || !it->second) {
        return;
    }
    playSound("sounds/click");
    // A copy: the action may rebind the entries or close the popup.
    const std::function<void()> action = it->second;
    action();
}

} // namespace game::menu
