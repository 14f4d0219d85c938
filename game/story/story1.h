#pragma once

#include "game/story/commonscreen.h"
#include "game/story/walking.h"

#include "db/dblink.h"

namespace lyr
{
class Label;
namespace animations
{
class Instance;
}
} // namespace lyr

namespace game::story
{

/// The story's first walking screen, the road: Tavri walks right, three captions are revealed one by one as the
/// player passes their x positions, and passing the fourth leaves the screen. A help line names the walking keys.
class Story1 : public CommonScreen
{
public:
    static constexpr int CaptionCount = 3;

    Story1() = default;
    ~Story1() override = default;

    void initializeLinks() override;
    /// Sets and hides the captions, writes the help line, clears the flags.
    void start() override;
    void init() override {}
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    /// The player walks.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;
    void keyReleased(const lyr::input::KeyReleaseEvent& event) override;
    /// The captions' three positions and the end, for the actual resolution.
    PositionCallbacks callbacks() override;
    bool hasPlayer() override { return true; }

    void setDefaultPositions(const lyr::Vector<double>& positions) { m_default_positions = positions; }
    /// Replaces only the list of that width and height.
    void setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    /// Per caption, then the help line, one text per language; the second (Russian) is converted to code page 1251.
    void setTexts(const lyr::Vector<lyr::Vector<lyr::String>>& texts);
    const lyr::Vector<double>& defaultPositions() const { return m_default_positions; }
    /// The positions given for that resolution, or null.
    const lyr::Vector<double>* positionsForResolution(int width, int height) const;
    const lyr::Vector<lyr::Vector<lyr::String>>& texts() const { return m_texts; }

    void showLabel1() { tryShowLabel(0); }
    void showLabel2() { tryShowLabel(1); }
    void showLabel3() { tryShowLabel(2); }
    /// Starts caption index + 1's reveal once.
    void tryShowLabel(int index);
    /// Makes caption index + 1 visible.
    void showLabel(int index);
    /// The first time only: leaves for the next screen.
    void proceedNext();
    void resetFlags();

    bool isCaptionStarted(int index) const { return index >= 0 && index < CaptionCount && m_started[index]; }
    bool isFinished() const { return m_finished; }

private:
    lyr::db::TypedLink<lyr::Label> m_help_label;
    lyr::db::TypedLink<lyr::Label> m_labels[CaptionCount];
    lyr::db::TypedLink<lyr::animations::Instance> m_animations[CaptionCount];
    bool m_started[CaptionCount] = {false, false, false};
    bool m_finished = false;
    lyr::Vector<double> m_default_positions;
    walking::PositionsForResolutions m_positions;
    lyr::Vector<lyr::Vector<lyr::String>> m_texts;
};

} // namespace game::story
