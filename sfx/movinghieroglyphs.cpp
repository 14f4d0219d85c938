/*
 * Draws a field of turning symbols, each a sprite with a companion, and repeats it in a grid so
 * that the drift can wrap without a jump. init takes one reference on each sprite and starts the
 * process; render then reads the drift and rotation fractions from that process and places the
 * same sprite objects anew for each copy. The angles, turns, positions, sprites and companions run
 * in parallel by index. Since init clears the move vector and the node remembers no scene,
 * setMoveVector and setScene have to follow it.
 */
#include "sfx/movinghieroglyphs.h"

#include "p2d/vectorgeometry.h"
#include "scene/sprite2d.h"

#include <cmath>
#include <vector>

namespace sfx
{

namespace
{

constexpr double FullTurn = 6.283185307179586;

/// The drift span of one axis: none, or the field size towards the vector's sign.
double span(double direction, double size)
{
    if (std::fabs(direction) < 1e-6) {
        return 0.0;
    }
    return direction < 0 ? -size : size;
}

} // namespace

MovingHieroglyphs::MovingHieroglyphs() = default;

MovingHieroglyphs::~MovingHieroglyphs()
{
    release();
}

// The lists hold plain pointers on which init took one count each, so the counts are given back
// before the lists are cleared. With empty lists a second call gives nothing back twice.
void MovingHieroglyphs::release()
{
    m_process.reset();
    for (lyr::Sprite2D* sprite : m_companions) {
        sprite->delRef();
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->delRef();
    }
    m_angles.clear();
    m_turns.clear();
    m_positions.clear();
    m_sprites.clear();
    m_companions.clear();
}

void MovingHieroglyphs::init(MovingHieroglyphsProcess* process, const lyr::Point2D& fieldSize,
                             const lyr::Vector<double>& angles, const lyr::Vector<double>& turns,
                             const lyr::Vector<lyr::Point2D>& positions, const lyr::Vector<lyr::Sprite2D*>& sprites,
                             const lyr::Vector<lyr::Sprite2D*>& companions)
{
    // The incoming objects stay alive while the old ones, possibly the same and held only here, are released.
    const lyr::Ref<MovingHieroglyphsProcess> keepProcess(process);
    std::vector<lyr::Ref<lyr::Sprite2D>> keepSprites;
    keepSprites.reserve(sprites.size() + companions.size());
    for (lyr::Sprite2D* sprite : sprites) {
        keepSprites.emplace_back(sprite);
    }
    for (lyr::Sprite2D* sprite : companions) {
        keepSprites.emplace_back(sprite);
    }

    release();
    const std::size_t count = turns.size();
    if (angles.size() != count || positions.size() != count || sprites.size() != count ||
        companions.size() != count) {
        return;
    }
    // Nulls are looked for before the first addRef, so init takes either all the sprites or none.
    for (std::size_t i = 0; i < count; ++i) {
        if (!sprites[i] || !companions[i]) {
            // A missing symbol cannot be drawn: the node stays empty as with unequal lengths.
            return;
        }
    }
    m_process.reset(process);
    if (process) {
        process->start();
    }
    m_field_size = fieldSize;
    m_move_vector = lyr::Point2D(0, 0);
    m_angles = angles;
    m_turns = turns;
    m_positions = positions;
    m_sprites = sprites;
    m_companions = companions;
    for (std::size_t i = 0; i < count; ++i) {
        m_companions[i]->addRef();
        m_companions[i]->moveTo(m_positions[i]);
        m_companions[i]->setAngle(m_angles[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_sprites[i]->addRef();
        m_sprites[i]->moveTo(m_positions[i]);
        m_sprites[i]->setAngle(m_angles[i]);
    }
}

void MovingHieroglyphs::setColor(const lyr::AColor& color)
{
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setColor(color);
    }
}

void MovingHieroglyphs::setMoveVector(const lyr::Point2D& vector)
{
    m_move_vector = lyr::p2d::unit(vector);
}

void MovingHieroglyphs::setScene(lyr::Scene* scene)
{
    for (lyr::Sprite2D* sprite : m_companions) {
        sprite->setScene(scene);
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->setScene(scene);
    }
}

void MovingHieroglyphs::rendererChanged()
{
    for (lyr::Sprite2D* sprite : m_companions) {
        sprite->rendererChanged();
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->rendererChanged();
    }
}

void MovingHieroglyphs::onAddedToScene()
{
    for (lyr::Sprite2D* sprite : m_companions) {
        sprite->onAddedToScene();
    }
    for (lyr::Sprite2D* sprite : m_sprites) {
        sprite->onAddedToScene();
    }
}

void MovingHieroglyphs::render()
{
    if (m_sprites.empty() || m_companions.empty() || !m_process) {
        return;
    }
    const double width = m_field_size.x();
    const double height = m_field_size.y();
    // Moving left over a width of 800, a fraction of 0.25 shifts by -200 and puts the three
    // columns at -1000, -200 and 600. At fraction 1 the shift is a whole width, so the copies fall
    // on the grid they had at 0.
    const double c = m_process->elapsedMoveRelativeTime();
    const double shiftX = c * span(m_move_vector.x(), width);
    const double shiftY = c * span(m_move_vector.y(), height);
    const double t = m_process->elapsedRotatingRelativeTime();
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            for (std::size_t i = 0; i < m_sprites.size(); ++i) {
                const lyr::Point2D point(shiftX + m_positions[i].x() + a * width,
                                         shiftY + m_positions[i].y() + b * height);
                // With 2 turns, half of the rotation period gives one full turn. A whole number of
                // turns brings the symbol back to its start angle when the fraction falls from 1
                // to 0; 1.5 turns would make it jump by half a turn.
                const double angle = m_turns[i] * FullTurn * t + m_angles[i];
                // Both are moved again for each of the nine copies, so after render they stand at
                // the last copy; the home places are kept in m_positions.
                for (lyr::Sprite2D* sprite : {m_sprites[i], m_companions[i]}) {
                    sprite->moveTo(point);
                    sprite->setAngle(angle);
                    sprite->render();
                }
            }
        }
    }
}

} // namespace sfx
