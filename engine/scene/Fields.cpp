/*
 * Implements the visitors behind copying and remapping fields, and the text form of a range. A
 * copy takes two walks: TapeRecorder notes the address and type of each source field, then
 * TapePlayer walks the destination and assigns from the tape by position.
 */
#include "engine/scene/Fields.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Engine {

namespace {
std::string BoundText(double bound)
{
    if (std::isinf(bound)) return bound < 0 ? "-inf" : "inf";
    char text[32];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}
} // namespace

std::string FieldMeta::RangeText() const
{
    if (!HasRange()) return {};
    // An infinite end is open: no value reaches it.
    std::string text = std::isinf(min) ? "(" : "[";
    text += BoundText(min) + ", " + BoundText(max);
    text += std::isinf(max) ? ")" : "]";
    return text;
}

void RemapVisitor::Visit(const char*, void* value, const FieldType& type, const FieldMeta&)
{
    // Types without references have no remap function and are skipped.
    if (type.remap) type.remap(value, table_);
}

namespace {
struct TapeEntry
{
    const void* value;
    const FieldType* type;
};

class TapeRecorder : public FieldVisitor
{
public:
    std::vector<TapeEntry> tape;
    void Visit(const char*, void* value, const FieldType& type, const FieldMeta&) override
    {
        tape.push_back({value, &type});
    }
};

class TapePlayer : public FieldVisitor
{
public:
    explicit TapePlayer(const std::vector<TapeEntry>& tape) : tape_(tape) {}
    void Visit(const char*, void* value, const FieldType& type, const FieldMeta&) override
    {
        // Both sides are the same type, so their lists line up entry by entry.
        if (next_ < tape_.size() && tape_[next_].type == &type) type.assign(value, tape_[next_].value);
        ++next_;
    }

private:
    const std::vector<TapeEntry>& tape_;
    size_t next_ = 0;
};
} // namespace

void CopyFieldsErased(const std::function<void(FieldVisitor&)>& sourceFields,
                      const std::function<void(FieldVisitor&)>& destinationFields)
{
    // Keeps the tape's capacity between copies on a thread. It is swapped into a local for the
    // duration, so a copy nested inside a field's assign gets its own tape and can't overwrite
    // this one.
    thread_local std::vector<TapeEntry> scratch;
    TapeRecorder recorder;
    recorder.tape.swap(scratch);
    recorder.tape.clear();
    sourceFields(recorder);
    TapePlayer player(recorder.tape);
    destinationFields(player);
    scratch.swap(recorder.tape);
}

} // namespace Engine
