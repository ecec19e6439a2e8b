#pragma once
// Loss-of-control kinds: what freedom an aura takes from its bearer. Written as a bare
// name (`Stun`) or as a bracketed list (`[Stun, Fear]`, read as `std::vector<Control>`,
// which keeps the written order and repeats).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::content {

/// A kind of loss of control; the value is its place in the list.
enum class Control : std::uint8_t { Stun, Incapacitate, Fear, Root, Silence, Disorient, Horror };

/// `Control` names in declared order.
inline constexpr std::string_view control_names[] = {"Stun",    "Incapacitate", "Fear",  "Root",
                                                     "Silence", "Disorient",    "Horror"};

/// Reads a bare `Control` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Control& out);
/// Writes a `Control` name.
void write_value(ron::Writer& writer, Control value);

/// Reads one kind of control.
[[nodiscard]] ron::Result<Control> read_control(ron::Reader& reader);
/// Reads a bracketed list of kinds of control.
[[nodiscard]] ron::Result<std::vector<Control>> read_control_list(ron::Reader& reader);

}  // namespace vornhall::content
