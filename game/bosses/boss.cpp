#include "game/bosses/boss.h"

namespace game::bosses
{

Boss::Boss() = default;

Boss::~Boss() = default;

void Boss::init(const lyr::Vector<lyr::Sprite2D*>&)
{
}

void Boss::forceExecuteAction(const lyr::String&)
{
}

void Boss::cancelAndExecuteNow(const lyr::String&, std::function<void()>)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::Sprite2D*>&)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::animations::Instance*>&)
{
}

void Boss::setIndexedProperty(int, const lyr::Vector<lyr::p2d::Body*>&)
{
}

lyr::String Boss::name() const
{
    return lyr::String();
}

void Boss::process()
{
}

void Boss::start()
{
}

void Boss::pause()
{
}

void Boss::resume()
{
}

void Boss::renderDebugShapes()
{
}

picojson::value Boss::serialize() const
{
    return picojson::value(picojson::object());
}

bool Boss::onHit(lyr::p2d::Body*)
{
    return false;
}

lyr::Point2D Boss::target() const
{
    return lyr::Point2D();
}

} // namespace game::bosses
