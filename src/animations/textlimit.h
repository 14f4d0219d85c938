#pragma once

#include "core/lyrstring.h"

namespace lyr::db
{
class Object;
}

// How an object limits the characters it draws (labels, custom objects). Each text class is
// registered with its two operations; the first registered name the object is an instance of wins.
namespace lyr::animations::textlimit
{

using SetRatio = void (*)(lyr::db::Object* object, double ratio);
using Clear = void (*)(lyr::db::Object* object);

/// Registers a class by name; a name registered again takes the new operations.
void registerClass(const lyr::String& className, SetRatio setRatio, Clear clear);
/// Whether the object is an instance of a registered class.
bool supports(lyr::db::Object* object);
/// The object's class's operation, found once for a command to call on every frame; null for other objects.
SetRatio setterFor(lyr::db::Object* object);
Clear clearerFor(lyr::db::Object* object);
/// The limit becomes ratio times the drawn length; nothing for other objects.
void setRatio(lyr::db::Object* object, double ratio);
/// Removes the limit; nothing for other objects.
void clear(lyr::db::Object* object);

} // namespace lyr::animations::textlimit
