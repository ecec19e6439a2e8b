/*
 * Turns the fish text into content that the rest of the program can look up without checking it
 * again. The text is parsed into records, six check functions run over them in turn, and only when
 * all pass does `derive` compute the tables and move the records into the result. Later steps lean
 * on earlier ones: the family check collects the ids that the fish check looks up, the fish check
 * fills the id index, and `derive` takes a row for every rarity as given. The Well Fed picks come
 * from a stream seeded by the fish's id, so the same text gives the same stats on each run.
 */
#include "content/fishing/fish_content.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/hash.hpp"
#include "engine/core/unicode.hpp"

namespace vornhall::content::fishing {

namespace {

// The hours a fish of every hour covers, in the order the coverage check asks them.
constexpr Bites asked_hours[] = {Bites::Dawn, Bites::Day, Bites::Dusk, Bites::Night};

// The picks' stream starts from the id's hash folded to 32 bits, mixed with this constant.
constexpr std::uint64_t pick_seed_mix = 0x5deece66d1ceb00cULL;

using Check = std::expected<void, ContentError>;
using NameSet = std::unordered_set<std::string_view>;

std::unexpected<ContentError> invalid(std::string_view subject, std::string_view message) {
    return std::unexpected(make_invalid(subject, message));
}

/// Greater than 0 and finite.
bool is_positive(float value) noexcept { return value > 0.0f && std::isfinite(value); }

// Text of nothing but white space counts as missing; the trimmed form is used for this test only.
bool has_text(std::string_view text) noexcept { return !trim_white_space(text).empty(); }

// Indexes without a bounds check, unlike `rarity_name`, so it needs one of the five declared
// values.
std::string_view bites_name(Bites bites) noexcept {
    return bites_names[static_cast<std::size_t>(bites)];
}

/// Checks 1 and 2 for each row, then 3 over all rows.
Check check_rarity_rows(const File& file) {
    // Refusing a repeat in the first loop and a gap in the second leaves exactly one row per
    // rarity, which `row_of` counts on.
    std::array<bool, rarity_count> seen{};
    for (const RarityRow& row : file.rarities) {
        const std::size_t r = static_cast<std::size_t>(row.rarity);
        if (seen[r]) {
            return invalid("fishing", fmt::format("{} listed twice", rarity_name(row.rarity)));
        }
        seen[r] = true;
        // NaN fails these comparisons, so it is refused along with values out of range. The zone's
        // ends are excluded while variety's are included: a zone of 1.0 fails, a variety of 1.0
        // passes.
        const bool sound = is_positive(row.share) && row.zone > 0.0f && row.zone < 1.0f &&
                           is_positive(row.sweep_seconds) && row.vary >= 0.0f && row.vary <= 1.0f;
        if (!sound) {
            return invalid(fmt::format("fishing's {}", rarity_name(row.rarity)),
                           "a share over 0, a zone between 0 and 1, a sweep over 0 s, and "
                           "variety 0 to 1");
        }
    }
    for (std::size_t r = 0; r < rarity_count; ++r) {
        if (!seen[r]) {
            return invalid("fishing", fmt::format("a row for {}", rarity_names[r]));
        }
    }
    return {};
}

/// Check 4.
Check check_bite_wait(const File& file) {
    const auto [shortest, longest] = file.bite_seconds;
    // The negated `>=` also catches a NaN as the longest wait. Equal ends are allowed, so (3.0,
    // 3.0) is a valid fixed wait.
    if (!is_positive(shortest) || !(longest >= shortest) || !std::isfinite(longest)) {
        return invalid("fishing", "a bite wait from over 0 s up");
    }
    return {};
}

/// Checks 5 and 6 for each stat, then 7 for each row.
Check check_stats(const File& file) {
    // Holds views of the ids inside `file`, so the stats must stay in place while this set is in
    // use.
    NameSet ids;
    for (const Stat& stat : file.stats) {
        const std::string subject = fmt::format("fish stat {}", stat.id);
        // `insert` runs only for a plain id, and its `second` is false when an earlier stat
        // already took that id.
        if (!is_plain_id(stat.id) || !ids.insert(stat.id).second) {
            return invalid(subject, "a plain id (a-z, 0-9, _), unique");
        }
        if (stat.by_rarity.size() != rarity_count) {
            return invalid(subject, "one for each rarity, Common to Legendary");
        }
    }
    for (const RarityRow& row : file.rarities) {
        // The picks take each stat at most once, so a row can't ask for more than the file lists.
        // With no stats at all, any count is either below 1 or above 0, so such a text fails here.
        if (row.stats < 1 || row.stats > file.stats.size()) {
            return invalid(fmt::format("fishing's {}", rarity_name(row.rarity)),
                           fmt::format("1 to {} stats", file.stats.size()));
        }
    }
    return {};
}

bool has_stat(const File& file, std::string_view id) {
    return std::ranges::any_of(file.stats, [&](const Stat& stat) { return stat.id == id; });
}

/// Checks 8 to 11, family by family.
Check check_families(const File& file, NameSet& family_ids) {
    for (const Family& family : file.families) {
        const std::string subject = fmt::format("fish family {}", family.id);
        // The stat reference is tested before the family's own id, so a family with both faults
        // reports the stat. Reordering the tests changes which error comes out.
        if (!has_stat(file, family.stat)) {
            return invalid(subject,
                           fmt::format("a stat from the file's stats, not {}", family.stat));
        }
        if (!is_plain_id(family.id) || !family_ids.insert(family.id).second) {
            return invalid(subject, "a plain id (a-z, 0-9, _), unique");
        }
        if (!has_text(family.name) || !has_text(family.model)) {
            return invalid(subject, "a name and a model");
        }
        if (!is_positive(family.scale)) {
            return invalid(subject, "a scale over 0");
        }
    }
    return {};
}

bool is_unit(float channel) noexcept { return channel >= 0.0f && channel <= 1.0f; }

/// Checks 12 to 19, fish by fish; fills the index as check 18 passes.
Check check_fish(const File& file, const NameSet& family_ids, FishContent& out) {
    NameSet names;
    // The position is what the index stores. It stays right later because `derive` moves the whole
    // vector and keeps its order.
    for (std::size_t i = 0; i < file.fish.size(); ++i) {
        const Fish& fish = file.fish[i];
        const std::string subject = fmt::format("fish {}", fish.id);
        if (!is_plain_id(fish.id)) {
            return invalid(subject, "a plain id (a-z, 0-9, _)");
        }
        if (!has_text(fish.name)) {
            return invalid(subject, "a name");
        }
        if (!family_ids.contains(fish.family)) {
            return invalid(subject, fmt::format("a family that exists, not {}", fish.family));
        }
        const auto [lightest, heaviest] = fish.weight;
        // The upper limit also shuts out infinity and, with the ordering test, bounds the lightest
        // weight. A pair such as (0.6, 2.2) passes, (2.2, 0.6) doesn't.
        if (!is_positive(lightest) || !(heaviest >= lightest) || !(heaviest <= 1000.0f)) {
            return invalid(subject, "a weight from over 0 up to a tonne, lightest first");
        }
        if (!is_plain_id(fish.icon)) {
            return invalid(subject, "an icon's plain name (inv_misc_fish_05)");
        }
        if (!is_unit(fish.tint.r) || !is_unit(fish.tint.g) || !is_unit(fish.tint.b)) {
            return invalid(subject, "tint channels from 0 to 1");
        }
        // `try_emplace` keeps the first fish's entry when the id is already there and reports
        // false, which makes this the duplicate test as well.
        if (!out.index.try_emplace(fish.id, i).second) {
            return invalid(subject, "an id of its own");
        }
        // Names are compared byte for byte, so two that differ only in case count as different.
        if (!names.insert(fish.name).second) {
            return invalid(subject, "a name of its own");
        }
    }
    return {};
}

/// Check 20: every rarity has a fish at every hour, counting the fish of every hour.
Check check_hours(const File& file) {
    // Five rarities at four hours make 20 questions. One fish of `Bites::Any` answers all four for
    // its rarity, so five such fish are enough; an empty fish list fails at once on Common at
    // Dawn.
    for (std::size_t r = 0; r < rarity_count; ++r) {
        for (const Bites hour : asked_hours) {
            const bool covered = std::ranges::any_of(file.fish, [&](const Fish& fish) {
                return static_cast<std::size_t>(fish.rarity) == r &&
                       (fish.bites == hour || fish.bites == Bites::Any);
            });
            if (!covered) {
                return invalid("fishing", fmt::format("a {} fish that bites at {}", rarity_names[r],
                                                      bites_name(hour)));
            }
        }
    }
    return {};
}

const RarityRow& row_of(const File& file, Rarity rarity) {
    // NOTE: check 3 has made sure that every rarity has a row.
    return *std::ranges::find(file.rarities, rarity, &RarityRow::rarity);
}

// Needs a file that has passed every check, and leaves its families, fish and stats moved from.
void derive(File& file, FishContent& out) {
    std::array<float, rarity_count> shares{};
    for (std::size_t r = 0; r < rarity_count; ++r) {
        const RarityRow& row = row_of(file, static_cast<Rarity>(r));
        shares[r] = row.share;
        out.bars[r] = BarTuning{row.zone, row.sweep_seconds, row.vary, 0};
    }
    // Float rounding depends on the order of addition, so the sum is fixed from Common to
    // Legendary. With shares 60, 25, 10, 4 and 1 the total is 100 and Common's chance is 0.6.
    const float total = (((shares[0] + shares[1]) + shares[2]) + shares[3]) + shares[4];
    for (std::size_t r = 0; r < rarity_count; ++r) {
        out.chances[r] = shares[r] / total;
    }
    out.bite_seconds = file.bite_seconds;
    out.well_fed.reserve(file.fish.size());
    // The picks read the families and stats in `file`, so this loop must finish before the moves
    // below. Going in file order keeps `well_fed` parallel to `fish`.
    for (const Fish& fish : file.fish) {
        const std::size_t count = row_of(file, fish.rarity).stats;
        out.well_fed.push_back(pick_well_fed_stats(fish, count, file.families, file.stats));
    }
    out.families = std::move(file.families);
    out.fish = std::move(file.fish);
    out.stats = std::make_shared<const std::vector<Stat>>(std::move(file.stats));
}

}  // namespace

std::expected<FishContent, ContentError> read_fish_file(std::string_view text) {
    ron::Result<File> read = read_fish_records(text);
    if (!read) {
        return std::unexpected(make_parse("fishing", read.error()));
    }
    File& file = *read;
    FishContent content;
    NameSet family_ids;
    // Each check runs only if the one before it passed, so `checked` still holds the first failure
    // at the end.
    Check checked = check_rarity_rows(file);
    if (checked) {
        checked = check_bite_wait(file);
    }
    if (checked) {
        checked = check_stats(file);
    }
    if (checked) {
        checked = check_families(file, family_ids);
    }
    if (checked) {
        checked = check_fish(file, family_ids, content);
    }
    if (checked) {
        checked = check_hours(file);
    }
    if (!checked) {
        return std::unexpected(std::move(checked.error()));
    }
    // NOTE: the index and the id sets view texts of `file`; the index keeps its own copies,
    // and the sets die before the records move.
    family_ids.clear();
    derive(file, content);
    return content;
}

// Takes the family's own stat first, then draws from the rest. With 4 stats, own stat 2 and count
// 3, the pool starts as 0, 1, 3; a draw of 0.7 gives 2.1 and takes stat 3, then 0.1 on the pool 0,
// 1 gives 0.2 and takes stat 0. Sorted, the result is 0, 2, 3.
std::vector<std::size_t> pick_well_fed_stats(const Fish& fish, std::size_t count,
                                             const std::vector<Family>& families,
                                             const std::vector<Stat>& stats) {
    const auto family = std::ranges::find(families, fish.family, &Family::id);
    const std::string_view wanted = family != families.end() ? std::string_view(family->stat) : "";

    // Positions not chosen yet; each one leaves the pool when it is taken, so no stat appears
    // twice.
    std::vector<std::size_t> pool(stats.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i] = i;
    }
    std::vector<std::size_t> chosen;
    chosen.reserve(std::min(count, stats.size()));
    const auto own =
        std::ranges::find_if(pool, [&](std::size_t p) { return stats[p].id == wanted; });
    // The own stat uses up one of the `count` places, and it is added without looking at `count`,
    // so even a count of 0 yields it.
    if (own != pool.end()) {
        chosen.push_back(*own);
        pool.erase(own);
    }

    const std::uint64_t h = fnv1a64(fish.id);
    // Folds the hash by XOR of its two halves: 0x0000000100000003 becomes 3 ^ 1 = 2 before the
    // mix. Only the id feeds the seed, so a new display name leaves the draws alone, while a new
    // id, hash or constant can change the fish's stats.
    SplitMix64 stream{(h & 0xffffffffULL) ^ (h >> 32) ^ pick_seed_mix};
    // Stops early when the pool runs dry, so a count above the number of stats returns them all.
    while (chosen.size() < count && !pool.empty()) {
        const float x = stream.next_f32();
        const float scaled = static_cast<float>(pool.size()) * x;
        std::size_t k = scaled > 0.0f ? static_cast<std::size_t>(scaled) : 0;
        // Keeps `k` inside the pool even for a draw of 1. The loop condition guarantees a
        // non-empty pool, so the subtraction can't wrap.
        k = std::min(k, pool.size() - 1);
        chosen.push_back(pool[k]);
        // Erasing in place keeps the rest in file order. Swapping with the last element would be
        // quicker but would change what later draws pick.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    }
    std::ranges::sort(chosen);
    return chosen;
}

// Joins the text without checking it. An icon from checked content is a plain id, so it brings no
// slash or dot into the path.
std::string fish_icon_path(std::string_view icon) {
    return fmt::format("wow/interface/icons/{}.blp", icon);
}

// The pointer leads into `content.fish`, so it lasts only as long as that vector lives unchanged.
// The position is tested against the vector's size before use.
const Fish* fish_by_id(const FishContent& content, std::string_view id) {
    const auto found = content.index.find(id);
    if (found == content.index.end() || found->second >= content.fish.size()) {
        return nullptr;
    }
    return &content.fish[found->second];
}

const Family* family_by_id(const FishContent& content, std::string_view id) {
    const auto found = std::ranges::find(content.families, id, &Family::id);
    return found != content.families.end() ? &*found : nullptr;
}

// A value outside the table, such as `no_rarity` (255) cast to the enum, gives "none" instead of
// reading past the end.
std::string_view rarity_name(Rarity rarity) noexcept {
    const auto index = static_cast<std::size_t>(rarity);
    return index < rarity_count ? rarity_names[index] : std::string_view("none");
}

// The empty test is needed because `all_of` is true for an empty range. "brown_mudfin" passes;
// "Brown Mudfin" fails on its capitals and its blank.
bool is_plain_id(std::string_view text) noexcept {
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace vornhall::content::fishing
