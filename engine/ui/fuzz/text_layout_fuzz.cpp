// Shapes arbitrary valid UTF-8 with the built-in font, as names and chat lines from other
// players reach the interface, and breaks it into lines at a width, alignment and break rule
// taken from the first bytes. None may crash, and every "\n" must end a laid-out line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/core/unicode.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/text_engine.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace {

struct Faces {
    vornhall::ui::TextEngine engine;
    vornhall::ui::FontId regular;
    vornhall::ui::FontId bold;
};

Faces& faces() {
    using namespace vornhall::ui;
    static Faces loaded = [] {
        Faces made;
        auto regular = made.engine.load_face(embedded_font(FontWeight::Normal));
        auto bold = made.engine.load_face(embedded_font(FontWeight::Bold));
        if (!regular || !bold) {
            std::abort();
        }
        made.regular = *regular;
        made.bold = *bold;
        return made;
    }();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    using namespace vornhall::ui;
    if (size < 3) {
        return 0;
    }
    const std::uint8_t width_byte = data[0];
    const std::uint8_t rule_byte = data[1];
    const std::uint8_t split_byte = data[2];
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    if (!is_valid_utf8(text)) {
        return 0;
    }
    Faces& loaded = faces();
    // NOTE: two sections split on a character boundary, the second bold and larger, as a
    // name span inside a chat line is.
    std::size_t split = std::min<std::size_t>(split_byte, text.size());
    while (split < text.size() && (static_cast<unsigned char>(text[split]) & 0xc0) == 0x80) {
        ++split;
    }
    const TextSection sections[] = {
        {text.substr(0, split), loaded.regular, 16.0f, false},
        {text.substr(split), loaded.bold, 20.0f, (rule_byte & 0x10) != 0},
    };
    const ShapedText shaped = shape_text(loaded.engine, sections);
    const std::optional<float> width =
        width_byte == 0 ? std::nullopt : std::optional<float>(static_cast<float>(width_byte) * 2);
    const TextLayout layout{static_cast<Justify>(rule_byte % 3),
                            static_cast<LineBreak>((rule_byte / 3) % 3)};
    const TextLayoutInfo info = break_lines(shaped, width, layout);
    const auto newlines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
    if (info.line_count < newlines) {
        std::abort();
    }
    return 0;
}
