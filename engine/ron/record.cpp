/*
 * Matches record and variant names against the expected ones and builds the error texts for the
 * record templates. None of it depends on the record type: the templates pass in names, offsets
 * and lists of expected names. Failures go through the reader, which combines the text with a
 * position, so callers hand over the offset of the offending token and not the reader's current
 * place.
 */
#include "engine/ron/record.hpp"

#include <fmt/format.h>

#include "engine/ron/enum.hpp"

namespace vornhall::ron {

namespace detail {

// The name is optional, so its absence counts as success. For the text `1` this returns success
// too, and `read_fields` then reports the missing `(`. A wrong name is only peeked, not consumed.
Status read_record_name(Reader& reader, std::string_view expected) {
    reader.skip_blanks();
    // Taken after the blanks, so that a mismatch is reported at the name and not at the space
    // before it.
    const std::size_t at = reader.offset();
    std::optional<std::string_view> name = reader.peek_identifier();
    if (!name) {
        return {};
    }
    if (*name != expected) {
        return reader.fail_at(at,
                              fmt::format("Expected struct `{}` but found `{}`", expected, *name));
    }
    // NOTE: the name was peeked and checked above.
    (void)reader.read_identifier();
    return {};
}

std::string record_open_text(std::string_view name) {
    return fmt::format("Expected opening `(` for struct `{}`", name);
}

// `none` is a plural noun used only for an empty list, as in "there are no fields". Two names give
// "expected `a` or `b`", three give "expected one of `a`, `b`, `c`", in the order of `names`.
std::string one_of(std::span<const std::string_view> names, std::string_view none) {
    if (names.empty()) {
        return fmt::format("there are no {}", none);
    }
    if (names.size() == 1) {
        return fmt::format("expected `{}`", names[0]);
    }
    if (names.size() == 2) {
        return fmt::format("expected `{}` or `{}`", names[0], names[1]);
    }
    std::string text = "expected one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        fmt::format_to(std::back_inserter(text), "{}`{}`", i == 0 ? "" : ", ", names[i]);
    }
    return text;
}

std::unexpected<Error> unknown_field(const Reader& reader, std::size_t offset,
                                     std::string_view found, std::string_view owner,
                                     std::span<const std::string_view> expected) {
    return reader.fail_at(offset, unknown_field_text(found, owner, expected));
}

std::unexpected<Error> duplicate_field(const Reader& reader, std::size_t offset,
                                       std::string_view found, std::string_view owner) {
    return reader.fail_at(
        offset, fmt::format("Unexpected duplicate field named `{}` in `{}`", found, owner));
}

std::unexpected<Error> missing_field(const Reader& reader, std::size_t offset,
                                     std::string_view field, std::string_view owner) {
    return reader.fail_at(offset,
                          fmt::format("Unexpected missing field named `{}` in `{}`", field, owner));
}

}  // namespace detail

std::string unknown_field_text(std::string_view found, std::string_view owner,
                               std::span<const std::string_view> expected) {
    return fmt::format("Unexpected field named `{}` in `{}`, {}", found, owner,
                       detail::one_of(expected, "fields"));
}

std::string fmt_variant_expected(std::string_view enum_name) {
    return fmt::format("a variant of `{}`", enum_name);
}

std::unexpected<Error> unknown_variant(const Reader& reader, std::size_t offset,
                                       std::string_view found, std::string_view enum_name,
                                       std::span<const std::string_view> expected) {
    return reader.fail_at(offset, fmt::format("unknown variant `{}` in `{}`, {}", found, enum_name,
                                              detail::one_of(expected, "variants")));
}

// Returns the position of the name in `names`, so the caller's list must be in the order by which
// it interprets the index. The comparison is exact, including case, and the first match wins if a
// name is repeated.
Result<std::size_t> read_variant_name(Reader& reader, std::string_view enum_name,
                                      std::span<const std::string_view> names) {
    reader.skip_blanks();
    // Reading the identifier moves the reader on, so the start is kept for the unknown variant
    // error.
    const std::size_t at = reader.offset();
    Result<std::string_view> name = reader.read_identifier();
    if (!name) {
        // The identifier's own error is replaced by one that says which enum was expected here.
        return reader.fail_expected(fmt_variant_expected(enum_name));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == *name) {
            return i;
        }
    }
    return unknown_variant(reader, at, *name, enum_name, names);
}

}  // namespace vornhall::ron
