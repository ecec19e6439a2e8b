#pragma once
// Where the icons of a bar or a frame come from: the content and visuals that name them, the
// icon store and its source, the sharpened copies and the log of ids the pack lacks. The cast
// bar, the unit frames' auras and utilities and the watched bar all draw their icons from the
// same five resources, so they take this one group.

#include "engine/ecs/system.hpp"

#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

/// Where a bar's or a frame's icons come from: the content, the visuals and the icon store.
struct IconArt : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<SharpImages> sharp;
    ecs::ResMut<UnknownContent> unknown;
};

}  // namespace vornhall::play
