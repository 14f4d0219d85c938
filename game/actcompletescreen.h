#pragma once

#include "core/color.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <string>

class Game;
class GameplayProcess;

namespace lyr
{
class Font;
class Label;
class Sprite2D;
namespace animations
{
class Instance;
class OptionList;
} // namespace animations
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
class MousePressEvent;
class MouseReleaseEvent;
} // namespace input
namespace jsglue
{
class Context;
}
} // namespace lyr

namespace game
{

/// The screen between two chapters: the chapter's picture and title, and the choice of one artifact among those
/// offered, browsed with arrows. Owned by the gameplay process, which hands it its keys and mouse while the
/// act-complete flag is set.
class ActCompleteScreen
{
public:
    /// Makes every sprite and label; nothing is on screen yet.
    ActCompleteScreen();
    ActCompleteScreen(const ActCompleteScreen&) = delete;
    ActCompleteScreen& operator=(const ActCompleteScreen&) = delete;
    /// Releases every sprite and label.
    ~ActCompleteScreen();

    /// Stores the parent and binds the frame animation's instance to the selection overlay and the frame list.
    void setParent(GameplayProcess* process);
    GameplayProcess* parent() const { return m_parent; }
    /// Registers the screen's seven script functions; true.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);

    /// Starts the transition to the screen.
    void enterScreen();
    /// Builds the screen.
    void onPopulated();
    /// Does nothing.
    void onReady();
    /// Browses or confirms.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    /// The screen is left by a request rather than by its key (nothing when its key has left it): no artifact is
    /// given; after the clear of the transition that leaves it, by then shown, the completion popup takes its level
    /// look again, the sprites let go and the tree is unloaded, as after the key.
    void leaveWithoutChoice();
    void keyReleaseEvent(const lyr::input::KeyReleaseEvent& event);
    void mouseButtonPressed(const lyr::input::MousePressEvent& event);
    void mouseReleasePressed(const lyr::input::MouseReleaseEvent& event);
    void selectNextArtifact();
    void selectPreviousArtifact();
    /// Lays the selected artifact out.
    void displayCurrentArtifact();
    /// Detaches every sprite from its texture and options, before the screen's tree is unloaded.
    void clearSprites();
    /// Moves every line label to the free labels and empties the description lines.
    void clearAndResetAllocatedLabels();
    /// The last free line label, or a new one; either way with the description's font, colour and size.
    lyr::Label* takeDescriptionLabel();

    const lyr::Vector<unsigned int>& offeredArtifacts() const { return m_offered; }
    unsigned int selected() const { return m_selected; }

    // The screen's pieces, made once and held for the screen's life.
    lyr::Sprite2D* background() const { return m_background; }
    lyr::Sprite2D* overlay() const { return m_overlay; }
    lyr::Label* titleLabel() const { return m_title_label; }
    lyr::Label* keyHintLabel() const { return m_key_hint_label; }
    lyr::Sprite2D* selectionUnderlay() const { return m_selection_underlay; }
    lyr::Sprite2D* selectionOverlay() const { return m_selection_overlay; }
    lyr::animations::OptionList* frameList() const { return m_frame_list; }
    lyr::animations::Instance* frameInstance() const { return m_frame_instance; }
    lyr::Sprite2D* artifactIcon() const { return m_artifact_icon; }
    lyr::Sprite2D* leftArrow() const { return m_left_arrow; }
    lyr::Sprite2D* rightArrow() const { return m_right_arrow; }
    lyr::Label* artifactTextLabel() const { return m_artifact_text_label; }
    /// Per offered artifact, one label per line of its description (null for an empty line).
    const lyr::Vector<lyr::Vector<lyr::Label*>>& descriptionLines() const { return m_description_lines; }
    const lyr::Vector<lyr::Label*>& freeLineLabels() const { return m_free_line_labels; }

private:
    /// The seven sprites, in a fixed order.
    lyr::Vector<lyr::Sprite2D*> sprites() const;
    /// The parent's game; null before it has one.
    Game* game() const;
    /// After the clear of the transition that leaves the screen, the sprites let go and the tree is unloaded; with
    /// restorePopup the completion popup first takes its level look again. Needs the game.
    void releaseAfterClear(bool restorePopup);

    GameplayProcess* m_parent = nullptr;
    /// Set by the key that leaves the screen, cleared when the screen is asked for.
    bool m_left_by_key = false;
    lyr::Vector<unsigned int> m_offered;
    unsigned int m_selected = 0;
    lyr::Sprite2D* m_background = nullptr;
    lyr::Sprite2D* m_overlay = nullptr;
    double m_margin = 0.0;
    lyr::Label* m_title_label = nullptr;
    lyr::Vector<lyr::String> m_title_texts;
    lyr::String m_title_font_name;
    lyr::Label* m_key_hint_label = nullptr;
    lyr::Vector<lyr::String> m_key_hint_texts;
    lyr::String m_key_hint_font_name;
    lyr::Sprite2D* m_selection_underlay = nullptr;
    lyr::Sprite2D* m_selection_overlay = nullptr;
    lyr::animations::OptionList* m_frame_list = nullptr;
    lyr::animations::Instance* m_frame_instance = nullptr;
    lyr::String m_first_frame_name;
    double m_overlay_top_offset = 0.0;
    lyr::Sprite2D* m_artifact_icon = nullptr;
    lyr::Sprite2D* m_left_arrow = nullptr;
    lyr::Sprite2D* m_right_arrow = nullptr;
    lyr::String m_left_arrow_normal;
    lyr::String m_left_arrow_pressed;
    lyr::String m_right_arrow_normal;
    lyr::String m_right_arrow_pressed;
    double m_arrow_gap = 0.0;
    lyr::Label* m_artifact_text_label = nullptr;
    lyr::Vector<lyr::Vector<lyr::Label*>> m_description_lines;
    lyr::Vector<lyr::Label*> m_free_line_labels;
    lyr::String m_description_font_name;
    lyr::Font* m_description_font = nullptr;
    lyr::AColor m_description_color;
    unsigned int m_description_size = 0;
    float m_description_line_spacing = 0.0f;
    double m_text_offset = 0.0;
};

} // namespace game
