#include "app/LinkCheck.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv)
{
    // Tests never touch the player's real data folder, nor one another's: a fresh folder per process, named
    // from the system's random source (under node every process has the same id, and mkdtemp the same names).
    if (!std::getenv("SUDSFIRE_DATA_DIR")) {
        std::random_device entropy;
        std::filesystem::path dir;
        std::error_code ec;
        do {
            char name[32];
            std::snprintf(name, sizeof name, "sudsfire-test-%08x%08x", entropy(), entropy());
            dir = std::filesystem::temp_directory_path() / name;
        } while (!std::filesystem::create_directory(dir, ec) && !ec);
        if (ec) {
            std::fprintf(stderr, "sudsfire tests: cannot make a scratch data folder %s: %s\n", dir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        setenv("SUDSFIRE_DATA_DIR", dir.c_str(), 1);
    }
    Engine::Assets::SetRoot(SUDSFIRE_SOURCE_DIR "/content");
    Engine::Physics::RegisterLayerNames();
    ::testing::InitGoogleTest(&argc, argv);
    // Also when only listing: a test program without its components fails as it is built.
    if (!Lumora::Sudsfire::CheckComponentsRegistered()) return 1;
    return RUN_ALL_TESTS();
}
