#pragma once

// The Bullet side of the physics components. Only engine/physics (and its tests and benchmark) include it.

#include "engine/base/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Internal {

struct BodyState;
struct ColliderState;

/// What a Bullet collision object stands for; its user pointer.
struct ObjectInfo
{
    enum class Kind : uint8_t
    {
        Body,
        Static,
        Trigger
    };
    Kind kind = Kind::Static;
    bool dynamic = false; // a dynamic body's solid shape
    bool hears = true;    // a component that would get trigger calls of its pairs sits on its side
    int layer = 0;
    uint32_t layers = 1;               // every layer of its parts (a compound body's parts may differ)
    BodyState* body = nullptr;         // Body, and a Trigger that rides on a body
    ColliderState* collider = nullptr; // Static and Trigger
};

struct ColliderState
{
    Collider* owner = nullptr;
    bool registered = false; // enabled on an active object
    bool pending = false;    // waits in the attach list
    std::unique_ptr<btCollisionShape> shape;
    Vector3 builtScale{-1, -1, -1};
    bool shapeDirty = true;
    BodyState* body = nullptr; // the body it is part of, or null (static)
    int childIndex = -1;       // solid part of a compound body
    // Static colliders and triggers have an object of their own.
    std::unique_ptr<btCollisionObject> object;
    ObjectInfo info;
    btTransform localToBody = btTransform::getIdentity(); // triggers on a body, and compound children
    Matrix4x4 lastMatrix;
    int awakeSteps = 0; // a static object stays awake this many steps after it was added or moved
    // Below its body's transform: the local poses from its transform up to the body's, as last placed.
    struct LinkPose
    {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    std::vector<LinkPose> links;
    std::vector<ColliderState*> ignored; // colliders it never meets

    bool Ignores(const ColliderState* other) const
    {
        return std::find(ignored.begin(), ignored.end(), other) != ignored.end();
    }
};

struct JointState
{
    Joint* owner = nullptr;
    bool registered = false;
    bool configured = false; // the connected frame has been captured
    btTransform connectedFrame =
        btTransform::getIdentity(); // in the connected transform's frame (world units)
    std::unique_ptr<btTypedConstraint> constraint;
    bool inBullet = false; // the constraint is in the Bullet world: only while one side is dynamic
    BodyState* a = nullptr;
    BodyState* b = nullptr;
};

struct BodyState
{
    // Read and written every step: kept together at the front.
    btRigidBody* live = nullptr;    // the body while it is in the world
    Transform* transform = nullptr; // the owner's transform
    bool inWorld = false;
    bool wasActive = false;
    bool held = false;        // the owner's isHeld: a kinematic body the steps do not read
    bool directShape = false; // the single solid collider's shape is the body's shape
    Vector3 localCom;         // centre of mass from the transform, in its rotated frame
    Vector3 directScale;      // the world scale the direct shape was built for
    Matrix4x4 lastMatrix;
    // The transform's local pose when lastMatrix was taken: unchanged while only something above it moved.
    Vector3 lastLocalPosition;
    Quaternion lastLocalRotation;
    std::vector<ColliderState*> triggers;
    std::vector<ColliderState*> followers; // colliders on objects below the body's, placed relative to it

    Rigidbody* owner = nullptr;
    bool registered = false;
    bool dirty = true; // shape and mass need rebuilding
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCompoundShape> emptyShape;
    std::vector<ColliderState*> colliders; // every attached collider
    std::vector<ColliderState*> solids;    // non-trigger, in compound child order
    ObjectInfo info;
    std::vector<JointState*> joints;
    Vector3 pendingAngularAcceleration;
    bool hasPending = false;
    btTransform sweepStart = btTransform::getIdentity();
    int depth = 0;
    // Where the body has stayed within reach of, and for how long (negative: take the next pose).
    btTransform restPose = btTransform::getIdentity();
    float restTime = -1.0f;
    // Seconds within reach of the rest pose and never faster than a tremble: a swing within reach (an arm
    // dangling over an edge) is motion, not rest.
    float stillTime = 0.0f;
    // Frozen: at rest with the bodies jointed to it, and out of the simulation (a fixed body to Bullet,
    // asleep) until something moving touches its group, a trigger enters it or code moves or pushes it.
    bool frozen = false;
    uint32_t groupMark = 0; // the last freeze pass that looked at its group

    /// Moved by the solver: dynamic and not frozen.
    bool Simulated() const { return info.dynamic && !frozen; }
};

/// The physics world of every loaded scene (one world: objects moved between scenes, such as the ones
/// kept across loads, need no hand-over, and queries see everything that is loaded). A frame-loop system:
/// before each step it reads kinematic bodies, moved static colliders and moved dynamic bodies from their
/// transforms, then steps Bullet, writes dynamic bodies back (parents before children), and collects
/// trigger pairs; the enter and exit calls go out after the step, exits first, each in the order of the
/// colliders' creation.
class PhysicsWorld final : public EngineSystem
{
public:
    static PhysicsWorld& Get();

    void OnPhysicsStep(float fixedDeltaTime) override;
    void OnAfterPhysicsStep() override;
    /// Applies the frame's pending work at the same point of every frame. A query or body read flushes too,
    /// but after this it finds nothing left to do, so a query from outside the game (the bot's sight rays,
    /// made before a frame and absent from its replay) never changes when that work happens.
    void OnFrameEnd() override { Flush(); }
    /// A fresh Bullet world once nothing is left in it, so that a reloaded scene simulates exactly as it
    /// did the first time (the broadphase and pair cache otherwise keep the order of what came before).
    void OnSceneUnloaded() override;

    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);

    /// Something about the body changed: kinematic, mass, drag, gravity, constraints, detection mode.
    void BodySettingsChanged(BodyState& b, bool readd);
    void BodyShapeChanged(BodyState& b);
    void QueueAcceleration(BodyState& b)
    {
        if (!b.hasPending) pendingBodies_.push_back(&b);
        b.hasPending = true;
    }
    void ColliderChanged(ColliderState& c, bool reattach);
    void LayerChanged(GameObject& go);
    /// A component with trigger calls joined the object of the body or collider: it forms the pairs it may
    /// now be heard in.
    void TriggerReceiverAdded(BodyState& b);
    void TriggerReceiverAdded(ColliderState& c);
    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    bool IgnoresCollision(const Collider& a, const Collider& b) const;
    /// A destroyed collider leaves the lists of those that ignored it.
    void ForgetIgnored(ColliderState& c);
    void HierarchyChanged(Transform& t);
    void JointChanged(JointState& j);

    /// Attaches waiting colliders, rebuilds changed bodies and starts waiting joints.
    void Flush();
    /// The body ready for an operation (built), or null when it is not simulated.
    btRigidBody* Ready(BodyState* b);
    /// Wakes the body; a frozen one comes back into the simulation first, with every body jointed to it.
    void Wake(BodyState& b);

    // Queries.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers);
    bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                    bool hitTriggers);
    std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                          bool hitTriggers);

    // Settings.
    void SetGravity(Vector3 g);
    Vector3 gravity() const { return gravity_; }
    bool queriesHitTriggers = true;
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (collisionMatrix_[a & 31] >> (b & 31)) & 1u; }
    /// Whether any layer of the set a meets any of the set b.
    bool LayerSetsCollide(uint32_t a, uint32_t b) const;
    void SetSleeping(float linear, float angular, float seconds);
    void SetSolverIterations(int iterations);
    /// Seconds a group of jointed bodies stays at rest before it is frozen; 0 never freezes.
    void SetFreezeTime(float seconds) { freezeTime_ = std::max(0.0f, seconds); }
    float freezeTime() const { return freezeTime_; }
    void EnsureSettingsLoaded();

    // Statistics (benchmark, tests).
    /// Ray and sphere casts made since the world was made.
    uint64_t QueryCount() const { return queries_; }
    int BodyCount() const { return static_cast<int>(bodies_.size()); }
    int AwakeBodyCount() const;
    /// What one step works on, as it stands now.
    struct Statistics
    {
        int dynamicAwake = 0;   // dynamic bodies the solver moves
        int kinematicAwake = 0; // kinematic bodies whose boxes the broadphase follows
        int contacts = 0;       // contact points with an awake side
        int joints = 0;         // joints in the solver with an awake body on a side
        int frozen = 0;         // dynamic bodies frozen at rest
    };
    Statistics GetStatistics() const;
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    /// Decides which pairs of objects Bullet looks at.
    bool ShouldPair(const ObjectInfo& a, const ObjectInfo& b) const;

private:
    PhysicsWorld();
    struct PairKey
    {
        uint64_t key;
        ColliderState* a;
        ColliderState* b;
        bool operator<(const PairKey& o) const { return key < o.key; }
        bool operator==(const PairKey& o) const { return key == o.key; }
    };
    struct TriggerEvent
    {
        Ref<Collider> a, b;
        uint64_t key;
        bool enter;
    };

    void Rebuild(BodyState& b);
    void AddBodyToWorld(BodyState& b);
    void RemoveBodyFromWorld(BodyState& b);
    void ApplyBodySettings(BodyState& b);
    void ResolveAttachment(ColliderState& c);
    void DetachCollider(ColliderState& c);
    void MakeStatic(ColliderState& c);
    void RemoveOwnObject(ColliderState& c);
    void AddOwnObject(ColliderState& c, int kinematicFlag);
    void EnsureShape(ColliderState& c, Vector3 scale);
    void SyncTriggers(BodyState& b);
    void ReadBody(BodyState& b);
    /// A held kinematic body put where its transform is, its box and triggers with it, without waking it.
    void PlaceHeldBody(BodyState& b);
    /// Takes the transform's pose as the one the body was last read from or written to.
    static void RememberPose(BodyState& b);
    /// A dynamic body whose transform moved only because the kinematic body above it did.
    bool CarriedByKinematicBody(const BodyState& b) const;
    /// Moves the parts whose pose relative to the body changed since they were placed (animated bones), and
    /// wakes the body if asked to; true if any moved.
    bool FollowParts(BodyState& b, bool wake = true);
    void TryCreateJoint(JointState& j);
    void DestroyConstraint(JointState& j);
    /// A joint between two bodies that do not move by forces (or a kinematic body and the world) holds
    /// nothing; the solver is spared it until a side turns dynamic.
    void SyncJointSimulation(JointState& j);
    void PurgePairs(ColliderState* c);
    void UpdateDamping(BodyState& b);
    void ReadTransforms();
    void WriteTransforms();
    void ForgetContacts(BodyState& b);
    /// Takes the body, or the collider's own object, out of the broadphase and back, so its pairs are
    /// filtered again.
    void FormPairsAgain(BodyState& b);
    void FormPairsAgain(ColliderState& c);
    /// Lets bodies that only tremble in place sleep.
    void SettleTremblingBodies(float fixedDeltaTime);
    /// Freezes every dynamic body that has stayed at rest for the freeze time with its jointed neighbours.
    void FreezeRestingGroups();
    /// Thaws frozen bodies that something moving is about to meet: an awake dynamic body coming at them
    /// whose box reaches them, or an awake kinematic body pressed into them.
    void ThawTouchedBodies();
    void Freeze(BodyState& b);
    /// Brings a frozen body and its group back into the simulation.
    void Thaw(BodyState& b);
    /// The body and every dynamic body jointed to it, directly or through others (marked with mark).
    void CollectGroup(BodyState& b, uint32_t mark, std::vector<BodyState*>& group);
    bool AtRest(const BodyState& b) const;
    void CollectPairs();
    void SweepContinuous(BodyState& b, std::vector<PairKey>& out);
    void Deliver(const TriggerEvent& e);
    BodyState* FindBody(Transform* t) const;
    ColliderState* ColliderOf(const btCollisionObject* object, int childIndex) const;
    static PairKey MakePair(ColliderState* x, ColliderState* y);
    /// Builds the Bullet objects with the current settings.
    void CreateSimulation();

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<BodyState*> bodies_;
    std::vector<BodyState*> writeOrder_; // dynamic bodies, parents first
    bool writeOrderDirty_ = true;
    std::vector<ColliderState*> statics_; // static colliders (own objects, no body)
    std::vector<ColliderState*> pendingColliders_;
    std::vector<BodyState*> dirtyBodies_;
    std::vector<JointState*> joints_;
    bool jointsPending_ = false;
    std::vector<BodyState*> continuous_;
    std::vector<BodyState*> pendingBodies_; // with an angular acceleration for the next step
    std::vector<PairKey> pairs_;            // trigger pairs overlapping after the last step
    std::vector<PairKey> sweptPairs_;       // found by continuous sweeps in this step
    std::vector<TriggerEvent> events_;      // to deliver after this step
    std::vector<TriggerEvent> endedByRemoval_;
    bool delivering_ = false;
    int triggerObjects_ = 0; // triggers' own objects in the Bullet world

    uint32_t collisionMatrix_[32];
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    float sleepLinear_ = 0.12f;
    float sleepAngular_ = 0.25f;
    float lastStep_ = 0.02f;
    float freezeTime_ = 0.0f;
    int frozenBodies_ = 0;
    uint64_t queries_ = 0;
    uint32_t groupPass_ = 0;
    std::vector<BodyState*> groupScratch_;
    bool settingsLoaded_ = false;
};

inline btVector3 ToBt(Vector3 v)
{
    return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q)
{
    return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q)
{
    return {q.x(), q.y(), q.z(), q.w()};
}

} // namespace Engine::Internal
