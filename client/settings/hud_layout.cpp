/*
 * Keeps the offsets of moved HUD parts in a sparse map: a part without an entry sits at (0, 0), so
 * only real moves are held and written. One name table serves both reading and writing. The reader
 * takes numbers as they come, so `hud_place` does the check for non-finite ones.
 */
#include "client/settings/hud_layout.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/ron/enum.hpp"
#include "engine/ron/read.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::settings {
namespace {

// Indexed by the numeric value of `HudPart` when writing, so the names must stay in enum order.
constexpr std::array<std::string_view, 13> hud_part_names = {
    "Player", "Target",    "TargetOfTarget", "Focus",       "Party",     "Zizor",     "Hotbar",
    "CastBar", "CombatLog", "Chat",           "DamageMeter", "TownMeter", "UtilityBar",
};

}  // namespace

glm::vec2 hud_place(const HudLayout& hud, HudPart part) {
    auto entry = hud.find(part);
    if (entry == hud.end() || !std::isfinite(entry->second.first) ||
        !std::isfinite(entry->second.second)) {
        return {0.0f, 0.0f};
    }
    return {entry->second.first, entry->second.second};
}

void set_hud_place(HudLayout& hud, HudPart part, glm::vec2 offset) {
    // Compares the squared length with 0.5 squared: (0.5, 0) gives 0.25 and is kept, (0.3, 0.3)
    // gives 0.18 and is dropped.
    const bool keep = std::isfinite(offset.x) && std::isfinite(offset.y) &&
                      offset.x * offset.x + offset.y * offset.y >= 0.25f;
    if (keep) {
        hud[part] = {offset.x, offset.y};
    } else {
        hud.erase(part);
    }
}

ron::Status read_hud_layout(ron::Reader& reader, HudLayout& out) {
    if (ron::Status s = ron::open_group(reader, '{'); !s) {
        return s;
    }
    // Cleared only once the brace is read; an error after this leaves the entries read so far.
    out.clear();
    for (bool first = true;; first = false) {
        ron::Result<bool> more = ron::next_item(reader, '}', first);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return {};
        }
        HudPart part{};
        if (ron::Status s = ron::read_unit_enum(reader, "HudPart", hud_part_names, part); !s) {
            return s;
        }
        if (ron::Status s = reader.expect(':'); !s) {
            return s;
        }
        std::pair<float, float> offset;
        if (ron::Status s = ron::read_value(reader, offset); !s) {
            return s;
        }
        // NOTE: a part named twice keeps the later offset, as a hand-edited file expects.
        out[part] = offset;
    }
}

void write_hud_layout(ron::Writer& writer, const HudLayout& hud) {
    writer.field("hud");
    writer.begin_map();
    for (const auto& [part, offset] : hud) {
        writer.write_identifier(hud_part_names[static_cast<std::size_t>(part)]);
        ron::write_value(writer, offset);
    }
    writer.end_map();
}

}  // namespace vornhall::settings
