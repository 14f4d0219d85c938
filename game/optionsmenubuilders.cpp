// The options screen's builders: the properties, cells, labels and rows the start-up scripts describe it with.
#include "game/optionsmenu.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/menu/button.h"
#include "game/menu/fullscreenswitch.h"
#include "game/menu/languagesetting.h"
#include "game/menu/rangevalue.h"
#include "game/menu/resolutionsetting.h"
#include "game/menu/selectkeyboardbutton.h"
#include "game/menu/slider.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "core/pointercallback.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "font/font.h"
#include "layouts/cell.h"
#include "layouts/grid.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <cmath>
#include <stdexcept>

namespace game
{

namespace
{

using lyr::layouts::Cell;

// Index 1 converted for the bitmap fonts when the list has more than one entry.
lyr::Vector<lyr::String> converted(const lyr::Vector<lyr::String>& texts)
{
    // Works on a copy, because some rows still need the caller's unconverted first entry as a
    // name.
    lyr::Vector<lyr::String> result = texts;
    if (result.size() > 1) {
        result[1] = utf8_to_cp1251(result[1]);
    }
    return result;
}

// The height factor between the actual and the default resolution; 1 for an unusable default.
double heightFactor()
{
    // With a default height of 600 and an actual one of 900 the factor is 1.5. The finite checks
    // keep NaN and infinity out of the font size, which is cast to an integer.
    const double actual = ScreenResolution::actualResolution().second;
    const double fallback = ScreenResolution::defaultResolution().second;
    if (!std::isfinite(fallback) || fallback <= 0 || !std::isfinite(actual)) {
        return 1.0;
    }
    return actual / fallback;
}

} // namespace

lyr::String OptionsMenu::currentText(const lyr::Vector<lyr::String>& texts) const
{
    if (texts.empty()) {
        return lyr::String();
    }
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;
    return language < texts.size() ? texts[language] : texts[0];
}

void OptionsMenu::addToScene(lyr::SceneNode* node)
{
    node->setScene(m_overlay_scene);
    m_overlay_scene->addNode(node);
}

void OptionsMenu::addToNodes(lyr::SceneNode* node)
{
    // Filing a node here is what lets objectByName find it, so a label whose text is to follow the
    // language has to pass through.
    m_database->table("scenenodes")->add(node);
}

void OptionsMenu::setLayoutProperties(unsigned int rows, unsigned int columns)
{
    // Comes before the calls that name a cell: while the grid has no such cell, the width and
    // padding setters do nothing and the rows make no item.
    m_grid->setRows(rows);
    m_grid->setColumns(columns);
}

void OptionsMenu::setCellWidthInPercents(unsigned int row, unsigned int column, unsigned int percents)
{
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->setWidth(lyr::layouts::LengthValue(lyr::layouts::LU_Percents, percents), true);
    }
}

void OptionsMenu::setCellPaddingLeft(unsigned int row, unsigned int column, double padding)
{
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->setPaddingLeft(padding, true);
    }
}

void OptionsMenu::setCellPaddingRight(unsigned int row, unsigned int column, double padding)
{
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->setPaddingRight(padding, true);
    }
}

void OptionsMenu::setCellPaddingBottom(unsigned int row, unsigned int column, double padding)
{
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->setPaddingBottom(padding, true);
    }
}

void OptionsMenu::setCellPaddingTop(unsigned int row, unsigned int column, double padding)
{
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->setPaddingTop(padding, true);
    }
}

void OptionsMenu::setFontProperties(const lyr::String& name, unsigned int size, const lyr::AColor& color)
{
    // The font is looked up through the database's renderer, so setRenderer comes first. When it
    // is not found, all three label properties keep their earlier values.
    lyr::Font* font = natives::findResource<lyr::Font>(m_database->renderer(), name);
    if (!font) {
        return;
    }
    m_label_font = font;
    // Rounded up: size 18 at a factor of 1.25 gives 22.5 and so 23.
    m_label_font_size = static_cast<unsigned int>(std::ceil(size * heightFactor()));
    m_label_color = color;
}

void OptionsMenu::setUnderlayColor(const lyr::AColor& color)
{
    lyr::Renderer* renderer = m_database->renderer();
    // Two lookups in a row: the "white" options give a texture name and a rectangle, and that name
    // gives the texture. If either is not found nothing is changed, so texture, rectangle and
    // colour stay a matching set.
    auto* options = natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    lyr::Texture* texture = options ? natives::findResource<lyr::Texture>(renderer, options->Texture) : nullptr;
    if (!texture) {
        return;
    }
    m_underlay_texture = texture;
    m_underlay_texture_name = options->Texture;
    m_underlay_texture_coordinates = options->TextureRectangle;
    m_underlay_color = color;
}

void OptionsMenu::setBackgroundProperties(const lyr::AColor& color)
{
    lyr::Renderer* renderer = m_database->renderer();
    auto* options = natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    lyr::Texture* texture = options ? natives::findResource<lyr::Texture>(renderer, options->Texture) : nullptr;
    if (!texture) {
        return;
    }
    m_background->setTexureName(options->Texture);
    m_background->setTexture(texture);
    // The picture's place in the texture: its natural area would sample the atlas at its origin.
    m_background->setTextureCoordinates(options->TextureRectangle);
    m_background->setColor(color);
}

void OptionsMenu::toggleRenderGrid()
{
    // The fourth value is 0 for opaque. The grid enters the scene only here, so without this call
    // it lays out the cells but is not drawn.
    m_grid->setRenderColor(lyr::AColor(255, 0, 0, 0));
    addToScene(m_grid);
}

lyr::Label* OptionsMenu::makeLabel(const lyr::String& text, const lyr::String& name)
{
    auto* label = new lyr::Label();
    // Takes the font, size and colour as they stand now: setFontProperties has to run before the
    // labels it is meant for, and a later call leaves them as they are.
    if (m_label_font) {
        label->setFont(m_label_font);
    }
    label->setSize(m_label_font_size);
    label->setHasFormatting(false);
    label->setColor(m_label_color);
    label->setString(text);
    label->setObjectName(name);
    return label;
}

lyr::Sprite2D* OptionsMenu::makeSprite(const lyr::String& name)
{
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName(name);
    // Before setUnderlayColor has found its texture, the sprite gets only the rectangle and the
    // colour.
    if (!m_underlay_texture_name.empty()) {
        sprite->setTexureName(m_underlay_texture_name);
    }
    if (m_underlay_texture) {
        sprite->setTexture(m_underlay_texture);
    }
    sprite->setTextureCoordinates(m_underlay_texture_coordinates);
    sprite->setColor(m_underlay_color);
    return sprite;
}

void OptionsMenu::addTitleLabel(const lyr::String& text, unsigned int row, unsigned int span)
{
    // The name is the one onLanguageChanged looks for; the translations come separately, through
    // setTitleTexts.
    addSubtitleLabel(text, "TitleLabel", row, 0, span);
}

void OptionsMenu::addSubtitleLabel(const lyr::String& text, const lyr::String& name, unsigned int row,
                                   unsigned int column, unsigned int span)
{
    // The text is used as given, with no conversion and no entry in the label texts; setLabelTexts
    // under the same name makes it follow the language.
    lyr::Label* label = makeLabel(text, name);
    addToScene(label);
    addToNodes(label);
    // Merged before the cell is fetched, so the label goes into the cell that covers the whole
    // span.
    m_grid->merge(row, column, 1, span);
    if (Cell* cell = m_grid->cell(row, column)) {
        cell->addChild(label, true);
    }
}

// Makes the nodes of one row and ties an item to them by name: "Life" yields "LifeLabel",
// "LifeValue" and "LifeUnderlay", so each row needs its own prefix. Takes over the item, which is
// deleted when a cell is missing and handed to addItem otherwise; after false the caller must not
// touch it.
bool OptionsMenu::addValueRow(const lyr::Vector<lyr::String>& texts, const lyr::String& name,
                              const lyr::String& initial, unsigned int row, unsigned int column, menu::Item* item,
                              const lyr::Vector<lyr::Vector<lyr::String>>* values)
{
    const lyr::Vector<lyr::String> copy = converted(texts);
    const lyr::String labelName = name + "Label";
    const lyr::String valueName = name + "Value";
    const lyr::String underlayName = name + "Underlay";
    m_label_texts.insert(labelName, copy);
    lyr::Label* label = makeLabel(currentText(copy), labelName);
    lyr::Label* value = makeLabel(initial, valueName);
    lyr::Sprite2D* underlay = makeSprite(underlayName);
    // Read after makeLabel has set font, size and text, on which the label's extent depends.
    underlay->setArea(label->area());
    // The underlay goes in before the label so that the text is drawn over it.
    addToScene(underlay);
    addToScene(label);
    addToScene(value);
    addToNodes(label);
    addToNodes(value);
    addToNodes(underlay);

    Cell* first = m_grid->cell(row, column);
    Cell* second = m_grid->cell(row, column + 1);
    if (!first || !second) {
        delete item;
        return false;
    }
    // Underlay and label share one cell; without stacking they lie on the same spot instead of one
    // after the other.
    first->setStackingType(lyr::layouts::LST_NoStacking, true);
    first->addChild(underlay, true);
    first->addChild(label, true);
    first->setHorizontalAlignment(lyr::layouts::LHA_Left, true);
    second->addChild(value, true);
    second->setHorizontalAlignment(lyr::layouts::LHA_Left, true);

    item->setMenu(this);
    item->setNamesForLabelAndUnderlay(labelName, underlayName);
    if (values) {
        // Each inner list holds its texts by language, so each has its own index 1 to convert. The
        // cast is unchecked and holds because addFullscreenSwitch alone passes values.
        lyr::Vector<lyr::Vector<lyr::String>> texts2 = *values;
        for (lyr::Vector<lyr::String>& entry : texts2) {
            entry = converted(entry);
        }
        static_cast<menu::FullscreenSwitch*>(item)->setValues(texts2);
    }
    item->forceCreatingAnimations();
    // setStatusLabel is called on the concrete classes, so a new kind of value item needs its own
    // branch here; without one it would get no status label.
    if (auto* range = dynamic_cast<menu::RangeValue*>(item)) {
        range->setStatusLabel(valueName);
    } else if (auto* language = dynamic_cast<menu::LanguageSetting*>(item)) {
        language->setStatusLabel(valueName);
    } else if (auto* resolution = dynamic_cast<menu::ResolutionSetting*>(item)) {
        resolution->setStatusLabel(valueName);
    } else if (auto* fullscreen = dynamic_cast<menu::FullscreenSwitch*>(item)) {
        fullscreen->setStatusLabel(valueName);
    } else if (auto* key = dynamic_cast<menu::SelectKeyboardButton*>(item)) {
        key->setStatusLabel(valueName);
    }
    addItem(item);
    return true;
}

void OptionsMenu::addLifeOption(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column)
{
    addValueRow(texts, "Life", "0", row, column, new menu::RangeValue(RCE_LifeCount));
}

void OptionsMenu::addBombOption(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column)
{
    addValueRow(texts, "Bomb", "0", row, column, new menu::RangeValue(RCE_BombCount));
}

void OptionsMenu::addFullscreenSwitch(const lyr::Vector<lyr::String>& texts,
                                      const lyr::Vector<lyr::Vector<lyr::String>>& values, unsigned int row,
                                      unsigned int column)
{
    addValueRow(texts, "Fullscreen", "YES", row, column, new menu::FullscreenSwitch(), &values);
}

void OptionsMenu::addLanguageSetting(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column)
{
    addValueRow(texts, "Lang", "English", row, column, new menu::LanguageSetting());
}

void OptionsMenu::addResolutionSetting(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column)
{
    auto* item = new menu::ResolutionSetting();
    // Kept only on success, because addValueRow has deleted the item otherwise; reset and
    // resetResolutionAndHidePopup call update on this pointer.
    if (addValueRow(texts, "Resolution", "800X600", row, column, item)) {
        m_resolution_setting = item;
    }
}

void OptionsMenu::addKeyboardButtonSetting(const lyr::Vector<lyr::String>& texts, unsigned int row,
                                           unsigned int column, unsigned int entry)
{
    // KMCE_Quit is the highest entry, 10, and entry is unsigned, so this one comparison keeps
    // higher numbers from the cast below. It throws before the item is allocated, so nothing is
    // left behind.
    if (entry > KMCE_Quit) {
        throw std::logic_error("Unknown value for game::KeyMappingConfigEntry");
    }
    // The first language's text serves as the name prefix whatever the current language: "Jump"
    // yields "JumpLabel", "JumpValue" and "JumpUnderlay". Two key rows therefore need different
    // first texts.
    const lyr::String name = texts.empty() ? lyr::String() : texts[0];
    addValueRow(texts, name, "P", row, column,
                new menu::SelectKeyboardButton(static_cast<KeyMappingConfigEntry>(entry)));
}

// Does for two grid rows what addValueRow does for one, with pictures and a percent label in place
// of the value. The item has to be a menu::Slider, as the cast is unchecked, and it is taken over
// in the same way.
void OptionsMenu::addVolumeSlider(const lyr::String& name, menu::Item* item, const lyr::Vector<lyr::String>& texts,
                                  const lyr::Vector<lyr::String>& speakers, double spacing, double offset,
                                  const lyr::String& bar, const lyr::String& marker, unsigned int row,
                                  unsigned int column)
{
    auto* slider = static_cast<menu::Slider*>(item);
    const lyr::Vector<lyr::String> copy = converted(texts);
    const lyr::String labelName = name + "Label";
    const lyr::String underlayName = name + "Underlay";
    m_label_texts.insert(labelName, copy);
    lyr::Label* label = makeLabel(currentText(copy), labelName);
    lyr::Sprite2D* underlay = makeSprite(underlayName);
    underlay->setArea(label->area());

    lyr::Renderer* renderer = m_overlay_scene->renderer();
    // set receives just the name of the options, so the tree and the scene to resolve it in are
    // given first. With an empty name the sprite keeps the underlay's picture from makeSprite.
    auto linked = [&](const lyr::String& suffix, const lyr::String& options) {
        lyr::Sprite2D* sprite = makeSprite(name + suffix);
        sprite->setTreeName(renderer, "");
        sprite->setScene(m_overlay_scene);
        if (!options.empty()) {
            sprite->set(options);
        }
        return sprite;
    };
    lyr::Sprite2D* speaker = linked("SpeakerStatus", speakers.empty() ? lyr::String() : speakers[0]);
    lyr::Sprite2D* barSprite = linked("Background", bar);
    lyr::Sprite2D* markerSprite = linked("Position", marker);
    lyr::Label* percent = makeLabel("100%", name + "StatusLabel");

    for (lyr::SceneNode* node : {static_cast<lyr::SceneNode*>(underlay), static_cast<lyr::SceneNode*>(label),
                                 static_cast<lyr::SceneNode*>(speaker), static_cast<lyr::SceneNode*>(barSprite),
                                 static_cast<lyr::SceneNode*>(markerSprite), static_cast<lyr::SceneNode*>(percent)}) {
        addToScene(node);
    }
    for (lyr::SceneNode* node : {static_cast<lyr::SceneNode*>(label), static_cast<lyr::SceneNode*>(underlay),
                                 static_cast<lyr::SceneNode*>(speaker), static_cast<lyr::SceneNode*>(barSprite),
                                 static_cast<lyr::SceneNode*>(markerSprite), static_cast<lyr::SceneNode*>(percent)}) {
        addToNodes(node);
    }

    // With row 3 and column 1 the label spans (3, 1) and (3, 2) and the speaker (4, 1) and (4, 2),
    // so the script has to leave both rows free.
    m_grid->merge(row, column, 1, 2);
    m_grid->merge(row + 1, column, 1, 2);
    Cell* first = m_grid->cell(row, column);
    Cell* second = m_grid->cell(row + 1, column);
    if (!first || !second) {
        delete slider;
        return;
    }
    first->setStackingType(lyr::layouts::LST_NoStacking, true);
    first->addChild(underlay, true);
    first->addChild(label, true);
    first->setHorizontalAlignment(lyr::layouts::LHA_Left, true);
    // Only the speaker sits in the cell. Bar, marker and percent label are in no cell, so the grid
    // does not place them; the slider gets their names with spacing and offset below.
    second->addChild(speaker, true);
    second->setHorizontalAlignment(lyr::layouts::LHA_Left, true);

    slider->setMenu(this);
    slider->setNamesForLabelAndUnderlay(labelName, underlayName);
    slider->forceCreatingAnimations();
    slider->initializeLinks(name + "Background", name + "Position", name + "SpeakerStatus", name + "StatusLabel",
                            spacing, offset, speakers);
    addItem(slider);
}

void OptionsMenu::addSoundVolumeSlider(const lyr::Vector<lyr::String>& texts, const lyr::Vector<lyr::String>& speakers,
                                       double spacing, double offset, const lyr::String& bar,
                                       const lyr::String& marker, unsigned int row, unsigned int column)
{
    // The prefix keeps this row's nodes apart from those of the music row, for example
    // "SoundVolumePosition" and "MusicVolumePosition".
    addVolumeSlider("SoundVolume", new menu::SoundVolumeSlider(), texts, speakers, spacing, offset, bar, marker, row,
                    column);
}

void OptionsMenu::addMusicVolumeSlider(const lyr::Vector<lyr::String>& texts, const lyr::Vector<lyr::String>& speakers,
                                       double spacing, double offset, const lyr::String& bar,
                                       const lyr::String& marker, unsigned int row, unsigned int column)
{
    addVolumeSlider("MusicVolume", new menu::MusicVolumeSlider(), texts, speakers, spacing, offset, bar, marker, row,
                    column);
}

void OptionsMenu::addButton(const lyr::Vector<lyr::String>& texts, unsigned int row, unsigned int column,
                            unsigned int action)
{
    const lyr::Vector<lyr::String> copy = converted(texts);
    // Named after the first language as in the key rows, but "Save" yields "SaveButton" and
    // "SaveUnderlay". The underlay's suffix is shared with those rows, so a button's first text
    // has to differ from theirs too.
    const lyr::String name = texts.empty() ? lyr::String() : texts[0];
    const lyr::String labelName = name + "Button";
    const lyr::String underlayName = name + "Underlay";
    m_label_texts.insert(labelName, copy);
    lyr::Label* label = makeLabel(currentText(copy), labelName);
    lyr::Sprite2D* underlay = makeSprite(underlayName);
    underlay->setArea(label->area());
    addToScene(underlay);
    addToScene(label);
    addToNodes(label);
    addToNodes(underlay);

    Cell* cell = m_grid->cell(row, column);
    // The button is made only after this check, so there is no item to delete here, unlike in the
    // rows that are handed one.
    if (!cell) {
        return;
    }
    cell->setStackingType(lyr::layouts::LST_NoStacking, true);
    cell->addChild(underlay, true);
    cell->addChild(label, true);
    cell->setHorizontalAlignment(lyr::layouts::LHA_Middle, true);
    menu::Button* button = menu::Button::makeButton(labelName, underlayName, "", "");
    button->setMenu(this);
    // The callbacks keep this menu's address, so the button must not be used after the menu is
    // gone.
    if (action == 0) {
        button->addCallback(
            new lyr::util::MethodZeroArgCallback<Game, OptionsMenu>(this, &OptionsMenu::saveAndReturn));
    } else {
        button->addCallback(new lyr::util::MethodZeroArgCallback<Game, OptionsMenu>(this, &OptionsMenu::reset));
    }
    addItem(button);
}

} // namespace game
