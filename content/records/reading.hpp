#pragma once
// How content texts are read: every built-in content text (class files, rules, maps,
// scenery, visuals, sounds, fish, patch notes) is one RON record read strictly.
//
// Conventions every record reader follows (see engine/ron/record.hpp and enum.hpp):
// - A record is a `ron::RecordDesc` with `ron::UnknownFields::Refuse`: fields in any
//   order, an optional record name that must be the record's own, an undeclared or
//   repeated field or a missing required field fails, naming the field and the record;
//   absent fields keep the struct's member initialisers.
// - Variant names are matched whole and case-sensitively; an unknown one fails naming
//   the enumeration and listing its variants in declared order.
// - The readers check form only, never ranges: a negative duration reads.
//
// The shared value readers are the `read_value` overloads of these C++ types:
//   text                     std::string
//   optional text            std::optional<std::string>
//   flag                     bool
//   decimal (32-bit)         float                      (integer literals, inf, NaN too)
//   optional decimal         std::optional<float>
//   whole number u8 / u32    std::uint8_t / std::uint32_t  (256 and 3.0 refused for u8)
//   optional whole number    std::optional<std::uint8_t> / std::optional<std::uint32_t>
//   list of X                std::vector<X>              (list of names: std::vector<std::string>)
//   `School`, `ResourceKind`, `Control`, `PetCommand`, `Scales` and their optional / list forms
//   `AutoAttackDef`, `PerSpentDef`, `RuneEffectDef` and their optional forms
// and the payload readers are `ron::value_case` / `ron::tuple_case` / `ron::struct_case`
// over those types (`ron::read_payload` for hand-written cases).

#include <string_view>
#include <utility>

#include "engine/ron/read.hpp"

namespace vornhall::content {

/// The nesting limit of content texts.
inline constexpr std::uint32_t content_max_depth = 128;

/// Reader options of every content text: a nesting limit of 128 levels and no RON
/// extension (a text may still switch extensions on with its own attribute line).
[[nodiscard]] inline ron::ReaderOptions content_reader_options() noexcept {
    return ron::ReaderOptions{.max_depth = content_max_depth, .extensions = {}};
}

/// Reads a whole content text holding one top record T; after it only blanks and
/// comments may follow. The error carries the line and column where reading stopped.
template <typename T>
[[nodiscard]] ron::Result<T> read_content_text(std::string_view text) {
    return ron::read_document<T>(text, content_reader_options());
}

}  // namespace vornhall::content
