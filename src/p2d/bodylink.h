#pragma once

namespace lyr::p2d
{

class Body;

/// A pointer to a body that holds no reference: the body clears it when it is destroyed. For links that
/// must not keep a body alive (a wall and its bodies, an elastic force and its other body).
class BodyLink
{
public:
    BodyLink() = default;
    explicit BodyLink(Body* body) { reset(body); }
    BodyLink(const BodyLink& other) : BodyLink(other.m_body) {}
    BodyLink& operator=(const BodyLink& other)
    {
        reset(other.m_body);
        return *this;
    }
    ~BodyLink() { reset(nullptr); }

    /// Points at another body, or at none.
    void reset(Body* body);
    Body* get() const { return m_body; }

private:
    friend class Body;
    Body* m_body = nullptr;
};

} // namespace lyr::p2d
