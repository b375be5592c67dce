#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

/// A list of callbacks invoked in the order they were added. Adding or removing during Invoke takes effect
/// for the next Invoke.
template <class... Args>
class Event
{
public:
    using Callback = std::function<void(Args...)>;
    using Token = uint64_t;

    /// Adds a callback; the token removes it again.
    Token Add(Callback callback)
    {
        Token token = ++lastToken_;
        entries_.push_back({token, std::move(callback)});
        return token;
    }
    Token operator+=(Callback callback) { return Add(std::move(callback)); }
    void Remove(Token token)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->token == token) {
                entries_.erase(it);
                return;
            }
        }
    }
    void Clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    void Invoke(Args... args) const
    {
        // A copy, so callbacks may add or remove entries safely.
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (e.callback) e.callback(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry
    {
        Token token;
        Callback callback;
    };
    std::vector<Entry> entries_;
    Token lastToken_ = 0;
};

/// A callback without arguments and result.
using SimpleCallback = std::function<void()>;

} // namespace Engine
