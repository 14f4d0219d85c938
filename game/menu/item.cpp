/*
 * Ties a menu entry to its label and underlay and animates the underlay's width when the entry is
 * selected or deselected. The menu and the node names must be set before setup, which resolves the
 * links and builds one instance for opening and one for closing. The play methods start these
 * instances and keep m_opening and m_closing from being set together; the end callbacks clear the
 * flags again. When the underlay's size changes, updateResizeAnimations has to follow.
 */
#include "game/menu/item.h"

#include "game/game.h"
#include "game/menu/menu.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "render/renderer.h"

namespace game::menu
{

namespace
{

const char* const NodeTable = "scenenodes";
const char* const AnimationTable = "animations";
const double CreatedAnimationTime = 500.0;

lyr::animations::Resize* makeResize(double startWidth, double endWidth, double height)
{
    auto* resize = new lyr::animations::Resize();
    // This reference passes to the caller, who must give it back with delRef.
    resize->addRef();
    resize->setTime(CreatedAnimationTime);
    resize->setLooped(false);
    resize->setStartSize(lyr::Size2D(startWidth, height));
    resize->setEndSize(lyr::Size2D(endWidth, height));
    return resize;
}

} // namespace

Item::Item()
{
    m_label.setTableName(NodeTable);
    m_underlay.setTableName(NodeTable);
    m_opening_animation.setTableName(AnimationTable);
    m_closing_animation.setTableName(AnimationTable);
}

Item::~Item()
{
    if (m_created_opening) {
        m_created_opening->delRef();
    }
    if (m_created_closing) {
        m_created_closing->delRef();
    }
}

lyr::Renderer* Item::renderer() const
{
    return m_menu && m_menu->game() ? m_menu->game()->renderer() : nullptr;
}

lyr::animations::Animations* Item::animations() const
{
    lyr::Renderer* owner = renderer();
    return owner ? owner->animations() : nullptr;
}

void Item::setNamesForLabelAndUnderlay(const lyr::String& label, const lyr::String& underlay)
{
    m_label.setName(label);
    m_underlay.setName(underlay);
}

void Item::setNamesForOpeningAndClosingAnimations(const lyr::String& opening, const lyr::String& closing)
{
    m_opening_animation.setName(opening);
    m_closing_animation.setName(closing);
}

void Item::setup()
{
    lyr::db::Database* database = m_menu ? m_menu->database() : nullptr;
    m_underlay.setDatabase(database);
    m_label.setDatabase(database);
    // Looked up after the link has received its database, because the name is resolved there.
    lyr::Sprite2D* sprite = underlay();

    if (m_creates_animations) {
        const lyr::Size2D size = sprite ? sprite->size() : lyr::Size2D(0, 0);
        // A second setup replaces what the first made.
        if (m_created_opening) {
            m_created_opening->delRef();
        }
        if (m_created_closing) {
            m_created_closing->delRef();
        }
        // For an underlay of 200 by 40 the opening runs from 0 by 40 to 200 by 40 and the closing
        // the other way. Without an underlay both are made with size zero.
        m_created_opening = makeResize(0, size.width, size.height);
        m_created_closing = makeResize(size.width, 0, size.height);
        // Both branches leave their result in the same links, so the code below need not know
        // whether the animations were made or found.
        m_opening_animation.setObject(m_created_opening);
        m_closing_animation.setObject(m_created_closing);
    } else {
        m_opening_animation.setDatabase(database);
        m_closing_animation.setDatabase(database);
    }

    // The instance is made once and kept by later setups. It needs both a resize and a sprite; if
    // either is missing it stays null, which the play methods check.
    if (lyr::animations::Resize* opening = openingAnimation(); opening && sprite && !m_opening_instance) {
        m_opening_instance = new lyr::animations::Instance();
        m_opening_instance->addRef();
        m_opening_instance->setAnimation(opening);
        m_opening_instance->setObject(sprite);
        // The underlay may still be hidden from the last deselection, so it must become visible as
        // the growth starts, not when it ends.
        m_opening_instance->addCallbackOnStart(lyr::animations::makeMethodCall(this, &Item::showUnderlay));
        m_opening_instance->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &Item::onOpeningAnimationFinished));
    }
    if (lyr::animations::Resize* closing = closingAnimation(); closing && sprite && !m_closing_instance) {
        m_closing_instance = new lyr::animations::Instance();
        m_closing_instance->addRef();
        m_closing_instance->setAnimation(closing);
        m_closing_instance->setObject(sprite);
        m_closing_instance->addCallbackOnEnd(lyr::animations::makeMethodCall(this, &Item::onClosingAnimationFinished));
    }
}

void Item::playOpeningAnimation()
{
    lyr::animations::Animations* process = animations();
    // A running closing is stopped first, or two resizes would work on the same sprite. The flag
    // is reset here directly, without waiting for the end callback.
    if (m_closing) {
        if (process && m_closing_instance) {
            m_closing_instance->cancel(process);
            process->remove(m_closing_instance);
        }
        m_closing = false;
    }
    // An opening that already runs is left to finish. Without an instance or a renderer this call
    // does not show the underlay.
    if (m_opening || !m_opening_instance || !process) {
        return;
    }
    m_opening = true;
    process->add(m_opening_instance);
}

void Item::playClosingAnimation()
{
    lyr::animations::Animations* process = animations();
    if (m_opening) {
        if (process && m_opening_instance) {
            m_opening_instance->cancel(process);
            process->remove(m_opening_instance);
        }
        m_opening = false;
    }
    // A repeated deselection must not add the running instance a second time.
    if (m_closing) {
        return;
    }
    if (m_closing_instance && process) {
        m_closing = true;
        process->add(m_closing_instance);
    } else {
        setUnderlayVisible(false);
    }
}

void Item::setUnderlayVisible(bool visible)
{
    if (lyr::Sprite2D* sprite = underlay()) {
        sprite->setVisible(visible);
    }
}

void Item::clearSelection()
{
    setUnderlayVisible(false);
}

void Item::showUnderlay()
{
    setUnderlayVisible(true);
}

void Item::onOpeningAnimationFinished()
{
    m_opening = false;
    setUnderlayVisible(true);
}

void Item::onClosingAnimationFinished()
{
    m_closing = false;
    // When hiding is not allowed, the sprite's visibility is left as it is after the shrinking.
    if (m_can_be_hidden) {
        setUnderlayVisible(false);
    }
}

void Item::fitUnderlayToLabel()
{
    lyr::Sprite2D* sprite = underlay();
    lyr::Label* text = label();
    if (sprite && text) {
        sprite->setArea(text->area());
    }
    // Runs after setArea so that the animations take the new size, and also without a label,
    // because the underlay itself may have changed.
    updateResizeAnimations();
}

void Item::updateResizeAnimations()
{
    lyr::Sprite2D* sprite = underlay();
    if (!sprite) {
        return;
    }
    // The present size is taken as the full one, so call this while the underlay is fully open.
    // Halfway through a resize, at 80 of 200, it would make 80 the new full width.
    const lyr::Size2D size = sprite->size();
    if (lyr::animations::Resize* opening = openingAnimation()) {
        opening->setStartSize(lyr::Size2D(0, size.height));
        opening->setEndSize(lyr::Size2D(size.width, size.height));
    }
    if (lyr::animations::Resize* closing = closingAnimation()) {
        closing->setStartSize(lyr::Size2D(size.width, size.height));
        closing->setEndSize(lyr::Size2D(0, size.height));
    }
}

} // namespace game::menu
