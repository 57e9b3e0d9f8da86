/*
 * Turns JSON content files into typed values and stops at the first fault with a ContentError that
 * names the file and the JSON path. ReadJsonFile loads the text, walks it once for structural
 * faults and then parses it. A JsonFields wraps one object and remembers the keys it was asked
 * for, so RejectUnknownKeys has to come after the reads. An absent key leaves the output as it
 * was, which lets callers preset defaults and call Require for the rest. FieldChecks applies range
 * and name rules to values already read and reports them in the same form.
 */
#include "platform/engine/json_fields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/file_io.h"
#include "platform/engine/paths.h"

namespace tt {
namespace {

using nlohmann::json;

// The value as it stands in the file, short enough for a one-line message.
std::string Shown(const json& value) {
    // Counts bytes of the dumped text, quotes included: 40 bytes are shown whole, 41 become the
    // first 40 and three dots.
    constexpr std::size_t kMaxShown = 40;
    std::string text = value.dump();
    if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
    return text;
}

// The noreturn mark lets the converters below end in a failure without a dummy return value.
[[noreturn]] void FailAt(const std::string& file, const std::string& path, std::string reason) {
    throw ContentError(file, path, std::move(reason));
}

int32_t ToInt32(const json& v, const std::string& file, const std::string& path) {
    // Unsigned values are tested first because is_number_integer is also true for them, and one
    // above the int64_t range would turn negative when read as signed. Here 3000000000 is refused
    // while still positive.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            FailAt(file, path, "must fit in a 32-bit integer, got " + Shown(v));
        return static_cast<int32_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
            FailAt(file, path, "must fit in a 32-bit integer, got " + Shown(v));
        return static_cast<int32_t>(i);
    }
    // 5.0 is the whole number 5; 2.5 is not a count.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::floor(d) != d) FailAt(file, path, "must be a whole number, got " + Shown(v));
        // The range is checked before the cast, since converting an out-of-range double to an
        // integer is undefined. 1e20 passes the whole-number test and is stopped here.
        if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
            FailAt(file, path, "must fit in a 32-bit integer, got " + Shown(v));
        return static_cast<int32_t>(d);
    }
    FailAt(file, path, "must be a whole number, got " + Shown(v));
}

float ToFloat(const json& v, const std::string& file, const std::string& path) {
    if (!v.is_number()) FailAt(file, path, "must be a number, got " + Shown(v));
    const double d = v.get<double>();
    // The comparison is made in double, before narrowing: 1e39 is a finite double but lies beyond
    // FLT_MAX, so it is refused instead of overflowing.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) FailAt(file, path, "must fit in a 32-bit float, got " + Shown(v));
    return static_cast<float>(d);
}

std::string ToText(const json& v, const std::string& file, const std::string& path) {
    if (!v.is_string()) FailAt(file, path, "must be text, got " + Shown(v));
    return v.get<std::string>();
}

float ColorComponent(const json& v, const std::string& file, const std::string& path) {
    const float c = ToFloat(v, file, path);
    if (c < 0.0f || c > 1.0f) FailAt(file, path, "must be within [0, 1], got " + Shown(v));
    return c;
}

Keyframe ReadKeyframe(const json& v, const std::string& file, const std::string& path) {
    JsonFields fields(v, file, path);
    // Time and value have to be required, because Read would silently keep the Keyframe defaults
    // for them. The tangents are optional and do keep those defaults.
    fields.Require("time");
    fields.Require("value");
    Keyframe key;
    fields.Read("time", key.time);
    fields.Read("value", key.value);
    fields.Read("inTangent", key.inTangent);
    fields.Read("outTangent", key.outTangent);
    fields.RejectUnknownKeys();
    return key;
}

std::string EnumChoices(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += names[i];
    }
    return out;
}

// Keys, names and file names come from the content; a control character in one of them (a key
// "a\nb") must not break the message across lines, so the message shows it escaped as in JSON.
std::string OneLine(std::string text) {
    if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) return text;
    std::string out;
    for (const char ch : text) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass for
        // control characters below 0x20; the cast prevents that.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else out += ch;
    }
    return out;
}

// Walks the text once before it is turned into values, for the two faults the value tree
// cannot show or survive: the same key twice in one object (the parse would keep only the last
// one, so a file could say two things and pass its checks) and nesting deeper than any content
// file needs (the value tree and its printing recurse once per level). The first fault stops the
// walk; a syntax error is left to the parse, which names its position.
class StructureCheck : public nlohmann::json_sax<json> {
public:
    // Content files nest a handful of levels; this leaves room and keeps recursion shallow.
    static constexpr std::size_t kMaxDepth = 64;

    std::string fault;      // empty while the text is sound
    std::string faultPath;  // the JSON path of the object or container at fault

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool key(string_t& k) override {
        Frame& f = frames_.back();
        // Keys are collected per open object, so the same key may appear in two different objects.
        // The path reported is that of the object, as the message itself names the key.
        if (!f.keys.insert(k).second) {
            faultPath = f.path;
            fault = "the key \"" + k + "\" appears twice";
            return false;
        }
        f.pendingKey = k;
        return true;
    }
    // Ends the walk with fault still empty, which is how ReadJsonFile tells a syntax error from a
    // structural fault.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // One entry for each container that is still open, innermost last. The path is fixed when the
    // container opens; the pending key or the index then moves on as its values arrive.
    struct Frame {
        bool object = false;
        std::string path;
        std::set<std::string> keys;  // the keys seen so far in this object
        std::string pendingKey;      // the key whose value comes next
        std::size_t index = 0;       // the next element's index in this array
    };

    // The path of the value about to be read inside the innermost container.
    std::string ChildPath() {
        // The outermost value has an empty path. Inside an object the last key is appended, inside
        // an array the current index, giving paths such as "items[2].name".
        if (frames_.empty()) return {};
        Frame& f = frames_.back();
        return f.object ? JsonKeyPath(f.path, f.pendingKey) : JsonIndexPath(f.path, f.index);
    }
    // Called when a value is complete. Arrays move on to their next index, while in an object the
    // next key does that job.
    bool Value() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
        return true;
    }
    bool Open(bool object) {
        std::string path = ChildPath();
        // Tested before the new container is added, so 64 open levels are accepted and the 65th is
        // the fault, reported with its own path.
        if (frames_.size() >= kMaxDepth) {
            faultPath = path;
            fault = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        frames_.push_back(Frame{object, std::move(path), {}, {}, 0});
        return true;
    }
    bool Close() {
        // Once popped, the closed container counts as one finished value of its parent. In
        // [[1],[2]] this moves the outer index to 1 before the second inner array opens.
        frames_.pop_back();
        return Value();
    }

    std::vector<Frame> frames_;
};

// "cannot read <file>: it is a folder, ..." as "cannot read: it is a folder, ...": the message
// names the file at its start already.
std::string WithoutPath(std::string error, const std::string& file) {
    // For the file a.json the search text is " a.json:", 8 characters, of which 7 are erased so
    // that the colon stays. An error without that text is returned unchanged.
    const std::string named = " " + file + ":";
    if (const std::size_t at = error.find(named); at != std::string::npos) error.erase(at, named.size() - 1);
    return error;
}

}  // namespace

// The base class is initialised first, so the message is built from the arguments before they are
// moved into the members. Just the message is escaped to one line; the members keep the raw text.
ContentError::ContentError(std::string file, std::string path, std::string reason)
    : std::runtime_error(OneLine(path.empty() ? file + ": " + reason : file + ": " + path + ": " + reason)),
      file_(std::move(file)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

std::string NumberText(double value) {
    char buf[32];
    // Six significant digits without trailing zeros: 0.5 prints as "0.5" and 1234567 as
    // "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

std::string JsonKeyPath(std::string_view parent, std::string_view key) {
    // Keys of the outermost object stand without a leading dot.
    if (parent.empty()) return std::string(key);
    return std::string(parent) + "." + std::string(key);
}

std::string JsonIndexPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

json ReadJsonFile(const std::string& file) {
    std::string text;
    std::string error;
    FileIo::ReadFault fault = FileIo::ReadFault::None;
    if (!FileIo::ReadWholeFile(file, text, &error, kMaxContentFileBytes, &fault)) {
        // A missing file gets its own wording; other read failures pass on the reader's text.
        if (fault == FileIo::ReadFault::Missing) FailAt(file, {}, "the file does not exist");
        FailAt(file, {}, WithoutPath(error, file));
    }
    StructureCheck check;
    // The result is not needed: it is false for a syntax error as well as for a fault, and the
    // fault text tells them apart. A structural fault is therefore reported even when a syntax
    // error follows later in the text.
    json::sax_parse(text, &check);
    if (!check.fault.empty()) FailAt(file, check.faultPath, check.fault);
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors and numbers too large for a double (1e400) both end the parse; the
        // library's text is one line: "[json.exception.parse_error.101] parse error at ...".
        std::string what = e.what();
        // Drops everything up to and including the first "] ", the library's bracketed error id.
        // If the marker is absent the text is kept whole.
        if (auto end = what.find("] "); end != std::string::npos) what = what.substr(end + 2);
        FailAt(file, {}, "not valid JSON: " + what);
    }
}

JsonFields::JsonFields(const json& object, std::string file, std::string path)
    : object_(object), file_(std::move(file)), path_(std::move(path)) {
    // Checked on construction, so lookups and the unknown-key walk can count on an object. A
    // nested reader reports the path it was given.
    if (!object_.is_object()) FailAt(file_, path_, "must be a JSON object, got " + Shown(object_));
}

const json* JsonFields::Find(std::string_view key) {
    // The key is recorded even when it is absent, since asking for it is what makes it known. An
    // explicit null in the file is a present value, so it comes back as a pointer and the typed
    // readers refuse it.
    known_.emplace(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

void JsonFields::Read(std::string_view key, int32_t& out) {
    // Conversion throws before the assignment, so a bad value leaves out unchanged.
    if (const json* v = Find(key)) out = ToInt32(*v, file_, PathOf(key));
}

void JsonFields::Read(std::string_view key, float& out) {
    if (const json* v = Find(key)) out = ToFloat(*v, file_, PathOf(key));
}

void JsonFields::Read(std::string_view key, bool& out) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_boolean()) Fail(key, "must be true or false, got " + Shown(*v));
    out = v->get<bool>();
}

void JsonFields::Read(std::string_view key, std::string& out) {
    if (const json* v = Find(key)) out = ToText(*v, file_, PathOf(key));
}

void JsonFields::Read(std::string_view key, std::vector<std::string>& out, bool allowEmptyEntries) {
    const json* v = Find(key);
    if (!v) return;
    if (!v->is_array()) Fail(key, "must be a list of text, got " + Shown(*v));
    // Entries are gathered in a local list, so a bad one throws with out unchanged. An empty list
    // in the file is valid and replaces the earlier contents.
    std::vector<std::string> list;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const std::string path = JsonIndexPath(PathOf(key), i);
        list.push_back(ToText((*v)[i], file_, path));
        if (!allowEmptyEntries && list.back().empty()) FailAt(file_, path, "must not be empty");
    }
    out = std::move(list);
}

void JsonFields::Read(std::string_view key, Color& out) {
    const json* v = Find(key);
    if (!v) return;
    // The length is settled before the elements are indexed. Alpha is not optional: [1, 0, 0] is
    // refused.
    if (!v->is_array() || v->size() != 4) Fail(key, "must be [r, g, b, a], got " + Shown(*v));
    const std::string base = PathOf(key);
    out.r = ColorComponent((*v)[0], file_, JsonIndexPath(base, 0));
    out.g = ColorComponent((*v)[1], file_, JsonIndexPath(base, 1));
    out.b = ColorComponent((*v)[2], file_, JsonIndexPath(base, 2));
    out.a = ColorComponent((*v)[3], file_, JsonIndexPath(base, 3));
}

void JsonFields::Read(std::string_view key, AnimationCurve& out) {
    const json* v = Find(key);
    if (!v) return;
    JsonFields curve(*v, file_, PathOf(key));
    // Guarantees that the Find on the next line does not return null. That Find also marks "keys"
    // as known, so it has to precede RejectUnknownKeys.
    curve.Require("keys");
    const json& keys = *curve.Find("keys");
    curve.RejectUnknownKeys();
    const std::string keysPath = curve.PathOf("keys");
    if (!keys.is_array()) FailAt(file_, keysPath, "must be a list of keys, got " + Shown(keys));
    std::vector<Keyframe> frames;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string path = JsonIndexPath(keysPath, i);
        frames.push_back(ReadKeyframe(keys[i], file_, path));
        // Evaluation needs increasing times; a reordered file is a mistake, not a request.
        if (i > 0 && frames[i].time <= frames[i - 1].time)
            FailAt(file_, JsonKeyPath(path, "time"),
                   "must be greater than the previous key's time (" + NumberText(frames[i - 1].time) + "), got " +
                       NumberText(frames[i].time));
    }
    out = AnimationCurve(std::move(frames));
}

// Accepts a name or its position in names, and stores the position either way. With the names "A"
// and "B", both "B" and 1 give 1, while 2 is refused. Names must match exactly, including case.
void JsonFields::ReadEnumNumber(std::string_view key, int32_t& out, std::span<const std::string_view> names) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
        const std::string name = v->get<std::string>();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                out = static_cast<int32_t>(i);
                return;
            }
        }
        Fail(key, "unknown value " + Shown(*v) + ", expected one of " + EnumChoices(names));
    }
    // Tested ahead of ToInt32 so that a wrong type is answered with the list of choices. ToInt32
    // then still refuses 1.5 and accepts 1.0.
    if (!v->is_number()) Fail(key, "must be one of " + EnumChoices(names) + ", got " + Shown(*v));
    const int32_t number = ToInt32(*v, file_, PathOf(key));
    // The negative test has to come first, because the cast would turn -1 into a huge unsigned
    // number.
    if (number < 0 || static_cast<std::size_t>(number) >= names.size())
        Fail(key, "must be a number from 0 to " + std::to_string(names.size() - 1) + ", got " + Shown(*v));
    out = number;
}

// Checks presence but does not mark the key as known, so a required key still has to be read
// before RejectUnknownKeys.
void JsonFields::Require(std::string_view key) const {
    if (object_.find(key) == object_.end()) Fail(key, "must be given");
}

void JsonFields::RejectUnknownKeys() const {
    // Stops at the first key that was not asked for. The library's default object type keeps its
    // keys sorted, so that is the alphabetically first one, not the first in the file.
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (!known_.contains(it.key())) Fail(it.key(), "unknown key");
    }
}

void JsonFields::Fail(std::string_view key, std::string reason) const { FailAt(file_, PathOf(key), std::move(reason)); }

FieldChecks::FieldChecks(std::string file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}

// The limit itself is allowed, here and in both AtMost checks.
void FieldChecks::AtLeast(std::string_view key, int32_t value, int32_t min) const {
    if (value < min) Fail(key, "must be at least " + std::to_string(min) + ", got " + std::to_string(value));
}

void FieldChecks::AtMost(std::string_view key, int32_t value, int32_t max) const {
    if (value > max) Fail(key, "must be at most " + std::to_string(max) + ", got " + std::to_string(value));
}

void FieldChecks::AtMost(std::string_view key, float value, float max) const {
    if (value > max) Fail(key, "must be at most " + NumberText(max) + ", got " + NumberText(value));
}

void FieldChecks::PlainName(std::string_view key, const std::string& value) const {
    // The value goes into the message as it is; ContentError escapes control characters in it.
    if (!Paths::IsPlainName(value))
        Fail(key, "must be a plain name (no path separator, no \"..\"), got \"" + value + "\"");
}

void FieldChecks::NotNegative(std::string_view key, float value) const {
    if (value < 0.0f) Fail(key, "must not be negative, got " + NumberText(value));
}

void FieldChecks::Positive(std::string_view key, float value) const {
    // Written as a negation so that NaN fails along with zero and negative values.
    if (!(value > 0.0f)) Fail(key, "must be greater than 0, got " + NumberText(value));
}

void FieldChecks::Within(std::string_view key, float value, float lo, float hi) const {
    // Both ends belong to the range: 1 is accepted within [0, 1].
    if (value < lo || value > hi)
        Fail(key, "must be within [" + NumberText(lo) + ", " + NumberText(hi) + "], got " + NumberText(value));
}

// Compares two fields of the same object and puts the error on the first, with the other's name
// and value in the text, such as "must not exceed max (5), got 7". Equal values pass.
void FieldChecks::NotAbove(std::string_view key, float value, std::string_view otherKey, float other) const {
    if (value > other)
        Fail(key,
             "must not exceed " + std::string(otherKey) + " (" + NumberText(other) + "), got " + NumberText(value));
}

void FieldChecks::NotEmpty(std::string_view key, const std::string& value) const {
    if (value.empty()) Fail(key, "must not be empty");
}

void FieldChecks::Fail(std::string_view key, std::string reason) const {
    // Joins the path the way JsonFields does, so a range error and a type error on the same field
    // name the same place.
    FailAt(file_, JsonKeyPath(path_, key), std::move(reason));
}

}  // namespace tt
