// Resting characters change nothing the game sees: stored stages played frame by frame with
// resting on and off leave every character in the same state after every frame, and draw
// the same picture in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/cmd_types.h"
#include "data/flow_record.h"
#include "data/database.h"
#include "data/surface_tables.h"
#include "media/draw/dd_device.h"
#include "media/draw/dd_surface.h"
#include "objects/chara_draw.h"
#include "objects/stage_chara.h"
#include "platform/video/device.h"
#include "play/resting.h"
#include "play/stage_run.h"
#include "objects/chara_fields.h"
#include "support/resting_check.h"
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
// so that it covers the screen from 240 dots beyond it. Anime set 0: each posture plays
// cells of 1 to 4 tenths of a second (the walk's last two hold), so that an animation's
// place shows how many frames it played.
class RestEffects {
  public:
    RestEffects() : kept_(g_Database) {
        cCharaEffect zoom;
        zoom.m_nKind = 11;
        zoom.m_anParam[0] = 10;
        zoom.m_anParam[2] = 480;
        g_Database.m_vCharaEffect = {cCharaEffect(), zoom};
        cAnimeSet& set = g_Database.m_vAnimeSet.at(0);
        for (size_t slot = 0; slot < set.m_vSlot.size(); ++slot) {
            std::vector<cAnimeFrame>& frames = set.m_vSlot[slot].m_vFrame;
            frames.assign(slot + 2, cAnimeFrame());
            for (size_t f = 0; f < frames.size(); ++f) {
                frames[f].m_nCell = static_cast<uint32_t>(f + 1);
                frames[f].m_nTime = static_cast<uint32_t>(f + 1);
                frames[f].m_bHold = slot == 1 && f + 2 >= frames.size();
            }
        }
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

// A quick hash of bytes, going on from `h`: four lanes of eight bytes, so that a whole
// picture hashes in a fraction of a millisecond.
uint64_t RestHash(uint64_t h, const void* data, size_t size) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t lane[4] = {h, h + 1, h + 2, h + 3};
    for (; size >= 32; p += 32, size -= 32)
        for (int i = 0; i < 4; ++i) {
            uint64_t w;
            std::memcpy(&w, p + 8 * i, 8);
            lane[i] = (lane[i] ^ w) * kPrime;
        }
    h = lane[0] ^ (lane[1] >> 1) ^ (lane[2] >> 2) ^ (lane[3] >> 3);
    for (; size > 0; ++p, --size) h = (h ^ *p) * kPrime;
    return h;
}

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

    uint64_t Picture() const {
        const platform::video::Image& im = DDDeviceSurface(&BackBuffer)->image;
        return RestHash(0, im.Data(), im.SizeBytes());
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

// A character in one frame: what the game sees of it (every field, VisitCharaFields), in
// two hashes: the fields the update step changes, and those only the drawing changes.
struct RestSeen {
    uint32_t id = 0;
    bool resting = false;
    uint64_t play = 0, drawing = 0;
};

class RestFieldHash final : public CharaFieldSink {
  public:
    void Field(const char*, const FieldValue& v, FieldUse use) override {
        uint64_t& h = use == FieldUse::kPlay ? seen.play : seen.drawing;
        h = RestHash(h * 31 + v.size, v.bytes, v.size);
    }
    RestSeen seen;
};

RestSeen RestSeenOf(const cStageChara& c) {
    RestFieldHash hash;
    hash.seen.id = c.m_nId;
    hash.seen.resting = c.Rest().Resting();
    VisitCharaFields(c, hash);
    return hash.seen;
}

// What resting does in a row's stage with resting on: characters rest, and where the view
// moves some wake; they rest and none wakes; none rests (the row keeps a test of coming to
// rest, which would let them).
enum class RestsIn { kRestsAndWakes, kRests, kNone };

struct RestCase {
    const char* name;
    int32_t scroll;  // the view's automatic scroll, tenths of a dot a frame (0: none)
    std::function<void(StageSpec&)> build;
    std::function<PadInput(uint32_t)> input = [](uint32_t) { return PadInput{}; };
    int frames = 500;
    int16_t width = 130;  // blocks
    RestsIn rests = RestsIn::kRestsAndWakes;
    int pausedEvery = 0;  // a frame drawn paused after every so many frames (0: none)
};

StageSpec RestStage(const RestCase& c) {
    StageSpec spec = wftest::StoredStage(c.width, 15, 2, kRestGround - 1);
    spec.values["m_bScrollAutoX"] = c.scroll != 0;
    spec.values["m_nScrollSpeedX"] = c.scroll;
    c.build(spec);
    return spec;
}

// The case's stage played with resting on or off, drawn into the screen, `seen` told after
// every frame and `end` after the last.
void RestPlayFrames(const RestCase& c, const StageSpec& spec, bool resting, int frames,
                    const std::function<void(int, StageHarness&, const RestScreen&)>& seen,
                    const std::function<void(StageHarness&)>& end = {}) {
    SetRestingForTest(resting);
    {
        StageHarness h(wftest::LoadStoredStage(spec), wftest::RunKind::kFree);
        RestScreen screen(h);
        h.input = c.input;
        for (int f = 0; f < frames; ++f) {
            h.Frame();
            if (c.pausedEvery != 0 && f % c.pausedEvery == 0) h.DrawStage(true);
            seen(f, h, screen);
        }
        if (end) end(h);
    }
    SetRestingForTest(true);
}

const cStageChara& RestNth(StageHarness& h, size_t i) {
    return *std::next(h.Run().objects.charas.begin(), static_cast<std::ptrdiff_t>(i));
}

// Which field of character i differs at frame f, with resting off and on.
std::string RestFieldDifference(const RestCase& c, const StageSpec& spec, int frame, size_t i,
                                FieldUse use) {
    std::string off, change;
    RestPlayFrames(c, spec, false, frame + 1, [&](int f, StageHarness& h, const RestScreen&) {
        if (f == frame) off = wftest::CharaFieldBytes(RestNth(h, i), use);
    });
    RestPlayFrames(c, spec, true, frame + 1, [&](int f, StageHarness& h, const RestScreen&) {
        if (f == frame) change = wftest::FirstFieldChange(off, RestNth(h, i), use);
    });
    return change;
}

struct RestPlayed {
    std::vector<std::vector<RestSeen>> frames;
    std::vector<uint64_t> pictures;  // of the back buffer, frame by frame
    std::vector<uint64_t> hashes;
    std::vector<int> sounds;
    // After the last frame, every character woken: the full states and the group lists.
    std::vector<RestSeen> last;
    std::vector<std::vector<uint32_t>> groups;
    size_t restedMost = 0, wakes = 0;
};

RestPlayed RestPlay(const RestCase& c, const StageSpec& spec, bool resting) {
    RestPlayed p;
    RestPlayFrames(
        c, spec, resting, c.frames,
        [&](int, StageHarness& h, const RestScreen& screen) {
            p.pictures.push_back(screen.Picture());
            std::vector<RestSeen> seen;
            for (const cStageChara& chara : h.Run().objects.charas)
                seen.push_back(RestSeenOf(chara));
            p.restedMost = std::max(p.restedMost, RestingCount(h.Run()));
            if (!p.frames.empty())
                for (const RestSeen& s : seen)
                    for (const RestSeen& before : p.frames.back())
                        if (before.id == s.id && before.resting && !s.resting) ++p.wakes;
            p.frames.push_back(std::move(seen));
        },
        [&](StageHarness& h) {
            WakeAll(h.Run());
            for (const cStageChara& chara : h.Run().objects.charas)
                p.last.push_back(RestSeenOf(chara));
            for (const CharaList& g : h.Run().charaGroups) {
                p.groups.emplace_back();
                for (const cChara* chara : g) p.groups.back().push_back(chara ? chara->m_nId : 0);
            }
            p.hashes = h.Hashes();
            p.sounds = h.Sounds();
        });
    return p;
}

// Resting on and off give the same characters, fields and picture in every frame (the
// drawing's fields of a resting character catch up when it wakes), the same sounds, run
// and group lists; and the stage rests characters (and wakes some where the view moves).
void ExpectPlaysAlike(const RestCase& c) {
    SCOPED_TRACE(c.name);
    const StageSpec spec = RestStage(c);
    const RestPlayed off = RestPlay(c, spec, false);
    const RestPlayed on = RestPlay(c, spec, true);
    ASSERT_EQ(off.frames.size(), on.frames.size());
    const auto ids = [](const std::vector<RestSeen>& seen) {
        std::string list;
        for (const RestSeen& one : seen) list += " " + std::to_string(one.id);
        return list;
    };
    // The first frame in which anything differs, with what differs in it.
    for (size_t f = 0; f < on.frames.size(); ++f) {
        std::string differs;
        if (ids(off.frames[f]) != ids(on.frames[f])) {
            differs += "\n  characters with resting off:" + ids(off.frames[f]) +
                       "\n  characters with resting on: " + ids(on.frames[f]);
        } else {
            for (size_t i = 0, named = 0; i < on.frames[f].size() && named < 3; ++i) {
                const RestSeen& a = off.frames[f][i];
                const RestSeen& b = on.frames[f][i];
                // A resting character's drawing fields catch up when it wakes.
                if (a.play == b.play && (b.resting || a.drawing == b.drawing)) continue;
                const FieldUse use = a.play != b.play ? FieldUse::kPlay : FieldUse::kDrawing;
                differs += "\n  character " + std::to_string(b.id) +
                           (b.resting ? " (resting): " : ": ") +
                           RestFieldDifference(c, spec, static_cast<int>(f), i, use);
                ++named;
            }
        }
        if (off.pictures[f] != on.pictures[f]) differs += "\n  the picture";
        if (!differs.empty()) {
            ADD_FAILURE() << "frame " << f << ", resting off -> on:" << differs;
            break;
        }
    }
    const auto mismatch =
        std::mismatch(off.hashes.begin(), off.hashes.end(), on.hashes.begin(), on.hashes.end());
    EXPECT_TRUE(mismatch.first == off.hashes.end() && mismatch.second == on.hashes.end())
        << "the run's state first differs at frame " << mismatch.first - off.hashes.begin();
    EXPECT_EQ(off.sounds, on.sounds);
    ASSERT_EQ(ids(off.last), ids(on.last));
    for (size_t i = 0; i < on.last.size(); ++i) {
        const RestSeen& a = off.last[i];
        const RestSeen& b = on.last[i];
        if (a.play == b.play && a.drawing == b.drawing) continue;
        ADD_FAILURE() << "after the last frame, every character woken: character " << b.id;
        break;
    }
    EXPECT_EQ(off.groups, on.groups);
    EXPECT_EQ(off.restedMost, 0u);
    EXPECT_EQ(on.restedMost > 0, c.rests != RestsIn::kNone) << "characters resting at most";
    if (c.rests == RestsIn::kRests || c.scroll == 0) return;
    EXPECT_EQ(on.wakes > 0, c.rests == RestsIn::kRestsAndWakes) << "characters woken";
}

// The stage palette's character with these values (graphic 1 on the computer's side unless
// they say otherwise), by the index a summon names it by.
int32_t RestPaletteChara(StageSpec& s, std::map<std::string, uint32_t> values,
                         std::vector<wftest::FlowSpec> flows = {}) {
    values.emplace("cell", 1);
    values.emplace("side", 1);
    values.emplace("maxHP", 5);
    s.palCharas.push_back(wftest::Def(wftest::DefKind::Chara, 0, 0, std::move(values)));
    s.palCharas.back().flows = std::move(flows);
    return static_cast<int32_t>(s.palCharas.size() - 1);
}

// A summon of palette character `def`, (dx, dy) dots from the summoner, living `life`
// tenths of a second (0: for ever).
CmdSpec RestSummon(int32_t def, int32_t dx, int32_t dy = 0, int32_t life = 0) {
    CmdSpec cmd = RestTimed(kCmdSummonChara, 1);
    cmd.hasShot = true;
    cmd.shot.values = {{"count", 1},    {"bank", 1},     {"defIndex", def},
                       {"offsetX", dx}, {"offsetY", dy}, {"distance", life}};
    return cmd;
}

// A parent in view (block 6) that summons a child with `child`'s values 700 dots to its
// right (and `dy` lower), out of view, and 3 s later takes its latest child by target
// choice `choice` as its target 2 and does `then`. A pacer rests far beyond.
DefSpec& RestParent(StageSpec& s, int32_t choice, std::vector<CmdSpec> then,
                    std::map<std::string, uint32_t> child = {}, int32_t dy = 0) {
    RestPacer(s, 120, 5);
    const int32_t def = RestPaletteChara(s, std::move(child));
    DefSpec& parent = wftest::StoredChara(s, 6, kRestGround, 50);
    std::vector<CmdSpec> cmds = {RestSummon(def, 700, dy), RestTimed(kCmdWait, 30),
                                 RestTimed(kCmdSetTarget, 0, {1, choice})};
    cmds.insert(cmds.end(), then.begin(), then.end());
    cmds.push_back(RestTimed(kCmdWait, 9999));
    parent.flows = {wftest::Flow(0, cmds)};
    return parent;
}

// A warp to block `x` of the row the hero starts on.
CmdSpec RestWarpTo(int16_t x) {
    CmdSpec cmd = RestTimed(kCmdWarp, 0);
    cmd.hasMove = true;
    cmd.move.values = {
        {"kind", 5}, {"coordKind", 1}, {"offsetXBl", x}, {"offsetYBl", kRestGround - 1}};
    return cmd;
}

// The status operation's size switch on target 2.
CmdSpec RestGrow(int32_t size) {
    return RestTimed(kCmdStatusOp2, 0, {2, 5, size});
}

// A parent flying by `type` (a homing or charge move) at its latest child, which floats
// 96 dots above the parent's ground, while the view scrolls on.
DefSpec& RestFlyAtChild(StageSpec& s, int32_t choice, int8_t type) {
    CmdSpec move = RestTimed(type, 300);
    move.hasMove = true;
    move.move.values = {{"speed", 60}, {"targetSlot", 1}};
    DefSpec& parent = RestParent(s, choice, {move}, {{"moveType", 1}}, -96);
    parent.values["moveType"] = 1;
    parent.values["appearCond"] = 1;
    return parent;
}

void PrintTo(const RestCase& c, std::ostream* out) {
    *out << c.name;
}

class Resting : public testing::TestWithParam<RestCase> {};

TEST_P(Resting, PlaysAlikeWithCharactersRestingOrNot) {
    const RestEffects effects;
    ExpectPlaysAlike(GetParam());
}

const PadInput kRight{2, 0}, kLeft{1, 0};

const RestCase kRestCases[] = {
    {"AViewScrollingPastPacersAndAGroupWokenByOneInView", 60,
     [](StageSpec& s) {
         for (int16_t x = 10; x < 110; x += 5) RestPacer(s, x, 5);
         for (int16_t x : {12, 60, 100}) {
             DefSpec& member = RestPacer(s, x, 5);
             member.values["groupMember"] = 1;
             member.values["group"] = 2;
         }
     },
     [](uint32_t f) { return f < 250   ? kRight
                             : f < 400 ? kLeft
                                       : PadInput{}; }},
    {"ShotsOffTheViewDefeatRestingCharactersASolidAndItsRiderBeyond", 30,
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
     [](uint32_t f) { return f > 300 ? kRight : PadInput{}; }},
    {"SearchesWarpsAndVanishesReachRestingCharacters", 40,
     [](StageSpec& s) {
         for (int16_t x = 30; x < 120; x += 6) RestPacer(s, x, 5);
         DefSpec& searcher = wftest::StoredChara(s, 7, kRestGround, 50);
         searcher.values["appearCond"] = 1;
         CmdSpec warp = RestTimed(kCmdWarp, 0);
         warp.hasMove = true;
         warp.move.values = {{"kind", 2}, {"dir", 2}, {"distance", 3}};
         searcher.flows = {
             wftest::Flow(0, {RestTimed(kCmdWait, 20), RestTimed(kCmdSetTarget, 0, {0, 2, 0, 1, 0}),
                              warp, RestTimed(kCmdWait, 20), RestTimed(kCmdVanish, 0, {0, 1, 200}),
                              RestTimed(kCmdWait, 30)})};
     },
     [](uint32_t f) { return f % 200 < 100 ? kRight : kLeft; }},
    {"ASlowViewMeetsAZoomBeyondItsGraphicAndGaugesOfCharactersHit", 10,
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
    // What a parent does to its latest child, resting out of view.
    {"AParentGrowsItsLatestChildIntoTheView", 0,
     [](StageSpec& s) { RestParent(s, 5, {RestGrow(20)}); }},
    {"AParentGrowsItsLatestChildChosenByAFilterIntoTheView", 0,
     [](StageSpec& s) { RestParent(s, 6, {RestGrow(20)}); }},
    {"AParentSetsItsLatestChildsHitPointsTo0ByCode", 0,
     [](StageSpec& s) { RestParent(s, 5, {wftest::StoredCode("tg2.hp = 0")}); }},
    {"AParentSetsTheHitPointsOfAChildChosenByAFilterTo0ByCode", 0,
     [](StageSpec& s) { RestParent(s, 6, {wftest::StoredCode("tg2.hp = 0")}); }},
    {"AnAllyChildSetTo0HitPointsMissesAtOnce", 0,
     [](StageSpec& s) {
         RestParent(s, 5, {wftest::StoredCode("tg2.hp = 0")}, {{"side", 0}});
     }},
    {"AParentHomesOnItsLatestChild", 5, [](StageSpec& s) { RestFlyAtChild(s, 5, kCmdHomingMove); }},
    {"AParentChargesAtItsLatestChildChosenByAFilter", 5,
     [](StageSpec& s) { RestFlyAtChild(s, 6, kCmdChargeMove); }},
    // The child, in view, grows its parent that the view left behind and takes its hit
    // points.
    {"AChildGrowsItsParentLeftBehindAndTakesItsHitPoints", 40,
     [](StageSpec& s) {
         const int32_t child = RestPaletteChara(
             s, {{"appearCond", 1}},
             {wftest::Flow(
                 0, {RestTimed(kCmdWait, 40), RestTimed(kCmdSetTarget, 0, {1, 4}), RestGrow(3),
                     wftest::StoredCode("tg2.hp = 0"), RestTimed(kCmdWait, 9999)})});
         DefSpec& parent = wftest::StoredChara(s, 8, kRestGround - 2, 50);
         parent.values["moveType"] = 1;  // floating: it stands still where the view leaves it
         parent.flows = {wftest::Flow(0, {RestSummon(child, 400), RestTimed(kCmdWait, 9999)})};
         RestPacer(s, 40, 5);
     }},
    {"ASummonedCharacterWithALifetimeDiesOnTimeOutOfView", 0,
     [](StageSpec& s) {
         const int32_t child = RestPaletteChara(s, {});
         wftest::StoredChara(s, 6, kRestGround, 50).flows = {
             wftest::Flow(0, {RestSummon(child, 700, 0, 20), RestTimed(kCmdWait, 9999)})};
         RestPacer(s, 120, 5);
     }},
    // What each test of coming to rest keeps from resting.
    {"AWalkerOutOfViewMeetsACrateStandingThere", 0,
     [](StageSpec& s) {
         // It summons one first: the solids are looked up again once characters are made.
         DefSpec& walker = wftest::StoredChara(s, 14, kRestGround, 5);
         walker.values["appearCond"] = 1;  // walks on out of view
         walker.flows = {wftest::Flow(
             0,
             {RestTimed(kCmdWait, 1), RestSummon(RestPaletteChara(s, {}), -64), RestWalk(3, 999)})};
         wftest::StoredChara(s, 30, kRestGround, 50).values["blockChara"] = 1;
         RestPacer(s, 120, 5);
     }},
    {"ACharacterWhoseConditionsHoldLaterOutOfView", 0,
     [](StageSpec& s) {
         wftest::StoredChara(s, 30, kRestGround, 5).conds = {wftest::VarCond(1, 1, 0, 1)};
         wftest::StoredHero(s).flows = {wftest::Flow(
             0,
             {RestTimed(kCmdWait, 30), wftest::StoredCode("C1 = 1"), RestTimed(kCmdWait, 9999)})};
         RestPacer(s, 120, 5);
     }},
    // A shot of the hero's side gives an enemy its hit period; an enemy walking past an
    // ally gives the ally a period for that attacker. Both come to rest during them.
    {"CharactersHitOutOfViewCountTheirHitPeriodsDown", 0,
     [](StageSpec& s) {
         s.values["m_bHitInViewOnly"] = 0;
         s.values["m_nHitWaitEnemy"] = 200;
         s.values["m_nHitWaitPlayer"] = 0;
         s.values["m_nRehitWaitPlayer"] = 200;
         DefSpec& gunner = wftest::StoredChara(s, 6, kRestGround, 50);
         gunner.values["side"] = 0;
         gunner.values["facing"] = 1;
         gunner.values["mapValue"] = 0;
         gunner.flows = {wftest::Flow(0, {RestFarShot(1), RestTimed(kCmdWait, 9999)})};
         wftest::StoredChara(s, 25, kRestGround, 50);
         DefSpec& walker = wftest::StoredChara(s, 14, kRestGround - 3, 5);
         walker.values["appearCond"] = 1;
         walker.values["moveType"] = 1;
         walker.values["power"] = 1;
         walker.flows = {wftest::Flow(0, {RestWalk(3, 999)})};
         DefSpec& ally = wftest::StoredChara(s, 30, kRestGround - 3, 50);
         ally.values["side"] = 0;
         ally.values["mapValue"] = 0;
         ally.values["moveType"] = 1;
     }},
    // Between two update steps of a frame the hero warps away, the view with it, from one
    // pressing a wall with a walk that shows no walking, one walking on the spot and one
    // whose flow starts again in every step.
    {"TheHeroWarpsAwayBetweenTwoStepsOfAFrame", 0,
     [](StageSpec& s) {
         s.values["m_nHitLevel"] = 3;  // three update steps a frame
         s.blocks.push_back(
             wftest::Def(wftest::DefKind::Block, 4, kRestGround, {{"cell", 1}, {"contact", 1}}));
         CmdSpec quiet = RestWalk(2, 999);
         quiet.move.values["noWalkAnime"] = 1;
         quiet.move.values["speed"] = 30;  // a dot a step: it stops exactly at the wall
         DefSpec& presser = wftest::StoredChara(s, 5, kRestGround, 5);
         presser.values["moveType"] = 2;  // floats, stopped by blocks: it stands still there
         presser.flows = {wftest::Flow(0, {quiet})};
         CmdSpec still = RestWalk(3, 999);
         still.move.values["speed"] = 0;
         wftest::StoredChara(s, 8, kRestGround, 5).flows = {wftest::Flow(0, {still})};
         wftest::StoredChara(s, 10, kRestGround, 5).flows = {
             wftest::Flow(0, {wftest::StoredCode("my.v1 = my.v1 + 1")})};
         wftest::StoredHero(s).flows = {wftest::Flow(
             0, {RestTimed(kCmdWait, 20), RestWarpTo(100), RestTimed(kCmdWait, 9999)})};
     }},
    {"AShotReportsToItsOwnerLeftBehind", 40,
     [](StageSpec& s) {
         s.values["m_bHitInViewOnly"] = 0;
         DefSpec& gunner = wftest::StoredChara(s, 10, kRestGround, 50);
         gunner.values["side"] = 0;
         gunner.values["facing"] = 1;
         gunner.values["mapValue"] = 0;
         CmdSpec shot = RestFarShot(1);
         shot.shot.values["f63"] = 1;  // its hits start the owner's flows
         shot.shot.values["life"] = 400;
         gunner.flows = {wftest::Flow(0, {shot, RestTimed(kCmdWait, 9999)}),
                         wftest::Flow(kTriggerDealtDamage, {wftest::StoredCode("my.v1 = 1")})};
         for (int16_t x = 60; x < 70; x += 3) wftest::StoredChara(s, x, kRestGround, 50);
     }},
    {.name = "CharactersLeftBehindAreErasedOutsideTheirArea",
     .scroll = 40,
     .build =
         [](StageSpec& s) {
             s.params[2] = {1, 0, 0, 0, 10, 0, 0, 0};  // beyond 10 blocks left of the view
             for (int16_t x = 10; x < 60; x += 4) RestPacer(s, x, 5);
         },
     .rests = RestsIn::kNone},
    {.name = "ASearchOverAGroupEveryFrameMeetsMembersTheViewLeft",
     .scroll = 40,
     .build =
         [](StageSpec& s) {
             // It glides after the view, slower, and in every frame notes the hit points of
             // the nearest of group 1 over the whole stage, then lets it go.
             DefSpec& searcher = wftest::StoredChara(s, 4, kRestGround - 3, 50);
             searcher.values["side"] = 0;
             searcher.values["mapValue"] = 0;
             searcher.values["appearCond"] = 1;
             searcher.values["moveType"] = 1;
             CmdSpec nearest = RestTimed(kCmdSetTarget, 0, {1, 2, 1, 0, 1});
             nearest.together = 1;
             searcher.flows = {wftest::Flow(0, {RestWalk(3, 9999)}),
                               wftest::Flow(0, {nearest, wftest::StoredCode("my.v1 = tg2.hp"),
                                                RestTimed(kCmdSetTarget, 0, {1, 1})})};
             for (int16_t x = 8; x < 60; x += 3) RestPacer(s, x, static_cast<uint32_t>(x));
         },
     .rests = RestsIn::kNone},
    // An ally and an enemy stand in one place out of view: the enemy's body hurts the ally.
    {"AnAllyAndAnEnemyInOnePlaceOutOfView", 0,
     [](StageSpec& s) {
         s.values["m_bHitInViewOnly"] = 0;
         DefSpec& ally = wftest::StoredChara(s, 30, kRestGround, 50);
         ally.values["side"] = 0;
         ally.values["mapValue"] = 0;
         wftest::StoredChara(s, 30, kRestGround, 5).values["power"] = 1;
         RestPacer(s, 120, 5);
     }},
    // Long rests: a view scrolling past pacers for 40 s; the hero warping away from
    // pacers it saw and back among them half a minute later.
    {"AViewScrollingPastPacersFor40Seconds", 20,
     [](StageSpec& s) {
         for (int16_t x = 10; x < 190; x += 6) RestPacer(s, x, 5);
     },
     [](uint32_t) { return PadInput{}; }, 2400, 200},
    {"TheHeroWarpsAwayAndBackAmongLongRestedPacers", 0,
     [](StageSpec& s) {
         for (int16_t x = 4; x < 20; x += 3) RestPacer(s, x, 5);
         for (int16_t x = 95; x < 115; x += 3) RestPacer(s, x, 5);
         wftest::StoredHero(s).flows = {
             wftest::Flow(0, {RestTimed(kCmdWait, 15), RestWarpTo(100), RestTimed(kCmdWait, 330),
                              RestWarpTo(3), RestTimed(kCmdWait, 9999)})};
     },
     [](uint32_t) { return PadInput{}; }, 2400},
    // A solid walks back and forth out of view through resting characters of its own group
    // list and of another.
    {"ASolidWalksThroughRestingCharactersOutOfView", 0,
     [](StageSpec& s) {
         DefSpec& solid = RestPacer(s, 60, 50);
         solid.values["blockChara"] = 1;
         solid.values["appearMode"] = 2;  // in its area wherever the view stands across
         for (int16_t x = 57; x < 64; ++x) RestPacer(s, x, 5).values["mapValue"] = x % 2 + 1;
     }},
    // Children rest out of view, pointing at their parent, which is then defeated.
    {"ChildrenRestWhileTheirParentIsDefeated", 0,
     [](StageSpec& s) {
         const int32_t child = RestPaletteChara(s, {});
         wftest::StoredChara(s, 6, kRestGround, 50).flows = {wftest::Flow(
             0, {RestSummon(child, 700), RestSummon(child, 760), RestTimed(kCmdWait, 30),
                 wftest::StoredCode("my.hp = 0"), RestTimed(kCmdWait, 9999)})};
         RestPacer(s, 120, 5);
     }},
    // Pacers rest for half a minute and more, in views drawn paused now and then, some
    // holding items, some of a display layer no pass draws: one list is woken by a search,
    // the other by the hero warping among them.
    {.name = "ListsRestedForHalfAMinuteWokenByASearchAndByTheCamera",
     .scroll = 0,
     .build =
         [](StageSpec& s) {
             for (int16_t x = 40; x < 60; x += 3) {
                 DefSpec& searched = RestPacer(s, x, 5);
                 searched.values["mapValue"] = 2;
                 searched.values["priority"] = x % 2 == 0 ? 9 : 3;
                 if (x % 3 == 1) {
                     wftest::StoredItem(s, x, kRestGround - 3, 0);
                     searched.placement = static_cast<uint32_t>(s.items.size() - 1);
                 }
             }
             for (int16_t x = 95; x < 115; x += 4) {
                 DefSpec& reached = RestPacer(s, x, 5);
                 reached.values["priority"] = x % 2 == 0 ? 9 : 3;
                 wftest::StoredItem(s, x, kRestGround - 3, 0);
                 reached.placement = static_cast<uint32_t>(s.items.size() - 1);
             }
             DefSpec& searcher = wftest::StoredChara(s, 7, kRestGround, 50);
             searcher.flows = {wftest::Flow(
                 0, {RestTimed(kCmdWait, 300), RestTimed(kCmdSetTarget, 0, {0, 2, 2, 0, 0}),
                     RestTimed(kCmdWait, 9999)})};
             wftest::StoredHero(s).flows = {wftest::Flow(
                 0, {RestTimed(kCmdWait, 330), RestWarpTo(100), RestTimed(kCmdWait, 9999)})};
         },
     .frames = 2100,
     .pausedEvery = 7},
};

INSTANTIATE_TEST_SUITE_P(EveryRow, Resting, testing::ValuesIn(kRestCases),
                         [](const testing::TestParamInfo<RestCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
