#pragma once

#include "core/save/ISaveObject.h"

#include <optional>
#include <string>

namespace Lumora {

/// A save object holding one 32-bit integer (default 0), JSON {"value":0}.
class SimpleIntSave : public ISaveObject
{
public:
    int32_t value = 0;

    virtual int32_t Value() const { return value; }
    virtual void SetValue(int32_t newValue) { value = newValue; }

    void Flush() override {}
    void Fields(SaveFields& fields) override { fields("value", value); }
};

/// A save object holding one 32-bit float (default 0), JSON {"value":0.5}.
class SimpleFloatSave : public ISaveObject
{
public:
    float value = 0.0f;

    virtual float Value() const { return value; }
    virtual void SetValue(float newValue) { value = newValue; }

    void Flush() override {}
    void Fields(SaveFields& fields) override { fields("value", value); }
};

/// A save object holding one bool (default false), JSON {"value":false}.
class SimpleBoolSave : public ISaveObject
{
public:
    bool value = false;

    virtual bool Value() const { return value; }
    virtual void SetValue(bool newValue) { value = newValue; }

    void Flush() override {}
    void Fields(SaveFields& fields) override { fields("value", value); }
};

/// A save object holding one text, none by default, JSON {"value":null} or {"value":"gun_2"}.
class SimpleStringSave : public ISaveObject
{
public:
    std::optional<std::string> value;

    virtual const std::optional<std::string>& Value() const { return value; }
    virtual void SetValue(std::optional<std::string> newValue) { value = std::move(newValue); }

    void Flush() override {}
    void Fields(SaveFields& fields) override { fields("value", value); }
};

} // namespace Lumora
