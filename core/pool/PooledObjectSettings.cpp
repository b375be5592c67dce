/*
 * Collects, through chained setters, how an object taken from a pool is to be placed and
 * activated. Each placement setter stores its value and raises that value's own flag, so a value
 * never given can be told from one set to zero. No setter lowers a flag, so starting over takes a
 * fresh object.
 */
#include "core/pool/PooledObjectSettings.h"

namespace Lumora {

using Engine::Quaternion;
using Engine::Vector3;

PooledObjectSettings::PooledObjectSettings(bool activate, bool useActiveOnHierarchy)
    : activate(activate), useActiveOnHierarchy(useActiveOnHierarchy)
{}

PooledObjectSettings& PooledObjectSettings::SetActivate(bool value)
{
    activate = value;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetPosition(Vector3 value)
{
    position = value;
    applyPosition = true;
    return *this;
}

// World and local position have separate flags, so setting one does not cancel the other.
PooledObjectSettings& PooledObjectSettings::SetLocalPosition(Vector3 value)
{
    localPosition = value;
    applyLocalPosition = true;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetEulerRotation(Vector3 value)
{
    eulerRotation = value;
    applyEulerRotation = true;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetLocalEulerRotation(Vector3 value)
{
    localEulerRotation = value;
    applyLocalEulerRotation = true;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetRotation(Quaternion value)
{
    rotation = value;
    applyRotation = true;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetLocalRotation(Quaternion value)
{
    localRotation = value;
    applyLocalRotation = true;
    return *this;
}

PooledObjectSettings& PooledObjectSettings::SetLocalScale(Vector3 value)
{
    localScale = value;
    applyLocalScale = true;
    return *this;
}

// Goes through the vector overload, which also raises the flag.
PooledObjectSettings& PooledObjectSettings::SetLocalScale(float value)
{
    return SetLocalScale(Vector3(value, value, value));
}

// The flag is raised for null as well, because null asks for the scene root and is not the same as
// leaving the parent alone.
PooledObjectSettings& PooledObjectSettings::SetParrent(Engine::Transform* value)
{
    parrent.Reset(value);
    applyParrent = true;
    return *this;
}

} // namespace Lumora
