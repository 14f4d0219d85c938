#include "game/bosses/oculmorthsynceyes.h"

namespace game::bosses
{

OculMorthSyncEyes::OculMorthSyncEyes()
{
    mark(markName());
}

OculMorthSyncEyes::~OculMorthSyncEyes() = default;

const lyr::String& OculMorthSyncEyes::markName()
{
    static const lyr::String name("oculmorth_sync_eyes");
    return name;
}

void OculMorthSyncEyes::setList(const lyr::Vector<lyr::Sprite2D*>&, const lyr::Vector<lyr::Sprite2D*>&,
                                const lyr::Vector<lyr::Sprite2D*>&, const lyr::Vector<lyr::Sprite2D*>&,
                                const lyr::Vector<lyr::p2d::Body*>&)
{
}

void OculMorthSyncEyes::setOffset(double, double)
{
}

void OculMorthSyncEyes::_process()
{
}

} // namespace game::bosses
