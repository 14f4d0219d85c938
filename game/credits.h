#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "threads/timer.h"

class Game;

namespace lyr
{
class Label;
class Scene;
class Sprite2D;
namespace input
{
class KeyPressEvent;
class MouseLeaveEvent;
class MouseMoveEvent;
class MousePressEvent;
class MouseReleaseEvent;
class MouseWheelEvent;
} // namespace input
} // namespace lyr

namespace game
{

/// The credits roll, reached from the title menu: a marked-up text per language laid out as rows of labels under a
/// title, with a hint line, two underlays and, when the text is longer than the rows, a scrollbar. The keys scroll
/// and choose among the link lines; a chosen link opens in the system's browser.
class Credits
{
public:
    /// One display line.
    struct CreditsLine
    {
        lyr::String text;
        /// The address of a link line; empty for every other line.
        lyr::Maybe<lyr::String> link;
        /// Drawn in the header-line font.
        bool header = false;
    };

    /// Creates the hint label, the scrollbar's four sprites, the two underlays and the header label.
    Credits();
    Credits(const Credits&) = delete;
    Credits& operator=(const Credits&) = delete;
    ~Credits();

    void setGame(Game* game) { m_game = game; }

    // The texts (creditstext.cpp).

    /// One raw text per language, stored unconverted.
    void setTexts(const lyr::Vector<lyr::String>& texts) { m_texts = texts; }
    const lyr::Vector<lyr::String>& texts() const { return m_texts; }
    /// Per-language lists; a second entry is converted from UTF-8 to code page 1251.
    void setTitleTexts(const lyr::Vector<lyr::String>& texts);
    void setTemplateHints(const lyr::Vector<lyr::String>& texts);
    void setLinkTemplates(const lyr::Vector<lyr::String>& texts);
    /// Rebuilds the display lines from the text of the current language, wrapped to the roll's width.
    void updateText();
    /// Wraps one source line to the limit (in bytes) and appends its pieces.
    void appendCreditsText(const lyr::String& text, unsigned int limit, bool header);
    /// Greedy word wrap counted in bytes; a limit of 0 cuts one byte per piece.
    static lyr::Vector<lyr::String> splitTextByLimit(const lyr::String& text, unsigned int limit);

    // The screen (credits.cpp).

    void setOffset(unsigned int left, unsigned int top, unsigned int bottom, unsigned int right);
    void setCreditsRollProperties(const lyr::String& rollFont, const lyr::String& headerLineFont, unsigned int size,
                                  unsigned int lineSpacing);
    void setHintProperties(const lyr::String& font, unsigned int size, unsigned int gap);
    void setHeaderFontProperties(const lyr::String& font, unsigned int size, const lyr::AColor& colour);
    void setUnderlayProperties(double panelMarginFactor, double panelOverhang, const lyr::AColor& panelColour,
                               const lyr::AColor& hintUnderlayColour);
    /// Rebuilds the lines and lays the roll out in the scene; the roll is back at its first line.
    void update(lyr::Scene* scene);
    void updateScene(lyr::Scene* scene);
    void updateHeaderAndUnderlines(lyr::Scene* scene);
    void updateLabels(lyr::Scene* scene, unsigned int count, double lineHeight, double topOffset);
    void updateHintLabel(lyr::Scene* scene, double hintHeight);
    void updateScrollbarSprites(lyr::Scene* scene, double lineHeight);

    // Scrolling, choosing and links (creditsinput.cpp).

    /// Shows the roll from line n (clamped to the scrollable range); only while the roll scrolls.
    void updateOffset(int n);
    /// Scrolls so that the thumb's middle follows y, in whole lines.
    void setOffsetByY(double y);
    void moveUp(const lyr::input::KeyPressEvent& event);
    void moveDown(const lyr::input::KeyPressEvent& event);
    void selectPrevious(const lyr::input::KeyPressEvent& event);
    void selectNext(const lyr::input::KeyPressEvent& event);
    void clearSelection();
    /// Opens the chosen link.
    void tryOpenLink(const lyr::input::KeyPressEvent& event);
    /// Leaves the credits for the title menu.
    void exitScreen(const lyr::input::KeyPressEvent& event);
    void onMouseWheelEvent(const lyr::input::MouseWheelEvent& event);
    void onMousePressEvent(const lyr::input::MousePressEvent& event);
    void onMouseMoveEvent(const lyr::input::MouseMoveEvent& event);
    void onMouseReleaseEvent(const lyr::input::MouseReleaseEvent& event);
    void onMouseLeave(const lyr::input::MouseLeaveEvent& event);
    /// Lets go of a held arrow or the dragged thumb.
    void releasePressedButtons();
    /// Every frame in the credits: the held arrows' repeat and the frame around the chosen link.
    void processEventFrame();

    // What the layout holds, for scripts' tests and the game's.

    /// left, top, bottom, right.
    lyr::Vector<unsigned int> offset() const { return lyr::Vector<unsigned int>{m_left, m_top, m_bottom, m_right}; }
    const lyr::Vector<lyr::String>& titleTexts() const { return m_title_texts; }
    const lyr::Vector<lyr::String>& templateHints() const { return m_template_hints; }
    const lyr::Vector<lyr::String>& linkTemplates() const { return m_link_templates; }
    const lyr::Vector<CreditsLine>& lines() const { return m_lines; }
    const lyr::Vector<unsigned int>& linkLines() const { return m_link_lines; }
    const lyr::Vector<lyr::Label*>& lineLabels() const { return m_line_labels; }
    lyr::Label* hintLabel() const { return m_hint_label; }
    lyr::Label* headerLabel() const { return m_header_label; }
    lyr::Sprite2D* upArrow() const { return m_up_arrow; }
    lyr::Sprite2D* downArrow() const { return m_down_arrow; }
    lyr::Sprite2D* track() const { return m_track; }
    lyr::Sprite2D* thumb() const { return m_thumb; }
    lyr::Sprite2D* panel() const { return m_panel; }
    lyr::Sprite2D* hintUnderlay() const { return m_hint_underlay; }
    unsigned int scrollOffset() const { return m_scroll_offset; }
    bool isScrollable() const { return m_scrollable; }
    double textBottom() const { return m_text_bottom; }
    double trackTop() const { return m_track_top; }
    double scrollbarCentreX() const { return m_scrollbar_centre_x; }
    bool isSelectionActive() const { return m_selection_active; }
    unsigned int selectedLink() const { return m_selected_link; }
    bool isUpHeld() const { return m_up_held; }
    bool isDownHeld() const { return m_down_held; }
    bool isThumbDragged() const { return m_thumb_dragged; }

private:
    /// The text of the current language in a per-language list; empty when the list has none.
    const lyr::String& inLanguage(const lyr::Vector<lyr::String>& texts) const;
    double screenWidth() const;
    double screenHeight() const;
    /// Adds the node unless the scene holds it already.
    static void addOnce(lyr::Scene* scene, lyr::Sprite2D* node);
    static void addOnce(lyr::Scene* scene, lyr::Label* node);
    void playClick() const;
    /// Rows to show, thumb step: the derived values of the scrolling roll.
    unsigned int positions() const;
    double thumbStep() const;
    void openLink(const lyr::String& address) const;

    lyr::Vector<CreditsLine> m_lines;
    lyr::Vector<lyr::Label*> m_line_labels;
    lyr::Vector<lyr::String> m_texts;
    lyr::Vector<lyr::Label*> m_second_labels;
    unsigned int m_left = 0;
    unsigned int m_top = 0;
    unsigned int m_bottom = 0;
    unsigned int m_right = 0;
    unsigned int m_line_spacing = 0;
    unsigned int m_hint_size = 0;
    unsigned int m_hint_gap = 0;
    lyr::String m_hint_font_name;
    lyr::String m_roll_font_name;
    lyr::String m_header_line_font_name;
    unsigned int m_roll_font_size = 0;
    unsigned int m_scroll_offset = 0;
    lyr::Label* m_hint_label = nullptr;
    Game* m_game = nullptr;
    lyr::Sprite2D* m_up_arrow = nullptr;
    lyr::Sprite2D* m_down_arrow = nullptr;
    lyr::Sprite2D* m_track = nullptr;
    lyr::Sprite2D* m_thumb = nullptr;
    lyr::Sprite2D* m_panel = nullptr;
    lyr::Sprite2D* m_hint_underlay = nullptr;
    lyr::Label* m_header_label = nullptr;
    bool m_scrollable = false;
    double m_text_bottom = 0;
    double m_track_top = 0;
    double m_scrollbar_centre_x = 0;
    double m_thumb_width = 0;
    double m_thumb_height = 0;
    bool m_up_held = false;
    bool m_down_held = false;
    bool m_thumb_dragged = false;
    double m_repeat_interval = 200.0;
    lyr::Timer m_repeat_timer;
    double m_panel_margin_factor = 0.5;
    double m_panel_overhang = 2.0;
    lyr::AColor m_panel_colour;
    lyr::AColor m_hint_underlay_colour;
    lyr::String m_header_font_name;
    unsigned int m_header_size = 0;
    lyr::AColor m_header_colour;
    lyr::Vector<lyr::String> m_title_texts;
    lyr::Vector<lyr::String> m_template_hints;
    lyr::Vector<lyr::String> m_link_templates;
    bool m_selection_active = false;
    unsigned int m_selected_link = 0;
    lyr::Vector<unsigned int> m_link_lines;
};

} // namespace game
