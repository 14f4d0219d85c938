#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "resource/resource.h"
#include "scene/sprite2d.h"

namespace lyr
{

/// Sprite options: a texture by resource name, the picture's rectangle in it (pixels, y down
/// from the top row) and the sprite's natural rectangle. Texture atlas files make one per entry.
class Sprite2D::Options : public resource::Resource
{
public:
    Options();
    /// Copies the five fields and the resource's name, type name, options, link-storing flag
    /// and physical file. The copy is in no folder and has no links.
    Options(const Options& other);
    /// Copies the same as the copy constructor; the folder and the links stay this object's.
    Options& operator=(const Options& other);
    ~Options() override;

    LYR_CLASS_METADATA("lyr::Sprite2D::Options", lyr::resource::Resource)

    /// Reads {"texture": name, "coordinates": rectangle, "rect": rectangle}; false and nothing
    /// changed unless all three read.
    bool load(const picojson::value& value) override;
    /// Reads the options from the JSON file of that name (a relative path is retried in the
    /// renderer's executable folder); false when it cannot be read or parsed, or does not load.
    bool load(resource::ResourceFile& file, Renderer* renderer, const picojson::value& options) override;

    /// The texture resource's name, in the same tree.
    String Texture;
    /// The picture's rectangle in the texture, in pixels.
    Rect2D TextureRectangle;
    /// The sprite's natural area; only its extents count.
    Rect2D Rectangle;
    /// Whether the atlas entry named a colour to make transparent.
    bool Transparent = false;
    Color TransparentColor;
};

/// Registers "lyr::Sprite2D::Options" as a built-in resource type of every new factory. Call it at
/// start-up, before trees are made.
void registerSpriteOptionsResourceType();

} // namespace lyr

LYR_DB_TYPENAME("lyr::Sprite2D::Options", true, lyr::Sprite2D::Options);
