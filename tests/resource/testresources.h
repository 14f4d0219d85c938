#pragma once

#include "resource/resource.h"
#include "resource/resourcefile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lyrtest
{

// Loads the text of its file; a file holding "fail" (or none) fails to load.
class TextResource : public lyr::resource::Resource
{
public:
    LYR_CLASS_METADATA("lyrtest::TextResource", lyr::resource::Resource)

    bool load(lyr::resource::ResourceFile& file, lyr::Renderer*, const picojson::value&) override
    {
        ++loads;
        const lyr::Maybe<lyr::String> read = file.tryReadToString(forceArchive(file));
        if (!read.exists() || read.value() == "fail")
            return false;
        text = read.value();
        return true;
    }
    bool supportsLoadingFromTar7z() const override { return true; }

    static bool forceArchive(lyr::resource::ResourceFile&) { return false; }

    lyr::String text;
    int loads = 0;
};

// Another class: lookups for TextResource pass it over.
class OtherResource : public lyr::resource::Resource
{
public:
    LYR_CLASS_METADATA("lyrtest::OtherResource", lyr::resource::Resource)
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
};

// Counts its live instances, so that tests see what was destroyed.
class CountedResource : public lyr::resource::Resource
{
public:
    LYR_CLASS_METADATA("lyrtest::CountedResource", lyr::resource::Resource)
    CountedResource() { ++alive; }
    ~CountedResource() override { --alive; }
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
    static inline int alive = 0;
};

// A scratch folder under the system temporary folder, removed at the end.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() / ("lyr_resource_" + name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }

    std::string path(const std::string& relative = "") const
    {
        return relative.empty() ? m_path.string() : (m_path / relative).string();
    }
    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path m_path;
};

} // namespace lyrtest

LYR_DB_TYPENAME("lyrtest::TextResource", true, lyrtest::TextResource);
