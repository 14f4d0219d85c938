// Paths of this build and of the source tree that tests read. A test program gets those it names with
// lyr_test_paths (cmake/LyrHelpers.cmake) from a small generated source of its own: kept out of the test files'
// compile flags, so that the compiler cache serves those files to a clone in any folder.
#pragma once

namespace lyrtest::paths
{

extern const char* const zeltRuntimeFolder;  ///< the staged runtime folder of the game
extern const char* const zeltExecutable;     ///< the game's program
extern const char* const sceneTestData;      ///< tests/scene/data
extern const char* const colorNamesFile;     ///< scripts/colortable/names.txt
extern const char* const tar7zTestData;      ///< tests/tar7z/data
extern const char* const animationsTestData; ///< tests/animations/data
extern const char* const dynamicTlsModule;   ///< a module with a thread-local block (tests/support)

} // namespace lyrtest::paths
