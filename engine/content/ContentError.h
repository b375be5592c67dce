#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace Engine {

/// Why content could not be loaded: the file, the JSON path inside it and what was expected.
struct ContentError
{
    std::string file;
    std::string path;
    std::string message;

    /// "content/levels/level_03.json: stages[1].enemies[2]: no object at path 'Enemy 3'"
    std::string ToString() const;
};

/// Thrown inside the content loader only; every public entry point turns it into a ContentError.
struct ContentException : std::runtime_error
{
    ContentError error;
    explicit ContentException(ContentError e) : std::runtime_error(e.ToString()), error(std::move(e)) {}
};

/// A value or the reason there is none.
template <class T>
class Result
{
public:
    Result(T value) : value_(std::move(value)) {}
    Result(ContentError error) : value_(std::move(error)) {}

    bool ok() const { return value_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(value_); }
    const T& value() const { return std::get<0>(value_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const ContentError& error() const { return std::get<1>(value_); }

private:
    std::variant<T, ContentError> value_;
};

} // namespace Engine
