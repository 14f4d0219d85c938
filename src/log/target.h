#pragma once

#include "core/refcountable.h"
#include "db/dbtypename.h"
#include "log/message.h"

#include <string>

namespace lyr::log
{

/// Receives every message a log broadcasts; called under the log's mutex.
class Target : public RefCountable
{
public:
    ~Target() override;
    virtual void receive(const Message& message) = 0;
};

/// The default line format: time, priority, source position, subsystem, text.
extern const char* const DefaultFormat;

/// Formats a line: {0} time, {1} priority name, {2} subsystem part, {3} source part, {4} text.
/// Throws fmt::format_error for a format the formatting library rejects.
std::string formatLine(const String& format, const Message& message, const std::string& subsystem,
                       const std::string& fileline);

/// The subsystem name followed by ": ", or nothing.
std::string defaultSubsystemPart(const Message& message);
/// "[" + fileline + "] ", or nothing without a source file.
std::string defaultFileLinePart(const Message& message);

}

namespace lyr::log
{

/// formatLine with a fallback: a format the library rejects gives the line in DefaultFormat and sets error to
/// a description of the fault; error is left empty otherwise.
std::string formatLineOrFallback(const String& format, const Message& message, const std::string& subsystem,
                                 const std::string& fileline, std::string& error);

/// A target's line format. A format the library rejects falls back to DefaultFormat; the fault is handed out
/// once, with the first line, so that the target writes it before that line.
class LineFormat
{
public:
    explicit LineFormat(const String& format) : m_format(format) {}

    const String& text() const { return m_format; }
    /// The formatted line; firstFault is the fault's description the first time the format fails, else empty.
    std::string format(const Message& message, const std::string& subsystem, const std::string& fileline,
                       std::string& firstFault);

private:
    String m_format;
    bool m_fault_reported = false;
};

}

LYR_DB_TYPENAME("lyr::log::Target", false, lyr::log::Target);
