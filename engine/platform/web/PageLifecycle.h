#pragma once

namespace Engine {

/// The page being hidden is the browser's focus loss: the player switched tabs or apps, locked the phone or
/// is leaving the page, after which the browser may stop calling frames or throw the page away unasked.
class PageLifecycle
{
public:
    /// Calls `onVisibility(false)` at once when the page is hidden (visibilitychange, pagehide) and
    /// `onVisibility(true)` when it is shown again. Repeated reports of the same state are dropped.
    /// Installing again replaces the handler; null stops the reports.
    static void Install(void (*onVisibility)(bool visible));
};

} // namespace Engine
