// Encoding and decoding speed of the two largest everyday messages, a 500-event Events
// message and a 64-unit full snapshot (decoded afresh and into a kept value), next to a plain
// copy of the same bytes. Counters: bytes per second of encoded message and heap allocations
// per message.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "protocol/server_messages.hpp"
#include "protocol/tests/support/busy_snapshot.hpp"

namespace {

// Counts calls to the replaced operator new since the program started and is never reset, so a
// benchmark takes the difference of two readings around its loop. It is atomic because the
// replacement serves the whole program, including threads this code doesn't start. Relaxed order
// is enough for a plain tally that guards no other data.
std::atomic<std::uint64_t> allocation_count{0};

}  // namespace

// Replaces the global allocator for the whole program, so allocations made deep inside the codec
// or the standard containers are counted too. The default array form forwards here and is counted
// as well.
void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
    // A request for 0 bytes becomes 1, because malloc(0) may return null, and that would be taken
    // for exhausted memory and thrown as bad_alloc.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// NOTE: the replaced operator new allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}

// The compiler may call this form when it knows the object's size. free needs only the pointer, so
// the size is dropped. Releases aren't counted: the counter tells allocations made, not memory in
// use.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace vornhall::protocol {
namespace {

/// A plausible tick of a busy 3v3 match: mostly damage, heals, casts and auras.
ServerMessage make_events(std::size_t count) {
    // A fixed seed gives the same draws on each run, since the standard fixes the output of
    // mt19937. Adding, removing or reordering a draw below changes every event after it, and with
    // it the figures to compare against.
    std::mt19937 rng(42);
    // Yields 0 to `below` - 1, so `below` must not be 0. The slight bias of the remainder doesn't
    // matter for test data.
    const auto pick = [&](std::uint32_t below) {
        return static_cast<std::uint32_t>(rng() % below);
    };
    server::Events events;
    events.tick = 123456;
    for (std::size_t i = 0; i < count; ++i) {
        // Ids run from 1 to 12. Source and target are drawn separately and may be equal.
        const auto source = static_cast<std::uint16_t>(1 + pick(12));
        const auto target = static_cast<std::uint16_t>(1 + pick(12));
        // Six equally likely values, two of which mean damage: of 500 events about 167 are damage
        // and about 83 fall to each of the other four kinds.
        switch (pick(6)) {
        case 0:
        case 1: {
            event::Damage damage;
            damage.source = source;
            damage.target = target;
            damage.school = static_cast<School>(pick(7));
            // About a third of the damage events leave `spell` at its default, so both forms of
            // the field occur in the message.
            if (pick(3) != 0) {
                damage.spell = static_cast<std::uint16_t>(100 + pick(300));
            }
            damage.amount = pick(20000);
            // About one event in four absorbs something. The second draw happens only then, so the
            // number of draws differs between events but not between runs.
            damage.absorbed = pick(4) == 0 ? pick(3000) : 0;
            damage.crit = pick(5) == 0;
            events.events.emplace_back(damage);
            break;
        }
        case 2: {
            event::Heal heal;
            heal.source = source;
            heal.target = target;
            heal.spell = static_cast<std::uint16_t>(100 + pick(300));
            heal.amount = pick(15000);
            heal.overheal = pick(2) == 0 ? pick(5000) : 0;
            events.events.emplace_back(heal);
            break;
        }
        case 3:
            // The braces matter for repeatability: a braced list evaluates its elements from left
            // to right, so the spell is drawn before the tick on every compiler. Arguments in
            // parentheses have no such fixed order.
            events.events.emplace_back(event::CastStart{
                source, static_cast<std::uint16_t>(100 + pick(300)), target, 123456 + pick(60)});
            break;
        case 4:
            events.events.emplace_back(
                event::Gain{target, static_cast<std::uint16_t>(pick(500)), source, pick(10)});
            break;
        // Reached only by 5, as pick(6) ends there.
        default:
            events.events.emplace_back(event::Interrupted{
                target, static_cast<std::uint16_t>(100 + pick(300)),
                Payload<2, School>{static_cast<School>(pick(7))}});
            break;
        }
    }
    return events;
}

// Times encoding into one buffer that is kept across iterations. One encoding ahead of the loop
// supplies the message size for the buffer and for the counters.
void run_encode(benchmark::State& state, const ServerMessage& message) {
    const std::size_t size = encode_server_message(message).size();
    std::vector<std::uint8_t> out;
    out.reserve(size);
    // Read after the setup, so neither the trial encoding nor the reserve is counted as a cost of
    // the loop.
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        // clear() drops the contents but keeps the capacity, so each iteration starts empty
        // without giving the memory back.
        out.clear();
        encode_compact_into(message, out);
        benchmark::DoNotOptimize(out.data());
    }
    // The division is done in double, or small averages would be cut to 0: 500 allocations over
    // 1000 iterations must show as 0.5. The iteration count is final only after the loop.
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(size);
    // The library wants the total over the whole run, not the size of one message: 1000 iterations
    // of 6000 bytes are reported as 6,000,000, which it divides by the time itself.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Builds a new message value in each iteration and destroys it there too, so the time includes
// releasing the decoded message. `run_decode_into` differs in keeping the value.
void run_decode(benchmark::State& state, const ServerMessage& message) {
    const auto bytes = encode_server_message(message);
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        auto decoded = decode_server_message(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// NOTE: the receive loop's form: one message value kept across decodes, warmed by the first.
void run_decode_into(benchmark::State& state, const ServerMessage& message) {
    const auto bytes = encode_server_message(message);
    ServerMessage reused;
    // This first decode does two jobs: it shows that the bytes decode at all, and it lets `reused`
    // acquire its storage before the counter is read. After SkipWithError the function must return
    // without running the loop.
    if (!decode_server_message_into(bytes, reused)) {
        state.SkipWithError("the message does not decode");
        return;
    }
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        auto decoded = decode_server_message_into(bytes, reused);
        benchmark::DoNotOptimize(decoded);
        // The kept value is marked as used as well as the result, or the compiler could drop
        // writes into a message that nobody reads.
        benchmark::DoNotOptimize(reused);
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Gives the floor to judge the codec by: moving the same number of bytes with no interpretation.
// The target is allocated before the loop, so only the copy is timed.
void run_copy(benchmark::State& state, const ServerMessage& message) {
    const auto bytes = encode_server_message(message);
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read by someone; otherwise repeated copies
        // of the same data could be merged or removed.
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Built on the first call and then shared, so the encode, decode and copy benchmarks all measure
// the same message. The library may call a benchmark function several times while it settles the
// iteration count, and the static keeps those calls from building the message again.
const ServerMessage& events_500() {
    static const ServerMessage message = make_events(500);
    return message;
}

const ServerMessage& snapshot_64() {
    static const ServerMessage message = test::busy_full_snapshot(64);
    return message;
}

void BM_EncodeEvents500(benchmark::State& state) {
    run_encode(state, events_500());
}
void BM_DecodeEvents500(benchmark::State& state) {
    run_decode(state, events_500());
}
void BM_DecodeIntoEvents500(benchmark::State& state) {
    run_decode_into(state, events_500());
}
void BM_MemcpyEvents500(benchmark::State& state) {
    run_copy(state, events_500());
}
void BM_EncodeFullSnapshot64(benchmark::State& state) {
    run_encode(state, snapshot_64());
}
void BM_DecodeFullSnapshot64(benchmark::State& state) {
    run_decode(state, snapshot_64());
}
void BM_DecodeIntoFullSnapshot64(benchmark::State& state) {
    run_decode_into(state, snapshot_64());
}
void BM_MemcpyFullSnapshot64(benchmark::State& state) {
    run_copy(state, snapshot_64());
}

BENCHMARK(BM_EncodeEvents500);
BENCHMARK(BM_DecodeEvents500);
BENCHMARK(BM_DecodeIntoEvents500);
BENCHMARK(BM_MemcpyEvents500);
BENCHMARK(BM_EncodeFullSnapshot64);
BENCHMARK(BM_DecodeFullSnapshot64);
BENCHMARK(BM_DecodeIntoFullSnapshot64);
BENCHMARK(BM_MemcpyFullSnapshot64);

}  // namespace
}  // namespace vornhall::protocol

namespace vornhall::protocol {
namespace {

// NOTE: the per-tick path: one input datagram out, one pong or small delta in.
void BM_EncodeInputDatagram(benchmark::State& state) {
    client::Input input;
    input.newest_tick = 1000;
    // Four inputs, for ticks 1001 to 1004, follow directly on `newest_tick` 1000.
    for (std::uint64_t tick = 1001; tick <= 1004; ++tick) {
        TickInput entry;
        entry.tick = tick;
        entry.move_x = 90;
        entry.move_y = -90;
        entry.action = action::CastSpell{140, 3};
        input.inputs.push_back(entry);
    }
    // The conversion copies the input list, so it is done once here, ahead of the counter reading.
    const ClientDatagram datagram = input;
    std::vector<std::uint8_t> out;
    out.reserve(256);
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        out.clear();
        encode_compact_into(datagram, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    // The size comes from what the last iteration left in `out`, as there is no trial encoding
    // here.
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_DecodePongDatagram(benchmark::State& state) {
    // The datagram is encoded once outside the loop, so only decoding is timed.
    const auto bytes = encode_server_datagram(Pong{9, 123456789, 5000, 0.25F, 800});
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        auto decoded = decode_server_datagram(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_EncodeInputDatagram);
BENCHMARK(BM_DecodePongDatagram);

}  // namespace
}  // namespace vornhall::protocol
