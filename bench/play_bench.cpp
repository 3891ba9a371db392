// One frame of stage play under stress: 200 characters running flows and moving back and
// forth in a walled yard (25 of them block characters: walkers with crates stacked on
// them, which walk into, onto and off one another; the others fly into them), 1,000
// shots, a screen full of blocks and the objects' display effects, with the update steps
// and the drawing of the frame timed apart; the same with 100 of the 200 characters block
// characters; and the same five times over (1,000 characters and 5,000 shots in five
// yards side by side, all of them playing), so that the cost per object shows. The
// hero, invincible, stands on a ledge in the first yard, from which the view shows all
// of it. Each benchmark counts what its frames played and stops with an error when the
// hero dies or a frame passes in which nothing moves.
//
// A long stage besides: 1,000 to 100,000 characters over a map of 32,767 columns, a
// handful of them in the view at the hero's side, walking back and forth, the others
// spread over the rest of the map; the whole frame (update steps and drawing) timed. It
// shows what the characters out of the view cost a frame.
//
// And the wake after a long rest: 100 or 1,000 characters far out of the view rest for
// 20,000 frames, then one frame reaches them all, by a target search over their list or
// by the hero warping among them; that frame is timed, next to an ordinary frame of the
// same stage and to a frame of it with every character awake.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "bench_machine.h"
#include "core/key_state.h"
#include "core/log.h"
#include "data/cmd_types.h"
#include "data/surface_tables.h"
#include "media/draw/dd_device.h"
#include "media/draw/dd_fill.h"
#include "media/draw/dd_pixels.h"
#include "media/draw/dd_surface.h"
#include "objects/chara_draw.h"
#include "objects/shot_obj.h"
#include "platform/video/device.h"
#include "play/play_frame.h"
#include "play/resting.h"
#include "play/stage_draw.h"
#include "play/stage_flows.h"
#include "support/stage_harness.h"

namespace vid = platform::video;

namespace {

constexpr int kCharas = 200;
constexpr int kShots = 1000;
// Blocks from one screen's scene to the next.
constexpr int16_t kScreenBlocks = 40;
// A yard: its two walls' columns and its top row; the floor is row 14.
constexpr int16_t kYardLeftWall = 2;
constexpr int16_t kYardRightWall = 19;
constexpr int16_t kYardTop = 1;
constexpr int16_t kYardColumns = kYardRightWall - kYardLeftWall - 1;
// Columns of the yard in which block characters stand stacked at the start.
constexpr int kStacks = 8;
// Frames the stage plays from its start before it starts again, out of the timed
// region: block characters and others crushed on the way make the yard emptier.
constexpr int kPlayFrames = 300;

// A walk back and forth, `tenths` of a second each way at `speed` tenths of a dot a frame.
cFlow BackAndForth(int16_t speed, uint16_t tenths, bool leftFirst) {
    const cFlowCmd left = wftest::StraightMove(2, speed, tenths);
    const cFlowCmd right = wftest::StraightMove(3, speed, tenths);
    return leftFirst ? wftest::Always({left, right}) : wftest::Always({right, left});
}

// A character at block (x, y) with a display effect from the start and two flows of
// waits running every frame besides its own. All are of one group, which wakes with any
// of them in view: the yards off the view play as the first does.
cCharaDef& PlaceBusyChara(cStage& stage, int16_t x, int16_t y) {
    cCharaDef& c = wftest::PlaceChara(stage, x, y, 100, 1);
    c.m_nInitEffect = 1;
    c.m_bGroupMember = 1;
    c.m_nGroup = 1;
    cFlowCmd wait;
    wait.m_nType = kCmdWait;
    wait.m_nUseTime = 3;
    for (int flows = 0; flows < 2; ++flows) {
        cFlow flow;
        flow.m_vCmds = {wait, wait};
        c.m_vFlows.push_back(flow);
    }
    return c;
}

// The hero's ledge in the first yard, one block out of its left wall halfway up: the
// view, which follows the hero, shows the whole yard from there.
constexpr int16_t kLedgeX = kYardLeftWall + 1;
constexpr int16_t kLedgeY = 8;

// The yard of the screen that starts at column x0, with its characters: `blocks` block
// characters stand in stacks on 8 columns two apart, of which the bottom and the top one
// walk and those between are crates riding them; the other characters fly back and
// forth in the yard's other places, meeting the stacks and the walls.
void PlaceYard(cStage& stage, int16_t x0, int blocks) {
    for (int16_t y = 0; y < 14; ++y) {
        wftest::PlaceBlock(stage, static_cast<int16_t>(x0 + kYardLeftWall), y, 1);
        wftest::PlaceBlock(stage, static_cast<int16_t>(x0 + kYardRightWall), y, 1);
    }
    std::vector<bool> taken(static_cast<size_t>(kYardColumns * (14 - kYardTop)), false);
    const auto take = [&](int column, int row) {
        taken[static_cast<size_t>((row - kYardTop) * kYardColumns + column)] = true;
    };
    if (x0 == 0) {
        take(kLedgeX - kYardLeftWall - 1, kLedgeY);
        take(kLedgeX - kYardLeftWall - 1, kLedgeY - 1);
    }
    const auto place = [&](int column, int row) -> cCharaDef& {
        return PlaceBusyChara(stage, static_cast<int16_t>(x0 + kYardLeftWall + 1 + column),
                              static_cast<int16_t>(row));
    };
    for (int b = 0; b < blocks; ++b) {
        const int column = 1 + 2 * (b % kStacks), row = 13 - b / kStacks;
        take(column, row);
        cCharaDef& c = place(column, row);
        c.m_bBlockChara = 1;
        if (b < kStacks || b + kStacks >= blocks)
            c.m_vFlows.push_back(BackAndForth(static_cast<int16_t>(10 + b * 7 % 21),
                                              static_cast<uint16_t>(8 + b * 5 % 13), b % 2 == 0));
    }
    size_t free = 0;
    for (int k = blocks; k < kCharas; ++k) {
        while (taken[free]) ++free;
        cCharaDef& c = place(static_cast<int>(free) % kYardColumns,
                             kYardTop + static_cast<int>(free) / kYardColumns);
        ++free;
        c.m_nMoveType = 2;  // flies, meeting blocks and block characters
        c.m_vFlows.push_back(BackAndForth(static_cast<int16_t>(5 + k * 3 % 16),
                                          static_cast<uint16_t>(5 + k * 7 % 16), k % 2 == 0));
    }
}

// 40 x 30 blocks a screen over a solid floor, the first covered with passable blocks,
// each with its yard. The hero (invincible, so that no squeeze by the block characters
// that walk into it ends the play) stands on its ledge.
cStage StressStage(int screens, int blocks) {
    cStage stage = wftest::MakeStage(kScreenBlocks * screens, 30, kLedgeX, kLedgeY - 1);
    stage.m_vCharas[0].m_nImmunity = 1;
    wftest::PlaceBlock(stage, kLedgeX, kLedgeY, 1);
    for (int16_t y = 0; y < 14; ++y)
        for (int16_t x = 0; x < 20; ++x)
            if (x != kYardLeftWall && x != kYardRightWall && (x != kLedgeX || y != kLedgeY))
                wftest::PlaceBlock(stage, x, y, 0);
    for (int16_t x = 0; x < kScreenBlocks * screens; ++x) wftest::PlaceBlock(stage, x, 14, 1);
    // The block characters' area spans the stage: the yards off the view play on.
    const int32_t wide = kScreenBlocks * screens;
    stage.m_aParams[3].Set8(1, 1, 1, 1, wide, wide, 30, 30);
    for (int screen = 0; screen < screens; ++screen)
        PlaceYard(stage, static_cast<int16_t>(kScreenBlocks * screen), blocks);
    return stage;
}

void AddShots(StageRun& run, int screens = 1) {
    for (int i = 0; i < kShots * screens; ++i) {
        const int screen = i / kShots;
        cShotObj shot;
        shot.m_nMapValue = static_cast<uint32_t>(i % 2 == 0 ? 0 : 2);
        shot.m_nBodyWidth = shot.m_nBaseBodyWidth = 16;
        shot.m_nBodyHeight = shot.m_nBaseBodyHeight = 16;
        shot.m_dX = kScreenBlocks * 32 * screen + 320 + (i % 40) * 16;
        shot.m_dY = 320 + (i / 40) * 12;
        shot.m_dRight = shot.m_dX + 15;
        shot.m_dBottom = shot.m_dY + 15;
        shot.m_rcAttack = {shot.m_dX, shot.m_dY, shot.m_dRight, shot.m_dBottom};
        shot.m_Part.m_nF25 = 1;  // passes the map
        AddShot(run.shots, shot);
    }
}

// The back buffer of a 640 x 480 window and the sheets the frame draws from, each one
// opaque colour: every block cell, character and shot of a frame is a real copy, as with
// a project's pictures. Made after the harness has started its stage.
class DrawTarget {
  public:
    DrawTarget() {
        // The game plays without the trace file the harness keeps for the tests.
        TraceSetup(0, nullptr);
        vid::ResetHooks();
        vid::SetPacingEnabled(false);
        DDResetForTest();
        if (DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0) && MakeSheets())
            surface_ = &BackBuffer;
    }
    ~DrawTarget() {
        SetDrawSheets(DrawSheets{});
        for (DDSURFACEDATA& sheet : sheets_) DDReleaseSurface(&sheet);
        DDResetForTest();
        vid::ResetHooks();
    }
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;
    // Null when the device or a sheet could not be made.
    DDSURFACEDATA* Surface() const { return surface_; }

  private:
    bool MakeSheets() {
        const struct {
            int index, width, height;
            uint8_t colour;  // palette entry
        } made[] = {{kSheetBlock, 64, 480, 1},
                    {kSheetCharaFirst, 640, 480, 2},
                    {kSheetCharaFirst + 1, 640, 480, 2},
                    {kSheetShot, 64, 960, 3},
                    {kSheetShot + 1, 64, 960, 3}};
        g_DisplayPalette[1] = {128, 96, 64, 0};
        g_DisplayPalette[2] = {48, 96, 192, 0};
        g_DisplayPalette[3] = {240, 192, 32, 0};
        for (const auto& m : made) {
            DDSURFACEDATA& sheet = sheets_[m.index];
            if (!DDCreateSurface(&sheet, m.width, m.height, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0))
                return false;
            DDFillSurface(&sheet, m.colour);
        }
        DrawSheets draw;
        draw.table = sheets_;
        draw.tableSize = kBitmapTableSize;
        SetDrawSheets(draw);
        return true;
    }
    DDSURFACEDATA* surface_ = nullptr;
    DDSURFACEDATA sheets_[kBitmapTableSize];
};

// The stage starts and draws through the harness as the game starts and draws it; the
// thousand shots are the load laid on top, as no flow of this stage fires them.
struct Stress {
    Stress(int screens, int blocks)
        : screens(screens), harness(StressStage(screens, blocks), wftest::RunKind::kFree) {
        harness.surface = target.Surface();
        AddShots(harness.Run(), screens);
    }
    // Out of the timed region before each frame: shots that left keep their number up,
    // and the stage starts again once it has played its frames.
    void Prepare() {
        if (played == kPlayFrames) {
            harness.Start();
            played = 0;
        }
        ++played;
        if (harness.Run().shots.size() < static_cast<size_t>(kShots * screens / 2))
            AddShots(harness.Run(), screens);
    }
    int screens;
    int played = 0;
    wftest::StageHarness harness;
    DrawTarget target;
};

// The counters every benchmark here gives, of the scene after its last frame: the stage
// characters present, those that acted in the frame's last update step (runnable: the
// flag the play frame's walk takes a character by, m_bRunnable, which is set only on an
// active one), and the stage characters and shots the frame's drawing drew (none where
// the benchmark does not draw).
struct SceneCount {
    int64_t characters = 0, active = 0;
    explicit SceneCount(const StageRun& run) {
        for (const cStageChara& c : run.objects.charas) {
            if (c.m_bRemoved) continue;
            ++characters;
            active += c.m_bRunnable != 0;
        }
    }
};

void ReportScene(benchmark::State& state, const StageRun& run) {
    const SceneCount count(run);
    state.counters["characters"] = static_cast<double>(count.characters);
    state.counters["active"] = static_cast<double>(count.active);
    state.counters["drawn_characters"] = g_StageDraw.drawnCharas;
    state.counters["drawn_shots"] = g_StageDraw.drawnShots;
}

// What the frames played, frame by frame: the characters (the hero among them) and the
// shots at each frame's start, the characters that moved, the block characters that
// met, and whether the hero lived.
class Watch {
  public:
    // Before a frame: where every character stands, and how many shots fly.
    void Before(StageRun& run) {
        before_.clear();
        for (cChara* c : AllCharas(run)) before_.push_back({c->m_nId, c->m_dX, c->m_dY});
        charas_ += static_cast<int64_t>(before_.size());
        shots_ += static_cast<int64_t>(run.shots.size());
    }
    // After it: the error that stops the benchmark, or null while the play goes on.
    const char* After(StageRun& run, PlayFrameEnd end) {
        ++frames_;
        int64_t moved = 0;
        size_t i = 0;
        for (cChara* c : AllCharas(run)) {
            while (i < before_.size() && before_[i].id != c->m_nId) ++i;
            if (i == before_.size()) break;  // made in the frame, as are those after it
            moved += before_[i].x != c->m_dX || before_[i].y != c->m_dY;
        }
        moved_ += moved;
        contacts_ += BlockContacts(run);
        const cChara* hero = run.Hero();
        if (!hero || hero->m_bRemoved) {
            heroDied_ = true;
            return "the hero died";
        }
        if (end != PlayFrameEnd::kPlaying) return "the run ended";
        return moved == 0 ? "a frame passed in which nothing moved" : nullptr;
    }
    void Report(benchmark::State& state) const {
        const auto perFrame = [&](int64_t n) {
            return frames_ ? static_cast<double>(n) / static_cast<double>(frames_) : 0.0;
        };
        // Means over the frames.
        state.counters["moved"] = perFrame(moved_);
        state.counters["block_contacts"] = perFrame(contacts_);
        state.counters["hero_alive"] = frames_ > 0 && !heroDied_ ? 1 : 0;
        // Means over the frames, at each frame's start: the characters present, the hero
        // and the other players among them, and the shots.
        state.counters["charas_mean"] = perFrame(charas_);
        state.counters["shots_mean"] = perFrame(shots_);
    }

  private:
    struct Place {
        uint32_t id;
        double x, y;
    };
    // The hero, the other players and the stage characters present, in list order.
    static std::vector<cChara*> AllCharas(StageRun& run) {
        std::vector<cChara*> all;
        for (cChara* c : run.players)
            if (!c->m_bRemoved) all.push_back(c);
        for (cChara* c : run.stageCharas)
            if (!c->m_bRemoved) all.push_back(c);
        return all;
    }
    // Block characters riding block characters, and pairs of block characters side by
    // side: the facing edges within a dot of touching, overlapping in height.
    static int64_t BlockContacts(StageRun& run) {
        std::vector<const cStageChara*> solids;
        for (const cStageChara& c : run.objects.charas)
            if (c.m_Def.m_bBlockChara && c.m_bActive && !c.m_bRemoved) solids.push_back(&c);
        int64_t contacts = 0;
        for (const cStageChara* a : solids) {
            if (a->Rides())
                if (const cChara* ridden = FindCharaById(a->RiddenId()))
                    contacts += ridden->m_Def.m_bBlockChara != 0;
            for (const cStageChara* b : solids) {
                const bool beside = std::fabs(b->m_dX - (a->m_dRight + 1)) <= 1.0;
                const bool level = a->m_dY < b->m_dBottom && b->m_dY < a->m_dBottom;
                contacts += beside && level;
            }
        }
        return contacts;
    }
    std::vector<Place> before_;
    int64_t frames_ = 0, moved_ = 0, contacts_ = 0, charas_ = 0, shots_ = 0;
    bool heroDied_ = false;
};

// The share of a 32-bit surface's pixels that are not black.
double PaintedShare(DDSURFACEDATA& surface) {
    DDLOCKDESC desc;
    void* pixels = nullptr;
    if (!DDLock(&surface, &desc, &pixels, 32) || !pixels) return 0;
    size_t painted = 0;
    for (int32_t y = 0; y < desc.dwHeight; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                            static_cast<size_t>(y) * desc.lPitch);
        for (int32_t x = 0; x < desc.dwWidth; ++x) painted += (row[x] & 0xFFFFFF) != 0;
    }
    DDUnlock(&surface);
    return static_cast<double>(painted) / (static_cast<double>(desc.dwWidth) * desc.dwHeight);
}

void BM_StressUpdate(benchmark::State& state) {
    Stress s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Watch watch;
    for (auto _ : state) {
        state.PauseTiming();
        s.Prepare();
        watch.Before(s.harness.Run());
        state.ResumeTiming();
        PlayFrameEnd end{};
        benchmark::DoNotOptimize(RunUpdateSteps(s.harness.Run(), s.harness, end));
        state.PauseTiming();
        if (const char* error = watch.After(s.harness.Run(), end)) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
    watch.Report(state);
    ReportScene(state, s.harness.Run());
    // Seconds of one update per character and shot at the frames' start (printed with its
    // prefix: "250n" is 250 ns).
    state.counters["per_object"] = benchmark::Counter(
        state.counters["charas_mean"] + state.counters["shots_mean"],
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each frame drawn is a new frame of play, updated out of the timed region.
void BM_StressDraw(benchmark::State& state) {
    Stress s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Watch watch;
    if (!s.harness.surface) state.SkipWithError("no drawing surface");
    for (auto _ : state) {
        state.PauseTiming();
        s.Prepare();
        watch.Before(s.harness.Run());
        PlayFrameEnd end{};
        RunUpdateSteps(s.harness.Run(), s.harness, end);
        if (const char* error = watch.After(s.harness.Run(), end)) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
        s.harness.DrawStage(false);
    }
    watch.Report(state);
    ReportScene(state, s.harness.Run());
    // The stage drawings of the run, the one drawn with each frame's update included.
    state.counters["frames_drawn"] = s.harness.drawn;
    // What one frame covers of a cleared screen: the frame timed above draws for real.
    DDFillSurface(&BackBuffer, 0);
    s.harness.DrawStage(false);
    state.counters["painted_share"] = PaintedShare(BackBuffer);
}

// Screens side by side, and block characters among the 200 characters of each.
void StressArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"screens", "blocks"})->Args({1, 25})->Args({1, 100})->Args({5, 25});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_StressUpdate)->Apply(StressArgs);
BENCHMARK(BM_StressDraw)->Apply(StressArgs);

// ---- The long stage ----------------------------------------------------------------------

constexpr int16_t kLongColumns = 32767;
constexpr int16_t kLongRows = 15;
constexpr int16_t kLongFloor = kLongRows - 1;
// The hero's column; the view, at the stage's left end, shows the columns 0 to 19.
constexpr int16_t kLongHeroX = 2;
// The characters in the view: a row of them one a column from this column on.
constexpr int kLongInView = 8;
constexpr int16_t kLongInViewX = 6;
// The others stand from this column (well right of the view) to the stage's end, in
// rows of at most this many made by one placement, spread evenly.
constexpr int16_t kLongRestX = 24;
constexpr int kLongRowMost = 100;

// Each character walks half a second left and half a second right, a dot a frame, then
// waits 0.3 seconds.
std::vector<wftest::FlowSpec> LongFlows() {
    const auto walk = [](int32_t dir) {
        wftest::CmdSpec cmd = wftest::Cmd(kCmdStraightMove);
        cmd.useTime = 5;
        cmd.hasMove = true;
        cmd.move.values = {{"dir", dir}, {"speed", 10}};
        return cmd;
    };
    wftest::CmdSpec wait = wftest::Cmd(kCmdWait);
    wait.useTime = 3;
    return {wftest::Flow(0, {walk(2), walk(3), wait})};
}

// A placement of `count` characters (1 to 256) from dot x of the floor's row, `step`
// dots apart.
void PlaceLongRow(wftest::StageSpec& spec, int32_t x, int count, int step) {
    wftest::DefSpec& c =
        wftest::StoredChara(spec, static_cast<int16_t>(x / 32), kLongFloor - 1, 10);
    c.values["copies"] = static_cast<uint32_t>(count - 1);
    c.values["rowXBase"] = static_cast<uint32_t>(x % 32);
    c.values["rowXStep"] = static_cast<uint32_t>(step);
    c.flows = LongFlows();
}

// The stage of `charas` characters (kLongInView or more), loaded by the game's own
// stage loader. The hero is invincible, so that a character that walks into it does not
// end the play.
const cStage& LongStage(int charas) {
    static std::map<int, cStage> made;
    if (const auto it = made.find(charas); it != made.end()) return it->second;
    wftest::StageSpec spec =
        wftest::StoredStage(kLongColumns, kLongRows, kLongHeroX, kLongFloor - 1);
    wftest::StoredHero(spec).values["immunity"] = 1;
    PlaceLongRow(spec, kLongInViewX * 32, kLongInView, 32);
    const int rest = charas - kLongInView;
    const int64_t span = int64_t{kLongColumns - 1 - kLongRestX} * 32;
    const int step =
        rest > 0 ? static_cast<int>(std::clamp<int64_t>(span / rest, 1, INT16_MAX)) : 32;
    for (int placed = 0; placed < rest; placed += kLongRowMost)
        PlaceLongRow(spec, kLongRestX * 32 + placed * step, std::min(kLongRowMost, rest - placed),
                     step);
    return made.emplace(charas, wftest::LoadStoredStage(spec)).first->second;
}

// The whole frame, as the stage-play scene plays it: the input (no key held), the
// update steps and the drawing, with the hero standing. Out of the timed region, each
// frame's check: the hero lives, the run goes on, every character placed is there and
// those that act are the ones in the view; after the last frame, that they walked.
void BM_LongStage(benchmark::State& state) {
    const int charas = static_cast<int>(state.range(0));
    wftest::StageHarness harness(LongStage(charas), wftest::RunKind::kFree);
    DrawTarget target;
    harness.surface = target.Surface();
    if (!harness.surface) state.SkipWithError("no drawing surface");
    StageRun& run = harness.Run();
    cKeyState keys;
    // The characters that acted in the last frame and where they stood before this one.
    std::vector<std::pair<const cStageChara*, double>> acting;
    int64_t walked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        acting.clear();
        for (const cStageChara& c : run.objects.charas)
            if (c.m_bRunnable) acting.emplace_back(&c, c.m_dX);
        state.ResumeTiming();
        const PlayFrameEnd end = PlayFrame(run, harness, keys);
        state.PauseTiming();
        for (const auto& [c, x] : acting) walked += c->m_dX != x;
        const SceneCount count(run);
        const cChara* hero = run.Hero();
        const char* error = !hero || hero->m_bRemoved       ? "the hero died"
                            : end != PlayFrameEnd::kPlaying ? "the run ended"
                            : count.characters != charas    ? "not the characters placed"
                            : count.active != kLongInView   ? "the characters in view did not act"
                                                            : nullptr;
        if (error) {
            state.SkipWithError(error);
            break;
        }
        state.ResumeTiming();
    }
    ReportScene(state, run);
    if (!state.error_occurred() && walked == 0)
        state.SkipWithError("the characters in view did not walk");
}
BENCHMARK(BM_LongStage)
    ->ArgName("characters")
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(100000)
    ->MinTime(1.0)  // a few frames of the largest
    ->Unit(benchmark::kMillisecond);

// ---- The wake after a long rest ------------------------------------------------------------

// Where the resting characters stand: one screen's width from this column on, far right
// of the view at the stage's left end.
constexpr int16_t kWakeAtX = 300;
constexpr int kWakeRowMost = 100;
// How the rested characters are reached.
enum WakeBy { kWakeByListWalk = 0, kWakeByCameraWarp = 1 };

// A stage of `charas` characters in list 2 that rest from the start, each walking as the
// long stage's do, and after `tenths` tenths of a second one frame that reaches them all:
// a character beside the hero searches list 2 for its nearest member, or the hero warps
// among them and the view with it.
const cStage& WakeStage(int charas, WakeBy by, uint16_t tenths) {
    static std::map<std::tuple<int, int, int>, cStage> made;
    const auto key = std::make_tuple(charas, static_cast<int>(by), static_cast<int>(tenths));
    if (const auto it = made.find(key); it != made.end()) return it->second;
    wftest::StageSpec spec =
        wftest::StoredStage(kWakeAtX + 40, kLongRows, kLongHeroX, kLongFloor - 1);
    wftest::DefSpec& hero = wftest::StoredHero(spec);
    hero.values["immunity"] = 1;
    wftest::CmdSpec wait = wftest::Cmd(kCmdWait);
    wait.useTime = tenths;
    wftest::CmdSpec idle = wftest::Cmd(kCmdWait);
    idle.useTime = 60000;
    if (by == kWakeByCameraWarp) {
        wftest::CmdSpec warp = wftest::Cmd(kCmdWarp);
        warp.hasMove = true;
        warp.move.values = {{"kind", 5},
                            {"coordKind", 1},
                            {"offsetXBl", kWakeAtX + 9},
                            {"offsetYBl", kLongFloor - 1}};
        hero.flows = {wftest::Flow(0, {wait, warp, idle})};
    } else {
        wftest::DefSpec& caller = wftest::StoredChara(spec, kLongInViewX, kLongFloor - 1, 10);
        caller.flows = {wftest::Flow(0, {wait, wftest::Cmd(kCmdSetTarget, {0, 2, 2, 0, 0}), idle})};
    }
    for (int placed = 0; placed < charas; placed += kWakeRowMost) {
        const int count = std::min(kWakeRowMost, charas - placed);
        wftest::DefSpec& c = wftest::StoredChara(spec, kWakeAtX, kLongFloor - 1, 10);
        c.values["copies"] = static_cast<uint32_t>(count - 1);
        c.values["rowXBase"] = static_cast<uint32_t>(placed / kWakeRowMost * 6);
        c.values["rowXStep"] = 6;
        c.values["mapValue"] = 2;
        c.flows = LongFlows();
    }
    return made.emplace(key, wftest::LoadStoredStage(spec)).first->second;
}

// Seconds on the monotonic clock.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Plays the stage frame by frame, each frame timed, until the frame in which at least half
// the resting characters woke or `most` frames; that frame's seconds (0 when none was),
// the median of the `ordinary` frames before it, and the characters it woke.
struct WakePlayed {
    double wake = 0.0, ordinary = 0.0;
    size_t woken = 0;
};
WakePlayed PlayToWake(wftest::StageHarness& harness, int charas, int most, int ordinary) {
    StageRun& run = harness.Run();
    cKeyState keys;
    std::vector<double> times;
    WakePlayed played;
    for (int f = 0; f < most; ++f) {
        const size_t before = RestingCount(run);
        const double start = Now();
        PlayFrame(run, harness, keys);
        const double seconds = Now() - start;
        const size_t after = RestingCount(run);
        if (before >= after + static_cast<size_t>(charas / 2)) {
            played.wake = seconds;
            played.woken = before - after;
            break;
        }
        times.push_back(seconds);
    }
    const size_t keep = std::min(times.size(), static_cast<size_t>(ordinary));
    played.ordinary = Median({times.end() - static_cast<std::ptrdiff_t>(keep), times.end()});
    return played;
}

// The same stage with no character resting, reached after a second: the frame of the reach
// (the search, or the hero's warp, seen in what it changed) and the median of the half
// second of frames after it.
struct AwakePlayed {
    double reach = 0.0, ordinary = 0.0;
};
AwakePlayed AwakeFrames(int charas, WakeBy by) {
    SetRestingForTest(false);
    wftest::StageHarness harness(WakeStage(charas, by, 10), wftest::RunKind::kFree);
    DrawTarget target;
    harness.surface = target.Surface();
    StageRun& run = harness.Run();
    cKeyState keys;
    const auto reached = [&] {
        if (by == kWakeByCameraWarp) return run.Hero()->m_dX > kWakeAtX * 32.0;
        return run.objects.charas.front().m_vTargets[0] != run.Hero();
    };
    AwakePlayed played;
    std::vector<double> times;
    for (int f = 0; f < 200 && times.size() < 30; ++f) {
        const bool before = reached();
        const double start = Now();
        PlayFrame(run, harness, keys);
        const double seconds = Now() - start;
        if (!before && reached()) played.reach = seconds;
        if (played.reach > 0.0 && before) times.push_back(seconds);
    }
    played.ordinary = Median(times);
    SetRestingForTest(true);
    return played;
}

// Each iteration sets the stage up, plays the 20,004 frames of the rest untimed and times
// the frame that wakes the characters.
void BM_LongRestWake(benchmark::State& state) {
    const int charas = static_cast<int>(state.range(0));
    const auto by = static_cast<WakeBy>(state.range(1));
    constexpr uint16_t kRestTenths = 3334;  // 20,004 frames
    const AwakePlayed awake = AwakeFrames(charas, by);
    std::vector<double> ordinary;
    double woken = 0;
    for (auto _ : state) {
        wftest::StageHarness harness(WakeStage(charas, by, kRestTenths), wftest::RunKind::kFree);
        DrawTarget target;
        harness.surface = target.Surface();
        const WakePlayed played = PlayToWake(harness, charas, kRestTenths * 6 + 120, 200);
        if (played.wake == 0.0) {
            state.SkipWithError("no frame woke the resting characters");
            break;
        }
        state.SetIterationTime(played.wake);
        ordinary.push_back(played.ordinary);
        woken = static_cast<double>(played.woken);
    }
    state.counters["woken"] = woken;
    state.counters["ordinary_frame_ms"] = Median(ordinary) * 1e3;
    state.counters["awake_frame_ms"] = awake.ordinary * 1e3;
    state.counters["awake_reach_frame_ms"] = awake.reach * 1e3;
}
BENCHMARK(BM_LongRestWake)
    ->ArgNames({"characters", "by"})
    ->Args({100, kWakeByListWalk})
    ->Args({1000, kWakeByListWalk})
    ->Args({100, kWakeByCameraWarp})
    ->Args({1000, kWakeByCameraWarp})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
