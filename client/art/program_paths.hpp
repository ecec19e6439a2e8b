#pragma once
// The asset paths the program names itself rather than a built-in text: the path constants of
// its features (the sign-in screen's menu scene, the town's micro menu icons, the practice
// dummy, the spirit over a dead hero, interface art, splashes, ...) and the paths it makes from
// content (each fish's icon). The development pack places every one of them, and its coverage
// test also walks the sources for path literals this list would miss.
//
// A new path constant joins with one line in `program_asset_paths` (program_paths.cpp).

#include <string>
#include <vector>

namespace vornhall::art {

/// Every asset path the program's code names or makes, each once, in a fixed order.
[[nodiscard]] std::vector<std::string> program_asset_paths();

}  // namespace vornhall::art
