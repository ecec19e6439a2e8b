#pragma once
// Importing a shown build as one's own hero: "Import Build" of the inspect window puts the
// shown hero into `ImportBuild`; `import_build` checks that it may be imported now (in town,
// no import saving, a class of the pack, the roster loaded with a hero of that class and an
// account session, a build that fits the pack), turns its pack positions into the names the
// account keeps and saves it with `save_character`; `finish_import` takes the answer, puts
// the saved hero into the roster, selects it and says "Imported the {} build." in the chat.
// Refusals and failures go to the error line. Both run every frame in every state, so an
// import started in town finishes after the player has left it.

#include <expected>
#include <optional>
#include <string>

#include "engine/app/app.hpp"

#include "client/account/calls.hpp"
#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::play {

struct ShowLine;

/// Adds `ImportBuild` (unless present) and `Importing`, and `import_build` then
/// `finish_import` in every frame.
struct ImportPlugin {
    void build(ecs::App& app) const;
};

/// The save that an import started.
struct RunningImport {
    account::PendingCall<account::CallResult<account::Character>> call;
    /// The build's display name, for the message at the end.
    std::string name;
};

/// The import being saved, if any (resource; none by default).
struct Importing {
    std::optional<RunningImport> running;
};

/// The refusals shown on the error line.
namespace import_text {
inline constexpr std::string_view not_in_town = "You can only change your build in town.";
inline constexpr std::string_view still_importing = "Still importing the last build.";
inline constexpr std::string_view does_not_fit = "That build doesn't fit this version of the game.";
inline constexpr std::string_view not_loaded = "Your heroes aren't loaded yet.";
}  // namespace import_text

/// A hero's build as the account keeps it, with the class key it is saved under and its
/// display name.
struct ImportOrder {
    std::string class_name;
    account::CharacterBuild build;
    std::string display_name;
};

/// The saved form of `hero`: the bar's spell names, and for a build its spec, talents,
/// utilities and opener by name (all none without a build); `does_not_fit` when the hero
/// doesn't check against the pack or names something the pack lacks.
[[nodiscard]] std::expected<ImportOrder, std::string_view> import_order(
    const content::Pack& pack, const protocol::HeroChoice& hero);

/// What a build is imported against: the roster, the edit, the content and who is signed in.
struct ImportSources : ecs::ParamGroup {
    ecs::Res<Roster> roster;
    ecs::Res<Editing> editing;
    ecs::Res<Content> content;
    ecs::OptRes<account::Session> session;
    ecs::OptRes<base::LaunchOptions> options;
};

/// Takes `ImportBuild` and, when the import may go ahead, starts its save into `Importing`;
/// otherwise shows the first refusal that applies.
void import_build(ecs::ResMut<ImportBuild> request, ecs::ResMut<Importing> importing,
                  ecs::ResMut<CastFeedback> feedback, ImportSources sources,
                  ecs::NonSend<online::NetState> net);

/// Takes the running save's answer: the saved hero into the roster (selected unless it is
/// already) and "Imported the {} build." in the chat; a failure (also a call that ended
/// without an answer) shows its text on the error line.
void finish_import(ecs::ResMut<Importing> importing, ecs::ResMut<Roster> roster,
                   ecs::ResMut<CastFeedback> feedback, ecs::MessageWriter<ShowLine> lines,
                   ecs::NonSend<online::NetState> net);

}  // namespace vornhall::play
