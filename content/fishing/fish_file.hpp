#pragma once
// The records of the fish text: the rarities' tuning, the stats that eating a fish gives,
// the families and the fish. One `File` holds the whole text.
//
//     File(bite_seconds: (2.0, 6.0),
//          rarities: [(rarity: Common, share: 60.0, zone: 0.20, sweep_seconds: 1.6, stats: 1)],
//          stats: [(id: "health", by_rarity: [Health(2), Health(4), ...])],
//          families: [(id: "carp", name: "Carp", model: "...fish.mdx", stat: "health")],
//          fish: [(id: "brown_mudfin", name: "Brown Mudfin", family: "carp", rarity: Common,
//                  weight: (0.6, 2.2), icon: "inv_misc_fish_05")])
//
// Reading follows the content record conventions (content/records/reading.hpp) and checks
// form only; ranges, ids and references are the checks of fish_content.hpp.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/records/modifiers.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::fishing {

/// A fish's rarity; the value is the index of every per-rarity table.
enum class Rarity : std::uint8_t {
    Common,
    Uncommon,
    Rare,
    Epic,
    Legendary,
};

/// The number of rarities.
inline constexpr std::size_t rarity_count = 5;

/// The value that stands for no rarity where a rarity is kept as a byte.
inline constexpr std::uint8_t no_rarity = 255;

/// `Rarity` names in declared order, as written and as shown.
inline constexpr std::string_view rarity_names[] = {"Common", "Uncommon", "Rare", "Epic",
                                                    "Legendary"};

/// The hour of the town's clock at which a fish bites.
enum class Bites : std::uint8_t {
    /// Every hour.
    Any,
    /// Around sunrise.
    Dawn,
    Day,
    /// Around sunset.
    Dusk,
    Night,
};

/// `Bites` names in declared order.
inline constexpr std::string_view bites_names[] = {"Any", "Dawn", "Day", "Dusk", "Night"};

/// One rarity's tuning.
struct RarityRow {
    /// The rarity this row tunes (required).
    Rarity rarity = Rarity::Common;
    /// Weight when a bite rolls a rarity: chance = share / sum of shares (required).
    float share = 0.0f;
    /// The catch bar's gold zone as a share of the bar's length (required).
    float zone = 0.0f;
    /// Mean seconds for the marker to cross the bar once (required).
    float sweep_seconds = 0.0f;
    /// 0 steady to 1 most speed changes and turns (default 0).
    float vary = 0.0f;
    /// How many stats a fish of this rarity gives when eaten (required).
    std::uint8_t stats = 0;

    bool operator==(const RarityRow&) const = default;
};

/// One thing eating a fish can give.
struct Stat {
    /// Id local to the fish text; a family's `stat` names one (required).
    std::string id;
    /// The modifier at Common, Uncommon, Rare, Epic and Legendary, in that order (required).
    std::vector<ModifierDef> by_rarity;

    bool operator==(const Stat&) const = default;
};

/// A family of fish.
struct Family {
    /// Id; a fish's `family` names one (required).
    std::string id;
    /// Display name (required).
    std::string name;
    /// Warcraft III model asset path of the leaping fish (required).
    std::string model;
    /// Scale of that model (default 1).
    float scale = 1.0f;
    /// Id of the stat that every fish of the family gives (required).
    std::string stat;

    bool operator==(const Family&) const = default;
};

/// One fish.
struct Fish {
    /// Permanent id: catches are named and kept by it (required).
    std::string id;
    /// Display name (required).
    std::string name;
    /// Id of its family (required).
    std::string family;
    /// Its rarity (required).
    Rarity rarity = Rarity::Common;
    /// Kilograms of a catch: (lightest, heaviest) (required).
    std::pair<float, float> weight{0.0f, 0.0f};
    /// The hour at which it bites (default every hour).
    Bites bites = Bites::Any;
    /// Plain name of the interface icon on the catch card ("inv_misc_fish_05") (required).
    std::string icon;
    /// Colour laid on the family's model as it leaps, channels 0 to 1 (default white).
    Color tint{1.0f, 1.0f, 1.0f};

    bool operator==(const Fish&) const = default;
};

/// The whole fish text.
struct File {
    /// Seconds from the cast to the bite: (shortest, longest) (required).
    std::pair<float, float> bite_seconds{0.0f, 0.0f};
    /// One tuning row per rarity (required).
    std::vector<RarityRow> rarities;
    /// What eating a fish can give, in the order the picks use (required).
    std::vector<Stat> stats;
    /// The families (required).
    std::vector<Family> families;
    /// The fish, in the order their Well Fed auras take ids (required).
    std::vector<Fish> fish;

    bool operator==(const File&) const = default;
};

/// Reads a bare `Rarity` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Rarity& out);
/// Reads a bare `Bites` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Bites& out);
/// Reads a `RarityRow` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RarityRow& out);
/// Reads a `Stat` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Stat& out);
/// Reads a `Family` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Family& out);
/// Reads a `Fish` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Fish& out);
/// Reads a `File` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, File& out);

/// Reads a whole fish text: one `File` (its name optional), then only blanks and comments.
/// Form only: the first reading error, with its line and column, and nothing of the file.
[[nodiscard]] ron::Result<File> read_fish_records(std::string_view text);

}  // namespace vornhall::content::fishing
