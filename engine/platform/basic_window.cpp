/*
 * Opens one window, clears it to a dark colour each frame and tears everything down again before
 * returning. Each set-up step that fails undoes the earlier ones and returns SDL's error text;
 * after the loop the result is 0.
 */
#include "engine/platform/basic_window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

namespace vornhall::platform {

std::expected<int, std::string> run_basic_window(const std::string& title, int max_frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return std::unexpected(fmt::format("couldn't start the video system: {}", SDL_GetError()));
    }
    // These attributes only affect windows and contexts created after them, so they must come
    // before `SDL_CreateWindow`.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        // The message is copied before the clean-up calls, which may change or clear SDL's error.
        std::string error = fmt::format("couldn't open the window: {}", SDL_GetError());
        SDL_Quit();
        return std::unexpected(error);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::string error = fmt::format("couldn't create the graphics context: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return std::unexpected(error);
    }
    SDL_GL_SetSwapInterval(1);
    bool running = true;
    // With `max_frames` at 0 or below only a close request ends the loop. The frame that sees the
    // request is still drawn.
    for (int frame = 0; running && (max_frames <= 0 || frame < max_frames); ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                running = false;
            }
        }
        int width = 0;
        int height = 0;
        // Asked each frame because the window can be resized, and in pixels, which can outnumber
        // window coordinates on dense displays.
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.02f, 0.02f, 0.03f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace vornhall::platform
