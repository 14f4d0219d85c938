/*
 * Draws a column from three sprites, two end pieces and a middle, and can animate it opening and
 * closing. The optional Animations object holds an opening and a closing instance for each sprite,
 * which are added to a caller's groups. Its setup methods read the end points from where the
 * sprites stand, so the sprites need their objects and areas first. In the horizontal form the
 * three pieces slide along y; in the vertical form the ends move out from the centre while the
 * middle grows.
 */
#include "game/menu/buttonmenucolumn.h"

#include "game/natives/treelookup.h"

#include "animations/animationsgeometry.h"
#include "animations/animationsgroup.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

namespace game::menu
{

namespace
{

// The setup methods turn the result back into its class with static_cast, so the class chosen here
// must match the casts there; their early returns on m_horizontal keep the two forms apart.
lyr::animations::Animation* middleAnimation(bool horizontal)
{
    if (horizontal) {
        return new lyr::animations::SimpleMovement();
    }
    return new lyr::animations::Resize();
}

lyr::Point2D middleOf(lyr::animations::Instance* instance)
{
    // An instance without an object, or with one that is not a sprite, gives a default point
    // instead of a crash.
    auto* sprite = dynamic_cast<lyr::Sprite2D*>(instance->object());
    return sprite ? sprite->middle() : lyr::Point2D();
}

void applyOptions(lyr::Renderer* renderer, lyr::Sprite2D* piece, const lyr::String& name)
{
    auto* options = natives::findResource<lyr::Sprite2D::Options>(renderer, name);
    // An unknown name leaves the piece exactly as it was.
    if (!options) {
        return;
    }
    // When the renderer does not have the texture, the old texture and its name are both cleared,
    // so the piece does not keep an earlier picture; the coordinates and the area are applied all
    // the same.
    if (natives::findResource<lyr::Texture>(renderer, options->Texture)) {
        piece->setTexureName(options->Texture);
    } else {
        piece->setTexture(nullptr);
        piece->setTexureName(lyr::String());
    }
    piece->setTextureCoordinates(options->TextureRectangle);
    piece->setArea(options->Rectangle);
}

// Carries over the texture by name, its coordinates, the angle and the area; anything else stays
// as the target has it. A texture that was set without a name is not copied: the target ends up
// with none.
void copyPiece(lyr::Sprite2D* to, const lyr::Sprite2D* from)
{
    if (from->textureName().empty()) {
        to->setTexture(nullptr);
        to->setTexureName(lyr::String());
    } else {
        to->setTexureName(from->textureName());
    }
    to->setTextureCoordinates(from->textureCoordinates());
    to->setAngle(from->angle());
    to->setArea(from->area());
}

} // namespace

ButtonMenuColumn::Animations::Animations(bool horizontal)
    : m_horizontal(horizontal), m_middle_opening(middleAnimation(horizontal)),
      m_middle_closing(middleAnimation(horizontal))
{
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (lyr::animations::Animation* animation :
         {static_cast<lyr::animations::Animation*>(m_top_left_opening.get()),
          static_cast<lyr::animations::Animation*>(m_top_left_closing.get()),
          static_cast<lyr::animations::Animation*>(m_bottom_right_opening.get()),
          static_cast<lyr::animations::Animation*>(m_bottom_right_closing.get()), m_middle_opening.get(),
          m_middle_closing.get()}) {
        animation->setLooped(false);
    }
    m_top_left_opening_instance->setAnimation(m_top_left_opening.get());
    m_top_left_closing_instance->setAnimation(m_top_left_closing.get());
    m_bottom_right_opening_instance->setAnimation(m_bottom_right_opening.get());
    m_bottom_right_closing_instance->setAnimation(m_bottom_right_closing.get());
    m_middle_opening_instance->setAnimation(m_middle_opening.get());
    m_middle_closing_instance->setAnimation(m_middle_closing.get());
}

// The handles go in reverse order of declaration: the middle closing instance first.
ButtonMenuColumn::Animations::~Animations() = default;

// Both instances of a piece work on the same sprite. The setup methods find the sprites through
// these instances, so this has to run before them.
void ButtonMenuColumn::Animations::init(lyr::Sprite2D* topLeft, lyr::Sprite2D* bottomRight,
                                        lyr::Sprite2D* middle) const
{
    m_top_left_opening_instance->setObject(topLeft);
    m_top_left_closing_instance->setObject(topLeft);
    m_bottom_right_opening_instance->setObject(bottomRight);
    m_bottom_right_closing_instance->setObject(bottomRight);
    m_middle_opening_instance->setObject(middle);
    m_middle_closing_instance->setObject(middle);
}

// One length for all six keeps the three pieces in step, in both directions.
void ButtonMenuColumn::Animations::setTime(double ms) const
{
    m_top_left_opening->setTime(ms);
    m_top_left_closing->setTime(ms);
    m_bottom_right_opening->setTime(ms);
    m_bottom_right_closing->setTime(ms);
    m_middle_opening->setTime(ms);
    m_middle_closing->setTime(ms);
}

// Each piece keeps its own x and travels between height y and where its sprite stands now. With y
// = 0 and a sprite centred at (50, 120), opening goes from (50, 0) to (50, 120) and closing goes
// back the same way.
void ButtonMenuColumn::Animations::setupHorizontalAnimation(double y) const
{
    if (!m_horizontal) {
        return;
    }
    auto* middleOpening = static_cast<lyr::animations::SimpleMovement*>(m_middle_opening.get());
    auto* middleClosing = static_cast<lyr::animations::SimpleMovement*>(m_middle_closing.get());
    const std::pair<lyr::animations::SimpleMovement*, lyr::animations::SimpleMovement*> pieces[] = {
        {m_top_left_opening.get(), m_top_left_closing.get()},
        {m_bottom_right_opening.get(), m_bottom_right_closing.get()},
        {middleOpening, middleClosing},
    };
    // The order must match the pairs above: top left, bottom right, middle. Asking the opening
    // instances is enough, since the closing ones share their sprites.
    const lyr::Point2D middles[] = {middleOf(m_top_left_opening_instance.get()),
                                    middleOf(m_bottom_right_opening_instance.get()),
                                    middleOf(m_middle_opening_instance.get())};
    for (int i = 0; i < 3; ++i) {
        const lyr::Point2D start(middles[i].x(), y);
        pieces[i].first->setStartingPoint(start);
        pieces[i].first->setEndingPoint(middles[i]);
        pieces[i].second->setStartingPoint(middles[i]);
        pieces[i].second->setEndingPoint(start);
    }
}

void ButtonMenuColumn::Animations::setupVerticalAnimation() const
{
    if (m_horizontal) {
        return;
    }
    auto* middle = dynamic_cast<lyr::Sprite2D*>(m_middle_opening_instance->object());
    // The ends start from the centre of the middle piece and return to it, so the column seems to
    // unfold from there.
    const lyr::Point2D centre = middleOf(m_middle_opening_instance.get());
    const lyr::Point2D topLeft = middleOf(m_top_left_opening_instance.get());
    const lyr::Point2D bottomRight = middleOf(m_bottom_right_opening_instance.get());
    m_top_left_opening->setStartingPoint(centre);
    m_top_left_opening->setEndingPoint(topLeft);
    m_top_left_closing->setStartingPoint(topLeft);
    m_top_left_closing->setEndingPoint(centre);
    m_bottom_right_opening->setStartingPoint(centre);
    m_bottom_right_opening->setEndingPoint(bottomRight);
    m_bottom_right_closing->setStartingPoint(bottomRight);
    m_bottom_right_closing->setEndingPoint(centre);
    // The height read here becomes the fully open size, so the middle must stand at its full size
    // when this runs. For a middle of 20 by 100, opening goes from 20 by 0 to 20 by 100 and
    // closing the other way; the width does not change.
    const double w = middle ? middle->area().width() : 0;
    const double h = middle ? middle->area().height() : 0;
    auto* opening = static_cast<lyr::animations::Resize*>(m_middle_opening.get());
    auto* closing = static_cast<lyr::animations::Resize*>(m_middle_closing.get());
    opening->setStartSize(lyr::Size2D(w, 0));
    opening->setEndSize(lyr::Size2D(w, h));
    closing->setStartSize(lyr::Size2D(w, h));
    closing->setEndSize(lyr::Size2D(w, 0));
}

void ButtonMenuColumn::Animations::addOpeningToGroup(lyr::animations::Group* group) const
{
    group->add(m_top_left_opening_instance.get());
    group->add(m_bottom_right_opening_instance.get());
    group->add(m_middle_opening_instance.get());
}

void ButtonMenuColumn::Animations::addClosingToGroup(lyr::animations::Group* group) const
{
    group->add(m_top_left_closing_instance.get());
    group->add(m_bottom_right_closing_instance.get());
    group->add(m_middle_closing_instance.get());
}

ButtonMenuColumn::ButtonMenuColumn()
{
    // The column takes a reference of its own on each sprite, which keeps it alive until the
    // destructor gives that reference back.
    m_top_left = new lyr::Sprite2D();
    m_top_left->addRef();
    m_bottom_right = new lyr::Sprite2D();
    m_bottom_right->addRef();
    m_middle = new lyr::Sprite2D();
    m_middle->addRef();
}

ButtonMenuColumn::~ButtonMenuColumn()
{
    m_top_left->delRef();
    m_bottom_right->delRef();
    m_middle->delRef();
    delete m_animations;
}

void ButtonMenuColumn::render()
{
    for (lyr::Sprite2D* piece : {m_top_left, m_middle, m_bottom_right}) {
        // The pieces are drawn by a direct call, so their visible flags have to be tested here.
        if (piece->visible()) {
            piece->render();
        }
    }
}

// The column does not add its pieces to the scene as nodes, so it has to pass on every renderer
// and scene change itself; a piece left out of one of these loops would miss it.
void ButtonMenuColumn::rendererChanged()
{
    lyr::SceneNode::rendererChanged();
    for (lyr::Sprite2D* piece : {m_top_left, m_middle, m_bottom_right}) {
        piece->rendererChanged();
    }
}

void ButtonMenuColumn::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    for (lyr::Sprite2D* piece : {m_top_left, m_middle, m_bottom_right}) {
        piece->setScene(scene);
    }
}

void ButtonMenuColumn::onAddedToScene()
{
    lyr::SceneNode::onAddedToScene();
    for (lyr::Sprite2D* piece : {m_top_left, m_middle, m_bottom_right}) {
        piece->onAddedToScene();
    }
}

void ButtonMenuColumn::onRemovedFromScene()
{
    lyr::SceneNode::onRemovedFromScene();
    for (lyr::Sprite2D* piece : {m_top_left, m_middle, m_bottom_right}) {
        piece->onRemovedFromScene();
    }
}

void ButtonMenuColumn::setTime(double ms)
{
    // Without animations the time is not even stored, so makeAnimated() has to come first for it
    // to have an effect.
    if (!m_animations) {
        return;
    }
    m_time = ms;
    m_animations->setTime(ms);
}

// While animations exist, a further call changes nothing, even when it asks for the other
// direction. New animations do not receive m_time here; a setTime() call has to follow.
void ButtonMenuColumn::makeAnimated(bool horizontal)
{
    if (m_animations) {
        return;
    }
    m_horizontal = horizontal;
    m_animations = new Animations(horizontal);
    m_animations->init(m_top_left, m_bottom_right, m_middle);
}

void ButtonMenuColumn::addOpeningToGroup(lyr::animations::Group* group)
{
    // The fallback is the vertical form, so a horizontal column must call makeAnimated(true)
    // before its instances are added to a group.
    if (!m_animations) {
        makeAnimated(false);
    }
    m_animations->addOpeningToGroup(group);
}

void ButtonMenuColumn::addClosingToGroup(lyr::animations::Group* group)
{
    if (!m_animations) {
        makeAnimated(false);
    }
    m_animations->addClosingToGroup(group);
}

void ButtonMenuColumn::copyState(const ButtonMenuColumn& other)
{
    copyPiece(m_top_left, other.m_top_left);
    copyPiece(m_bottom_right, other.m_bottom_right);
    copyPiece(m_middle, other.m_middle);
    // The old set goes first because makeAnimated() returns early while one exists. Instances
    // added to a group earlier belong to that old set, and the new one has no end points yet, so
    // the groups and the setup have to be done again after a copy.
    delete m_animations;
    m_animations = nullptr;
    if (other.m_animations) {
        makeAnimated(m_horizontal);
        m_animations->setTime(m_time);
    }
}

// This can move and resize the pieces, after which end points set up earlier no longer fit and the
// matching setup method has to run again.
void ButtonMenuColumn::setOptions(lyr::Renderer* renderer, const lyr::String& topLeftOptions,
                                  const lyr::String& bottomRightOptions, const lyr::String& middleOptions) const
{
    applyOptions(renderer, m_top_left, topLeftOptions);
    applyOptions(renderer, m_middle, middleOptions);
    applyOptions(renderer, m_bottom_right, bottomRightOptions);
}

} // namespace game::menu
