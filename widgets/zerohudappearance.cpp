/*
 * Fills the portrait tints once at construction and serves a zero column offset.
 */
#include "widgets/zerohudappearance.h"

namespace widgets
{

ZeroHUDAppearance::ZeroHUDAppearance()
{
    for (int i = 0; i < 3; ++i) {
        m_portrait_colors.push_back(lyr::AColor(255, 255, 255, 255));
    }
}

ZeroHUDAppearance::~ZeroHUDAppearance() = default;

const lyr::Point2D& ZeroHUDAppearance::columnOffset() const
{
    // Static, since the returned reference must outlive the call.
    static const lyr::Point2D origin(0.0, 0.0);
    return origin;
}

} // namespace widgets
