#pragma once
// The screens of the journey as the 1280 × 720 window shows them, and the places the player
// clicks: each screen is told by the interface's own text (gold titles and buttons, white
// counters) at fixed places of the layout, never by the 3D scene behind it.

#include "tests/end_to_end/support/screen_state.hpp"

namespace vornhall::end_to_end::screens {

/// The sign-in form: the "Vornhall" title and the "Play as Guest" button.
inline const ScreenState sign_in{"sign-in form",
                                 {{"title", {580, 155, 700, 185}, Ink::Gold, 400},
                                  {"guest button", {540, 238, 740, 260}, Ink::Gold, 250}}};
/// The town: the heroes panel's "Heroes" title and the friends panel's "Friends".
inline const ScreenState town{"town",
                              {{"heroes title", {990, 28, 1060, 50}, Ink::Gold, 180},
                               {"friends title", {32, 56, 86, 72}, Ink::Gold, 120}}};
/// The battlemaster's dialog: "Samuro" and "Join Rated".
inline const ScreenState battlemaster{"battlemaster dialog",
                                      {{"name", {600, 122, 680, 142}, Ink::Gold, 170},
                                       {"join rated", {460, 425, 550, 442}, Ink::Gold, 200}}};
/// The ready prompt: "Your rated 2v2 is ready!" and "Enter Zizor".
inline const ScreenState match_found{"match found prompt",
                                     {{"headline", {505, 270, 772, 295}, Ink::Gold, 700},
                                      {"enter button", {500, 421, 602, 440}, Ink::Gold, 250}}};
/// The arena before the gates: the white "Gates open in N" counter; no heroes panel.
inline const ScreenState arena_preparation{
    "arena before the gates", {{"gates counter", {1065, 32, 1230, 52}, Ink::Light, 150}}};

/// The result: the scoreboard's "Victory!" and its "Leave Zizor" button.
inline const ScreenState victory{"victory scoreboard",
                                 {{"headline", {580, 118, 700, 150}, Ink::Gold, 250},
                                  {"leave button", {728, 390, 815, 408}, Ink::Gold, 180}}};
/// The town with the queue bar: its "Leave Queue" button at the top and the heroes panel.
inline const ScreenState town_queued{"town with the queue bar",
                                     {{"leave queue", {585, 30, 695, 48}, Ink::Gold, 120},
                                      {"heroes title", {990, 28, 1060, 50}, Ink::Gold, 180}}};
/// The match history window: "Recent Matches", the entry's "Victory" and its green rating.
inline const ScreenState history{"match history",
                                 {{"title", {570, 103, 708, 122}, Ink::Gold, 330},
                                  {"entry result", {358, 194, 412, 210}, Ink::Gold, 60},
                                  {"entry rating", {735, 195, 812, 209}, Ink::Green, 120}}};
/// The game menu: "Game Menu" and "Watch Last Match".
inline const ScreenState game_menu{"game menu",
                                   {{"title", {588, 70, 690, 90}, Ink::Gold, 250},
                                    {"watch last match", {828, 588, 950, 606}, Ink::Gold, 250}}};
/// The guest's save form: "Save Your Progress".
inline const ScreenState save_form{"save progress form",
                                   {{"heading", {558, 195, 722, 212}, Ink::Gold, 380}}};
/// The replay's bar across the top (shown while the pointer moves): "Save Video".
inline const ScreenState replay_bar{"replay bar",
                                    {{"save video", {850, 20, 920, 35}, Ink::Gold, 120}}};
/// The replay's scrub row past the first minute's clips: the bar's dark ground (the event
/// ticks apart), not the clip's green span, which runs to the end while only a start is
/// marked.
inline const Probe row_past_the_clip{"row past the clip", {600, 70, 940, 78}, Ink::Dark, 2000};
/// The replay's bar with a short clip marked: the scrub row past the clip is dark again.
inline const ScreenState short_clip{"short clip marked",
                                    {{"save video", {850, 20, 920, 35}, Ink::Gold, 120},
                                     row_past_the_clip}};
/// The replay's bar with the scrub row dark past the first minute: no clip begun there.
inline const ScreenState no_clip_begun{"no clip begun", {row_past_the_clip}};
/// The export window once it has faded in: its "Save Video" title on the opaque panel.
inline const ScreenState export_window{"export window",
                                       {{"title", {420, 157, 520, 175}, Ink::Gold, 240},
                                        {"panel", {425, 180, 510, 320}, Ink::Dark, 9000}}};
/// The export window with "30 fps" picked (its label gold).
inline const ScreenState thirty_fps_picked{"30 fps picked",
                                           {{"30 fps", {525, 249, 570, 263}, Ink::Gold, 40}}};
/// The export under way: "Saving Video".
inline const ScreenState saving_video{"saving video",
                                      {{"title", {573, 77, 705, 97}, Ink::Gold, 350}}};

/// A picture of the saved video, scaled to the window's size: the green health bars of the
/// heroes' nameplates over the arena, clear of the unit frames.
inline const ScreenState video_with_plates{
    "video with nameplates", {{"plates' health bars", {480, 140, 860, 400}, Ink::Green, 300}}};

/// A point of the window.
struct Spot {
    int x = 0;
    int y = 0;
};

/// Where the player clicks.
namespace at {
inline constexpr Spot guest_button{640, 249};
inline constexpr Spot email_field{640, 359};
inline constexpr Spot save_form_email{640, 273};
/// Samuro standing in the town as the first camera shows him.
inline constexpr Spot battlemaster{478, 333};
inline constexpr Spot join_rated{504, 433};
inline constexpr Spot enter_arena{551, 430};
/// The two enemy frames, their column centred between 160 px and the micro menu; `enemy_bar`
/// their health bars' left ends.
inline constexpr Spot enemy_frame[2] = {{1120, 225}, {1120, 403}};
inline constexpr Rect enemy_bar[2] = {{1050, 210, 1100, 230}, {1050, 387, 1100, 415}};
inline constexpr Spot leave_arena{771, 399};
inline constexpr Spot queue_again{512, 399};
inline constexpr Spot match_history_button{1123, 608};
inline constexpr Spot close_history{942, 137};
inline constexpr Spot save_progress{245, 514};
inline constexpr Spot sign_out{245, 552};
inline constexpr Spot watch_last_match{888, 597};
inline constexpr Spot clip_start{721, 27};
inline constexpr Spot clip_end{800, 27};
inline constexpr Spot save_video{884, 27};
inline constexpr Spot leave_replay{985, 27};
inline constexpr Spot thirty_fps{547, 255};
inline constexpr Spot save_button{817, 410};
/// Where the lever's "Ready" plate is looked for once the camera stands behind the hero: right
/// of the hero's own frame, whose gold edges would count too.
inline constexpr Rect lever_search = {510, 150, 1000, 620};
}  // namespace at

}  // namespace vornhall::end_to_end::screens
