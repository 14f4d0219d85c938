#pragma once

/// What the engine needs registered once per process, before any database, tree or script context is made (and
/// before the renderer: its default tree takes the resource creators registered when it is made). Later calls do
/// nothing.
void registerEngineTypes();
