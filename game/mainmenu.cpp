/*
 * Runs the title menu's selection: it wires the gate fade and star animations, starts the screen,
 * moves between entries and calls the chosen member function of Game. The first start plays the
 * fade, and its end callback wakes the entries and key tables and lets keys through; later starts
 * wake the entries at once and reselect the stored one. Indices count selectable rows, not
 * actions, so a row becomes an action by adding the offset that leaves out Continue when no game
 * can be continued. That offset is worked out afresh on each use, so the Continue rule follows the
 * game's present state.
 */
#include "game/mainmenu.h"

#include "game/game.h"
#include "game/menu/buttonmenunode.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "input/events.h"
#include "layouts/grid.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

namespace game
{

MainMenu::MainMenu()
{
    // The order is fixed by the index arithmetic in keyPressed: Continue must be at 0, because an
    // offset of 1 skips exactly that action.
    m_actions[0] = makeDelegate(&Game::enterContinueScreen);
    m_actions[1] = makeDelegate(&Game::enterGameplayScreen);
    m_actions[2] = makeDelegate(&Game::enterStoryScreen);
    m_actions[3] = makeDelegate(&Game::enterHighscoreScreen);
    m_actions[4] = makeDelegate(&Game::enterOptionsScreen);
    m_actions[5] = makeDelegate(&Game::enterCreditsScreen);
    m_actions[6] = makeDelegate(&Game::quit);
    m_ready = false;
    m_generator.seed(m_random_device());

    // Only the alpha differs, going from 255 to 0; the gate fades in, so 0 is the opaque end here.
    m_gate_fade->setMinColor(lyr::AColor(255, 255, 255, 255));
    m_gate_fade->setMaxColor(lyr::AColor(255, 255, 255, 0));
    m_gate_fade->setLooped(false);
    const std::pair<lyr::animations::Instance*, lyr::Sprite2D*> fades[] = {
        {m_gate_top_fade.get(), m_gate_top.get()},
        {m_left_pillar_fade.get(), m_left_pillar.get()},
        {m_right_pillar_fade.get(), m_right_pillar.get()},
    };
    for (const auto& [instance, sprite] : fades) {
        instance->disableStateRestoringOnFinish();
        instance->setAnimation(m_gate_fade.get());
        instance->setObject(sprite);
        m_opening_group->add(instance);
    }
    m_opening_group->setLooped(false);
    // Not sequential, so the three parts of the gate fade together.
    m_opening_group->toggleIsSequential(false);
    m_action_table->setRows(5);
    m_action_table->setColumns(2);
    // The two halves must not loop themselves: the sequence moves on to growing only once
    // shrinking has ended, and it alone repeats.
    m_star_shrink->setLooped(false);
    m_star_grow->setLooped(false);
    m_star_twinkle->setLooped(true);
    m_star_twinkle->add(m_star_shrink.get());
    m_star_twinkle->add(m_star_grow.get());
}

MainMenu::~MainMenu()
{
    // A running instance of the menu's must not call back into it.
    m_opening_group->clearCallbacks();
    for (lyr::animations::Instance* instance : m_star_instances) {
        instance->delRef();
    }
    for (lyr::Sprite2D* star : m_stars) {
        star->delRef();
    }
}

unsigned int MainMenu::shift() const
{
    // Also gives 1 while no game is set.
    return m_game && m_game->canBeContinued() ? 0 : 1;
}

unsigned int MainMenu::selectableCount() const
{
    const unsigned int count = static_cast<unsigned int>(m_entries.size());
    const unsigned int skipped = shift();
    // The comparison keeps the unsigned subtraction from wrapping when there are no entries. With
    // seven entries and no saved game, 7 - 1 leaves rows 0 to 5.
    return count > skipped ? count - skipped : 0;
}

lyr::Vector<MainMenu::TextureAndOptions> MainMenu::entryIcons(KeyMappingConfigEntry entry) const
{
    // Looks up with find, so asking for an unknown binding adds nothing to the table; the caller
    // gets a copy.
    const auto found = m_entry_icons.find(entry);
    return found != m_entry_icons.end() ? found->second : lyr::Vector<TextureAndOptions>();
}

MainMenu::Distances MainMenu::distances() const
{
    Distances d;
    d.topOffset = m_top_offset;
    d.logoSpacing = m_logo_spacing;
    d.bottomOffset = m_bottom_offset;
    d.menuPadding = m_menu_padding;
    d.topMenuItemPadding = m_top_menu_item_padding;
    d.leftColumnOffset = m_left_column_offset;
    d.rightColumnOffset = m_right_column_offset;
    d.menuTopPadding = m_menu_top_padding;
    d.underlayPadding = m_underlay_padding;
    d.labelTopPadding = m_label_top_padding;
    d.tableGap = m_table_gap;
    d.tableBottom = m_table_bottom;
    d.cellRightPadding = m_cell_right_padding;
    d.rowGap = m_row_gap;
    d.padGap = m_pad_gap;
    d.padBottom = m_pad_bottom;
    d.padLabelSpacing = m_pad_label_spacing;
    d.sideLabelOffset = m_side_label_offset;
    return d;
}

lyr::Vector<lyr::SceneNode*> MainMenu::tableNodes() const
{
    lyr::Vector<lyr::SceneNode*> nodes;
    for (const auto& icon : m_action_icons) {
        nodes.push_back(icon.get());
    }
    for (const auto& label : m_action_labels) {
        nodes.push_back(label.get());
    }
    // The casts give the list a single element type, which the loop needs to deduce it from
    // sprites and labels.
    for (lyr::SceneNode* node : {static_cast<lyr::SceneNode*>(m_direction_pad.get()),
                                 static_cast<lyr::SceneNode*>(m_left_label.get()),
                                 static_cast<lyr::SceneNode*>(m_right_label.get()),
                                 static_cast<lyr::SceneNode*>(m_up_label.get()),
                                 static_cast<lyr::SceneNode*>(m_down_label.get())}) {
        nodes.push_back(node);
    }
    return nodes;
}

void MainMenu::playEntryOpening(unsigned int index)
{
    // Callers pass 0 when nothing can be selected, so an empty list has to be harmless here.
    if (index < m_entries.size()) {
        m_entries[index]->playOpeningAnimation();
    }
}

void MainMenu::playEntryClosing(unsigned int index)
{
    if (index < m_entries.size()) {
        m_entries[index]->playClosingAnimation();
    }
}

void MainMenu::start()
{
    if (!m_game) {
        return;
    }
    if (m_first_start) {
        m_opening_group->clearCallbacks();
        m_opening_group->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &MainMenu::onOpeningEnd));
        if (lyr::Renderer* renderer = m_game->renderer()) {
            renderer->animations()->add(m_opening_group.get());
        }
        m_first_start = false;
    } else {
        // If row 6 was stored with a saved game and there is none now, six rows remain and min(6,
        // 5) selects row 5, which still runs action 6.
        const unsigned int selectable = selectableCount();
        // The stored entry stays within what can be selected now.
        m_current_index = selectable == 0 ? 0 : std::min(m_stored_index, selectable - 1);
        // The last entry is switched off first and the loop switches it on again only when all
        // entries are selectable; without a saved game it stays inactive.
        if (!m_entries.empty()) {
            m_entries.back()->setActive(false);
        }
        for (unsigned int i = 0; i < selectable; ++i) {
            m_entries[i]->setActive(true);
        }
        playEntryOpening(m_current_index);
    }
    m_game->playTheme("Title Theme");
}

void MainMenu::onOpeningEnd()
{
    // A fade whose last frame jumps past its end applies nothing in that frame: the gate is set to the end colour.
    for (lyr::Sprite2D* part : {m_gate_top.get(), m_left_pillar.get(), m_right_pillar.get()}) {
        part->setColor(m_gate_fade->maxColor());
    }
    const unsigned int selectable = selectableCount();
    for (unsigned int i = 0; i < selectable; ++i) {
        m_entries[i]->setActive(true);
    }
    for (lyr::SceneNode* node : tableNodes()) {
        node->setActive(true);
    }
    // Zero is tested first because selectable - 1 would wrap to a huge value and leave the index
    // unbounded.
    m_current_index = selectable == 0 ? 0 : std::min(m_stored_index, selectable - 1);
    // From here on keyPressed reacts; nothing in this class's code here clears the flag again, so
    // later visits take keys at once.
    m_ready = true;
    playEntryOpening(m_current_index);
}

void MainMenu::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_ready || !m_game) {
        return;
    }
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    if (event.key() == keys.value(KMCE_Down)) {
        selectNextItem();
    } else if (event.key() == keys.value(KMCE_Up)) {
        selectPreviousItem();
    } else if (m_current_index < selectableCount()) {
        m_game->playSound("sounds/click", false, false);
        // Row 0 without a saved game gives 0 + 1, the action that enters the gameplay screen.
        const unsigned int action = m_current_index + shift();
        if (action < ActionCount && m_actions[action]) {
            m_actions[action](m_game);
        }
    }
}

void MainMenu::selectNextItem()
{
    if (!m_game) {
        return;
    }
    m_game->playSound("sounds/click2", false, false);
    const unsigned int selectable = selectableCount();
    // The sound has already played, so a press at the end of the list is heard though nothing
    // moves. With six rows, index 5 stops here.
    if (selectable == 0 || m_current_index + 1 >= selectable) {
        return;
    }
    playEntryClosing(m_current_index);
    ++m_current_index;
    playEntryOpening(m_current_index);
}

void MainMenu::selectPreviousItem()
{
    if (!m_game) {
        return;
    }
    m_game->playSound("sounds/click2", false, false);
    // Index 0 must stop here, since decrementing the unsigned index would wrap.
    if (selectableCount() == 0 || m_current_index == 0) {
        return;
    }
    playEntryClosing(m_current_index);
    --m_current_index;
    playEntryOpening(m_current_index);
}

void MainMenu::storeCurrentItem()
{
    // Keeps the row, not the action; the next start limits it to the rows selectable then.
    m_stored_index = m_current_index;
}

} // namespace game
