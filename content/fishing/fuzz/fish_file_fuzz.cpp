// Reads arbitrary text as the fish text and checks whatever reads: neither step may crash,
// hang or read out of bounds, and content that passes keeps its promises: an index entry
// for every fish, Well Fed picks within the stats, a marker inside the bar, and one Well
// Fed aura per fish in a pack that has the five templates.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/fishing/fish_content.hpp"
#include "content/fishing/marker.hpp"
#include "content/fishing/well_fed.hpp"

namespace {

using namespace vornhall::content;
using namespace vornhall::content::fishing;

/// A pack holding only the five templates; it counts the auras the step appends.
class TemplatePack final : public WellFedPack {
public:
    TemplatePack() {
        for (std::size_t r = 0; r < rarity_count; ++r) {
            names_.emplace(well_fed_aura_name(static_cast<Rarity>(r)), static_cast<AuraId>(r));
        }
    }
    std::size_t appended = 0;

    std::optional<AuraId> find_aura_by_name(std::string_view name) const override {
        const auto found = names_.find(std::string(name));
        return found != names_.end() ? std::optional(found->second) : std::nullopt;
    }
    std::size_t aura_name_count() const override { return names_.size(); }
    std::expected<void, std::string> check_modifier(std::string_view,
                                                    const ModifierDef&) const override {
        return {};
    }
    std::optional<AuraId> put_aura_name(std::string name, AuraId id) override {
        const auto [slot, inserted] = names_.try_emplace(std::move(name), id);
        return inserted ? std::nullopt : std::optional(slot->second);
    }
    void append_aura_copy(AuraId from, FishAura aura) override {
        if (from >= rarity_count || aura.id.empty() || aura.description.empty()) {
            std::abort();
        }
        ++appended;
    }
    void record_well_fed(AuraId, WellFedEntry) override {}
    PackSides sides() const override { return {}; }

private:
    std::unordered_map<std::string, AuraId> names_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto content = read_fish_file(text);
    if (!content) {
        return 0;
    }
    if (content->well_fed.size() != content->fish.size() ||
        content->index.size() != content->fish.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < content->fish.size(); ++i) {
        if (fish_by_id(*content, content->fish[i].id) != &content->fish[i] ||
            family_by_id(*content, content->fish[i].family) == nullptr) {
            std::abort();
        }
        for (const std::size_t s : content->well_fed[i]) {
            if (s >= content->stats->size()) {
                std::abort();
            }
        }
    }
    for (const BarTuning& bar : content->bars) {
        for (const float t : {0.25f, 3.0f, 1e6f}) {
            const float p = marker_position(bar, t);
            if (!(p >= 0.0f && p <= 1.0f)) {
                std::abort();
            }
        }
    }
    TemplatePack pack;
    const auto done = fish_well_fed_auras(pack, text);
    if (done && pack.appended != content->fish.size()) {
        std::abort();
    }
    return 0;
}
