#include "game/highscoretable.h"

#include "game/game.h"
#include "game/jsonwriter.h"
#include "widgets/virtualkeyboard.h"

#include "io/files.h"

#include <algorithm>
#include <cmath>

namespace game
{

HighscoreTable::Entry::Entry() : name(DEFAULT_TABLE_NAME()), score(STARTING_HIGHSCORE_VALUE)
{
}

void HighscoreTable::Entry::save(picojson::value& value) const
{
    picojson::object object;
    object["name"] = picojson::value(static_cast<const std::string&>(name));
    object["score"] = picojson::value(static_cast<double>(score));
    value = picojson::value(object);
}

bool HighscoreTable::Entry::load(const picojson::value& value)
{
    if (!value.is<picojson::object>()) {
        return false;
    }
    const picojson::object& object = value.get<picojson::object>();
    const auto nameIt = object.find("name");
    const auto scoreIt = object.find("score");
    if (nameIt == object.end() || !nameIt->second.is<std::string>()) {
        return false;
    }
    if (scoreIt == object.end() || !scoreIt->second.is<double>()) {
        return false;
    }
    const double number = scoreIt->second.get<double>();
    if (!(number >= -0.000001) || std::trunc(number) > 99999.0) {
        return false;
    }
    name = lyr::String(nameIt->second.get<std::string>());
    // -0.0000005 truncates to -0, which is 0.
    score = static_cast<uint32_t>(std::max(0.0, std::trunc(number)));
    return true;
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

bool HighscoreTable::load(const lyr::String& path)
{
    const lyr::Maybe<picojson::value> document = lyr::slurpJson(path);
    if (!document.exists()) {
        return false;
    }
    m_rows.clear();
    if (!document.value().is<picojson::array>()) {
        initTable();
        return false;
    }
    bool failed = false;
    for (const picojson::value& element : document.value().get<picojson::array>()) {
        Entry entry;
        // Elements after the first failure are not read.
        if (!failed && !entry.load(element)) {
            failed = true;
        }
        m_rows.push_back(entry);
    }
    if (failed) {
        initTable();
        return false;
    }
    return true;
}

bool HighscoreTable::save(const lyr::String& path)
{
    picojson::array rows;
    for (const Entry& entry : m_rows) {
        picojson::value row;
        entry.save(row);
        rows.push_back(row);
    }
    return saveFile(path, lyr::String(picojson::value(rows).serialize(true)));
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
    if (m_game) {
        m_game->enterMainMenuScreen();
    }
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
