#pragma once

namespace lyr
{

/// Anything bound before drawing (textures, glyph textures).
class Bindable
{
public:
    virtual ~Bindable() = default;
    virtual void bind() = 0;
};

} // namespace lyr
