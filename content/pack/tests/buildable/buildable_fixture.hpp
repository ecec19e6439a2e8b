#pragma once
// The shared fixture class file made whole-build ready, without the test framework so that
// benchmarks can use it too: the edits the pack's own check tests make (area auras say their
// school, the pet and the ghoul are sent at the spell's enemy), the opener cast from stealth,
// a second own spell for each spec, and the spec changes a spec may carry itself. Compiled
// once, in buildable_fixture.cpp: the class file's copies and edits are slow to compile.

#include <string>
#include <string_view>
#include <vector>

#include "content/records/class_file.hpp"

namespace vornhall::content::test_pack {

/// The first spell of `list` with the id `id`; `list` must hold one.
SpellDef& spell_in(std::vector<SpellDef>& list, std::string_view id);

/// A spec's second own spell, so that it adds two.
SpellDef second_spec_spell(std::string id, School school);

/// The fixture class file (as read) edited to pass every check of the whole build.
ClassFile make_buildable(ClassFile file);

/// `file` as a class file's text.
std::string class_text(const ClassFile& file);

}  // namespace vornhall::content::test_pack
