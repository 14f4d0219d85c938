/*
 * Builds a small folder tree on disk and loads shader sources from it by relative path. The
 * working directory and the executable folder are set to different places, so a successful load
 * can only have come from the second. Both are process-wide settings and are put back at the end.
 */
#include "gl/shader.h"
#include "os/executablepath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Shader files given by a relative path that the working directory does not hold are read next to the
// executable; a missing file or a folder changes nothing.
TEST(ShaderFiles, RelativePathsAreTriedNextToTheExecutable)
{
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("lyr_shader_files_" + std::to_string(::getpid()));
    fs::create_directories(root / "bin" / "shaders");
    // A directory named like a shader file, to show that merely existing is not enough to load.
    fs::create_directories(root / "work" / "folder.vert");
    const fs::path previous = fs::current_path();
    fs::current_path(root / "work");
    lyr::os::set_executable_folder((root / "bin").string());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // shader reads it.
    std::ofstream(root / "bin" / "shaders" / "a.vert") << "void main() { gl_Position = vec4(0.0); }\n";
    std::ofstream(root / "bin" / "shaders" / "a.frag") << "void main() { gl_FragColor = vec4(1.0); }\n";

    struct Case {
        const char* path;
        bool vertex;
        bool loads;
    };
    const Case cases[] = {
        {"shaders/a.vert", true, true},
        {"shaders\\a.frag", false, true},
        {"shaders/missing.vert", true, false},
        {"folder.vert", true, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        lyr::Shader shader;
        const bool loaded = c.vertex ? shader.loadVertexProgramFromFile(c.path) : shader.loadFragmentProgramFromFile(c.path);
        EXPECT_EQ(loaded, c.loads);
        const lyr::Maybe<lyr::String>& text = c.vertex ? shader.vertexProgram() : shader.fragmentProgram();
        EXPECT_EQ(text.exists(), c.loads);
        if (c.loads) {
            EXPECT_NE(text.value().find("void main()"), std::string::npos);
        }
    }

    lyr::os::set_executable_folder("");
    // Leave the tree before deleting it, so that the process does not stay in a removed directory.
    fs::current_path(previous);
    fs::remove_all(root);
}

}  // namespace
