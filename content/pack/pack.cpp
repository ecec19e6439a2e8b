/*
 * Hands out table ids and adds records to the pack while it is being built. An id is the size of
 * its table or name map before the insert, so the first is 0 and ids follow the order of
 * insertion. A class's name and entry go in together. A pet's name goes in first through
 * register_pet_name, and its entry follows separately through push_unit.
 */
#include "content/pack/pack.hpp"

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

namespace vornhall::content {

namespace {

ContentError too_large(std::string_view count_name, std::size_t count) {
    return make_invalid("content pack", fmt::format("{} {} is too large", count_name, count));
}

}  // namespace

std::expected<std::uint8_t, ContentError> next_id8(std::string_view count_name, std::size_t count) {
    // The count is taken before the insert, so 255 still gives id 255 and 256 fails.
    if (count > 0xff) {
        return std::unexpected(too_large(count_name, count));
    }
    return static_cast<std::uint8_t>(count);
}

std::expected<std::uint16_t, ContentError> next_id16(std::string_view count_name,
                                                     std::size_t count) {
    if (count > 0xffff) {
        return std::unexpected(too_large(count_name, count));
    }
    return static_cast<std::uint16_t>(count);
}

std::expected<AuraId, ContentError> register_aura_name(Pack& pack, std::string name) {
    const auto id = next_id16("aura count", pack.aura_ids.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    if (pack.aura_ids.contains(name)) {
        return std::unexpected(make_invalid(name, "duplicate id"));
    }
    pack.aura_ids.emplace(std::move(name), *id);
    return *id;
}

std::expected<PetId, ContentError> register_pet_name(Pack& pack, std::string name) {
    const auto id = next_id8("pet count", pack.pet_ids.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    if (pack.pet_ids.contains(name)) {
        return std::unexpected(make_invalid(name, "duplicate id"));
    }
    pack.pet_ids.emplace(std::move(name), *id);
    return *id;
}

std::expected<ClassId, ContentError> push_class(Pack& pack, ClassEntry entry) {
    const auto id = next_id8("class count", pack.classes.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    if (pack.class_ids.contains(entry.id)) {
        return std::unexpected(make_invalid(entry.id, "duplicate id"));
    }
    // The map copies the id string here, before the entry is moved from.
    pack.class_ids.emplace(entry.id, *id);
    pack.classes.push_back(std::move(entry));
    return *id;
}

// No name or count is checked here: the id matches the one from register_pet_name only when units
// are pushed in the order their names were registered.
PetId push_unit(Pack& pack, PetEntry entry) {
    const auto id = static_cast<PetId>(pack.pets.size());
    pack.pets.push_back(std::move(entry));
    return id;
}

std::string global_name(std::string_view class_id, std::string_view name) {
    return fmt::format("{}.{}", class_id, name);
}

std::string trim_text(std::string_view text) { return std::string(trim_white_space(text)); }

}  // namespace vornhall::content
