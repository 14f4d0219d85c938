/*
 * Packs rectangular items into one area that grows as needed, then copies their pixels into a
 * result item. Callers set the options, queue items with add and call pack, which sorts the queue
 * and places each block in a free node of a tree, enlarging the root when none fits. Growth wraps
 * the old root in a new one at the same origin, so blocks placed earlier keep their positions.
 * Each block's fit node gives its place afterwards.
 */
#pragma once

// A growing two-way tree of rectangles that packs blocks into one area.

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace framepacker
{

struct vec2
{
    int x = 0;
    int y = 0;
};

// Half-open: max lies one past the last column and row, so the size is max minus min without
// adding 1.
struct rect
{
    vec2 min;
    vec2 max;

    int width() const { return max.x - min.x; }
    int height() const { return max.y - min.y; }
    vec2 size() const { return {width(), height()}; }
};

inline std::ostream& operator<<(std::ostream& out, const vec2& v)
{
    return out << "{" << v.x << "," << v.y << "}";
}

inline std::ostream& operator<<(std::ostream& out, const rect& r)
{
    // Prints the corner and the size, not max: (2,3) to (10,8) gives {{2,3},{8,5}}.
    return out << "{" << r.min << "," << r.size() << "}";
}

/// The part of a path after its last slash or backslash.
inline std::string basename(const std::string& path)
{
    const std::string::size_type at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A node is either a free leaf or used, meaning split: a block sits in its top-left corner and the
// remaining space belongs to down and right.
struct node
{
    rect area;
    bool used = false;
    std::shared_ptr<node> down;
    std::shared_ptr<node> right;

    node() = default;
    node(int x0, int y0, int x1, int y1) : area{{x0, y0}, {x1, y1}} {}

    /// Releases both subtrees.
    void clear()
    {
        if (down) {
            down->clear();
            down.reset();
        }
        if (right) {
            right->clear();
            right.reset();
        }
    }
};

template <typename T>
struct block
{
    // Null until placed. The block's outer corner is fit->area.min; the node's area may be larger
    // than the block.
    std::shared_ptr<node> fit;
    std::shared_ptr<T> item;
    // The part of the item to pack, in item coordinates and without margin.
    rect region;
    std::string path;
    std::string name;
    bool rotated = false;
};

/// Packs items of type T. T offers width(), height(), area(), resize(w, h), is_transparent(x, y),
/// pixel(x, y), pixel(x, y, value) and copy_from(source, sx, sy, w, h, dx, dy).
template <typename T>
class packer
{
public:
    using block_type = block<T>;
    using block_list = std::vector<std::pair<std::string, block_type>>;
    using comparator_type = bool (*)(const block_type&, const block_type&);

    comparator_type comparator = &compare_area;
    // Added on all four sides: a 10 x 6 block with margin 2 takes up 14 x 10.
    int margin = 0;
    bool allow_rotate = false;
    bool power_of_two = true;
    // Read by add, so it must be set before items are queued; the other options are read by pack.
    bool trim = false;
    int init_width = 0;
    int init_height = 0;
    // pack hands out pointers to these elements and sorts them in place, so a later add or pack
    // makes earlier pointers unreliable.
    block_list blocks;
    std::shared_ptr<node> root;

    ~packer()
    {
        tidy();
        if (root)
            root->clear();
    }

    /// Queues an item under a path; dropped when a block of the same name is queued already.
    void add(const std::string& path, const std::shared_ptr<T>& item)
    {
        // Names are compared without their directory: after a/x.png, b/x.png is dropped. The item
        // must not be null.
        const std::string name = basename(path);
        for (const auto& queued : blocks)
            if (queued.first == name)
                return;
        block_type b;
        b.item = item;
        b.path = path;
        b.name = name;
        b.region = rect{{0, 0}, {item->width(), item->height()}};
        if (trim)
            trim_region(b);
        blocks.emplace_back(name, std::move(b));
    }

    /// Larger areas first.
    static bool compare_area(const block_type& a, const block_type& b)
    {
        return area_of(b.region) < area_of(a.region);
    }

    /// Packs the queued blocks; placed ones go to packed, the others to failed, and result takes the
    /// packed size and the placed items.
    void pack(T& result, std::vector<block_type*>& packed, std::vector<block_type*>& failed)
    {
        // The lists passed in must be empty: the copy loop below walks all of packed and needs a
        // fit in each entry, and this call has just reset the old ones.
        tidy();
        // Stable, so blocks that compare equal keep the order in which they were queued.
        std::stable_sort(blocks.begin(), blocks.end(),
                         [this](const auto& a, const auto& b) { return comparator(a.second, b.second); });
        if (root)
            root->clear();
        // A given size is only the starting size; the root can still grow beyond it.
        if (init_width != 0 || init_height != 0)
            root = std::make_shared<node>(0, 0, init_width, init_height);
        else if (!blocks.empty())
            root = std::make_shared<node>(0, 0, blocks.front().second.region.width() + 2 * margin,
                                          blocks.front().second.region.height() + 2 * margin);
        else
            root = std::make_shared<node>(0, 0, 0, 0);

        for (auto& entry : blocks) {
            block_type& b = entry.second;
            int w = b.region.width() + 2 * margin;
            int h = b.region.height() + 2 * margin;
            b.fit = place(w, h);
            if (!b.fit && allow_rotate) {
                std::swap(w, h);
                b.fit = place(w, h);
                b.rotated = b.fit != nullptr;
            }
            if (b.fit)
                packed.push_back(&b);
            else
                failed.push_back(&b);
        }

        int width = root->area.width();
        int height = root->area.height();
        if (power_of_two) {
            width = round_up(width);
            height = round_up(height);
        }
        // The size is known only now, since any placement may have enlarged the root.
        result.resize(width, height);
        for (block_type* b : packed) {
            if (b->rotated)
                continue;
            // The source row is measured from the other end of the item: height 10 and region rows
            // 2 to 7 give 10 - 7 = 3, and an untrimmed block gives 0. The target skips the margin:
            // a node at x 20 with margin 2 puts pixels at 22.
            result.copy_from(*b->item, b->region.min.x, b->item->height() - b->region.max.y, b->region.width(),
                             b->region.height(), b->fit->area.min.x + margin, b->fit->area.min.y + margin);
        }
    }

    /// The first free node of at least w x h, searching right before down.
    std::shared_ptr<node> find(const std::shared_ptr<node>& n, int w, int h)
    {
        if (!n)
            return nullptr;
        if (n->used) {
            std::shared_ptr<node> found = find(n->right, w, h);
            return found ? found : find(n->down, w, h);
        }
        if (n->area.width() >= w && n->area.height() >= h)
            return n;
        return nullptr;
    }

    // Takes the top-left w x h of a free node. Placing 30 x 20 in a 100 x 100 node at the origin
    // leaves right as (30,0) to (100,20) and down as (0,20) to (100,100), which do not overlap.
    std::shared_ptr<node> split(const std::shared_ptr<node>& n, int w, int h)
    {
        n->used = true;
        n->down = std::make_shared<node>(n->area.min.x, n->area.min.y + h, n->area.max.x, n->area.max.y);
        n->right = std::make_shared<node>(n->area.min.x + w, n->area.min.y, n->area.max.x, n->area.min.y + h);
        return n;
    }

    // Needs h to be at most the root's height, so that the new strip, w wide and as high as the
    // root, holds the block. A 64 x 64 root and a 32 x 16 block give a 96 x 64 root with the block
    // at (64,0).
    std::shared_ptr<node> grow_right(int w, int h)
    {
        const int rw = root->area.width();
        const int rh = root->area.height();
        auto grown = std::make_shared<node>(0, 0, rw + w, rh);
        grown->used = true;
        grown->down = root;
        grown->right = std::make_shared<node>(rw, 0, rw + w, rh);
        root = grown;
        std::shared_ptr<node> n = find(root, w, h);
        return n ? split(n, w, h) : nullptr;
    }

    // Mirror of grow_right, needing w to be at most the root's width. The search visits the old
    // root first, but place has already found no room there, so the block lands in the new strip.
    std::shared_ptr<node> grow_down(int w, int h)
    {
        const int rw = root->area.width();
        const int rh = root->area.height();
        auto grown = std::make_shared<node>(0, 0, rw, rh + h);
        grown->used = true;
        grown->right = root;
        grown->down = std::make_shared<node>(0, rh, rw, rh + h);
        root = grown;
        std::shared_ptr<node> n = find(root, w, h);
        return n ? split(n, w, h) : nullptr;
    }

    /// Forgets where every queued block was placed.
    void tidy()
    {
        for (auto& entry : blocks) {
            if (entry.second.fit)
                entry.second.fit->clear();
            entry.second.fit.reset();
            entry.second.rotated = false;
        }
    }

private:
    // Widened before multiplying, since the product of two int sides can exceed int.
    static long long area_of(const rect& r) { return static_cast<long long>(r.width()) * r.height(); }

    /// The smallest power of two not below x; 1 for x up to 1.
    static long long p(long long x)
    {
        long long v = 1;
        while (v < x)
            v <<= 1;
        return v;
    }

    static int round_up(int value)
    {
        if (value <= 0)
            return value == 0 ? 0 : value;
        // 300 becomes 512, while 256 stays 256.
        return static_cast<int>(std::pow(2.0, std::ceil(std::log2(static_cast<double>(value)))));
    }

    // Uses free space first, then grows towards the side that keeps the rounded sizes balanced.
    // With a full 128 x 64 root and a 64 x 64 block, growing right would need p(64) >= p(192),
    // that is 64 >= 256, but growing down needs p(128) >= p(128), so the root becomes 128 x 128.
    std::shared_ptr<node> place(int w, int h)
    {
        if (std::shared_ptr<node> n = find(root, w, h))
            return split(n, w, h);
        const int rw = root->area.width();
        const int rh = root->area.height();
        const bool can_grow_down = w <= rw;
        const bool can_grow_right = h <= rh;
        const bool should_grow_right = can_grow_right && p(rh) >= p(static_cast<long long>(rw) + w);
        const bool should_grow_down = can_grow_down && p(rw) >= p(static_cast<long long>(rh) + h);
        if (should_grow_right)
            return grow_right(w, h);
        if (should_grow_down)
            return grow_down(w, h);
        if (can_grow_right)
            return grow_right(w, h);
        if (can_grow_down)
            return grow_down(w, h);
        // Reached when the block is both wider and higher than the root. Sorting by compare_area
        // with a root sized from the first block rules this out; another comparator or an initial
        // size may not.
        return nullptr;
    }

    void trim_region(block_type& b)
    {
        const T& item = *b.item;
        // Starts inside out, so the first opaque pixel sets all four bounds. If none is found, x1
        // stays below x0 or equal to it and the full region is kept.
        int x0 = item.width(), y0 = item.height(), x1 = 0, y1 = 0;
        for (int y = 0; y < item.height(); ++y)
            for (int x = 0; x < item.width(); ++x)
                if (!item.is_transparent(x, y)) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    // One past the pixel, as max is exclusive: opaque columns 2 to 4 give x0 = 2
                    // and x1 = 5.
                    x1 = std::max(x1, x + 1);
                    y1 = std::max(y1, y + 1);
                }
        if (x1 > x0 && y1 > y0)
            b.region = rect{{x0, y0}, {x1, y1}};
    }
};

} // namespace framepacker
