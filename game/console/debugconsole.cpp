#include "game/console/debugconsole.h"

namespace game::console
{

namespace
{

struct Settings
{
    double opening_time = 500.0;
    double rotation_time = 3000.0;
    lyr::String font = "Deja Vu Sans Mono";
    unsigned int font_size = 20;
    unsigned int padding = 2;
    unsigned int line_width = 2;
    double blinking_time = 500.0;
};

Settings& settings()
{
    static Settings value;
    return value;
}

} // namespace

DebugConsole::DebugConsole() = default;

DebugConsole::~DebugConsole() = default;

void DebugConsole::init()
{
}

void DebugConsole::setCanBeDisplayed(bool value)
{
    m_can_be_displayed = value;
    if (!value) {
        m_displayed = false;
    }
}

bool DebugConsole::isDisplayed() const
{
    return m_can_be_displayed && m_displayed;
}

void DebugConsole::toggle()
{
}

void DebugConsole::handleKeyPress(const lyr::input::KeyPressEvent&)
{
}

bool DebugConsole::tryLoad()
{
    return false;
}

bool DebugConsole::save() const
{
    return false;
}

void DebugConsole::setHistoryMaxCommands(unsigned int count)
{
    m_history_max_commands = count;
}

void DebugConsole::setOpeningTime(double time)
{
    settings().opening_time = time;
}

void DebugConsole::setRotationTime(double time)
{
    settings().rotation_time = time;
}

void DebugConsole::setFont(const lyr::String& name, unsigned int size)
{
    settings().font = name;
    settings().font_size = size;
}

void DebugConsole::setPadding(unsigned int padding)
{
    settings().padding = padding;
}

void DebugConsole::setLineWidth(unsigned int width)
{
    settings().line_width = width;
}

void DebugConsole::setBlinkingTime(unsigned int time)
{
    settings().blinking_time = time;
}

double DebugConsole::openingTime()
{
    return settings().opening_time;
}

double DebugConsole::rotationTime()
{
    return settings().rotation_time;
}

const lyr::String& DebugConsole::font()
{
    return settings().font;
}

unsigned int DebugConsole::fontSize()
{
    return settings().font_size;
}

unsigned int DebugConsole::padding()
{
    return settings().padding;
}

unsigned int DebugConsole::lineWidth()
{
    return settings().line_width;
}

double DebugConsole::blinkingTime()
{
    return settings().blinking_time;
}

} // namespace game::console
