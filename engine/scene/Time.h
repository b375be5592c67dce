#pragma once

namespace Engine {

/// Frame timing, updated by the frame loop. Seconds throughout.
struct Time
{
    /// Scaled seconds of the current frame (the fixed step inside FixedUpdate).
    static inline float deltaTime = 0.0f;
    /// Real seconds of the current frame.
    static inline float unscaledDeltaTime = 0.0f;
    /// Scaled seconds of one physics step. Default 0.02.
    static inline float fixedDeltaTime = 0.02f;
    /// How fast game time runs against real time; 0 stops scaled time and physics steps.
    static inline float timeScale = 1.0f;
    /// Scaled seconds since start (at the beginning of the frame).
    static inline double time = 0.0;
    /// Scaled seconds of physics simulated so far.
    static inline double fixedTime = 0.0;
    /// Real seconds since start (at the beginning of the frame).
    static inline double unscaledTime = 0.0;
    /// Real seconds since start, advancing with every frame.
    static inline double realtimeSinceStartup = 0.0;
    /// Frames begun so far (the first frame is 1).
    static inline int frameCount = 0;
    /// Longest frame the game clock will take; longer frames are cut to this. Default 1/3 s.
    static inline float maximumDeltaTime = 0.3333333f;
    /// True while FixedUpdate and the physics step run.
    static inline bool inFixedTimeStep = false;

    /// Back to the start-of-process values (tests).
    static void Reset();
};

} // namespace Engine
