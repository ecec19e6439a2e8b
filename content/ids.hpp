// Ids of the content pack's records as they travel on the wire and sit in the pack's tables.

#pragma once

#include <cstdint>

namespace vornhall::content {

/// 16-bit id of a spell in the pack.
using SpellId = std::uint16_t;
/// 16-bit id of an aura in the pack.
using AuraId = std::uint16_t;
/// 16-bit id of a trap in the pack.
using TrapId = std::uint16_t;
/// 16-bit id of an area in the pack.
using AreaId = std::uint16_t;
/// 8-bit id of a pet in the pack.
using PetId = std::uint8_t;
/// 8-bit id (position) of a class in the pack.
using ClassId = std::uint8_t;
/// 16-bit id of a shared-cooldown group in the pack.
using CooldownGroupId = std::uint16_t;

}  // namespace vornhall::content
