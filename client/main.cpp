// The program's entry point: assembles the client and runs its frame loop until the
// window closes.

#include "engine/app/app.hpp"
#include "client/src/app.hpp"

int main() {
    vornhall::ecs::App app;
    vornhall::client::build_app(app);
    return app.run();
}
