#pragma once
// The checked fish content: `read_fish_file` reads the fish text, checks it in a fixed
// order (the first failure is the error) and derives each rarity's chance and catch bar,
// an index of the fish by id and the stats each fish's Well Fed aura gives.
//
//     auto fish = fishing::read_fish_file(fishing::builtin_fish_text());
//     if (!fish) {
//         log_warn("the fish didn't load: {}", fmt_content_error(fish.error()));
//     }
//     const fishing::Fish* king = fishing::fish_by_id(*fish, "the_crater_king");
//
// Pure: it depends on the text alone, keeps no state and logs nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "content/error.hpp"
#include "content/fishing/fish_file.hpp"
#include "content/text_hash.hpp"

namespace vornhall::content::fishing {

/// A catch bar's tuning: the gold zone, the marker's pace and its path's seed.
struct BarTuning {
    /// The gold zone's share of the bar, centred on the bar's middle.
    float zone = 0.0f;
    /// Mean seconds for the marker to cross the bar once.
    float sweep_seconds = 0.0f;
    /// 0 steady to 1 most speed changes and turns.
    float vary = 0.0f;
    /// Seed of the marker's path; 0 in the fish content, the bite's own on the wire.
    std::uint32_t seed = 0;

    bool operator==(const BarTuning&) const = default;
};

/// The checked fish text and what is derived from it; read-only once built.
struct FishContent {
    /// The families, in file order.
    std::vector<Family> families;
    /// The fish, in file order.
    std::vector<Fish> fish;
    /// Per fish (in the order of `fish`): positions in `stats` of the stats its Well Fed
    /// aura gives, ascending.
    std::vector<std::vector<std::size_t>> well_fed;
    /// Fish id to its position in `fish`.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index;
    /// The stats, in file order (shared: several readers keep them).
    std::shared_ptr<const std::vector<Stat>> stats;
    /// The catch bar tuning of each rarity, seed 0.
    std::array<BarTuning, rarity_count> bars{};
    /// Seconds from the cast to the bite: (shortest, longest), as the file gives them.
    std::pair<float, float> bite_seconds{0.0f, 0.0f};
    /// Each rarity's share over the sum of the five shares.
    std::array<float, rarity_count> chances{};
};

/// Reads and checks the fish text. A reading error is the parse error of "fishing"; the
/// first failing check is an `Invalid` error with its own subject and message.
[[nodiscard]] std::expected<FishContent, ContentError> read_fish_file(std::string_view text);

/// The positions in `stats` (ascending) of the stats that `fish`'s Well Fed aura gives:
/// its family's stat and further stats picked by a stream seeded from its id. `count`
/// is its rarity's `stats`; `families` and `stats` are the file's.
[[nodiscard]] std::vector<std::size_t> pick_well_fed_stats(const Fish& fish, std::size_t count,
                                                           const std::vector<Family>& families,
                                                           const std::vector<Stat>& stats);

// --- Lookups ---

/// The fish with this id, through the index; null when none has it.
[[nodiscard]] const Fish* fish_by_id(const FishContent& content, std::string_view id);

/// The asset path of a fish's interface icon: "wow/interface/icons/{icon}.blp".
[[nodiscard]] std::string fish_icon_path(std::string_view icon);
/// The first family with this id, in file order; null when none has it.
[[nodiscard]] const Family* family_by_id(const FishContent& content, std::string_view id);

/// A rarity's name ("Common" ... "Legendary").
[[nodiscard]] std::string_view rarity_name(Rarity rarity) noexcept;

/// True when `text` is a plain id: non-empty, only `a`-`z`, `0`-`9` and `_`.
[[nodiscard]] bool is_plain_id(std::string_view text) noexcept;

}  // namespace vornhall::content::fishing
