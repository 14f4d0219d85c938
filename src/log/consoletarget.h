#pragma once

#include "core/hash.h"
#include "core/tuples.h"
#include "db/dbtypename.h"
#include "log/target.h"
#include "os/consolecolor.h"

namespace lyr::os
{
class ConsoleImpl;
}

namespace lyr::log
{

/// Background colour first, text colour second.
using ColorPair = Pair<Color, Color>;

/// Prints one formatted line per message to the console, coloured by priority.
class ConsoleTarget : public Target
{
public:
    explicit ConsoleTarget(const String& format = DefaultFormat, int minimalPriority = 0, bool coloredOutput = true,
                           bool allocateConsole = false);
    /// The same over a console of the caller's (owned from now on), for example one on a pseudo-terminal.
    ConsoleTarget(os::ConsoleImpl* console, const String& format = DefaultFormat, int minimalPriority = 0,
                  bool coloredOutput = true);
    ~ConsoleTarget() override;

    /// Every priority: background NONE and its own text colour.
    void createColoredOutput();
    /// Every priority: the console's own colours.
    void createNormalOutput();
    /// Sets the text colour of a priority's entry (of the fallback pair when it has none).
    void setColorForPriorityAndColoredOutput(Priority priority, Color color);
    /// The colours a priority's lines get.
    ColorPair colors(Priority priority) const;

    void receive(const Message& message) override;
    virtual std::string formatSubsystem(const Message& message);
    virtual std::string formatFileLine(const Message& message);

private:
    void init(bool coloredOutput, bool allocateConsole);
    void printLine(const std::string& line, const ColorPair& colors);

    os::ConsoleImpl* m_console;
    int m_minimal_priority;
    LineFormat m_format;
    Hash<Priority, ColorPair> m_colors;
    ColorPair m_fallback{NONE, NONE};
};

}

LYR_DB_TYPENAME("lyr::log::ConsoleTarget", false, lyr::log::ConsoleTarget);
