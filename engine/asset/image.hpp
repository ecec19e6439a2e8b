#pragma once
// The image type the asset loaders give and `Assets<Image>` stores: the engine's one image
// type (`engine/render/image.hpp`), named here for asset code.

#include "engine/render/image.hpp"

namespace vornhall::asset {

using render::AssetUsage;
using render::Image;
using render::PixelFormat;
using render::Sampler;
using render::TextureDimension;

}  // namespace vornhall::asset
