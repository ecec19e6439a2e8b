// The read-backs of a running export, and its one ending routine.

#include <vector>

#include "engine/app/time.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/core/log.hpp"

#include "client/play/replay/export.hpp"
#include "client/toolkit/toast.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

/// The entity a read-back tag names.
Entity entity_of_tag(std::uint64_t tag) {
    // The first part comes from the low 32 bits and the second from the high 32, so tag
    // 0x0000000200000005 gives Entity{5, 2}.
    return Entity{static_cast<std::uint32_t>(tag & 0xffff'ffffu),
                  static_cast<std::uint32_t>(tag >> 32)};
}

template <class... Terms>
std::vector<Entity> entities_with(World& world) {
    // Copied into a vector first, because the callers despawn or strip the very entities the query
    // walks.
    std::vector<Entity> found;
    for (const Entity e : world.query<Entity, Terms...>()) {
        found.push_back(e);
    }
    return found;
}

}  // namespace

namespace {

/// Keeps `bytes` as frame `frame`'s picture unless the frame has one (the first wins);
/// bytes not kept are given back.
void keep_picture(Taken& taken, std::uint32_t frame, std::vector<std::uint8_t>&& bytes) {
    if (taken.frames.contains(frame)) {
        return;
    }
    if (taken.spare_nodes.empty()) {
        taken.frames.emplace(frame, std::move(bytes));
        return;
    }
    // Reusing a spare node saves a map allocation. The key may be changed only while the node is
    // outside the map, and the insert can't meet a duplicate because that was ruled out above.
    Taken::Frames::node_type node = std::move(taken.spare_nodes.back());
    taken.spare_nodes.pop_back();
    node.key() = frame;
    node.mapped() = std::move(bytes);
    taken.frames.insert(std::move(node));
}

}  // namespace

void store_readback(MessageReader<render::ReadbackFinished> finished,
                    Query<const FrameReadback&> requests, OptResMut<Taken> taken,
                    OptResMut<render::ReadbackInbox> inbox, Commands cmds) {
    for (const render::ReadbackFinished& done : finished.read()) {
        const Entity e = entity_of_tag(done.tag);
        const auto request = requests.get(e);
        // NOTE: other read-backs (screenshots) share the message; only an export's own
        // request entity is despawned.
        if (!request) {
            continue;
        }
        if (!taken) {
            log::warn("replay", "a video frame was read back without a place to keep it");
        } else if (!taken->frames.contains(request->frame) && done.image.data) {
            // The message is read-only here, so its bytes are copied; the inbox loop below may
            // move them instead.
            keep_picture(*taken, request->frame, std::vector<std::uint8_t>(*done.image.data));
        }
        // Runs even when nothing was kept, so a request whose picture came back empty doesn't
        // linger.
        cmds.despawn(e);
    }
    if (!inbox || inbox.get().finished.empty()) {
        return;
    }
    render::ReadbackInbox& box = *inbox;
    // Unlike the loop above, an entry without a request isn't skipped outright: its buffer still
    // goes to `spare`.
    for (render::ReadbackFinished& done : box.finished) {
        const Entity e = entity_of_tag(done.tag);
        const auto request = requests.get(e);
        if (request && !taken) {
            log::warn("replay", "a video frame was read back without a place to keep it");
        } else if (request && done.image.data && !taken->frames.contains(request->frame)) {
            keep_picture(*taken, request->frame, std::move(*done.image.data));
        }
        // A buffer that was moved into `taken` has no storage left to lend; one that was not
        // needed, such as a second picture of the same frame, is handed back.
        if (done.image.data && done.image.data->capacity() != 0) {
            box.spare.push_back(std::move(*done.image.data));
        }
        if (request) {
            cmds.despawn(e);
        }
    }
    box.finished.clear();
}

void set_sinks_paused(World& world, bool paused) {
    audio::AudioOutput* output = world.get_resource<audio::AudioOutput>();
    audio::AudioEngine* engine = output != nullptr ? output->engine.get() : nullptr;
    for (Mut<audio::AudioSink> sink : world.query<audio::AudioSink&>()) {
        if (engine != nullptr) {
            // NOTE: the voice stops at once, not only when the sink's change is next applied.
            if (paused) {
                engine->pause(sink->voice);
            } else {
                engine->resume(sink->voice);
            }
        }
        if (sink.get().paused != paused) {
            sink->paused = paused;
        }
    }
}

void end_export(World& world, bool cancel) {
    Exporting* running = world.get_resource<Exporting>();
    if (running == nullptr) {
        return;
    }
    // Taken out of the world before anything else: the image, the window camera and the saved
    // settings are needed further down, and `running` is not usable once the resource is gone. A
    // second call finds no Exporting and returns above, so the clean-up runs once per export.
    Exporting exporting = std::move(*running);
    world.remove_resource<Exporting>();
    std::optional<ExportWriter> writer;
    if (ExportWriter* found = world.get_resource<ExportWriter>()) {
        writer.emplace(std::move(*found));
        world.remove_resource<ExportWriter>();
    }
    if (cancel && writer) {
        // Read before the reset, since the optional is empty afterwards. The toast appears only
        // when this was zero and a writer existed.
        const std::uint32_t finishing = writer->finishing;
        writer.reset();
        if (finishing == 0) {
            world.write_message(Toast{"Stopped saving the video.", 5.0f, ToastKind::Info});
        }
    }
    world.init_resource<TimeStep>().fixed.reset();
    set_sinks_paused(world, false);
    world.remove_resource<SavingVideo>();
    world.remove_resource<render::WindowRedrawInterval>();
    if (Taken* taken = world.get_resource<Taken>()) {
        // Pictures are keyed by frame number and the first one wins, so a leftover frame 0 would
        // otherwise take the place of the next export's frame 0.
        taken->frames.clear();
        taken->spare_nodes.clear();
    }
    // NOTE: the pictures lent to the renderer are a few frames' worth of memory.
    if (auto* inbox = world.get_resource<render::ReadbackInbox>()) {
        inbox->finished.clear();
        inbox->spare.clear();
    }
    // Done before the image is removed below, so that no world camera is left aimed at it.
    for (Mut<render::Camera> camera : world.query<render::Camera&, With<WorldCamera>>()) {
        camera->target = render::WindowTarget{};
    }
    // The marker separates the roots aim_ui_at_export redirected from roots that had a target
    // image of their own, which keep it.
    for (const Entity root : entities_with<With<AimedAtExport>>(world)) {
        world.remove<ui::UiTargetImage, AimedAtExport>(root);
    }
    if (auto* images = world.get_resource<render::RenderWorld>()) {
        images->images.remove(exporting.image);
    }
    // A read-back that finishes after this finds no request in store_readback and is passed over.
    for (const Entity request : entities_with<With<FrameReadback>>(world)) {
        world.despawn(request);
    }
    for (const Entity root : entities_with<With<ProgressRoot>>(world)) {
        world.despawn(root);
    }
    world.despawn(exporting.window_camera);
    for (Mut<transform::Visibility> visibility :
         world.query<transform::Visibility&, With<ReplayUi>, Without<Parent>>()) {
        visibility->mode = transform::Visibility::Mode::Inherited;
    }
    if (Watching* watching = world.get_resource<Watching>()) {
        // Speed and interface go back to their values from before the export, but the replay is
        // left paused whatever it was doing.
        watching->interface_shown = exporting.saved_interface;
        watching->speed = exporting.saved_speed;
        watching->paused = true;
    }
}

void stop_export(Commands cmds) {
    cmds.queue([](World& world) { end_export(world, true); });
}

void end_export_on_leave(World& world) {
    if (world.has_resource<Exporting>()) {
        end_export(world, true);
    }
}

}  // namespace vornhall::play::replay
