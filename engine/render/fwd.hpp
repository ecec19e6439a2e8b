/*
 * Lets headers name the renderer's types in pointers, references and function declarations without
 * including their definitions; creating an object or reading a member still needs the defining
 * header.
 */
#pragma once
// Forward declarations of the renderer's public types.

namespace vornhall::render {

template <class T>
struct Handle;
template <class T>
class AssetStore;
// The `struct` or `class` keyword should match the definition, since some compilers warn about a
// mismatch.
struct Aabb;
struct Mesh;
struct Image;
struct Sampler;
struct StandardMaterial;
struct AlphaMode;
struct Camera;
struct RenderLayers;
struct Viewport;
struct Ray;
struct DirectionalLight;
struct PointLight;
struct AmbientLight;
struct DistanceFog;
struct Gizmos;
struct GizmoLine;
struct MeshItem;
struct TransparentItem;
struct RenderSettings;
struct RenderWorld;
struct PreparedItems;
struct PreparedView;
struct ReadbackDone;
struct RenderStats;
struct PipelineStats;
struct SkinnedBounds;
struct SkinnedMeshInverseBindposes;
struct SkinnedMesh;
struct Bloom;
struct Vignette;
struct ColorGrading;
struct Fxaa;
struct Smaa;
struct Msaa;
struct ResolutionScale;
struct RayHit;
struct RenderPipelines;
class ShaderStore;
class Renderer;

}  // namespace vornhall::render
