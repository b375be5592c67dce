/*
 * Numbers objects from 1 and clears the shared liveness token on destruction.
 */
#include "engine/scene/Object.h"

namespace Engine {

namespace {
int nextInstanceId = 1;
}

Object::Object() : token_(std::make_shared<Internal::LivenessToken>()), instanceId_(nextInstanceId++) {}

Object::~Object() { token_->alive = false; }

} // namespace Engine
