/*
 * Shows and edits a value between 0 and 1 as a bar, a knob, a speaker picture and a percentage.
 * Slider handles the keys and the layout, while its subclasses read and store the value through
 * fetch and updateValue and may react when editing starts or ends. A stepping key reads the value,
 * stores the stepped one and then redraws from what was stored.
 */
#include "game/menu/slider.h"

#include "game/game.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"

#include "core/geometry2d.h"
#include "input/events.h"
#include "os/irrklang/irrklang.h"
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game::menu
{

namespace
{

const double Step = 0.05;

// Takes the smallest x of all four corners, so their order does not matter.
double leftOf(const lyr::Rect2D& area)
{
    return std::min({area[0].x(), area[1].x(), area[2].x(), area[3].x()});
}

double rightOf(const lyr::Rect2D& area)
{
    return std::max({area[0].x(), area[1].x(), area[2].x(), area[3].x()});
}

} // namespace

void Slider::initializeLinks(const lyr::String& background, const lyr::String& position, const lyr::String& speaker,
                             const lyr::String& statusLabel, double horizontalSpacing, double labelVerticalOffset,
                             const lyr::Vector<lyr::String>& speakerOptions)
{
    m_background.setName(background);
    m_position.setName(position);
    m_speaker.setName(speaker);
    m_status_label.setName(statusLabel);
    m_horizontal_spacing = horizontalSpacing;
    m_label_vertical_offset = labelVerticalOffset;
    m_speaker_options = speakerOptions;
}

void Slider::setup()
{
    Item::setup();
    linkToNodes(m_background, *this);
    linkToNodes(m_position, *this);
    linkToNodes(m_speaker, *this);
    linkToNodes(m_status_label, *this);
}

void Slider::init()
{
    update();
}

void Slider::updateSpeakerStatus(lyr::Sprite2D* speaker, int percent)
{
    size_t index = 3;
    if (percent <= 0) {
        index = 0;
    } else if (percent <= 33) {
        index = 1;
    } else if (percent <= 99) {
        index = 2;
    }
    if (speaker && index < m_speaker_options.size()) {
        speaker->set(m_speaker_options[index]);
    }
}

void Slider::update()
{
    lyr::Sprite2D* bar = m_background.value();
    lyr::Sprite2D* knob = m_position.value();
    lyr::Sprite2D* speaker = m_speaker.value();
    lyr::Label* status = m_status_label.value();
    if (!bar || !knob || !speaker || !status) {
        return;
    }
    const double value = fetch();
    // Rounded, not cut off: 0.29 * 100 comes out just below 29 in binary and would otherwise show
    // as 28%.
    const int percent = static_cast<int>(std::lround(value * 100.0));
    status->setString(lyr::String(std::to_string(percent) + "%"));
    // Done before the speaker is measured, so the layout below uses the area it has with its new
    // options.
    updateSpeakerStatus(speaker, percent);
    const double y = speaker->middle().y();
    const lyr::Rect2D barArea = bar->area();
    const double width = rightOf(barArea) - leftOf(barArea);
    const lyr::Rect2D speakerArea = speaker->area();
    // The target is the bar's middle, hence the half width: a speaker ending at 40, a spacing of
    // 10 and a bar 200 wide give a middle of 150, with the bar from 50 to 250.
    bar->moveTo(lyr::Point2D(speakerArea[2].x() + m_horizontal_spacing + width / 2, y));
    // Only the knob is held to the bar; the percentage shows the value as fetched.
    const double clamped = std::clamp(value, 0.0, 1.0);
    // Read again because the bar has just moved. On a bar from 50 to 250 a value of 0.25 puts the
    // knob at 100.
    const lyr::Rect2D placed = bar->area();
    knob->moveTo(lyr::Point2D(placed[0].x() + width * clamped, y));
    status->setPoint(placed[2].x() + m_horizontal_spacing, speakerArea[2].y() + m_label_vertical_offset);
}

void Slider::updateUnderlay()
{
    fitUnderlayToLabel();
    update();
}

void Slider::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    const ValueKey key = readValueKey(game, event.key(), m_editing);
    // A toggle key only starts or ends editing: readValueKey leaves step false for it, so the
    // value is not touched.
    if (key.started) {
        startedEditing();
    } else if (key.finished) {
        finishedEditing();
    }
    if (!key.step) {
        return;
    }
    const double before = fetch();
    // Adding 0.05 again and again gathers rounding errors, so a value within 1e-6 of an end counts
    // as that end. Without this 0.9999999999 would still rise to about 1.05.
    const bool canFall = before > 0 && !lyr::is_fuzzy_equal(before, 0.0, 1e-6);
    const bool canRise = before < 1 && !lyr::is_fuzzy_equal(before, 1.0, 1e-6);
    updateValue(steppedValue(key, before, canFall ? before - Step : before, canRise ? before + Step : before));
    update();
}

double MusicVolumeSlider::fetch()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    return game ? game->config().m_music_volume : 0.0;
}

void MusicVolumeSlider::updateValue(double value)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    if (!game) {
        return;
    }
    game->config().m_music_volume = value;
    game->setThemeVolume(value);
}

SoundVolumeSlider::~SoundVolumeSlider()
{
    releasePreview();
}

double SoundVolumeSlider::fetch()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    return game ? game->config().m_sound_volume : 0.0;
}

void SoundVolumeSlider::updateValue(double value)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    if (!game) {
        return;
    }
    game->config().m_sound_volume = value;
    if (m_sound) {
        m_sound->setVolume(static_cast<float>(value));
    }
}

void SoundVolumeSlider::startedEditing()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    lyr::irrklang::Sound* source = game ? game->findSoundSource("sounds/misc_menu") : nullptr;
    if (!source) {
        return;
    }
    ::irrklang::ISound* sound = source->play2D(game->config().m_sound_volume, true);
    if (!sound) {
        return;
    }
    // Only after the new sound exists: a failed start keeps the old preview, and a successful one
    // has to give back the old reference before m_sound is overwritten.
    releasePreview();
    // The resource gives its instances back when it goes: the preview is kept with a reference of its own.
    sound->grab();
    m_sound = sound;
}

void SoundVolumeSlider::finishedEditing()
{
    releasePreview();
}

void SoundVolumeSlider::releasePreview()
{
    // Clearing the pointer makes a second call do nothing, so the destructor may run after
    // finishedEditing. The stop comes first because the sound may be gone once the reference is
    // dropped.
    if (m_sound) {
        m_sound->stop();
        m_sound->drop();
        m_sound = nullptr;
    }
}

} // namespace game::menu
