/*
 * Shows one of several pictures according to a life count, laid over a plain background sprite
 * tinted to match. setProperties stores the position and a list sorted by threshold. run and
 * onLifeUpdated both go through updatePortrait, which picks an entry and a tint, and on to
 * updatePortraitFrom, which moves the sprites. The chosen colour index stays in m_color_slot, so
 * onStyleChanged can tint again without knowing the life count. Two sprites are owned here, while
 * the overlay is borrowed from the parent.
 */
#include "widgets/hudportraitwidget.h"

#include "widgets/hud.h"
#include "widgets/renderchild.h"

#include "game/natives/treelookup.h"

#include "core/refcountable.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "texture/texture.h"

#include <algorithm>

namespace widgets
{

namespace
{

lyr::Sprite2D* makeSprite()
{
    // The reference taken here belongs to the widget, whose destructor gives it back.
    auto* sprite = new lyr::Sprite2D();
    sprite->addRef();
    return sprite;
}

} // namespace

HUDPortraitWidget::HUDPortraitWidget() : m_background(makeSprite()), m_picture(makeSprite()) {}

HUDPortraitWidget::~HUDPortraitWidget()
{
    lyr::RefCountable::delRefInstance(m_background);
    lyr::RefCountable::delRefInstance(m_picture);
}

const lyr::Vector<lyr::AColor>& HUDPortraitWidget::styleColors() const
{
    // Static, because the result is returned by reference and has to outlive the call when there
    // is no parent.
    static const lyr::Vector<lyr::AColor> none;
    return m_parent ? m_parent->portraitColors() : none;
}

void HUDPortraitWidget::setProperties(lyr::Renderer* renderer, const lyr::Point2D& position,
                                      const lyr::Vector<int>& thresholds, const lyr::Vector<lyr::String>& options)
{
    if (thresholds.size() != options.size()) {
        return;
    }
    m_position = position;
    lyr::Vector<Portrait> previous;
    // The old list is set aside so that a failed look-up can swap it back; the entries gathered
    // until then go away with the local list.
    previous.swap(m_portraits);
    for (size_t i = 0; i < options.size(); ++i) {
        auto* found = game::natives::findResource<lyr::Sprite2D::Options>(renderer, options[i]);
        auto* texture = found ? game::natives::findResource<lyr::Texture>(renderer, found->Texture) : nullptr;
        if (!texture) {
            m_portraits.swap(previous);
            return;
        }
        m_portraits.push_back(Portrait{thresholds[i], found, texture});
    }
    // updatePortrait takes the last entry as the highest threshold and stops at the first one
    // above the life count, so it needs ascending order. Entries with equal thresholds keep the
    // order they were given in.
    std::stable_sort(m_portraits.begin(), m_portraits.end(),
                     [](const Portrait& a, const Portrait& b) { return a.first < b.first; });
    const auto* white = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    if (white && game::natives::findResource<lyr::Texture>(renderer, white->Texture)) {
        // Only the texture and its rectangle come from these options; the size and place follow
        // the picture shown.
        m_background->setTexureName(white->Texture);
        m_background->setTextureCoordinates(white->TextureRectangle);
    }
}

void HUDPortraitWidget::run(lyr::Renderer* renderer, uint32_t life)
{
    if (!m_portraits.empty()) {
        updatePortrait(renderer, life);
    }
}

void HUDPortraitWidget::onLifeUpdated(uint32_t life)
{
    lyr::Scene* scene = this->scene();
    if (scene && !m_portraits.empty()) {
        updatePortrait(scene->renderer(), life);
    }
}

void HUDPortraitWidget::updatePortrait(lyr::Renderer* renderer, uint32_t life)
{
    if (m_portraits.empty()) {
        return;
    }
    const lyr::Vector<lyr::AColor>& colors = styleColors();
    // Fewer colours than the slot needs: the last; none: the background keeps its own.
    auto colorAt = [&](size_t slot) {
        if (colors.empty()) {
            return m_background->color();
        }
        return slot < colors.size() ? colors[slot] : colors.back();
    };
    // The entry shown is the first whose threshold lies strictly above the life count. With
    // thresholds 2 and 5, lives 0 and 1 give entry 0 and lives 2 to 4 give entry 1.
    if (life < static_cast<uint32_t>(m_portraits.back().first)) {
        for (size_t k = 0; k < m_portraits.size(); ++k) {
            if (static_cast<uint32_t>(m_portraits[k].first) > life) {
                m_color_slot = static_cast<int>(k);
                updatePortraitFrom(renderer, m_portraits[k], colorAt(k));
                return;
            }
        }
    }
    // From the highest threshold up, the last picture takes the last colour: with thresholds 2 and
    // 5 and three colours, 5 lives show entry 1 in colour 2. Without colours the slot becomes -1,
    // which onStyleChanged checks for.
    m_color_slot = static_cast<int>(colors.size()) - 1;
    updatePortraitFrom(renderer, m_portraits.back(), colors.empty() ? m_background->color() : colors.back());
}

void HUDPortraitWidget::updatePortraitFrom(lyr::Renderer* renderer, const Portrait& portrait,
                                           const lyr::AColor& color) const
{
    if (!renderer || !renderer->settings() || !portrait.second) {
        return;
    }
    const double H = renderer->settings()->height();
    const lyr::Sprite2D::Options& options = *portrait.second;
    const double w = options.Rectangle.width();
    const double h = options.Rectangle.height();
    // The position counts y down from the top while sprites count it up, so H - y is the bottom
    // edge. With a height of 600, position (10, 100) and a 64 x 80 picture, the bottom is 500 and
    // the middle (42, 540).
    const lyr::Point2D middle(m_position.x() + w / 2, H - m_position.y() + h / 2);
    m_picture->setTexureName(options.Texture);
    m_picture->setTextureCoordinates(options.TextureRectangle);
    m_picture->setArea(options.Rectangle);
    m_picture->moveTo(middle);
    m_background->setColor(color);
    m_background->setArea(options.Rectangle);
    m_background->moveTo(middle);
    if (m_overlay) {
        const lyr::Rect2D overlay = m_overlay->area();
        // Brings the two top-left corners together: in the same example a 20 x 20 overlay gets its
        // middle at (20, 570).
        m_overlay->moveTo(lyr::Point2D(m_position.x() + overlay.width() / 2,
                                       H - m_position.y() + h - overlay.height() / 2));
    }
}

void HUDPortraitWidget::onStyleChanged(lyr::Scene* scene)
{
    if (scene) {
        const lyr::Vector<lyr::AColor>& colors = styleColors();
        // The slot was chosen under the former look, so it may be -1 or lie beyond the new list;
        // the last colour then serves, and an empty list leaves the tint alone.
        if (m_color_slot >= 0 && static_cast<size_t>(m_color_slot) < colors.size()) {
            m_background->setColor(colors[static_cast<size_t>(m_color_slot)]);
        } else if (!colors.empty()) {
            m_background->setColor(colors.back());
        }
    }
    // Fetched again at each look change, since no reference taken here keeps the former sprite
    // alive.
    m_overlay = m_parent ? m_parent->stylePortraitOverlay().sprite : nullptr;
    if (m_overlay) {
        const lyr::Rect2D overlay = m_overlay->area();
        // Corner 2 carries the top edge, so the overlay can be placed without asking a renderer
        // for the screen height.
        const double top = m_background->area()[2].y();
        m_overlay->moveTo(lyr::Point2D(m_position.x() + overlay.width() / 2, top - overlay.height() / 2));
    }
}

double HUDPortraitWidget::height() const
{
    return m_picture->area().height();
}

void HUDPortraitWidget::render()
{
    lyr::Scene* scene = this->scene();
    // Back to front: the picture has to cover the tinted background, and the overlay both.
    renderChild(scene, m_background);
    renderChild(scene, m_picture);
    renderChild(scene, m_overlay);
}

void HUDPortraitWidget::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_background->setScene(scene);
    m_picture->setScene(scene);
    if (m_overlay) {
        m_overlay->setScene(scene);
    }
}

void HUDPortraitWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_background->rendererChanged();
    m_picture->rendererChanged();
    if (m_overlay) {
        m_overlay->rendererChanged();
    }
}

void HUDPortraitWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_background->onRemovedFromScene();
    m_picture->onRemovedFromScene();
}

} // namespace widgets
