// Stand-in until subsystem 18: the credits screen's texts and settings, kept as scripts give them, and "melee" leaving for the title menu; it leaves out the roll itself, its scrolling, links and mouse handling.
#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace lyr
{
class Scene;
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

/// The credits roll, reached from the title menu.
class Credits
{
public:
    Credits();
    Credits(const Credits&) = delete;
    Credits& operator=(const Credits&) = delete;
    ~Credits();

    void setGame(Game* game) { m_game = game; }
    /// The per-frame scrolling.
    void processEventFrame();
    void clearSelection();
    /// One text per language.
    void setTexts(const lyr::Vector<lyr::String>& texts) { m_texts = texts; }
    const lyr::Vector<lyr::String>& texts() const { return m_texts; }

    /// The four margins of the roll.
    void setOffset(unsigned int left, unsigned int top, unsigned int right, unsigned int bottom);
    void setCreditsRollProperties(const lyr::String& font1, const lyr::String& font2, unsigned int n1,
                                  unsigned int n2);
    void setHintProperties(const lyr::String& font, unsigned int n1, unsigned int n2);
    void setHeaderFontProperties(const lyr::String& font, unsigned int size, const lyr::AColor& color);
    void setUnderlayProperties(double size1, double size2, const lyr::AColor& color1, const lyr::AColor& color2);
    /// Per-language lists; the Russian entry is converted to code page 1251.
    void setTitleTexts(const lyr::Vector<lyr::String>& texts) { m_title_texts = texts; }
    void setTemplateHints(const lyr::Vector<lyr::String>& texts) { m_template_hints = texts; }
    void setLinkTemplates(const lyr::Vector<lyr::String>& texts) { m_link_templates = texts; }
    /// Lays out the visible lines and refreshes the scene.
    void update(lyr::Scene* scene);

    const lyr::Vector<unsigned int>& offset() const { return m_offset; }
    const lyr::Vector<lyr::String>& titleTexts() const { return m_title_texts; }
    const lyr::Vector<lyr::String>& templateHints() const { return m_template_hints; }
    const lyr::Vector<lyr::String>& linkTemplates() const { return m_link_templates; }

    void moveUp(const lyr::input::KeyPressEvent& event);
    void moveDown(const lyr::input::KeyPressEvent& event);
    void selectPrevious(const lyr::input::KeyPressEvent& event);
    void selectNext(const lyr::input::KeyPressEvent& event);
    void tryOpenLink(const lyr::input::KeyPressEvent& event);
    /// Leaves the credits for the title menu (Game::enterMainMenuScreen).
    void exitScreen(const lyr::input::KeyPressEvent& event);

    void onMouseLeave(const lyr::input::MouseLeaveEvent& event);
    void onMousePressEvent(const lyr::input::MousePressEvent& event);
    void onMouseReleaseEvent(const lyr::input::MouseReleaseEvent& event);
    void onMouseMoveEvent(const lyr::input::MouseMoveEvent& event);
    void onMouseWheelEvent(const lyr::input::MouseWheelEvent& event);

private:
    Game* m_game = nullptr;
    lyr::Vector<lyr::String> m_texts;
    lyr::Vector<unsigned int> m_offset;
    lyr::Vector<lyr::String> m_roll_fonts;
    lyr::Vector<unsigned int> m_roll_numbers;
    lyr::String m_hint_font;
    lyr::Vector<unsigned int> m_hint_numbers;
    lyr::String m_header_font;
    unsigned int m_header_size = 0;
    lyr::AColor m_header_color;
    lyr::Vector<double> m_underlay_sizes;
    lyr::Vector<lyr::AColor> m_underlay_colors;
    lyr::Vector<lyr::String> m_title_texts;
    lyr::Vector<lyr::String> m_template_hints;
    lyr::Vector<lyr::String> m_link_templates;
};

} // namespace game
