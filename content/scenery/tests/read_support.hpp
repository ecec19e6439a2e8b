#pragma once
// Reading scenery records from test texts with the content texts' reader options, and the
// scenery test texts under content/scenery/tests/data/.

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/ron/read.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "content/records/reading.hpp"
#include "content/scenery/scenery.hpp"

namespace vornhall::content::scenery::testing {

/// Reads `text` as one whole T.
template <typename T>
[[nodiscard]] ron::Result<T> read_text(std::string_view text) {
    return ron::read_document<T>(text, content_reader_options());
}

/// The reader's message (without its position) when `text` fails to read as one T, or
/// "no error".
template <typename T>
[[nodiscard]] std::string read_error(std::string_view text) {
    ron::Result<T> read = read_text<T>(text);
    return read ? std::string("no error") : read.error().message;
}

/// A scenery text with the three required fields and `body` after them.
[[nodiscard]] inline std::string scenery_with(std::string_view body) {
    return R"((tiles: [(id: "dirt", texture: "dirt.dds")], extent: 40.0, paint: [Fill("dirt")], )" +
           std::string(body) + ")";
}

/// The reader's message (without the subject and position) when the scenery text fails to
/// read, or "no error".
[[nodiscard]] inline std::string scenery_error(std::string_view text) {
    auto read = parse_scenery(text);
    if (read) {
        return "no error";
    }
    // NOTE: the detail is "line:column: message".
    const std::string& detail = read.error().detail;
    return detail.substr(detail.find(": ") + 2);
}

/// The whole text of a file under content/scenery/tests/data/; empty when it cannot be read.
[[nodiscard]] inline std::string read_scenery_fixture(std::string_view name) {
    std::ifstream file(
        vornhall::test::source_path("content/scenery/tests/data/" + std::string(name)),
        std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace vornhall::content::scenery::testing
