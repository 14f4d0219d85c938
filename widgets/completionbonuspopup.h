#pragma once

#include "core/arcuptr.h"
#include "core/color.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/vector.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "jsglue/callables.h"
#include "scene/scenenode.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class Game;

namespace lyr
{
class Label;
class Renderer;
class Scene;
class Sprite2D;
namespace animations
{
class Instance;
class Resize;
} // namespace animations
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace widgets
{

/// The sum-up of a won level: a full-screen overlay, then a box that grows from zero height about the screen's
/// middle, then the title, seven rows of a caption and a value, and a hint; the end callback runs when the box is
/// open. The popup draws its children itself; they are never added to a scene. Looks and texts come from the scripts
/// (tryInitContext). Reference counted; main thread only, but for the script setters at start-up.
class CompletionBonusPopup : public lyr::SceneNode
{
public:
    CompletionBonusPopup();
    CompletionBonusPopup(const CompletionBonusPopup&) = delete;
    CompletionBonusPopup& operator=(const CompletionBonusPopup&) = delete;
    ~CompletionBonusPopup() override;

    LYR_CLASS_METADATA("widgets::CompletionBonusPopup", lyr::SceneNode)

    /// The overlay and the box; once revealed the title, the rows and the hint.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    /// Builds the texts and the layout and starts the reveal in the renderer's animations process.
    void onAddedToScene() override;
    void onRemovedFromScene() override;

    /// The source of the renderer, the language and the default tree the look is found in.
    void setGame(Game* game) { m_game = game; }
    /// Put into the title when the popup is next added to a scene.
    void setCurrentLevel(int level);

    // The shown values, written into their labels at once.
    void setCurrentScore(int value) const;
    void setTime(int value) const;
    void setLife(int value) const;
    void setBomb(int value) const;
    void setStage(int value) const;
    void setTotal(int value) const;
    /// At most three significant digits, no trailing zeros, exponent form for large or small values.
    void setMultiplier(double value) const;

    /// Run when the reveal ends; a reveal uses the callback set before the popup was added to the scene.
    void setOnEndAnimationCallback(std::function<void()> callback) { m_on_end = std::move(callback); }

    // The look. A font or a "white" picture that the default tree does not hold changes nothing.
    void setLineSpacing(double spacing) { m_line_spacing = spacing; }
    void setInnerPaddings(double top, double left, double right, double bottom);
    /// The reveal's duration, ms; 0 shows the labels at once and never the box.
    void setAnimationTime(double ms) const;
    /// Hides (or shows) the title, the overlay and the hint; their space in the layout stays.
    void setHideTitleOverlayAndHint(bool hide) const;
    void setFixedWidth(double width) { m_fixed_width = width; }
    void setFixedHeight(double height) { m_fixed_height = height; }
    void clearFixedWidth() { m_fixed_width = lyr::Maybe<double>(); }
    void clearFixedHeight() { m_fixed_height = lyr::Maybe<double>(); }
    /// Font, size and colour of the title, the hint and every row's two labels.
    void setLabelProperties(const lyr::String& fontName, unsigned int size, const lyr::AColor& color) const;
    void setUnderlayColor(const lyr::AColor& color) const;
    void setOverlayColor(const lyr::AColor& color) const;

    /// A script native of the member function's arity that calls it on the popup (nothing once the popup is gone).
    template <typename C, typename... A>
    static ::jsglue::Callable* makeCallable(void (C::*method)(A...), CompletionBonusPopup* popup);
    template <typename C, typename... A>
    static ::jsglue::Callable* makeCallable(void (C::*method)(A...) const, CompletionBonusPopup* popup);
    /// A two-string native that makes the list (first, second converted from UTF-8 to code page 1251).
    static ::jsglue::Callable* setterFor(lyr::Vector<lyr::String>* list);
    /// The same, doing nothing once the token has expired (the list's owner is gone).
    static ::jsglue::Callable* setterFor(lyr::Vector<lyr::String>* list, const std::weak_ptr<char>& alive);

    /// Registers the 21 natives on the global object and gathers them into widgets.CompletionBonusPopup (a fresh
    /// object; widgets made when missing); false with the interpreter's text in error when the snippet fails.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// The rows top to bottom on screen.
    enum Row : unsigned int
    {
        CurrentRow = 0,
        TimeRow,
        LifeRow,
        BombRow,
        StageRow,
        MultiplierRow,
        TotalRow,
        RowCount
    };

    // Read by tests.
    bool isRevealed() const { return m_revealed; }
    double leftOffset() const { return m_left_offset; }
    double lineSpacing() const { return m_line_spacing; }
    int currentLevel() const { return m_current_level; }
    const lyr::Maybe<double>& fixedWidth() const { return m_fixed_width; }
    const lyr::Maybe<double>& fixedHeight() const { return m_fixed_height; }
    lyr::Sprite2D* overlay() const { return m_overlay.get(); }
    lyr::Sprite2D* underlay() const { return m_underlay.get(); }
    lyr::animations::Resize* revealAnimation() const { return m_reveal.get(); }
    lyr::animations::Instance* revealInstance() const { return m_reveal_instance.get(); }
    lyr::Label* titleLabel() const { return m_title.get(); }
    lyr::Label* hintLabel() const { return m_hint.get(); }
    lyr::Label* captionLabel(unsigned int row) const;
    lyr::Label* valueLabel(unsigned int row) const;
    const lyr::Vector<lyr::String>& completionTemplates() const { return m_completion_templates; }
    const lyr::Vector<lyr::String>& completionExitMessages() const { return m_completion_exit_messages; }
    /// The caption texts of a row.
    const lyr::Vector<lyr::String>& rowTexts(unsigned int row) const;
    /// The paddings top, left, right, bottom.
    double paddings(unsigned int side) const;

private:
    lyr::Renderer* renderer_() const;
    /// Both labels of a row (caption, value), by screen row.
    lyr::Label* rowLabel(unsigned int row, bool value) const;
    /// Gives the sprite the "white" picture and the colour.
    void paint(lyr::Sprite2D* sprite, const lyr::AColor& color) const;
    template <typename F>
    void eachChild(F&& function) const;

    Game* m_game = nullptr;
    double m_left_offset = 0.0;
    bool m_revealed = false;
    int m_current_level = 0;
    double m_line_spacing = 0.0;
    double m_left_padding = 0.0;
    double m_right_padding = 0.0;
    double m_top_padding = 0.0;
    double m_bottom_padding = 0.0;
    std::function<void()> m_on_end;
    lyr::ARCUPtr<lyr::Sprite2D> m_overlay;
    lyr::ARCUPtr<lyr::Sprite2D> m_underlay;
    lyr::ARCUPtr<lyr::animations::Resize> m_reveal;
    lyr::ARCUPtr<lyr::animations::Instance> m_reveal_instance;
    lyr::Vector<lyr::String> m_completion_templates;
    lyr::Vector<lyr::String> m_completion_exit_messages;
    lyr::Vector<lyr::String> m_current_labels;
    lyr::Vector<lyr::String> m_time_labels;
    lyr::Vector<lyr::String> m_life_labels;
    lyr::Vector<lyr::String> m_bomb_labels;
    lyr::Vector<lyr::String> m_multiplier_labels;
    lyr::Vector<lyr::String> m_stage_labels;
    lyr::Vector<lyr::String> m_total_labels;
    lyr::ARCUPtr<lyr::Label> m_title;
    lyr::ARCUPtr<lyr::Label> m_hint;
    lyr::ARCUPtr<lyr::Label> m_current_title;
    lyr::ARCUPtr<lyr::Label> m_current_value;
    lyr::ARCUPtr<lyr::Label> m_time_title;
    lyr::ARCUPtr<lyr::Label> m_time_value;
    lyr::ARCUPtr<lyr::Label> m_life_title;
    lyr::ARCUPtr<lyr::Label> m_life_value;
    lyr::ARCUPtr<lyr::Label> m_bomb_title;
    lyr::ARCUPtr<lyr::Label> m_bomb_value;
    lyr::ARCUPtr<lyr::Label> m_multiplier_title;
    lyr::ARCUPtr<lyr::Label> m_multiplier_value;
    lyr::ARCUPtr<lyr::Label> m_stage_title;
    lyr::ARCUPtr<lyr::Label> m_stage_value;
    lyr::ARCUPtr<lyr::Label> m_total_title;
    lyr::ARCUPtr<lyr::Label> m_total_value;
    lyr::Maybe<double> m_fixed_width;
    lyr::Maybe<double> m_fixed_height;
    /// Expires with the popup: the reveal's callbacks and the natives do nothing afterwards.
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};

template <typename C, typename... A>
::jsglue::Callable* CompletionBonusPopup::makeCallable(void (C::*method)(A...), CompletionBonusPopup* popup)
{
    const std::weak_ptr<char> alive = popup->m_alive;
    return new ::jsglue::VoidLambda<std::decay_t<A>...>([popup, alive, method](const std::decay_t<A>&... arguments) {
        if (!alive.expired()) {
            (popup->*method)(arguments...);
        }
    });
}

template <typename C, typename... A>
::jsglue::Callable* CompletionBonusPopup::makeCallable(void (C::*method)(A...) const, CompletionBonusPopup* popup)
{
    const std::weak_ptr<char> alive = popup->m_alive;
    return new ::jsglue::VoidLambda<std::decay_t<A>...>([popup, alive, method](const std::decay_t<A>&... arguments) {
        if (!alive.expired()) {
            (popup->*method)(arguments...);
        }
    });
}

} // namespace widgets

LYR_DB_TYPENAME("widgets::CompletionBonusPopup", true, widgets::CompletionBonusPopup);
