#pragma once

#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/abstractbody.h"
#include "p2d/bodylink.h"
#include "p2d/collisionshapes.h"
#include "p2d/forces.h"

namespace lyr::p2d
{

class World;

/// A physical body: a shape that follows its position and angle, a weight, linear and angular motion with
/// their forces, changes scheduled for the current step and shape samples inside the step for the detectors.
class Body : public lyr::Object, public AbstractBody
{
public:
    /// One state of the body at a moment of the step, recorded by inelastic bounces.
    struct CollisionData
    {
        lyr::Vector<Body*> m_bodies;
        double m_time = 0.0;
        lyr::Point2D m_normal_velocity;
        lyr::Point2D m_tangential_velocity;
        lyr::Point2D m_removed_normal_velocity;
        lyr::Point2D m_position;
        lyr::Point2D m_correction;
    };

    Body();
    ~Body() override;
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // One reference count for both bases: every holder, through either base, counts here.
    void addRef() override;
    void delRef() override;
    int32_t refsCount() const { return lyr::Object::refsCount(); }

    /// Class name of the first user object, or "lyr::p2d::Body" without one.
    virtual lyr::String userType() const;
    /// Writes the shape at the time into sample slot index and returns it (valid until that slot is
    /// rewritten; not owned). Null for an index past the announced samples.
    virtual CollisionShape* at(double time, int index);

    // Shape, world and flags
    void setShape(CollisionShape* shape) override;
    CollisionShape* currentShape() override { return m_shape; }
    const CollisionShape* currentShape() const { return m_shape; }
    void setWorld(World* world);
    World* world() const { return m_world; }
    /// Lends the world's circle transformer to a circle shape and its samples.
    void trySetTransformer();
    void setIsGhost(bool ghost) { m_ghost = ghost; }
    bool isGhost() const { return m_ghost; }
    void setFixed(bool fixed) { m_fixed = fixed; }
    bool fixed() const { return m_fixed; }
    void setWeight(const Weight& weight) { m_weight = weight; }
    Weight& weight() { return m_weight; }
    const Weight& weight() const { return m_weight; }
    /// Releases every user object, then holds the given one (null leaves none).
    void setUserObject(lyr::Object* object);
    lyr::Object* userObject() const { return m_user_objects.empty() ? nullptr : m_user_objects[0]; }
    const lyr::Vector<lyr::Object*>& userObjects() const { return m_user_objects; }
    double timeStep() const { return m_time_step; }
    void setTimeStep(double dt) { m_time_step = dt; }
    /// Makes a block of n samples of the current shape.
    void setSamplingCount(int n);
    int lastSampleIndex() const { return m_last_sample_index; }
    /// Frees the sample block; the announced sample count stays, and the next use makes a new block.
    void killTemporaryShapes();
    /// Sample slot i as last written, or null.
    CollisionShape* sample(int i) const;

    // Position and angle
    lyr::Point2D position() const override { return m_tangential.m_position; }
    double angle() const { return m_angular.m_position; }
    lyr::Point2D tangentialVelocity() const { return m_tangential.m_velocity; }
    double angularVelocity() const { return m_angular.m_velocity; }
    void initPosition(const lyr::Point2D& p);
    void initAngle(double a);
    void setCurrentPosition(const lyr::Point2D& p);
    void setCurrentAngle(double a);
    void setCurrentTangentialVelocity(const lyr::Point2D& v);
    void setCurrentAngularVelocity(double w);
    void move(const lyr::Point2D& d);
    void rotate(double a);

    // Changes scheduled for the current step
    void shedulePosition(const lyr::Point2D& p) override;
    void shedulePositionAt(const lyr::Point2D& p, double t);
    void sheduleAngle(double a);
    void sheduleAngleAt(double a, double t);
    void sheduleTangentialVelocity(const lyr::Point2D& v);
    void sheduleTangentialVelocityAt(const lyr::Point2D& v, double t);
    void sheduleAngularVelocity(double w);
    void sheduleAngularVelocityAt(double w, double t);
    bool willPositionChange() const { return m_tangential.m_next_position.exists(); }
    bool willTangentialVelocityChange() const { return m_tangential.m_next_velocity.exists(); }
    bool willAngleChange() const { return m_angular.m_next_position.exists(); }
    bool willAngularVelocityChange() const { return m_angular.m_next_velocity.exists(); }
    lyr::Point2D nextPosition() const { return m_tangential.m_next_position.valueOr(lyr::Point2D()); }
    lyr::Point2D nextTangentialVelocity() const { return m_tangential.m_next_velocity.valueOr(lyr::Point2D()); }
    double nextAngle() const { return m_angular.m_next_position.valueOr(0.0); }
    double nextAngularVelocity() const { return m_angular.m_next_velocity.valueOr(0.0); }
    /// Schedules position + c unless a shorter jump is already scheduled.
    void correctPosition(const lyr::Point2D& c);
    /// Schedules v, or adds (v - velocity) to the velocity already scheduled.
    void correctTangentialVelocity(const lyr::Point2D& v);

    // Queries inside the step
    lyr::Point2D positionAt(double t);
    lyr::Point2D tangentialVelocityAt(double t) const;
    double angularVelocityAt(double t) const;
    /// Velocity plus half a step of the acceleration, whatever is scheduled.
    lyr::Point2D averageChangeIndependentTangentialVelocity() const;

    // Forces
    void addForce(Force<Vector>* force) { m_tangential.m_forces.add(force); }
    void addForce(Force<double>* force) { m_angular.m_forces.add(force); }
    void sheduleAddForce(Force<Vector>* force) { m_tangential.m_forces.sheduleAdd(force); }
    void sheduleAddForce(Force<double>* force) { m_angular.m_forces.sheduleAdd(force); }
    void sheduleAddForce(Force<Vector>* force, double time) { m_tangential.m_forces.sheduleAddAt(force, time); }
    void sheduleAddForce(Force<double>* force, double time) { m_angular.m_forces.sheduleAddAt(force, time); }
    void removeForce(Force<Vector>* force) { m_tangential.m_forces.remove(force); }
    void removeForce(Force<double>* force) { m_angular.m_forces.remove(force); }
    void clearTangentialForces() { m_tangential.m_forces.clear(); }
    void clearAngularForces() { m_angular.m_forces.clear(); }
    void clearForces();
    const lyr::Vector<Force<Vector>*>& tangentialForcesList() const { return m_tangential.m_forces.forces(); }
    const lyr::Vector<Force<double>*>& angularForcesList() const { return m_angular.m_forces.forces(); }
    ActingForces<Vector>& tangentialForces() { return m_tangential.m_forces; }
    ActingForces<double>& angularForces() { return m_angular.m_forces; }

    // Listeners (owned once added)
    void addMoveListener(AbstractMovementDeltaListener<Vector>* listener) { m_tangential.addListener(listener); }
    void addRotateListener(AbstractMovementDeltaListener<double>* listener) { m_angular.addListener(listener); }
    bool removeMoveListener(AbstractMovementDeltaListener<Vector>* l) { return m_tangential.removeListener(l); }
    bool removeRotateListener(AbstractMovementDeltaListener<double>* l) { return m_angular.removeListener(l); }
    void clearMoveListeners() { m_tangential.clearListeners(); }
    void clearRotateListeners() { m_angular.clearListeners(); }
    void clearListeners();
    const lyr::Vector<AbstractMovementDeltaListener<Vector>*>& moveListeners() const { return m_tangential.m_listeners; }

    // World step
    void buildCaches(double dt);
    void buildCaches();
    void stepPositionsAndVelocities(double dt);
    void stepDiscreteChangingValues(double dt);
    lyr::Vector<CollisionData>& collisions() { return m_collisions; }

    Movement<Vector>& tangentialMovement() { return m_tangential; }
    Movement<double>& angularMovement() { return m_angular; }

    LYR_CLASS_METADATA("lyr::p2d::Body", lyr::Object)

private:
    friend class BodyLink;

    void notifyMove(const Vector& delta) const;
    void notifyRotate(const double& delta) const;
    void freeSamples();
    void makeSamples();
    /// Sets the transformer of a circle shape and of its samples (null: the shared one).
    void lendTransformer(const CircleToHullTransformer* transformer);

    double m_time_step = 0.0;
    CollisionShape* m_samples = nullptr;
    int m_shape_size = 0;
    Weight m_weight;
    bool m_ghost = false;
    World* m_world = nullptr;
    lyr::Vector<lyr::Object*> m_user_objects;
    Movement<Vector> m_tangential;
    Movement<double> m_angular;
    CollisionShape* m_shape;
    int m_last_sample_index = -1;
    bool m_fixed = false;
    lyr::Vector<CollisionData> m_collisions;
    // Links that point here without a reference; cleared when the body goes.
    lyr::Vector<BodyLink*> m_links;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::Body", true, lyr::p2d::Body);
