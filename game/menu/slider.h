#pragma once

#include "game/menu/item.h"

#include "core/vector.h"

namespace irrklang
{
class ISound;
}

namespace game::menu
{

/// A value from 0 to 1 shown as a bar with a knob, a speaker of four states and a percentage, stepped by 0.05
/// while editing.
class Slider : public Item
{
public:
    void setup() override;
    void init() override;
    /// Places the bar right of the speaker, the knob on the bar and the percentage right of the bar; nothing
    /// unless all four nodes are found.
    void update() override;
    void updateUnderlay() override;
    void keyPressed(const lyr::input::KeyPressEvent& event) override;

    virtual double fetch() = 0;
    virtual void updateValue(double value) = 0;
    virtual void startedEditing() = 0;
    virtual void finishedEditing() = 0;

    /// The names of the bar, the knob, the speaker and the percentage; the gaps; the speaker's four options.
    void initializeLinks(const lyr::String& background, const lyr::String& position, const lyr::String& speaker,
                         const lyr::String& statusLabel, double horizontalSpacing, double labelVerticalOffset,
                         const lyr::Vector<lyr::String>& speakerOptions);
    /// Option 0 at 0 % or less, 1 to 33 % option 1, 34 to 99 % option 2, 100 % and more option 3; an option
    /// past the list leaves the speaker as it is.
    void updateSpeakerStatus(lyr::Sprite2D* speaker, int percent);

    lyr::Sprite2D* barSprite() { return m_background.value(); }
    lyr::Sprite2D* knobSprite() { return m_position.value(); }
    lyr::Sprite2D* speakerSprite() { return m_speaker.value(); }
    lyr::Label* statusLabel() { return m_status_label.value(); }

private:
    lyr::db::TypedLink<lyr::Sprite2D> m_background;
    lyr::db::TypedLink<lyr::Sprite2D> m_position;
    lyr::db::TypedLink<lyr::Sprite2D> m_speaker;
    lyr::db::TypedLink<lyr::Label> m_status_label;
    double m_horizontal_spacing = 0;
    double m_label_vertical_offset = 0;
    lyr::Vector<lyr::String> m_speaker_options;
};

/// The music volume; the playing theme follows it at once.
class MusicVolumeSlider : public Slider
{
public:
    double fetch() override;
    void updateValue(double value) override;
    void startedEditing() override {}
    void finishedEditing() override {}
};

/// The sound volume; while editing a looped sample plays at the new volume.
class SoundVolumeSlider : public Slider
{
public:
    /// Stops and lets go of a preview still playing.
    ~SoundVolumeSlider() override;

    double fetch() override;
    void updateValue(double value) override;
    /// Plays "sounds/misc_menu" looped at the sound volume, kept with a reference; without it nothing changes.
    void startedEditing() override;
    /// Stops the preview and lets go of it.
    void finishedEditing() override;

    ::irrklang::ISound* preview() const { return m_sound; }

private:
    void releasePreview();

    ::irrklang::ISound* m_sound = nullptr;
};

} // namespace game::menu
