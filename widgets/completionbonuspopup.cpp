#include "widgets/completionbonuspopup.h"

namespace widgets
{

CompletionBonusPopup::CompletionBonusPopup() = default;

CompletionBonusPopup::~CompletionBonusPopup() = default;

void CompletionBonusPopup::render()
{
}

void CompletionBonusPopup::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
}

bool CompletionBonusPopup::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace widgets
