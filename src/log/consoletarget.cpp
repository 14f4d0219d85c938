/*
 * Prints log messages that reach a minimal priority to a console it owns, in colours looked up by
 * priority. Both constructors go through init, which fills the colour table before a message can
 * arrive. For each message, receive filters, formats and looks up the colours, then printLine sets
 * them around the text.
 */
#include "log/consoletarget.h"

#include "os/consoleimpl.h"

namespace lyr::log
{

ConsoleTarget::ConsoleTarget(const String& format, int minimalPriority, bool coloredOutput, bool allocateConsole)
    : m_console(new os::ConsoleImpl()), m_minimal_priority(minimalPriority), m_format(format)
{
    init(coloredOutput, allocateConsole);
}

ConsoleTarget::ConsoleTarget(os::ConsoleImpl* console, const String& format, int minimalPriority, bool coloredOutput)
    : m_console(console), m_minimal_priority(minimalPriority), m_format(format)
{
    // The caller's console is used as it stands, so createConsole is not called on it.
    init(coloredOutput, false);
}

void ConsoleTarget::init(bool coloredOutput, bool allocateConsole)
{
    if (coloredOutput)
        createColoredOutput();
    else
        createNormalOutput();
    if (allocateConsole)
        m_console->createConsole();
}

ConsoleTarget::~ConsoleTarget()
{
    delete m_console;  // restores the colours the console had
}

void ConsoleTarget::createColoredOutput()
{
    // Indexed by the priority's number, so the rows must keep the order of the enumeration, with
    // one row for each value up to FATAL.
    static const ColorPair table[] = {
        {NONE, MAGENTA},        // LYRIX_INTERNAL
        {NONE, LIGHT_CYAN},     // USER
        {NONE, LIGHT_BLUE},     // DEBUG
        {NONE, WHITE},          // MESSAGE
        {NONE, YELLOW},         // WARNING
        {NONE, LIGHT_MAGENTA},  // CRITICAL
        {NONE, LIGHT_RED},      // FATAL
    };
    for (int p = LYRIX_INTERNAL; p <= FATAL; ++p)
        m_colors.insert(static_cast<Priority>(p), table[p]);
}

void ConsoleTarget::createNormalOutput()
{
    for (int p = LYRIX_INTERNAL; p <= FATAL; ++p)
        m_colors.insert(static_cast<Priority>(p), ColorPair{NONE, NONE});
}

// Only the text half changes. NONE on an entry whose background is also NONE makes printLine leave
// the colours alone.
void ConsoleTarget::setColorForPriorityAndColoredOutput(Priority priority, Color color)
{
    auto it = m_colors.find(priority);
    if (it != m_colors.end())
        it->second.second = color;
    else
        m_fallback.second = color;
}

ColorPair ConsoleTarget::colors(Priority priority) const
{
    auto it = m_colors.find(priority);
    return it != m_colors.end() ? it->second : m_fallback;
}

void ConsoleTarget::receive(const Message& message)
{
    // The limit itself passes: with a minimum of 3, priority 2 is dropped before any formatting
    // and 3 is printed.
    if (static_cast<int>(message.priority()) < m_minimal_priority)
        return;
    std::string fault;
    const std::string line = m_format.format(message, formatSubsystem(message), formatFileLine(message), fault);
    // A formatting fault gets its own uncoloured line first; the message still follows.
    if (!fault.empty())
        printLine(fault, ColorPair{NONE, NONE});
    printLine(line, colors(message.priority()));
}

void ConsoleTarget::printLine(const std::string& line, const ColorPair& colors)
{
    // A pair of NONE leaves the console's colours alone entirely.
    const bool colored = colors.first != NONE || colors.second != NONE;
    // The pair holds the background first, while setColorMode is given the text colour first,
    // hence the swapped order.
    if (colored)
        m_console->setColorMode(colors.second, colors.first);
    m_console->print(line.c_str());
    if (colored)
        m_console->clearColorMode();
}

std::string ConsoleTarget::formatSubsystem(const Message& message)
{
    return defaultSubsystemPart(message);
}

std::string ConsoleTarget::formatFileLine(const Message& message)
{
    return defaultFileLinePart(message);
}

}
