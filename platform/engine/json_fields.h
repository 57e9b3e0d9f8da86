#pragma once
// Typed reading of JSON content files. Every fault becomes a ContentError whose text is one
// line, "<file>: <JSON path>: <reason>", so that a bad file stops the start with a message that
// says where to look. Nothing is clamped or mended in silence.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/color.h"
#include "platform/engine/curve.h"

namespace tt {

class ContentError : public std::runtime_error {
public:
    // An empty `path` is a fault of the whole file ("<file>: <reason>"). The message shows
    // control characters escaped (a key "a<line break>b" as a\nb) so that it stays one line;
    // file(), path() and reason() keep them as they were.
    ContentError(std::string file, std::string path, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string path_;
    std::string reason_;
};

// A number as messages show it: "5", "0.7", "-1.5", "3e+09".
std::string NumberText(double value);

// "parent.key", or "key" at the top.
std::string JsonKeyPath(std::string_view parent, std::string_view key);
// "parent[index]".
std::string JsonIndexPath(std::string_view parent, std::size_t index);

// The most a content file may hold. The shipped files hold a few kilobytes; a larger one is not
// content, and is refused before it is read.
constexpr std::size_t kMaxContentFileBytes = 1u << 20;

// The file parsed as JSON. A file that is missing, not a regular file, unreadable, larger than
// kMaxContentFileBytes or not valid JSON throws, naming what is at the path and why.
nlohmann::json ReadJsonFile(const std::string& file);

// Reads the fields of one JSON object. A key the object leaves out keeps the value passed in;
// a key present with the wrong type or an impossible form throws at once.
class JsonFields {
public:
    // `object` must outlive the reader; anything but a JSON object throws at `path`.
    JsonFields(const nlohmann::json& object, std::string file, std::string path = {});

    void Read(std::string_view key, int32_t& out);      // a whole number within 32 bits
    void Read(std::string_view key, float& out);        // any number within float range
    void Read(std::string_view key, bool& out);         // true or false, not 0 or 1
    void Read(std::string_view key, std::string& out);  // text
    // Text entries; with `allowEmptyEntries` false an entry "" throws.
    void Read(std::string_view key, std::vector<std::string>& out, bool allowEmptyEntries = true);
    void Read(std::string_view key, Color& out);           // [r, g, b, a], each in 0..1
    void Read(std::string_view key, AnimationCurve& out);  // {"keys": [{"time", "value", ...}]}

    // An enumeration whose enumerators are numbered 0..names.size()-1 in the order of `names`:
    // the content gives the enumerator's name, or its number.
    template <class E>
    void ReadEnum(std::string_view key, E& out, std::span<const std::string_view> names) {
        int32_t number = static_cast<int32_t>(out);
        ReadEnumNumber(key, number, names);
        out = static_cast<E>(number);
    }

    // The value at `key` as it stands, for lists and objects the caller reads itself (it is
    // then known to RejectUnknownKeys); nullptr when the object leaves it out.
    const nlohmann::json* Value(std::string_view key) { return Find(key); }

    // Throws "must be given" when the object leaves `key` out.
    void Require(std::string_view key) const;
    // Throws at the first key of the object that no Read has asked for.
    void RejectUnknownKeys() const;

    [[noreturn]] void Fail(std::string_view key, std::string reason) const;
    std::string PathOf(std::string_view key) const { return JsonKeyPath(path_, key); }
    const std::string& file() const { return file_; }

private:
    // The value at `key` (marked as known), or nullptr when the object leaves it out.
    const nlohmann::json* Find(std::string_view key);
    void ReadEnumNumber(std::string_view key, int32_t& out, std::span<const std::string_view> names);

    const nlohmann::json& object_;
    std::string file_;
    std::string path_;
    std::set<std::string, std::less<>> known_;  // keys some Read has asked for
};

// Checks on values already read (or set in code), each throwing a ContentError at the field's
// path with the rule it broke and the value it got.
class FieldChecks {
public:
    explicit FieldChecks(std::string file, std::string path = {});

    void AtLeast(std::string_view key, int32_t value, int32_t min) const;  // "must be at least 1, got 0"
    void AtMost(std::string_view key, int32_t value, int32_t max) const;   // "must be at most 10000, got 20000"
    void NotNegative(std::string_view key, float value) const;             // "must not be negative, got -1"
    void AtMost(std::string_view key, float value, float max) const;       // "must be at most 600, got 3e+38"
    void Positive(std::string_view key, float value) const;                // "must be greater than 0, got 0"
    void Within(std::string_view key, float value, float lo, float hi) const;
    // `value` (at `key`) must not exceed `other` (at `otherKey`).
    void NotAbove(std::string_view key, float value, std::string_view otherKey, float other) const;
    void NotEmpty(std::string_view key, const std::string& value) const;
    // A name that becomes part of a file name in a content folder: no path separator, no "..".
    void PlainName(std::string_view key, const std::string& value) const;
    template <class T>
    void NotEmpty(std::string_view key, const std::vector<T>& value) const {
        if (value.empty()) Fail(key, "must not be empty");
    }

    [[noreturn]] void Fail(std::string_view key, std::string reason) const;
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string path_;
};

}  // namespace tt
