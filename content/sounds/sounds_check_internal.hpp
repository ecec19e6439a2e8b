#pragma once
// What the steps of the sounds check share: the form of a fault, the blank-name test and the
// walk of a name map whose keys name records of the content pack.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/error.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "content/sounds/sounds_file.hpp"

namespace vornhall::content::sounds::detail {

/// The outcome of one step of the check.
using Step = std::expected<void, ContentError>;

/// The check's fault: reason `reason` under `context`.
[[nodiscard]] inline std::unexpected<ContentError> fault(std::string_view context,
                                                         std::string_view reason) {
    return std::unexpected(make_invalid(context, reason));
}

/// Fails "an empty name" under `context` when nothing but white space is left of `name`.
[[nodiscard]] inline Step need_name(std::string_view name, std::string_view context) {
    if (is_blank(name)) {
        return fault(context, "an empty name");
    }
    return {};
}

/// Walks `map` in ascending key order, passing over, unchecked and unstored, the entries whose
/// key's class is one the pack leaves out (`is_left_out`). For each other entry: the context
/// `context_form` with the key, the key's id by `find` (else `missing` under that context),
/// then `store(id, value, context)`. The first fault ends the walk.
template <typename Id, typename V, typename Store>
[[nodiscard]] Step for_each_named(ByName<V>& map,
                                  fmt::format_string<const std::string&> context_form,
                                  std::optional<Id> (*find)(const Pack&, std::string_view),
                                  const Pack& pack, std::string_view missing, Store&& store) {
    for (auto& [key, value] : map) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format(context_form, key);
        const std::optional<Id> id = find(pack, key);
        if (!id) {
            return fault(context, missing);
        }
        if (Step step = store(*id, std::move(value), context); !step) {
            return step;
        }
    }
    return {};
}

}  // namespace vornhall::content::sounds::detail
