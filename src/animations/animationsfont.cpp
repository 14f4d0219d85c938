/*
 * Three animations that change how text looks: its font, its font size and how much of it is
 * drawn. In each, the constructor registers what state to save, stateCommand() makes a command
 * suited to the object, and setState() turns the time into an eased value and passes it to the
 * instance's command. An object the animation does not apply to gets a do-nothing command of the
 * same value type, so setState() needs no separate case for it.
 */
#include "animations/animationsfont.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/animationslist.h"
#include "animations/setstate.h"
#include "animations/textlimit.h"
#include "db/schema.h"

#include <cmath>
#include <limits>

namespace lyr::animations
{

FontList::FontList()
{
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::String>("font"));
}

void FontList::setFonts(const lyr::Vector<lyr::String>& fonts)
{
    m_fonts = fonts;
    // The flag for the parameters is set first because updateValidFlag() then refreshes the
    // overall one. An invalid animation fails applicableTo() and so only hands out do-nothing
    // commands.
    setParametersValid(!m_fonts.empty());
    updateValidFlag();
}

bool FontList::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<lyr::Vector<lyr::String>> fonts = read::strings(value, "fonts");
    if (!fonts.exists()) {
        return false;
    }
    setFonts(fonts.value());
    return true;
}

void FontList::setState(Instance* instance, double time)
{
    // The bounded easing is used because the result picks a list element. A negative index means
    // there is nothing to set, and it must be tested before the cast, which would turn it into a
    // huge position.
    const long index = listIndexAt(easing()->evalBounded(time, this->time()), m_fonts.size());
    if (index >= 0) {
        setstate::apply(instance->stateCommand(), m_fonts[static_cast<size_t>(index)]);
    }
}

setstate::AbstractSetStateCommand* FontList::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<lyr::String>();
    }
    return setstate::commandFor<lyr::String>(object, "font", {"lyr::Label", "lyr::db::custom::Object"});
}

bool FontList::applicableTo(lyr::db::Object* object)
{
    // The null test has to come first, since the property lookup dereferences the object. The
    // property must also be readable as a string, not merely exist.
    return object && valid() && object->getProperty<lyr::String>("font").exists();
}

lyr::db::schema::Schema* FontList::basicSchema()
{
    // Built on the first call and kept for the rest of the program. All callers share this one
    // schema and must not delete it.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"fonts", new lyr::db::MethodPair<FontList, lyr::Vector<lyr::String>>(&FontList::fonts, &FontList::setFonts)}});
    return schema;
}

lyr::db::schema::Schema* FontList::schema() const
{
    return basicSchema();
}

FontSize::FontSize()
{
    m_creators.push_back(new SavedObjectPropertyCreator<unsigned int>("fontsize"));
}

bool FontSize::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    const lyr::Maybe<unsigned int> min = read::count(value, "min_size");
    const lyr::Maybe<unsigned int> max = read::count(value, "max_size");
    // Both sizes are read before either is stored, so a missing one leaves the previous pair
    // unchanged, though the base keys have been loaded by then.
    if (!min.exists() || !max.exists()) {
        return false;
    }
    m_min = min.value();
    m_max = max.value();
    return true;
}

unsigned int FontSize::sizeAt(double p) const
{
    // The arithmetic is done in double because an unsigned difference would wrap when the maximum
    // is below the minimum. From 20 to 10 at progress 0.5 this gives 20 + 0.5 * -10 = 15.
    const double min = m_min;
    const double value = std::trunc(min + p * (static_cast<double>(m_max) - min));
    // Easing may leave the range 0 to 1: from 10 to 20, progress -1.5 gives -5 and so 0, while
    // 1.26 gives 22.6 and so 22. Both limits are tested before the cast, as converting a double
    // outside the target's range is undefined.
    if (value <= 0.0) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<unsigned int>::max())) {
        return std::numeric_limits<unsigned int>::max();
    }
    return static_cast<unsigned int>(value);
}

void FontSize::setState(Instance* instance, double time)
{
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        setstate::apply(instance->stateCommand(), sizeAt(p));
    }
}

setstate::AbstractSetStateCommand* FontSize::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<unsigned int>();
    }
    return setstate::commandFor<unsigned int>(object, "fontsize", {"lyr::Label", "lyr::db::custom::Object"});
}

bool FontSize::applicableTo(lyr::db::Object* object)
{
    return object && valid() && object->getProperty<unsigned int>("fontsize").exists();
}

lyr::db::schema::Schema* FontSize::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"min_size", new lyr::db::MethodPair<FontSize, unsigned int>(&FontSize::minSize, &FontSize::setMinSize)},
         {"max_size", new lyr::db::MethodPair<FontSize, unsigned int>(&FontSize::maxSize, &FontSize::setMaxSize)}});
    return schema;
}

lyr::db::schema::Schema* FontSize::schema() const
{
    return basicSchema();
}

Typing::Typing()
{
    m_creators.push_back(
        new SavedObjectStateCreator<SavedRenderingStringLimit>("lyr::animations::SavedRenderingStringLimit"));
}

// Nothing is prepared per run, because setState() works out the share from the time alone.
void Typing::start(Instance*)
{
}

// For a duration of 1000 ms, a frame at 0 is eased as if at 100, and one at 900 as if at 1000, the
// end.
void Typing::setState(Instance* instance, double time)
{
    // 100 ms ahead: the first frame already shows some text, the last 100 ms show all of it.
    const double p = easing()->eval(time + 100.0, this->time());
    if (usable(p)) {
        setstate::apply(instance->stateCommand(), p);
    }
}

setstate::AbstractSetStateCommand* Typing::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<double>();
    }
    return new setstate::SetRenderingStringLimit(object);
}

// Reuses a command for another object and returns false if it is of the wrong kind. An object that
// does not apply accepts only the do-nothing command, and one that applies accepts only a
// text-limit command. A null command gives false either way, since dynamic_cast of null is null.
bool Typing::rebindStateCommand(setstate::AbstractSetStateCommand* command, lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return dynamic_cast<setstate::DummyCommand<double>*>(command) != nullptr;
    }
    auto* limit = dynamic_cast<setstate::SetRenderingStringLimit*>(command);
    if (limit == nullptr) {
        return false;
    }
    limit->bind(object);
    return true;
}

bool Typing::applicableTo(lyr::db::Object* object)
{
    // Made once: a class name made per check would allocate at every start.
    static const lyr::String label("lyr::Label");
    static const lyr::String custom("lyr::db::custom::Object");
    return object && valid() && (object->isInstanceOf(label) || object->isInstanceOf(custom));
}

} // namespace lyr::animations
