#pragma once
// The shared synthetic class file ("warden") read for the pack's checks, and a pack that
// holds its names the way the builder registers them before the first spell is checked.
// Compiled once, in class_fixture.cpp.

#include <string_view>

#include "content/pack/pack.hpp"
#include "content/records/class_file.hpp"

namespace vornhall::content::test_pack {

/// The fixture class file, as read (a test failure when it does not read).
ClassFile read_warden();

/// The fixture class file with the few edits that make it pass every check of the pack: the
/// auras that only areas put on say their school, the pet is sent at the spell's enemy, and
/// the ghoul rises at the enemy it attacks.
ClassFile checked_warden();

/// A pack holding the names of `file`'s auras, units, traps and areas, as the builder
/// registers them before it checks the first spell.
Pack names_pack(const ClassFile& file);

/// The spell of `file` (its class or innate spells, or a spec's lists) with the id `id`.
SpellDef warden_spell(const ClassFile& file, std::string_view id);

}  // namespace vornhall::content::test_pack
