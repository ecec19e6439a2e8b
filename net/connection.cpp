#include "net/connection.hpp"

#include "engine/core/log.hpp"

namespace vornhall::net {

namespace {

constexpr const char* reason_gone = "the connection is gone";
constexpr const char* reason_local = "closed locally";
constexpr const char* reason_peer = "the peer closed the connection";

void set_close_reason(Connection& connection, std::string reason) {
    if (!connection.close_reason) {
        connection.close_reason = std::move(reason);
    }
}

std::shared_ptr<Budget> make_budget(std::uint64_t max_messages, std::uint64_t max_bytes) {
    auto budget = std::make_shared<Budget>();
    budget->max_messages = max_messages;
    budget->max_bytes = max_bytes;
    return budget;
}

void release_counter(std::atomic<std::uint64_t>& counter, std::uint64_t n) noexcept {
    std::uint64_t current = counter.load(std::memory_order_relaxed);
    while (!counter.compare_exchange_weak(current, current > n ? current - n : 0,
                                          std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

}  // namespace

NewConnection new_connection() {
    auto [out_tx, out_rx] = make_channel<OutgoingMessage>();
    auto [in_tx, in_rx] = make_channel<Arrival>();
    NewConnection made;
    made.connection.outbound = std::move(out_tx);
    made.connection.outbound_budget =
        make_budget(limits::outbound_max_messages, limits::outbound_max_bytes);
    made.connection.inbound = std::move(in_rx);
    made.connection.inbound_budget =
        make_budget(limits::inbound_max_messages, limits::inbound_max_bytes);
    made.ends.outbound_budget = made.connection.outbound_budget;
    made.ends.inbound_budget = made.connection.inbound_budget;
    made.ends.inbound = std::move(in_tx);
    made.ends.outbound = std::move(out_rx);
    return made;
}

PlaybackConnection new_playback_connection() {
    auto [in_tx, in_rx] = make_channel<Arrival>();
    PlaybackConnection made;
    made.connection.inbound = std::move(in_rx);
    made.inbound = std::move(in_tx);
    return made;
}

bool admit_budget(Budget& budget, std::uint64_t n) noexcept {
    const std::uint64_t m = budget.messages.fetch_add(1, std::memory_order_acq_rel) + 1;
    const std::uint64_t b = budget.bytes.fetch_add(n, std::memory_order_acq_rel) + n;
    // NOTE: a refused message's counts are not taken back; the connection is closing anyway.
    return m <= budget.max_messages && b <= budget.max_bytes;
}

void release_budget(Budget& budget, std::uint64_t n) noexcept {
    release_counter(budget.messages, 1);
    release_counter(budget.bytes, n);
}

std::optional<NetError> send_message(Connection& connection, bool unreliable,
                                     std::vector<std::uint8_t> bytes) {
    const std::uint64_t n = bytes.size();
    const std::uint64_t limit =
        unreliable ? limits::max_unreliable_message : limits::max_reliable_message;
    if (n > limit) {
        return NetTooLarge{n, limit, unreliable};
    }
    if (connection.close_reason) {
        return NetClosed{*connection.close_reason};
    }
    connection.sent_messages += 1;
    connection.sent_bytes += n;
    if (!connection.outbound) {
        return std::nullopt;
    }
    if (!admit_budget(*connection.outbound_budget, n)) {
        log::warn("net", "a connection's peer stopped reading; closing it");
        connection.outbound->close();
        set_close_reason(connection, reason_gone);
        return NetClosed{reason_gone};
    }
    if (!connection.outbound->send(OutgoingMessage{std::move(bytes), unreliable})) {
        set_close_reason(connection, reason_gone);
        return NetClosed{reason_gone};
    }
    return std::nullopt;
}

PushOutcome push_arrival(Budget& inbound_budget, InboundSender& inbound,
                         std::vector<std::uint8_t> bytes, bool unreliable) {
    if (!admit_budget(inbound_budget, bytes.size())) {
        return PushOutcome::OverBudget;
    }
    const Clock::time_point received_at = Clock::now();
    if (!inbound.send(ReceivedMessage{std::move(bytes), unreliable, received_at})) {
        return PushOutcome::ReceiverGone;
    }
    return PushOutcome::Queued;
}

void push_closed_report(InboundSender& inbound, std::string reason) {
    // NOTE: a receiver that is gone no longer needs the report.
    (void)inbound.send(ClosedReport{std::move(reason)});
}

void pump_arrivals(Connection& connection) {
    while (!connection.close_reason) {
        std::variant<Arrival, ChannelPoll> polled = connection.inbound.try_receive();
        if (ChannelPoll* state = std::get_if<ChannelPoll>(&polled)) {
            if (*state == ChannelPoll::Ended) {
                set_close_reason(connection, reason_peer);
            }
            return;
        }
        Arrival& arrival = std::get<Arrival>(polled);
        if (ClosedReport* report = std::get_if<ClosedReport>(&arrival)) {
            set_close_reason(connection, std::move(report->reason));
            return;
        }
        ReceivedMessage& message = std::get<ReceivedMessage>(arrival);
        if (!connection.conditioner) {
            connection.inbox.push_back(std::move(message));
            continue;
        }
        if (connection.inbound_budget) {
            release_budget(*connection.inbound_budget, message.bytes.size());
        }
        if (!hold_message(*connection.conditioner, std::move(message))) {
            connection.conditioner_drops += 1;
        }
    }
}

std::optional<ReceivedMessage> pop_due_messages_at(Connection& connection, Clock::time_point now) {
    pump_arrivals(connection);
    std::optional<ReceivedMessage> message;
    if (!connection.conditioner) {
        if (connection.inbox.empty()) {
            return std::nullopt;
        }
        message = std::move(connection.inbox.front());
        connection.inbox.pop_front();
        if (connection.inbound_budget) {
            release_budget(*connection.inbound_budget, message->bytes.size());
        }
    } else {
        message = release_due_message(*connection.conditioner, now);
        if (!message) {
            return std::nullopt;
        }
    }
    connection.received_messages += 1;
    connection.received_bytes += message->bytes.size();
    return message;
}

std::optional<ReceivedMessage> pop_due_messages(Connection& connection) {
    return pop_due_messages_at(connection, Clock::now());
}

void close_connection(Connection& connection) {
    if (connection.outbound) {
        connection.outbound->close();
    }
    set_close_reason(connection, reason_local);
}

const std::optional<std::string>& close_reason(const Connection& connection) {
    return connection.close_reason;
}

}  // namespace vornhall::net
