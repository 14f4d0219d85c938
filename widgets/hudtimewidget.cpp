/*
 * Lays out and updates two centred labels, a caption and the remaining time in whole seconds.
 * run() places both and stores the anchor x; the later time updates reuse that x and the value
 * label's y, so run() comes first. Times enter in milliseconds and pass through wholeSeconds(),
 * and each text is measured before it is placed, because centring needs its width.
 */
#include "widgets/hudtimewidget.h"

#include "widgets/hudlayoutsettings.h"
#include "widgets/hudrowparts.h"

#include "font/font.h"
#include "scene/label.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace widgets
{

namespace
{

/// The seconds in decimal into the buffer, which fits any 64-bit number.
std::string_view secondsText(double milliseconds, char (&buffer)[24])
{
    // to_chars writes no terminating zero, so the length comes from result.ptr. The view points
    // into the caller's buffer and is valid no longer than it.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), HUDTimeWidget::wholeSeconds(milliseconds));
    return std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
}

} // namespace

int64_t HUDTimeWidget::wholeSeconds(double milliseconds)
{
    // Truncated to whole milliseconds first; a time outside the 64-bit range takes its nearer bound, and a NaN or
    // infinite one shows 0 (neither would convert).
    constexpr double Above = 9223372036854775808.0;  // 2^63
    int64_t whole = 0;
    if (std::isfinite(milliseconds)) {
        // 2^63 itself does not fit, hence >= at the top, while -2^63 does, hence < at the bottom.
        // For example, 1999.9 becomes 1999 and then 1, and -1500 becomes -1.
        whole = milliseconds >= Above   ? std::numeric_limits<int64_t>::max()
                : milliseconds < -Above ? std::numeric_limits<int64_t>::min()
                                        : static_cast<int64_t>(milliseconds);
    }
    return whole / 1000;
}

void HUDTimeWidget::setTimeProperties(double warningFraction, const lyr::Vector<lyr::String>& captions)
{
    m_warning_fraction = warningFraction;
    m_captions = hudTextList(captions);
}

lyr::Size2D HUDTimeWidget::measure(const lyr::String& text) const
{
    lyr::Font* font = m_settings->font;
    if (!font) {
        return lyr::Size2D();
    }
    // Set before each measurement, so a size left on the font by other use does not distort the
    // width.
    font->setSize(m_settings->font_size);
    return font->size(text, 0);
}

void HUDTimeWidget::run(lyr::Renderer*, double time, const lyr::Point2D& point, uint32_t language)
{
    m_anchor_x = point.x();
    const lyr::String& caption = hudText(m_captions, language);
    const lyr::Size2D captionSize = measure(caption);
    styleHUDLabel(m_caption, *m_settings);
    m_caption->setString(caption);
    m_caption->setPoint(m_anchor_x - captionSize.width * 0.5, point.y());
    char buffer[24];
    const lyr::String seconds(secondsText(time, buffer));
    const lyr::Size2D secondsSize = measure(seconds);
    styleHUDLabel(m_value, *m_settings);
    m_value->setString(seconds);
    // y grows upwards: with the point at y 100, a caption 20 high and a spacing of 5, the seconds
    // go to y 75.
    m_value->setPoint(m_anchor_x - secondsSize.width * 0.5,
                        point.y() - captionSize.height - m_settings->line_spacing);
}

void HUDTimeWidget::onLanguageChanged(lyr::Renderer*, const lyr::Point2D& point, uint32_t language)
{
    m_anchor_x = point.x();
    const lyr::String& caption = hudText(m_captions, language);
    const lyr::Size2D size = measure(caption);
    m_caption->setString(caption);
    m_caption->setPoint(m_anchor_x - size.width * 0.5, point.y());
}

void HUDTimeWidget::onRemainingTimeUpdated(double remaining, double total) const
{
    char buffer[24];
    const std::string_view text = secondsText(remaining, buffer);
    // The colour is set before the early return because it can change while the text does not.
    // With a total of 60000 and a fraction of 0.25 the limit is 15000: 15001 and 15000 both read
    // 15, but only the second warns.
    m_value->setColor(total * m_warning_fraction >= remaining ? m_settings->warning_color
                                                                : m_settings->text_color);
    if (std::string_view(m_value->string()) == text) {
        return;
    }
    const lyr::String seconds(text);
    const lyr::Size2D size = measure(seconds);
    m_value->setString(seconds);
    m_value->setPoint(m_anchor_x - size.width * 0.5, m_value->point().y());
}

lyr::Rect2D HUDTimeWidget::area() const
{
    const lyr::Rect2D a = m_caption->area();
    const lyr::Rect2D b = m_value->area();
    double x0 = a[0].x(), x1 = a[0].x(), y0 = a[0].y(), y1 = a[0].y();
    for (const lyr::Rect2D* rect : {&a, &b}) {
        // All four corners are compared, so the result does not depend on which corner comes
        // first.
        for (int i = 0; i < 4; ++i) {
            x0 = std::min(x0, (*rect)[i].x());
            x1 = std::max(x1, (*rect)[i].x());
            y0 = std::min(y0, (*rect)[i].y());
            y1 = std::max(y1, (*rect)[i].y());
        }
    }
    return lyr::Rect2D(x0, y0, x1, y1);
}

} // namespace widgets
