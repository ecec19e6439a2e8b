#pragma once
// The maps of the visuals text: `{"name": value, ...}`, each key a RON string, held in
// ascending byte order of the names (`std::string` compares bytes as unsigned, then the
// shorter name first), whatever the order of the text.
//
// Unlike the shared map reader, which refuses a key given twice, a later entry under a
// name replaces the earlier one without error: the visuals text may be edited by adding
// an override below an older entry.

#include <map>
#include <string>
#include <utility>

#include "engine/ron/read.hpp"

namespace vornhall::content::visuals {

/// A map of the visuals text, by name.
template <typename V>
using NameMap = std::map<std::string, V>;

/// Reads `{key: value, ...}` into `out` (cleared first); a comma is required between
/// entries and allowed after the last; a repeated key keeps the later value.
template <typename V>
[[nodiscard]] ron::Status read_name_map(ron::Reader& reader, NameMap<V>& out) {
    out.clear();
    if (ron::Status s = ron::open_group(reader, '{'); !s) {
        return s;
    }
    for (bool first = true;; first = false) {
        ron::Result<bool> more = ron::next_item(reader, '}', first);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return {};
        }
        std::string key;
        if (ron::Status s = reader.read_string_into(key); !s) {
            return s;
        }
        if (ron::Status s = reader.expect(':'); !s) {
            return s;
        }
        V value{};
        using ron::read_value;
        if (ron::Status s = read_value(reader, value); !s) {
            return s;
        }
        out.insert_or_assign(std::move(key), std::move(value));
    }
}

}  // namespace vornhall::content::visuals
