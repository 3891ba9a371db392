// Resting characters: which come to rest, what wakes them.
#include "play/resting.h"

#include <algorithm>

#include "objects/chara_draw.h"
#include "objects/display_effects.h"
#include "objects/flow_run.h"
#include "play/stage_run.h"

// The one writer of the resting state a character keeps (RestMark).
class RestKeeper {
  public:
    static uint64_t& Seq(cStageChara& c) { return c.m_Rest.listSeq_; }
    static double& Left(cStageChara& c) { return c.m_Rest.left_; }
    static DrawnFrames& Drawn(cStageChara& c) { return c.m_Rest.drawn_; }
    static uint32_t& AwakeUntil(cStageChara& c) { return c.m_Rest.awakeUntil_; }
    static uint8_t& Resting(cStageChara& c) { return c.m_Rest.resting_; }
    static uint8_t& AnimeFollows(cStageChara& c) { return c.m_Rest.animeFollows_; }
    static int8_t& Group(cStageChara& c) { return c.m_Rest.group_; }
};

namespace {

using K = RestKeeper;

bool g_resting = true;
RestWatch* g_watch = nullptr;

// A character woken stays awake this many steps before it may rest again, so that one
// met again and again (a body brushing it, a group walked every step) is not put to rest
// and woken in every step.
constexpr uint32_t kAwakeHold = 64;
constexpr int32_t kEndlessLife = 0x7FFFFFFF;
// Reach tests are generous by this much: waking one too many costs nothing.
constexpr double kSlack = 2.0;
// The icon a character shows over its graphic's top left is 32 dots square (its graphic's
// size when larger); its gauges are 50 dots centred over its graphic, up to 7 dots above.
constexpr double kIconAround = 32.0;

void Grow(RectD& r, const RectD& by) {
    r.left = std::min(r.left, by.left);
    r.top = std::min(r.top, by.top);
    r.right = std::max(r.right, by.right);
    r.bottom = std::max(r.bottom, by.bottom);
}

// Everything of the character that the camera, a shot or a body can meet.
RectD BodyReach(const cChara& c) {
    RectD r{c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom};
    for (const BodyBox& b : c.m_aBody) Grow(r, b.rect);
    return r;
}

// How far round its graphic the drawing of a resting character may reach (it is drawn
// plainly, see DrawingStill): the icon and the gauges, and the held item's 16-dot icon, a
// quarter of the item's width left of the graphic's centre and half the item's height
// above its top.
double DrawnAround(const cStageChara& c) {
    const cItemObj& item = c.m_HeldItem;
    if (!item.m_bCarried) return kIconAround;
    return std::max(kIconAround,
                    16.0 + std::max(item.m_nGraphicWidth / 4, item.m_nGraphicHeight / 2));
}

// That and the stretch of the stage its drawing may cover.
RectD Reach(const cStageChara& c) {
    RectD r = BodyReach(c);
    const double gx = c.m_dX - c.m_nGraphicOffsetX, gy = c.m_dY - c.m_nGraphicOffsetY;
    const double around = DrawnAround(c);
    Grow(r, {gx - around, gy - around, gx + c.m_nGraphicWidth + around,
             gy + c.m_nGraphicHeight + around});
    return r;
}

// Whether no drawn frame changes the character's drawn state but for its animation and its
// held item's icon count, which CatchUpDrawing takes forward on waking: it is drawn plainly
// (a display effect of kind 0 changes nothing of it; every other kind steps its timer or
// its counters), every anime run shown over it holds, and neither gauge is counting down.
// None of these can start while it rests: a flow or a hit starts them.
bool DrawingStill(const cStageChara& c) {
    return DispEffectKind(c) == 0 && c.m_HPGauge.timer < 1 && c.m_SPGauge.timer < 1 &&
           std::all_of(c.m_lAnimeRuns.begin(), c.m_lAnimeRuns.end(),
                       [](const cAnimeRun& run) { return run.hold != 0; });
}

// The view in stage dots, where the camera stands now: the area IsInViewAxes tests.
RectD ViewRect(const PlayState& st) {
    return {st.scrollX.m_dPos, st.scrollY.m_dPos, st.scrollX.m_dPos + 640.0,
            st.scrollY.m_dPos + 480.0};
}

bool ReachMeets(const RectD& a, const RectD& b) {
    return a.left <= b.right + kSlack && a.right + kSlack >= b.left && a.top <= b.bottom + kSlack &&
           a.bottom + kSlack >= b.top;
}

// What of a resting character a query meets: its bodies, or its drawing as well.
enum class RestReach { kBodies, kDrawing };

// The group lists a resting character may be out of, and none (-1).
constexpr int kFirstGroup = -1;
constexpr int kLastGroup = static_cast<int>(kCharaListCount) - 1;

RestingCharas::Columns& RestingIn(RestingCharas& rest, int group) {
    return rest.resting[group + 1];
}

// The column of a left edge (NaN: the first).
size_t ColumnOf(double left) {
    if (!(left >= 0.0)) return 0;
    const double column = left / RestingCharas::kColumnDots;
    constexpr size_t kLast = RestingCharas::kColumnsMost - 1;
    return column >= static_cast<double>(kLast) ? kLast : static_cast<size_t>(column);
}

// The character, its key set, joins the resting ones.
void AddResting(RestingCharas& rest, cStageChara& c) {
    RestingCharas::Columns& in = RestingIn(rest, K::Group(c));
    const size_t column = ColumnOf(K::Left(c));
    if (in.columns.size() <= column) in.columns.resize(column + 1);
    in.columns[column].push_back({K::Left(c), K::Seq(c), &c});
    ++in.count;
    ++rest.restingCount;
}

// These resting characters (in list order, each once) leave the resting ones: a column
// they all leave is emptied, any other walked once.
void DropResting(RestingCharas& rest, const std::vector<cStageChara*>& leaving) {
    struct At {
        int group;
        size_t column;
        size_t leaving;
    };
    std::vector<uint64_t> seqs;
    std::vector<At> columns;
    seqs.reserve(leaving.size());
    for (cStageChara* c : leaving) {
        if (!c->Rest().Resting()) continue;
        seqs.push_back(K::Seq(*c));
        const int group = K::Group(*c);
        const size_t column = ColumnOf(K::Left(*c));
        if (!columns.empty() && columns.back().group == group && columns.back().column == column)
            ++columns.back().leaving;
        else
            columns.push_back({group, column, 1});
    }
    std::sort(columns.begin(), columns.end(), [](const At& a, const At& b) {
        return a.group < b.group || (a.group == b.group && a.column < b.column);
    });
    for (size_t i = 0; i < columns.size();) {
        At at = columns[i];
        for (++i;
             i < columns.size() && columns[i].group == at.group && columns[i].column == at.column;
             ++i)
            at.leaving += columns[i].leaving;
        RestingCharas::Columns& in = RestingIn(rest, at.group);
        std::vector<RestingCharas::Entry>& column = in.columns[at.column];
        const size_t before = column.size();
        if (at.leaving == before)
            column.clear();
        else
            std::erase_if(column, [&](const RestingCharas::Entry& e) {
                return std::binary_search(seqs.begin(), seqs.end(), e.seq);
            });
        in.count -= before - column.size();
        rest.restingCount -= before - column.size();
    }
    if (rest.restingCount == 0) rest.widest = 0.0;
}

void ClearColumns(RestingCharas& rest) {
    for (RestingCharas::Columns& in : rest.resting) in = {};
    rest.restingCount = 0;
}

// The resting characters out of group list `group` (-1: in none) whose reach may cross
// the stretch from `left` to `right` (by their keys: a reach is never wider than `widest`).
template <class Visit>
void RestingAcross(RestingCharas& rest, int group, double left, double right, Visit visit) {
    RestingCharas::Columns& in = RestingIn(rest, group);
    if (in.count == 0) return;
    const double from = left - rest.widest - kSlack, to = right + kSlack;
    const size_t last = std::min(ColumnOf(to), in.columns.size() - 1);
    for (size_t column = ColumnOf(from); column <= last; ++column)
        for (const RestingCharas::Entry& e : in.columns[column])
            if (e.left >= from && e.left <= to) visit(*e.chara);
}

// Those of them whose reach may meet `rect`, in no particular order.
template <class Found>
void RestingNearIn(RestingCharas& rest, int group, const RectD& rect, RestReach met, Found found) {
    RestingAcross(rest, group, rect.left, rect.right, [&](cStageChara& c) {
        if (ReachMeets(met == RestReach::kBodies ? BodyReach(c) : Reach(c), rect)) found(c);
    });
}

// The same over every group list and none.
template <class Found>
void RestingNear(RestingCharas& rest, const RectD& rect, RestReach met, Found found) {
    if (rest.restingCount == 0) return;
    for (int g = kFirstGroup; g <= kLastGroup; ++g) RestingNearIn(rest, g, rect, met, found);
}

// The resting bodies that the body contacts would meet with a body of group list `group`:
// those of the other group lists (members of one group never meet, and a character in no
// group list meets none).
template <class Found>
void RestingBodiesMet(RestingCharas& rest, int group, const RectD& rect, Found found) {
    if (group < 0 || rest.restingCount == 0) return;
    for (int g = 0; g <= kLastGroup; ++g)
        if (g != group) RestingNearIn(rest, g, rect, RestReach::kBodies, found);
}

bool FlowMarksClear(const cStageChara& c) {
    for (const cFlowRun& r : c.m_vFlowRuns)
        if (r.m_bStartLatch || r.m_bStartedThisFrame) return false;
    return std::all_of(c.m_vFlowStartedNow.begin(), c.m_vFlowStartedNow.end(),
                       [](uint8_t v) { return v == 0; });
}

bool SamePlace(const cStageChara& c) {
    const RectD at{c.m_dX, c.m_dY, c.m_dRight, c.m_dBottom};
    const RectD& prev = c.m_rcPrevStep;
    return c.m_adSaved[0] == at.left && c.m_adSaved[1] == at.top && c.m_adSaved[2] == at.right &&
           c.m_adSaved[3] == at.bottom && prev.left == at.left && prev.top == at.top &&
           prev.right == at.right && prev.bottom == at.bottom;
}

// Whether every walk of the coming update step would leave the character as it is (the
// activity gives it what ComeToRest sets), with the camera where it stands now, and the
// drawing would change nothing of it that CatchUpDrawing does not take forward.
bool CanRest(StageRun& run, cStageChara& c) {
    RestingCharas& rest = run.rest;
    if (c.Rest().Resting() || rest.steps < c.Rest().AwakeUntil()) return false;
    // Erasure, removal, the defeat sweep.
    if (c.m_bRemoved || c.m_bRemoveMark || c.m_bErasePending || c.m_bVanished || c.m_nHP < 1)
        return false;
    const cCharaDef& def = c.m_Def;
    // Block characters never rest; group members wake with their group; a character that
    // ignores the horizontal axis is found by no left edge.
    if (NeverRests(c) || def.m_bGroupMember || c.m_bIgnoreX) return false;
    // Drawn where the screen says, wherever it stands.
    if (c.m_bScreenFixedX || c.m_bScreenFixedY || !DrawingStill(c)) return false;
    // Conditions evaluated in every step, unless they cannot change.
    if (!def.m_vConds.empty() && !(def.m_bCondLatch && c.m_bCondHeld)) return false;
    // The life count, the hit period, the contacts, the remembered places, the flow marks.
    if (c.m_nLife != kEndlessLife || c.m_nHitCooldown > 0 || !c.m_lIgnored.empty()) return false;
    for (uint32_t contact : c.m_abContact)
        if (contact) return false;
    if (!SamePlace(c) || c.m_bPushed || c.m_bPostureSet || !FlowMarksClear(c)) return false;
    // A jump runs on out of view; a rider moves with its solid.
    if (c.FinishesJump() || c.Rides()) return false;
    // Someone points at it (its targeter, its child, a shot aimed at it or fired by it).
    // Pointing at a resting character wakes it (cChara's links reach it through
    // PlayContext::Reach), so whatever is read through a target slot, a parent pointer or a
    // shot's pointer is awake.
    if (c.PointedAt()) return false;
    // Erased when it leaves the area round the camera: that test is made on every one.
    if (run.eraseOutside[0]) return false;
    if (c.m_nGroupList >= 0) {
        const auto g = static_cast<size_t>(c.m_nGroupList);
        if (g < rest.groupAwakeUntil.size() && rest.groupAwakeUntil[g] > rest.steps) return false;
        if (g >= rest.groupUnordered.size() || rest.groupUnordered[g]) return false;
    }
    if (c.IsInViewAxes(false, c.m_bIgnoreY != 0)) return false;
    // Two resting bodies that the body contacts would meet would meet without waking.
    bool touches = false;
    RestingBodiesMet(rest, c.m_nGroupList, BodyReach(c), [&](cStageChara&) { touches = true; });
    return !touches;
}

void ComeToRest(StageRun& run, cStageChara& c) {
    RestingCharas& rest = run.rest;
    // What the activity of this step gives it.
    c.SetActiveOutOfArea();
    K::Resting(c) = 1;
    K::Drawn(c) = rest.drawn;
    K::AnimeFollows(c) = PrepareRestingDrawing(c) ? 1 : 0;
    const RectD reach = Reach(c);
    K::Left(c) = reach.left;
    K::Group(c) = c.m_nGroupList;
    rest.widest = std::max(rest.widest, reach.right - reach.left);
    AddResting(rest, c);
    if (c.m_nGroupList >= 0) {
        const auto g = static_cast<size_t>(c.m_nGroupList);
        if (rest.parked.size() <= g) rest.parked.resize(g + 1);
        rest.parked[g].splice(rest.parked[g].end(), run.charaGroups[g], c.m_itGroup);
        ++rest.groupsVersion;
    }
    if (g_watch) g_watch->Rested(run, c);
}

uint64_t SeqOf(const cChara* c) {
    const auto* s = dynamic_cast<const cStageChara*>(c);
    return s ? s->Rest().ListSeq() : 0;  // the players stand first
}

// The drawn frames of each kind since the character's drawing last stood where it stands.
DrawnFrames Since(const DrawnFrames& now, const DrawnFrames& then) {
    return {now.all - then.all, now.unpaused - then.unpaused, now.layered - then.layered,
            now.layeredUnpaused - then.layeredUnpaused};
}

// Woken characters (in list order) back in their group lists, each at its place, in one
// walk per group.
void Rejoin(StageRun& run, const std::vector<cStageChara*>& woken) {
    RestingCharas& rest = run.rest;
    for (size_t g = 0; g < rest.parked.size() && g < run.charaGroups.size(); ++g) {
        CharaList& list = run.charaGroups[g];
        auto at = list.begin();
        for (cStageChara* c : woken) {
            if (c->m_nGroupList != static_cast<int8_t>(g)) continue;
            while (at != list.end() && SeqOf(*at) < c->Rest().ListSeq()) ++at;
            list.splice(at, rest.parked[g], c->m_itGroup);
            ++rest.groupsVersion;
        }
    }
}

bool BySeq(const cStageChara* a, const cStageChara* b) {
    return a->Rest().ListSeq() < b->Rest().ListSeq();
}

// Wakes these resting characters (any order; each once).
void WakeMany(StageRun& run, std::vector<cStageChara*> woken) {
    RestingCharas& rest = run.rest;
    if (woken.empty()) return;
    // In list order (often so already: a group's members rest in list order), by keys read
    // once each.
    std::vector<std::pair<uint64_t, cStageChara*>> bySeq;
    bySeq.reserve(woken.size());
    for (cStageChara* c : woken) bySeq.emplace_back(c->Rest().ListSeq(), c);
    if (!std::is_sorted(bySeq.begin(), bySeq.end())) std::sort(bySeq.begin(), bySeq.end());
    bySeq.erase(std::unique(bySeq.begin(), bySeq.end()), bySeq.end());
    woken.clear();
    for (const auto& [seq, c] : bySeq) woken.push_back(c);
    if (g_watch)
        for (cStageChara* c : woken) g_watch->Leaving(run, *c);
    DropResting(rest, woken);
    for (cStageChara* c : woken) {
        K::Resting(*c) = 0;
        K::AwakeUntil(*c) = rest.steps + kAwakeHold;
    }
    Rejoin(run, woken);
    std::vector<cStageChara*> merged;
    merged.reserve(rest.awake.size() + woken.size());
    std::merge(rest.awake.begin(), rest.awake.end(), woken.begin(), woken.end(),
               std::back_inserter(merged), BySeq);
    rest.awake.swap(merged);
    ++rest.version;
    // The drawn frames each missed, in one step.
    for (cStageChara* c : woken) {
        const DrawnFrames missed = Since(rest.drawn, c->Rest().Drawn());
        if (missed.all != 0) CatchUpDrawing(*c, missed, rest.drawCamX, rest.drawCamY);
        K::Drawn(*c) = rest.drawn;
    }
}

// Wakes every resting character whose bodies (with `drawing`, whose drawing) may meet `rect`.
void WakeNear(StageRun& run, const RectD& rect, bool drawing) {
    RestingCharas& rest = run.rest;
    if (rest.restingCount == 0) return;
    std::vector<cStageChara*> reached;
    RestingNear(rest, rect, drawing ? RestReach::kDrawing : RestReach::kBodies,
                [&](cStageChara& c) { reached.push_back(&c); });
    WakeMany(run, std::move(reached));
}

}  // namespace

void WakeAll(StageRun& run) {
    std::vector<cStageChara*> all;
    ForEachResting(run.rest, [&](cStageChara& c) { all.push_back(&c); });
    WakeMany(run, std::move(all));
}

GroupsOnlyRead::GroupsOnlyRead(StageRun& run) : run_(run) {
    run_.rest.readingGroups = true;
}

GroupsOnlyRead::~GroupsOnlyRead() {
    run_.rest.readingGroups = false;
}

void SetRestingForTest(bool on) {
    g_resting = on;
}

bool RestingOn() {
    return g_resting;
}

void SetRestWatchForTest(RestWatch* watch) {
    g_watch = watch;
}

void NoteMade(StageRun& run, cStageChara& chara) {
    RestingCharas& rest = run.rest;
    // The character is the list's last already.
    if (rest.listed + 1 != run.objects.charas.size() || &run.objects.charas.back() != &chara) {
        SyncCharas(run);
        return;
    }
    K::Seq(chara) = rest.nextSeq++;
    rest.awake.push_back(&chara);
    rest.nodes[&chara] = std::prev(run.objects.charas.end());
    ++rest.listed;
}

void NoteUnmade(StageRun& run, cStageChara& chara) {
    RestingCharas& rest = run.rest;
    if (!rest.awake.empty() && rest.awake.back() == &chara) rest.awake.pop_back();
    rest.nodes.erase(&chara);
    --rest.listed;
}

void SyncCharas(StageRun& run) {
    RestingCharas& rest = run.rest;
    auto& charas = run.objects.charas;
    if (rest.listed == charas.size() && (charas.empty() || charas.back().Rest().ListSeq() != 0))
        return;
    // Characters came into the list another way (a test lays them out by hand): every one
    // is numbered again in list order.
    rest.awake.clear();
    ClearColumns(rest);
    rest.nodes.clear();
    for (auto it = charas.begin(); it != charas.end(); ++it) {
        cStageChara& c = *it;
        K::Seq(c) = rest.nextSeq++;
        rest.nodes[&c] = it;
        if (!c.Rest().Resting()) {
            rest.awake.push_back(&c);
            continue;
        }
        // Its group entry stays parked.
        AddResting(rest, c);
    }
    rest.listed = charas.size();
    ++rest.version;
}

void ClearResting(StageRun& run) {
    RestingCharas& rest = run.rest;
    if (g_watch) g_watch->Cleared(run);
    rest.awake.clear();
    ClearColumns(rest);
    rest.nodes.clear();
    rest.listed = 0;
    rest.widest = 0.0;
    rest.steps = 0;
    rest.drawn = DrawnFrames{};
    rest.groupAwakeUntil.clear();
    rest.parked.clear();
    rest.groupLastSeq.clear();
    rest.groupUnordered.clear();
    ++rest.groupsVersion;
    ++rest.version;
}

void NoteJoinedGroup(StageRun& run, cChara& chara, size_t group) {
    RestingCharas& rest = run.rest;
    if (rest.groupLastSeq.size() <= group) {
        rest.groupLastSeq.resize(group + 1, 0);
        rest.groupUnordered.resize(group + 1, 0);
        rest.parked.resize(group + 1);
    }
    const uint64_t seq = SeqOf(&chara);
    // Players before every stage character, stage characters in list order.
    if (seq == 0 ? rest.groupLastSeq[group] != 0 : seq <= rest.groupLastSeq[group])
        rest.groupUnordered[group] = 1;
    rest.groupLastSeq[group] = std::max(rest.groupLastSeq[group], seq);
    ++rest.groupsVersion;
}

void LeaveGroupResting(StageRun& run, cStageChara& chara) {
    RestingCharas& rest = run.rest;
    if (chara.m_nGroupList >= 0 && static_cast<size_t>(chara.m_nGroupList) < rest.parked.size())
        rest.parked[static_cast<size_t>(chara.m_nGroupList)].erase(chara.m_itGroup);
    chara.m_nGroupList = -1;
}

size_t RestingCount(const StageRun& run) {
    return run.rest.restingCount;
}

void RestAndWake(StageRun& run) {
    RestingCharas& rest = run.rest;
    if (g_watch) g_watch->Point(run, "the step's start");
    SyncCharas(run);
    ++rest.steps;
    if (!g_resting) {
        if (rest.restingCount != 0) WakeAll(run);
        return;
    }
    bool rested = false;
    for (cStageChara* c : rest.awake)
        if (CanRest(run, *c)) {
            ComeToRest(run, *c);
            rested = true;
        }
    if (rested) {
        std::erase_if(rest.awake, [](const cStageChara* c) { return c->Rest().Resting(); });
        ++rest.version;
    }
    // Those the camera reaches now: the activity finds them in their appearance area.
    const RectD view = ViewRect(run.state);
    std::vector<cStageChara*> reached;
    if (rest.restingCount != 0)
        for (int g = kFirstGroup; g <= kLastGroup; ++g)
            RestingAcross(rest, g, view.left, view.right, [&](cStageChara& c) {
                if (c.IsInViewAxes(false, c.m_bIgnoreY != 0)) reached.push_back(&c);
            });
    WakeMany(run, std::move(reached));
}

void Wake(StageRun& run, cStageChara& chara) {
    if (chara.Rest().Resting()) WakeMany(run, {&chara});
}

void WakeEach(StageRun& run, std::vector<cStageChara*> charas) {
    std::erase_if(charas, [](const cStageChara* c) { return !c->Rest().Resting(); });
    WakeMany(run, std::move(charas));
}

void RelinkResting(StageRun& run, const cChara& gone, const std::function<void()>& clear) {
    // Waking and coming to rest again at once leave it where it rests in every list, its
    // key and its drawing's count as they were: only the test hook sees it go and come back
    // (found here by a walk over the resting ones, which only the tests pay for).
    if (!g_watch || run.rest.restingCount == 0) {
        clear();
        return;
    }
    std::vector<uint32_t> ids;
    for (const auto& [id, slot] : gone.ReferrerIds()) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    std::vector<cStageChara*> resting;
    ForEachResting(run.rest, [&](cStageChara& c) {
        if (std::binary_search(ids.begin(), ids.end(), c.m_nId)) resting.push_back(&c);
    });
    for (cStageChara* c : resting) g_watch->Leaving(run, *c);
    clear();
    for (cStageChara* c : resting) g_watch->Rested(run, *c);
}

void WakeForHits(StageRun& run) {
    RestingCharas& rest = run.rest;
    if (g_watch) g_watch->Point(run, "the hits");
    if (rest.restingCount == 0) return;
    for (const cShotObj& s : run.shots) {
        WakeNear(run, s.m_rcAttack, false);
        WakeNear(run, RectD{s.m_dX, s.m_dY, s.m_dRight, s.m_dBottom}, false);
    }
    for (cPlayer& p : run.objects.players) WakeNear(run, BodyReach(p), false);
    std::vector<cStageChara*> reached;
    for (const cStageChara* c : rest.awake)
        RestingBodiesMet(rest, c->m_nGroupList, BodyReach(*c),
                         [&](cStageChara& o) { reached.push_back(&o); });
    WakeMany(run, std::move(reached));
}

void WakeGroup(StageRun& run, uint32_t group) {
    RestingCharas& rest = run.rest;
    if (group >= run.charaGroups.size()) return;
    if (rest.groupAwakeUntil.size() < run.charaGroups.size())
        rest.groupAwakeUntil.resize(run.charaGroups.size(), 0);
    uint32_t& until = rest.groupAwakeUntil[group];
    // While the group is held awake none of its members came to rest.
    const bool held = until > rest.steps;
    until = rest.steps + kAwakeHold;
    if (held || group >= rest.parked.size() || rest.parked[group].empty()) return;
    std::vector<cStageChara*> members;
    for (cChara* c : rest.parked[group]) members.push_back(static_cast<cStageChara*>(c));
    WakeMany(run, std::move(members));
}

void NoteDrawn(StageRun& run, int paused, bool layered) {
    RestingCharas& rest = run.rest;
    if (g_watch) g_watch->Point(run, "the drawing");
    // The camera moved in the frame's steps: those whose drawing may reach the screen now
    // wake and are drawn (a character is drawn, off the view or on it, while it is active).
    WakeNear(run, ViewRect(run.state), true);
    DrawnFrames& d = rest.drawn;
    ++d.all;
    d.unpaused += paused ? 0 : 1;
    d.layered += layered ? 1 : 0;
    d.layeredUnpaused += layered && !paused ? 1 : 0;
    rest.drawCamX = run.state.scrollX.m_dPos;
    rest.drawCamY = run.state.scrollY.m_dPos;
}

void SweepErasedFromAwake(StageRun& run) {
    RestingCharas& rest = run.rest;
    const size_t before = rest.awake.size();
    std::erase_if(rest.awake, [](const cStageChara* c) { return c->m_bErasePending != 0; });
    if (rest.awake.size() != before) ++rest.version;
}

std::list<cStageChara>::iterator ForgetErased(StageRun& run, cStageChara& chara) {
    RestingCharas& rest = run.rest;
    if (chara.Rest().Resting()) {
        if (g_watch) g_watch->Leaving(run, chara);
        LeaveGroupResting(run, chara);
        DropResting(rest, {&chara});
        K::Resting(chara) = 0;
    }
    const auto at = std::lower_bound(rest.awake.begin(), rest.awake.end(), &chara, BySeq);
    if (at != rest.awake.end() && *at == &chara) {
        rest.awake.erase(at);
        ++rest.version;
    }
    --rest.listed;
    const auto node = rest.nodes.find(&chara);
    if (node == rest.nodes.end()) return run.objects.charas.end();
    const auto it = node->second;
    rest.nodes.erase(node);
    return it;
}
