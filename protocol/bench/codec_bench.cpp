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

namespace {

std::atomic<std::uint64_t> allocation_count{0};

}  // namespace

void* operator new(std::size_t size) {
    allocation_count.fetch_add(1, std::memory_order_relaxed);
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

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace vornhall::protocol {
namespace {

/// A plausible tick of a busy 3v3 match: mostly damage, heals, casts and auras.
ServerMessage make_events(std::size_t count) {
    std::mt19937 rng(42);
    const auto pick = [&](std::uint32_t below) { return static_cast<std::uint32_t>(rng() % below); };
    server::Events events;
    events.tick = 123456;
    for (std::size_t i = 0; i < count; ++i) {
        const auto source = static_cast<std::uint16_t>(1 + pick(12));
        const auto target = static_cast<std::uint16_t>(1 + pick(12));
        switch (pick(6)) {
        case 0:
        case 1: {
            event::Damage damage;
            damage.source = source;
            damage.target = target;
            damage.school = static_cast<School>(pick(7));
            if (pick(3) != 0) {
                damage.spell = static_cast<std::uint16_t>(100 + pick(300));
            }
            damage.amount = pick(20000);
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
            events.events.emplace_back(event::CastStart{
                source, static_cast<std::uint16_t>(100 + pick(300)), target, 123456 + pick(60)});
            break;
        case 4:
            events.events.emplace_back(
                event::Gain{target, static_cast<std::uint16_t>(pick(500)), source, pick(10)});
            break;
        default:
            events.events.emplace_back(event::Interrupted{
                target, static_cast<std::uint16_t>(100 + pick(300)),
                Payload<2, School>{static_cast<School>(pick(7))}});
            break;
        }
    }
    return events;
}

/// A full world state of `count` units with every field present.
ServerMessage make_full_snapshot(std::size_t count) {
    std::mt19937 rng(7);
    const auto pick = [&](std::uint32_t below) { return static_cast<std::uint32_t>(rng() % below); };
    SnapshotDelta delta;
    delta.tick = 987654;
    delta.phase = phase::Open{900000};
    delta.list_a.emplace();
    delta.ground.emplace();
    delta.ground->push_back(GroundObject{1, ground::Trap{12}, 3, 150, -220, 0, 987000, 0});
    OwnState own;
    own.unit = 1;
    own.position = {12.5F, -3.25F};
    own.cooldowns = {{101, 987700}, {140, 988000}};
    own.fill_ins = 3;
    delta.own = std::optional<OwnState>(own);
    for (std::size_t i = 0; i < count; ++i) {
        UnitUpdate unit;
        unit.id = static_cast<std::uint16_t>(i + 1);
        unit.position = Point16{static_cast<std::int16_t>(pick(8000)) , static_cast<std::int16_t>(pick(8000))};
        unit.height = static_cast<std::int16_t>(pick(300));
        unit.facing = Facing{static_cast<std::int8_t>(pick(255) - 127), static_cast<std::int8_t>(pick(255) - 127)};
        unit.health = static_cast<std::uint16_t>(pick(40000));
        unit.max_health = 40000;
        unit.resource = pick(1000);
        unit.pools = std::vector<std::uint32_t>{pick(50)};
        unit.runes = std::vector<Rune>{};
        unit.cast = pick(3) == 0 ? std::optional<Cast>(Cast{static_cast<std::uint16_t>(100 + pick(300)), 2, 987600, 987660})
                                 : std::optional<Cast>();
        unit.auras = std::vector<UnitAura>{};
        for (std::uint32_t a = 0; a < 4; ++a) {
            unit.auras->push_back(UnitAura{static_cast<std::uint16_t>(pick(500)),
                                           static_cast<std::uint16_t>(1 + pick(12)), 987000 + pick(600), 0,
                                           988000 + pick(600), 0, static_cast<std::uint8_t>(1 + pick(3)), 0});
        }
        unit.twelfth = std::optional<std::uint32_t>();
        unit.target = std::optional<std::uint16_t>(static_cast<std::uint16_t>(1 + pick(12)));
        unit.in_combat = true;
        unit.fifteenth = false;
        unit.utilities = std::vector<UtilityState>{{900, std::nullopt}, {901, 988500}};
        delta.units.push_back(std::move(unit));
    }
    return server::FullSnapshot{std::move(delta)};
}

void run_encode(benchmark::State& state, const ServerMessage& message) {
    const std::size_t size = encode_server_message(message).size();
    std::vector<std::uint8_t> out;
    out.reserve(size);
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        out.clear();
        encode_compact_into(message, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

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
    if (!decode_server_message_into(bytes, reused)) {
        state.SkipWithError("the message does not decode");
        return;
    }
    const std::uint64_t before = allocation_count.load();
    for (auto _ : state) {
        auto decoded = decode_server_message_into(bytes, reused);
        benchmark::DoNotOptimize(decoded);
        benchmark::DoNotOptimize(reused);
    }
    state.counters["allocs_per_msg"] = static_cast<double>(allocation_count.load() - before) /
                                       static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void run_copy(benchmark::State& state, const ServerMessage& message) {
    const auto bytes = encode_server_message(message);
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

const ServerMessage& events_500() {
    static const ServerMessage message = make_events(500);
    return message;
}

const ServerMessage& snapshot_64() {
    static const ServerMessage message = make_full_snapshot(64);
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
    for (std::uint64_t tick = 1001; tick <= 1004; ++tick) {
        TickInput entry;
        entry.tick = tick;
        entry.move_x = 90;
        entry.move_y = -90;
        entry.action = action::CastSpell{140, 3};
        input.inputs.push_back(entry);
    }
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
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_DecodePongDatagram(benchmark::State& state) {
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
