// The export driver with read-backs handed over by hand: warm-up, frame order, the limit of
// frames ahead, progress texts, each ending with its notice, and every ending putting plain
// replay watching back.

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/replay/tests/export_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {
namespace export_driver_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Delivers the read-back of every frame asked for and not yet delivered.
void deliver_issued(ExportApp& app) {
    Exporting* exporting = app.exporting();
    // Nothing is delivered once the export has ended, so callers can use this in a loop without
    // checking first.
    if (exporting == nullptr) {
        return;
    }
    for (const PendingFrame& frame : exporting->pending) {
        // A delivered picture can wait in Taken under its frame index while the pending frame's
        // own image is still empty. Checking both places keeps a frame from being delivered twice.
        if (!frame.image && !app.world().resource<Taken>().frames.contains(frame.index)) {
            // The fill value tells frames apart: frame 3 is filled with 60. It wraps at 256, so
            // frame 13 gets 4.
            app.deliver(frame.index, static_cast<std::uint8_t>(frame.index * 20));
        }
    }
}

/// Steps, delivering every picture asked for, until the export ends (at most `limit` frames
/// of up to 10 ms of waiting for the writer each).
void run_to_end(ExportApp& app, int limit = 5000) {
    // Pictures go in before the step so that this step can use them, and the writer gets its time
    // after it. Running out of `limit` is silent, so the caller has to check that the export is
    // gone.
    for (int i = 0; i < limit && app.exporting() != nullptr; ++i) {
        deliver_issued(app);
        app.ui.step();
        app.let_writer_work();
    }
}

// The texts keep the order of the app's toasts, so an index here matches the same index in
// `app.toasts()`.
std::vector<std::string> toast_texts(ExportApp& app) {
    std::vector<std::string> texts;
    for (const Toast& toast : app.toasts()) {
        texts.push_back(toast.text);
    }
    return texts;
}

// Counts single steps: the first one sets up the writer, the next six are the warm-up, and the
// eighth asks for frame 0. A change in the number of warm-up runs shows up here first.
TEST(ExportDriver, WarmsUpThenCapturesOneFramePerRunAtMostThreeAhead) {
    ExportApp app(0.2);
    app.save();
    app.ui.step();
    ASSERT_NE(app.writer(), nullptr);
    EXPECT_TRUE(app.writer()->recorder.has_value());
    EXPECT_TRUE(app.writer()->mixer.has_value());
    // The first step uses up the request, so a test that wants other settings or another path must
    // change them between `save()` and that step.
    EXPECT_FALSE(app.exporting()->request.has_value());
    for (int run = 2; run <= 7; ++run) {
        app.ui.step();
        EXPECT_EQ(app.exporting()->issued, 0u) << run;
        // Time is held at zero during the warm-up, so the replay doesn't move on before its first
        // frame is captured.
        EXPECT_EQ(app.time_step(), std::optional<std::chrono::nanoseconds>(0)) << run;
    }
    EXPECT_TRUE(app.exporting()->ready);
    app.ui.step();
    EXPECT_EQ(app.exporting()->issued, 1u);
    // One frame at 60 a second, 1,000,000,000 / 60 ns, with the fraction dropped.
    EXPECT_EQ(app.time_step(), std::optional<std::chrono::nanoseconds>(16'666'666));
    // The request names the image and its entity carries the frame number.
    std::vector<std::uint32_t> requested;
    for (const FrameReadback& request : app.world().query<const FrameReadback&>()) {
        requested.push_back(request.frame);
    }
    EXPECT_EQ(requested, std::vector<std::uint32_t>{0});
    auto [older, newer] =
        app.world().resource<ecs::Messages<render::RequestReadback>>().since(0);
    // The message store hands back an older and a newer part, and the request may be in either, so
    // both are joined before counting.
    std::vector<render::RequestReadback> sent(older.begin(), older.end());
    sent.insert(sent.end(), newer.begin(), newer.end());
    ASSERT_EQ(sent.size(), 1u);
    // `std::get` throws if the target is another kind, such as the window, so this also checks
    // that the export's image is what gets read.
    EXPECT_EQ(std::get<render::Handle<render::Image>>(sent[0].target), app.exporting()->image);
    // The tag is the request entity's bits. It is what links a finished picture to the entity, and
    // through its FrameReadback to the frame number.
    EXPECT_EQ(sent[0].tag, app.exporting()->readback->to_bits());

    // Without pictures coming back the export stops asking after three and holds still.
    for (int i = 0; i < 5; ++i) {
        app.ui.step();
    }
    // One frame was already asked for, so five more runs would make six without the limit. Time is
    // held again below, as a replay that ran on would pass moments no frame has captured.
    EXPECT_EQ(app.exporting()->issued, 3u);
    EXPECT_EQ(app.exporting()->done, 0u);
    EXPECT_EQ(app.time_step(), std::optional<std::chrono::nanoseconds>(0));
    ASSERT_EQ(app.exporting()->pending.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(app.exporting()->pending[i].index, i);
        // Each frame's sound is already stored beside it while its picture is still on the way.
        EXPECT_EQ(app.exporting()->pending[i].sound.size(), 1600u) << i;
    }

    // Pictures arriving 2, 0, 1 are written 0, 1, 2.
    app.deliver(2);
    app.ui.step();
    // Frame 2 has its picture but has to wait, because frame 0 at the front of the queue has none.
    EXPECT_EQ(app.exporting()->done, 0u);
    app.deliver(0);
    app.ui.step();
    EXPECT_EQ(app.exporting()->done, 1u);
    EXPECT_EQ(app.exporting()->pending.front().index, 1u);
    app.deliver(1);
    app.ui.step();
    // Frame 1 releases frame 2 as well, so this run takes two frames off the queue.
    EXPECT_EQ(app.exporting()->done, 3u);
    // Three done would leave room for six, but a run asks for one frame at most: the fourth came
    // in the run before, the fifth in this one.
    EXPECT_EQ(app.exporting()->issued, 5u);
}

TEST(ExportDriver, ASavedVideoIsAnnouncedAndPlainWatchingComesBack) {
    ExportApp app(0.2);
    // These differ from what the export is told to show (the interface is hidden here, the HUD
    // chosen there), so the checks at the end prove that the viewer's own settings came back.
    app.ui.watching().speed = 2.0f;
    app.ui.watching().interface_shown = false;
    app.ui.choice().hud = true;
    app.save();
    const std::uint32_t total = app.exporting()->total;
    // At 60 frames a second 0.2 s makes 12 frames, and watching at double speed halves that to 6.
    EXPECT_EQ(total, 6u);
    bool saw_finishing = false;
    for (int i = 0; i < 5000 && app.exporting() != nullptr; ++i) {
        deliver_issued(app);
        app.ui.step();
        // The finishing state may last just a few steps, so the text is looked for after each step
        // and the result is kept in a flag.
        if (app.writer() != nullptr && app.writer()->finishing != 0) {
            for (const ui::Text& text : app.world().query<const ui::Text&, ecs::With<Progress>>()) {
                saw_finishing = saw_finishing || text.value == "Finishing the file\u2026";
            }
        }
        app.let_writer_work();
    }
    ASSERT_EQ(app.exporting(), nullptr);
    app.ui.step();
    EXPECT_TRUE(saw_finishing);
    const std::vector<std::string> files = app.home.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with(".mp4")) << files[0];
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0].kind, ToastKind::Good);
    // Only the start is compared, because the file's size follows the path.
    EXPECT_TRUE(
        app.toasts()[0].text.starts_with("Saved " + (app.home.folder() / files[0]).string()))
        << app.toasts()[0].text;
    app.expect_restored();
    EXPECT_EQ(app.ui.watching().speed, 2.0f);
    EXPECT_FALSE(app.ui.watching().interface_shown);
}

// Plays the renderer's part by hand to show that picture memory is reused: the test fills buffers
// lent through `spare`, hands them back through `finished`, and counts how often it had to begin
// with a new one.
TEST(ExportDriver, PicturesGoRoundFromTheInboxThroughTheWriterBackToTheInbox) {
    ExportApp app(1.0);
    app.save();
    const std::uint32_t total = app.exporting()->total;
    ASSERT_EQ(total, 60u);
    const std::size_t bytes = std::size_t{app.exporting()->width} * app.exporting()->height * 4;
    std::set<std::uint32_t> delivered;
    int fresh = 0;
    int reused = 0;
    std::size_t most_lent = 0;
    for (int i = 0; i < 5000 && app.exporting() != nullptr; ++i) {
        // What the renderer does with the export's requests: read into a lent buffer when the
        // inbox has one, else into a new one.
        render::ReadbackInbox& inbox = app.world().resource<render::ReadbackInbox>();
        // Measured before a buffer is taken out below, so the count is the full number lent.
        most_lent = std::max(most_lent, inbox.spare.size());
        for (auto [e, request] : app.world().query<ecs::Entity, const FrameReadback&>()) {
            // A request entity can still be there on later rounds, so a frame number seen before
            // is skipped and each frame is answered once.
            if (!delivered.insert(request.frame).second) {
                continue;
            }
            std::vector<std::uint8_t> picture;
            if (!inbox.spare.empty()) {
                // The vector is moved out before `pop_back` destroys its slot. It keeps its
                // capacity, so the `assign` below can refill it without allocating when it is
                // large enough.
                picture = std::move(inbox.spare.back());
                inbox.spare.pop_back();
                ++reused;
            } else {
                ++fresh;
            }
            picture.assign(bytes, static_cast<std::uint8_t>(request.frame * 3));
            render::Image image;
            image.width = app.exporting()->width;
            image.height = app.exporting()->height;
            image.data = std::move(picture);
            inbox.finished.push_back(render::ReadbackFinished{e.to_bits(), std::move(image)});
        }
        app.ui.step();
        app.let_writer_work();
    }
    ASSERT_EQ(app.exporting(), nullptr);
    app.ui.step();
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0].kind, ToastKind::Good) << app.toasts()[0].text;
    EXPECT_EQ(delivered.size(), total);
    EXPECT_EQ(fresh + reused, static_cast<int>(total));
    // NOTE: at most three pictures wait for the writer, three are in it and a few are lent.
    EXPECT_LE(fresh, 12) << "buffers came back to be read into";
    EXPECT_LE(most_lent, export_spare_pictures);
    const render::ReadbackInbox& after = app.world().resource<render::ReadbackInbox>();
    EXPECT_TRUE(after.spare.empty()) << "the ending gives the lent pictures' memory back";
    EXPECT_TRUE(after.finished.empty());
    app.expect_restored();
}

// One case fails before any frame, on a width of 0. The other fails at the first picture, where 64
// x 36 pixels need 9,216 bytes and 10 arrive.
TEST(ExportDriver, FailuresEndTheExportWithTheirNoticeAndLeaveNoFile) {
    struct Case {
        std::string name;
        std::optional<FrameSize> frame;
        bool bad_picture;
        std::string notice;
    };
    for (const Case& c :
         {Case{"bad size", FrameSize{0, 36}, false, "Couldn't start the video: "},
          Case{"bad picture", FrameSize{64, 36}, true, "The video couldn't be saved: frame has"}}) {
        SCOPED_TRACE(c.name);
        ExportApp app(0.2, true, c.frame);
        app.save();
        for (int i = 0; i < 100 && app.exporting() != nullptr; ++i) {
            if (c.bad_picture && app.exporting()->issued > 0) {
                // The picture is put into Taken directly, since `deliver` takes just a fill value
                // and no size. `emplace` leaves an existing entry alone, so repeating this on
                // later rounds does no harm.
                app.world().resource<Taken>().frames.emplace(0, std::vector<std::uint8_t>(10, 1));
            }
            app.ui.step();
        }
        ASSERT_EQ(app.exporting(), nullptr);
        app.ui.step();
        const std::vector<std::string> texts = toast_texts(app);
        // The cause comes first and the general stop notice second.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[0].starts_with(c.notice)) << texts[0];
        EXPECT_EQ(app.toasts()[0].kind, ToastKind::Bad);
        EXPECT_EQ(texts[1], "Stopped saving the video.");
        EXPECT_EQ(app.toasts()[1].kind, ToastKind::Info);
        app.expect_restored();
        // Workers run apart from the app and can outlast the export, so the folder is looked at
        // after they have finished.
        ASSERT_TRUE(video::wait_for_video_workers(10s));
        EXPECT_TRUE(app.home.files().empty());
    }
}

TEST(ExportDriver, AGifWithSoundMixesItAndTheWriterDropsIt) {
    ExportApp app(0.1);
    app.save();
    // The names refer to the request itself, so the edits below change what the first step will
    // use. Format and extension are changed together to keep the file name in line with its
    // content.
    auto& [settings, path] = *app.exporting()->request;
    settings.format = video::VideoFormat::Gif;
    path.replace_extension(".gif");
    // The warm-up means the first frame comes on the eighth step, well within the 20 allowed.
    for (int i = 0; i < 20 && app.exporting()->issued == 0; ++i) {
        app.ui.step();
    }
    ASSERT_FALSE(app.exporting()->pending.empty());
    EXPECT_EQ(app.exporting()->pending.front().sound.size(), 1600u);
    run_to_end(app);
    ASSERT_EQ(app.exporting(), nullptr);
    app.ui.step();
    ASSERT_EQ(app.home.files().size(), 1u);
    EXPECT_TRUE(app.home.files()[0].ends_with(".gif"));
    ASSERT_EQ(app.toasts().size(), 1u);
    EXPECT_EQ(app.toasts()[0].kind, ToastKind::Good);
}

TEST(ExportDriver, ProgressTextsAndTheSavedNotice) {
    struct Case {
        std::uint32_t done;
        std::uint32_t total;
        std::optional<double> seconds;
        std::string text;
    };
    // At 30 frames a second, 450 of 900 is 0:15 of 0:30. The estimate is left out at 1% even
    // though one is given, and a total of 0 gives 0%. Longer estimates are rounded: 85 s reads as
    // 90 s, while 95 s already reads as 2 min.
    for (const Case& c : {
             Case{450, 900, 20.0, "50% \u00b7 0:15 of 0:30 \u00b7 about 20 s left"},
             Case{9, 900, 20.0, "1% \u00b7 0:00 of 0:30"},
             Case{450, 900, std::nullopt, "50% \u00b7 0:15 of 0:30"},
             // 450 frames left at 0.022 s: 9.9 s.
             Case{450, 900, 9.9, "50% \u00b7 0:15 of 0:30 \u00b7 a few seconds left"},
             // 85 s and 95 s left.
             Case{450, 900, 85.0, "50% \u00b7 0:15 of 0:30 \u00b7 about 90 s left"},
             Case{450, 900, 95.0, "50% \u00b7 0:15 of 0:30 \u00b7 about 2 min left"},
             Case{900, 900, 60.0, "100% \u00b7 0:30 of 0:30 \u00b7 a few seconds left"},
             Case{0, 0, std::nullopt, "0% \u00b7 0:00 of 0:00"},
         }) {
        EXPECT_EQ(progress_text(c.done, c.total, 30, false, c.seconds), c.text);
    }
    // Finishing wins over the count and the estimate, which would otherwise read 50%.
    EXPECT_EQ(progress_text(5, 10, 30, true, 1.0), "Finishing the file\u2026");
    // Megabytes are counted in millions of bytes: 9,876,543 gives 9.9, where 1,048,576 to the
    // megabyte would give 9.4.
    EXPECT_EQ(saved_text(video::SavedVideo{"/v/a.mp4", 9'876'543}), "Saved /v/a.mp4 (9.9 MB)");
    EXPECT_EQ(saved_text(video::SavedVideo{"a.mp4", 0}), "Saved a.mp4 (0.0 MB)");
}

TEST(ExportDriver, RowPaddingIsCutAwayAndTightRowsAreKept) {
    // 1080 pixels: rows of 4,352 bytes padded, 4,320 used.
    std::vector<std::uint8_t> padded;
    for (std::uint8_t row = 0; row < 3; ++row) {
        // Each row is filled with its own number and its padding with 0xee, so a wrong cut shows
        // up as a wrong byte at a row's edge or as leftover 0xee.
        padded.insert(padded.end(), 4320, row);
        padded.insert(padded.end(), 32, 0xee);
    }
    // The stride follows from the byte count: 13,056 bytes over 3 rows is 4,352, the next multiple
    // of 256 after 4,320.
    EXPECT_EQ(readback_stride(padded.size(), 1080, 3), 4352u);
    const std::vector<std::uint8_t> cut = tight_rows(padded, 1080, 3, 4352);
    ASSERT_EQ(cut.size(), 4320u * 3);
    // The last byte of row 0, then the first of row 1, now next to each other.
    EXPECT_EQ(cut[4319], 0);
    EXPECT_EQ(cut[4320], 1);
    EXPECT_EQ(cut[3 * 4320 - 1], 2);
    EXPECT_EQ(std::count(cut.begin(), cut.end(), 0xee), 0);
    // 1280 pixels: 5,120 bytes a row is already a multiple of 256.
    const std::vector<std::uint8_t> tight(5120 * 2, 7);
    EXPECT_EQ(readback_stride(tight.size(), 1280, 2), 5120u);
    EXPECT_EQ(tight_rows(tight, 1280, 2, 5120), tight);
    // The renderer's tight rows of a 1080-wide picture are kept as they are.
    const std::vector<std::uint8_t> unpadded(4320 * 2, 9);
    // 8,640 bytes over 2 rows is 4,320, so the rows count as tight even though that is no multiple
    // of 256. Assuming padding from the width alone would cut this picture wrongly.
    EXPECT_EQ(readback_stride(unpadded.size(), 1080, 2), 4320u);
    EXPECT_EQ(tight_rows(unpadded, 1080, 2, 4320), unpadded);
    // Too few bytes: what came is kept, cut at row boundaries.
    EXPECT_EQ(readback_stride(100, 1080, 2), 4352u);
    // 100 bytes don't fill even one row of 4,320, and all of them are kept without reading past
    // the end.
    EXPECT_EQ(tight_rows(std::vector<std::uint8_t>(100, 1), 1080, 2, 4352).size(), 100u);
}

}  // namespace export_driver_test
}  // namespace
}  // namespace vornhall::play::replay::test
