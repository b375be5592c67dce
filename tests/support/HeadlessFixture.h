#pragma once

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Engine::Testing {

/// A fresh headless engine for every test: empty scenes, reset clock and input, seeded random, a captured
/// log, and helpers to step frames and tap the screen.
class HeadlessFixture : public ::testing::Test
{
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    /// Steps n frames of `seconds` each.
    void StepFrames(int n, float seconds = FRAME);
    /// Steps frames until `seconds` of real time have passed.
    void StepSeconds(float seconds, float frame = FRAME);
    /// Taps at a screen point (pixels, origin bottom left) and steps one frame.
    void Tap(Vector2 screenPoint);
    /// A scene in the build list whose builder runs `build`; returns its index.
    int AddScene(const std::string& name, SceneManager::Builder build = {});

    std::unique_ptr<LogCapture> log;
};

} // namespace Engine::Testing
