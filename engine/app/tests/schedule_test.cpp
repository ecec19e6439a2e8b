/*
 * Chains three logging systems in the order third, second, first and checks that both the reported
 * schedule order and the actual run follow the chain, with each system listed under the name of
 * its function.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

struct Log {
    std::vector<std::string> lines;
};

void first_step(ResMut<Log> log) { log->lines.push_back("first"); }
void second_step(ResMut<Log> log) { log->lines.push_back("second"); }
void third_step(ResMut<Log> log) { log->lines.push_back("third"); }

TEST(Schedule, ChainOrdersAndListsByName) {
    App app;
    app.init_resource<Log>().add_systems(Update, chain(third_step, second_step, first_step));
    EXPECT_EQ(app.schedule_order(Update),
              (std::vector<std::string>{"third_step", "second_step", "first_step"}));
    app.update();
    EXPECT_EQ(app.world().resource<Log>().lines,
              (std::vector<std::string>{"third", "second", "first"}));
}

}  // namespace
}  // namespace vornhall::ecs
