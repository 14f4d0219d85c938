/*
 * Turns a JSON atlas document into one texture and a set of sprite options that each show a
 * rectangle of it. Loading and reloading both parse the document first, build the new objects
 * outside the folder, and put them in only if no error was collected; otherwise the new objects
 * are freed. The atlas owns the image file it creates and holds a reference to the texture that
 * uses it, so the two have to be released together and in order.
 */
#include "textureatlas/textureatlasfile.h"

#include "db/jsonreaders.h"
#include "io/paths.h"
#include "resource/factory.h"
#include "resource/paths.h"
#include "resource/resource.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <algorithm>
#include <string>

namespace lyr::resource
{

namespace
{

Maybe<String> stringMember(const picojson::value& value, const char* key)
{
    return picojson::to_type<String>(picojson::get_property(value, key));
}

const String& textureClassName()
{
    return lyr::Texture::globalMetaData()->name();
}

} // namespace

TextureAtlasFile::TextureAtlasFile(const String& name) : ResourceFile(name) {}

TextureAtlasFile::~TextureAtlasFile()
{
    dropImageFile();
}

// The result is filled only at the very end, and also when entries were skipped with an error.
// Callers must therefore judge success by the error list, not by the result.
void TextureAtlasFile::tryParsePartial(parse_result& result, ErrorList& errors, bool forceReload) const
{
    const Maybe<String> text = tryReadToString(forceReload);
    if (!text.exists())
    {
        errors.push_back(new FileLoadError(m_name));
        return;
    }
    if (text.value().consistsOfWhitespaceCharacters())
    {
        errors.push_back(new EmptyTextureAtlas(m_name));
        return;
    }
    std::string parseError;
    const picojson::value document = picojson::parse_string(text.value(), &parseError);
    if (!parseError.empty())
    {
        errors.push_back(new JSONParseError());
        return;
    }

    const Maybe<String> textureName = stringMember(document, "resource");
    const Maybe<String> fileName = stringMember(document, "file");
    const bool noMipmaps = picojson::get_property_or_default<bool>(document, "no-mipmaps", false);
    const picojson::value* atlas = picojson::get_property(document, "atlas");
    // A texture name no folder can hold is refused with the document too.
    const Maybe<String> texture = textureName.exists() ? paths::storedName(textureName.value()) : Maybe<String>();
    if (!atlas || !texture.exists() || !fileName.exists())
    {
        errors.push_back(new MalformedResourceEntry(document));
        return;
    }
    if (!atlas->is<picojson::array>())
    {
        errors.push_back(new MalformedResourceEntry(*atlas));
        return;
    }

    const picojson::array& entries = atlas->get<picojson::array>();
    Vector<String> seen;
    for (const picojson::value& entry : entries)
    {
        const Maybe<String> name = stringMember(entry, "name");
        // Size and rectangle are converted here only to prove that they can be: fillOptionsList
        // later takes the same values without checking.
        const bool hasSize = picojson::to_type<Size2D>(picojson::get_property(entry, "size")).exists();
        const bool hasRect = picojson::to_type<Rect2D>(picojson::get_property(entry, "texrect")).exists();
        if (!name.exists() || !hasSize || !hasRect)
        {
            errors.push_back(new MalformedResourceEntry(entry));
            return;
        }
        const Maybe<String> normalized = paths::storedName(name.value());
        // The texture and its sprites share one folder, so an entry may not carry the texture's
        // name. Names are compared in their stored form, as two spellings may lead to the same
        // one. The loop goes on after such an entry, so several bad names are reported in one
        // pass.
        if (!normalized.exists() || normalized.value() == texture.value())
        {
            errors.push_back(new MalformedResourceEntry(entry));
            continue;
        }
        // A second resource of the same name would replace the first in the folder while the file
        // still listed the freed one.
        if (std::find(seen.begin(), seen.end(), normalized.value()) != seen.end())
        {
            errors.push_back(new ResourceAlreadyExists(normalized.value()));
            continue;
        }
        seen.push_back(normalized.value());
    }

    result.texture = texture.value();
    result.file = fileName.value();
    result.no_mipmaps = noMipmaps;
    result.atlas = entries;
}

// mayRename is true only for an image file this atlas has just made. A file borrowed from another
// owner must keep its name, so it gets no second try.
bool TextureAtlasFile::loadTexture(lyr::Texture* texture, ResourceFile* imageFile, const parse_result& parsed,
                                   const picojson::value& options, bool mayRename) const
{
    Renderer* renderer = m_tree ? m_tree->renderer() : nullptr;
    const bool storeLinks = m_tree && m_tree->shouldStoreLinks();
    if (texture->tryLoad(*imageFile, renderer, options, storeLinks))
        return true;
    // A relative plain path is tried once more next to the atlas file.
    if (!mayRename || lyr::util::isAbsolutePath(parsed.file) || imageFile->rfi().type != 0 || m_rfi.type != 0)
        return false;
    const String folder = paths::folderOf(m_rfi.path);
    if (folder.empty())
        return false;
    // For an atlas at maps/a.json and the image a.png, the second try reads maps/a.png. The image
    // file keeps the new name after success.
    imageFile->setName(paths::join(folder, parsed.file));
    picojson::value retryOptions = options;
    // The options name the file as well and have to agree with the path now being tried. They are
    // changed in a copy, as the caller's are constant.
    if (retryOptions.is<picojson::object>() && retryOptions.contains("filename"))
        retryOptions.get<picojson::object>()["filename"] = picojson::value(std::string(imageFile->name()));
    return texture->tryLoad(*imageFile, renderer, retryOptions, storeLinks);
}

// Expects entries that passed tryParsePartial. The options are newly allocated and belong to the
// caller, who must put them into a folder or free the list.
void TextureAtlasFile::fillOptionsList(const parse_result& parsed, ResourceList& list, Resource* texture) const
{
    lyr::Texture* pixels = dynamic_cast<lyr::Texture*>(texture);
    const bool storeLinks = m_tree && m_tree->shouldStoreLinks();
    for (const picojson::value& entry : parsed.atlas)
    {
        const Maybe<String> name = paths::storedName(stringMember(entry, "name").value());
        const Size2D size = picojson::to_type<Size2D>(picojson::get_property(entry, "size")).value();
        const Rect2D texrect = picojson::to_type<Rect2D>(picojson::get_property(entry, "texrect")).value();

        Sprite2D::Options* options = new Sprite2D::Options();
        options->Texture = parsed.texture;
        options->TextureRectangle = texrect;
        // The sprite starts out at the origin in its own size: 32 x 16 gives the corners (0,0),
        // (32,0), (32,16), (0,16).
        options->Rectangle = Rect2D(Point2D(0, 0), Point2D(size.width, 0), Point2D(size.width, size.height),
                                    Point2D(0, size.height));
        const Maybe<Color> key = picojson::to_type<Color>(picojson::get_property(entry, "transparent"));
        if (key.exists())
        {
            // The key is stored in the options and also written into the pixels, limited to this
            // sprite's rectangle, so other sprites in the atlas may use the same colour visibly.
            // It has to happen before the texture is uploaded.
            options->Transparent = true;
            options->TransparentColor = key.value();
            if (pixels)
                pixels->setAlpha(255, key.value(), texrect);
        }
        if (storeLinks)
            options->enableStoringLinks();
        options->setName(name.value());
        options->setFactoryName(Sprite2D::Options::globalMetaData()->name());
        list.push_back({name.value(), options});
    }
}

ErrorList TextureAtlasFile::load(Folder* folder)
{
    ErrorList errors;
    if (!folder)
    {
        errors.push_back(new ResourceLoadError(m_name));
        return errors;
    }
    parse_result parsed;
    tryParsePartial(parsed, errors, false);
    if (!errors.empty())
        return errors;

    // Comes after the parse, so a broken document leaves the image file of an earlier load in
    // place.
    dropImageFile();

    lyr::Texture* texture = nullptr;
    ResourceFile* imageFile = nullptr;
    // A texture already in the folder under this name is used as it is: the document's "file" is
    // not read and imageFile stays null, which below means that the atlas owns neither.
    if (Resource* existing = folder->resource(parsed.texture))
    {
        texture = dynamic_cast<lyr::Texture*>(existing);
        // The exact class is required here, so a texture of a derived class is refused, while a
        // reload accepts one.
        if (existing->metaData()->name() != textureClassName() || !texture)
        {
            errors.push_back(new ResourceLoadError(m_name));
            return errors;
        }
    }
    else
    {
        imageFile = new ResourceFile(parsed.file);
        imageFile->setTree(m_tree);
        texture = new lyr::Texture();
        // The flag must be set before the texture is first uploaded, since it decides the filters
        // and mip levels there.
        texture->m_build_mipmaps = !parsed.no_mipmaps;
        if (!loadTexture(texture, imageFile, parsed, picojson::value(picojson::object()), true))
        {
            delete texture;
            delete imageFile;
            errors.push_back(new ResourceLoadError(parsed.texture));
            return errors;
        }
        texture->setPhysicalFile(imageFile);
        texture->setName(parsed.texture);
        texture->setFactoryName(textureClassName());
    }

    ResourceList options;
    fillOptionsList(parsed, options, texture);
    // Collected before anything is added, so that a name conflict leaves the folder as it was.
    errors << Tree::duplicatesToErrors(folder->duplicatesBetween(options));

    if (errors.empty())
    {
        if (imageFile)
        {
            folder->addResource(parsed.texture, texture, true);
            m_image_file = imageFile;
            setOwnTexture(texture);
        }
        replaceResources(options);
        folder->addResources(options, true);
    }
    else
    {
        // The qualification is needed: inside the class, plain free would find the member that
        // takes a TextureLoadResult. A texture found in the folder is not deleted, since this load
        // did not create it.
        resource::free(options);
        if (imageFile)
        {
            delete texture;
            delete imageFile;
        }
    }
    return errors;
}

// Loads the replacement without touching the tree, so the old texture stays in use until commit.
// Needs a tree with a root, which reload checks. After an error the caller passes the result to
// free.
void TextureAtlasFile::tryLoadNewTexture(const parse_result& parsed, TextureLoadResult& result,
                                         ErrorList& errors) const
{
    Resource* old = m_tree->root()->resource(parsed.texture);
    if (old)
    {
        result.old_texture = dynamic_cast<lyr::Texture*>(old);
        if (!old->metaData()->canBeCastedTo(textureClassName()) || !result.old_texture)
        {
            errors.push_back(new ResourceAlreadyExists(parsed.texture));
            return;
        }
    }
    result.new_texture = new lyr::Texture();
    result.new_texture->m_build_mipmaps = !parsed.no_mipmaps;

    // A texture loaded by another file stays listed there, so that file lists its successor; one
    // made in code has no file to lend and the atlas makes its own.
    if (result.old_texture && result.old_texture->file() && result.old_texture->file() != m_image_file)
    {
        result.new_image_file = result.old_texture->file();
        result.made_image_file = false;
    }
    else
    {
        result.new_image_file = new ResourceFile(parsed.file);
        result.new_image_file->setTree(m_tree);
        result.made_image_file = true;
    }

    picojson::object options;
    options["type"] = picojson::value(std::string(textureClassName()));
    options["filename"] = picojson::value(std::string(result.new_image_file->name()));
    options["name"] = picojson::value(std::string(parsed.texture));
    const ResourceFileIdentifier& image = result.new_image_file->rfi();
    // The atlas's own read already refreshed its archive; any other archive is read anew.
    if (image.type == 1 && (m_rfi.type != 1 || m_rfi.archive != image.archive))
        options["force_archive_reload"] = picojson::value(true);

    if (!loadTexture(result.new_texture, result.new_image_file, parsed, picojson::value(options),
                     result.made_image_file))
        errors.push_back(new ResourceLoadError(parsed.texture));
}

// Puts the loaded texture in place. It reports no errors, so it may be called only after all
// checks have passed. Clearing the result at the end gives up its ownership, so a later free would
// have nothing to delete.
void TextureAtlasFile::commit(const parse_result& parsed, TextureLoadResult& result)
{
    Folder* root = m_tree->root();
    lyr::Texture* fresh = result.new_texture;
    fresh->setName(parsed.texture);
    fresh->setFactoryName(textureClassName());
    if (result.old_texture)
    {
        if (!result.made_image_file)
        {
            // The borrowed file lists the new texture in place of the old one.
            ResourceFile* borrowed = result.new_image_file;
            // The listing is switched while the folder still holds the old texture, because the
            // pointer to it need not stay valid once the folder has let it go.
            borrowed->replace(result.old_texture, fresh);
            root->replaceResource(parsed.texture, fresh);
            fresh->setPhysicalFile(borrowed);
            result = TextureLoadResult();
            return;
        }
        root->replaceResource(parsed.texture, fresh);
    }
    else
    {
        root->addResource(parsed.texture, fresh, true);
    }
    // Runs after the folder has switched textures. The atlas's own reference has kept its former
    // texture alive until now, so its file pointer can still be cleared before the file is
    // deleted. The new image file is stored only afterwards, or it would be the one deleted.
    dropImageFile();
    m_image_file = result.new_image_file;
    m_image_file->setTree(m_tree);
    fresh->setPhysicalFile(m_image_file);
    setOwnTexture(fresh);
    result = TextureLoadResult();
}

void TextureAtlasFile::free(TextureLoadResult& result)
{
    delete result.new_texture;
    // A borrowed image file still belongs to the file's owner. The old texture is not deleted
    // either, as the folder goes on using it.
    if (result.made_image_file)
        delete result.new_image_file;
    result = TextureLoadResult();
}

ErrorList TextureAtlasFile::reload()
{
    ErrorList errors;
    if (!m_tree || !m_tree->root())
    {
        errors.push_back(new ResourceLoadError(m_name));
        return errors;
    }
    parse_result parsed;
    // Forces a fresh read, since a cached text would hide the change that the reload is meant to
    // pick up.
    tryParsePartial(parsed, errors, true);
    if (!errors.empty())
        return errors;

    TextureLoadResult texture;
    tryLoadNewTexture(parsed, texture, errors);
    if (!errors.empty())
    {
        free(texture);
        return errors;
    }

    ResourceList fresh;
    fillOptionsList(parsed, fresh, texture.new_texture);
    ResourceList old;
    createOldResourceList(old);
    ResourceList toAdd;
    ResourceList toReplace;
    ResourceList toRemove;
    // Splits the two lists into names that are new, names in both and names that are gone. With
    // old entries a, b and new entries b, c, that means add c, replace b, remove a.
    diffResourcesLists(old, fresh, toAdd, toReplace, toRemove);

    Folder* root = m_tree->root();
    // Only the names to add are checked: those to be replaced are in the folder already and would
    // count as duplicates.
    errors << Tree::duplicatesToErrors(root->duplicatesBetween(toAdd));
    // Sprite options that are still referenced cannot be dropped, so each becomes an error and
    // stops the whole reload.
    convertReferencedOptionsToBeRemovedToErrors(toRemove, errors);

    if (errors.empty())
    {
        // From here on the tree changes, and there is no way back: whatever could refuse the
        // reload has been asked above.
        root->addResources(toAdd, true);
        root->replaceResources(toReplace);
        root->removeResources(toRemove, true);
        replaceResources(fresh);
        commit(parsed, texture);
    }
    else
    {
        resource::free(fresh);
        free(texture);
    }
    return errors;
}

void TextureAtlasFile::dropImageFile()
{
    // The texture may have been given another physical file in the meantime; only a pointer to the
    // file about to be deleted is cleared.
    if (m_own_texture && m_own_texture->file() == m_image_file)
        m_own_texture->setPhysicalFile(nullptr);
    // Must come after the check above, since giving up the reference may destroy the texture.
    setOwnTexture(nullptr);
    delete m_image_file;
    m_image_file = nullptr;
}

void TextureAtlasFile::setOwnTexture(lyr::Texture* texture)
{
    // The new reference is taken before the old one is released. If both are the same texture, the
    // reverse order could bring its count to zero and destroy it.
    if (texture)
        texture->addRef();
    if (m_own_texture)
        m_own_texture->delRef();
    m_own_texture = texture;
}

void registerTextureAtlasFileType()
{
    // Loading an atlas creates sprite options under their factory name, so that type is registered
    // along with the file type.
    lyr::registerSpriteOptionsResourceType();
    builtins::registerFile("lyr::resource::TextureAtlasFile", [](Factory&) -> ResourceFile* {
        return new TextureAtlasFile();
    });
}

} // namespace lyr::resource
