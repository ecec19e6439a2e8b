#pragma once
// The shared content fixtures of the tests: a small synthetic class file ("warden": three
// pools, rune rules, two specialisations of five rows of three talents, a pet, a summon, a
// totem, a trap and two areas), a match rules text and a short visuals text, all under
// content/tests/data/.
// Any test or benchmark target that links the test support may include this header: the files
// are found through the source tree path the test support knows.

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/tests/support/reference_image.hpp"

namespace vornhall::content::testing {

/// File name of the synthetic class file.
inline constexpr std::string_view fixture_class_file = "fixture_class.ron";
/// File name of the synthetic match rules text.
inline constexpr std::string_view fixture_rules_file = "fixture_rules.ron";
/// File name of a short visuals text with an entry of every kind of look.
inline constexpr std::string_view fixture_visuals_file = "fixture_visuals.ron";

/// The source tree path of a file under content/tests/data/.
[[nodiscard]] inline std::string content_fixture_path(std::string_view name) {
    return vornhall::test::source_path("content/tests/data/" + std::string(name)).string();
}

/// The whole text of a file under content/tests/data/; empty when it cannot be read.
[[nodiscard]] inline std::string read_content_fixture(std::string_view name) {
    std::ifstream file(content_fixture_path(name), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The synthetic class file's text.
[[nodiscard]] inline std::string fixture_class_text() {
    return read_content_fixture(fixture_class_file);
}

/// The synthetic match rules text.
[[nodiscard]] inline std::string fixture_rules_text() {
    return read_content_fixture(fixture_rules_file);
}

/// The short visuals text.
[[nodiscard]] inline std::string fixture_visuals_text() {
    return read_content_fixture(fixture_visuals_file);
}

}  // namespace vornhall::content::testing
