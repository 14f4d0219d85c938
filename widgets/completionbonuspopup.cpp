/*
 * Lays out a level's closing figures, reveals them with an animated box and draws them, with its
 * look set from scripts. Setters store settings or write straight into labels; onAddedToScene()
 * then fills in the captions, measures the labels, places them and queues the reveal. The reveal's
 * start callback shows the box, and its end callback sets m_revealed, which render() waits for
 * before drawing text. Measuring happens only in onAddedToScene(), so fonts, values and spacing
 * must be set before the popup joins a scene. The script natives made by tryInitContext() end in
 * the same members, guarded by the m_alive token.
 */
#include "widgets/completionbonuspopup.h"

#include "game/game.h"
#include "game/natives/treelookup.h"
#include "utils/cp1251.h"
#include "widgets/renderchild.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "font/font.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>

namespace widgets
{

namespace
{

/// The entry of the language; entry 0 when the list has none for it, the empty text for an empty list.
const lyr::String& inLanguage(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    // Static because a reference to it is returned; an automatic string would be gone by the time
    // the caller read it.
    static const lyr::String none;
    if (language < texts.size()) {
        return texts[language];
    }
    return texts.empty() ? none : texts[0];
}

// The span between the smallest and the largest x of the four corners, so the order of the corners
// does not matter: x values 10, 60, 60, 10 give 50.
double width(lyr::Label* label)
{
    const lyr::Rect2D area = label->area();
    const double x[] = {area[0].x(), area[1].x(), area[2].x(), area[3].x()};
    return *std::max_element(std::begin(x), std::end(x)) - *std::min_element(std::begin(x), std::end(x));
}

// As width(), along y; the result is the same whether y grows upwards or downwards.
double height(lyr::Label* label)
{
    const lyr::Rect2D area = label->area();
    const double y[] = {area[0].y(), area[1].y(), area[2].y(), area[3].y()};
    return *std::max_element(std::begin(y), std::end(y)) - *std::min_element(std::begin(y), std::end(y));
}

// Returned as a raw pointer; the constructor puts it straight into an owning ARCUPtr member.
lyr::Label* makeLabel()
{
    auto* label = new lyr::Label();
    // Script texts are shown as written, not read as markup.
    label->setHasFormatting(false);
    return label;
}

} // namespace

// The animation, its instance and the box are tied together once here. Later showings reuse them
// and change just the sizes and the callbacks.
CompletionBonusPopup::CompletionBonusPopup()
    : m_overlay(new lyr::Sprite2D()), m_underlay(new lyr::Sprite2D()), m_reveal(new lyr::animations::Resize()),
      m_reveal_instance(new lyr::animations::Instance()), m_title(makeLabel()), m_hint(makeLabel()),
      m_current_title(makeLabel()), m_current_value(makeLabel()), m_time_title(makeLabel()),
      m_time_value(makeLabel()), m_life_title(makeLabel()), m_life_value(makeLabel()), m_bomb_title(makeLabel()),
      m_bomb_value(makeLabel()), m_multiplier_title(makeLabel()), m_multiplier_value(makeLabel()),
      m_stage_title(makeLabel()), m_stage_value(makeLabel()), m_total_title(makeLabel()), m_total_value(makeLabel())
{
    // The text appears only when the reveal ends, so the animation must not start over.
    m_reveal->setLooped(false);
    m_reveal_instance->setAnimation(m_reveal.get());
    m_reveal_instance->setObject(m_underlay.get());
}

// The callbacks and natives hold weak copies of the token, so this one reset expires them all.
// m_alive is declared last and would be destroyed first anyway; the explicit reset keeps that true
// if the members are reordered.
CompletionBonusPopup::~CompletionBonusPopup()
{
    // The reveal may still sit in the animations process: its callbacks see the token expire.
    m_alive.reset();
}

// With a game set, its renderer is used even before the popup is in a scene, which lets the look
// setters find fonts and pictures early. The result can be null, and onAddedToScene() checks for
// that.
lyr::Renderer* CompletionBonusPopup::renderer_() const
{
    return m_game ? m_game->renderer() : lyr::SceneNode::renderer();
}

// The single mapping from screen row to labels. The loops over RowCount use the result without a
// null check, so a new Row value needs a case here as well as a list in rowTexts().
lyr::Label* CompletionBonusPopup::rowLabel(unsigned int row, bool value) const
{
    switch (row) {
    case CurrentRow:
        return value ? m_current_value.get() : m_current_title.get();
    case TimeRow:
        return value ? m_time_value.get() : m_time_title.get();
    case LifeRow:
        return value ? m_life_value.get() : m_life_title.get();
    case BombRow:
        return value ? m_bomb_value.get() : m_bomb_title.get();
    case StageRow:
        return value ? m_stage_value.get() : m_stage_title.get();
    case MultiplierRow:
        return value ? m_multiplier_value.get() : m_multiplier_title.get();
    case TotalRow:
        return value ? m_total_value.get() : m_total_title.get();
    default:
        return nullptr;
    }
}

lyr::Label* CompletionBonusPopup::captionLabel(unsigned int row) const
{
    return rowLabel(row, false);
}

lyr::Label* CompletionBonusPopup::valueLabel(unsigned int row) const
{
    return rowLabel(row, true);
}

const lyr::Vector<lyr::String>& CompletionBonusPopup::rowTexts(unsigned int row) const
{
    // Indexed by Row, so the order here must follow the enum; a swapped pair would put captions
    // beside the wrong values.
    const lyr::Vector<lyr::String>* lists[RowCount] = {&m_current_labels, &m_time_labels,       &m_life_labels,
                                                       &m_bomb_labels,    &m_stage_labels,      &m_multiplier_labels,
                                                       &m_total_labels};
    static const lyr::Vector<lyr::String> none;
    return row < RowCount ? *lists[row] : none;
}

double CompletionBonusPopup::paddings(unsigned int side) const
{
    // The order matches the parameters of setInnerPaddings(): 0 is top, 1 left, 2 right, 3 bottom.
    // A side beyond that gives 0.
    const double values[] = {m_top_padding, m_left_padding, m_right_padding, m_bottom_padding};
    return side < 4 ? values[side] : 0.0;
}

// Visits all 18 child nodes: title, hint, two sprites and seven pairs of labels. Since no scene
// knows them, scene and renderer events reach them only through this function; a child left out
// here would miss those events.
template <typename F>
void CompletionBonusPopup::eachChild(F&& function) const
{
    function(m_title.get());
    function(m_hint.get());
    function(m_overlay.get());
    function(m_underlay.get());
    for (unsigned int row = 0; row < RowCount; ++row) {
        function(rowLabel(row, false));
        function(rowLabel(row, true));
    }
}

void CompletionBonusPopup::render()
{
    // Drawn from back to front: the overlay, the box, then the text on top of both.
    lyr::Scene* scene = this->scene();
    if (m_overlay->visible()) {
        renderChild(scene, m_overlay.get());
    }
    // The box stays invisible from onAddedToScene() until the reveal's start callback.
    if (m_underlay->visible() && m_underlay->active()) {
        renderChild(scene, m_underlay.get());
    }
    if (!m_revealed) {
        return;
    }
    if (m_title->visible()) {
        renderChild(scene, m_title.get());
    }
    if (m_hint->visible()) {
        renderChild(scene, m_hint.get());
    }
    // The rows have no visibility test here, as setHideTitleOverlayAndHint() leaves them alone.
    for (unsigned int row = 0; row < RowCount; ++row) {
        renderChild(scene, rowLabel(row, false));
        renderChild(scene, rowLabel(row, true));
    }
}

void CompletionBonusPopup::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    eachChild([](lyr::SceneNode* child) { child->rendererChanged(); });
}

void CompletionBonusPopup::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    eachChild([scene](lyr::SceneNode* child) { child->setScene(scene); });
}

void CompletionBonusPopup::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    eachChild([](lyr::SceneNode* child) { child->onRemovedFromScene(); });
}

void CompletionBonusPopup::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    eachChild([](lyr::SceneNode* child) { child->onAddedToScene(); });
    // Adding the popup to a scene again replays the reveal, so text shown by an earlier run is
    // hidden first.
    m_revealed = false;

    lyr::Renderer* renderer = renderer_();
    const lyr::Settings* settings = renderer ? renderer->settings() : nullptr;
    // Without a renderer or its settings the screen counts as 0 by 0. The layout is still worked
    // out.
    const double Ws = settings ? settings->width() : 0.0;
    const double Hs = settings ? settings->height() : 0.0;
    const unsigned int language = m_game ? m_game->currentLanguage() : 0;

    m_overlay->setArea(lyr::Rect2D(0, 0, Ws, Hs));

    // A one-character level gets a leading zero: with the template "Level {0}", level 7 becomes
    // "Level 07" and level 12 "Level 12".
    lyr::String level = lyr::String::number(m_current_level, 10);
    if (level.size() == 1) {
        level.insert('0', 0);
    }
    lyr::String title = inLanguage(m_completion_templates, language);
    title.replaceOccurrence("{0}", level, 0);
    m_title->setString(title);
    m_hint->setString(inLanguage(m_completion_exit_messages, language));
    // Only captions are written here; the values keep what their setters stored. This must come
    // before the measuring below, which reads the final texts.
    for (unsigned int row = 0; row < RowCount; ++row) {
        rowLabel(row, false)->setString(inLanguage(rowTexts(row), language));
    }

    double rowHeights[RowCount] = {};
    double rowsHeight = 0.0;
    double A = 0.0;
    double B = 0.0;
    // A row is as high as the taller of its two labels. A and B become the widths of the widest
    // caption and the widest value, so all rows share two columns.
    for (unsigned int row = 0; row < RowCount; ++row) {
        lyr::Label* caption = rowLabel(row, false);
        lyr::Label* value = rowLabel(row, true);
        rowHeights[row] = std::max(height(caption), height(value));
        rowsHeight += rowHeights[row];
        A = std::max(A, width(caption));
        B = std::max(B, width(value));
    }
    const double titleHeight = height(m_title.get());
    // Nine lines (title, seven rows, hint) have eight gaps between them. With spacing 10, a title
    // of 30, a hint of 20, seven rows of 20 and paddings of 20 at top and bottom, T is 80 + 30 +
    // 20 + 140 + 40 = 310.
    const double T = 8 * m_line_spacing + titleHeight + height(m_hint.get()) + rowsHeight + m_top_padding +
                     m_bottom_padding;
    // A fixed width replaces the whole sum, paddings included. Otherwise the widest line decides:
    // A = 120, B = 40, a title of 200, a hint of 150 and side paddings of 10 give 200 + 20 = 220.
    const double W = m_fixed_width.exists()
                         ? m_fixed_width.value()
                         : std::max({A + B, width(m_title.get()), width(m_hint.get())}) + m_left_padding +
                               m_right_padding;
    // A fixed height changes the box alone; the text is still centred by its own height T.
    const double H = m_fixed_height.exists() ? m_fixed_height.value() : T;
    const double x1 = m_left_offset + m_left_padding;
    const double x2 = x1 + A;

    // y grows upwards, so the title starts half of T above the middle, less the padding. With Hs =
    // 600, T = 310 and a top padding of 20, that is 300 + 155 - 20 = 435. The floor keeps the
    // lines at whole coordinates.
    double y = std::floor(Hs / 2 + T / 2 - m_top_padding);
    m_title->setPoint(x1, y);
    // The height of the line placed last, which is how far to go down before the gap. Continuing
    // the example, the first row lands at 435 - 30 - 10 = 395, the next at 395 - 20 - 10 = 365,
    // and the hint at 185.
    double above = titleHeight;
    for (unsigned int row = 0; row < RowCount; ++row) {
        y = std::floor(y - above - m_line_spacing);
        rowLabel(row, false)->setPoint(x1, y);
        rowLabel(row, true)->setPoint(x2, y);
        above = rowHeights[row];
    }
    y = std::floor(y - above - m_line_spacing);
    m_hint->setPoint(x1, y);

    // The width is the same at both ends, so only the height changes.
    m_reveal->setStartSize(lyr::Size2D(W, 0));
    m_reveal->setEndSize(lyr::Size2D(W, H));

    lyr::animations::Instance* instance = m_reveal_instance.get();
    instance->disableStateRestoringOnFinish();
    const std::weak_ptr<char> alive = m_alive;
    lyr::Sprite2D* underlay = m_underlay.get();
    // The instance is reused for each showing; without clearing, callbacks from an earlier
    // showing, with their old sizes, would run again beside the new ones.
    instance->clearCallbacksOnStart();
    // The raw sprite pointer is good for as long as the token lives, because the popup owns the
    // sprite.
    instance->addCallbackOnStart(new lyr::animations::FunctionCall([alive, underlay]() {
        if (!alive.expired()) {
            underlay->setVisible(true);
        }
    }));
    instance->clearCallbacksOnEnd();
    // W and H are captured by value, being locals that are gone when the reveal ends. Setting the
    // size here makes the box end at exactly the computed size.
    instance->addCallbackOnEnd(new lyr::animations::FunctionCall([this, alive, W, H]() {
        if (!alive.expired()) {
            m_underlay->setSize(lyr::Size2D(W, H));
            m_revealed = true;
        }
    }));
    // The lambda keeps its own copy of the function, so the callback may replace m_on_end while it
    // runs. The test for an empty function matters, as calling an empty std::function throws.
    instance->addCallbackOnEnd(new lyr::animations::FunctionCall([alive, callback = m_on_end]() {
        if (!alive.expired() && callback) {
            callback();
        }
    }));
    // With no renderer nothing is queued here, so this call leads to no reveal and the text stays
    // hidden.
    if (renderer) {
        renderer->animations()->add(instance);
    }

    m_revealed = false;
    m_underlay->setVisible(false);
    const double x0 = m_left_offset;
    // The box starts as a flat line: both pairs of corners lie at y = 0. setMiddle() then moves it
    // to half the screen height, the line the text is centred on. With x0 = 100 and W = 220 it
    // runs from 100 to 320, with its middle at 210.
    m_underlay->setArea(lyr::Rect2D(lyr::Point2D(x0, 0), lyr::Point2D(x0 + W, 0), lyr::Point2D(x0 + W, 0),
                                    lyr::Point2D(x0, 0)));
    m_underlay->setMiddle(lyr::Point2D(x0 + W / 2, Hs / 2));
}

void CompletionBonusPopup::setCurrentLevel(int level)
{
    m_current_level = level;
}

// This and the number setters below can be const because they change the label, not the popup. A
// value set after the popup was added shows its new text, but the columns and the box keep their
// measured widths.
void CompletionBonusPopup::setCurrentScore(int value) const
{
    m_current_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setTime(int value) const
{
    m_time_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setLife(int value) const
{
    m_life_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setBomb(int value) const
{
    m_bomb_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setStage(int value) const
{
    m_stage_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setTotal(int value) const
{
    m_total_value->setString(lyr::String::number(value, 10));
}

void CompletionBonusPopup::setMultiplier(double value) const
{
    std::ostringstream text;
    // The classic locale gives a decimal point and no digit grouping, whatever the program's
    // global locale is.
    text.imbue(std::locale::classic());
    // In the stream's default notation this counts significant digits, not decimals: 2.0 gives
    // "2", 1.25 gives "1.25", 12.345 gives "12.3" and 1234 gives "1.23e+03".
    text.precision(3);
    text << value;
    m_multiplier_value->setString(lyr::String(text.str()));
}

void CompletionBonusPopup::setInnerPaddings(double top, double left, double right, double bottom)
{
    // Read at the next onAddedToScene(); a popup already laid out does not move.
    m_top_padding = top;
    m_left_padding = left;
    m_right_padding = right;
    m_bottom_padding = bottom;
}

void CompletionBonusPopup::setAnimationTime(double ms) const
{
    m_reveal->setTime(ms);
}

void CompletionBonusPopup::setHideTitleOverlayAndHint(bool hide) const
{
    // render() reads these flags on each pass, so the change shows without adding the popup again.
    m_title->setVisible(!hide);
    m_overlay->setVisible(!hide);
    m_hint->setVisible(!hide);
}

void CompletionBonusPopup::setLabelProperties(const lyr::String& fontName, unsigned int size,
                                              const lyr::AColor& color) const
{
    // Looked up before a label is touched, so with an unknown font the size and the colour stay as
    // they were too.
    lyr::Font* font = game::natives::findResource<lyr::Font>(renderer_(), fontName);
    if (!font) {
        return;
    }
    // The title, the hint, then every row's caption and value; the life row last.
    lyr::Label* const labels[] = {
        m_title.get(),            m_hint.get(),           m_current_title.get(), m_current_value.get(),
        m_time_title.get(),       m_time_value.get(),     m_bomb_title.get(),    m_bomb_value.get(),
        m_stage_title.get(),      m_stage_value.get(),    m_multiplier_title.get(), m_multiplier_value.get(),
        m_total_title.get(),      m_total_value.get(),    m_life_title.get(),    m_life_value.get(),
    };
    for (lyr::Label* label : labels) {
        label->setFont(font);
        label->setSize(size);
        label->setColor(color);
    }
}

void CompletionBonusPopup::paint(lyr::Sprite2D* sprite, const lyr::AColor& color) const
{
    lyr::Renderer* renderer = renderer_();
    // The entry supplies both the texture's name and the rectangle within it. When it is missing,
    // the function leaves before setColor(), so the new colour is not kept either.
    lyr::Sprite2D::Options* options = game::natives::findResource<lyr::Sprite2D::Options>(renderer, "white");
    if (!options) {
        return;
    }
    // Named too: a texture held by the object alone is let go when the popup's scene sets its renderer.
    sprite->setTexureName(options->Texture);
    sprite->setTexture(game::natives::findResource<lyr::Texture>(renderer, options->Texture));
    sprite->setTextureCoordinates(options->TextureRectangle);
    sprite->setColor(color);
}

void CompletionBonusPopup::setUnderlayColor(const lyr::AColor& color) const
{
    paint(m_underlay.get(), color);
}

void CompletionBonusPopup::setOverlayColor(const lyr::AColor& color) const
{
    paint(m_overlay.get(), color);
}

::jsglue::Callable* CompletionBonusPopup::setterFor(lyr::Vector<lyr::String>* list)
{
    // The list is captured as a bare pointer with no guard, so it must outlive the native.
    return new ::jsglue::VoidLambda2<lyr::String, lyr::String>(
        [list](const lyr::String& first, const lyr::String& second) {
            // Clearing first makes a second call replace the texts instead of adding to them. The
            // positions are the language numbers inLanguage() looks up: the first text is entry 0,
            // the second entry 1.
            list->clear();
            list->push_back(first);
            list->push_back(utf8_to_cp1251(second));
        });
}

::jsglue::Callable* CompletionBonusPopup::setterFor(lyr::Vector<lyr::String>* list, const std::weak_ptr<char>& alive)
{
    return new ::jsglue::VoidLambda2<lyr::String, lyr::String>(
        [list, alive](const lyr::String& first, const lyr::String& second) {
            // The token is tested before the list is touched, because the list is a member of the
            // popup and goes away with it.
            if (!alive.expired()) {
                list->clear();
                list->push_back(first);
                list->push_back(utf8_to_cp1251(second));
            }
        });
}

bool CompletionBonusPopup::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    const std::weak_ptr<char> alive = m_alive;
    // Binds the token once, so every text list in the table below gets the guarded form of
    // setterFor().
    const auto guarded = [alive](lyr::Vector<lyr::String>* list) { return setterFor(list, alive); };
    CompletionBonusPopup* self = this;
    const std::pair<const char*, ::jsglue::Callable*> natives[] = {
        {"set_left_offset", new ::jsglue::VoidLambda1<double>([self, alive](double offset) {
             if (!alive.expired()) {
                 self->m_left_offset = offset;
             }
         })},
        {"set_underlay_color", makeCallable(&CompletionBonusPopup::setUnderlayColor, this)},
        {"set_overlay_color", makeCallable(&CompletionBonusPopup::setOverlayColor, this)},
        {"set_label_properties", makeCallable(&CompletionBonusPopup::setLabelProperties, this)},
        {"set_animation_time", makeCallable(&CompletionBonusPopup::setAnimationTime, this)},
        {"set_line_spacing", makeCallable(&CompletionBonusPopup::setLineSpacing, this)},
        {"set_inner_paddings", makeCallable(&CompletionBonusPopup::setInnerPaddings, this)},
        {"set_hide_title_overlay_and_hint", makeCallable(&CompletionBonusPopup::setHideTitleOverlayAndHint, this)},
        {"set_fixed_width", makeCallable(&CompletionBonusPopup::setFixedWidth, this)},
        {"set_fixed_height", makeCallable(&CompletionBonusPopup::setFixedHeight, this)},
        {"clear_fixed_width", makeCallable(&CompletionBonusPopup::clearFixedWidth, this)},
        {"clear_fixed_height", makeCallable(&CompletionBonusPopup::clearFixedHeight, this)},
        {"set_completion_templates", guarded(&m_completion_templates)},
        {"set_completion_exit_messages", guarded(&m_completion_exit_messages)},
        {"set_current_labels", guarded(&m_current_labels)},
        {"set_time_labels", guarded(&m_time_labels)},
        {"set_life_labels", guarded(&m_life_labels)},
        {"set_bomb_labels", guarded(&m_bomb_labels)},
        {"set_multiplier_labels", guarded(&m_multiplier_labels)},
        {"set_stage_labels", guarded(&m_stage_labels)},
        {"set_total_labels", guarded(&m_total_labels)},
    };
    // The typeof test does not throw when widgets was never declared, and it keeps an existing
    // widgets object with its other members.
    std::string snippet = "if (typeof widgets === 'undefined') { widgets = {}; }\n"
                          "widgets.CompletionBonusPopup = {};\n";
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        // The entry object is destroyed at the end of this block, so the snippet is evaluated
        // after it has been closed.
        for (const auto& [words, callable] : natives) {
            const std::string name = std::string("_completion_button_bonus_popup_") + words;
            context.registerCallable(name, callable, true);
            // "set_left_offset" is "setLeftOffset" on the object.
            std::string member;
            // Set by an underscore, which is itself dropped, and used up by the next character.
            bool upper = false;
            for (const char* c = words; *c != '\0'; ++c) {
                if (*c == '_') {
                    upper = true;
                } else {
                    // The arithmetic is right only for a lower-case ASCII letter, so each word
                    // after an underscore in the table must begin with one; a digit there would
                    // turn into some other character.
                    member += upper ? static_cast<char>(*c - 'a' + 'A') : *c;
                    upper = false;
                }
            }
            // Each line reads a global by its registered name, so the registration above has to be
            // done before the snippet runs.
            snippet += "widgets.CompletionBonusPopup." + member + " = " + name + ";\n";
        }
    }
    lyr::String message;
    // The error text is written only on failure; on success the caller's string is left untouched.
    // A failed snippet does not undo the registrations.
    if (context.eval(snippet, true, &message)) {
        return true;
    }
    error = message;
    return false;
}

} // namespace widgets
