/*
 * Saves a requested hero build to the player's account and puts the saved hero into the roster.
 * `import_build` takes the request out of `ImportBuild`, checks it, lets `import_order` translate
 * its indices into the pack's string ids, and starts the call that `Importing` holds.
 * `finish_import` polls that call each frame until it ends. The two are chained, so a new call can
 * be polled in the frame that started it. Failures are pushed to `CastFeedback`, while success
 * becomes a notice in the chat.
 */
#include "client/play/lobby/import.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/account/errors.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/kit.hpp"
#include "content/pack/lookups.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The `id` of a spell of the pack; none for an id past its spells.
std::optional<std::string> spell_key(const content::Pack& pack, content::SpellId spell);

}  // namespace

void ImportPlugin::build(App& app) const {
    app.init_resource<ImportBuild>()
        .init_resource<Importing>()
        .init_resource<CastFeedback>()
        .add_message<ShowLine>()
        // NOTE: in every state: an import started in town finishes wherever the player is.
        .add_systems(Update, chain(import_build, finish_import));
}

std::expected<ImportOrder, std::string_view> import_order(const content::Pack& pack,
                                                          const protocol::HeroChoice& hero) {
    const std::unexpected<std::string_view> misfit{import_text::does_not_fit};
    if (hero.class_id >= pack.classes.size()) {
        return misfit;
    }
    // Resolves the choice as a whole first. The loops below still check each index themselves
    // before using it for a lookup.
    const std::expected<content::ResolvedBuild, content::BuildError> resolved =
        content::resolve_hero_build(pack, content_choice(hero));
    if (!resolved) {
        return misfit;
    }
    const content::ClassEntry& entry = pack.classes[hero.class_id];
    // Starts as an order for the bare class, named after it; the spec's parts are added only when
    // the hero carries a build.
    ImportOrder order{entry.id, {}, entry.name};
    std::vector<std::string> bar;
    for (const content::SpellId spell : hero.loadout) {
        std::optional<std::string> key = spell_key(pack, spell);
        // One unknown spell refuses the whole import, so a bar is never saved with gaps. The order
        // of the loadout is kept.
        if (!key) {
            return misfit;
        }
        bar.push_back(std::move(*key));
    }
    order.build.loadout = std::move(bar);
    if (!hero.build) {
        return order;
    }
    const protocol::HeroBuild& build = *hero.build;
    if (build.spec >= entry.specs.size()) {
        return misfit;
    }
    const content::Spec& spec = entry.specs[build.spec];
    std::vector<std::string> talents;
    for (std::size_t row = 0; row < build.talents.size(); ++row) {
        const std::uint8_t choice = build.talents[row];
        // The row is checked first because `spec.talents[row]` is read in the last test. In a row
        // of two talents, choices 0 and 1 pass and 2 is refused.
        if (row >= spec.talents.size() || choice > 2 || choice >= spec.talents[row].size()) {
            return misfit;
        }
        talents.push_back(spec.talents[row][choice].id);
    }
    std::vector<std::string> utilities;
    for (const std::uint8_t at : build.utilities) {
        // Two steps: `at` is a position in the pack's list of utilities, and the spell found there
        // is then turned into its key.
        std::optional<std::string> key =
            at < pack.utilities.size() ? spell_key(pack, pack.utilities[at]) : std::nullopt;
        if (!key) {
            return misfit;
        }
        utilities.push_back(std::move(*key));
    }
    // The opener is taken from the resolved build, not from the request, and may be absent.
    if (resolved->opener) {
        order.build.opener = spell_key(pack, *resolved->opener);
    }
    order.build.spec = spec.id;
    order.build.talents = std::move(talents);
    order.build.utilities = std::move(utilities);
    order.display_name = fmt::format("{} {}", spec.name, entry.name);
    return order;
}

void import_build(ResMut<ImportBuild> request, ResMut<Importing> importing,
                  ResMut<CastFeedback> feedback, ImportSources sources,
                  NonSend<online::NetState> net) {
    if (!request.get().build) {
        return;
    }
    // Taken out before any check, so a refused request is gone and its refusal is pushed once, not
    // again every frame.
    const protocol::HeroChoice hero = std::move(*request->build);
    request->build.reset();
    const auto refuse = [&](std::string_view text) { feedback->push(text, clock_now(net.get())); };
    if (sources.editing->place != EditPlace::Town) {
        refuse(import_text::not_in_town);
        return;
    }
    // Only one call runs at a time; a second request is refused, not kept for later.
    if (importing.get().running) {
        refuse(import_text::still_importing);
        return;
    }
    // Also guards the indexing of `classes` just below, which happens before `import_order` makes
    // its own range check.
    if (!sources.content->pack || hero.class_id >= sources.content->pack->classes.size()) {
        refuse(import_text::does_not_fit);
        return;
    }
    const content::ClassEntry& entry = sources.content->pack->classes[hero.class_id];
    // Tested before the build is translated, so a missing hero, session or options gives this text
    // even when the build would not fit either.
    if (find_hero(sources.roster->heroes, entry.id) == nullptr || !sources.session ||
        !sources.options) {
        refuse(import_text::not_loaded);
        return;
    }
    std::expected<ImportOrder, std::string_view> order = import_order(*sources.content->pack, hero);
    if (!order) {
        refuse(order.error());
        return;
    }
    importing->running =
        RunningImport{account::save_character(sources.options->server, sources.session.get(),
                                              order->class_name, order->build),
                      std::move(order->display_name)};
}

void finish_import(ResMut<Importing> importing, ResMut<Roster> roster,
                   ResMut<CastFeedback> feedback, MessageWriter<ShowLine> lines,
                   NonSend<online::NetState> net) {
    if (!importing.get().running) {
        return;
    }
    // Polling happens every frame while a call runs, so it bypasses change detection; `Importing`
    // is marked changed only when the call has ended.
    account::Polled<account::CallResult<account::Character>> polled =
        importing.bypass_change_detection().running->call.poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    // The name is moved out before the reset destroys it. Resetting ahead of the outcome checks
    // frees the slot on success and failure alike.
    const std::string name = std::move(importing->running->name);
    importing->running.reset();
    // NOTE: a call that ended without an answer counts as a lost connection, so later imports
    // are never refused for good.
    if (polled.state == account::CallState::Gone || !*polled.outcome) {
        // `Gone` is told apart first because the outcome is read only for a call that was
        // answered.
        feedback->push(polled.state == account::CallState::Gone
                           ? account::connection_error_text(account::Trouble::Lost)
                           : account::connection_error_text(polled.outcome->error()),
                       clock_now(net.get()));
        return;
    }
    account::Character saved = std::move(**polled.outcome);
    // Copied before `saved` is moved into the roster, since the name check afterwards still needs
    // the class.
    const std::string class_name = saved.class_name;
    store_saved_hero(*roster, std::move(saved));
    replace_name_if_changed(*roster, class_name);
    protocol::ChatLine line;
    line.channel = protocol::ChatChannel::Notice;
    line.text = fmt::format("Imported the {} build.", name);
    lines.write(ShowLine{std::move(line)});
}

namespace {

std::optional<std::string> spell_key(const content::Pack& pack, content::SpellId spell) {
    // Ids are positions in `spells`: with 10 spells, 9 is the last that has a key and 10 gives
    // none.
    if (spell >= pack.spells.size()) {
        return std::nullopt;
    }
    return pack.spells[spell].id;
}

}  // namespace

}  // namespace vornhall::play
