#pragma once
// Reading one scenery record from a test text with the content texts' reader options.

#include <string>
#include <string_view>

#include "engine/ron/read.hpp"

#include "content/records/reading.hpp"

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

}  // namespace vornhall::content::scenery::testing
