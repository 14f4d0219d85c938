#pragma once

#include "db/classmetadata.h"
#include "resource/errors.h"
#include "resource/resource.h"

#include <string>
#include <vector>

namespace customtest
{

// A resource whose class casts to "lyr::Font" without linking the font area.
class FontLike : public lyr::resource::Resource
{
public:
    static lyr::ClassMetaData* globalMetaData()
    {
        static lyr::ClassMetaData* const record = [] {
            bool created = false;
            lyr::ClassMetaData* font = lyr::ClassMetaDataContainer::ref()->get("lyr::Font", created);
            lyr::ClassMetaData* own = lyr::internal::buildClassMetaData("customtest::FontLike", font);
            own->addAncestor(lyr::resource::Resource::globalMetaData());
            return own;
        }();
        return record;
    }
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
};

// Any other resource class (a texture stands for it).
class Plain : public lyr::resource::Resource
{
public:
    LYR_CLASS_METADATA("customtest::Plain", lyr::resource::Resource)
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
};

// "Class: message" per error; the errors are deleted.
inline std::vector<std::string> describe(const lyr::resource::ErrorList& errors)
{
    std::vector<std::string> out;
    for (lyr::resource::Error* e : errors)
    {
        std::string name = e->metaData()->name();
        out.push_back(name.substr(name.rfind(':') + 1) + ": " + e->what());
        delete e;
    }
    return out;
}

} // namespace customtest
