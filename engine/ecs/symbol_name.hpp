#pragma once
// Readable names of functions from their address, for system names in logs and
// schedule listings. Reads the program's own symbol table once.

#include <string>

namespace vornhall::ecs::detail {

/// The unqualified name of the function at `address` ("update_cast_bars"), or a
/// placeholder with the address when the program carries no symbol for it.
[[nodiscard]] std::string function_name(const void* address);

}  // namespace vornhall::ecs::detail
