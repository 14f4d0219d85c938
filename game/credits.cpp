/*
 * Lays out a credits screen: a title, a roll of text lines, a hint naming the configured keys, a
 * scrollbar and two coloured underlays. The setters just store values, which the next layout
 * reads. A layout counts the rows that fit, then places title, lines, hint and scrollbar in that
 * order, because the last step measures what the earlier ones placed. The nodes are kept and
 * reused between layouts, each held by a reference of this object, and are added to a scene that
 * does not list them yet. Coordinates have y growing upwards, so tops are computed as screen
 * height minus a margin.
 */
#include "game/credits.h"

#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/keymapping.h"

#include "font/font.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game
{

namespace
{

const lyr::AColor OpaqueWhite(255, 255, 255, 0);

// All four corners are compared, so the result does not depend on the order in which the rectangle
// stores them.
double lowest(const lyr::Rect2D& r)
{
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}

double highest(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}

double leftmost(const lyr::Rect2D& r)
{
    return std::min({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}

double rightmost(const lyr::Rect2D& r)
{
    return std::max({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}

/// The size of the text in the font at that size; the font's own size is put back afterwards.
lyr::Size2D measure(lyr::Font* font, unsigned int size, const lyr::String& text)
{
    // Passing the font's own spacing ratio leaves the line spacing as it is, so the size is what
    // differs while measuring.
    lyr::Font::ScopedState state(font, size, font->lineSpacingRatio());
    return font->size(text, 0);
}

/// Takes the node out of the scene it was last added to, when that scene still lists it.
void takeOutOfScene(lyr::SceneNode* node)
{
    lyr::Scene* scene = node->scene();
    // The node's scene pointer alone does not prove membership, since the layout calls setScene
    // before adding; a negative layer means the scene does not list the node.
    if (scene && scene->findLayer(node) >= 0) {
        scene->remove(node);
    }
}

} // namespace

// Takes one reference to each of the eight fixed nodes, which the destructor gives back. The
// labels of the roll are made later, in updateLabels, as many as there are rows.
Credits::Credits()
    : m_hint_label(new lyr::Label()), m_up_arrow(new lyr::Sprite2D()), m_down_arrow(new lyr::Sprite2D()),
      m_track(new lyr::Sprite2D()), m_thumb(new lyr::Sprite2D()), m_panel(new lyr::Sprite2D()),
      m_hint_underlay(new lyr::Sprite2D()), m_header_label(new lyr::Label())
{
    for (lyr::Sprite2D* sprite : {m_up_arrow, m_down_arrow, m_track, m_thumb, m_panel, m_hint_underlay}) {
        sprite->addRef();
    }
    m_hint_label->addRef();
    m_header_label->addRef();
}

Credits::~Credits()
{
    for (lyr::Label* label : m_line_labels) {
        label->delRef();
    }
    m_hint_label->delRef();
    for (lyr::Sprite2D* sprite : {m_up_arrow, m_down_arrow, m_track, m_thumb, m_panel, m_hint_underlay}) {
        sprite->delRef();
    }
    m_header_label->delRef();
}

// Distances from the screen's edges. Mind the order, left, top, bottom, right: all four have the
// same type, so a swap compiles silently.
void Credits::setOffset(unsigned int left, unsigned int top, unsigned int bottom, unsigned int right)
{
    m_left = left;
    m_top = top;
    m_bottom = bottom;
    m_right = right;
}

// Row height is measured with rollFont alone; lines marked as headers use headerLineFont but get
// the same row step.
void Credits::setCreditsRollProperties(const lyr::String& rollFont, const lyr::String& headerLineFont,
                                       unsigned int size, unsigned int lineSpacing)
{
    m_roll_font_name = rollFont;
    m_header_line_font_name = headerLineFont;
    m_roll_font_size = size;
    m_line_spacing = lineSpacing;
}

// In the layout the gap enters the row count, as room between roll and hint; the hint itself is
// placed from the bottom margin.
void Credits::setHintProperties(const lyr::String& font, unsigned int size, unsigned int gap)
{
    m_hint_font_name = font;
    m_hint_size = size;
    m_hint_gap = gap;
}

void Credits::setHeaderFontProperties(const lyr::String& font, unsigned int size, const lyr::AColor& colour)
{
    m_header_font_name = font;
    m_header_size = size;
    m_header_colour = colour;
}

// In the scrolling layout the panel's left edge is the left margin times the factor, so a margin
// of 40 and a factor of 0.5 give x = 20. The overhang widens the panel above and below.
void Credits::setUnderlayProperties(double panelMarginFactor, double panelOverhang, const lyr::AColor& panelColour,
                                    const lyr::AColor& hintUnderlayColour)
{
    m_panel_margin_factor = panelMarginFactor;
    m_panel_overhang = panelOverhang;
    m_panel_colour = panelColour;
    m_hint_underlay_colour = hintUnderlayColour;
}

// Gives 0 without a game or renderer, so callers need no check of their own.
double Credits::screenWidth() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    return renderer ? renderer->settings()->width() : 0.0;
}

double Credits::screenHeight() const
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    return renderer ? renderer->settings()->height() : 0.0;
}

// Layouts run repeatedly on the same scene; the layer lookup keeps a node from being listed twice.
void Credits::addOnce(lyr::Scene* scene, lyr::Sprite2D* node)
{
    if (scene->findLayer(node) < 0) {
        scene->add(node);
    }
}

void Credits::addOnce(lyr::Scene* scene, lyr::Label* node)
{
    if (scene->findLayer(node) < 0) {
        scene->add(node);
    }
}

void Credits::update(lyr::Scene* scene)
{
    updateText();
    updateScene(scene);
}

// Does nothing without a scene and a game. The row count found here is capped at the number of
// lines, which updateLabels relies on when it indexes m_lines.
void Credits::updateScene(lyr::Scene* scene)
{
    if (!scene || !m_game) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const double H = screenHeight();

    // The 1 stands in when the font is not found, so a row keeps some height even with a line
    // spacing of 0.
    double lineHeight = 1;
    if (lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, m_roll_font_name)) {
        lineHeight = measure(font, m_roll_font_size, "W").height;
    }
    double available = H - m_top - m_bottom;
    double hintHeight = 1;
    if (lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, m_hint_font_name)) {
        hintHeight = 2 * measure(font, m_hint_size, "W").height;
    }
    double arrowHeight = 0;
    // The up arrow takes room above the roll. Below it the down arrow and the hint share one band,
    // so just the taller of the two is taken off.
    if (auto* up = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/arrowup")) {
        arrowHeight = up->Rectangle.height();
        available -= arrowHeight + std::max(arrowHeight, m_hint_gap + hintHeight);
    }
    // Margins and arrows that leave less than no room give no row, not a count wrapped round to billions.
    const double step = m_line_spacing + lineHeight;
    // For example, height 600, margins of 50, arrow 20, gap 10 and hint height 40 leave 500 - 20 -
    // 50 = 430; with a step of 5 + 20 that is 17.2, so 17 rows. The cap by the line count comes
    // before the cast, which keeps the value within the range of unsigned int.
    const double fit = step > 0 ? std::floor(available / step) : static_cast<double>(m_lines.size());
    const unsigned int rows =
        fit <= 0 ? 0u : static_cast<unsigned int>(std::min(fit, static_cast<double>(m_lines.size())));

    // Keep this order: the scrollbar step reads the last line label's point and the hint label's
    // area, so both must be placed first.
    updateHeaderAndUnderlines(scene);
    updateLabels(scene, rows, lineHeight, arrowHeight);
    updateHintLabel(scene, hintHeight);
    updateScrollbarSprites(scene, lineHeight);
}

void Credits::updateHeaderAndUnderlines(lyr::Scene* scene)
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    const double W = screenWidth();
    const double H = screenHeight();
    const std::pair<lyr::Sprite2D*, lyr::AColor> underlays[] = {{m_panel, m_panel_colour},
                                                                {m_hint_underlay, m_hint_underlay_colour}};
    for (const auto& [sprite, colour] : underlays) {
        sprite->setTreeName(renderer, "");
        sprite->setScene(scene);
        // The links may still point into a tree unloaded since the last visit: look the names up anew.
        sprite->resetTextureAndOptions();
        sprite->set("white");
        sprite->setColor(colour);
        addOnce(scene, sprite);
    }

    const lyr::String& title = inLanguage(m_title_texts);
    m_header_label->setTreeName(renderer, "");
    m_header_label->setScene(scene);
    m_header_label->setString(title);
    m_header_label->setFontName(m_header_font_name);
    m_header_label->setSize(m_header_size);
    m_header_label->setColor(m_header_colour);
    m_header_label->setHasFormatting(true);
    // Centring needs the measured width: 200 wide on a screen of 800 starts at x = 300. Without
    // the font the title starts at the middle.
    if (lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, m_header_font_name)) {
        m_header_label->setPoint(W / 2 - measure(font, m_header_size, title).width / 2, H - m_top);
    } else {
        m_header_label->setPoint(W / 2, H - m_top);
    }
    addOnce(scene, m_header_label);
}

// Grows or shrinks the set of labels to count, then gives label i the text of line i. Requires
// count to be at most m_lines.size().
void Credits::updateLabels(lyr::Scene* scene, unsigned int count, double lineHeight, double topOffset)
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    while (m_line_labels.size() > count) {
        lyr::Label* label = m_line_labels.back();
        m_line_labels.pop_back();
        // Leaves the scene before the reference is dropped, as the label may not outlive delRef.
        takeOutOfScene(label);
        label->delRef();
    }
    while (m_line_labels.size() < count) {
        auto* label = new lyr::Label();
        label->addRef();
        label->setTreeName(renderer, "");
        label->setScene(scene);
        label->setFontName(m_roll_font_name);
        label->setSize(m_roll_font_size);
        label->setColor(OpaqueWhite);
        label->setHasFormatting(true);
        m_line_labels.push_back(label);
    }

    const double x = m_left;
    // The first row starts below the up arrow's room: 600 - 50 - 20 = 530, then 505, 480 and so on
    // with a step of 25.
    double y = screenHeight() - m_top - topOffset;
    for (size_t i = 0; i < m_line_labels.size(); ++i) {
        lyr::Label* label = m_line_labels[i];
        label->setScene(scene);
        label->setFontName(m_lines[i].header ? m_header_line_font_name : m_roll_font_name);
        label->setString(m_lines[i].text);
        label->setPoint(x, y);
        addOnce(scene, label);
        y -= m_line_spacing + lineHeight;
    }
    // The labels now show the roll from its first line, so the offset must match.
    m_scroll_offset = 0;
}

void Credits::updateHintLabel(lyr::Scene* scene, double hintHeight)
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    m_hint_label->setTreeName(renderer, "");
    m_hint_label->setFontName(m_hint_font_name);
    m_hint_label->setSize(m_hint_size);
    m_hint_label->setColor(OpaqueWhite);
    m_hint_label->setScene(scene);

    std::string hint = inLanguage(m_template_hints);
    if (m_game) {
        // The position in this array is the number in the placeholder: {0} is Up, {5} is Shoot.
        // Reordering it changes what existing hint texts show.
        const KeyMappingConfigEntry keys[] = {KMCE_Up, KMCE_Down, KMCE_Melee, KMCE_Left, KMCE_Right, KMCE_Shoot};
        // Each placeholder is filled once, at its first place; a name put in is not searched again.
        std::string filled;
        lyr::Vector<std::pair<size_t, size_t>> places;
        for (int i = 0; i < 6; ++i) {
            const char placeholder[] = {'{', static_cast<char>('0' + i), '}', '\0'};
            const size_t at = hint.find(placeholder);
            if (at != std::string::npos) {
                places.push_back({at, static_cast<size_t>(i)});
            }
        }
        // Translations may use the placeholders in any order, while the loop below copies from
        // left to right. In "Press {5} or {0}" the pairs (13, 0) and (6, 5) become (6, 5), (13,
        // 0).
        std::sort(places.begin(), places.end());
        size_t from = 0;
        for (const auto& [at, i] : places) {
            filled += hint.substr(from, at - from);
            filled += m_game->keyToString(m_game->config().m_key_mapping.value(keys[i]));
            // Skips the three characters of the placeholder; from never passes the end of the
            // hint, so the final substr is valid even when a placeholder ends the text.
            from = at + 3;
        }
        filled += hint.substr(from);
        hint = filled;
    }
    m_hint_label->setString(hint);
    m_hint_label->setPoint(m_left, m_bottom + hintHeight);
    addOnce(scene, m_hint_label);
}

// Needs the labels and the hint in place. Sets the geometry of track and thumb, sizes both
// underlays and decides whether the roll scrolls.
void Credits::updateScrollbarSprites(lyr::Scene* scene, double lineHeight)
{
    lyr::Renderer* renderer = m_game ? m_game->renderer() : nullptr;
    const double W = screenWidth();
    const double H = screenHeight();
    auto* upOptions = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/arrowup");
    auto* downOptions = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/arrowdown");
    auto* lineOptions = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/line");
    auto* markerOptions = findInDefaultTree<lyr::Sprite2D::Options>(renderer, "title_controls/marker");

    // A roll that stops scrolling on the same scene keeps no scrollbar from its last layout.
    const auto dropScrollbar = [this] {
        for (lyr::Sprite2D* sprite : {m_up_arrow, m_down_arrow, m_track, m_thumb}) {
            takeOutOfScene(sprite);
        }
    };
    // Fewer labels than lines means some lines are out of view, as with 17 labels for 30 lines.
    m_scrollable = m_line_labels.size() < m_lines.size();
    if (m_line_labels.empty()) {
        m_text_bottom = 0;
        m_panel->setVisible(false);
        m_scrollable = false;
        dropScrollbar();
        return;
    }
    // A label's point is the top of its row, so the roll ends one line height lower: a last row at
    // 130 with height 20 ends at 110.
    m_text_bottom = m_line_labels.back()->point().y() - lineHeight;

    const double upW = upOptions ? upOptions->Rectangle.width() : 0.0;
    const double upH = upOptions ? upOptions->Rectangle.height() : 0.0;
    if (m_scrollable) {
        // Scrolling needs all four graphics; if one is missing the scrollbar is taken out.
        if (!upOptions || !downOptions || !lineOptions || !markerOptions) {
            m_scrollable = false;
            dropScrollbar();
            return;
        }
        const double downW = downOptions->Rectangle.width();
        const double lineW = lineOptions->Rectangle.width();
        m_track_top = H - m_top - upH;
        // The wider arrow ends at the right margin: with width 800, margin 40 and arrows 20 and 24
        // wide, the centre is 800 - 40 - 12 = 748.
        m_scrollbar_centre_x = W - m_right - std::max(downW, upW) / 2;
        m_thumb_width = markerOptions->Rectangle.width();
        m_thumb_height = markerOptions->Rectangle.height();
        const double cx = m_scrollbar_centre_x;

        m_panel->setVisible(true);
        m_panel->setArea(lyr::Rect2D(m_left * m_panel_margin_factor, m_text_bottom - upH - m_panel_overhang,
                                     cx + upW / 2, H - m_top + m_panel_overhang));
        // The track spans from the roll's bottom to the up arrow's lower edge, and the thumb hangs
        // from the track's top, matching the scroll offset of 0.
        const struct
        {
            lyr::Sprite2D* sprite;
            const char* graphic;
            lyr::Rect2D area;
        } parts[] = {
            {m_up_arrow, "title_controls/arrowup", lyr::Rect2D(cx - upW / 2, H - m_top - upH, cx + upW / 2, H - m_top)},
            {m_down_arrow, "title_controls/arrowdown",
             lyr::Rect2D(cx - downW / 2, m_text_bottom - upH, cx + downW / 2, m_text_bottom)},
            {m_track, "title_controls/line", lyr::Rect2D(cx - lineW / 2, m_text_bottom, cx + lineW / 2, m_track_top)},
            {m_thumb, "title_controls/marker",
             lyr::Rect2D(cx - m_thumb_width / 2, m_track_top - m_thumb_height, cx + m_thumb_width / 2, m_track_top)},
        };
        for (const auto& part : parts) {
            part.sprite->setTreeName(renderer, "");
            part.sprite->setScene(scene);
            part.sprite->resetTextureAndOptions();
            part.sprite->set(part.graphic);
            part.sprite->setColor(OpaqueWhite);
            part.sprite->setArea(part.area);
            addOnce(scene, part.sprite);
        }
    } else {
        dropScrollbar();
    }
    // Reached without scrolling only when every line has a label, since a missing graphic has
    // returned above.
    if (!m_scrollable && upOptions) {
        // All lines fit: the panel ends where the scrollbar's right edge would stand.
        const double downW = downOptions ? downOptions->Rectangle.width() : upW;
        const double centre = W - m_right - std::max(downW, upW) / 2;
        m_track_top = H - m_top;
        m_panel->setVisible(true);
        m_panel->setArea(lyr::Rect2D(m_left * 0.5, m_text_bottom - upH - m_panel_overhang, centre + upW / 2,
                                     H - m_top + upH + m_panel_overhang));
    }

    const lyr::Rect2D panel = m_panel->area();
    const lyr::Rect2D hint = m_hint_label->area();
    // Reaches from the panel's left edge to the hint's right edge. Its top is the higher of panel
    // bottom and hint top, so no strip stays open between them: 80 and 90 give 90.
    m_hint_underlay->setArea(lyr::Rect2D(leftmost(panel), lowest(hint), rightmost(hint),
                                         std::max(lowest(panel), highest(hint))));
    // Input state from before the layout is cleared, so a held arrow or a drag does not carry over
    // to the new geometry.
    m_up_held = false;
    m_down_held = false;
    m_thumb_dragged = false;
}

} // namespace game
