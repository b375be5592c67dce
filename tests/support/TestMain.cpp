/*
 * Runs the tests of an executable after fixing what they share for the whole process: the data
 * folder, the content root and the physics layer names.
 */
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Tests never touch the player's real data folder.
    if (!std::getenv("SUDSFIRE_DATA_DIR")) {
        // The process id keeps test executables that run at the same time in separate folders.
        std::string dir = (std::filesystem::temp_directory_path() / ("sudsfire-test-" + std::to_string(getpid())))
                              .string();
        std::filesystem::create_directories(dir);
        setenv("SUDSFIRE_DATA_DIR", dir.c_str(), 1);
    }
    Engine::Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    Engine::Physics::RegisterLayerNames();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
