/*
 * Plays a three-part text screen as a chain: title, then text, then signature. start lays the
 * labels out and hides them, and init sets the chain going. Each animation's start callback shows
 * its label and advances m_state, and its end callback starts the next animation. A key press cuts
 * the current part short and moves to the next, and once the state is 4 it leaves the screen. A
 * part without an animation shows its label directly and passes control on, so the chain still
 * reaches its end.
 */
#include "game/story/disclaimerscreen.h"

#include "game/gamehelpers.h"
#include "game/storyscreen.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "db/dbdatabase.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::story
{

namespace
{

const char* const DatabaseName = "disclaimer";
/// The title's and the signature's distance from the window's edges, as a share of its height.
const double EdgeMargin = 0.03;

void bind(lyr::db::Link& link, lyr::db::Database* database, const char* table, const char* name)
{
    link.setDatabase(database);
    link.setTableName(table);
    // Setting the name forgets the object found before.
    link.setName(name);
}

lyr::Vector<lyr::String> convertSecond(lyr::Vector<lyr::String> texts)
{
    // Index 1 is the Russian text. A list of fewer than two texts passes through unchanged.
    if (texts.size() > 1) {
        texts[1] = utf8_to_cp1251(texts[1]);
    }
    return texts;
}

void show(lyr::Label* label)
{
    if (label) {
        label->setVisible(true);
    }
}

} // namespace

lyr::Pair<lyr::String, lyr::String> DisclaimerScreen::filenameAndName()
{
    return {"../screens/disclaimer.json", DatabaseName};
}

void DisclaimerScreen::setHeaderTexts(const lyr::Vector<lyr::String>& texts)
{
    m_header_texts = convertSecond(texts);
}

void DisclaimerScreen::setSignTexts(const lyr::Vector<lyr::String>& texts)
{
    m_sign_texts = convertSecond(texts);
}

void DisclaimerScreen::initializeLinks()
{
    lyr::Renderer* r = renderer();
    // Without a renderer the links are bound to a null database, so the code using them tests each
    // value for null.
    lyr::db::Database* database = r ? r->database(DatabaseName) : nullptr;
    bind(m_title_label, database, "scenenodes", "DisclaimerTitle");
    bind(m_text_label, database, "scenenodes", "DisclaimerText");
    bind(m_sign_label, database, "scenenodes", "DisclaimerAnonymous");
    bind(m_title_animation, database, "animationinstances", "AnimateDisclaimer");
    bind(m_text_animation, database, "animationinstances", "AnimateText");
    bind(m_sign_animation, database, "animationinstances", "AnimateAnonymous");

    using Call = lyr::animations::MethodCall0<DisclaimerScreen, void (DisclaimerScreen::*)()>;
    // These callbacks are the links of the chain: start shows the part's own label, end hands over
    // to the next part. The last end only marks the chain as finished.
    if (lyr::animations::Instance* title = m_title_animation.value()) {
        title->addCallbackOnStart(new Call(this, &DisclaimerScreen::showTitleLabel));
        title->addCallbackOnEnd(new Call(this, &DisclaimerScreen::startPlayingTextAnimation));
    }
    if (lyr::animations::Instance* text = m_text_animation.value()) {
        text->addCallbackOnStart(new Call(this, &DisclaimerScreen::showTextLabel));
        text->addCallbackOnEnd(new Call(this, &DisclaimerScreen::startPlayingAnonymousAnimation));
    }
    if (lyr::animations::Instance* sign = m_sign_animation.value()) {
        sign->addCallbackOnStart(new Call(this, &DisclaimerScreen::showAnonymousLabel));
        sign->addCallbackOnEnd(new Call(this, &DisclaimerScreen::finishPlaying));
    }
}

const lyr::String& DisclaimerScreen::inLanguage(const lyr::Vector<lyr::String>& texts) const
{
    // Static, because the function returns a reference that must stay valid after the call.
    static const lyr::String empty;
    const unsigned int language = currentLanguage();
    return language < texts.size() ? texts[language] : empty;
}

void DisclaimerScreen::start()
{
    lyr::Renderer* r = renderer();
    // A renderer is only found through a story screen, so past this test storyScreen() is not
    // null.
    if (!r) {
        return;
    }
    storyScreen()->insertMainMenuBackground();
    const double W = r->settings()->width();
    const double H = r->settings()->height();
    // Rounded down to whole units: a height of 720 gives 21.6, so 21.
    const double margin = std::floor(H * EdgeMargin);

    if (lyr::db::Database* database = r->database(DatabaseName)) {
        for (lyr::db::Object* object : database->queryByName("Background2")) {
            if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(object)) {
                sprite->setArea(lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(W, 0), lyr::Point2D(W, H),
                                            lyr::Point2D(0, H)));
                break;
            }
        }
    }

    // Without a title the whole height is free for the text.
    double titleBottom = H;
    if (lyr::Label* title = m_title_label.value()) {
        // The text goes in before the area is read, since the label's width and height depend on
        // it. The same order holds for the other two labels.
        title->setString(inLanguage(m_header_texts));
        const lyr::Rect2D area = title->area();
        // A title wider than the window would get a negative x, so it starts at the left edge
        // instead.
        const double x = std::max(0.0, std::floor(W / 2 - area.width() / 2));
        // y grows upwards and the point is the label's upper left corner. With a height of 720, a
        // margin of 21 and a title 40 high, the title's top is at 699 and its bottom at 659.
        title->setPoint(x, H - margin);
        titleBottom = H - margin - area.height();
    }
    if (lyr::Label* sign = m_sign_label.value()) {
        sign->setString(inLanguage(m_sign_texts));
        const lyr::Rect2D area = sign->area();
        // The top is placed one label height above the margin, which leaves the margin free below:
        // a signature 30 high with a margin of 21 gets y 51.
        sign->setPoint(std::floor(W - area.width() - margin), std::floor(area.height() + margin));
    }
    if (lyr::Label* text = m_text_label.value()) {
        const double defaultHeight = ScreenResolution::defaultResolution().second;
        const double actualHeight = ScreenResolution::actualResolution().second;
        const double ratio = defaultHeight > 0 ? actualHeight / defaultHeight : 1.0;
        // The font follows only half of the change in height. From a default of 720 to an actual
        // 1080 the ratio is 1.5 and k is 1.25, so size 20 becomes 25.
        const double k = (ratio - 1) * 0.5 + 1;
        const double size = std::floor(text->size() * k);
        // Keeps the conversion to unsigned in range: a size below 1 or not finite leaves the font
        // as it was, and a large one is capped.
        if (std::isfinite(size) && size >= 1) {
            text->setSize(static_cast<unsigned int>(std::min<double>(size, lyr::Label::MaximalFontSize)));
        }
        text->setString(inLanguage(m_disclaimer_texts));
        const lyr::Rect2D area = text->area();
        const double x = std::max(0.0, std::floor(W / 2 - area.width() / 2));
        double y = std::floor(H / 2 + area.height() / 2);
        // A tall text is pushed down rather than drawn over the title: 640 high in a window of
        // 720, its centred top would be 680, so with the title's bottom at 659 it starts at 659.
        if (m_title_label.value() && y > titleBottom) {
            y = titleBottom;
        }
        text->setPoint(x, y);
    }
    // Hidden only after the layout; the animations' start callbacks show them one by one.
    for (lyr::Label* label : {m_title_label.value(), m_text_label.value(), m_sign_label.value()}) {
        if (label) {
            label->setVisible(false);
        }
    }
    // In state 0 key presses do nothing. States 1, 2 and 3 mean the title, text or signature was
    // the last shown, and 4 means the chain is over.
    m_state = 0;
    m_title_animation_started = false;
    m_text_animation_started = false;
    m_sign_animation_started = false;
}

void DisclaimerScreen::init()
{
    if (!startAnimation(m_title_animation.value(), m_title_animation_started)) {
        // Without its reveal the title shows at once and the chain goes on.
        showTitleLabel();
        startPlayingTextAnimation();
    }
}

bool DisclaimerScreen::startAnimation(lyr::animations::Instance* instance, bool& started)
{
    // An animation already started counts as success, so a second request, from a key press or an
    // end callback, neither adds it again nor sends the caller into its fallback.
    if (started) {
        return true;
    }
    lyr::Renderer* r = renderer();
    if (!instance || !r) {
        return false;
    }
    r->animations()->add(instance);
    started = true;
    return true;
}

void DisclaimerScreen::removeAnimation(lyr::animations::Instance* instance)
{
    lyr::Renderer* r = renderer();
    if (instance && r) {
        r->animations()->remove(instance);
    }
}

void DisclaimerScreen::showTitleLabel()
{
    show(m_title_label.value());
    m_state = 1;
}

void DisclaimerScreen::showTextLabel()
{
    show(m_text_label.value());
    m_state = 2;
}

void DisclaimerScreen::showAnonymousLabel()
{
    show(m_sign_label.value());
    m_state = 3;
}

void DisclaimerScreen::startPlayingTextAnimation()
{
    // With no animation for the text or the signature, both labels show within this one call and
    // the state ends at 4.
    if (!startAnimation(m_text_animation.value(), m_text_animation_started)) {
        showTextLabel();
        startPlayingAnonymousAnimation();
    }
}

void DisclaimerScreen::startPlayingAnonymousAnimation()
{
    if (!startAnimation(m_sign_animation.value(), m_sign_animation_started)) {
        showAnonymousLabel();
        finishPlaying();
    }
}

void DisclaimerScreen::finishPlaying()
{
    // The screen stays up after this; the next key press leaves it.
    m_state = 4;
}

void DisclaimerScreen::keyPressed(const lyr::input::KeyPressEvent&)
{
    switch (m_state) {
    case 1:
        // The title is already visible in this state, so taking its animation out only ends the
        // wait. The state moves to 2 when showTextLabel runs.
        removeAnimation(m_title_animation.value());
        startPlayingTextAnimation();
        break;
    case 2:
        removeAnimation(m_text_animation.value());
        startPlayingAnonymousAnimation();
        break;
    case 3:
        removeAnimation(m_sign_animation.value());
        // Nothing follows the signature, so the state is set here directly, and leaving takes one
        // more key press.
        m_state = 4;
        break;
    case 4:
        storyScreen()->proceedToNextLevel();
        break;
    default:
        break;
    }
}

} // namespace game::story
