#pragma once

#include "core/maybe.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/body.h"
#include "p2d/findcontactpoints.h"

namespace lyr::p2d
{

class CollisionTest;

/// Turns a collision reported by a world step into velocities and positions scheduled for the end of the step.
/// Coefficients hold for one bounce: callers write them before `bounce`, a performed normal bounce resets them.
class BounceSolver : public lyr::Object
{
public:
    enum InelasticCollisionType
    {
        ICT_NO_INELASTIC_COLLISION = 0,
        ICT_FIRST = 1,
        ICT_SECOND = 2,
    };

    /// The situation of both bodies at one moment, from which an inelastic impact is solved. Owns its shapes.
    struct SolverTask
    {
        CollisionShape* m_first_shape = nullptr;
        lyr::Point2D m_first_velocity;
        CollisionShape* m_second_shape = nullptr;
        lyr::Point2D m_second_velocity;
        double m_time = 0.0;

        /// Frees both shapes.
        void destroy();
    };

    BounceSolver();
    ~BounceSolver() override;
    BounceSolver(const BounceSolver&) = delete;
    BounceSolver& operator=(const BounceSolver&) = delete;

    /// Bounces the two bodies of a collision; false (logged in debug mode) when refused. Lets
    /// CannotDetermineContactPoints out to the caller, nothing changed.
    bool bounce(Body* first, Body* second);
    /// A text description of the last bounce.
    lyr::String dump() const;
    /// Writes the debug dump of a failed bounce to the engine log, only after enableDebug.
    virtual void logFCPError(const char* reason);
    /// The text logFCPError writes.
    lyr::String errorText(const char* reason) const;

    void setObjectName(const lyr::String& name) { m_object_name = name; }
    const lyr::String& objectName() const { return m_object_name; }
    void toggleInelasticCollisions(bool on) { m_inelastic_collisions = on; }
    bool isEnabledInelasticCollisions() const { return m_inelastic_collisions; }
    void setInelasticCollisionType(InelasticCollisionType type);
    /// Values above 2 are taken as 2.
    void setInelasticCollisionTypeAsUnsignedInt(unsigned int type);
    InelasticCollisionType inelasticCollisionType() const { return m_inelastic_collision_type; }
    unsigned int inelasticCollisionTypeAsUnsignedInt() const { return m_inelastic_collision_type; }
    void setRecursionLimit(unsigned int limit) { m_recursion_limit = limit; }
    unsigned int recursionLimit() const { return m_recursion_limit; }
    unsigned int recursionDepth() const { return m_recursion_depth; }
    void setCollisionPrecisionStep(double step) { m_collision_precision_step = step; }
    double collisionPrecisionStep() const { return m_collision_precision_step; }
    void setMaxSolverIterations(unsigned int n) { m_max_solver_iterations = n; }
    unsigned int maxSolverIterations() const { return m_max_solver_iterations; }
    void toggleIgnoreContactPoints(bool on) { m_ignore_contact_points = on; }
    bool getIgnoreContactPointsFlag() const { return m_ignore_contact_points; }
    void toggleIgnoreNegativeTOI(bool on) { m_ignore_negative_toi = on; }
    bool getIgnoreNegativeTOIFlag() const { return m_ignore_negative_toi; }
    void enableDebug() { m_debug = true; }
    bool debug() const { return m_debug; }
    /// Restitution for the next bounce.
    void pushRestitutionCoefficient(double e) { m_coefficients[0] = e; }
    /// Rotation friction for the next bounce: index 1 the first body, 2 the second; false for another index.
    bool pushRotationFriction(double value, int index);
    /// Coefficient i: 0 restitution, 1 and 2 the bodies' rotation frictions.
    double coefficient(int i) const { return m_coefficients[i]; }
    void resetCoefficients();
    double toi() const { return m_toi; }
    /// The time of impact, 0 when negative.
    double correctedTOI() const { return m_toi < 0 ? 0.0 : m_toi; }
    const lyr::Maybe<Cutter2D>& contact() const { return m_contact; }

    // The steps of a bounce, public for their tests.
    bool bounceNormal(Body* first, Body* second);
    void solveTOIFCP(ContactPairs& pairs);
    void solveTOIFCP(CollisionShape* shape1, const lyr::Point2D& v1, CollisionShape* shape2,
                     const lyr::Point2D& v2, ContactPairs& pairs);
    /// Schedules the bounce's velocities and positions; false (nothing scheduled) when a value is not finite.
    bool performBouncing(const ContactPairs& pairs);
    void resolveNormalSpeed(Body* b1, lyr::Point2D& u, Body* b2, lyr::Point2D& w);
    void tryResolveFriction(Body* body, const lyr::Point2D& tangential, int index);

    // Inelastic bounces
    bool inelasticBounceWithFixedSecondBody(Body* first, Body* second);
    lyr::Maybe<SolverTask> findBasicTaskForInelasticBounce();
    void tryFindBasicTaskForInelasticBounceForData(Body::CollisionData& data, CollisionShape* shape,
                                                   lyr::Maybe<SolverTask>& task);
    void tryFindBasicTaskForInelasticBounceForData(Body::CollisionData& data, CollisionShape* shape,
                                                   Body::CollisionData& other, lyr::Maybe<SolverTask>& task);
    void tryFindBasicTaskForInelasticBounceWithCollisions(Body::CollisionData& data, CollisionShape* shape,
                                                          lyr::Maybe<SolverTask>& task);
    Body::CollisionData fixLocalInelasticCollision(const SolverTask& task);
    unsigned int insertDataIntoCollisionList(const Body::CollisionData& data);
    lyr::Vector<Body*> getBodiesToRecomputeCollisionsWith(unsigned int index);
    void resheduleFistBodyPositionAfterInElasticBounce(unsigned int index);
    bool isAlreadyHandledInelasticCollisionBetween(Body* a, Body* b);

    LYR_CLASS_METADATA("lyr::p2d::BounceSolver", lyr::Object)

private:
    static void setTask(lyr::Maybe<SolverTask>& task, const SolverTask& value);
    bool collide(CollisionShape* a, CollisionShape* b);
    double worldStep(Body* body) const;

    FindContactPoints* m_find;
    CollisionTest* m_test;
    Body* m_first = nullptr;
    Body* m_second = nullptr;
    lyr::Point2D m_av1;
    lyr::Point2D m_av2;
    lyr::Maybe<Cutter2D> m_contact;
    lyr::Point2D m_lever_arms[2];
    double m_toi = 0.0;
    // False when the last solve had no relative motion to take a time of impact from.
    bool m_toi_valid = true;
    double m_coefficients[3] = {1.0, 0.0, 0.0};
    bool m_debug = false;
    bool m_rotation_friction_allowed = true;
    bool m_inelastic_collisions = false;
    InelasticCollisionType m_inelastic_collision_type = ICT_NO_INELASTIC_COLLISION;
    unsigned int m_recursion_limit = 100;
    unsigned int m_recursion_depth = 0;
    double m_collision_precision_step = 0.001;
    unsigned int m_max_solver_iterations = 100;
    bool m_ignore_contact_points = false;
    bool m_ignore_negative_toi = false;
    lyr::String m_object_name;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::BounceSolver", true, lyr::p2d::BounceSolver);
