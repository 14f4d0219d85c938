#pragma once

#include "db/dbtypename.h"
#include "log/target.h"

#include <cstdio>
#include <string>

namespace lyr::log
{

/// Writes one formatted line per message to a file, each line flushed at once.
class FileTarget : public Target
{
public:
    explicit FileTarget(const String& format = DefaultFormat, int minimalPriority = 0);
    ~FileTarget() override;

    /// Closes an open file, then creates or truncates path; true when the file is open. Only a regular file is
    /// opened (a FIFO, a device or a folder in its place is left alone, without waiting); false otherwise, with
    /// openFailure telling why. With follow_links false a link at path is not opened either.
    bool open(const String& path, bool follow_links = true);
    /// Why the last open failed ("it is a FIFO", the system's error text); empty after a successful one.
    const std::string& openFailure() const { return m_open_failure; }
    virtual void close();
    bool isOpen() const { return m_file != nullptr; }

    void receive(const Message& message) override;
    virtual std::string formatSubsystem(const Message& message);
    virtual std::string formatFileLine(const Message& message);

    int minimalPriority() const { return m_minimal_priority; }
    const String& format() const { return m_format.text(); }

private:
    void writeLine(const std::string& line);

    std::FILE* m_file = nullptr;
    int m_minimal_priority;
    LineFormat m_format;
    std::string m_open_failure;
};

}

LYR_DB_TYPENAME("lyr::log::FileTarget", false, lyr::log::FileTarget);
