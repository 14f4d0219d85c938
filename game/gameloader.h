#pragma once

#include "threads/timer.h"

#include <cstdint>

namespace lyr::resource
{
class Tree;
}

namespace game
{

class LoaderScreen;

/// The load callbacks the start-up sequence installs on a tree while the loader screen shows its lists loading: each
/// entry is reported as it starts and as it ends, the progress grows by the list's worth in equal parts per entry,
/// and each error becomes the loader's fatal error. They run on the thread that loads the tree.
class LoaderLoadCallbacks
{
public:
    /// Installs the four callbacks on the tree; progress is the sequence's, handed to the loader after each entry.
    LoaderLoadCallbacks(lyr::resource::Tree* tree, LoaderScreen* loader, double* progress);
    LoaderLoadCallbacks(const LoaderLoadCallbacks&) = delete;
    LoaderLoadCallbacks& operator=(const LoaderLoadCallbacks&) = delete;
    /// Takes the callbacks off the tree: a later load into it reports nothing.
    ~LoaderLoadCallbacks();

    /// The number of loader steps (0.05 each) one whole list is worth.
    void setMultiplier(double multiplier) { m_multiplier = multiplier; }
    double multiplier() const { return m_multiplier; }

private:
    lyr::resource::Tree* m_tree;
    LoaderScreen* m_loader;
    double* m_progress;
    double m_multiplier = 4.0;
    uint32_t m_entry_count = 0;
    lyr::Timer m_entry_timer;
};

} // namespace game
