#include "sfx/wavingactionhint.h"

namespace sfx
{

WavingActionHint::WavingActionHint()
{
}

WavingActionHint::~WavingActionHint() = default;

void WavingActionHint::render()
{
}

void WavingActionHint::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

void WavingActionHint::init(Game*, const lyr::Vector<lyr::String>&, unsigned int, unsigned int, double, double,
                            double, double, double, const lyr::AColor&)
{
}

} // namespace sfx
