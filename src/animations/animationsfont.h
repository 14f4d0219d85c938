#pragma once

#include "animations/animationsanimation.h"
#include "core/vector.h"

namespace lyr::animations
{

/// Switches the object's "font" through a list of font names, each for an equal share of the
/// bounded progress; at progress 1 nothing is set.
class FontList : public Animation
{
public:
    FontList();
    LYR_CLASS_METADATA("lyr::animations::FontList", lyr::animations::Animation)

    /// Base keys, then "fonts" (an array of strings; empty loads and makes the animation invalid).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    /// An empty list makes the animation invalid.
    void setFonts(const lyr::Vector<lyr::String>& fonts);
    const lyr::Vector<lyr::String>& fonts() const { return m_fonts; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Vector<lyr::String> m_fonts;
};

/// Blends the object's "fontsize"; a size below 0 becomes 0.
class FontSize : public Animation
{
public:
    FontSize();
    LYR_CLASS_METADATA("lyr::animations::FontSize", lyr::animations::Animation)

    /// Base keys, then "min_size" and "max_size" (both or neither stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    void setMinSize(unsigned int size) { m_min = size; }
    unsigned int minSize() const { return m_min; }
    void setMaxSize(unsigned int size) { m_max = size; }
    unsigned int maxSize() const { return m_max; }
    /// The size at an eased progress, truncated; 0 below 0 and the largest value above it.
    unsigned int sizeAt(double progress) const;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    unsigned int m_min = 0;
    unsigned int m_max = 0;
};

/// Reveals a label's text: the drawn share is the progress taken 100 ms ahead of the time.
class Typing : public Animation
{
public:
    Typing();
    LYR_CLASS_METADATA("lyr::animations::Typing", lyr::animations::Animation)

    void start(Instance* instance) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    /// A text-limit command takes the object; a do-nothing one stays for an object it does not apply to.
    bool rebindStateCommand(setstate::AbstractSetStateCommand* command, lyr::db::Object* object) override;
    /// A valid animation and a label or custom object.
    bool applicableTo(lyr::db::Object* object) override;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::FontList", true, lyr::animations::FontList);
LYR_DB_TYPENAME("lyr::animations::FontSize", true, lyr::animations::FontSize);
LYR_DB_TYPENAME("lyr::animations::Typing", true, lyr::animations::Typing);
