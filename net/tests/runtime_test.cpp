/*
 * Runs coroutines on NetRuntime's worker thread and waits for their futures, checking the thread's
 * name, its survival of a throwing handler, and requests to a scripted loopback server. Each wait
 * on a spawned task has a time limit, so a stuck task fails an assertion before get() could block.
 */
#include "net/runtime.hpp"

#include <new>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>
#include <pthread.h>

#include "net/http.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::net {
namespace {

boost::asio::awaitable<std::string> thread_name() {
    // Linux thread names take at most 16 bytes, including the closing NUL.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    co_return std::string(name);
}

TEST(NetRuntime, RunsTasksOnItsNamedWorker) {
    NetRuntime runtime;
    std::future<std::string> name = runtime.spawn(thread_name());
    ASSERT_EQ(name.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(name.get(), "net");
}

TEST(NetRuntime, AnExceptionOutOfAHandlerCostsThatTaskNotTheWorker) {
    NetRuntime runtime;
    // Posted ahead of the task, so the name coming back shows the worker outlived the exception.
    boost::asio::post(runtime.executor(), [] { throw std::bad_alloc(); });
    std::future<std::string> name = runtime.spawn(thread_name());
    ASSERT_EQ(name.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(name.get(), "net");
}

TEST(NetRuntime, RequestWhoseArgumentsWereTemporaries) {
    // The script runs once per connection, so it answers both requests below.
    testing::ScriptedServer server([](testing::PeerConnection& c) {
        (void)c.read_request_head();
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    });
    NetRuntime runtime;
    // The address, request and callback die before the task runs.
    std::future<std::expected<JsonAnswer, NetError>> answer =
        runtime.spawn(post_json(server.url() + "/", HttpRequest{HttpMethod::Post, "/a", {}, {}}));
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    std::expected<JsonAnswer, NetError> result = answer.get();
    ASSERT_TRUE(result) << describe_net_error(result.error());
    EXPECT_EQ(result->body, "{}");

    // Covers the blocking route too, with a default request and a null callback.
    std::expected<HttpAnswer, NetError> blocked =
        block_on(http_request(server.url(), HttpRequest{}, "*/*", nullptr));
    ASSERT_TRUE(blocked) << describe_net_error(blocked.error());
    EXPECT_EQ(blocked->status, 200);
}

}  // namespace
}  // namespace vornhall::net
