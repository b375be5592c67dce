/*
 * Runs the desktop opener against a real child process: a script in the browser's place writes
 * down how many arguments it got and the first of them, and the test compares that with the
 * address it passed. A program that cannot be started must instead make Open return false and
 * leave a line in the log.
 */
#include "engine/platform/desktop/DesktopUrlOpener.h"

#include "engine/base/Log.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace Engine {
namespace {

TEST(OpenURL, TheDesktopOpenerPassesTheAddressAsOneArgumentWithoutAShell)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(DataFolder::Path()) / ("open-url-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "opener.sh";
    fs::path out = dir / "args.txt";
    fs::path marker = dir / "pwned";
    fs::remove(out);
    fs::remove(marker);
    {
        std::ofstream s(script);
        // Written under another name and then moved, so that once args.txt exists both its lines
        // are complete.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);

    // Shell syntax inside the argument stays text: a shell would create the marker and split the words.
    std::string url =
        "https://example.com/?a=$(touch " + marker.string() + ")&b=`id`; touch " + marker.string();
    DesktopUrlOpener opener(script.string());
    ASSERT_TRUE(opener.Open(url));
    // The script may still be running when Open returns, so its result is polled for, 200 times 10
    // ms at most.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(marker));
    opener.ReapFinished();

    LogCapture log;
    DesktopUrlOpener missing((dir / "no-such-opener").string());
    EXPECT_FALSE(missing.Open("https://example.com"));
    EXPECT_TRUE(log.ContainsFragment("[OpenURL]: Could not start"));
    fs::remove_all(dir);
}

} // namespace
} // namespace Engine
