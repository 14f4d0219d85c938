#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/label.h"
#include "threads/timer.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace lyr
{
class Renderer;

namespace formattedlabel
{

using ArgStore = fmt::dynamic_format_arg_store<fmt::format_context>;

/// An argument getter of a formatted label: appends its current value for the next placeholder.
class Arg
{
public:
    virtual ~Arg() = default;
    virtual void substitute(ArgStore& args) const = 0;
};

/// Calls a const method of an object (not owned) and passes the result converted to To, truncated toward
/// zero; NaN gives 0 and values past To's range its nearest bound.
template <typename To, typename Obj, typename R>
class ZeroCastedConstMethodArg : public Arg
{
public:
    using Method = R (Obj::*)() const;

    ZeroCastedConstMethodArg(const Obj* object, Method method) : m_object(object), m_method(method) {}

    void substitute(ArgStore& args) const override
    {
        const double value = static_cast<double>((m_object->*m_method)());
        To converted = 0;
        if (value >= static_cast<double>(std::numeric_limits<To>::max()))
            converted = std::numeric_limits<To>::max();
        else if (value <= static_cast<double>(std::numeric_limits<To>::lowest()))
            converted = std::numeric_limits<To>::lowest();
        else if (!std::isnan(value))
            converted = static_cast<To>(value);
        args.push_back(converted);
    }

private:
    const Obj* m_object;
    Method m_method;
};

} // namespace formattedlabel

/// A label whose text comes from a format string with numbered placeholders ("{0}", "{1}", ...) and a list
/// of argument getters, refilled at most once per update interval while the label is drawn, and at its
/// first draw. A format string that fmt rejects is logged once, and the label draws nothing in any frame
/// until an update succeeds (after a new format string or argument).
class FormattedLabel : public Label
{
public:
    FormattedLabel();
    /// Deletes the arguments.
    ~FormattedLabel() override;

    LYR_CLASS_METADATA("lyr::FormattedLabel", lyr::Label)

    void render() override;
    /// Refills the text from the format string and the arguments; throws fmt::format_error on a format
    /// string fmt rejects.
    virtual void update();

    /// Appends the frame rate of the renderer (the process renderer when null), as an integer.
    FormattedLabel* argFPS(Renderer* renderer = nullptr);
    /// Appends an argument getter; the label owns it and updates at its next draw. Null is ignored.
    FormattedLabel* addArgument(formattedlabel::Arg* argument);

    void setFormatString(const lyr::String& format);
    const lyr::String& formatString() const { return m_format_string; }
    /// Milliseconds between updates.
    void setUpdateInterval(double milliseconds) { m_update_interval = milliseconds; }
    double updateInterval() const { return m_update_interval; }
    /// Makes the next render update the text.
    void updateOnNextRender() { m_update_on_next_render = true; }
    /// True from an update that fmt refused until one succeeds: the label draws nothing meanwhile.
    bool formatRejected() const { return m_format_rejected; }

private:
    lyr::String m_format_string;
    lyr::PtrVector<formattedlabel::Arg> m_arguments;
    lyr::Timer m_update_timer;
    double m_update_interval = 200.0;
    bool m_update_on_next_render = true;
    // A rejected format string is reported once, until the format string or the arguments change.
    bool m_format_error_reported = false;
    bool m_format_rejected = false;
};

} // namespace lyr

LYR_DB_TYPENAME("lyr::FormattedLabel", true, lyr::FormattedLabel);
