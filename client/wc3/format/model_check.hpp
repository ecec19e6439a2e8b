#pragma once
// Index and count checks of a decoded model. Model files come from the network, so every index
// into the model's own lists is checked once, right after reading, and nothing out of range
// reaches the model code: a broken reference is repaired or its item dropped, with a warning.

#include <string>
#include <vector>

#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

/// Checks every index and per-vertex count of `model`, repairing or dropping what is broken.
/// Gives one warning text per change (a lower-case sentence, no final period) for the caller to
/// log. A node whose parent is not an earlier node becomes a root; a broken geoset (material,
/// joint or vertex index past its list, per-vertex lists of other lengths, partial triangles),
/// attachment, event, particle or ribbon emitter is dropped; a layer's texture animation past the
/// end is removed; a splat with a texture past the end becomes `NoEffect`; sequence extents that
/// do not match the sequences are removed. Kept with a warning: a layer texture index past the
/// end (the model code gives such a layer the fallback texture). Kept silently: track
/// global-sequence indices (the samplers check them) and a `vertex_shade` of another length than
/// the vertex count (the mesh builder ignores it).
[[nodiscard]] std::vector<std::string> check_model(ModelAsset& model);

}  // namespace vornhall::wc3
