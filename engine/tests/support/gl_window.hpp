#pragma once
// Test support: a hidden window with a current GL context.

#include <optional>
#include <string>

#include "engine/platform/window.hpp"

namespace vornhall::test {

/// Opens a hidden 64×64 window titled `title` whose GL context stays current for the test;
/// none (with the reason in `why`) without a display or a context.
[[nodiscard]] std::optional<platform::Window> open_hidden_gl_window(std::string* why,
                                                                    const std::string& title);

}  // namespace vornhall::test
