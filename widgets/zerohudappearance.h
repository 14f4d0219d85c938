#pragma once

#include "widgets/hudappearance.h"

namespace widgets
{

/// The look that draws nothing: zero metrics and three portrait tints that hide the portrait.
class ZeroHUDAppearance : public HUDAppearance
{
public:
    ZeroHUDAppearance();
    ~ZeroHUDAppearance() override;

    void render() override {}
    void setScene(lyr::Scene*) override {}
    void rendererChanged() override {}
    double rightWidth() const override { return 0.0; }
    /// (0, 0), shared by every instance.
    const lyr::Point2D& columnOffset() const override;
    double columnWidth() const override { return 0.0; }
    double columnHeight() const override { return 0.0; }
    /// Its own three tints, every byte 255.
    const lyr::Vector<lyr::AColor>& portraitColors() const override { return m_portrait_colors; }
    void run(lyr::Renderer*) override {}

private:
    lyr::Vector<lyr::AColor> m_portrait_colors;
};

} // namespace widgets
