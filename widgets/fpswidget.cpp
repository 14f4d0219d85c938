#include "widgets/fpswidget.h"

#include "font/font.h"
#include "gl/camera.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "threads/mutex.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace widgets
{

namespace
{

// The default tree's root folder first, then its subtrees in order.
lyr::Font* findFont(lyr::Renderer* renderer, const lyr::String& name)
{
    lyr::resource::Tree* tree = renderer->tree("");
    if (!tree) {
        return nullptr;
    }
    if (lyr::resource::Resource* resource = tree->root() ? tree->root()->resource(name) : nullptr) {
        if (resource->isInstanceOf(lyr::Font::globalMetaData()->name())) {
            if (auto* font = dynamic_cast<lyr::Font*>(resource)) {
                return font;
            }
        }
    }
    for (lyr::resource::Tree* subtree : tree->subtrees()) {
        if (lyr::Font* font = subtree->get<lyr::Font>(name)) {
            return font;
        }
    }
    return nullptr;
}

} // namespace

FPSWidget::FPSWidget() : m_label(new lyr::Label()), m_scene(new lyr::Scene())
{
    m_label->addRef();
    m_scene->addRef();
}

FPSWidget::~FPSWidget()
{
    // Taken out with the scene's hooks, so that the renderer gives back what the label registered with it.
    if (m_bound) {
        m_scene->removeNow(m_label);
    }
    m_label->delRef();
    m_scene->delRef();
}

void FPSWidget::setProperties(const lyr::String& font, const lyr::Point2D& offset, unsigned int size,
                              unsigned int reservedCharacters, const lyr::AColor& color)
{
    m_font_name = font;
    m_offset = offset;
    m_reserved_characters = reservedCharacters;
    m_label->setSize(size);
    m_label->setColor(color);
}

void FPSWidget::toggleDisplay()
{
    m_shown = !m_shown;
}

void FPSWidget::init(lyr::Renderer* renderer)
{
    m_renderer = renderer;
    lyr::Font* font = renderer ? findFont(renderer, m_font_name) : nullptr;
    if (!font) {
        return;
    }
    m_scene->setCamera(new lyr::OrthographicCamera());
    m_scene->setRenderer(renderer);
    m_label->setFont(font);
    if (!m_bound) {
        // The scene gives the label itself, tells it so and tells it of its renderer.
        m_scene->add(m_label);
        m_bound = true;
    }

    // Read before the font's lock: a label's own locks come before a font's.
    const unsigned int labelSize = m_label->size();
    double widthOfW = 0.0;
    {
        lyr::ScopedLock lock(&font->stateLock());
        font->setSize(labelSize);
        widthOfW = font->size("W", 0).width;
    }
    const lyr::Settings* settings = renderer->settings();
    m_label->setPoint(settings->width() - m_offset.x() - m_reserved_characters * widthOfW,
                      settings->height() - m_offset.y());
}

void FPSWidget::process() const
{
    if (!m_shown || !m_bound || !m_renderer) {
        return;
    }
    m_label->setString(fpsText(m_renderer->fps()));
    m_scene->render();
}

lyr::String FPSWidget::fpsText(double fps)
{
    if (!std::isfinite(fps) || fps < 0.0) {
        return "0";
    }
    return lyr::String(std::to_string(static_cast<long long>(std::min(fps, 1e15))));
}

} // namespace widgets
