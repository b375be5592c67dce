#pragma once

// The engine's math types in one include.
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mathf.h"
#include "engine/base/Matrix4x4.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector.h"
