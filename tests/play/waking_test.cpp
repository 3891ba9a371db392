// Resting characters change nothing the game sees: stored stages played frame by frame with
// resting on and off leave every character in the same state after every frame, and draw
// the same picture in every frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/cmd_types.h"
#include "data/database.h"
#include "data/surface_tables.h"
#include "media/draw/dd_device.h"
#include "media/draw/dd_surface.h"
#include "objects/chara_draw.h"
#include "objects/stage_chara.h"
#include "platform/video/device.h"
#include "play/resting.h"
#include "play/stage_run.h"
#include "support/stage_harness.h"

namespace {

using wftest::CmdSpec;
using wftest::DefSpec;
using wftest::PadInput;
using wftest::StageHarness;
using wftest::StageSpec;

constexpr int16_t kRestGround = 13;

CmdSpec RestTimed(int8_t type, uint16_t tenths, std::vector<int32_t> params = {}) {
    CmdSpec cmd = wftest::Cmd(type, std::move(params));
    cmd.useTime = tenths;
    return cmd;
}

CmdSpec RestWalk(int32_t dir, uint16_t tenths) {
    CmdSpec cmd = RestTimed(kCmdStraightMove, tenths);
    cmd.hasMove = true;
    cmd.move.values = {{"dir", dir}, {"speed", 20}};
    return cmd;
}

// Back and forth on the spot, then a pause: in view it acts, out of view it rests.
DefSpec& RestPacer(StageSpec& s, int16_t x, uint32_t hp) {
    DefSpec& c = wftest::StoredChara(s, x, kRestGround, hp);
    c.flows = {wftest::Flow(0, {RestWalk(2, 5), RestWalk(3, 5), RestTimed(kCmdWait, 3)})};
    return c;
}

// A shot to the right that flies far beyond the view.
CmdSpec RestFarShot(int32_t power = 500) {
    CmdSpec cmd = RestTimed(kCmdShot, 10);
    cmd.hasShot = true;
    cmd.shot.values = {{"count", 1},  {"size", 1},   {"graphic", 3},  {"dir", 3},
                       {"speed", 60}, {"life", 120}, {"power", power}};
    return cmd;
}

// Display effect 1: a zoom growing the graphic by up to 480 dots and back, over and over,
// so that it covers the screen from 240 dots beyond it.
class RestEffects {
  public:
    RestEffects() : kept_(g_Database) {
        cCharaEffect zoom;
        zoom.m_nKind = 11;
        zoom.m_anParam[0] = 10;
        zoom.m_anParam[2] = 480;
        g_Database.m_vCharaEffect = {cCharaEffect(), zoom};
        Derive();
    }
    ~RestEffects() {
        g_Database = kept_;
        Derive();
    }
    RestEffects(const RestEffects&) = delete;
    RestEffects& operator=(const RestEffects&) = delete;

  private:
    static void Derive() {
        g_Database.BuildReversedLists();
        g_Database.SizeCharaEffectStates(g_CharaEffectInst, g_CharaEffectInstRev);
    }
    cDatabase kept_;
};

// The harness drawing into a 640 x 480 back buffer of 32 bits, from character sheets and a
// gauge picture in which every pixel names its sheet and place: a picture shows which cell
// is drawn where.
class RestScreen {
  public:
    explicit RestScreen(StageHarness& h) : h_(h) {
        platform::video::ResetHooks();
        platform::video::SetPacingEnabled(false);
        DDResetForTest();
        const bool made = DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0) &&
                          Sheet(table_[kSheetCharaFirst], 640, 480, 1) &&
                          Sheet(table_[kSheetCharaFirst + 1], 640, 480, 2) &&
                          Sheet(gauges_, 128, 208, 3);
        EXPECT_TRUE(made);
        DrawSheets sheets;
        sheets.table = table_;
        sheets.tableSize = kBitmapTableSize;
        sheets.gaugeStrip = &gauges_;
        SetDrawSheets(sheets);
        if (made) h_.surface = &BackBuffer;
    }
    ~RestScreen() {
        h_.surface = nullptr;
        SetDrawSheets(DrawSheets{});
        for (DDSURFACEDATA& sd : table_) DDReleaseSurface(&sd);
        DDReleaseSurface(&gauges_);
        DDResetForTest();
        platform::video::ResetHooks();
    }
    RestScreen(const RestScreen&) = delete;
    RestScreen& operator=(const RestScreen&) = delete;

    size_t Picture() const {
        const platform::video::Image& im = DDDeviceSurface(&BackBuffer)->image;
        return std::hash<std::string_view>{}(
            {reinterpret_cast<const char*>(im.Data()), im.SizeBytes()});
    }

  private:
    static bool Sheet(DDSURFACEDATA& sd, int w, int h, uint32_t mark) {
        if (!DDCreateSurface(&sd, w, h, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) return false;
        platform::video::Image& im = DDDeviceSurface(&sd)->image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                im.Set(x, y,
                       mark << 19 | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x));
        return true;
    }
    StageHarness& h_;
    DDSURFACEDATA table_[kBitmapTableSize] = {};
    DDSURFACEDATA gauges_ = {};
};

// Everything of a character that the game may see, draw state included.
struct RestState {
    uint32_t id = 0;
    double x = 0, y = 0, vx = 0, vy = 0, saved = 0, prevLeft = 0;
    uint32_t active = 0, inView = 0, runnable = 0, removed = 0, appeared = 0;
    int32_t hp = 0, life = 0, cooldown = 0, crushGrace = 0;
    size_t ignored = 0, targets = 0;
    uint32_t contacts = 0;
    // What only the drawing changes.
    int32_t anime = 0, animeTick = 0, icon = 0, hpGauge = 0, spGauge = 0, vanish = 0;
    int32_t screenLeft = 0, screenTop = 0, effect = 0;
    size_t animeRuns = 0;
    bool resting = false;

    auto Logic() const {
        return std::tie(id, x, y, vx, vy, saved, prevLeft, active, inView, runnable, removed,
                        appeared, hp, life, cooldown, crushGrace, ignored, targets, contacts);
    }
    auto Drawing() const {
        return std::tie(anime, animeTick, icon, hpGauge, spGauge, vanish, screenLeft, screenTop,
                        effect, animeRuns);
    }
};

RestState RestStateOf(const cStageChara& c) {
    RestState s;
    s.id = c.m_nId, s.x = c.m_dX, s.y = c.m_dY, s.vx = c.m_dVX, s.vy = c.m_dVY;
    s.saved = c.m_adSaved[0], s.prevLeft = c.m_rcPrevStep.left;
    s.active = c.m_bActive, s.inView = c.m_bInView, s.runnable = c.m_bRunnable;
    s.removed = c.m_bRemoved, s.appeared = c.m_bAppeared;
    s.hp = c.m_nHP, s.life = c.m_nLife, s.cooldown = c.m_nHitCooldown;
    s.crushGrace = c.m_nCrushGrace, s.ignored = c.m_lIgnored.size();
    for (const cChara* t : c.m_vTargets) s.targets = s.targets * 3 + (t ? 1 : 0);
    for (uint32_t contact : c.m_abContact) s.contacts = s.contacts * 2 + contact;
    s.anime = c.m_Anime.Value(), s.animeTick = c.m_Anime.TickCount();
    s.icon = c.m_nIconCounter, s.hpGauge = c.m_HPGauge.timer, s.spGauge = c.m_SPGauge.timer;
    s.vanish = c.m_nVanishCounter, s.effect = c.m_Effect.m_nEffect;
    s.screenLeft = c.m_rcGraphic.left, s.screenTop = c.m_rcGraphic.top;
    s.animeRuns = c.m_lAnimeRuns.size();
    s.resting = c.Rest().Resting();
    return s;
}

struct RestPlayed {
    std::vector<std::vector<RestState>> frames;
    std::vector<size_t> pictures;  // of the back buffer, frame by frame
    std::vector<uint64_t> hashes;
    std::vector<int> sounds;
    // After the last frame, every character woken: the full states and the group lists.
    std::vector<RestState> last;
    std::vector<std::vector<uint32_t>> groups;
    size_t restedMost = 0, wakes = 0;
};

RestPlayed RestPlay(const StageSpec& spec, bool resting, int frames,
                    const std::function<PadInput(uint32_t)>& input) {
    SetRestingForTest(resting);
    RestPlayed p;
    {
        StageHarness h(wftest::LoadStoredStage(spec), wftest::RunKind::kFree);
        RestScreen screen(h);
        h.input = input;
        for (int f = 0; f < frames; ++f) {
            h.Frame();
            p.pictures.push_back(screen.Picture());
            std::vector<RestState> states;
            for (const cStageChara& c : h.Run().objects.charas) states.push_back(RestStateOf(c));
            p.restedMost = std::max(p.restedMost, RestingCount(h.Run()));
            p.frames.push_back(std::move(states));
        }
        for (size_t f = 1; f < p.frames.size(); ++f)
            for (const RestState& s : p.frames[f])
                for (const RestState& before : p.frames[f - 1])
                    if (before.id == s.id && before.resting && !s.resting) ++p.wakes;
        WakeAll(h.Run());
        for (const cStageChara& c : h.Run().objects.charas) p.last.push_back(RestStateOf(c));
        for (const CharaList& g : h.Run().charaGroups) {
            p.groups.emplace_back();
            for (const cChara* c : g) p.groups.back().push_back(c ? c->m_nId : 0);
        }
        p.hashes = h.Hashes();
        p.sounds = h.Sounds();
    }
    SetRestingForTest(true);
    return p;
}

struct RestCase {
    const char* name;
    int32_t scroll;  // the view's automatic scroll, tenths of a dot a frame
    std::function<void(StageSpec&)> build;
    std::function<PadInput(uint32_t)> input;
};

TEST(Resting, StagesPlayAlikeWithCharactersRestingOrNot) {
    const PadInput right{2, 0}, left{1, 0};
    const std::vector<RestCase> cases = {
        {"a view scrolling past pacers and a group woken by one in view", 60,
         [](StageSpec& s) {
             for (int16_t x = 10; x < 110; x += 5) RestPacer(s, x, 5);
             for (int16_t x : {12, 60, 100}) {
                 DefSpec& member = RestPacer(s, x, 5);
                 member.values["groupMember"] = 1;
                 member.values["group"] = 2;
             }
         },
         [=](uint32_t f) { return f < 250   ? right
                                  : f < 400 ? left
                                            : PadInput{}; }},
        {"shots flying off the view defeat resting characters; a solid and its rider beyond", 30,
         [](StageSpec& s) {
             s.values["m_bHitInViewOnly"] = 0;  // shots hit out of view too
             DefSpec& gunner = wftest::StoredChara(s, 6, kRestGround, 50);
             gunner.values["side"] = 0;  // the hero's: its shots hit the others
             gunner.values["facing"] = 1;
             gunner.values["mapValue"] = 0;    // its shots meet the group of the others
             gunner.values["appearCond"] = 1;  // runs on once it ran, in view or not
             gunner.flows = {wftest::Flow(0, {RestFarShot(), RestTimed(kCmdWait, 7)})};
             for (int16_t x = 30; x < 90; x += 4) wftest::StoredChara(s, x, kRestGround, 1);
             DefSpec& solid = RestPacer(s, 95, 50);
             solid.values["blockChara"] = 1;
             RestPacer(s, 95, 50).y = kRestGround - 1;
         },
         [=](uint32_t f) { return f > 300 ? right : PadInput{}; }},
        {"searches, warps and vanishes reach resting characters", 40,
         [](StageSpec& s) {
             for (int16_t x = 30; x < 120; x += 6) RestPacer(s, x, 5);
             DefSpec& searcher = wftest::StoredChara(s, 7, kRestGround, 50);
             searcher.values["appearCond"] = 1;
             CmdSpec warp = RestTimed(kCmdWarp, 0);
             warp.hasMove = true;
             warp.move.values = {{"kind", 2}, {"dir", 2}, {"distance", 3}};
             searcher.flows = {wftest::Flow(
                 0, {RestTimed(kCmdWait, 20), RestTimed(kCmdSetTarget, 0, {0, 2, 0, 1, 0}), warp,
                     RestTimed(kCmdWait, 20), RestTimed(kCmdVanish, 0, {0, 1, 200}),
                     RestTimed(kCmdWait, 30)})};
         },
         [=](uint32_t f) { return f % 200 < 100 ? right : left; }},
        {"a slow view meets a zoom drawn far beyond its graphic and gauges of characters hit", 10,
         [](StageSpec& s) {
             s.values["m_bHitInViewOnly"] = 0;
             DefSpec& gunner = wftest::StoredChara(s, 6, kRestGround, 50);
             gunner.values["side"] = 0;
             gunner.values["facing"] = 1;
             gunner.values["mapValue"] = 0;
             gunner.values["appearCond"] = 1;
             gunner.flows = {wftest::Flow(0, {RestFarShot(1), RestTimed(kCmdWait, 9999)})};
             // Hit out of view, it comes to rest with its gauge showing; the gauge comes
             // into view before its graphic does.
             wftest::StoredChara(s, 27, kRestGround, 50);
             DefSpec& zoom = wftest::StoredChara(s, 34, kRestGround - 4, 5);
             zoom.values["moveType"] = 1;  // floating above the shots' way
             zoom.values["initEffect"] = 1;
             zoom.values["initEffectA"] = 2;  // there and back
             zoom.values["initEffectB"] = 1;  // again and again
         },
         [](uint32_t) { return PadInput{}; }},
    };
    const RestEffects effects;
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageSpec spec = wftest::StoredStage(130, 15, 2, kRestGround - 1);
        spec.values["m_bScrollAutoX"] = 1;
        spec.values["m_nScrollSpeedX"] = c.scroll;
        c.build(spec);
        const RestPlayed off = RestPlay(spec, false, 500, c.input);
        const RestPlayed on = RestPlay(spec, true, 500, c.input);
        ASSERT_EQ(off.frames.size(), on.frames.size());
        for (size_t f = 0; f < on.frames.size(); ++f) {
            ASSERT_EQ(off.frames[f].size(), on.frames[f].size()) << "frame " << f;
            for (size_t i = 0; i < on.frames[f].size(); ++i) {
                const RestState& a = off.frames[f][i];
                const RestState& b = on.frames[f][i];
                ASSERT_TRUE(a.Logic() == b.Logic()) << "frame " << f << ", character " << b.id;
                // A resting character's drawing state catches up when it wakes.
                if (!b.resting) {
                    ASSERT_TRUE(a.Drawing() == b.Drawing())
                        << "frame " << f << ", character " << b.id;
                }
            }
        }
        for (size_t f = 0; f < on.pictures.size(); ++f)
            ASSERT_EQ(off.pictures[f], on.pictures[f]) << "picture of frame " << f;
        EXPECT_EQ(off.hashes, on.hashes);
        EXPECT_EQ(off.sounds, on.sounds);
        ASSERT_EQ(off.last.size(), on.last.size());
        for (size_t i = 0; i < on.last.size(); ++i) {
            EXPECT_TRUE(off.last[i].Logic() == on.last[i].Logic()) << on.last[i].id;
            EXPECT_TRUE(off.last[i].Drawing() == on.last[i].Drawing()) << on.last[i].id;
        }
        EXPECT_EQ(off.groups, on.groups);
        // The stage did rest and wake characters.
        EXPECT_EQ(off.restedMost, 0u);
        EXPECT_GT(on.restedMost, 0u);
        EXPECT_GT(on.wakes, 0u);
    }
}

}  // namespace
