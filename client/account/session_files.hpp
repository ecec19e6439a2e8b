#pragma once
// The session files' thread: every keep, load and forget of the "session" and "guest" files
// runs there, one after the other in the order they were asked for, beside the one
// `SecretService` of the process. The frame loop hands its work over and never waits: an
// exchange with the secret service may take up to `secret_deadline`.
//
// For the account library's own files (session.cpp); other code uses session.hpp.

#include <chrono>
#include <functional>

#include "client/account/secret_store.hpp"

namespace vornhall::account::detail {

/// Runs `job` on the session files' thread after every job posted before it; returns at once.
/// A job that throws ends only itself (logged).
void post_session_job(std::function<void(SecretService&)> job);

/// Waits until every job posted so far has run, then runs `job` on this thread while the
/// session files' thread waits (for the waiting forms: the work keeps this thread's file
/// permissions and is counted as this thread's).
void run_session_job_here(const std::function<void(SecretService&)>& job);

/// Waits until every job posted so far has run.
void wait_for_session_jobs();

/// Ends the secret service's exchange under way and keeps it from being asked again, then
/// waits up to `limit` for the jobs posted so far; true when they all ran.
bool finish_session_jobs(std::chrono::milliseconds limit);

/// Waits for the jobs posted so far and gives the thread a new `SecretService`, which asks
/// the session bus afresh (for tests that change it).
void renew_secret_service();

}  // namespace vornhall::account::detail
