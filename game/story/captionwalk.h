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

/// A walking screen of the story: Tavri walks right, the captions of the screen's database ("Label1"...) are revealed
/// one by one by their animations ("AnimateLabel1"...) as the player passes their x positions, and passing the
/// position after the last caption leaves the screen.
class CaptionWalk : public CommonScreen
{
public:
    static constexpr int MostCaptions = 3;

    void initializeLinks() override;
    /// Sets and hides the captions, clears the flags.
    void start() override;
    void init() override {}
    lyr::Pair<lyr::String, lyr::String> filenameAndName() override;
    /// The player walks.
    void keyPressed(const lyr::input::KeyPressEvent& event) override;
    void keyReleased(const lyr::input::KeyReleaseEvent& event) override;
    /// The captions' positions and the end, for the actual resolution.
    PositionCallbacks callbacks() override;
    bool hasPlayer() override { return true; }

    void setDefaultPositions(const lyr::Vector<double>& positions) { m_default_positions = positions; }
    /// Replaces only the list of that width and height.
    void setPositionsForResolutions(int width, int height, const lyr::Vector<double>& positions);
    /// One text per language for each caption (and whatever the screen adds after them); the second (Russian) is
    /// converted to code page 1251.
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

    bool isCaptionStarted(int index) const { return index >= 0 && index < m_captions && m_started[index]; }
    bool isFinished() const { return m_finished; }

protected:
    /// The screen's database and its number of captions (at most MostCaptions).
    CaptionWalk(const char* database, int captions);

    const char* database() const { return m_database; }

private:
    const char* m_database;
    int m_captions;
    lyr::db::TypedLink<lyr::Label> m_labels[MostCaptions];
    lyr::db::TypedLink<lyr::animations::Instance> m_animations[MostCaptions];
    bool m_started[MostCaptions] = {false, false, false};
    bool m_finished = false;
    lyr::Vector<double> m_default_positions;
    walking::PositionsForResolutions m_positions;
    lyr::Vector<lyr::Vector<lyr::String>> m_texts;
};

} // namespace game::story
