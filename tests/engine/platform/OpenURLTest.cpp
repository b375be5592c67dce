/*
 * Covers the two halves of opening a web address: the filter that decides which addresses may
 * leave the game, and the desktop opener that starts a program with the address. For the first, a
 * recording opener takes the installed one's place, so no browser starts. For the second, a small
 * shell script acts as the browser and writes down the arguments it received.
 */
#include "engine/platform/OpenURL.h"

#include "engine/base/Log.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace Engine {
namespace {

// Keeps a reference to the caller's list, so the list must outlive the time this opener stays
// installed.
class Recorder final : public IUrlOpener
{
public:
    explicit Recorder(std::vector<std::string>& opened) : opened_(opened) {}
    bool Open(const std::string& url) override
    {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened_;
};

TEST(OpenURL, OnlyPlainWebAddressesReachTheBrowser)
{
    struct Case
    {
        const char* url;
        bool opens;
    };
    const Case CASES[] = {
        {"https://example.com/privacy", true},
        {"HTTP://example.com", true},
        {"https://user@example.com:8080/a?b=c#d", true},
        {"http://example.com/a;rm -rf", false}, // a space
        {"https://example.com/\n", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"-a https://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"", false},
    };
    std::vector<std::string> opened;
    // Install returns the opener it replaces; the test holds it and puts it back at the end, while
    // the list is still alive.
    auto previous = UrlOpener::Install(std::make_unique<Recorder>(opened));
    LogCapture log;
    for (const Case& c : CASES) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(OpenURL(c.url), c.opens) << c.url;
    }
    std::vector<std::string> expected;
    for (const Case& c : CASES)
        if (c.opens) expected.push_back(c.url);
    // Comparing the whole list also catches a refused address that reached the opener, a repeated
    // one or a changed order.
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(log.ContainsFragment("[OpenURL]: Refused to open 'file:///etc/passwd'"));
    UrlOpener::Install(std::move(previous));
}

TEST(OpenURL, TheDesktopOpenerPassesTheAddressAsOneArgumentWithoutAShell)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(DataFolder::Path()) / ("open-url-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "opener.sh";
    fs::path out = dir / "args.txt";
    fs::path marker = dir / "pwned";
    // A process id can be reused, and an output file left from an earlier run would end the wait
    // below at once with old content.
    fs::remove(out);
    fs::remove(marker);
    {
        std::ofstream s(script);
        // The script writes to a temporary name and then renames it, so once args.txt exists it is
        // complete and the polling loop can't read half of it.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);

    // Shell syntax inside the argument stays text: a shell would create the marker and split the words.
    std::string url =
        "https://example.com/?a=$(touch " + marker.string() + ")&b=`id`; touch " + marker.string();
    DesktopUrlOpener opener(script.string());
    ASSERT_TRUE(opener.Open(url));
    // Open does not wait for the script, so the test polls for its output, for at least 2 seconds
    // (200 times 10 ms) before giving up.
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
