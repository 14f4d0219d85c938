#pragma once

// Copies the staged game into a folder of a test's own, without what a run of the game leaves: the program itself,
// its log and its saved files.

#include "tests/support/buildpaths.h"

#include <filesystem>
#include <string>

namespace lyrtest
{

/// The staged runtime folder's files into root, those of its executable's folder into bin.
inline void stageGame(const std::filesystem::path& root, const std::filesystem::path& bin)
{
    namespace fs = std::filesystem;
    const fs::path staged(paths::zeltRuntimeFolder);
    for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
        if (entry.path().filename() != "bin") {
            fs::copy(entry.path(), root / entry.path().filename(), fs::copy_options::recursive);
        }
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(staged / "bin")) {
        const std::string name = entry.path().filename().string();
        const bool ofARun = name == "zelt" || name == "log.txt" || name == "config.json" || name == "highscores.json" ||
                            name == "progressstatus.json" || name == "console_history.txt";
        if (!ofARun) {
            fs::copy(entry.path(), bin / name, fs::copy_options::recursive);
        }
    }
}

} // namespace lyrtest
