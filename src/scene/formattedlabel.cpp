/*
 * Builds a label's text from a format string and a list of argument getters while the label is
 * being drawn. A draw checks a timer and a flag raised by a new format or argument; when either
 * calls for it, the getters fill a fresh argument store, fmt formats it, and setString() lays out
 * the result for the base class to draw. A rejected format suppresses drawing until an update
 * succeeds.
 */
#include "scene/formattedlabel.h"

#include "log/log.h"
#include "render/renderer.h"

namespace lyr
{

FormattedLabel::FormattedLabel() : Label(static_cast<Font*>(nullptr), Point2D(0, 0), String())
{
    m_update_timer.start();
}

FormattedLabel::~FormattedLabel() = default;

void FormattedLabel::setFormatString(const String& format)
{
    m_format_string = format;
    m_format_error_reported = false;
    m_update_on_next_render = true;
}

FormattedLabel* FormattedLabel::addArgument(formattedlabel::Arg* argument)
{
    if (argument)
    {
        m_arguments.push_back(argument);
        m_format_error_reported = false;
        m_update_on_next_render = true;
    }
    return this;
}

FormattedLabel* FormattedLabel::argFPS(Renderer* renderer)
{
    return addArgument(new formattedlabel::ZeroCastedConstMethodArg<int, Renderer, double>(
        renderer ? renderer : Renderer::ref(), &Renderer::fps));
}

void FormattedLabel::update()
{
    formattedlabel::ArgStore args;
    for (const formattedlabel::Arg* argument : m_arguments)
        argument->substitute(args);
    setString(String(fmt::vformat(fmt::string_view(m_format_string.data(), m_format_string.size()), args)));
}

void FormattedLabel::render()
{
    m_update_timer.stop();
    if (m_update_on_next_render || m_update_timer.elapsed() >= m_update_interval)
    {
        // The timer restarts and the flag drops before the attempt, so a format that throws is
        // tried again after the interval, not in every frame.
        m_update_timer.start();
        m_update_on_next_render = false;
        try
        {
            update();
            m_format_rejected = false;
        }
        catch (const fmt::format_error& error)
        {
            m_format_rejected = true;
            if (!m_format_error_reported)
            {
                m_format_error_reported = true;
                log::Log::ref()->warning(String("lyr::FormattedLabel: cannot format \"") + m_format_string +
                                         "\": " + error.what());
            }
        }
    }
    // The text before the rejection is stale: nothing at all, not that text between updates.
    if (m_format_rejected)
        return;
    Label::render();
}

} // namespace lyr
