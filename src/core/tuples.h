#pragma once

namespace lyr {

/// Plain aggregates of two, three and four values, read and set by position.
template <typename A, typename B>
struct Pair {
    A first{};
    B second{};

    friend bool operator==(const Pair&, const Pair&) = default;
};

template <typename A, typename B, typename C>
struct Triplet {
    A first{};
    B second{};
    C third{};

    friend bool operator==(const Triplet&, const Triplet&) = default;
};

template <typename A, typename B, typename C, typename D>
struct Quadruplet {
    A first{};
    B second{};
    C third{};
    D fourth{};

    friend bool operator==(const Quadruplet&, const Quadruplet&) = default;
};

}  // namespace lyr
