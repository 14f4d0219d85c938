/*
 * Turns a JSON description of a sprite's picture into an options resource. The file-based load
 * reads and parses the text, then hands the document to the value-based load, which fills the
 * fields. A creator registered under the class's metadata name lets the resource system make empty
 * instances.
 */
#include "scene/sprite2doptions.h"

#include "db/jsonreaders.h"
#include "resource/factory.h"
#include "resource/paths.h"
#include "resource/resourcefile.h"
#include "resource/services.h"

#include <string>

namespace lyr
{

Sprite2D::Options::Options() = default;

// The base starts default-constructed rather than copied, so the new object has no folder or links
// before the assignment fills in the rest.
Sprite2D::Options::Options(const Options& other) : resource::Resource()
{
    *this = other;
}

Sprite2D::Options& Sprite2D::Options::operator=(const Options& other)
{
    if (this == &other)
        return *this;
    // Links and the folder belong to the object they were recorded on: never copied.
    m_file = other.m_file;
    m_store_links = other.m_store_links;
    m_name = other.m_name;
    m_factory_name = other.m_factory_name;
    m_options = other.m_options;
    Texture = other.Texture;
    TextureRectangle = other.TextureRectangle;
    Rectangle = other.Rectangle;
    Transparent = other.Transparent;
    TransparentColor = other.TransparentColor;
    return *this;
}

Sprite2D::Options::~Options() = default;

bool Sprite2D::Options::load(const picojson::value& value)
{
    // All three values are converted into locals first, so a missing "rect" cannot leave a new
    // texture name beside old rectangles.
    const Maybe<String> texture = picojson::to_type<String>(picojson::get_property(value, "texture"));
    const Maybe<Rect2D> coordinates = picojson::to_type<Rect2D>(picojson::get_property(value, "coordinates"));
    const Maybe<Rect2D> rect = picojson::to_type<Rect2D>(picojson::get_property(value, "rect"));
    if (!texture.exists() || !coordinates.exists() || !rect.exists())
        return false;
    // Transparent and TransparentColor are not read here and keep their earlier values.
    Texture = texture.value();
    TextureRectangle = coordinates.value();
    Rectangle = rect.value();
    return true;
}

bool Sprite2D::Options::load(resource::ResourceFile& file, Renderer* renderer, const picojson::value&)
{
    const Maybe<String> text = resource::paths::readFileWithFallback(file.name(), resource::executableFolder(renderer));
    if (!text.exists())
        return false;
    std::string error;
    // A parse failure shows only in the error text, so that is tested before the document is used.
    const picojson::value document = picojson::parse_string(text.value(), &error);
    if (!error.empty())
        return false;
    return load(document);
}

void registerSpriteOptionsResourceType()
{
    resource::builtins::registerCreator(Sprite2D::Options::globalMetaData()->name(),
                                        []() -> resource::Resource* { return new Sprite2D::Options(); });
}

} // namespace lyr
