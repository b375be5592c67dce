#pragma once

#include "engine/scene/Transform.h"

namespace Lumora::Sudsfire::Internal {

/// Turns `marker` about the vertical axis so that its forward points at `lookAt` seen from the marker's own
/// height. A target straight above or below leaves the marker as it is.
inline void FaceAboutVertical(Engine::Transform& marker, const Engine::Transform& lookAt)
{
    Engine::Vector3 own = marker.position();
    Engine::Vector3 other = lookAt.position();
    Engine::Vector3 point(other.x, own.y, other.z);
    if ((point - own).sqrMagnitude() < 1e-8f) return;
    marker.LookAt(point);
}

} // namespace Lumora::Sudsfire::Internal
