#pragma once
// The debug notation content messages print kinds in: numbers, flags and enum names as
// values, and named fields as ` { name: value, ... }`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/number.hpp"

#include "content/records/controls.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content::debug_notation {

inline void append(std::string& out, float value) {
    out += format_f32(value, FloatStyle::WithPoint);
}
inline void append(std::string& out, bool value) { out += value ? "true" : "false"; }
inline void append(std::string& out, std::uint8_t value) { out += fmt::to_string(value); }
inline void append(std::string& out, std::uint16_t value) { out += fmt::to_string(value); }
inline void append(std::string& out, std::uint32_t value) { out += fmt::to_string(value); }
inline void append(std::string& out, Control value) {
    out += control_names[static_cast<std::size_t>(value)];
}
inline void append(std::string& out, School value) {
    out += school_names[static_cast<std::size_t>(value)];
}
inline void append(std::string& out, ResourceKind value) {
    out += resource_kind_names[static_cast<std::size_t>(value)];
}

/// Appends ` { name: value, ... }` one field at a time; `end` closes the braces. `Append`
/// writes one value: the caller's own `append` overloads, which know its value types.
template <typename Append>
class Fields {
public:
    explicit Fields(std::string& out, Append append = {}) : out_(out), append_(append) {
        out_ += " {";
    }

    template <typename T>
    Fields& field(std::string_view name, const T& value) {
        out_ += first_ ? " " : ", ";
        first_ = false;
        out_ += name;
        out_ += ": ";
        append_(out_, value);
        return *this;
    }

    void end() { out_ += " }"; }

private:
    std::string& out_;
    [[no_unique_address]] Append append_;
    bool first_ = true;
};

}  // namespace vornhall::content::debug_notation
