#include "widgets/completionbonuspopup.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "jsglue/callables.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <locale>
#include <sstream>
#include <string>
#include <utility>

namespace widgets
{

namespace
{

const char* const TitleFont = "Barcade Brawl Regular";
const char* const RowFont = "DejaVu Sans";
const lyr::AColor DimColor(0, 0, 0, 110);
const lyr::AColor BackingColor(30, 21, 58);
const lyr::AColor TitleColor(255, 214, 236);
const lyr::AColor CaptionColor(206, 190, 230);
const lyr::AColor ValueColor(255, 255, 255);
const lyr::AColor TotalColor(255, 226, 140);

// English, then Russian as UTF-8 (converted when shown); "{0}" is the level.
const char* const TitleTemplate[2] = {"Level {0} complete", "Уровень {0} пройден"};
const char* const RowCaptions[CompletionBonusPopup::RowCount][2] = {
    {"Score", "Счёт"},
    {"Time bonus", "Бонус за время"},
    {"Life bonus", "Бонус за жизни"},
    {"Bomb bonus", "Бонус за бомбы"},
    {"Stage bonus", "Бонус за этап"},
    {"Multiplier", "Множитель"},
    {"Total", "Итого"},
};

const char* const NativePrefix = "_completion_button_bonus_popup_";

/// "setLeftOffset" as "set_left_offset".
std::string snakeCase(const char* name)
{
    std::string result;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') {
            result += '_';
            result += static_cast<char>(*c - 'A' + 'a');
        } else {
            result += *c;
        }
    }
    return result;
}

lyr::String inLanguage(const char* const texts[2], unsigned int language)
{
    return language == 1 ? utf8_to_cp1251(texts[1]) : lyr::String(texts[0]);
}

} // namespace

CompletionBonusPopup::CompletionBonusPopup() = default;

CompletionBonusPopup::~CompletionBonusPopup() = default;

void CompletionBonusPopup::render()
{
    m_pieces.render();
}

void CompletionBonusPopup::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_pieces.setScene(scene);
}

void CompletionBonusPopup::rendererChanged()
{
    m_pieces.rendererChanged();
}

void CompletionBonusPopup::onAddedToScene()
{
    build();
    const uint64_t showing = ++m_showing;
    lyr::Renderer* renderer = this->renderer() ? this->renderer() : (m_game ? m_game->renderer() : nullptr);
    if (!renderer) {
        return;
    }
    std::weak_ptr<const void> alive = m_alive;
    auto* task = new lyr::pipeline::DelayedTask(lyr::pipeline::makeFunction([this, alive, showing]() {
                                                    if (!alive.expired()) {
                                                        finishShowing(showing);
                                                    }
                                                }),
                                                RevealTime);
    task->setSource(lyr::pipeline::SS_User);
    renderer->pipeline()->append(task);
}

void CompletionBonusPopup::onRemovedFromScene()
{
    ++m_showing;
    m_pieces.onRemovedFromScene();
}

void CompletionBonusPopup::finishShowing(uint64_t showing)
{
    // A scene that went without telling (a screen change) ends the showing too.
    if (showing != m_showing || !scene() || !m_on_end) {
        return;
    }
    // A copy: the callback may replace itself.
    const std::function<void()> callback = m_on_end;
    callback();
}

unsigned int CompletionBonusPopup::currentLanguage() const
{
    return m_game ? m_game->currentLanguage() : 0;
}

void CompletionBonusPopup::build()
{
    m_pieces.clear();
    m_title = nullptr;
    for (lyr::Label*& value : m_values) {
        value = nullptr;
    }
    lyr::Renderer* renderer = this->renderer() ? this->renderer() : (m_game ? m_game->renderer() : nullptr);
    if (!renderer) {
        return;
    }
    const lyr::Size2D window = windowSize(renderer);
    const double k = layoutScale(renderer);
    const unsigned int language = currentLanguage();

    const double rowHeight = 36 * k;
    const double titleHeight = 64 * k;
    const double padding = 28 * k;
    // A fixed width (the look over the act-complete screen) puts a narrower panel at the left offset and leaves the
    // screen behind it undimmed, so the screen's own middle stays in sight.
    const bool fixed = m_looks.fixed_width.exists() && m_looks.fixed_width.value() > 2 * padding;
    const double panelWidth = fixed ? m_looks.fixed_width.value() * k : 500 * k;
    const double panelHeight = titleHeight + rowHeight * static_cast<double>(RowCount) + 2 * padding;
    const double left = fixed ? m_looks.left_offset * k : centred(window.width, panelWidth);
    const double bottom = centred(window.height, panelHeight);
    const double top = bottom + panelHeight;

    if (!fixed) {
        m_pieces.addSprite(renderer, "white", lyr::Rect2D(0, 0, window.width, window.height), DimColor);
    }
    // The panel's picture lets the level through; the rows stand on an opaque backing inside its border.
    const double inset = 8 * k;
    m_pieces.addSprite(renderer, "white",
                       lyr::Rect2D(left + inset, bottom + inset, left + panelWidth - inset, top - inset), BackingColor);
    m_pieces.addPanel(renderer, "interface/panel", lyr::Rect2D(left, bottom, left + panelWidth, top), 16 * k);
    m_title = m_pieces.addLabel(renderer, TitleFont, static_cast<unsigned int>(36 * k), TitleColor, "",
                                lyr::Point2D(0, top - padding));
    for (unsigned int row = 0; row < RowCount; ++row) {
        const double rowTop = top - padding - titleHeight - rowHeight * row;
        const lyr::AColor color = row == TotalRow ? TotalColor : ValueColor;
        lyr::Label* caption =
            m_pieces.addLabel(renderer, RowFont, static_cast<unsigned int>(24 * k),
                              row == TotalRow ? TotalColor : CaptionColor, inLanguage(RowCaptions[row], language),
                              lyr::Point2D(left + padding, rowTop));
        m_values[row] = m_pieces.addLabel(renderer, RowFont, static_cast<unsigned int>(24 * k), color, "0",
                                          lyr::Point2D(0, rowTop));
        // Both labels of a row share their top, centred in the row.
        for (lyr::Label* label : {caption, m_values[row]}) {
            if (label) {
                label->setPoint(left + padding, rowTop - centred(rowHeight, label->renderedSize().height));
            }
        }
    }
    m_values_right = left + panelWidth - padding;
    m_centre_x = left + panelWidth / 2;
    showValues();
}

void CompletionBonusPopup::showValues()
{
    if (m_title) {
        lyr::String title = inLanguage(TitleTemplate, currentLanguage());
        title.replaceOccurrence("{0}", lyr::String(std::to_string(m_level)), 0);
        m_title->setString(title);
        m_title->setPoint(m_centre_x - m_title->renderedSize().width / 2, m_title->point().y());
    }
    const lyr::String values[RowCount] = {
        lyr::String(std::to_string(m_score)), lyr::String(std::to_string(m_time)),
        lyr::String(std::to_string(m_life)),  lyr::String(std::to_string(m_bomb)),
        lyr::String(std::to_string(m_stage)), multiplierText(m_multiplier),
        lyr::String(std::to_string(m_total)),
    };
    for (unsigned int row = 0; row < RowCount; ++row) {
        if (lyr::Label* label = m_values[row]) {
            label->setString(values[row]);
            label->setPoint(m_values_right - label->renderedSize().width, label->point().y());
        }
    }
}

lyr::String CompletionBonusPopup::multiplierText(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(3);
    text << value;
    return lyr::String(text.str());
}

void CompletionBonusPopup::setCurrentLevel(int value)
{
    m_level = value;
    showValues();
}

void CompletionBonusPopup::setCurrentScore(int value)
{
    m_score = value;
    showValues();
}

void CompletionBonusPopup::setTime(int value)
{
    m_time = value;
    showValues();
}

void CompletionBonusPopup::setLife(int value)
{
    m_life = value;
    showValues();
}

void CompletionBonusPopup::setBomb(int value)
{
    m_bomb = value;
    showValues();
}

void CompletionBonusPopup::setStage(int value)
{
    m_stage = value;
    showValues();
}

void CompletionBonusPopup::setTotal(int value)
{
    m_total = value;
    showValues();
}

void CompletionBonusPopup::setMultiplier(double value)
{
    m_multiplier = value;
    showValues();
}

bool CompletionBonusPopup::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    using ::jsglue::VoidLambda;
    using lyr::AColor;
    using lyr::String;
    Looks* looks = &m_looks;
    // Both texts in the list: the first as given, the second converted for the fonts.
    auto texts = [](lyr::Vector<String>* list) {
        return new VoidLambda<String, String>([list](const String& first, const String& second) {
            *list = {first, utf8_to_cp1251(second)};
        });
    };
    const std::pair<const char*, ::jsglue::Callable*> natives[] = {
        {"setLeftOffset", new VoidLambda<double>([looks](double offset) { looks->left_offset = offset; })},
        {"setUnderlayColor", new VoidLambda<AColor>([looks](const AColor& color) { looks->underlay_color = color; })},
        {"setOverlayColor", new VoidLambda<AColor>([looks](const AColor& color) { looks->overlay_color = color; })},
        {"setLabelProperties",
         new VoidLambda<String, unsigned int, AColor>([looks](const String& font, unsigned int size, const AColor& c) {
             looks->font = font;
             looks->font_size = size;
             looks->label_color = c;
         })},
        {"setAnimationTime", new VoidLambda<double>([looks](double time) { looks->animation_time = time; })},
        {"setLineSpacing", new VoidLambda<double>([looks](double spacing) { looks->line_spacing = spacing; })},
        {"setInnerPaddings",
         new VoidLambda<double, double, double, double>([looks](double top, double left, double right, double bottom) {
             looks->paddings[0] = top;
             looks->paddings[1] = left;
             looks->paddings[2] = right;
             looks->paddings[3] = bottom;
         })},
        {"setHideTitleOverlayAndHint",
         new VoidLambda<bool>([looks](bool hide) { looks->hide_title_overlay_and_hint = hide; })},
        {"setFixedWidth", new VoidLambda<double>([looks](double width) { looks->fixed_width = width; })},
        {"setFixedHeight", new VoidLambda<double>([looks](double height) { looks->fixed_height = height; })},
        {"clearFixedWidth", new VoidLambda<>([looks] { looks->fixed_width = lyr::Maybe<double>(); })},
        {"clearFixedHeight", new VoidLambda<>([looks] { looks->fixed_height = lyr::Maybe<double>(); })},
        {"setCompletionTemplates", texts(&looks->completion_templates)},
        {"setCompletionExitMessages", texts(&looks->completion_exit_messages)},
        {"setCurrentLabels", texts(&looks->current_labels)},
        {"setTimeLabels", texts(&looks->time_labels)},
        {"setLifeLabels", texts(&looks->life_labels)},
        {"setBombLabels", texts(&looks->bomb_labels)},
        {"setMultiplierLabels", texts(&looks->multiplier_labels)},
        {"setStageLabels", texts(&looks->stage_labels)},
        {"setTotalLabels", texts(&looks->total_labels)},
    };
    std::string snippet = "if (typeof widgets === 'undefined') { widgets = {}; }\nwidgets.CompletionBonusPopup = {};\n";
    {
        ::jsglue::AbstractContext::Entry entry(&context, false, false);
        for (const auto& [member, callable] : natives) {
            const std::string name = NativePrefix + snakeCase(member);
            context.registerCallable(name, callable, true);
            snippet += std::string("widgets.CompletionBonusPopup.") + member + " = " + name + ";\n";
        }
    }
    lyr::String message;
    if (context.eval(snippet, true, &message)) {
        return true;
    }
    error = message;
    return false;
}

} // namespace widgets
