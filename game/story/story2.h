// Stand-in until subsystem 18: the second walking screen shows its picture and Tavri and passes on at the first key, keeping the positions and texts scripts give it; it leaves out the walk and the captions.
#pragma once

#include "game/story/commonscreen.h"

#include "core/hash.h"

#include <cstdint>

namespace game::story
{

/// The story's second walking screen (the bridge).
class Story2 : public CommonScreen
{
public:
    Story2() = default;
    ~Story2() override = default;

    void initializeLinks() override {}
    void start() override;
    void init() override {}
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    /// The first key press leaves the screen.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    void setDefaultPositions(const lyr::Vector<double>& positions) { m_default_positions = positions; }
    void setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    /// Per language, the list of captions.
    void setTexts(const lyr::Vector<lyr::Vector<lyr::String>>& texts) { m_texts = texts; }
    const lyr::Vector<double>& defaultPositions() const { return m_default_positions; }
    /// The positions given for that resolution, or null.
    const lyr::Vector<double>* positionsForResolution(int width, int height) const;
    const lyr::Vector<lyr::Vector<lyr::String>>& texts() const { return m_texts; }

private:
    bool m_left = false;
    lyr::Vector<double> m_default_positions;
    lyr::Hash<int64_t, lyr::Vector<double>> m_positions;
    lyr::Vector<lyr::Vector<lyr::String>> m_texts;
};

} // namespace game::story
