#include "client/play/shared/build_link_content.hpp"

#include <utility>

#include "client/play/shared/kit.hpp"
#include "content/pack/lookups.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {

namespace {

// The six build error kinds are the first six link error kinds, in the same order.
protocol::LinkError to_link_error(const content::BuildError& error) {
    protocol::LinkError out;
    switch (error.kind) {
        case content::BuildError::Kind::NoClass:
            out.kind = protocol::LinkError::Kind::NoClass;
            break;
        case content::BuildError::Kind::NoSpec:
            out.kind = protocol::LinkError::Kind::NoSpec;
            break;
        case content::BuildError::Kind::NoTalent:
            out.kind = protocol::LinkError::Kind::NoTalent;
            break;
        case content::BuildError::Kind::BadBar:
            out.kind = protocol::LinkError::Kind::BadBar;
            break;
        case content::BuildError::Kind::BadUtilities:
            out.kind = protocol::LinkError::Kind::BadUtilities;
            break;
        case content::BuildError::Kind::BadOpener:
            out.kind = protocol::LinkError::Kind::BadOpener;
            break;
    }
    out.detail = error.value;
    return out;
}

protocol::BuildSpells to_spells(const content::ResolvedBuild& resolved) {
    return protocol::BuildSpells{.spellbook = resolved.spellbook, .opener = resolved.opener};
}

std::expected<protocol::BuildSpells, protocol::LinkError> to_link_result(
    const std::expected<content::ResolvedBuild, content::BuildError>& result) {
    if (!result) {
        return std::unexpected(to_link_error(result.error()));
    }
    return to_spells(*result);
}

}  // namespace

protocol::BuildLinkContent build_link_content(std::shared_ptr<const content::Pack> pack) {
    protocol::BuildLinkContent out;
    if (!pack) {
        return out;
    }
    out.content_hash = pack->content_hash;
    out.class_count = pack->classes.size();
    out.resolve_hero = [pack](const protocol::HeroChoice& hero) {
        return to_link_result(content::resolve_hero_build(*pack, content_choice(hero)));
    };
    out.apply_build = [pack](const protocol::HeroBuild& build) {
        return to_link_result(content::apply_build(*pack, content_build(build)));
    };
    out.class_loadout = [pack](content::ClassId class_id) {
        return to_spells(content::build_loadout(*pack, true, class_id));
    };
    out.class_name = [pack](content::ClassId class_id) -> std::optional<std::string> {
        const content::ClassEntry* entry = content::find_class(*pack, class_id);
        if (entry == nullptr) {
            return std::nullopt;
        }
        return entry->name;
    };
    out.spec_name = [pack](content::ClassId class_id,
                           std::uint8_t spec) -> std::optional<std::string> {
        const content::ClassEntry* entry = content::find_class(*pack, class_id);
        if (entry == nullptr || spec >= entry->specs.size()) {
            return std::nullopt;
        }
        return entry->specs[spec].name;
    };
    return out;
}

}  // namespace vornhall::play
