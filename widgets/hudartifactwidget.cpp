/*
 * Shows artifacts as two centred rows of sprites below an anchor. The icon, veil and bar with the
 * same index form one slot, and the sprite lists only grow until the destructor releases them.
 * update hides all listed sprites, then fills and shows the slots it needs; the notify methods
 * change the veil, bar or frame of a shown slot until the next update. setProperties supplies the
 * spacing and colours that update reads, so new values take effect with the next update. The
 * sprites are in no scene list, so the widget passes scene and renderer changes on to them itself.
 */
#include "widgets/hudartifactwidget.h"

#include "widgets/hudrowparts.h"
#include "widgets/renderchild.h"

#include "game/natives/treelookup.h"

#include "core/refcountable.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

namespace widgets
{

namespace
{

// Sprites made up front in each list. At least one is needed, because update uses index 0 of the
// lists for the default icon even when the info is empty.
constexpr uint32_t FirstSprites = 5;

/// The sprite options of that name when they and the texture they name are in the renderer's default tree.
const lyr::Sprite2D::Options* resolveIcon(lyr::Renderer* renderer, const lyr::String& name)
{
    // Both lookups have to succeed, so callers need to test only one pointer before they show the
    // picture.
    const auto* options = game::natives::findResource<lyr::Sprite2D::Options>(renderer, name);
    if (!options || !game::natives::findResource<lyr::Texture>(renderer, options->Texture)) {
        return nullptr;
    }
    return options;
}

/// The options' picture on the sprite, its middle at the point, shown.
void showIcon(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options& options, const lyr::Point2D& middle)
{
    sprite->setActive(true);
    sprite->setTexureName(options.Texture);
    sprite->setTextureCoordinates(options.TextureRectangle);
    // The options' rectangle gives the size here. The move has to follow, since setting the area
    // afterwards would put the sprite back at the rectangle's own position.
    sprite->setArea(options.Rectangle);
    sprite->moveTo(middle);
}

/// The plain picture tinted over the icon's area (veil or bar), left as shown or hidden as it was.
void prepareTint(lyr::Sprite2D* sprite, const lyr::Sprite2D::Options& white, const lyr::AColor& color,
                 const lyr::Sprite2D* icon)
{
    sprite->setTexureName(white.Texture);
    sprite->setTextureCoordinates(white.TextureRectangle);
    sprite->setColor(color);
    // The area is copied, not linked, so the icon must already be in place when this is called.
    sprite->setArea(icon->area());
}

void release(lyr::Vector<lyr::Sprite2D*>& sprites)
{
    for (lyr::Sprite2D* sprite : sprites) {
        lyr::RefCountable::delRefInstance(sprite);
    }
    sprites.clear();
}

} // namespace

// Each sprite made here or later in update is held with one reference, which the destructor gives
// back.
HUDArtifactWidget::HUDArtifactWidget() : m_frame(makeHUDSprite())
{
    for (uint32_t i = 0; i < FirstSprites; ++i) {
        m_icons.push_back(makeHUDSprite());
        m_veils.push_back(makeHUDSprite());
        m_bars.push_back(makeHUDSprite());
        m_second_row.push_back(makeHUDSprite());
    }
}

HUDArtifactWidget::~HUDArtifactWidget()
{
    lyr::RefCountable::delRefInstance(m_frame);
    release(m_icons);
    release(m_veils);
    release(m_bars);
    release(m_second_row);
}

void HUDArtifactWidget::setProperties(lyr::Renderer* renderer, const lyr::String& frame,
                                      const lyr::Point2D& frameOffset, const lyr::Point2D& spacing,
                                      const lyr::AColor& veilColor, const lyr::AColor& barColor)
{
    // The lookup comes before any assignment, so a missing frame picture leaves the old frame,
    // spacing and colours together.
    const lyr::Sprite2D::Options* options = resolveIcon(renderer, frame);
    if (!options) {
        return;
    }
    m_frame->setTexureName(options->Texture);
    m_frame->setTextureCoordinates(options->TextureRectangle);
    // Only the size of this area lasts: placeFrameAround keeps the width and height and works out
    // a new position.
    m_frame->setArea(options->Rectangle);
    m_frame_offset = frameOffset;
    m_spacing = spacing;
    m_veil_color = veilColor;
    m_bar_color = barColor;
}

void HUDArtifactWidget::update(lyr::Renderer* renderer, uint32_t selected, const ArtifactInfo& info,
                               const lyr::Point2D& anchor, uint32_t language)
{
    // Lists may be longer than the new info needs. Hiding everything first keeps leftover slots
    // from being drawn and makes shownSlot reject them.
    for (lyr::Vector<lyr::Sprite2D*>* list : {&m_icons, &m_veils, &m_bars, &m_second_row}) {
        for (lyr::Sprite2D* sprite : *list) {
            sprite->setActive(false);
        }
    }
    // Sprites made now take the scene the others have, or they would never draw.
    auto grow = [this](lyr::Vector<lyr::Sprite2D*>& list, size_t size) {
        while (list.size() < size) {
            lyr::Sprite2D* sprite = makeHUDSprite();
            if (lyr::Scene* scene = this->scene()) {
                sprite->setScene(scene);
                sprite->rendererChanged();
            }
            list.push_back(sprite);
        }
    };
    // Icons, veils and bars grow to the same length, so an index valid for one is valid for all
    // three.
    grow(m_icons, info.statuses.size());
    grow(m_veils, info.statuses.size());
    grow(m_bars, info.statuses.size());
    grow(m_second_row, info.second_row_icons.size());

    const double W = info.default_icon_size.width;
    const double H = info.default_icon_size.height;
    const double X = anchor.x();
    // T is the top edge of the first row, and y grows upwards. With an anchor at y 500, a row
    // spacing of 10 and H 40, T is 490 and the icons' middle is at 470.
    const double T = anchor.y() - m_spacing.y();
    const lyr::Sprite2D::Options* white = resolveIcon(renderer, "white");
    const lyr::Sprite2D::Options* defaultIcon = resolveIcon(renderer, hudText(info.default_icons, language));

    if (info.statuses.empty()) {
        if (defaultIcon) {
            // The default icon takes slot 0 as a shown slot, so notify calls for index 0 act on
            // it. Its veil and bar are prepared but stay hidden.
            showIcon(m_icons[0], *defaultIcon, lyr::Point2D(X, T - H / 2));
            if (white) {
                prepareTint(m_veils[0], *white, m_veil_color, m_icons[0]);
                prepareTint(m_bars[0], *white, m_bar_color, m_icons[0]);
            }
            placeFrameAround(0);
        }
    } else {
        const double n = static_cast<double>(info.statuses.size());
        // S is the left edge of the next icon, starting so that the whole row is centred on X.
        // Three icons with W 40 and a gap of 10 span 140, so with X 400 they start at 330, 380 and
        // 430.
        double S = X - (n * W + (n - 1) * m_spacing.x()) / 2;
        uint32_t filled = 0;
        for (const ArtifactIconStatus& status : info.statuses) {
            const lyr::Sprite2D::Options* icon = resolveIcon(renderer, hudText(status.icons, language));
            // A status without a usable picture takes neither a slot nor a place in the row; the
            // next one found moves up.
            if (!icon) {
                continue;
            }
            // Half of the picture's own width puts its left edge on S, while the step to the next
            // icon stays W plus the gap whatever the picture's size.
            showIcon(m_icons[filled], *icon, lyr::Point2D(S + icon->Rectangle.width() / 2, T - H / 2));
            if (white) {
                prepareTint(m_veils[filled], *white, m_veil_color, m_icons[filled]);
                prepareTint(m_bars[filled], *white, m_bar_color, m_icons[filled]);
                if (!status.ready) {
                    showCoolDown(filled, status.fraction);
                }
            }
            ++filled;
            S += W + m_spacing.x();
        }
        if (filled > 0) {
            // The selection counts filled slots. One past the end falls back to slot 0, for
            // example 4 when only three are filled.
            placeFrameAround(selected < filled ? selected : 0);
        }
    }

    // One and a half icon heights and one gap below T is the middle of the second row. With T 490,
    // H 40 and a gap of 10 it is 420, so the row spans 400 to 440 and the first row ends at 450.
    const double secondY = T - 1.5 * H - m_spacing.y();
    if (info.second_row_icons.empty()) {
        if (defaultIcon) {
            showIcon(m_second_row[0], *defaultIcon, lyr::Point2D(X, secondY));
        }
        return;
    }
    const double m = static_cast<double>(info.second_row_icons.size());
    double S2 = X - (m * W + (m - 1) * m_spacing.x()) / 2;
    for (size_t j = 0; j < info.second_row_icons.size(); ++j) {
        // An icon that isn't found leaves sprite j hidden, but S2 doesn't advance, so the icons
        // after it close the gap.
        const lyr::Sprite2D::Options* icon = resolveIcon(renderer, hudText(info.second_row_icons[j], language));
        if (icon) {
            showIcon(m_second_row[j], *icon, lyr::Point2D(S2 + icon->Rectangle.width() / 2, secondY));
            S2 += W + m_spacing.x();
        }
    }
}

bool HUDArtifactWidget::shownSlot(uint32_t index) const
{
    // The range test has to come first, since the index is the caller's and may lie past the list.
    return index < m_icons.size() && m_icons[index]->active();
}

void HUDArtifactWidget::notifyArtifactUpdated(uint32_t index, bool ready, double fraction)
{
    if (!shownSlot(index)) {
        return;
    }
    if (ready) {
        m_veils[index]->setActive(false);
        m_bars[index]->setActive(false);
    } else {
        showCoolDown(index, fraction);
    }
}

// Unlike notifyArtifactUpdated, this takes no ready flag and starts the cool-down display at once.
void HUDArtifactWidget::notifyArtifactApplied(uint32_t index, double fraction)
{
    if (shownSlot(index)) {
        showCoolDown(index, fraction);
    }
}

void HUDArtifactWidget::notifyArtifactSelectionChanged(uint32_t index)
{
    if (shownSlot(index)) {
        placeFrameAround(index);
    }
}

void HUDArtifactWidget::placeFrameAround(uint32_t slot)
{
    const lyr::Rect2D icon = m_icons[slot]->area();
    // Corner 0 is the lower left and corner 2 the upper right. For an icon from (330, 450) to
    // (370, 490), an offset of (5, 5) and a frame of 50 by 50, the frame spans (325, 445) to (375,
    // 495), a margin of 5 on each side.
    const double L = icon[0].x() - m_frame_offset.x();
    const double U = icon[2].y() + m_frame_offset.y();
    const lyr::Rect2D frame = m_frame->area();
    m_frame->setArea(lyr::Rect2D(L, U - frame.height(), L + frame.width(), U));
    m_frame->setActive(true);
}

void HUDArtifactWidget::placeBar(uint32_t slot, double fraction)
{
    const lyr::Rect2D icon = m_icons[slot]->area();
    const double B = icon[0].y();
    // The fraction is used as given, so 0 to 1 keeps the bar within the icon. With the bottom at
    // 450 and a height of 40, 0.25 ends the bar at 460; it sinks as the fraction falls.
    m_bars[slot]->setArea(lyr::Rect2D(icon[0].x(), B, icon[2].x(), B + fraction * icon.height()));
}

void HUDArtifactWidget::showCoolDown(uint32_t slot, double fraction)
{
    m_veils[slot]->setActive(true);
    m_bars[slot]->setActive(true);
    placeBar(slot, fraction);
}

void HUDArtifactWidget::render()
{
    lyr::Scene* scene = this->scene();
    // The list order is the drawing order: veils go over icons and bars over veils, with the frame
    // last on top. Changing it would hide the bars or the tint.
    for (const lyr::Vector<lyr::Sprite2D*>* list : {&m_icons, &m_veils, &m_bars, &m_second_row}) {
        for (lyr::Sprite2D* sprite : *list) {
            if (sprite->active()) {
                renderChild(scene, sprite);
            }
        }
    }
    if (m_frame->active()) {
        renderChild(scene, m_frame);
    }
}

void HUDArtifactWidget::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_frame->setScene(scene);
    for (lyr::Vector<lyr::Sprite2D*>* list : {&m_icons, &m_veils, &m_bars, &m_second_row}) {
        for (lyr::Sprite2D* sprite : *list) {
            sprite->setScene(scene);
        }
    }
}

void HUDArtifactWidget::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    m_frame->rendererChanged();
    for (lyr::Vector<lyr::Sprite2D*>* list : {&m_icons, &m_veils, &m_bars, &m_second_row}) {
        for (lyr::Sprite2D* sprite : *list) {
            sprite->rendererChanged();
        }
    }
}

void HUDArtifactWidget::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    m_frame->onRemovedFromScene();
    for (lyr::Vector<lyr::Sprite2D*>* list : {&m_icons, &m_veils, &m_bars, &m_second_row}) {
        for (lyr::Sprite2D* sprite : *list) {
            sprite->onRemovedFromScene();
        }
    }
}

} // namespace widgets
