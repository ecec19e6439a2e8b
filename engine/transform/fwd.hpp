#pragma once
// Forward declarations of the transform and visibility types.

namespace vornhall::transform {

struct TransformPlugin;
struct Transform;
struct GlobalTransform;
struct Visibility;
struct InheritedVisibility;

}  // namespace vornhall::transform
