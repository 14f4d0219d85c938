/*
 * Builds and drives one speech box out of eleven scene nodes and four animation instances, from
 * opening through typed phrases to closing. The setters fill in looks and offsets first; moveTo
 * then lays the nodes out around the band and works out the phrase width, so it has to run after
 * them and before a phrase is played. Opening, closing and typing share one pattern: clear the
 * instance, attach callbacks that check the box still exists, and hand it to the renderer's
 * animations.
 */
#include "widgets/commondialoguestate.h"

#include "widgets/hudlookparts.h"
#include "widgets/renderchild.h"

#include "game/game.h"
#include "game/gamehelpers.h"
#include "game/natives/treelookup.h"
#include "sfx/spanningsprite.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsfont.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "animations/callback.h"
#include "core/refcountable.h"
#include "font/font.h"
#include "os/irrklang/irrklang.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace widgets
{

namespace
{

// The reference added here belongs to the caller. The state's destructor gives back one for each
// object made this way, so a new member made here must also be listed there.
template <typename T>
T* made()
{
    auto* object = new T();
    object->addRef();
    return object;
}

lyr::animations::Instance* madeInstance(lyr::animations::Animation* animation, lyr::db::Object* object)
{
    auto* instance = made<lyr::animations::Instance>();
    instance->setAnimation(animation);
    instance->setObject(object);
    return instance;
}

lyr::Label* madeLabel()
{
    lyr::Label* label = made<lyr::Label>();
    label->setHasFormatting(false);
    return label;
}

void addTo(lyr::Renderer* renderer, lyr::animations::Instance* instance)
{
    if (renderer && renderer->animations()) {
        renderer->animations()->add(instance);
    }
}

void removeFrom(lyr::Renderer* renderer, lyr::animations::Instance* instance)
{
    if (renderer && renderer->animations()) {
        renderer->animations()->remove(instance);
    }
}

/// The text with a line feed in place of each space after which the next word would pass the width, measured in
/// the font at the size; a word wider than the whole width is broken inside. The text's own line feeds stay.
lyr::String wrappedToWidth(lyr::Font* font, unsigned int size, const lyr::String& text, double width)
{
    // Written so that a NaN width is refused along with zero and negative ones. The width is 0
    // until moveTo has run, and then the text comes back unbroken.
    if (!font || !(width > 0.0)) {
        return text;
    }
    lyr::Font::ScopedState state(font, size, 1.0f);
    auto fits = [&](const std::string& line) { return font->size(lyr::String(line), 0).width <= width; };
    std::string wrapped;
    std::string line;
    auto feed = [&] {
        wrapped += line;
        wrapped += '\n';
        line.clear();
    };
    // Words are taken one at a time; a word that alone passes the width is cut into the longest pieces that fit.
    auto addWord = [&](std::string word, bool first) {
        // With room for five characters, "aa bb cc" joins aa and bb, then feeds before cc. A
        // double space produces an empty word, which still adds its space if that fits, so spacing
        // inside a line is kept.
        if (!first) {
            if (fits(line + ' ' + word)) {
                line += ' ';
                line += word;
                return;
            }
            feed();
        }
        // A cut starts at one character, so each round shortens the word even when a single
        // character is too wide. With room for three, "abcdefg" gives the finished lines "abc" and
        // "def" and leaves "g" in the open line, where the next word can still join it.
        while (!fits(word)) {
            size_t cut = 1;
            while (cut < word.size() && fits(word.substr(0, cut + 1))) {
                ++cut;
            }
            line = word.substr(0, cut);
            feed();
            word.erase(0, cut);
        }
        line = word;
    };
    size_t start = 0;
    bool firstOfLine = true;
    // Runs one step past the end and treats that position as a line feed, so the last word and
    // line are flushed by the same code as the rest.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c != ' ' && c != '\n') {
            continue;
        }
        addWord(text.substr(start, i - start), firstOfLine);
        firstOfLine = false;
        start = i + 1;
        if (c == '\n') {
            wrapped += line;
            if (i < text.size()) {
                wrapped += '\n';
            }
            line.clear();
            firstOfLine = true;
        }
    }
    return lyr::String(wrapped);
}

} // namespace

// The instances need finished animations and nodes, so they start null and are made in the body.
// m_alive owns only a pointer to this, not the state itself.
CommonDialogueState::CommonDialogueState()
    : m_openingFade(made<lyr::animations::Color>()), m_closingFade(made<lyr::animations::Color>()),
      m_openingFrames(made<lyr::animations::OptionList>()), m_closingFrames(made<lyr::animations::OptionList>()),
      m_openingAnimation(made<lyr::animations::Parallel>()), m_closingAnimation(made<lyr::animations::Parallel>()),
      m_openingInstance(nullptr), m_closingInstance(nullptr), m_underlay(made<sfx::SpanningSprite>()),
      m_portraitBackground(made<lyr::Sprite2D>()), m_portrait(made<lyr::Sprite2D>()), m_nameLabel(madeLabel()),
      m_phraseLabel(madeLabel()), m_typing(made<lyr::animations::Typing>()), m_typingInstance(nullptr),
      m_upperLeftDecoration(made<lyr::Sprite2D>()), m_lowerLeftDecoration(made<lyr::Sprite2D>()),
      m_upperRightDecoration(made<lyr::Sprite2D>()), m_lowerRightDecoration(made<lyr::Sprite2D>()),
      m_cursor(made<lyr::Sprite2D>()), m_blinking(made<lyr::animations::Blinking>()), m_blinkingInstance(nullptr),
      m_portraitFrame(made<lyr::Sprite2D>()), m_alive(std::make_shared<CommonDialogueState*>(this))
{
    // The fourth component works as transparency: opening runs from 255, unseen, to 0, fully
    // shown, and closing runs back.
    m_openingFade->setMinColor(lyr::AColor(255, 255, 255, 255));
    m_openingFade->setMaxColor(lyr::AColor(255, 255, 255, 0));
    m_openingFade->setLooped(false);
    m_closingFade->setMinColor(lyr::AColor(255, 255, 255, 0));
    m_closingFade->setMaxColor(lyr::AColor(255, 255, 255, 255));
    m_closingFade->setLooped(false);
    m_openingFrames->setLooped(false);
    m_closingFrames->setLooped(false);
    m_openingAnimation->add(m_openingFade);
    m_openingAnimation->add(m_openingFrames);
    m_openingAnimation->setLooped(false);
    m_closingAnimation->add(m_closingFade);
    m_closingAnimation->add(m_closingFrames);
    m_closingAnimation->setLooped(false);
    // Both directions act on the underlay alone; ornaments, portrait and texts are shown or hidden
    // through toggleDisplayDecorations instead.
    m_openingInstance = madeInstance(m_openingAnimation, m_underlay);
    m_closingInstance = madeInstance(m_closingAnimation, m_underlay);
    m_typing->setLooped(false);
    m_typingInstance = madeInstance(m_typing, m_phraseLabel);
    m_blinking->setLooped(true);
    m_blinkingInstance = madeInstance(m_blinking, m_cursor);
}

CommonDialogueState::~CommonDialogueState()
{
    // Expired first, so that a callback fired during the rest of the teardown finds no state and
    // returns.
    m_alive.reset();
    stopTypingSound();
    lyr::RefCountable* owned[] = {m_openingFade,         m_closingFade,          m_openingFrames,
                                  m_closingFrames,       m_openingAnimation,     m_closingAnimation,
                                  m_openingInstance,     m_closingInstance,      m_underlay,
                                  m_portraitBackground,  m_portrait,             m_nameLabel,
                                  m_phraseLabel,         m_typing,               m_typingInstance,
                                  m_upperLeftDecoration, m_lowerLeftDecoration,  m_upperRightDecoration,
                                  m_lowerRightDecoration, m_cursor,              m_blinking,
                                  m_blinkingInstance,    m_portraitFrame};
    for (auto it = std::rbegin(owned); it != std::rend(owned); ++it) {
        lyr::RefCountable::delRefInstance(*it);
    }
}

// The index order must match the names array in setDecorationProperties, which pairs option i with
// corner i. An index outside 0 to 3 gives null.
lyr::Sprite2D* CommonDialogueState::decoration(int corner) const
{
    lyr::Sprite2D* corners[] = {m_upperLeftDecoration, m_upperRightDecoration, m_lowerLeftDecoration,
                                m_lowerRightDecoration};
    return corner >= 0 && corner < 4 ? corners[corner] : nullptr;
}

// Visits hidden nodes too, so a node that render skips still has the right scene when it is next
// shown. A new node belongs here, in render and in the destructor's list.
template <typename F>
void CommonDialogueState::forEachNode(F function) const
{
    lyr::SceneNode* nodes[] = {m_underlay,           m_upperLeftDecoration, m_upperRightDecoration,
                               m_lowerLeftDecoration, m_lowerRightDecoration, m_portraitBackground,
                               m_portrait,            m_portraitFrame,        m_nameLabel,
                               m_phraseLabel,         m_cursor};
    for (lyr::SceneNode* node : nodes) {
        function(node);
    }
}

// Closing replays the opening frames backwards: a, b, c becomes c, b, a. Though const, the method
// changes the animations and the underlay that the members point to.
void CommonDialogueState::setOpeningAndClosingAnimationProperties(const lyr::Vector<lyr::String>& options,
                                                                  double time) const
{
    m_openingFrames->setList(options);
    lyr::Vector<lyr::String> reversed(options.rbegin(), options.rend());
    m_closingFrames->setList(reversed);
    for (lyr::animations::Animation* animation :
         std::initializer_list<lyr::animations::Animation*>{m_openingFrames, m_closingFrames, m_openingFade,
                                                            m_closingFade, m_openingAnimation, m_closingAnimation}) {
        animation->setTime(time);
    }
    m_underlay->setHorizontalLayout(sfx::SpanningSprite::HL_Center);
    m_underlay->setVerticalLayout(sfx::SpanningSprite::VL_Middle);
}

// The rectangle gives only the height: one 100 high on a 1280 wide screen makes a band of 1280 by
// 100 at the origin. moveTo later shifts this area without resizing it.
void CommonDialogueState::setUnderlayOptions(lyr::Renderer* renderer, const lyr::String& options) const
{
    const lyr::Sprite2D::Options* found = findHUDLookOptions(renderer, options);
    if (!found) {
        return;
    }
    const double h = found->Rectangle.height();
    const double W = ScreenResolution::actualResolution().first;
    m_underlay->init(renderer, options, lyr::Rect2D(0, 0, W, h));
}

// All four corners are looked up and their textures checked before anything is written, so a
// failure at the last one leaves the old ornaments and offset whole.
void CommonDialogueState::setDecorationProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                                  const lyr::String& upperLeft, const lyr::String& upperRight,
                                                  const lyr::String& lowerLeft, const lyr::String& lowerRight)
{
    const lyr::String* names[] = {&upperLeft, &upperRight, &lowerLeft, &lowerRight};
    const lyr::Sprite2D::Options* options[4] = {};
    for (int i = 0; i < 4; ++i) {
        options[i] = findHUDLookOptions(renderer, *names[i]);
        if (!options[i]) {
            return;
        }
    }
    for (const lyr::Sprite2D::Options* found : options) {
        if (!hasHUDLookTexture(renderer, *found)) {
            return;
        }
    }
    m_decorationOffset = offset;
    for (int i = 0; i < 4; ++i) {
        applyHUDLookOptions(decoration(i), *options[i]);
    }
}

// The "white" picture fills both background and portrait until setState gives the portrait its
// own. setState changes the texture and not the area, so the size set here holds for later
// portraits too.
void CommonDialogueState::setPortraitProperties(lyr::Renderer* renderer, const lyr::Size2D& size, double padding,
                                                const lyr::AColor& color, const lyr::String& frame)
{
    const lyr::Sprite2D::Options* white = findHUDLookOptions(renderer, "white");
    const lyr::Sprite2D::Options* frameOptions = findHUDLookOptions(renderer, frame);
    if (!white || !frameOptions || !hasHUDLookTexture(renderer, *white) ||
        !hasHUDLookTexture(renderer, *frameOptions)) {
        return;
    }
    m_portraitSize = size;
    m_portraitBackground->setColor(color);
    m_portrait->setColor(lyr::AColor(255, 255, 255, 0));
    for (lyr::Sprite2D* sprite : {m_portraitBackground, m_portrait}) {
        sprite->setTexureName(white->Texture);
        sprite->setTextureCoordinates(white->TextureRectangle);
        sprite->setArea(lyr::Rect2D(0, 0, size.width, size.height));
    }
    applyHUDLookOptions(m_portraitFrame, *frameOptions);
    m_portraitPadding = padding;
}

// Nothing changes unless both fonts are found. The name size also sets the gap down to the phrase
// in moveTo, so a change needs a new layout.
void CommonDialogueState::setFontProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                            const lyr::AColor& nameColor, const lyr::AColor& phraseColor,
                                            const lyr::String& nameFont, const lyr::String& phraseFont,
                                            unsigned int nameSize, unsigned int phraseSize)
{
    lyr::Font* name = game::natives::findResource<lyr::Font>(renderer, nameFont);
    lyr::Font* phrase = game::natives::findResource<lyr::Font>(renderer, phraseFont);
    if (!name || !phrase) {
        return;
    }
    m_textOffset = offset;
    m_nameLabel->setFont(name);
    m_nameLabel->setColor(nameColor);
    m_nameLabel->setSize(nameSize);
    m_phraseColor = phraseColor;
    m_phraseLabel->setFont(phrase);
    m_phraseLabel->setColor(phraseColor);
    m_phraseLabel->setSize(phraseSize);
    m_phraseLabel->setLineSpacingRatio(1.2f);
}

void CommonDialogueState::setTriangleProperties(lyr::Renderer* renderer, const lyr::Point2D& offset,
                                                const lyr::String& options, unsigned int frequency, double time)
{
    const lyr::Sprite2D::Options* found = findHUDLookPicture(renderer, options);
    if (!found) {
        return;
    }
    m_cursorOffset = offset;
    applyHUDLookOptions(m_cursor, *found);
    m_blinking->setTime(time);
    m_blinking->setFrequency(frequency);
}

// Readies both band instances to run again without an earlier dialogue's callbacks. The typing
// instance is left alone, since playPhraseAnimation clears it before each phrase.
void CommonDialogueState::reset()
{
    for (lyr::animations::Instance* instance : {m_openingInstance, m_closingInstance}) {
        instance->clearFinished();
        instance->clearCallbacks();
    }
}

// Order matters: the band comes first and the frame follows the portrait it surrounds. Switching
// decorations off leaves only the band, hiding portrait, texts and cursor as well as the
// ornaments.
void CommonDialogueState::render()
{
    lyr::Scene* scene = m_underlay->scene();
    renderChild(scene, m_underlay);
    if (!m_displayDecorations) {
        return;
    }
    renderChild(scene, m_portraitBackground);
    renderChild(scene, m_portrait);
    renderChild(scene, m_portraitFrame);
    renderChild(scene, m_nameLabel);
    // setState hides this label and the start of typing shows it again, so the whole text isn't
    // seen before typing begins.
    if (m_phraseLabel->visible()) {
        renderChild(scene, m_phraseLabel);
    }
    if (m_renderCommonDecorations) {
        for (int i = 0; i < 4; ++i) {
            renderChild(scene, decoration(i));
        }
    }
    if (m_cursor->active() && m_cursor->visible()) {
        renderChild(scene, m_cursor);
    }
}

void CommonDialogueState::rendererChanged()
{
    forEachNode([](lyr::SceneNode* node) { node->rendererChanged(); });
}

void CommonDialogueState::setScene(lyr::Scene* scene)
{
    forEachNode([scene](lyr::SceneNode* node) { node->setScene(scene); });
}

void CommonDialogueState::onAddedToScene()
{
    forEachNode([](lyr::SceneNode* node) { node->onAddedToScene(); });
}

void CommonDialogueState::onRemovedFromScene()
{
    forEachNode([](lyr::SceneNode* node) { node->onRemovedFromScene(); });
}

// Puts the band's middle at P and places the rest from there. Corners run 0 lower left, 1 lower
// right, 2 upper right, 3 upper left, with y growing upwards. A 1280 by 100 band at the origin has
// its middle at (640, 50), so P = (640, 150) shifts it by (0, 100).
void CommonDialogueState::moveTo(const lyr::Point2D& P)
{
    lyr::Rect2D R = m_underlay->area();
    const lyr::Point2D middle((R[0].x() + R[2].x()) / 2.0, (R[0].y() + R[2].y()) / 2.0);
    lyr::moveBy(lyr::Point2D(P.x() - middle.x(), P.y() - middle.y()), R);
    m_underlay->setArea(R);

    // The offset points inwards from each corner, hence the changing signs. For a band from (0,
    // 100) to (1280, 200) and an offset of (10, 5), the upper left ornament goes to (10, 195) and
    // the lower right one to (1270, 105).
    const lyr::Point2D& D = m_decorationOffset;
    m_upperLeftDecoration->moveTo(lyr::Point2D(R[3].x() + D.x(), R[3].y() - D.y()));
    m_upperRightDecoration->moveTo(lyr::Point2D(R[2].x() - D.x(), R[2].y() - D.y()));
    m_lowerLeftDecoration->moveTo(lyr::Point2D(R[0].x() + D.x(), R[0].y() + D.y()));
    m_lowerRightDecoration->moveTo(lyr::Point2D(R[1].x() - D.x(), R[1].y() + D.y()));

    // The block is measured from x = 0, not from the band's left edge, and takes only its height
    // from P. Padding 20 and width 80 put the centre at 60, leaving 20 free on the left.
    const double w = m_portraitBackground->area().width();
    const lyr::Point2D block(m_portraitPadding + w / 2.0, P.y());
    for (lyr::Sprite2D* sprite : {m_portraitBackground, m_portrait, m_portraitFrame}) {
        sprite->moveTo(block);
    }

    const lyr::Rect2D A = m_portrait->area();
    const double X = A[2].x() + m_textOffset.x();
    const double Y = A[2].y() - m_textOffset.y();
    m_nameLabel->setPoint(lyr::Point2D(X, Y));

    const double W = ScreenResolution::actualResolution().first;
    // The phrase sits 2.5 name sizes below the name, rounded down: size 15 gives 37.5, so 37.
    const double Y2 = Y - std::floor(static_cast<float>(m_nameLabel->size()) * 2.5f);
    m_phraseLabel->setArea(lyr::Rect2D(lyr::Point2D(X, Y2), lyr::Point2D(W - X, Y2), lyr::Point2D(W - X, Y2),
                                       lyr::Point2D(X, Y2)));
    m_phraseLabel->setBreakText(lyr::Label::BreakAtSpaces);
    // Phrases are broken into lines by their measured width when they are typed, not by a count of characters.
    m_phraseLabel->setMaximalLineWidth(0);
    // The left margin X is repeated on the right: with a screen width of 1280 and X at 120, lines
    // may fill 1040. playPhraseAnimation wraps by this value.
    m_phraseWidth = W - 2.0 * X;
    m_phraseLabel->setString("");

    m_cursor->setActive(false);
    const lyr::Point2D& K = m_cursorOffset;
    m_cursor->moveTo(lyr::Point2D(R[1].x() - K.x(), R[1].y() + K.y()));
}

// The same instance serves one dialogue after another, so the callbacks and finished mark of its
// last run are cleared before it is queued; otherwise old callbacks would stay beside the new
// ones.
void CommonDialogueState::playBandAnimation(lyr::Renderer* renderer, lyr::animations::Instance* instance,
                                            const Callback& onStart, const Callback& onEnd)
{
    m_cursor->setActive(false);
    removeFrom(renderer, m_blinkingInstance);
    instance->clearCallbacks();
    instance->clearFinished();
    std::weak_ptr<CommonDialogueState*> alive = m_alive;
    instance->addCallbackOnStart(new lyr::animations::FunctionCall([alive, onStart] {
        if (!alive.expired() && onStart) {
            onStart();
        }
    }));
    instance->addCallbackOnEnd(new lyr::animations::FunctionCall([alive, onEnd] {
        if (!alive.expired() && onEnd) {
            onEnd();
        }
    }));
    addTo(renderer, instance);
}

void CommonDialogueState::playOpeningAnimation(lyr::Renderer* renderer, const Callback& onStart,
                                               const Callback& onEnd)
{
    // No portrait of an earlier dialogue shows through the opening.
    m_portrait->setColor(m_portraitBackground->color());
    m_portrait->setTexureName(m_portraitBackground->textureName());
    m_portrait->setTextureCoordinates(m_portraitBackground->textureCoordinates());
    playBandAnimation(renderer, m_openingInstance, onStart, onEnd);
}

void CommonDialogueState::playClosingAnimation(lyr::Renderer* renderer, const Callback& onStart,
                                               const Callback& onEnd)
{
    playBandAnimation(renderer, m_closingInstance, onStart, onEnd);
}

// An unknown portrait ends the method before the name changes, so the former picture, name and
// phrase all stay. Otherwise the white colour replaces the one playOpeningAnimation copied from
// the background.
void CommonDialogueState::setState(lyr::Renderer* renderer, const lyr::String& portrait, const lyr::String& name)
{
    const lyr::Sprite2D::Options* found = findHUDLookPicture(renderer, portrait);
    if (!found) {
        return;
    }
    m_portrait->setColor(lyr::AColor(255, 255, 255, 0));
    m_portrait->setTexureName(found->Texture);
    m_portrait->setTextureCoordinates(found->TextureRectangle);
    m_nameLabel->setString(name);
    m_phraseLabel->setString("");
    m_phraseLabel->setVisible(false);
}

// The callbacks hold renderer and game as plain pointers, so both must stay valid until the typing
// ends; the weak pointer covers only the state.
void CommonDialogueState::playPhraseAnimation(lyr::Renderer* renderer, Game* game, const lyr::String& text,
                                              double duration, const lyr::String& viewHint)
{
    m_phrasePlaying = true;
    m_phraseCancelled = false;
    m_typingInstance->clearCallbacks();
    m_typingInstance->clearFinished();
    std::weak_ptr<CommonDialogueState*> alive = m_alive;
    m_typingInstance->addCallbackOnStart(new lyr::animations::FunctionCall([alive, game] {
        const std::shared_ptr<CommonDialogueState*> self = alive.lock();
        if (!self) {
            return;
        }
        CommonDialogueState* state = *self;
        state->m_phraseLabel->setVisible(true);
        // A sound still held from an earlier phrase is released before its pointer is overwritten.
        // Without a game the phrase is typed in silence.
        state->stopTypingSound();
        state->m_typingSound = game ? game->playSound("sounds/typing", true, false) : nullptr;
        // Held until stopped: the sound resource may go first (its tree released at the game's end).
        if (state->m_typingSound) {
            state->m_typingSound->grab();
        }
    }));
    m_typingInstance->addCallbackOnEnd(new lyr::animations::FunctionCall([alive, renderer] {
        const std::shared_ptr<CommonDialogueState*> self = alive.lock();
        if (!self) {
            return;
        }
        CommonDialogueState* state = *self;
        state->m_phrasePlaying = false;
        state->stopTypingSound();
        if (!state->m_phraseCancelled) {
            state->m_cursor->setActive(true);
            state->m_cursor->setVisible(true);
            addTo(renderer, state->m_blinkingInstance);
        }
    }));
    m_typing->setTime(duration);
    // Hints are matched exactly, and any other one falls back to the configured colour, so a red
    // phrase doesn't colour the next.
    if (viewHint == "yellow") {
        m_phraseLabel->setColor(lyr::AColor(255, 255, 0, 0));
    } else if (viewHint == "red") {
        m_phraseLabel->setColor(lyr::AColor(255, 0, 0, 0));
    } else {
        m_phraseLabel->setColor(m_phraseColor);
    }
    m_phraseLabel->setString(
        wrappedToWidth(m_phraseLabel->font(), m_phraseLabel->size(), text, m_phraseWidth));
    addTo(renderer, m_typingInstance);
}

// Also serves after a phrase has finished, when only sound, cursor and blinking are left to stop.
// The cursor is switched off after the typing instance is cancelled, because an end callback run
// by that call would still find m_phraseCancelled false and turn the cursor on. Once set, the flag
// holds back a callback that comes later.
void CommonDialogueState::cancelPhraseAnimation(lyr::Renderer* renderer)
{
    if (m_phrasePlaying) {
        removeFrom(renderer, m_typingInstance);
        if (renderer && renderer->animations()) {
            m_typingInstance->cancel(renderer->animations());
        }
        m_phrasePlaying = false;
    }
    stopTypingSound();
    m_cursor->setActive(false);
    removeFrom(renderer, m_blinkingInstance);
    m_phraseCancelled = true;
}

// drop gives back the reference taken by grab when the sound started. Clearing the pointer lets
// the end callback, a cancel and the destructor each call this without releasing twice.
void CommonDialogueState::stopTypingSound()
{
    if (m_typingSound) {
        m_typingSound->stop();
        m_typingSound->drop();
        m_typingSound = nullptr;
    }
}

} // namespace widgets
