#pragma once

#include <functional>

namespace Lumora::Sudsfire {

/// The result pages' door to rewarded videos (the x3 bonus, the skip): the ads manager's, unless a test
/// plugs in its own two operations. Without a started ads manager no video is ready and a requested video
/// reports "not finished" at once, so the pages show their plain options.
class RewardedVideoOffer
{
public:
    /// Called once with true when the video earned its reward, false in every other case.
    using ResultCallback = std::function<void(bool finished)>;
    using ShowHandler = std::function<void(ResultCallback callback, bool showErrorMessage)>;

    /// A rewarded video is ready; read afresh at each use.
    static bool IsAdAndRewardedVideoEnabled();
    /// Shows a rewarded video and reports how it ended.
    static void ShowRewardedVideo(ResultCallback callback, bool showErrorMessage = true);

    /// The ads service's "a rewarded video is loaded"; none clears it.
    static void SetReadyQuery(std::function<bool()> query);
    /// The ads service's "show a rewarded video"; none clears it.
    static void SetShowHandler(ShowHandler handler);

private:
    static inline std::function<bool()> readyQuery;
    static inline ShowHandler showHandler;
};

} // namespace Lumora::Sudsfire
