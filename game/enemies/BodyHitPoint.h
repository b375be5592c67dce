#pragma once

#include "engine/scene/Fields.h"
#include "game/hits/HitPoint.h"

namespace Lumora::Sudsfire {

class CharacterEnemy;
class StickBehaviour;

/// A hittable bone of a character enemy. It hands every hit to its enemy, carries the foam a hit leaves and
/// the stick object built on that foam; the two parts of one limb share both.
class BodyHitPoint : public HitPoint
{
public:
    enum class Type
    {
        Unknown = 0,
        Head = 1,
        Hips = 2,
        LeftUpLeg = 3,
        LeftLeg = 4,
        RightUpLeg = 5,
        RightLeg = 6,
        Spine = 7,
        LeftArm = 8,
        LeftForeArm = 9,
        RightArm = 10,
        RightForeArm = 11,
    };

    static constexpr float STICK_TRIGGER_RADIUS = 1.8f; // meets the environment before the solid sphere
    static constexpr float STICK_SOLID_RADIUS = 1.6f;
    /// How far a glued head may turn in its foam (degrees): the nod and the roll, and the twist either way.
    static constexpr float GLUED_HEAD_SWING = 85.0f;
    static constexpr float GLUED_HEAD_TWIST = 90.0f;

    Type bodyPartType = Type::Unknown;
    Engine::Ref<BodyHitPoint> connectedBodyPart; // the other part of the same limb
    bool isSticked = false;
    Engine::Ref<Sudsfire::StickBehaviour> stickBehaviour;
    Engine::Ref<Sudsfire::CharacterEnemy> characterEnemy;

    Type BodyPartType() const { return bodyPartType; }
    bool IsSticked() const { return isSticked; }
    Sudsfire::StickBehaviour* StickBehaviour() const { return stickBehaviour.Get(); }
    Sudsfire::CharacterEnemy* CharacterEnemy() const { return characterEnemy.Get(); }

    void Fields(Engine::FieldVisitor& v) override;

    /// As the plain hit point, and keeps the enemy, which must be a character enemy.
    void Init(BaseEnemy* owner) override;
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;
    /// A new blob on the foam spawn point with its stick object, shared with the partner part; or the blob
    /// already there grown.
    void SpawnFoam() override;
    /// Joins this part to a body with a fixed joint; the part's own collider goes off.
    void AddJoint(Engine::Rigidbody* rigidbody);
    /// Kinematic (false) or simulated (true).
    void SetPhysicsState(bool state);

    void SetBodyPartType(Type type) { bodyPartType = type; }
    void SetConnectedBodyPart(BodyHitPoint* bodyPart) { connectedBodyPart = bodyPart; }
    void SetFoamSpawnPoint(Engine::Transform* spawnPoint) { foamSpawnTransform = spawnPoint; }
    void SetStickState(bool state) { isSticked = state; }
    void SetFoamBehaviour(Sudsfire::FoamBehaviour* foam, Sudsfire::StickBehaviour* stick);

private:
    Sudsfire::StickBehaviour* CreateStickObject(Engine::GameObject* foamObject, BodyHitPoint* bodyPart);
    void OnBodyPartSticked();
    /// Lets this part turn in its stuck foam about the spot where the foam meets the wall.
    void HingeOnStickPoint(Sudsfire::StickBehaviour& stick);

    uint64_t stickedToken_ = 0;
};

} // namespace Lumora::Sudsfire

REGISTER_ENUM_NAMES(Lumora::Sudsfire::BodyHitPoint::Type, "Unknown", "Head", "Hips", "LeftUpLeg", "LeftLeg",
                    "RightUpLeg", "RightLeg", "Spine", "LeftArm", "LeftForeArm", "RightArm", "RightForeArm")
