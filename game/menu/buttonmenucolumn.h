#pragma once

#include "core/arcuptr.h"
#include "core/lyrstring.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "scene/scenenode.h"

namespace lyr
{
class Renderer;
class Sprite2D;
namespace animations
{
class Animation;
class Group;
class Instance;
class SimpleMovement;
} // namespace animations
} // namespace lyr

namespace game::menu
{

/// A decorative column of three sprites: a top-left cap, a middle piece and a bottom-right cap, which either slide
/// in together from a common line (a horizontal set) or come out of the middle piece while it stretches from zero
/// height (a vertical set). Reference counted.
class ButtonMenuColumn : public lyr::SceneNode
{
public:
    /// The six animations and six instances of one column.
    class Animations
    {
    public:
        explicit Animations(bool horizontal);
        ~Animations();
        Animations(const Animations&) = delete;
        Animations& operator=(const Animations&) = delete;

        void init(lyr::Sprite2D* topLeft, lyr::Sprite2D* bottomRight, lyr::Sprite2D* middle) const;
        void setTime(double ms) const;
        /// Every piece slides from (its middle's x, y) to its middle, and back on closing. Horizontal sets only.
        void setupHorizontalAnimation(double y) const;
        /// The caps come out of the middle piece's centre while it stretches from zero height. Vertical sets only.
        void setupVerticalAnimation() const;
        /// The top-left, bottom-right and middle opening instances.
        void addOpeningToGroup(lyr::animations::Group* group) const;
        void addClosingToGroup(lyr::animations::Group* group) const;
        bool horizontal() const { return m_horizontal; }

        lyr::animations::SimpleMovement* topLeftOpening() const { return m_top_left_opening.get(); }
        lyr::animations::SimpleMovement* topLeftClosing() const { return m_top_left_closing.get(); }
        lyr::animations::Instance* topLeftOpeningInstance() const { return m_top_left_opening_instance.get(); }
        lyr::animations::Instance* topLeftClosingInstance() const { return m_top_left_closing_instance.get(); }
        lyr::animations::SimpleMovement* bottomRightOpening() const { return m_bottom_right_opening.get(); }
        lyr::animations::SimpleMovement* bottomRightClosing() const { return m_bottom_right_closing.get(); }
        lyr::animations::Instance* bottomRightOpeningInstance() const
        {
            return m_bottom_right_opening_instance.get();
        }
        lyr::animations::Instance* bottomRightClosingInstance() const
        {
            return m_bottom_right_closing_instance.get();
        }
        /// A SimpleMovement in a horizontal set, a Resize in a vertical one.
        lyr::animations::Animation* middleOpening() const { return m_middle_opening.get(); }
        lyr::animations::Animation* middleClosing() const { return m_middle_closing.get(); }
        lyr::animations::Instance* middleOpeningInstance() const { return m_middle_opening_instance.get(); }
        lyr::animations::Instance* middleClosingInstance() const { return m_middle_closing_instance.get(); }

    private:
        bool m_horizontal;
        // Released in reverse order of declaration.
        lyr::ARCUPtr<lyr::animations::SimpleMovement> m_top_left_opening;
        lyr::ARCUPtr<lyr::animations::SimpleMovement> m_top_left_closing;
        lyr::ARCUPtr<lyr::animations::Instance> m_top_left_opening_instance;
        lyr::ARCUPtr<lyr::animations::Instance> m_top_left_closing_instance;
        lyr::ARCUPtr<lyr::animations::SimpleMovement> m_bottom_right_opening;
        lyr::ARCUPtr<lyr::animations::SimpleMovement> m_bottom_right_closing;
        lyr::ARCUPtr<lyr::animations::Instance> m_bottom_right_opening_instance;
        lyr::ARCUPtr<lyr::animations::Instance> m_bottom_right_closing_instance;
        lyr::ARCUPtr<lyr::animations::Animation> m_middle_opening;
        lyr::ARCUPtr<lyr::animations::Animation> m_middle_closing;
        lyr::ARCUPtr<lyr::animations::Instance> m_middle_opening_instance;
        lyr::ARCUPtr<lyr::animations::Instance> m_middle_closing_instance;
    };

    ButtonMenuColumn();
    ~ButtonMenuColumn() override;
    ButtonMenuColumn(const ButtonMenuColumn&) = delete;
    ButtonMenuColumn& operator=(const ButtonMenuColumn&) = delete;

    LYR_CLASS_METADATA("game::menu::ButtonMenuColumn", lyr::SceneNode)

    /// Top-left, middle and bottom-right, each if visible.
    void render() override;
    void rendererChanged() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    /// Gives the pieces' GL objects back.
    void onRemovedFromScene() override;

    lyr::Sprite2D* topLeft() const { return m_top_left; }
    lyr::Sprite2D* bottomRight() const { return m_bottom_right; }
    lyr::Sprite2D* middle() const { return m_middle; }
    Animations* animations() const { return m_animations; }
    bool horizontal() const { return m_horizontal; }
    /// The time of the set last given while one existed.
    double time() const { return m_time; }

    /// Stored and applied only while an animation set exists.
    void setTime(double ms);
    /// Makes a set of that kind unless one exists.
    void makeAnimated(bool horizontal);
    /// Makes a vertical set first when there is none.
    void addOpeningToGroup(lyr::animations::Group* group);
    void addClosingToGroup(lyr::animations::Group* group);
    /// The other's pieces (texture, texture coordinates, angle, area); a set of this column's own kind and time
    /// when the other has one.
    void copyState(const ButtonMenuColumn& other);
    /// Each piece from the sprite options of that name in the renderer's default tree or its subtrees: texture (or
    /// none when the options' texture is missing), texture rectangle and area. A name found nowhere leaves its piece.
    void setOptions(lyr::Renderer* renderer, const lyr::String& topLeftOptions, const lyr::String& bottomRightOptions,
                    const lyr::String& middleOptions) const;

private:
    lyr::Sprite2D* m_top_left = nullptr;
    lyr::Sprite2D* m_bottom_right = nullptr;
    lyr::Sprite2D* m_middle = nullptr;
    Animations* m_animations = nullptr;
    bool m_horizontal = false;
    double m_time = 0;
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ButtonMenuColumn", true, game::menu::ButtonMenuColumn);
