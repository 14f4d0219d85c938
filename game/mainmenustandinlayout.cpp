// Stand-in until subsystem 17: the title menu's temporary layout (the background colour over the window and the entries in a centred column); it leaves out the logo, titles, gate, stars and key tables.
#include "game/mainmenu.h"

#include "game/game.h"
#include "game/menu/buttonmenunode.h"

#include "font/font.h"
#include "gl/camera.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>

namespace game
{

namespace
{

// Half of this goes above and half below each line's bar, so the bars of neighbouring entries
// touch without overlapping.
const double EntryGap = 8;
const double BarMargin = 16;

// A language beyond the list gets the last text: with 2 texts, language 5 is cut to index 1.
lyr::String textFor(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    // Tested first because size() - 1 on an empty list would wrap to a huge index and the cut
    // would no longer work.
    if (texts.empty()) {
        return lyr::String();
    }
    return texts[std::min<size_t>(language, texts.size() - 1)];
}

} // namespace

// May run more than once: the entries are built a single time, while the layout and the hand-over
// of both scenes to the renderer happen on each call.
void MainMenu::populate()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    // The first populate builds; the background sprite joins its scene then.
    if (m_first_start && m_background->scene() == nullptr) {
        m_background_scene->setCamera(new lyr::OrthographicCamera());
        m_menu_scene->setCamera(new lyr::OrthographicCamera());
        m_background_scene->add(m_background.get());
        for (size_t i = 0; i < m_menu_texts.size(); ++i) {
            auto* entry = new menu::ButtonMenuNode();
            entry->setActive(false);
            entry->setLabelProperties(m_menu_font.font, m_menu_font.size, m_menu_font.color);
            entry->setAnimationTime(m_underlay_animation_time);
            if (m_white.options) {
                entry->setUnderlayProperties(m_white.options->Texture, m_white.options->TextureRectangle,
                                             m_underlay_color);
            }
            m_menu_scene->add(entry);
            m_entries.push_back(entry);
        }
    }
    onLanguageChanged();
    renderer->add(m_background_scene.get());
    renderer->add(m_menu_scene.get());
}

// Redoes the whole layout and not just the texts, because the text widths decide the bar width and
// where each label starts; populate() relies on it for the first layout too.
void MainMenu::onLanguageChanged()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const double width = renderer->settings()->width();
    const double height = renderer->settings()->height();

    if (m_white.options) {
        m_background->setTexureName(m_white.options->Texture);
        m_background->setTextureCoordinates(m_white.options->TextureRectangle);
    }
    m_background->setColor(m_background_color);
    m_background->setArea(lyr::Rect2D(0, 0, width, height));

    const unsigned int language = m_game->currentLanguage();
    const unsigned int skipped = shift();
    lyr::Vector<lyr::String> texts;
    double widest = 0;
    double lineHeight = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Entries keep their index and the actions slide under them: with 5 texts and a shift of
        // 1, entry 0 shows text 1, entry 3 shows text 4, and entry 4 finds no text and stays
        // blank.
        const size_t action = i + skipped;
        texts.push_back(action < m_menu_texts.size() ? textFor(m_menu_texts[action], language) : lyr::String());
        if (m_menu_font.font) {
            m_menu_font.font->setSize(m_menu_font.size);
            const lyr::Size2D size = m_menu_font.font->size(texts.back(), 0);
            widest = std::max(widest, size.width);
            lineHeight = std::max(lineHeight, size.height);
        }
    }
    if (skipped > 0 && !m_entries.empty()) {
        // With a shift of 1 the last entry has no action left; it may still be active from a
        // layout made without the shift.
        m_entries.back()->setActive(false);
    }

    // The subtraction is unsigned, so the shift is left out for an empty list, where it would wrap
    // below zero.
    const double shown = static_cast<double>(m_entries.size() - (m_entries.empty() ? 0 : skipped));
    const double columnHeight = shown * lineHeight + std::max(0.0, shown - 1) * EntryGap;
    const double barWidth = widest + 2 * BarMargin;
    // The y axis points up and top is the upper edge of a line. With a height of 600 and 4 lines
    // of 20, the column is 4 * 20 + 3 * 8 = 104 high, so the lines start at 352, 324, 296 and 268,
    // and the last one ends at 248, as far from the bottom as 352 is from the top.
    double top = (height + columnHeight) / 2;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        menu::ButtonMenuNode* entry = m_entries[i];
        entry->setText(texts[i]);
        const double textWidth =
            m_menu_font.font ? m_menu_font.font->size(texts[i], 0).width : 0;
        entry->setLabelPoint((width - textWidth) / 2, top);
        // All bars share the width of the widest text plus both margins. For a line of 20 at 352
        // the bar spans 328 to 356, and the next one ends at 328.
        entry->setUnderlayArea(
            lyr::Rect2D((width - barWidth) / 2, top - lineHeight - EntryGap / 2, (width + barWidth) / 2,
                        top + EntryGap / 2));
        entry->hideUnderlay();
        top -= lineHeight + EntryGap;
    }
}

void MainMenu::tryFillStars(const lyr::Rect2D&)
{
}

} // namespace game
