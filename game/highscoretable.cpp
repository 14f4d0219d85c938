#include "game/highscoretable.h"

#include "widgets/virtualkeyboard.h"

namespace game
{

HighscoreTable::Entry::Entry() : name(DEFAULT_TABLE_NAME()), score(STARTING_HIGHSCORE_VALUE)
{
}

void HighscoreTable::Entry::save(picojson::value&) const
{
}

bool HighscoreTable::Entry::load(const picojson::value&)
{
    return false;
}

const lyr::String& HighscoreTable::DEFAULT_TABLE_NAME()
{
    static const lyr::String name("Unnamed");
    return name;
}

HighscoreTable::HighscoreTable() : m_keyboard(std::make_unique<widgets::VirtualKeyboard>())
{
    initTable();
}

HighscoreTable::~HighscoreTable() = default;

void HighscoreTable::initTable()
{
    m_rows.clear();
    for (unsigned int k = 10; k >= 1; --k) {
        Entry entry;
        entry.score = k * STARTING_HIGHSCORE_STEP + STARTING_HIGHSCORE_VALUE;
        m_rows.push_back(entry);
    }
}

bool HighscoreTable::load(const lyr::String&)
{
    return false;
}

bool HighscoreTable::save(const lyr::String&)
{
    return false;
}

void HighscoreTable::submitHighscore(unsigned int)
{
}

void HighscoreTable::init()
{
}

void HighscoreTable::start()
{
}

void HighscoreTable::keyPressed(const lyr::input::KeyPressEvent&)
{
}

void HighscoreTable::keyReleased(const lyr::input::KeyReleaseEvent&)
{
}

void HighscoreTable::setPaddings(double p1, double p2, double p3, double p4, double p5)
{
    m_paddings = lyr::Vector<double>{p1, p2, p3, p4, p5};
}

void HighscoreTable::setTitles(const lyr::String& english, const lyr::String& russian)
{
    m_titles = lyr::Vector<lyr::String>{english, russian};
}

void HighscoreTable::setTypingHints(const lyr::String& english, const lyr::String& russian)
{
    m_typing_hints = lyr::Vector<lyr::String>{english, russian};
}

void HighscoreTable::setScreenLeavingHints(const lyr::String& english, const lyr::String& russian)
{
    m_screen_leaving_hints = lyr::Vector<lyr::String>{english, russian};
}

void HighscoreTable::setBottomLabelProperties(const lyr::String& font, unsigned int size, const lyr::AColor& color)
{
    m_bottom_font = font;
    m_bottom_size = size;
    m_bottom_color = color;
}

void HighscoreTable::setInnerPaddings(double p1, double p2, double p3, const lyr::String& s1, const lyr::String& s2)
{
    m_inner_paddings = lyr::Vector<double>{p1, p2, p3};
    m_inner_strings = lyr::Vector<lyr::String>{s1, s2};
}

} // namespace game
