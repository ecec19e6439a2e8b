#pragma once
// The compact binary layout of the converted asset files: `decode_payload` reads one record,
// `encode_payload` writes one the way the asset converter does. Both are driven by the record's
// `wire_fields` (binary_layout.hpp); the column readers and writers live in binary_read.hpp and
// binary_write.hpp.

#include "client/wc3/binary_layout.hpp"  // IWYU pragma: export
#include "client/wc3/binary_read.hpp"    // IWYU pragma: export
#include "client/wc3/binary_write.hpp"   // IWYU pragma: export
