/*
 * Runs an application as a sequence of frames over one world, with schedules found by label and
 * created on first use. Plugins register first; the first `update` then runs their finish steps
 * once and, on that frame only, the startup schedules. Each frame advances messages, runs the main
 * schedules with the state transitions between PreUpdate and Update, and the default runner
 * repeats this until `exit_code` yields a status.
 */
#include "engine/app/app.hpp"

#include <fmt/format.h>

#include "engine/app/profile.hpp"

namespace vornhall::ecs {

App::App() {
    world_.add_message<AppExit>();
    startup_ = {&schedule(PreStartup), &schedule(Startup), &schedule(PostStartup)};
    Schedule* first = &schedule(First);
    Schedule* pre_update = &schedule(PreUpdate);
    // Kept out of `main_` because `run_state_transitions` runs it itself, after the exit and enter
    // steps; `update` relies on `main_[0]` and `main_[1]` being First and PreUpdate.
    state_transition_ = &schedule(StateTransition);
    main_ = {first,           pre_update,        &schedule(Update), &schedule(PostUpdate),
             &schedule(Last), &schedule(Extract)};
    runner_ = [](App& app) {
        while (true) {
            app.update();
            if (std::optional<int> code = app.exit_code()) {
                return *code;
            }
        }
    };
}

App::~App() = default;

std::size_t App::register_plugin(TypeId type, std::string_view name) {
    if (finished_) {
        detail::fatal(
            fmt::format("the plugin {} was added after the application was finished", name));
    }
    if (std::any_of(plugins_.begin(), plugins_.end(),
                    [type](const AddedPlugin& added) { return added.type == type; })) {
        detail::fatal(fmt::format("the plugin {} was added twice", name));
    }
    // The caller pushes the returned place onto `building_` only after this call, so the back is
    // still the enclosing plugin. If plugin 0's build adds plugin 1, `building_` is {0} here and
    // plugin 1 records 0; a plugin added outside any build records none.
    std::optional<std::size_t> added_by;
    if (!building_.empty()) {
        added_by = building_.back();
    }
    plugins_.push_back({type, name, added_by});
    return plugins_.size() - 1;
}

std::vector<std::string_view> App::plugins_added_by(TypeId type) const {
    std::vector<std::string_view> names;
    auto parent = std::find_if(plugins_.begin(), plugins_.end(),
                               [type](const AddedPlugin& added) { return added.type == type; });
    if (parent == plugins_.end()) {
        return names;
    }
    const auto place = static_cast<std::size_t>(parent - plugins_.begin());
    for (const AddedPlugin& added : plugins_) {
        if (added.added_by == place) {
            names.push_back(added.name);
        }
    }
    return names;
}

Schedule& App::schedule_by_label(const Label& label) {
    auto it = schedules_.find(label);
    if (it == schedules_.end()) {
        // Each schedule is held by pointer, so the addresses stored in `startup_` and `main_` stay
        // valid when the map rehashes.
        it = schedules_.emplace(label, std::make_unique<Schedule>(label.name)).first;
    }
    return *it->second;
}

void App::run_schedule_by_label(const Label& label) {
    // Looks up without creating, so entering or leaving a state value that has no schedule adds no
    // empty one.
    auto it = schedules_.find(label);
    if (it != schedules_.end()) {
        it->second->run(world_);
    }
}

detail::StateDriver* App::find_state(TypeId type) {
    for (const std::unique_ptr<detail::StateDriver>& driver : states_) {
        if (driver->type == type) {
            return driver.get();
        }
    }
    return nullptr;
}

void App::finish() {
    if (finished_) {
        return;
    }
    // Set before the steps run, so a nested `finish` returns at once and a plugin added by a step
    // stops the program.
    finished_ = true;
    // NOTE: a finish step may add more finish steps' worth of work; run them in order.
    for (std::size_t i = 0; i < finishers_.size(); ++i) {
        std::function<void(App&)> step = finishers_[i];
        step(*this);
    }
}

void App::run_state_transitions() {
    // Registration order puts a source before the states computed from it, which read its fresh
    // `happened` flag and new value in this same pass.
    for (const std::unique_ptr<detail::StateDriver>& driver : states_) {
        driver->compute(world_);
    }
    // NOTE: derived states are left before their sources, and entered after them.
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) {
        (*it)->exit(*this);
    }
    for (const std::unique_ptr<detail::StateDriver>& driver : states_) {
        driver->enter(*this);
    }
    state_transition_->run(world_);
}

void App::update() {
    finish();
    const auto frame = [this] {
        if (!started_) {
            started_ = true;
            // Startup precedes the first transitions, so a state requested here replaces the
            // registered start value without an exit step.
            for (Schedule* s : startup_) {
                s->run(world_);
            }
        }
        world_.update_messages();
        main_[0]->run(world_);
        main_[1]->run(world_);
        run_state_transitions();
        for (std::size_t i = 2; i < main_.size(); ++i) {
            main_[i]->run(world_);
        }
        world_.flush();
        world_.clear_trackers();
    };
    FrameProfiler* profiler = world_.get_resource<FrameProfiler>();
    if (profiler == nullptr) {
        frame();
        return;
    }
    profiler->begin_frame();
    frame();
    // NOTE: looked up again, as the frame may have replaced or removed the resource.
    if (FrameProfiler* after = world_.get_resource<FrameProfiler>()) {
        after->end_frame();
    }
}

std::optional<int> App::exit_code() {
    Messages<AppExit>& exits = world_.resource<Messages<AppExit>>();
    // The cursor is a member, so reading resumes where the previous check stopped.
    MessageReader<AppExit> reader(&exits, &exit_cursor_);
    std::optional<int> code;
    for (const AppExit& exit : reader.read()) {
        if (!exit.is_success()) {
            // The first error wins over earlier successes: codes 0, 3, 5 give 3, while 0, 0 gives
            // 0.
            return exit.code;
        }
        code = 0;
    }
    return code;
}

int App::run() {
    const int status = runner_(*this);
    // NOTE: the last window's figures are logged when the run ends, however short it was.
    if (FrameProfiler* profiler = world_.get_resource<FrameProfiler>()) {
        profiler->flush();
    }
    return status;
}

}  // namespace vornhall::ecs
