/*
 * Finds a class's colour by a linear search through a fixed table built at compile time.
 */
#include "client/play/shared/class_color.hpp"

#include <array>

namespace vornhall::play {

ui::Color class_color(std::string_view key) noexcept {
    struct Shade {
        std::string_view key;
        float red, green, blue;
    };
    static constexpr std::array<Shade, 10> shades = {{
        {"mage", 0.25f, 0.78f, 0.92f},
        {"rogue", 1.0f, 0.96f, 0.41f},
        {"druid", 1.0f, 0.49f, 0.04f},
        {"priest", 0.95f, 0.95f, 0.95f},
        {"hunter", 0.67f, 0.83f, 0.45f},
        {"shaman", 0.0f, 0.44f, 0.87f},
        {"warrior", 0.78f, 0.61f, 0.43f},
        {"paladin", 0.96f, 0.55f, 0.73f},
        {"warlock", 0.53f, 0.53f, 0.93f},
        {"death_knight", 0.77f, 0.12f, 0.23f},
    }};
    // Keys are compared byte by byte, so "Mage" matches nothing and falls through to the grey.
    for (const Shade& shade : shades) {
        if (shade.key == key) {
            return ui::srgba(shade.red, shade.green, shade.blue, 1.0f);
        }
    }
    // Unknown and empty keys both end here, so the caller gets an opaque colour either way.
    return ui::srgba(0.6f, 0.6f, 0.6f, 1.0f);
}

}  // namespace vornhall::play
