/*
 * Places four ButtonMenuColumns as a frame round a rectangle and passes drawing, scene and timing
 * calls on to them. Most calls loop over column(0) to column(3), so that index order is also the
 * drawing order and the order in which instances enter the groups. updateLayout computes positions
 * from the pieces' current sizes, so setOptions belongs before it. The animation groups are the
 * caller's; the frame fills them and, after copying another frame, empties and refills them.
 */
#include "game/menu/fourbarframe.h"

#include "animations/animationsgroup.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game::menu
{

namespace
{

// The three pieces of a column may differ in width, so the largest one decides how far the bars'
// caps must stay clear of it.
double widest(const ButtonMenuColumn* column)
{
    return std::max({column->topLeft()->area().width(), column->middle()->area().width(),
                     column->bottomRight()->area().width()});
}

lyr::Rect2D box(double x0, double y0, double x1, double y1)
{
    return lyr::Rect2D(lyr::Point2D(x0, y0), lyr::Point2D(x1, y0), lyr::Point2D(x1, y1), lyr::Point2D(x0, y1));
}

} // namespace

FourBarFrame::FourBarFrame()
{
    m_top_bar->makeAnimated(true);
    m_bottom_bar->makeAnimated(true);
}

// The index is not checked: it must be 0 to 3, as in the loops of this class.
ButtonMenuColumn* FourBarFrame::column(int index) const
{
    ButtonMenuColumn* all[] = {m_top_bar.get(), m_bottom_bar.get(), m_left_column.get(), m_right_column.get()};
    return all[index];
}

void FourBarFrame::fillGroups(lyr::animations::Group* opening, lyr::animations::Group* closing) const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->addOpeningToGroup(opening);
        column(i)->addClosingToGroup(closing);
    }
}

void FourBarFrame::render() const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->render();
    }
}

void FourBarFrame::setScene(lyr::Scene* scene) const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->setScene(scene);
    }
}

void FourBarFrame::rendererChanged() const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->rendererChanged();
    }
}

void FourBarFrame::onAddedToScene() const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->onAddedToScene();
    }
}

void FourBarFrame::setTime(double time) const
{
    m_left_column->setTime(time);
    m_top_bar->setTime(time);
    m_bottom_bar->setTime(time);
    m_right_column->setTime(time);
}

// Each pointer must lead to at least three strings, since entries 0 to 2 are read. The two side
// columns share one triple.
void FourBarFrame::setOptions(lyr::Renderer* renderer, const lyr::String* top, const lyr::String* bottom,
                              const lyr::String* sides) const
{
    // ButtonMenuColumn::setOptions takes the middle piece last.
    m_top_bar->setOptions(renderer, top[0], top[2], top[1]);
    m_bottom_bar->setOptions(renderer, bottom[0], bottom[2], bottom[1]);
    m_left_column->setOptions(renderer, sides[0], sides[2], sides[1]);
    m_right_column->setOptions(renderer, sides[0], sides[2], sides[1]);
}

void FourBarFrame::copyState(const FourBarFrame& other, lyr::animations::Group* opening,
                             lyr::animations::Group* closing) const
{
    for (int i = 0; i < 4; ++i) {
        column(i)->copyState(*other.column(i));
    }
    // The copies replaced the animations whose instances the groups held.
    opening->clear();
    closing->clear();
    // The refill uses this frame's own instances, not those of the other frame, and has to follow
    // both clears or the new entries would be wiped again.
    fillGroups(opening, closing);
}

// With L = 100, WL = 10, a left cap 20 wide and an offset of 5, the top bar's left cap is centred
// at 100 - 10 - 10 - 5 = 75. It spans 65 to 85, so its right edge stays 5 short of the side
// column's outer edge at 90.
void FourBarFrame::updateLayout(const lyr::Rect2D& rect, double first, double second, bool barsAcrossTheFrame) const
{
    const double L = rect.p0().x();
    const double B = rect.p0().y();
    const double R = rect.p2().x();
    const double T = rect.p2().y();
    const double H = rect.height();
    const double WL = widest(m_left_column.get());
    const double WR = widest(m_right_column.get());

    // Each bar: its caps outside the side columns (the offset further out), the middle piece between them.
    const auto bar = [&](ButtonMenuColumn* column, bool above, double offset) {
        lyr::Sprite2D* left = column->topLeft();
        lyr::Sprite2D* right = column->bottomRight();
        const double edge = above ? T : B;
        const double side = above ? 1 : -1;
        const double hm = column->middle()->area().height();
        left->moveTo(lyr::Point2D(L - left->area().width() / 2 - WL - offset, edge + side * left->area().height() / 2));
        right->moveTo(
            lyr::Point2D(R + right->area().width() / 2 + WR + offset, edge + side * right->area().height() / 2));
        // The caps have to be moved before this point, because their new inner edges bound the
        // middle piece unless the bar runs across the whole frame.
        const double xa = barsAcrossTheFrame ? L - WL : left->area().p2().x();
        const double xb = barsAcrossTheFrame ? R + WR : right->area().p0().x();
        // The middle keeps its own height: the top bar's grows upwards from T, the bottom bar's
        // hangs down from B.
        column->middle()->setArea(above ? box(xa, T, xb, T + hm) : box(xa, B - hm, xb, B));
    };
    bar(m_bottom_bar.get(), false, second);
    bar(m_top_bar.get(), true, first);

    // Each side column: its caps at the rectangle's corners, the middle piece between them.
    const auto side = [&](ButtonMenuColumn* column, bool onLeft) {
        const double wm = column->middle()->area().width();
        lyr::Sprite2D* top = column->topLeft();
        lyr::Sprite2D* bottom = column->bottomRight();
        const auto x = [&](lyr::Sprite2D* cap) {
            return onLeft ? L - cap->area().width() / 2 : R + cap->area().width() / 2;
        };
        // Unlike the bars' caps, these stay within the rectangle's height: the top cap's upper
        // edge is at T and the bottom cap's lower edge at B.
        top->moveTo(lyr::Point2D(x(top), T - top->area().height() / 2));
        bottom->moveTo(lyr::Point2D(x(bottom), B + bottom->area().height() / 2));
        // Read after the caps have moved. With B = 100, T = 300 and caps 30 high, the middle piece
        // fills 130 to 270.
        const double ya = top->area().p0().y();
        const double yb = bottom->area().p2().y();
        column->middle()->setArea(onLeft ? box(L - wm, yb, L, ya) : box(R, yb, R + wm, ya));
    };
    side(m_left_column.get(), true);
    side(m_right_column.get(), false);

    m_left_column->animations()->setupVerticalAnimation();
    m_right_column->animations()->setupVerticalAnimation();
    // T - H / 2 is the rectangle's vertical centre, for example 300 - 100 = 200 for B = 100 and T
    // = 300, and both bars get the same value.
    m_top_bar->animations()->setupHorizontalAnimation(T - H / 2);
    m_bottom_bar->animations()->setupHorizontalAnimation(T - H / 2);
}

} // namespace game::menu
