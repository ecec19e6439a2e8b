// Feeds arbitrary bytes, as a server sends them after a valid upgrade, to the game connection's
// WebSocket reader over an in-memory stream: Beast's framing and the kind byte together. None
// may crash; the reader must end with a reason (the stream ends after the bytes), and every
// message it queues must fit the inbound budget.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/websocket.hpp>

#include "net/connection.hpp"
#include "net/websocket.hpp"
#include "net/websocket_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    using namespace vornhall::net;
    asio::io_context context;
    beast::test::stream client_end(context);
    beast::test::stream server_end(context);
    client_end.connect(server_end);
    beast::websocket::stream<beast::test::stream&> client(client_end);
    beast::websocket::stream<beast::test::stream&> server(server_end);
    client.read_message_max(websocket_message_limit);
    boost::system::error_code accepted;
    boost::system::error_code upgraded;
    server.async_accept([&](boost::system::error_code ec) { accepted = ec; });
    client.async_handshake("fuzz.test", "/play",
                           [&](boost::system::error_code ec) { upgraded = ec; });
    context.run();
    if (accepted || upgraded) {
        std::abort();
    }
    context.restart();
    // NOTE: the bytes go below the server's WebSocket, so they arrive as the server's frames.
    boost::system::error_code ignored;
    server_end.write_some(asio::buffer(data, size), ignored);
    server_end.close();

    NewConnection made = new_connection();
    websocket_reader::ReadWatch watch;
    std::optional<std::string> reason;
    bool is_done = false;
    asio::co_spawn(context,
                   websocket_reader::read_game_messages(client, *made.ends.inbound_budget,
                                                        made.ends.inbound, watch),
                   [&](std::exception_ptr failure, std::optional<std::string> ended) {
                       if (failure) {
                           std::abort();
                       }
                       reason = std::move(ended);
                       is_done = true;
                   });
    context.run();
    if (!is_done || !reason || reason->empty()) {
        std::abort();
    }
    if (made.ends.inbound_budget->bytes.load() > limits::inbound_max_bytes) {
        std::abort();
    }
    return 0;
}
