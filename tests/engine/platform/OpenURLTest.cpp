/*
 * Checks which addresses OpenURL hands to the installed opener, with a recorder in the browser's
 * place so that nothing is launched. Each address goes through both IsOpenableUrl and OpenURL,
 * which must agree, and the recorder's list must then equal the accepted addresses in order.
 */
#include "engine/platform/OpenURL.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine {
namespace {

class Recorder final : public IUrlOpener
{
public:
    // Keeps a reference, so the list must outlive the recorder.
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
    auto previous = UrlOpener::Install(std::make_unique<Recorder>(opened));
    LogCapture log;
    for (const Case& c : CASES) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(OpenURL(c.url), c.opens) << c.url;
    }
    std::vector<std::string> expected;
    for (const Case& c : CASES)
        if (c.opens) expected.push_back(c.url);
    // Catches a refused address that still reached the opener, which the return value alone would
    // not show.
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(log.ContainsFragment("[OpenURL]: Refused to open 'file:///etc/passwd'"));
    // The opener is shared by the process; it is put back while `opened` still exists.
    UrlOpener::Install(std::move(previous));
}
} // namespace
} // namespace Engine
