/*
 * Swaps the interface's default font once, through a small state machine that a system advances by
 * at most one phase per run. The progress value local to the system carries the phase and the font
 * handle between runs, and a run whose inputs are not there yet returns and tries again on the
 * next.
 */
#include "client/toolkit/interface_font.hpp"

#include "client/wc3/format/manifest.hpp"

namespace vornhall::toolkit {

using Phase = InterfaceFontProgress::Phase;

void install_interface_font(ecs::OptRes<wc3::ManifestHandle> manifest_handle,
                            ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests,
                            ecs::OptRes<asset::AssetServer> server,
                            ecs::OptResMut<asset::Assets<asset::FontBytes>> fonts,
                            ecs::Query<ui::TextFont&> texts,
                            ecs::Local<InterfaceFontProgress> progress) {
    switch (progress->phase) {
        case Phase::Looking: {
            // The font store is required already here, though it is first used in the next phase,
            // so no load starts without a place to install from.
            if (!manifest_handle || !manifests || !server || !fonts) {
                return;
            }
            const wc3::ManifestAsset* manifest = manifests->get(manifest_handle->handle.id());
            if (manifest == nullptr) {
                return;
            }
            // NOTE: a manifest without the font is asked again next frame, quietly.
            const wc3::ManifestFile* file = wc3::find_file(*manifest, interface_font_path);
            if (file == nullptr) {
                return;
            }
            progress->font = server->load<asset::FontBytes>(file->path);
            progress->phase = Phase::Waiting;
            return;
        }
        case Phase::Waiting: {
            const asset::FontBytes* loaded = fonts ? fonts.get().get(progress->font.id()) : nullptr;
            if (loaded == nullptr) {
                return;
            }
            // The default font shares the loaded bytes; nothing is copied.
            asset::FontBytes shared = *loaded;
            // The new bytes go in before the texts are marked, so a layout triggered by the change
            // finds them under the default id.
            fonts->insert(ui::default_font_id, std::move(shared));
            for (ecs::Mut<ui::TextFont> font : texts) {
                font.set_changed();
            }
            // The loading handle is no longer needed, as the entry under the default id holds its
            // own share of the bytes.
            progress->font = {};
            progress->phase = Phase::Done;
            return;
        }
        case Phase::Done:
            return;
    }
}

}  // namespace vornhall::toolkit
