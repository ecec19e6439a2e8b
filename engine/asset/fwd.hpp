/*
 * Lets headers name the asset types in pointers, references and declarations without their
 * definitions; `Image` is an alias, so its declaration comes from the render module's header.
 */
#pragma once
// Forward declarations of the asset service's types.

#include "engine/render/fwd.hpp"

namespace vornhall::asset {

using render::Image;

template <class T>
struct AssetId;
struct UntypedAssetId;
template <class T>
class Handle;
class UntypedHandle;
template <class T>
class Assets;
template <class T>
struct AssetEvent;
struct AssetPath;
class Reader;
class AssetReader;
class AssetSources;
class IoTaskPool;
class LoadContext;
class AssetServer;
struct LoadState;
struct AssetPlugin;
struct FontBytes;
struct RawBytes;

}  // namespace vornhall::asset
