#pragma once
// A single-line text field: a focusable node that takes typed text, IME composition,
// caret movement, selection, deletion and clipboard paste while it has the focus. Its text
// is drawn clipped inside its content box and scrolled so the caret stays in view.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "engine/ecs/entity.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

namespace vornhall::ui {

/// A single-line text field.
struct TextInput {
    using Requires = std::tuple<Node, TabIndex, TextFont, TextColor, struct TextInputState>;
    /// The committed text.
    std::string value;
    /// Most characters (code points) the value may hold; 0 for no limit.
    std::size_t max_chars = 0;
    Color caret_color = white;
    Color selection_color{0.25f, 0.45f, 0.9f, 0.6f};
    /// The caret's colour while an input-method composition is shown (default white).
    Color composing_caret_color = white;
    /// Shown while the value and the pre-edit are empty (default none).
    std::string placeholder;
    Color placeholder_color{1.0f, 1.0f, 1.0f, 0.45f};
    /// Shows every character as "•" and refuses copy and cut (passwords; default false).
    bool is_masked = false;
    bool operator==(const TextInput&) const = default;
};

/// The field's editing state (computed by the field; readable).
struct TextInputState {
    /// Caret as a byte offset into the value (on a code point boundary).
    std::size_t caret = 0;
    /// The other end of the selection, if any.
    std::optional<std::size_t> anchor;
    /// IME composition shown at the caret but not committed.
    std::string preedit;
    /// How far the text is scrolled left to keep the caret in view (physical pixels).
    float scroll = 0.0f;
    bool operator==(const TextInputState&) const = default;
};

/// Enter was pressed in the field (an entity event on the field).
struct TextInputSubmitted {
    std::string value;
};

/// Inserts `text` at the caret of a field (replacing the selection), keeping `max_chars`;
/// returns the number of code points inserted.
std::size_t insert_text(TextInput& input, TextInputState& state, std::string_view text);

}  // namespace vornhall::ui
