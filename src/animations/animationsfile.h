#pragma once

#include "animations/animationsfactory.h"
#include "core/tuples.h"
#include "db/json.h"
#include "resource/errors.h"
#include "resource/resourcefile.h"

namespace lyr::animations
{

/// A resource-list file of named animations: a JSON object whose keys are resource names and whose
/// values give "type" and the type's keys. Loading is all or nothing: any error adds nothing and
/// every error is reported.
class File : public lyr::resource::ResourceFile
{
public:
    explicit File(const lyr::String& name = lyr::String());
    ~File() override;

    /// load(folder, false).
    lyr::resource::ErrorList load(lyr::resource::Folder* folder) override;
    /// load(tree root, true).
    lyr::resource::ErrorList reload() override;
    bool supportsLoadingFromTar7z() const override { return true; }
    /// Creates, checks and puts the file's animations into the folder; the errors (owned by the
    /// caller), empty on success.
    virtual lyr::resource::ErrorList load(lyr::resource::Folder* folder, bool force);

    using Entries = lyr::Vector<lyr::Pair<lyr::String, picojson::value>>;
    /// Reads the document into (name, entry) pairs in ascending name order.
    void tryParsePartial(Entries& entries, lyr::resource::ErrorList& errors, bool force) const;

    Factory& factory() { return m_factory; }

private:
    Factory m_factory;
};

/// Registers "lyr::animations::File" with every new resource factory.
void registerAnimationFileType();

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::File", false, lyr::animations::File);
