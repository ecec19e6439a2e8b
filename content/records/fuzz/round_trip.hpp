#pragma once
// Fuzz support: checks that an accepted text is written in a form that reads back to the
// same text again.

#include <cstdlib>
#include <string>

#include "engine/ron/writer.hpp"

#include "content/records/reading.hpp"

namespace vornhall::content::fuzz {

// NOTE: the written texts are compared rather than the values, since a NaN read from the
// text never equals itself.
/// Aborts when `read` holds a value whose written text does not read back and write out
/// to the same text; does nothing when `read` failed.
template <typename T>
void check_round_trip(const ron::Result<T>& read) {
    if (!read) {
        return;
    }
    const std::string written = ron::write_document(*read);
    const ron::Result<T> again = read_content_text<T>(written);
    if (!again || ron::write_document(*again) != written) {
        std::abort();
    }
}

}  // namespace vornhall::content::fuzz
