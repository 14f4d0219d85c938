/*
 * Stores the bonus kinds and the tuning they share, draws kinds at random and builds the animated
 * score label. Kinds sit in a vector searched by name, so a single uniform index can pick one and
 * registration order is kept. Labels are built from the stored font, size, offsets, colour and
 * time, so those must be set before the first one is made. The label and its instance are handed
 * to the caller, who tracks and removes them.
 */
#include "game/bonus/bonusglobaloptions.h"

#include "game/bonus/bonusdefinition.h"
#include "game/findindefaulttree.h"
#include "game/randomdraws.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/callback.h"
#include "font/font.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"

namespace game::bonus
{

namespace
{

std::mt19937 seededGenerator()
{
    std::random_device device;
    return std::mt19937(device());
}

} // namespace

BonusGlobalOptions::BonusGlobalOptions() : m_generator(seededGenerator())
{
}

BonusGlobalOptions::~BonusGlobalOptions()
{
    if (m_destruction_animation) {
        m_destruction_animation->delRef();
    }
}

void BonusGlobalOptions::setDestructionAnimation(lyr::animations::Animation* animation)
{
    // The new animation is referenced before the old one is released; otherwise setting the same
    // animation again could destroy it between the two steps.
    if (animation) {
        animation->addRef();
    }
    if (m_destruction_animation) {
        m_destruction_animation->delRef();
    }
    m_destruction_animation = animation;
}

void BonusGlobalOptions::setScoreFontLabelProperties(double time, const lyr::Point2D& startingOffset,
                                                     const lyr::String& font, unsigned int fontSize,
                                                     const lyr::Point2D& endingOffset, const lyr::AColor& color)
{
    m_score_label_time = time;
    m_score_label_start = startingOffset;
    m_score_label_font = font;
    m_score_label_font_size = fontSize;
    m_score_label_end = endingOffset;
    m_score_label_color = color;
}

void BonusGlobalOptions::addDefinition(const lyr::String& name, unsigned int scorePrize, bool useCombo,
                                       const lyr::String& options, lyr::animations::Animation* animation,
                                       const jsglue::CompiledFunction& onDeath)
{
    auto kind = std::make_shared<BonusDefinition>(scorePrize, useCombo, options, animation, onDeath);
    // Replacing in place keeps the kind's index. Live bonuses still share the old definition, so
    // only this table's hold on it ends here.
    for (lyr::Pair<lyr::String, Definition>& entry : m_definitions) {
        if (entry.first == name) {
            entry.second = std::move(kind);
            return;
        }
    }
    m_definitions.push_back(lyr::Pair<lyr::String, Definition>{name, std::move(kind)});
}

BonusGlobalOptions::Definition BonusGlobalOptions::definition(const lyr::String& name) const
{
    for (const lyr::Pair<lyr::String, Definition>& entry : m_definitions) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

BonusGlobalOptions::Definition BonusGlobalOptions::randomDefinition(lyr::String& name)
{
    if (m_definitions.empty()) {
        return nullptr;
    }
    // The index has to stay below the size, which is why an empty table returns earlier.
    const uint32_t index = pickUniform(m_generator, static_cast<uint32_t>(m_definitions.size()));
    name = m_definitions[index].first;
    return m_definitions[index].second;
}

BonusGlobalOptions::Definition BonusGlobalOptions::randomLifeOrBomb(lyr::String& name)
{
    if (m_definitions.empty()) {
        return nullptr;
    }
    // The draw does not look at which kinds exist: 0 picks "bomb" and 1 picks "life". With only
    // "life" registered, about half the calls return null, and the name is written even then.
    name = pickUniform(m_generator, 2) == 0 ? lyr::String("bomb") : lyr::String("life");
    return definition(name);
}

lyr::Vector<lyr::String> BonusGlobalOptions::definitionNames() const
{
    lyr::Vector<lyr::String> names;
    for (const lyr::Pair<lyr::String, Definition>& entry : m_definitions) {
        names.push_back(entry.first);
    }
    return names;
}

BonusGlobalOptions::ScoreLabel BonusGlobalOptions::makeScoreLabel(lyr::Renderer* renderer, lyr::Scene* scene,
                                                                  const lyr::Point2D& point, int value, bool paused)
{
    // Looked up before anything is allocated, so the early return leaves nothing to release.
    lyr::Font* font = findInDefaultTree<lyr::Font>(renderer, m_score_label_font);
    if (!font) {
        return ScoreLabel{nullptr, nullptr};
    }
    const lyr::String text = lyr::String::number(value);
    auto* label = new lyr::Label(font, lyr::Point2D(0, 0), text);
    if (scene) {
        label->setScene(scene);
    }
    label->setSize(m_score_label_font_size);
    label->disableFormatting();
    label->setColor(m_score_label_color);
    // The font's size is shared by every label of it.
    font->setSize(m_score_label_font_size);
    // Measured right after setting the size, since another label may have left the shared font at
    // a different one.
    const lyr::Size2D size = font->size(text, 0);
    const lyr::Point2D half(size.width / 2.0, size.height / 2.0);
    // The offsets place a corner of the text, and adding half its size gives the middle that the
    // movement uses. Point (100, 50), offset (0, 10) and a 40 by 20 text give a start of (120,
    // 70).
    const lyr::Point2D start = point + m_score_label_start + half;
    const lyr::Point2D end = point + m_score_label_end + half;
    const lyr::Rect2D region = label->region();
    // The mean of two opposite corners is the label's present middle, so this shift brings that
    // middle exactly to the start.
    label->moveBy(start - (region[0] + region[2]) * 0.5);
    if (scene) {
        scene->addNode(label);
    }

    auto* fade = new lyr::animations::Color();
    fade->setMinColor(m_score_label_color);
    lyr::AColor transparent = m_score_label_color;
    // Alpha counts as transparency here: 255 is the invisible end of the fade, and the other
    // channels keep the label's colour.
    transparent.setA(255);
    fade->setMaxColor(transparent);
    auto* movement = new lyr::animations::SimpleMovement();
    movement->setStartingPoint(start);
    movement->setEndingPoint(end);
    auto* parallel = new lyr::animations::Parallel();
    parallel->add(fade);
    parallel->add(movement);
    // All three get the same time, so fade and drift finish together with the parallel animation.
    // None loops, so the instance reaches an end and the caller's end callback can run.
    for (lyr::animations::Animation* animation : {static_cast<lyr::animations::Animation*>(fade),
                                                  static_cast<lyr::animations::Animation*>(movement),
                                                  static_cast<lyr::animations::Animation*>(parallel)}) {
        animation->setTime(m_score_label_time);
        animation->setLooped(false);
    }

    auto* instance = new lyr::animations::Instance();
    instance->setAnimation(parallel);
    instance->setObject(label);
    instance->setStartTime(0);
    // It ends faded out where it drifted to, until its caller removes it.
    instance->disableStateRestoringOnFinish();
    // Covers a label made while the game is already paused; the callback is added before the
    // instance joins the running animations.
    if (paused) {
        // An instance pauses only once it has started.
        instance->addCallbackOnStart(
            lyr::animations::makeFunctionCall([instance] { instance->pause(); }));
    }
    if (renderer && renderer->animations()) {
        renderer->animations()->add(instance);
    }
    // No reference is added here for the caller, who must take its own to keep using either
    // pointer.
    return ScoreLabel{label, instance};
}

} // namespace game::bonus
