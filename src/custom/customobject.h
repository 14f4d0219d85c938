#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/schema.h"
#include "custom/customschema.h"
#include "resource/link.h"
#include "scene/label.h"
#include "scene/scenenode.h"
#include "scene/sprite2d.h"

namespace lyr
{
class Texture;
}

namespace lyr::db::custom
{

/// A scene node whose extra fields come from a custom schema named by resource path. It owns an inner
/// sprite and an inner label and forwards their settings to both; the schema's resource decides which
/// of the two is drawn (sprite options: the sprite, a font: the label, anything else: nothing).
///
/// Schema chain: the scene node's class schema, the object's own default schema (twenty keys), then the
/// instance schema holding only the custom fields. Loading the "schema" key applies that schema before
/// the instance schema reads its own keys, so the fields of the named schema load from the same JSON.
/// Takes no lock of its own; loaded on a database's loading thread, drawn on the main thread.
class Object : public lyr::SceneNode
{
public:
    Object();
    ~Object() override;

    LYR_CLASS_METADATA("lyr::db::custom::Object", lyr::SceneNode)

    /// The instance schema (custom fields over the default schema).
    lyr::db::schema::Schema* schema() const override;
    bool load(const picojson::value& json) override;
    /// Points the schema link, the sprite and the label at that tree.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName) override;

    const lyr::String& schemaName() const;
    /// Links the schema of that path, looked up again even when the path is unchanged, and applies it (null
    /// when it does not resolve).
    void setSchemaName(const lyr::String& name);
    /// Applies a schema: the view follows its resource, the custom fields follow its fields (kept,
    /// replaced or re-defaulted by name and type). Null drops every custom field and the view.
    void updateConfiguration(Schema* schema);
    /// The custom fields (the instance schema's own properties).
    const lyr::PtrHash<lyr::String, lyr::db::Property>& schemaProperties() const;
    /// Copies every custom field value from an object of the same schema name; all or nothing.
    bool copyCustomPropertyValuesFrom(Object* other);
    /// Whether the drawn inner node's class casts to name; false when nothing is drawn.
    bool innerTypeIs(const lyr::String& name) const;
    bool canBeRendered() const { return m_current_view != nullptr; }

    // Scene node operations.
    void render() override;
    virtual lyr::Rect2D renderableArea() const;
    void regions(lyr::Vector<lyr::Rect2D>& out) override;
    bool canBeRotated() const override { return true; }
    void rotate(double delta) override;
    void setScene(lyr::Scene* scene) override;
    void setShaderFunction(lyr::ShaderFunction* function) override;
    void rendererChanged() override;
    void onAddedToScene() override;
    void onRemovedFromScene() override;
    void moveBy(const lyr::Point2D& delta) override;

    lyr::Rect2D area() const;
    void setArea(const lyr::Rect2D& area);
    double angle() const;
    void setAngle(double angle);
    lyr::AColor color() const;
    void setColor(const lyr::AColor& color);
    void makeSpanBetweenPoints(const lyr::Point2D& p1, const lyr::Point2D& p2);

    // Label settings.
    unsigned int fontSize() const;
    void setFontSize(unsigned int size);
    lyr::String fontName() const;
    void setFontName(const lyr::String& name);
    float lineSpacingRatio() const;
    void setLineSpacingRatio(float ratio);
    const lyr::String& string() const;
    void setString(const lyr::String& text);
    unsigned int maximalLineWidth() const;
    void setMaximalLineWidth(unsigned int width);
    unsigned int maximalLinesCount() const;
    void setMaximalLinesCount(unsigned int count);
    lyr::Label::OverflowStrategy overflowStrategy() const;
    void setOverflowStrategy(lyr::Label::OverflowStrategy strategy);
    unsigned int overflowStrategyAsIndex() const;
    void setOverflowStrategyFromIndex(unsigned int index);
    lyr::Label::BreakText breakText() const;
    void setBreakText(lyr::Label::BreakText value);
    unsigned int breakTextAsIndex() const;
    void setBreakTextFromIndex(unsigned int index);
    lyr::Label::TextEllipsisPosition textEllipsis() const;
    void setTextEllipsisPosition(lyr::Label::TextEllipsisPosition position);
    unsigned int textEllipsisAsIndex() const;
    void setTextEllipsisPositionAsIndex(unsigned int index);
    lyr::Label::OverflowStrategy overflowStrategyForLines() const;
    void setOverflowStrategyForLines(lyr::Label::OverflowStrategy strategy);
    unsigned int overflowStrategyForLinesAsIndex() const;
    void setOverflowStrategyForLinesFromIndex(unsigned int index);
    lyr::Label::TextEllipsisPosition textEllipsisForLines() const;
    void setTextEllipsisPositionForLines(lyr::Label::TextEllipsisPosition position);
    unsigned int textEllipsisForLinesAsIndex() const;
    void setTextEllipsisPositionForLinesAsIndex(unsigned int index);
    bool hasFormatting() const;
    void setHasFormatting(bool formatting);
    void makeFormatted() { setHasFormatting(true); }
    void disableFormatting() { setHasFormatting(false); }
    unsigned int renderedStringLength() const;
    void setRenderingStringLimit(unsigned int limit);
    void clearRenderingStringLimit();
    /// The inner label's limit, empty while none is set.
    lyr::Maybe<unsigned int> renderingStringLimit() const;
    void setRenderingStringLimitAsRatioToLength(double ratio);

    // Sprite settings.
    const lyr::String& options() const;
    void setOptions(const lyr::String& name);
    lyr::Rect2D textureCoordinates() const;
    void setTextureCoordinates(const lyr::Rect2D& coordinates);
    bool flipX() const;
    void setFlipX(bool flip);
    bool flipY() const;
    void setFlipY(bool flip);
    lyr::Texture* texture() const;
    void setTexture(lyr::Texture* texture);
    lyr::String textureName() const;
    void setTextureName(const lyr::String& name);

    /// The drawn inner node (the sprite, the label or null) and both inner nodes, for inspection.
    lyr::SceneNode* currentView() const { return m_current_view; }
    lyr::Sprite2D* sprite() const { return m_sprite; }
    lyr::Label* label() const { return m_label; }

protected:
    void initDefaultSchema();

private:
    lyr::SceneNode* m_current_view = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::Label* m_label = nullptr;
    lyr::db::schema::Schema* m_my_schema = nullptr;
    lyr::db::schema::Schema* m_default_schema = nullptr;
    lyr::resource::Link<Schema> m_link;
};

} // namespace lyr::db::custom

LYR_DB_TYPENAME("lyr::db::custom::Object", true, lyr::db::custom::Object);
