/*
 * Holds the sprites and looping animations of a HUD background: a left, a right and a middle part,
 * a column and a portrait overlay. All are created once in the constructor and kept until the
 * destructor; the setters only refill them from pictures looked up by name.
 * setBackgroundProperties has to supply the parts and their lists before run starts the left and
 * right animations. The overlay is neither drawn nor started here but lent out with its animation.
 */
#include "widgets/eyeshudappearance.h"

#include "widgets/hudlookparts.h"
#include "widgets/hudrowparts.h"

#include "animations/animationstexture.h"
#include "core/refcountable.h"

namespace widgets
{

namespace
{

lyr::animations::OptionList* makeOptionList()
{
    auto* list = new lyr::animations::OptionList();
    // This reference belongs to the look, and the destructor gives it back through delRefInstance.
    list->addRef();
    return list;
}

void setUpList(lyr::animations::OptionList* animation, const lyr::Vector<lyr::String>& list, double time)
{
    animation->setList(list);
    animation->setTime(time);
    // The list repeats from its start, so one call to run is enough to keep a part moving.
    animation->setLooped(true);
}

} // namespace

EyesHUDAppearance::EyesHUDAppearance()
    : m_left(makeHUDLookSprite()), m_right(makeHUDLookSprite()), m_middle(makeHUDLookSprite()),
      m_column(makeHUDLookSprite()), m_leftAnimation(makeOptionList()), m_rightAnimation(makeOptionList()),
      m_portraitOverlay(makeHUDLookSprite()), m_portraitOverlayAnimation(makeOptionList())
{
}

EyesHUDAppearance::~EyesHUDAppearance()
{
    // The animations go before the sprites they are played on. Each call gives back one reference,
    // so an object still referenced elsewhere lives on.
    for (lyr::animations::OptionList* list : {m_leftAnimation, m_rightAnimation, m_portraitOverlayAnimation}) {
        lyr::RefCountable::delRefInstance(list);
    }
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_portraitOverlay}) {
        lyr::RefCountable::delRefInstance(sprite);
    }
}

void EyesHUDAppearance::render()
{
    // The portrait overlay is left out, since whoever takes it from stylePortraitOverlay handles
    // it.
    renderThreeParts(m_left, m_right, m_middle, m_middleOptions, m_column, m_columnOffset, false);
}

void EyesHUDAppearance::setScene(lyr::Scene* scene)
{
    // The overlay is included although render skips it, so that it belongs to the same scene as
    // the other parts.
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_portraitOverlay}) {
        sprite->setScene(scene);
    }
}

void EyesHUDAppearance::rendererChanged()
{
    for (lyr::Sprite2D* sprite : {m_left, m_right, m_middle, m_column, m_portraitOverlay}) {
        sprite->rendererChanged();
    }
}

double EyesHUDAppearance::rightWidth() const
{
    // Read from the sprite on each call, so the width follows the picture set last.
    return m_right->area().width();
}

double EyesHUDAppearance::columnWidth() const
{
    return m_column->area().width();
}

double EyesHUDAppearance::columnHeight() const
{
    return m_column->area().height();
}

void EyesHUDAppearance::run(lyr::Renderer* renderer)
{
    playHUDAnimation(renderer, m_leftAnimation, m_left);
    playHUDAnimation(renderer, m_rightAnimation, m_right);
}

HUDAppearance::PortraitOverlay EyesHUDAppearance::stylePortraitOverlay() const
{
    // Both pointers are lent without a new reference, so they are good only as long as this look
    // holds them, unless the taker adds its own.
    return PortraitOverlay{m_portraitOverlay, m_portraitOverlayAnimation};
}

void EyesHUDAppearance::setBackgroundProperties(lyr::Renderer* renderer, const lyr::Vector<lyr::String>& leftList,
                                                double leftTime, const lyr::Vector<lyr::String>& rightList,
                                                double rightTime, const lyr::String& middle)
{
    // The first name of each list gives the picture its sprite is placed with before any animation
    // runs.
    const lyr::String& leftName = firstHUDLookName(leftList);
    const lyr::String& rightName = firstHUDLookName(rightList);
    const lyr::Sprite2D::Options* leftOptions = findHUDLookOptions(renderer, leftName);
    const lyr::Sprite2D::Options* rightOptions = findHUDLookOptions(renderer, rightName);
    const lyr::Sprite2D::Options* middleOptions = findHUDLookOptions(renderer, middle);
    // All three lookups come before any change, so one unknown name leaves the whole background as
    // it was.
    if (!leftOptions || !rightOptions || !middleOptions) {
        return;
    }
    // Only the pointer is kept and render uses it later, so the options must stay alive. It is
    // replaced even if the texture check below then returns; the side sprites and their lists
    // change only after that check.
    m_middleOptions = middleOptions;
    if (!hasHUDLookTexture(renderer, *leftOptions) || !hasHUDLookTexture(renderer, *rightOptions) ||
        !hasHUDLookTexture(renderer, *middleOptions)) {
        return;
    }
    placeHUDBand(renderer, {m_left, leftOptions, &leftName}, {m_right, rightOptions, &rightName},
                 {m_middle, middleOptions});
    setUpList(m_leftAnimation, leftList, leftTime);
    setUpList(m_rightAnimation, rightList, rightTime);
}

void EyesHUDAppearance::setColumnProperties(lyr::Renderer* renderer, const lyr::String& name,
                                            const lyr::Point2D& offset)
{
    // m_columnOffset is handed over beside the new offset because render draws the column with
    // that member.
    setHUDLookColumn(renderer, m_column, name, offset, m_columnOffset);
}

void EyesHUDAppearance::setPortraitOverlayProperties(lyr::Renderer* renderer, const lyr::Vector<lyr::String>& list,
                                                     double time) const
{
    const lyr::String& name = firstHUDLookName(list);
    const lyr::Sprite2D::Options* options = findHUDLookPicture(renderer, name);
    // A missing picture keeps the former overlay and its list.
    if (!options) {
        return;
    }
    applyHUDLookOptions(m_portraitOverlay, *options);
    m_portraitOverlay->setTreeName(renderer, "");
    // Shows the first picture of the list, so the sprite has something to draw before its
    // animation is started.
    m_portraitOverlay->set(name);
    setUpList(m_portraitOverlayAnimation, list, time);
}

} // namespace widgets
