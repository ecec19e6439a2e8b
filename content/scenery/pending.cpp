/*
 * Three readers for fields that accept only an empty value. Each skips blanks and records the
 * offset first, so a refusal points at the start of the value.
 */
#include "content/scenery/pending_internal.hpp"

namespace vornhall::content::scenery::detail {

ron::Status read_pending_list(ron::Reader& reader) {
    reader.skip_blanks();
    const std::size_t at = reader.offset();
    // For `[1]` the opening bracket is already consumed when the second test fails; the error
    // still points at the bracket because `at` was saved before.
    if (reader.consume('[') && reader.consume(']')) {
        return {};
    }
    return reader.fail_at(at, "this field's records are not read yet; only `[]` is accepted");
}

ron::Status read_pending_option(ron::Reader& reader) {
    reader.skip_blanks();
    const std::size_t at = reader.offset();
    if (reader.consume_word("None")) {
        return {};
    }
    return reader.fail_at(at, "this field's record is not read yet; only `None` is accepted");
}

ron::Status refuse_pending(ron::Reader& reader) {
    reader.skip_blanks();
    return reader.fail_at(reader.offset(), "this field is not read yet");
}

}  // namespace vornhall::content::scenery::detail
