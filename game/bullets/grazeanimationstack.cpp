/*
 * Keeps a reusable stock of graze effects, each a sprite paired with the animation instance that
 * plays on it. An effect is taken, played, and returned by its own end callback, which also takes
 * the sprite out of its scene. Map nodes are recycled along with the effects, so a take from the
 * free list needs no new map storage. init gives the effects their look and should come before the
 * first take.
 */
#include "game/bullets/grazeanimationstack.h"

#include "game/bullets/bulletsettings.h"

#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"

namespace game::bullets
{

namespace
{

// Not a limit: take makes another effect when none is free.
constexpr unsigned int kInitialEffects = 20;

} // namespace

GrazeAnimationStack::GrazeAnimationStack()
{
    m_free.reserve(kInitialEffects);
    for (unsigned int i = 0; i < kInitialEffects; ++i) {
        m_free.push_back(make());
    }
}

GrazeAnimationStack::~GrazeAnimationStack()
{
    for (const Effect& effect : m_all) {
        // An effect still playing must not call back into a stack that is gone.
        effect.second->clearCallbacksOnEnd();
        effect.second->delRef();
        effect.first->delRef();
    }
}

GrazeAnimationStack::Effect GrazeAnimationStack::make()
{
    auto* sprite = new lyr::Sprite2D();
    // The stack holds its own reference to both halves, so an effect outlives its removal from a
    // scene; the destructor gives these references back.
    sprite->addRef();
    auto* instance = new lyr::animations::Instance();
    instance->addRef();
    instance->setStartTime(0);
    instance->setObject(sprite);
    m_all.push_back(Effect{sprite, instance});
    // The entry's storage, made now so that a take needs none.
    m_in_use.insert(sprite, instance);
    // Inserting and extracting at once leaves an empty-handed node to reuse. Each free effect is
    // matched by one spare node, and take and putBack move them in step.
    m_spare_nodes.push_back(m_in_use.extract(m_in_use.find(sprite)));
    ensureEndCallback(Effect{sprite, instance});
    return Effect{sprite, instance};
}

void GrazeAnimationStack::ensureEndCallback(const Effect& effect)
{
    lyr::animations::Instance* instance = effect.second;
    lyr::animations::Callback* own = m_end_callbacks[effect.first];
    // Passes only if the stack's own callback is the sole one. A new instance has none and gets it
    // here; one that picked up others while in use is stripped back to just this.
    if (instance->endCallbackCount() == 1 && instance->holdsCallbackOnEnd(own)) {
        return;
    }
    instance->clearCallbacksOnEnd();
    lyr::Sprite2D* sprite = effect.first;
    own = lyr::animations::makeFunctionCall([this, sprite]() {
        returnIntoStack(sprite);
        // The scene queues the removal while it is being walked.
        if (lyr::Scene* scene = sprite->scene()) {
            scene->removeNode(sprite);
        }
    });
    instance->addCallbackOnEnd(own);
    m_end_callbacks.insert(sprite, own);
}

void GrazeAnimationStack::init(BulletSettings* settings)
{
    // Must come first: it brings every effect into m_free, so the loop below reaches them all.
    reset();
    if (!settings) {
        return;
    }
    lyr::Sprite2D::Options* options = settings->grazeOptions();
    for (const Effect& effect : m_free) {
        if (options) {
            // Named too: a sprite finds its texture again by name when it joins a scene.
            effect.first->setTexureName(options->Texture);
            effect.first->setTexture(settings->grazeTexture());
            effect.first->setTextureCoordinates(options->TextureRectangle);
            effect.first->setArea(options->Rectangle);
        }
        effect.second->setAnimation(settings->grazeAnimation());
    }
}

GrazeAnimationStack::Effect GrazeAnimationStack::take()
{
    Effect effect;
    if (m_free.empty()) {
        // Every effect shares the graze look: a new one copies any effect in use.
        effect = make();
        if (!m_in_use.empty()) {
            // The new effect cannot be its own model, as make took it out of m_in_use again.
            const auto& model = *m_in_use.begin();
            effect.first->setTexureName(model.first->textureName());
            effect.first->setTexture(model.first->texture());
            effect.first->setTextureCoordinates(model.first->textureCoordinates());
            effect.first->setArea(model.first->area());
            effect.second->setAnimation(model.second->animation());
        }
    } else {
        effect = m_free.back();
        m_free.pop_back();
    }
    if (m_spare_nodes.empty()) {
        m_in_use.insert(effect.first, effect.second);
    } else {
        InUse::node_type node = std::move(m_spare_nodes.back());
        m_spare_nodes.pop_back();
        // Any spare node fits any effect, because key and value are both overwritten.
        node.key() = effect.first;
        node.mapped() = effect.second;
        m_in_use.insert(std::move(node));
    }

    if (effect.second->startCallbackCount() != 0) {
        effect.second->clearCallbacksOnStart();
    }
    ensureEndCallback(effect);
    return effect;
}

void GrazeAnimationStack::putBack(InUse::const_iterator it)
{
    // The pair is copied before the extract, after which the iterator no longer points into the
    // map.
    m_free.push_back(Effect{it->first, it->second});
    m_spare_nodes.push_back(m_in_use.extract(it));
}

void GrazeAnimationStack::returnIntoStack(lyr::Sprite2D* sprite)
{
    auto it = m_in_use.find(sprite);
    // A sprite already returned, for example by reset, is ignored; otherwise its effect would sit
    // in m_free twice.
    if (it == m_in_use.end()) {
        return;
    }
    putBack(it);
}

void GrazeAnimationStack::reset()
{
    // Starts again from begin() each time, since putBack removes the element it is given.
    // Animations are not stopped here.
    while (!m_in_use.empty()) {
        putBack(m_in_use.begin());
    }
}

} // namespace game::bullets
