#pragma once
// Upkeep of the streamed asset source's kept files: each time the asset manifest arrives from
// the server, the digest-named files directly in the local folder that the manifest no
// longer lists are deleted on a thread of their own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "client/wc3/format/manifest.hpp"

namespace vornhall::base {

class RemoteAssetReader;

/// Decodes the manifest bytes and starts `prune_kept_files` on a thread of its own without
/// waiting; does nothing without a local folder or when the bytes are no manifest.
void start_cache_prune(const RemoteAssetReader& reader, std::span<const std::uint8_t> manifest);

/// Deletes every digest-named file directly in `folder` whose name no manifest entry's file
/// path names (subfolders and other files are left alone); logs "deleted {} kept asset files
/// the server no longer uses" when it deleted any. Returns how many it deleted.
std::size_t prune_kept_files(std::filesystem::path folder,
                             std::map<std::string, wc3::ManifestFile> files);

}  // namespace vornhall::base
