#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "resource/errors.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"

namespace lyr
{
class Texture;
}

namespace lyr::resource
{

class Resource;

/// A JSON document naming one texture image and named rectangles in it. Loading provides the
/// texture under "resource" and one lyr::Sprite2D::Options per "atlas" entry; reloading swaps both
/// in the tree, handing the links of kept names to the new resources. Names must be unique
/// within one file. Used by one thread at a time.
class TextureAtlasFile : public ResourceFile
{
public:
    /// What the document gives once it has been checked.
    struct parse_result
    {
        lyr::String texture;
        lyr::String file;
        bool no_mipmaps = false;
        picojson::array atlas;
    };

    /// The texture a reload makes and where it comes from.
    struct TextureLoadResult
    {
        /// The texture the tree's root holds under the texture name, or null.
        lyr::Texture* old_texture = nullptr;
        lyr::Texture* new_texture = nullptr;
        ResourceFile* new_image_file = nullptr;
        /// Whether new_image_file was made by the reload (otherwise it is the old texture's).
        bool made_image_file = false;
    };

    explicit TextureAtlasFile(const lyr::String& name = lyr::String());
    /// Deletes the image file; a texture the atlas made stays with its folder but forgets the file.
    ~TextureAtlasFile() override;

    ErrorList load(Folder* folder) override;
    ErrorList reload() override;
    bool supportsLoadingFromTar7z() const override { return true; }

    /// The file of the texture the atlas made, or null when it uses someone else's texture.
    ResourceFile* imageFile() const { return m_image_file; }

protected:
    void tryParsePartial(parse_result& result, ErrorList& errors, bool forceReload) const;
    void tryLoadNewTexture(const parse_result& parsed, TextureLoadResult& result, ErrorList& errors) const;
    /// Appends one new options resource per entry; colour keys change the texture's pixels.
    void fillOptionsList(const parse_result& parsed, ResourceList& list, Resource* texture) const;
    void commit(const parse_result& parsed, TextureLoadResult& result);
    static void free(TextureLoadResult& result);

private:
    // Loads the texture from the image file, retrying a relative plain path next to the atlas.
    bool loadTexture(lyr::Texture* texture, ResourceFile* imageFile, const parse_result& parsed,
                     const picojson::value& options, bool mayRename) const;
    // Deletes the image file and lets go of the texture made from it.
    void dropImageFile();
    // Holds the texture made from the image file (one reference), or none.
    void setOwnTexture(lyr::Texture* texture);

    ResourceFile* m_image_file = nullptr;
    lyr::Texture* m_own_texture = nullptr;
};

/// Registers "lyr::resource::TextureAtlasFile" and "lyr::Sprite2D::Options" as built-in types of
/// every new resource factory. Call it at start-up, before trees are made.
void registerTextureAtlasFileType();

} // namespace lyr::resource

LYR_DB_TYPENAME("lyr::resource::TextureAtlasFile", false, lyr::resource::TextureAtlasFile);
