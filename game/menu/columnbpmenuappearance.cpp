#include "game/menu/columnbpmenuappearance.h"

#include "animations/animationsgroup.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game::menu
{

namespace
{

double widest(const ButtonMenuColumn* column)
{
    return std::max({column->topLeft()->area().width(), column->middle()->area().width(),
                     column->bottomRight()->area().width()});
}

/// Moves a cap's middle to the point; its size stays.
void place(lyr::Sprite2D* cap, double x, double y)
{
    cap->moveTo(lyr::Point2D(x, y));
}

} // namespace

ColumnBPMenuAppearance::ColumnBPMenuAppearance()
{
    m_top_bar->makeAnimated(true);
    m_bottom_bar->makeAnimated(true);
    fillGroups();
}

ColumnBPMenuAppearance::~ColumnBPMenuAppearance() = default;

ButtonMenuColumn* ColumnBPMenuAppearance::columns(int index) const
{
    ButtonMenuColumn* all[] = {m_top_bar.get(), m_bottom_bar.get(), m_left_column.get(), m_right_column.get()};
    return all[index];
}

void ColumnBPMenuAppearance::fillGroups()
{
    for (int i = 0; i < 4; ++i) {
        columns(i)->addOpeningToGroup(openingGroup());
        columns(i)->addClosingToGroup(closingGroup());
    }
}

void ColumnBPMenuAppearance::render()
{
    if (!active()) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        columns(i)->render();
    }
}

void ColumnBPMenuAppearance::setScene(lyr::Scene* scene)
{
    for (int i = 0; i < 4; ++i) {
        columns(i)->setScene(scene);
    }
}

void ColumnBPMenuAppearance::rendererChanged()
{
    for (int i = 0; i < 4; ++i) {
        columns(i)->rendererChanged();
    }
}

void ColumnBPMenuAppearance::onAddedToScene()
{
    for (int i = 0; i < 4; ++i) {
        columns(i)->onAddedToScene();
    }
}

void ColumnBPMenuAppearance::setTime(double time)
{
    BPMenuAppearance::setTime(time);
    m_left_column->setTime(time);
    m_top_bar->setTime(time);
    m_bottom_bar->setTime(time);
    m_right_column->setTime(time);
}

void ColumnBPMenuAppearance::setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                              const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                              const lyr::String& o6) const
{
    // A triple is (top-left cap, middle piece, bottom-right cap); setOptions takes the middle last.
    m_top_bar->setOptions(renderer, o1, o3, o2);
    m_bottom_bar->setOptions(renderer, o1, o3, o2);
    m_left_column->setOptions(renderer, o4, o6, o5);
    m_right_column->setOptions(renderer, o4, o6, o5);
}

void ColumnBPMenuAppearance::setColumnOptions(lyr::Renderer* renderer, const lyr::String& o1, const lyr::String& o2,
                                              const lyr::String& o3, const lyr::String& o4, const lyr::String& o5,
                                              const lyr::String& o6, const lyr::String& o7, const lyr::String& o8,
                                              const lyr::String& o9) const
{
    m_top_bar->setOptions(renderer, o1, o3, o2);
    m_bottom_bar->setOptions(renderer, o4, o6, o5);
    m_left_column->setOptions(renderer, o7, o9, o8);
    m_right_column->setOptions(renderer, o7, o9, o8);
}

void ColumnBPMenuAppearance::setHorizontalOffsets(double first, double second)
{
    m_first_offset = first;
    m_second_offset = second;
}

void ColumnBPMenuAppearance::updateLayout(const lyr::Rect2D& rect)
{
    const double L = rect.p0().x();
    const double B = rect.p0().y();
    const double R = rect.p2().x();
    const double T = rect.p2().y();
    const double H = rect.height();
    const double WL = widest(m_left_column.get());
    const double WR = widest(m_right_column.get());

    // Each bar: its caps outside the side columns (the offset further out), the middle piece between them.
    {
        ButtonMenuColumn* column = m_bottom_bar.get();
        const double hm = column->middle()->area().height();
        lyr::Sprite2D* left = column->topLeft();
        lyr::Sprite2D* right = column->bottomRight();
        place(left, L - left->area().width() / 2 - WL - m_second_offset, B - left->area().height() / 2);
        place(right, R + right->area().width() / 2 + WR + m_second_offset, B - right->area().height() / 2);
        const double xa = left->area().p2().x();
        const double xb = right->area().p0().x();
        column->middle()->setArea(lyr::Rect2D(lyr::Point2D(xa, B - hm), lyr::Point2D(xb, B - hm), lyr::Point2D(xb, B),
                                              lyr::Point2D(xa, B)));
    }
    {
        ButtonMenuColumn* column = m_top_bar.get();
        const double hm = column->middle()->area().height();
        lyr::Sprite2D* left = column->topLeft();
        lyr::Sprite2D* right = column->bottomRight();
        place(left, L - left->area().width() / 2 - WL - m_first_offset, T + left->area().height() / 2);
        place(right, R + right->area().width() / 2 + WR + m_first_offset, T + right->area().height() / 2);
        const double xa = left->area().p2().x();
        const double xb = right->area().p0().x();
        column->middle()->setArea(lyr::Rect2D(lyr::Point2D(xa, T), lyr::Point2D(xb, T), lyr::Point2D(xb, T + hm),
                                              lyr::Point2D(xa, T + hm)));
    }
    // Each side column: its caps at the rectangle's corners, the middle piece between them.
    const auto side = [&](ButtonMenuColumn* column, bool onLeft) {
        const double wm = column->middle()->area().width();
        lyr::Sprite2D* top = column->topLeft();
        lyr::Sprite2D* bottom = column->bottomRight();
        const double topX = onLeft ? L - top->area().width() / 2 : R + top->area().width() / 2;
        const double bottomX = onLeft ? L - bottom->area().width() / 2 : R + bottom->area().width() / 2;
        place(top, topX, T - top->area().height() / 2);
        place(bottom, bottomX, B + bottom->area().height() / 2);
        const double ya = top->area().p0().y();
        const double yb = bottom->area().p2().y();
        const double x0 = onLeft ? L - wm : R;
        const double x1 = onLeft ? L : R + wm;
        column->middle()->setArea(lyr::Rect2D(lyr::Point2D(x0, yb), lyr::Point2D(x1, yb), lyr::Point2D(x1, ya),
                                              lyr::Point2D(x0, ya)));
    };
    side(m_left_column.get(), true);
    side(m_right_column.get(), false);

    m_left_column->animations()->setupVerticalAnimation();
    m_right_column->animations()->setupVerticalAnimation();
    m_top_bar->animations()->setupHorizontalAnimation(T - H / 2);
    m_bottom_bar->animations()->setupHorizontalAnimation(T - H / 2);
}

BPMenuAppearance* ColumnBPMenuAppearance::clone() const
{
    auto* copy = new ColumnBPMenuAppearance();
    copy->copyState(this);
    for (int i = 0; i < 4; ++i) {
        copy->columns(i)->copyState(*columns(i));
    }
    copy->m_first_offset = m_first_offset;
    copy->m_second_offset = m_second_offset;
    // The columns' copies replaced the animations whose instances the groups held.
    copy->openingGroup()->clear();
    copy->closingGroup()->clear();
    copy->fillGroups();
    copy->setTime(time());
    return copy;
}

} // namespace game::menu
