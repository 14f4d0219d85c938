/*
 * Builds the title menu's two scenes and places everything in them, in window coordinates whose y
 * grows upward from the bottom. populate() creates the nodes on the first start, lets
 * onLanguageChanged() set texts and positions, and only then scatters stars, because the star
 * areas are cut from the places the other parts have just taken. prepareBackground() makes the
 * background scene alone ahead of that, and a flag shared with the full build keeps its nodes from
 * being added twice. Texts decide the layout: their measured sizes set the gate's height, the key
 * table's text size and the direction pad's place, so a language change runs the whole placement
 * again.
 */
#include "game/mainmenu.h"

#include "game/game.h"
#include "game/mainmenudraws.h"
#include "game/menu/buttonmenunode.h"

#include "animations/animationsanimations.h"
#include "animations/animationscomposite.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "font/font.h"
#include "gl/camera.h"
#include "layouts/cell.h"
#include "layouts/grid.h"
#include "log/log.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

// The bindings of the action-key table's rows, top to bottom.
const KeyMappingConfigEntry TableBindings[5] = {KMCE_Shoot, KMCE_Melee, KMCE_Bomb, KMCE_SelectArtefact,
                                                KMCE_ApplyArtefact};
// A star area is divided into at most this many cells.
const double MaxStarCells = 65536;

// This and the three functions below compare all four corners, so the result does not depend on
// the order in which a rectangle stores them.
double left(const lyr::Rect2D& r)
{
    return std::min({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
double right(const lyr::Rect2D& r)
{
    return std::max({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
double bottom(const lyr::Rect2D& r)
{
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double top(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}

/// The graphic's size: its options' rectangle, (0, 0) without options.
lyr::Size2D sizeOf(const MainMenu::TextureAndOptions& graphic)
{
    if (!graphic.options) {
        return lyr::Size2D();
    }
    return lyr::Size2D(graphic.options->Rectangle.width(), graphic.options->Rectangle.height());
}

/// Texture and texture rectangle, and the options' rectangle as the area when asked; nothing without options.
void apply(lyr::Sprite2D* sprite, const MainMenu::TextureAndOptions& graphic, bool withArea)
{
    if (!graphic.options) {
        return;
    }
    sprite->setTexureName(graphic.options->Texture);
    sprite->setTextureCoordinates(graphic.options->TextureRectangle);
    if (withArea) {
        sprite->setArea(graphic.options->Rectangle);
    }
}

// A missing font leaves the label with the one it has, while size and colour are set either way.
void setUpLabel(lyr::Label* label, const MainMenu::FontOptions& font)
{
    label->setHasFormatting(false);
    if (font.font) {
        label->setFont(font.font);
    }
    label->setSize(font.size);
    label->setColor(font.color);
}

/// The text's size in the font at that size; (0, 0) without a font.
lyr::Size2D measure(lyr::Font* font, unsigned int size, const lyr::String& text)
{
    if (!font) {
        return lyr::Size2D();
    }
    // This changes the font object itself and the size is not put back, so code that uses the same
    // font afterwards must set its own size.
    font->setSize(size);
    return font->size(text, 0);
}

/// The text of the language; the first one when it has none, else the empty text.
lyr::String textFor(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    if (language < texts.size()) {
        return texts[language];
    }
    return texts.empty() ? lyr::String() : texts[0];
}

} // namespace

// Nodes and stars are made once; each later call refreshes the layout, restarts the existing star
// animations and hands both scenes to the renderer again. Without a game or a renderer nothing
// happens and the build stays pending.
void MainMenu::populate()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    lyr::Renderer* renderer = m_game->renderer();
    const double width = renderer->settings()->width();
    const double height = renderer->settings()->height();

    // Kept in a variable because build() sets m_built, while the star step further down must still
    // know that this is the building call.
    const bool building = m_first_start && !m_built;
    if (building) {
        build(logoArea(width, height), width, height);
    }
    onLanguageChanged();
    if (building) {
        const double logoLeft = left(m_logo_sprite->area());
        const double logoRight = right(m_logo_sprite->area());
        const double gateTop = top(m_gate_top->area());
        // Below the subtitle's lowest line: a star over the text would cross its letters.
        const double subtitleY = bottom(m_subtitle->area()) - m_logo_spacing / 3;
        // Both side strips start at one level: the highest of the table's top, the up name's lower
        // edge and the gate's top.
        const double highest = std::max({top(m_action_table->area()), bottom(m_up_label->area()), gateTop});
        tryFillStars(lyr::Rect2D(logoLeft, top(m_logo_text_sprite->area()), width * 0.5, height));
        tryFillStars(lyr::Rect2D(width * 0.5, gateTop, logoRight, subtitleY));
        tryFillStars(lyr::Rect2D(0, highest, logoLeft, height));
        tryFillStars(lyr::Rect2D(logoRight, highest, width, height));
    }

    // The shrinking phase lasts half a twinkle, so each star starts at a random moment within that
    // half and the stars do not pulse in step. Finished runs are cleared first so that an instance
    // from an earlier showing can play again.
    const double period = m_star_shrink->time();
    for (lyr::animations::Instance* instance : m_star_instances) {
        instance->clearFinished();
        instance->setStartTime(drawUnit(m_generator) * period);
        renderer->animations()->add(instance);
    }
    renderer->add(m_background_scene.get());
    renderer->add(m_menu_scene.get());
}

// Adds nothing to the renderer; that is left to populate(). The menu has no entries at this point
// if it was not built before, so the entry loop of onLanguageChanged() has nothing to place.
void MainMenu::prepareBackground()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    const double width = m_game->renderer()->settings()->width();
    const double height = m_game->renderer()->settings()->height();
    buildBackground(logoArea(width, height), width, height);
    onLanguageChanged();
}

// Centred across the window, with the top edge m_top_offset below the window's top. A 300 by 200
// logo with offset 20 in an 800 by 600 window gets x 250 to 550 and y 380 to 580.
lyr::Rect2D MainMenu::logoArea(double width, double height) const
{
    const lyr::Size2D logoSize = sizeOf(m_logo);
    const double x0 = std::floor(width * 0.5 - logoSize.width * 0.5);
    const double y0 = std::floor(height - m_top_offset - logoSize.height);
    return lyr::Rect2D(x0, y0, x0 + logoSize.width, y0 + logoSize.height);
}

// Reached from both prepareBackground() and build(); the second call returns at once, so the
// rectangle and window size of the first call are the ones that count.
void MainMenu::buildBackground(const lyr::Rect2D& logoRect, double width, double height)
{
    if (m_background_built) {
        return;
    }
    m_background_built = true;
    m_background_scene->setCamera(new lyr::OrthographicCamera());
    apply(m_background.get(), m_white, false);
    m_background->setColor(m_background_color);
    m_background->setArea(lyr::Rect2D(0, 0, width, height));
    apply(m_logo_sprite.get(), m_logo, false);
    m_logo_sprite->setArea(logoRect);
    // The area is taken over here because onLanguageChanged() reads the logo text's width and
    // height back from the sprite and changes only its position.
    apply(m_logo_text_sprite.get(), m_logo_text, true);
    setUpLabel(m_title.get(), m_title_font);
    setUpLabel(m_subtitle.get(), m_subtitle_font);
    m_background_scene->add(m_background.get());
    m_background_scene->add(m_logo_sprite.get());
    m_background_scene->add(m_logo_text_sprite.get());
    m_background_scene->add(m_title.get());
    m_background_scene->add(m_subtitle.get());
}

// Runs once, and the star sizes, entry count and table size are worked out only here. The
// graphics, fonts and texts they come from must therefore be set before the first populate().
// Positions and the current language's texts are left to onLanguageChanged().
void MainMenu::build(const lyr::Rect2D& logoRect, double width, double height)
{
    m_built = true;
    const lyr::Size2D star = sizeOf(m_star_graphic);
    m_star_shrink->setStartSize(star);
    m_star_shrink->setEndSize(lyr::Size2D(star.width * 0.5, star.height * 0.5));
    m_star_grow->setStartSize(lyr::Size2D(star.width * 0.5, star.height * 0.5));
    m_star_grow->setEndSize(star);

    buildBackground(logoRect, width, height);
    m_menu_scene->setCamera(new lyr::OrthographicCamera());

    // The gate starts fully transparent; the opening fades it in.
    const lyr::AColor transparent(255, 255, 255, 255);
    // Both pillars share one graphic. Its area must be applied now, since the later placement
    // keeps each pillar's width and replaces only its position and height.
    for (lyr::Sprite2D* part : {m_gate_top.get(), m_left_pillar.get(), m_right_pillar.get()}) {
        apply(part, part == m_gate_top.get() ? m_gate_top_graphic : m_gate_middle_graphic, true);
        part->setColor(transparent);
        m_menu_scene->add(part);
    }

    const lyr::String whiteTexture = m_white.options ? m_white.options->Texture : lyr::String();
    for (const lyr::Vector<lyr::String>& texts : m_menu_texts) {
        auto* entry = new menu::ButtonMenuNode();
        // The first language's text is a placeholder, and the empty underlay rectangle is too:
        // onLanguageChanged() replaces both.
        entry->setLabelProperties(m_menu_font.font, m_menu_font.size, textFor(texts, 0), m_menu_font.color);
        entry->setAnimationTime(m_underlay_animation_time);
        entry->setUnderlayProperties(whiteTexture, lyr::Rect2D(0, 0, 0, 0), m_underlay_color);
        entry->setActive(false);
        m_entries.push_back(entry);
        m_menu_scene->add(entry);
    }

    double iconWidth = 0;
    double iconHeight = 0;
    int rowsWithIcons = 0;
    for (KeyMappingConfigEntry binding : TableBindings) {
        const auto found = m_entry_icons.find(binding);
        if (found == m_entry_icons.end()) {
            continue;
        }
        // A binding counts as a row as soon as it has an icon list, even an empty one. The widest
        // and the highest icon of all languages set the cell size, so switching the language
        // cannot outgrow the table.
        ++rowsWithIcons;
        for (const TextureAndOptions& icon : found->second) {
            const lyr::Size2D size = sizeOf(icon);
            iconWidth = std::max(iconWidth, size.width);
            iconHeight = std::max(iconHeight, size.height);
        }
    }
    const double textWidth = measure(m_controls_font.font, m_controls_font.size, m_max_control_string).width;
    const double rows = static_cast<double>(rowsWithIcons);
    // Five rows of 20 high icons with a gap of 4 give 5 * 20 + 4 * 4 = 116. With no rows the
    // formula would give minus one gap, hence the lower bound of 0.
    const double tableHeight = std::max(0.0, rows * iconHeight + (rows - 1) * m_row_gap);
    lyr::layouts::Grid* grid = m_action_table.get();
    grid->setArea(lyr::Rect2D(0, m_table_bottom, iconWidth + m_cell_right_padding + textWidth,
                              m_table_bottom + tableHeight));
    grid->setDefaultPaddingRight(m_cell_right_padding);
    grid->setDefaultPaddingBottom(m_row_gap);
    grid->setVisible(false);
    for (unsigned int r = 0; r < 5; ++r) {
        grid->cell(r, 0)->addChild(m_action_icons[r].get(), true);
        grid->cell(r, 1)->addChild(m_action_labels[r].get(), true);
    }
    for (unsigned int r = 0; r < 5; ++r) {
        for (unsigned int c = 0; c < 2; ++c) {
            lyr::layouts::Cell* cell = grid->cell(r, c);
            cell->setPaddingRight(m_cell_right_padding, false);
            cell->setPaddingBottom(m_row_gap, false);
            cell->setHorizontalAlignment(lyr::layouts::LHA_Left, false);
            if (c == 0) {
                cell->setVerticalAlignment(lyr::layouts::LVA_Middle, false);
            } else {
                cell->setVerticalAlignment(lyr::layouts::LVA_Top, false);
                cell->setPaddingTop(m_label_top_padding, false);
            }
        }
    }
    grid->update();
    for (const auto& label : m_action_labels) {
        setUpLabel(label.get(), m_controls_font);
    }
    for (lyr::SceneNode* node : tableNodes()) {
        node->setActive(false);
    }
    m_menu_scene->add(grid);
    for (unsigned int r = 0; r < 5; ++r) {
        m_menu_scene->add(m_action_icons[r].get());
        m_menu_scene->add(m_action_labels[r].get());
    }
    m_opening_group->clearCallbacks();

    apply(m_direction_pad.get(), m_direction_pad_graphic, true);
    for (lyr::Label* label : {m_down_label.get(), m_up_label.get(), m_left_label.get(), m_right_label.get()}) {
        setUpLabel(label, m_left_controls_font);
    }
    m_menu_scene->add(m_direction_pad.get());
    m_menu_scene->add(m_down_label.get());
    m_menu_scene->add(m_up_label.get());
    m_menu_scene->add(m_left_label.get());
    m_menu_scene->add(m_right_label.get());
}

// Safe to repeat: each position is computed from sizes and fixed offsets, not added to the
// previous one. The order matters, as the gate needs the entries' total height, and the table and
// the direction pad need the gate's edges.
void MainMenu::onLanguageChanged()
{
    if (!m_game || !m_game->renderer()) {
        return;
    }
    const double width = m_game->renderer()->settings()->width();
    const unsigned int language = m_game->currentLanguage();

    // Logo text, title and subtitle stacked down from the top of the block, centred on the logo.
    m_title->setString(textFor(m_title_texts, language));
    m_subtitle->setString(textFor(m_subtitle_texts, language));
    const double logoTextHeight = m_logo_text_sprite->area().height();
    const double logoTextWidth = m_logo_text_sprite->area().width();
    const double titleHeight = m_title->area().height();
    // The strings are set before this because the labels' heights depend on them. With heights 60,
    // 30 and 20, spacing 10 and a logo centre at 500, the total is 130: the logo text spans 505 to
    // 565, the title's top is at 495 and the subtitle's at 455.
    const double total = logoTextHeight + titleHeight + m_subtitle->area().height() + 2 * m_logo_spacing;
    const double mx = m_logo_sprite->middle().x();
    const double my = m_logo_sprite->middle().y();
    const double blockTop = std::floor(my + total * 0.5);
    const double lx = std::floor(mx - logoTextWidth * 0.5);
    const double ly = std::floor(blockTop - logoTextHeight);
    m_logo_text_sprite->setArea(lyr::Rect2D(lx, ly, lx + logoTextWidth, ly + logoTextHeight));
    const double ty = std::floor(blockTop - logoTextHeight - m_logo_spacing);
    m_title->setPoint(std::floor(mx - m_title->area().width() * 0.5), ty);
    m_subtitle->setPoint(std::floor(mx - m_subtitle->area().width() * 0.5), std::floor(ty - titleHeight - m_logo_spacing));

    // The entries, from the bottom offset up.
    lyr::Vector<lyr::Size2D> sizes;
    lyr::Vector<lyr::String> texts;
    double widest = 0;
    double sum = m_bottom_offset;
    for (const lyr::Vector<lyr::String>& options : m_menu_texts) {
        texts.push_back(textFor(options, language));
        sizes.push_back(measure(m_menu_font.font, m_menu_font.size, texts.back()));
        widest = std::max(widest, sizes.back().width);
        sum += sizes.back().height;
    }
    // The size is unsigned, so without this check an empty menu would compute 0 - 1 and get an
    // enormous height. Offset 20, three texts 30 high and padding 10 give 20 + 90 + 20 = 130, the
    // top of the first entry.
    if (!m_menu_texts.empty()) {
        sum += static_cast<double>(m_menu_texts.size() - 1) * m_menu_padding;
    }
    const double gateBottom = sum + m_menu_padding + m_menu_top_padding;

    // The first texts can be left out: with 4 entries and 1 skipped, entries 0 to 2 show texts 1
    // to 3 and the last entry is switched off. The total above still counts all texts, so the gate
    // keeps its height.
    const unsigned int skipped = shift();
    if (skipped > 0 && !m_entries.empty()) {
        m_entries.back()->setActive(false);
    }
    // Guards the unsigned subtraction when as many entries are skipped as exist, or more.
    const size_t count = m_entries.size() > skipped ? m_entries.size() - skipped : 0;
    // Taken from the widest text, so the underlays of all entries share one left edge and one
    // width.
    const double underlayLeft = std::floor(mx - widest * 0.5 - m_underlay_padding);
    double y = sum;
    for (size_t i = 0; i < count; ++i) {
        const size_t k = i + skipped;
        const lyr::String text = k < texts.size() ? texts[k] : lyr::String();
        const lyr::Size2D size = k < sizes.size() ? sizes[k] : lyr::Size2D();
        menu::ButtonMenuNode* entry = m_entries[i];
        entry->setText(text);
        entry->setUnderlayArea(lyr::Rect2D(underlayLeft, std::floor(y - size.height),
                                           underlayLeft + widest + 2 * m_underlay_padding,
                                           y - m_top_menu_item_padding));
        entry->setLabelPoint(std::floor(mx - size.width * 0.5), y);
        entry->hideUnderlay();
        y -= size.height + m_menu_padding;
    }

    // The gate: a top bar over the entries on two pillars standing on the bottom of the window.
    const lyr::Size2D gate = sizeOf(m_gate_top_graphic);
    const double gx = std::floor(width * 0.5 - gate.width * 0.5);
    m_gate_top->setArea(lyr::Rect2D(gx, gateBottom, gx + gate.width, gateBottom + gate.height));
    // The left offset runs from the bar's left edge, the right one back from its right edge to the
    // pillar's left side. A bar from 250 to 550 with offsets 20 and 50 puts the pillars at 270 and
    // 500.
    const double leftX = gx + m_left_column_offset;
    m_left_pillar->setArea(lyr::Rect2D(leftX, 0, leftX + m_left_pillar->area().width(), gateBottom));
    const double rightX = right(m_gate_top->area()) - m_right_column_offset;
    m_right_pillar->setArea(lyr::Rect2D(rightX, 0, rightX + m_right_pillar->area().width(), gateBottom));

    // The action-key table right of the gate.
    lyr::layouts::Grid* grid = m_action_table.get();
    // The move is the distance still missing to the wanted left edge, so a repeated call with an
    // unchanged gate moves the table by 0.
    grid->moveBy(lyr::Point2D(right(m_gate_top->area()) + m_table_gap - left(grid->area()), 0));
    for (unsigned int r = 0; r < 5; ++r) {
        const auto found = m_entry_icons.find(TableBindings[r]);
        // A language without an icon of its own keeps the graphic shown before. Applying an icon
        // also resets its area to the options' rectangle, so the grid update must follow.
        if (found != m_entry_icons.end() && language < found->second.size()) {
            apply(m_action_icons[r].get(), found->second[language], true);
        }
    }
    const KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const unsigned int large = 2 * m_controls_font.size;
    for (unsigned int r = 0; r < 5; ++r) {
        const lyr::String text = keyToString(keys.value(TableBindings[r]), language);
        const double textWidth = measure(m_controls_font.font, large, text).width;
        lyr::layouts::Cell* cell = grid->cell(r, 1);
        // Each row decides for itself whether its key name fits at double size. With the icon cell
        // ending at 620, padding 10 and a window 800 wide, a 160 wide name fits (790) and a 170
        // wide one does not, as 800 is not below 800.
        if (textWidth + right(grid->cell(r, 0)->AssignedArea) + m_cell_right_padding < width) {
            cell->setPaddingTop(m_label_top_padding * 0.5, false);
            m_action_labels[r]->setSize(large);
        } else {
            cell->setPaddingTop(m_label_top_padding, false);
            m_action_labels[r]->setSize(m_controls_font.size);
        }
        m_action_labels[r]->setString(text);
    }
    grid->update();

    // The direction pad left of the gate, a key name on each side.
    const std::pair<lyr::Label*, KeyMappingConfigEntry> directions[] = {
        {m_up_label.get(), KMCE_Up},
        {m_down_label.get(), KMCE_Down},
        {m_left_label.get(), KMCE_Left},
        {m_right_label.get(), KMCE_Right},
    };
    for (const auto& [label, binding] : directions) {
        lyr::String text = keyToString(keys.value(binding), language);
        // Stacking the words of a key name keeps the side names narrow. It has to happen before
        // the label areas are read below.
        text.replaceAllOccurrences(" ", "\n");
        label->setString(text);
    }
    const double padWidth = m_direction_pad->area().width();
    const double padHeight = m_direction_pad->area().height();
    const double hh = std::ceil(padHeight * 0.5);
    const double hw = std::ceil(padWidth * 0.5);
    const double spacing = m_pad_label_spacing;
    // Counted back from the gate: with its left edge at 250, a pad 80 wide, a right name 30 wide,
    // gap 20 and spacing 5, the centre is 250 - 95 = 155 and the right name ends at 230, one gap
    // before the gate.
    double cx = left(m_gate_top->area()) -
                std::ceil(padWidth * 0.5 + m_right_label->area().width() + m_pad_gap + spacing);
    // Long key names (the Russian ones) would push the left name off the window: the pad moves right instead.
    const double leftmost = cx - hw - m_left_label->area().width() - spacing;
    // A left name 120 wide would start at 155 - 40 - 120 - 5 = -10, so the centre moves by 15 to
    // 170 and the name starts at 5. The shift is taken from the gap to the gate.
    if (leftmost < spacing) {
        cx += std::ceil(spacing - leftmost);
    }
    // The lowest centre that leaves m_pad_bottom free under the down name. Half the height of the
    // gate's top replaces it when that is higher.
    double cy = std::ceil(padHeight * 0.5 + m_down_label->area().height() + m_pad_bottom + spacing);
    const double raised = top(m_gate_top->area()) * 0.5;
    if (raised > cy) {
        cy = std::ceil(raised);
    }
    m_direction_pad->moveTo(lyr::Point2D(cx, cy));

    const lyr::Rect2D up = m_up_label->area();
    m_up_label->setPoint(std::floor(cx - up.width() * 0.5), std::floor(cy + hh + spacing + up.height()));
    const lyr::Rect2D down = m_down_label->area();
    m_down_label->setPoint(std::floor(cx - down.width() * 0.5), std::floor(cy - hh - spacing));
    const lyr::Rect2D leftArea = m_left_label->area();
    m_left_label->setPoint(std::floor(cx - hw - leftArea.width() - spacing),
                           std::floor(leftArea.height() * 0.5 + cy + m_side_label_offset));
    const lyr::Rect2D rightArea = m_right_label->area();
    m_right_label->setPoint(std::floor(hw + cx + spacing),
                            std::floor(rightArea.height() * 0.5 + cy + m_side_label_offset));
}

// Splits the area into a grid and puts at most one star into each cell, so the stars look random
// without overlapping. Areas too small for one star, and a star graphic without a size, leave
// everything unchanged.
void MainMenu::tryFillStars(const lyr::Rect2D& area)
{
    const lyr::Size2D star = sizeOf(m_star_graphic);
    const double areaWidth = area.width();
    const double areaHeight = area.height();
    if (!(star.width > 0) || !(star.height > 0)) {
        return;
    }
    const double rowsFit = std::floor(areaHeight / star.height);
    const double columnsFit = std::floor(areaWidth / star.width);
    if (!(rowsFit >= 1) || !(columnsFit >= 1)) {
        return;
    }
    // Two rows and columns fewer than would fit make the cells larger than a star and give it room
    // to vary. An area 100 wide with 16 wide stars fits 6, so it gets 4 columns of 25.
    const double rows = rowsFit > 2 ? rowsFit - 2 : rowsFit;
    const double columns = columnsFit > 2 ? columnsFit - 2 : columnsFit;
    // Checked while the counts are still doubles, so a huge or infinite area ends here with a
    // warning instead of a near endless loop.
    if (!std::isfinite(rows * columns) || rows * columns > MaxStarCells) {
        lyr::log::Log::ref()->warning("Title stars: the area is too large for stars; none placed");
        return;
    }
    const double cellWidth = areaWidth / columns;
    const double cellHeight = areaHeight / rows;
    const double x0 = area[0].x();
    const double y0 = area[0].y();
    // A coordinate within [a, b] (taken smaller first), the bound itself when the spread is negligible.
    const auto within = [this](double a, double b) {
        const double low = std::min(a, b);
        const double spread = std::max(a, b) - low;
        return spread > 0.001 ? low + drawUnit(m_generator) * spread : low;
    };
    for (double i = 0; i < rows; ++i) {
        for (double j = 0; j < columns; ++j) {
            // Half a star is kept free on each side of the cell. In a 25 wide first cell with a 16
            // wide star, the centre lies between 8 and 17.
            const double x = within(x0 + j * cellWidth + star.width * 0.5, x0 + (j + 1) * cellWidth - star.width * 0.5);
            const double y =
                within(y0 + i * cellHeight + star.height * 0.5, y0 + (i + 1) * cellHeight - star.height * 0.5);
            // Values 0 and 1 of the five leave the cell empty, so about three cells in five get a
            // star. The position is drawn first even for an empty cell; swapping the steps would
            // change the pattern a given generator state produces.
            if (drawFifth(m_generator) < 2) {
                continue;
            }
            auto* sprite = new lyr::Sprite2D();
            // The menu's own reference, since m_stars keeps the pointer beside the scene; the
            // animation instance below gets one for m_star_instances.
            sprite->addRef();
            apply(sprite, m_star_graphic, true);
            sprite->moveTo(lyr::Point2D(x, y));
            m_stars.push_back(sprite);
            auto* instance = new lyr::animations::Instance();
            instance->addRef();
            instance->setAnimation(m_star_twinkle.get());
            instance->setObject(sprite);
            m_star_instances.push_back(instance);
            m_menu_scene->add(sprite);
        }
    }
}

} // namespace game
