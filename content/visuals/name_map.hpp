#pragma once
// The maps of the visuals text: `{"name": value, ...}`, each key a RON string, held in
// ascending byte order of the names (`std::string` compares bytes as unsigned, then the
// shorter name first), whatever the order of the text. A later entry under a name replaces
// the earlier one without error, as the shared map reader reads every map.

#include <functional>
#include <map>
#include <string>

namespace vornhall::content::visuals {

/// A map of the visuals text, by name; it answers string views too.
template <typename V>
using NameMap = std::map<std::string, V, std::less<>>;

}  // namespace vornhall::content::visuals
