/*
 * Builds and owns the faces of a card kind together with their frame animations. Faces and
 * animations are parallel lists: init() and copyFrom() fill both, clear() empties both, and the
 * stage look-ups use one index for either. Each animation is created with one reference, which
 * clear() gives back.
 */
#include "game/cards/cardspriteoptions.h"

#include "animations/animationstexture.h"

#include <utility>

namespace game::cards
{

namespace
{

const lyr::String& noFace()
{
    // Static, because front() and back() return references that must outlive the call.
    static const lyr::String empty;
    return empty;
}

lyr::animations::OptionList* makeAnimation(const lyr::Vector<lyr::String>& frames, double time, bool looped)
{
    auto* animation = new lyr::animations::OptionList();
    animation->setList(frames);
    animation->setTime(time);
    animation->setLooped(looped);
    // This reference is the one released by delRef() in clear().
    animation->addRef();
    return animation;
}

} // namespace

CardSpriteOptions::CardSpriteOptions(const CardSpriteOptions& other)
{
    copyFrom(other);
}

CardSpriteOptions& CardSpriteOptions::operator=(const CardSpriteOptions& other)
{
    if (this != &other) {
        // The old animations must be released first, since copyFrom() appends to the list.
        clear();
        copyFrom(other);
    }
    return *this;
}

CardSpriteOptions::CardSpriteOptions(CardSpriteOptions&& other) noexcept
    : m_faces(std::move(other.m_faces)), m_animations(std::move(other.m_animations))
{
    // Emptying the source ensures that its destructor cannot release the animations taken over
    // here.
    other.m_faces.clear();
    other.m_animations.clear();
}

CardSpriteOptions& CardSpriteOptions::operator=(CardSpriteOptions&& other) noexcept
{
    if (this != &other) {
        // The former animations are released when the source is cleared or destroyed.
        std::swap(m_faces, other.m_faces);
        std::swap(m_animations, other.m_animations);
    }
    return *this;
}

CardSpriteOptions::~CardSpriteOptions()
{
    clear();
}

void CardSpriteOptions::copyFrom(const CardSpriteOptions& other)
{
    m_faces = other.m_faces;
    m_animations.reserve(other.m_animations.size());
    for (const lyr::animations::OptionList* source : other.m_animations) {
        m_animations.push_back(makeAnimation(source->list(), source->time(), source->looped()));
    }
}

void CardSpriteOptions::clear()
{
    m_faces.clear();
    for (lyr::animations::OptionList* animation : m_animations) {
        animation->delRef();
    }
    m_animations.clear();
}

void CardSpriteOptions::init(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists, double time)
{
    clear();
    for (const lyr::Vector<lyr::String>& frames : frameLists) {
        // Empty lists take no index: lists of 2, 0 and 1 frames give two faces.
        if (frames.empty()) {
            continue;
        }
        m_faces.push_back(frames[0]);
        m_animations.push_back(makeAnimation(frames, time, true));
    }
}

void CardSpriteOptions::setTime(double time)
{
    for (lyr::animations::OptionList* animation : m_animations) {
        animation->setTime(time);
    }
}

unsigned int CardSpriteOptions::escapeIndex(unsigned int stage) const
{
    // With 3 faces, stage 4 shows face 1 backed by face 2, and stage 5 shows face 2 backed by face
    // 0.
    return m_faces.empty() ? 0 : stage % static_cast<unsigned int>(m_faces.size());
}

unsigned int CardSpriteOptions::backIndex(unsigned int stage) const
{
    // Needs at least one face, as the remainder by zero is undefined; both callers check first.
    return (escapeIndex(stage) + 1) % static_cast<unsigned int>(m_faces.size());
}

const lyr::String& CardSpriteOptions::front(unsigned int stage) const
{
    return m_faces.empty() ? noFace() : m_faces[escapeIndex(stage)];
}

const lyr::String& CardSpriteOptions::back(unsigned int stage) const
{
    return m_faces.empty() ? noFace() : m_faces[backIndex(stage)];
}

lyr::animations::OptionList* CardSpriteOptions::frontAnimation(unsigned int stage) const
{
    return m_animations.empty() ? nullptr : m_animations[escapeIndex(stage)];
}

lyr::animations::OptionList* CardSpriteOptions::backAnimation(unsigned int stage) const
{
    return m_animations.empty() ? nullptr : m_animations[backIndex(stage)];
}

} // namespace game::cards
