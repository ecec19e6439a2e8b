#pragma once
// Stand-ins for scenery fields whose records are not read yet (placed models, lights and
// the other set pieces). Each field keeps its name, so unknown and repeated names behave
// as they will once the records are read, but a value that would hold something is
// refused rather than dropped: a list is accepted only empty, an option only `None`.

#include <string_view>

#include "engine/ron/record.hpp"

namespace vornhall::content::scenery::detail {

/// Accepts `[]` and refuses any other value.
[[nodiscard]] ron::Status read_pending_list(ron::Reader& reader);
/// Accepts `None` and refuses any other value.
[[nodiscard]] ron::Status read_pending_option(ron::Reader& reader);
/// Refuses every value.
[[nodiscard]] ron::Status refuse_pending(ron::Reader& reader);

/// The field `name` of T, read by `read_pending_list`.
template <typename T>
[[nodiscard]] constexpr ron::Field<T> pending_list(std::string_view name) {
    return {name, false, [](ron::Reader& r, T&) { return read_pending_list(r); }};
}

/// The field `name` of T, read by `read_pending_option`.
template <typename T>
[[nodiscard]] constexpr ron::Field<T> pending_option(std::string_view name) {
    return {name, false, [](ron::Reader& r, T&) { return read_pending_option(r); }};
}

/// The field `name` of T, refused whatever its value.
template <typename T>
[[nodiscard]] constexpr ron::Field<T> pending_value(std::string_view name) {
    return {name, false, [](ron::Reader& r, T&) { return refuse_pending(r); }};
}

}  // namespace vornhall::content::scenery::detail
