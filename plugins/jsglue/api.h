/*
 * Declares the functions that exposeAPI calls to register the script API, split by subject so that
 * one source file can implement several of them.
 */
#pragma once

namespace lyr::jsglue
{

// A forward declaration is enough because the prototypes only pass Context by pointer; a source
// file that uses its members includes context.h itself.
class Context;

// The entries of exposeAPI, in the order it registers them.
void exposeSettings(Context* context);
void exposeTimer(Context* context);
void exposeThread(Context* context);
void exposeWindow(Context* context);
void exposeLog(Context* context);
void exposeLogConsoleTarget(Context* context);
void exposeLogFileTarget(Context* context);
void exposeLogTargetFunctions(Context* context);
void exposeMutex(Context* context);
void exposeSemaphore(Context* context);
void exposeMouseCursor(Context* context);
void exposeOpenGL(Context* context);
void exposeResourceTree(Context* context);
void exposeResourceFile(Context* context);
void exposeDatabase(Context* context);
void exposeTable(Context* context);
void exposeInputEvents(Context* context);
void exposeKeyboardFunctions(Context* context);
void exposeJSControls(Context* context);
void exposePipeline(Context* context);
void exposePipelineHooks(Context* context);
void exposeWay(Context* context);

} // namespace lyr::jsglue
