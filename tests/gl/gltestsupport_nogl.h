/*
 * Lets tests run GL code paths with no display, by answering the host's questions from plain
 * members that a test can set or read.
 */
#pragma once

// Test-only host without a window: records log lines.

#include "gl/glhost.h"
#include "gl/opengl.h"

#include <string>
#include <vector>

namespace lyr::test
{

class RecordingHost : public GLHost
{
public:
    struct Line
    {
        int priority;
        std::string text;
    };

    // The back pointer lets messages from the OpenGL object and its function table reach this
    // host's lines.
    RecordingHost() { m_opengl.setRenderer(this); }
    void logLine(int priority, const String& text, const char*, int) override { lines.push_back({priority, text}); }
    OpenGL* openGLInfo() override { return &m_opengl; }
    bool drawsWithShaders() const override { return false; }
    unsigned int totalSceneObjects() const override { return scene_objects; }

    std::vector<Line> lines;
    unsigned int scene_objects = 0;

private:
    OpenGL m_opengl;
};

} // namespace lyr::test
