#pragma once

// A font without glyphs for label tests: every byte is size / 2 pixels wide, a line is size pixels high
// and lines after the first add size x ratio; the ascent is 3/4 of the size. It records what it is asked
// to draw and measure, with the size, ratio and colour it held at that moment.

#include "font/font.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace lyr::test
{

class StubFont : public lyr::Font
{
public:
    struct Call
    {
        std::string text;
        lyr::Point2D point;
        int flags = 0;
        uint32_t size = 0;
        float ratio = 0;
        lyr::AColor color;
        bool geometry = false;
        bool ownColor = false;
    };

    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }

    void render(const lyr::String& text, const lyr::Point2D& point, int flags) override
    {
        record(draws, text, point, flags, false, false);
    }

    void fillGeometries(const GeometryRenderData& data, lyr::os::GLFontGeometries*, const lyr::String& text,
                        const lyr::Point2D& point, int flags) override
    {
        record(draws, text, point, flags, true, data.hasOwnColor);
    }

    lyr::Size2D size(const lyr::String& text, int flags) override
    {
        lyr::ScopedLock lock(&m_state_lock);
        record(measures, text, lyr::Point2D(), flags, false, false);
        if (checkSizeByFirstLetter && !text.empty())
        {
            // Another thread that changes the size between setting it and measuring shows up here.
            const uint32_t before = m_size;
            std::this_thread::yield();
            const uint32_t expected = text[0] == 'a' ? 10u : 30u;
            if (before != expected || m_size != expected)
                ++mismatches;
        }
        size_t lines = 1, longest = 0, current = 0;
        for (char c : text)
        {
            if (c == '\n')
            {
                ++lines;
                current = 0;
            }
            else if (c != '\r')
            {
                longest = std::max(longest, ++current);
            }
        }
        const double width = static_cast<double>(longest) * m_size / 2.0;
        const double height = m_size + static_cast<double>(lines - 1) * m_size * m_line_spacing_ratio;
        return lyr::Size2D(width, height);
    }

    float builtinLineSpacing() override
    {
        lyr::ScopedLock lock(&m_state_lock);
        return static_cast<float>(m_size);
    }

    float ascent() override
    {
        lyr::ScopedLock lock(&m_state_lock);
        return static_cast<float>(m_size) * 0.75f;
    }

    std::vector<Call> draws;
    std::vector<Call> measures;
    bool checkSizeByFirstLetter = false;
    int mismatches = 0;

private:
    void record(std::vector<Call>& calls, const lyr::String& text, const lyr::Point2D& point, int flags,
                bool geometry, bool ownColor)
    {
        lyr::ScopedLock lock(&m_state_lock);
        if (checkSizeByFirstLetter)
            return;
        calls.push_back(Call{text, point, flags, m_size, m_line_spacing_ratio, m_color, geometry, ownColor});
    }
};

} // namespace lyr::test
