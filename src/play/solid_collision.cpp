// Landing on, riding, being pushed by and being crushed between solid characters.
#include "play/solid_collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/maths.h"
#include "data/flow_record.h"
#include "data/global_data.h"
#include "objects/chara.h"
#include "objects/map_cell.h"
#include "objects/stage_chara.h"
#include "play/box_grid.h"
#include "play/map_collision.h"
#include "play/stage_run.h"

namespace {

constexpr int kNudgeLimit = 15;
constexpr double kRideStrip = 5.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
enum Contact { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

RectD RectOf(const cGameObj& obj) {
    return {obj.m_dX, obj.m_dY, obj.m_dRight, obj.m_dBottom};
}

bool IsSolid(const cStageChara& c) {
    return c.m_Def.m_bBlockChara && c.m_bActive && !c.m_bRemoved;
}

bool PassesBlocks(const cChara& obj) {
    return obj.m_bGravityOff && obj.m_nMoveKind == 0;
}

double FrameFactor() {
    const double f = g_Stage.m_dFrameFactor;
    return f > 0.0 ? f : 1.0;
}

// Twice the middle, in dots: what the meetings compare, free of a halving.
double TwiceCentreX(const RectD& r) {
    return r.left + r.right;
}
double TwiceCentreY(const RectD& r) {
    return r.top + r.bottom;
}

// How far two bodies overlap across (on x) and deep (on y), plus one: 1 where the edge of
// one lies on the other's, 0 where they touch (a dot apart). Sums of tenths of a dot leave
// rounding errors: less than kRounding more or less than a whole number is that number.
double Across(const RectD& a, const RectD& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) + 1.0;
}
double Deep(const RectD& a, const RectD& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1.0;
}
constexpr double kRounding = 1e-6;

// Whether two bodies are drawn sharing a dot column (as the map's floor is met by the
// columns a body is drawn on): one stands on the other only so.
bool ShareColumns(const RectD& a, const RectD& b) {
    return std::floor(a.left) <= std::floor(b.right) && std::floor(b.left) <= std::floor(a.right);
}

// Whether two bodies stand side by side: overlapping on y, more deep than across, or with
// one middle (they part aside, never one onto the other).
bool SideBySide(const RectD& a, const RectD& b) {
    const double overlapX = std::min(a.right, b.right) - std::max(a.left, b.left) + 1.0;
    const double overlapY = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1.0;
    return overlapY > 0.0 && (overlapY > overlapX || (TwiceCentreX(a) == TwiceCentreX(b) &&
                                                      TwiceCentreY(a) == TwiceCentreY(b)));
}

// Two bodies stopped side by side touch: the left edge of the one on the right lies this
// far past the right edge of the one on the left (edges are the last dots of the bodies).
// A wall of solids holds a body there and nowhere else, so one pressing on stands still.
constexpr double kStopGap = 1.0;

// Where a body `w` dots wide stands stopped beside the solid `r`: on its left (`right`: the
// solid is on the body's right) or on its right.
double StopBeside(const RectD& r, double w, bool right) {
    return right ? r.left - w - (kStopGap - 1.0) : r.right + kStopGap;
}

// The same for a block character that stops at solids, where the solid is drawn (`r`), for
// one that stood at `was` at the step's start: drawn beside the solid there, it stands
// there, never put back within the dot it stands in (that would carry those it carries to
// and fro).
double StopBesideFrom(const RectD& r, double w, bool right, const RectD& was) {
    const double x = StopBeside(r, w, right);
    if (right) return std::floor(was.right) < r.left ? std::max(x, was.left) : x;
    return std::floor(was.left) > r.right ? std::min(x, was.left) : x;
}

// Overlap of more than touching edges.
bool OverlapsInside(const RectD& a, const RectD& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// The block characters in list order, the only ones that can be solid, taken anew when
// characters were made or erased since: every character made takes the next object id
// and every one erased leaves the list shorter, so the two numbers tell.
const std::vector<cStageChara*>& BlockCharas(StageRun& run) {
    BlockCharaList& blocks = run.blockCharas;
    if (blocks.idCounter != run.objectIdCounter || blocks.charas != run.objects.charas.size()) {
        blocks.list.clear();
        ForEachBlockChara(run, run.rest, [&](cStageChara& c) {
            blocks.list.push_back(&c);
            return true;
        });
        blocks.idCounter = run.objectIdCounter;
        blocks.charas = run.objects.charas.size();
    }
    return blocks.list;
}

// Whether a body's bottom row has come down onto the top row of a solid under it, as a body
// meets the map's floor when its bottom row enters the floor's cells. A solid that settles on
// the ground keeps its landing's fraction of a dot, so its top lies inside a dot row: a rider
// sinking onto it would be drawn a dot into it before the two overlap.
bool ReachesTopRow(const RectD& me, const RectD& solid) {
    return me.right >= solid.left && me.left <= solid.right && me.bottom <= solid.bottom &&
           TruncToInt32(me.bottom) >= TruncToInt32(solid.top);
}

// Whether `rider` rides `solid`.
bool RidesOn(const cChara& rider, const cChara& solid) {
    return rider.Rides() && rider.RiddenId() == solid.m_nId;
}

// ---- Ties -------------------------------------------------------------------------------
//
// Every choice between two bodies alike in what a meeting measures, in one place: none goes
// by where the stage lists them.

// Of two solids whose tops are level under an object, the one it stands on (-1 `a`, 1 `b`,
// 0 neither): the one under its middle, then the one moving the less across in this step
// (what the rider would be carried by), then the one whose middle is nearer its own, then
// the one whose top lies higher within the dot row (the one a body coming down meets first).
int FootingOrder(const RectD& me, const cStageChara& a, const RectD& ar, const cStageChara& b,
                 const RectD& br) {
    const double middle = TwiceCentreX(me) / 2;
    const bool aUnder = ar.left <= middle && middle <= ar.right;
    const bool bUnder = br.left <= middle && middle <= br.right;
    if (aUnder != bUnder) return aUnder ? -1 : 1;
    const double aMoves = std::fabs(ar.left - a.m_rcPrevStep.left);
    const double bMoves = std::fabs(br.left - b.m_rcPrevStep.left);
    if (aMoves != bMoves) return aMoves < bMoves ? -1 : 1;
    const double aAway = std::fabs(TwiceCentreX(ar) - TwiceCentreX(me));
    const double bAway = std::fabs(TwiceCentreX(br) - TwiceCentreX(me));
    if (aAway != bAway) return aAway < bAway ? -1 : 1;
    if (ar.top != br.top) return ar.top < br.top ? -1 : 1;
    return 0;
}

// The same for `obj`, two alike in all of that by the one it rides already (a tie never
// moves it from one to the other: they may differ in what they do next), then by the one
// whose own speed across is the nearer its own (the one that carries it the less off its
// way once they go apart), then by the one placed first: standing alike and going alike,
// either carries the object the same way, and the choice is made again in the next step.
bool BetterFooting(const cChara& obj, const RectD& me, const cStageChara& a, const RectD& ar,
                   const cStageChara& b, const RectD& br) {
    const int order = FootingOrder(me, a, ar, b, br);
    if (order != 0) return order < 0;
    if (RidesOn(obj, a) != RidesOn(obj, b)) return RidesOn(obj, a);
    const double aOff = std::fabs(a.m_dVX - obj.m_dVX), bOff = std::fabs(b.m_dVX - obj.m_dVX);
    if (aOff != bOff) return aOff < bOff;
    return a.m_nId < b.m_nId;
}

// Of two bodies (`a` standing at `ar`, `b` at `br`), which counts as on the left of the
// other: -1 `a`, 1 `b`, 0 neither. Where their middles lie; with one middle, the one that
// came from further left in the step (moved the more to the right, or the less to the left),
// then the one going the more to the right, then the one going the more to the right of its
// own (two carried at the step's top speed move alike whatever each walks): each as the
// other's mirror image would have it, and none by where the stage lists them. The one rule
// of the side that two overlapping bodies are told apart by: a side met by where they
// stand, the parting of two inside each other, a push out of a solid, the enclosure test
// and those holding a pushed one.
int SideOrder(const cChara& a, const RectD& ar, const cChara& b, const RectD& br) {
    if (TwiceCentreX(ar) != TwiceCentreX(br)) return TwiceCentreX(ar) < TwiceCentreX(br) ? -1 : 1;
    const double ma = ar.left - a.m_rcPrevStep.left, mb = br.left - b.m_rcPrevStep.left;
    if (ma != mb) return ma > mb ? -1 : 1;
    if (a.m_dVX != b.m_dVX) return a.m_dVX > b.m_dVX ? -1 : 1;
    if (a.OwnSpeedX() != b.OwnSpeedX()) return a.OwnSpeedX() > b.OwnSpeedX() ? -1 : 1;
    return 0;
}

// Whether an object counts as on the left of a solid it overlaps: by the rule of sides, and
// alike in all of that, on the left (the object standing meets the solid on its right first).
bool ObjectLeftOf(const cChara& obj, const RectD& me, const cStageChara& s, const RectD& r) {
    return SideOrder(obj, me, s, r) <= 0;
}

// Of the solids over an object, the one whose bottom stops its rise (and gives it its
// speed): the lowest bottom; of level ones the one coming down the fastest. `top` and `vy`:
// one dot under the best bottom so far, and that one's speed.
bool StopsRiseFirst(const RectD& r, double rVy, double top, double vy) {
    return r.bottom + 1.0 > top || (r.bottom + 1.0 == top && rVy > vy);
}

// ---- Where the solids are met -------------------------------------------------------------

// Block characters that stop at solids settled side by side along x in the step: the
// pairs of their ids, each pair both ways, in the order of the first.
using Neighbours = std::vector<std::pair<uint32_t, uint32_t>>;

// How high each block character that stops at solids may be lifted in the step, from where
// each stood once all of them had moved: as far as the map over it lets it, and under each
// that stood over it at the step's start and shares a dot column with it no higher than its
// top's dot row right under that one's bottom row where that one may go in its turn (a flier
// goes nowhere it did not move to itself, nor does one that passes through blocks). A stack
// lifted into a ceiling stops under it, each in it where the one over it stops; nothing
// rises into one the map holds. Worked out for one only when it rises (few do), once.
class LiftRoom {
  public:
    LiftRoom(const std::vector<cStageChara*>& list, const std::vector<RectD>& rects)
        : list_(list),
          rects_(rects),
          room_(list.size(), std::nan("")),
          byLeft_(list.size()),
          prev_(list.size()) {
        for (size_t i = 0; i < list.size(); ++i) {
            byLeft_[i] = i;
            widest_ = std::max(widest_, rects[i].right - rects[i].left);
            prev_[i] = list[i]->m_rcPrevStep;
        }
        std::sort(byLeft_.begin(), byLeft_.end(),
                  [&](size_t a, size_t b) { return rects[a].left < rects[b].left; });
    }
    // The least y the one at `i` in the block character list may be lifted to.
    double Of(size_t i);

  private:
    const std::vector<cStageChara*>& list_;
    const std::vector<RectD>& rects_;
    std::vector<double> room_;  // NaN: not worked out yet
    // The list by left edge, and the widest body: those sharing a column are looked up.
    std::vector<size_t> byLeft_;
    double widest_ = 0.0;
    std::vector<RectD> prev_;  // where each stood at the step's start, side by side
};

}  // namespace

// Named, not unnamed: the standing filing of solid_collision.h holds an index.
namespace solid_index {

// The block characters of a settling by where they swept and by id: their swept rectangles
// filed by the columns of dots they span, so that a query about one place meets only those
// whose sweep reaches its columns (on a crowded stage most of them are far away), and their
// places in the list by id.
class SettleIndex {
  public:
    SettleIndex(const std::vector<cStageChara*>& list, const std::vector<RectD>& swept) {
        ids_.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            ids_.emplace_back(list[i]->m_nId, static_cast<uint32_t>(i));
        std::sort(ids_.begin(), ids_.end());
        double lo = kInf, hi = -kInf;
        for (const RectD& r : swept)
            if (std::isfinite(r.left) && std::isfinite(r.right))
                lo = std::min(lo, r.left), hi = std::max(hi, r.right);
        if (lo > hi) lo = hi = 0.0;
        first_ = std::floor(lo / kDots);
        last_ = std::floor(hi / kDots) - first_;
        columns_.resize(static_cast<size_t>(last_) + 1);
        // (A body of no width has its right edge left of its left one: filed over both.)
        for (size_t i = 0; i < swept.size(); ++i)
            for (size_t c = Column(std::min(swept[i].left, swept[i].right)),
                        e = Column(std::max(swept[i].left, swept[i].right));
                 c <= e; ++c)
                columns_[c].push_back(static_cast<uint32_t>(i));
    }

    // The place in the list of the one with this id (the first, should two share it); none:
    // the list's length.
    size_t Of(uint32_t id) const {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), std::pair{id, 0u});
        return it != ids_.end() && it->first == id ? it->second : ids_.size();
    }

    // Into `found`: every index whose sweep may reach the dots from `left` to `right`, each
    // once, in increasing order (the order of the list).
    void Near(double left, double right, std::vector<uint32_t>& found) const {
        const size_t from = Column(left), to = Column(right);
        found.assign(columns_[from].begin(), columns_[from].end());
        for (size_t c = from + 1; c <= to; ++c) {
            // Each column is in list order: the union of two keeps it.
            std::vector<uint32_t>& both = merged_;
            both.clear();
            std::set_union(found.begin(), found.end(), columns_[c].begin(), columns_[c].end(),
                           std::back_inserter(both));
            found.swap(both);
        }
    }

  private:
    static constexpr double kDots = 64.0;
    // The column of `x`: what lies before the first or beyond the last (or is no number)
    // falls in the end column on its side.
    size_t Column(double x) const {
        const double c = std::floor(x / kDots) - first_;
        if (!(c > 0.0)) return 0;
        return static_cast<size_t>(std::min(c, last_));
    }

    double first_ = 0.0, last_ = 0.0;
    std::vector<std::vector<uint32_t>> columns_;
    std::vector<std::pair<uint32_t, uint32_t>> ids_;
    mutable std::vector<uint32_t> merged_;  // scratch of Near, which uses it up within
    // The lists lent to the queries running (a query's callback may run another), kept
    // from one query to the next: they allocate only while they grow.
    mutable std::deque<std::vector<uint32_t>> lists_;
    mutable size_t lent_ = 0;
    friend class Lent;
};

// A list of places in the block character list lent by an index for one query and given
// back when the query ends; none without an index.
class Lent {
  public:
    explicit Lent(const SettleIndex* index) : index_(index) {
        if (!index_) return;
        if (index_->lent_ == index_->lists_.size()) index_->lists_.emplace_back();
        list_ = &index_->lists_[index_->lent_++];
        list_->clear();
    }
    ~Lent() {
        if (index_) --index_->lent_;
    }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;
    std::vector<uint32_t>& operator*() const { return *list_; }
    const std::vector<uint32_t>* get() const { return list_; }

  private:
    const SettleIndex* index_;
    std::vector<uint32_t>* list_ = nullptr;
};

}  // namespace solid_index

namespace {

using solid_index::Lent;
using solid_index::SettleIndex;

// Where an object meets the solids: where they stand, or, while the block characters
// settle against one another, where each stood once all of them had moved in the step
// (`moved`, in the order of the block character list). Then no block character meets
// another where that one's own settling has put it, and the list order changes nothing.
// Those that stop at solids and stood side by side were settled along x before (`sides`):
// every other meeting takes them as they were left there.
struct Solids {
    StageRun& run;
    const std::vector<RectD>* moved = nullptr;
    const Neighbours* sides = nullptr;
    const std::vector<RectD>* swept = nullptr;  // what each swept, to where it stood then
    const SettleIndex* index = nullptr;         // the same, filed by columns; ids
    // The least y each may be lifted to in the step.
    class LiftRoom* room = nullptr;
    // Whether any of them is a solid that does not stop at solids (while they settle, the
    // only ones that can box one in).
    bool unstopped = true;
    // Outside a settling (StandingSolids): the same filed by the cells each swept to where it
    // stands, where those near an object are looked for (`index` lends the lists).
    BoxGrid* cells = nullptr;

    // Whether the object and the solid were settled side by side.
    bool Beside(const cChara& obj, const cStageChara& s) const {
        return sides &&
               std::binary_search(sides->begin(), sides->end(), std::pair{obj.m_nId, s.m_nId});
    }
};

// The rectangle a body swept in the step: both of its places and all between.
RectD Swept(const RectD& prev, const RectD& cur) {
    return {std::min(prev.left, cur.left), std::min(prev.top, cur.top),
            std::max(prev.right, cur.right), std::max(prev.bottom, cur.bottom)};
}

// The solids an object meets, each with the rectangle it is met at: every other one but
// those riding it, and of those only the ones `near` passes (it sees each rectangle first,
// before the solid's other fields). A load is settled on its own turn, as it lands on what
// it rides: a lift is never stopped, pushed or crushed by what stands on it.
template <class Near, class Fn>
void ForEachSolidIf(const Solids& at, const cChara& obj, Near near, Fn fn, bool loads = false,
                    const std::vector<uint32_t>* among = nullptr) {
    const std::vector<cStageChara*>& list = BlockCharas(at.run);
    const bool moved = at.moved && at.moved->size() == list.size();
    const auto visit = [&](size_t i) {
        if (moved && !near(i, (*at.moved)[i])) return;
        cStageChara& s = *list[i];
        const RectD r = moved ? (*at.moved)[i] : RectOf(s);
        if ((moved || near(i, r)) && IsSolid(s) && s.m_nId != obj.m_nId && &s != &obj &&
            (loads || !RidesOn(s, obj)))
            fn(s, r);
    };
    if (among)
        for (const uint32_t i : *among) visit(i);
    else
        for (size_t i = 0; i < list.size(); ++i) visit(i);
}

template <class Fn>
void ForEachSolid(const Solids& at, const cChara& obj, Fn fn) {
    ForEachSolidIf(
        at, obj, [](size_t, const RectD&) { return true; }, fn);
}

// The same, of the one the object rides alone.
template <class Fn>
void ForEachSolidRidden(const Solids& at, const cChara& obj, Fn fn) {
    const Lent ridden(at.index);
    if (at.index)
        if (const size_t i = at.index->Of(obj.RiddenId()); i < BlockCharas(at.run).size())
            (*ridden).push_back(static_cast<uint32_t>(i));
    ForEachSolidIf(
        at, obj, [](size_t, const RectD&) { return true; }, fn, false, ridden.get());
}

// The same, passing over (while the block characters settle) those whose sweep in the step
// reaches no dot from `left` to `right`: where they stood and where they stand lie beyond.
template <class Fn>
void ForEachSolidOver(const Solids& at, const cChara& obj, double left, double right, Fn fn) {
    const bool filed = at.index && at.swept && at.swept->size() == BlockCharas(at.run).size();
    const Lent among(filed ? at.index : nullptr);
    if (filed) at.index->Near(left, right, *among);
    ForEachSolidIf(
        at, obj, [](size_t, const RectD&) { return true; }, fn, false, among.get());
}

// The solids that can have met the object in this step, or lie within two dots of it (its
// bottom's dot row right over a solid's top row): those whose sweep reaches the object's
// (reaching `down` dots further down: a rider follows what it rides down). The others are
// passed over before any test of the meeting, which on a crowded stage is most of them.
template <class Fn>
void ForEachSolidNear(const Solids& at, const cChara& obj, Fn fn, bool loads = false,
                      double down = 0.0) {
    const RectD mine = Swept(obj.m_rcPrevStep, RectOf(obj));
    const RectD reach = {mine.left - 2.0, mine.top - 2.0, mine.right + 2.0,
                         mine.bottom + 2.0 + down};
    const std::vector<cStageChara*>& list = BlockCharas(at.run);
    const bool swept = at.swept && at.swept->size() == list.size();
    // Only those filed in the columns of the reach can overlap it (outside a settling, those
    // filed in its cells by where they swept to where they stand: see StandingSolids).
    const Lent among(swept || !at.moved ? at.index : nullptr);
    if (among.get() && at.cells)
        at.cells->Candidates(reach, 0, *among);
    else if (among.get())
        at.index->Near(reach.left, reach.right, *among);
    ForEachSolidIf(
        at, obj,
        [&](size_t i, const RectD& r) {
            return (swept ? (*at.swept)[i] : Swept(list[i]->m_rcPrevStep, r)).Overlaps(reach);
        },
        fn, loads, among.get());
}

// Whether a solid stops at other solids itself (under gravity, or flying and stopped by
// blocks; one that passes through blocks or dies at them does not): such ones meet one
// another as the block characters settle, none pushing another.
bool StopsAtSolids(const cChara& s) {
    return !s.m_bGravityOff || s.m_nMoveKind == 1;
}

// Where the solids beside the object (standing at `me`) hold it (those sharing its rows,
// not inside it): it stops there, touching them, when a solid on its other side pushes it
// on, however far (between two that pass through blocks, it is squeezed). One that stops at
// solids and stood over or under it at the step's start meets it only there, never aside.
void Holds(const Solids& at, const cChara& obj, const RectD& me, double& left, double& right) {
    if (!at.moved) return;
    ForEachSolid(at, obj, [&](cStageChara& s, const RectD& r) {
        if (Deep(me, r) < 1.0 - kRounding || Across(me, r) >= 1.0 - kRounding) return;
        if (StopsAtSolids(s) && Deep(obj.m_rcPrevStep, s.m_rcPrevStep) < 1.0 + kRounding) return;
        if (ObjectLeftOf(obj, me, s, r))
            right = std::min(right, StopBeside(r, obj.m_nBodyWidth, true));
        else
            left = std::max(left, StopBeside(r, obj.m_nBodyWidth, false));
    });
}

// The least y a block character may be lifted to in the step (see LiftRoom).
double Room(const Solids& at, const cChara& obj) {
    if (!at.room) return -kInf;
    const std::vector<cStageChara*>& list = BlockCharas(at.run);
    // Found by its id (the first with it), else in the list.
    if (const size_t i = at.index ? at.index->Of(obj.m_nId) : list.size();
        i < list.size() && list[i] == &obj)
        return at.room->Of(i);
    const auto it = std::find(list.begin(), list.end(), &obj);
    return it != list.end() ? at.room->Of(size_t(it - list.begin())) : -kInf;
}

// The most the y of an object (standing at `me`) may be with the block characters that
// stop at solids under it, where they have settled: pushed down from above, it is pressed
// against the highest of them.
double HeldBelow(const Solids& at, const cChara& obj, const RectD& me) {
    double most = kInf;
    if (!at.moved) return most;
    ForEachSolid(at, obj, [&](cStageChara& s, const RectD&) {
        const RectD r = RectOf(s);
        if (StopsAtSolids(s) && TwiceCentreY(r) > TwiceCentreY(me) && r.left <= me.right &&
            me.left <= r.right)
            most = std::min(most, r.top - obj.m_nBodyHeight);
    });
    return most;
}

// The least the y of an object (standing at `me`) may be under the solids that fly over it
// (those under gravity over it are lifted in their turn): lifted, it stops where it touches
// the lowest of them to the dot, where it stood at the step's start or moved to, whichever
// is lower (it never pushes one).
double HeldAbove(const Solids& at, const cChara& obj, const RectD& me) {
    double least = -kInf;
    if (!at.moved) return least;
    // Sharing a dot column with it: within its first and last dot columns.
    const double left = std::floor(me.left), right = std::floor(me.right) + 1.0;
    ForEachSolidOver(at, obj, left, right, [&](cStageChara& s, const RectD& r) {
        if (s.m_bGravityOff && r.bottom < me.top && ShareColumns(r, me))
            least = std::max(least, std::floor(std::max(r.bottom, s.m_rcPrevStep.bottom)) + 1.0);
    });
    return least;
}

// What is ridden is solid.
cStageChara* FindSolid(StageRun& run, uint32_t id) {
    for (cStageChara* s : BlockCharas(run))
        if (s->m_nId == id && !s->m_bRemoved) return s;
    return nullptr;
}

RectD StripBelow(const cChara& obj) {
    return {obj.m_dX, obj.m_dBottom, obj.m_dRight, obj.m_dBottom + kRideStrip};
}

// Candidates of one call: the largest left and top, the smallest right and bottom.
struct Candidates {
    double left = -kInf, right = kInf, top = -kInf, bottom = kInf;
    bool hasLeft() const { return left != -kInf; }
    bool hasRight() const { return right != kInf; }
    bool hasTop() const { return top != -kInf; }
    bool hasBottom() const { return bottom != kInf; }
};

// How a solid met the object in this step, told from where the two stood at its start
// (their rectangles of the previous step) and where they stand now, the solid moving
// against the object: from the side it came from, or they overlapped already at the
// start, or they did not meet. Each side's own move counts, and a solid that went right
// through the object in one step (a fast one, at the higher hit levels) met it as well.
// A pair that moved further against each other than two bodies at the top speed can (a
// warp) was put where it stands: placed onto each other, or not met.
enum class Met { kNot, kAlready, kPlaced, kLeft, kRight, kAbove, kBelow };

// The part of the step (0 its start, 1 its end) in which the two overlap on one axis,
// edges included. `lo0` and `lo1` are the solid's low edge less the object's at the start
// and at the end; `solid` and `obj` their extents (size less one).
struct Span {
    double enter, exit;
};
Span AxisOverlap(double lo0, double lo1, double solid, double obj) {
    const double d = lo1 - lo0;
    if (d == 0.0) return lo0 >= -solid && lo0 <= obj ? Span{-kInf, kInf} : Span{kInf, -kInf};
    const double a = (-solid - lo0) / d, b = (obj - lo0) / d;
    return {std::min(a, b), std::max(a, b)};
}

Met HowMet(const RectD& solidPrev, const RectD& solid, const RectD& mePrev, const RectD& me) {
    // Two bodies whose sweeps lie apart neither overlap nor met in the step: most pairs of
    // a crowded stage, told before any of the sums below.
    if (!Swept(solidPrev, solid).Overlaps(Swept(mePrev, me))) return Met::kNot;
    const Met standing = solid.Overlaps(me) ? Met::kAlready : Met::kNot;
    const double dx0 = solidPrev.left - mePrev.left, dx1 = solid.left - me.left;
    const double dy0 = solidPrev.top - mePrev.top, dy1 = solid.top - me.top;
    const double reach = 2.0 * g_Stage.m_dStepMaxSpeed;
    if (std::fabs(dx1 - dx0) > reach || std::fabs(dy1 - dy0) > reach)
        return standing == Met::kAlready ? Met::kPlaced : Met::kNot;
    const Span x = AxisOverlap(dx0, dx1, solid.right - solid.left, me.right - me.left);
    const Span y = AxisOverlap(dy0, dy1, solid.bottom - solid.top, me.bottom - me.top);
    const double enter = std::max(x.enter, y.enter), exit = std::min(x.exit, y.exit);
    // Apart all through the step, or overlapping already at its start.
    if (enter > exit || enter > 1.0 || exit < 0.0 || enter <= 0.0) return standing;
    // The axis met last is the side they met on; a corner met on both at once is met from
    // above or below. Apart at the end, they met only if one went through the other
    // across that side: a corner brushed in passing (a body walking off an edge as it
    // sinks) is no contact.
    if (y.enter >= x.enter) {
        if (standing == Met::kNot && !(x.enter <= 1.0 && x.exit >= 1.0)) return Met::kNot;
        return dy0 > 0.0 ? Met::kBelow : Met::kAbove;
    }
    if (standing == Met::kNot && !(y.enter <= 1.0 && y.exit >= 1.0)) return Met::kNot;
    return dx0 > 0.0 ? Met::kRight : Met::kLeft;
}

// The object's flows of touching a block character, once for each solid it touched in
// this step, with that solid as the other party.
template <class Touched>
void StartTouches(const Solids& at, cChara& obj, Touched touched) {
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& r) {
        if (!at.Beside(obj, s) && touched(s, r))
            obj.StartFlowsByTrigger(kTriggerTouchedBlockChara, &s);
    });
}

// A character keeps itself inside the stage as it moves (the hero inside its scroll area or
// the view, any other character inside the stage). Pushed past that end by a solid, it is
// held there as by a map wall, and touches the end: the solid and the end on its two
// sides squeeze it, where without the contact the solid would slide over it and throw it
// out on the far side.
void SetX(cChara& obj, double x) {
    obj.m_dX = x;
    obj.OnMovedX();
    if (obj.m_dX > x) obj.m_abContact[kLeft] = 1;
    if (obj.m_dX < x) obj.m_abContact[kRight] = 1;
}

void SetY(cChara& obj, double y) {
    obj.m_dY = y;
    obj.OnMovedY();
}

// A side push that the map stops: the object goes toward x by steps shorter than a block
// and stays in the first wall on its way, which the map's recheck then puts it out of on
// the side it came from, against that wall. However fast the solid that pushes, it never
// carries the object through a wall. One already in the map goes straight there.
void SlideX(cChara& obj, double x) {
    constexpr double kStep = 8.0;
    const double from = obj.m_dX;
    if (obj.CornerCellsSolid()) return SetX(obj, x);
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(x - from) / kStep)));
    for (int k = 1; k <= steps; ++k) {
        SetX(obj, k == steps ? x : from + (x - from) * k / steps);
        if (obj.CornerCellsSolid()) return;
    }
}

// Stopped between `low` and `high` along y (x): past either, it is put there, touching what
// stopped it on that side.
void StopWithinY(cChara& obj, double low, double high) {
    if (obj.m_dY > high) {
        obj.m_abContact[kBottom] = 1;
        SetY(obj, high);
    }
    if (obj.m_dY < low) {
        obj.m_abContact[kTop] = 1;
        SetY(obj, low);
    }
}

void StopWithinX(cChara& obj, double low, double high) {
    if (obj.m_dX > high) {
        obj.m_abContact[kRight] = 1;
        SlideX(obj, high);
    }
    if (obj.m_dX < low) {
        obj.m_abContact[kLeft] = 1;
        SlideX(obj, low);
    }
}

// The sides of an object that commands move on which a solid met it in this step. Met
// on a side, that side; overlapping it already, the sides into which the solid itself
// moved in this step (past the object's edge as it stands now). At most one of left and
// right, and of top and bottom.
struct Entry {
    bool left = false, right = false, top = false, bottom = false;
    bool Any() const { return left || right || top || bottom; }
};
// The dots a body is drawn on: its edges' dot columns and rows.
RectD Drawn(const RectD& r) {
    return {std::floor(r.left), std::floor(r.top), std::floor(r.right), std::floor(r.bottom)};
}

// Told where they are drawn (`drawn`), as the map's walls meet a body, a block character met
// by a solid never stands drawn a dot inside it.
Entry EntryOf(const cStageChara& s, const RectD& solid, const cChara& obj, bool drawn = false) {
    const RectD cur = drawn ? Drawn(solid) : solid;
    const RectD me = drawn ? Drawn(RectOf(obj)) : RectOf(obj);
    const RectD prev = drawn ? Drawn(s.m_rcPrevStep) : s.m_rcPrevStep;
    const RectD mePrev = drawn ? Drawn(obj.m_rcPrevStep) : obj.m_rcPrevStep;
    Entry e;
    switch (HowMet(prev, cur, mePrev, me)) {
        case Met::kLeft:
            e.left = true;
            break;
        case Met::kRight:
            e.right = true;
            break;
        case Met::kAbove:
            e.top = true;
            break;
        case Met::kBelow:
            e.bottom = true;
            break;
        case Met::kAlready:
        case Met::kPlaced:
            e.left = prev.right < me.left && cur.right >= me.left;
            e.right = !e.left && prev.left > me.right && cur.left <= me.right;
            e.top = prev.bottom < me.top && cur.bottom >= me.top;
            e.bottom = !e.top && prev.top > me.bottom && cur.top <= me.bottom;
            break;
        case Met::kNot:
            break;
    }
    return e;
}

// Objects that commands move along a fixed path: a solid met on a side stops them (block
// mode 1) or kills them (2), as a map block would. Met on the right or below, the object
// takes the candidate when it moved that way itself (or the solid moved on away from it),
// else it slips out of the solid across the other axis. Met on the left or above, it is
// pushed out on the far side, never left inside (with a wall, the view's edge or a solid
// holding it there, the play frame finds it squeezed); in block mode 2 it dies at it only
// when it moved into it itself.
void PushOut(const Solids& at, cChara& obj, int axis);

// Whether two bodies at the step's start stood side by side (sharing a dot row and not a
// dot column), one inside the other, or one over the other (sharing no dot row).
enum class Stood { kSideBySide, kInside, kOverUnder };
Stood StoodAt(const RectD& a, const RectD& b) {
    if (Deep(a, b) < 1.0 + kRounding) return Stood::kOverUnder;
    return Across(a, b) < 1.0 + kRounding ? Stood::kSideBySide : Stood::kInside;
}

// An object that commands move and a block character, both stopping at solids, one over the
// other at the step's start (or inside each other, not aside): going down into the one
// under it where that has settled, the object stops on it (`down`: the most its y may be);
// going up into the one over it, it stops under it (`up`: the least).
void StopOverUnder(const cChara& obj, const cStageChara& s, double& down, double& up) {
    const RectD& mePrev = obj.m_rcPrevStep;
    const RectD me = RectOf(obj), now = RectOf(s);
    if (StoodAt(mePrev, s.m_rcPrevStep) == Stood::kSideBySide) return;
    if (!ShareColumns(me, now)) return;
    if (TwiceCentreY(mePrev) < TwiceCentreY(s.m_rcPrevStep)) {
        // Its bottom's dot row right over the other's top row, as one under gravity lands.
        const double onTop = std::floor(now.top) + (me.bottom - std::floor(me.bottom));
        if (obj.m_dVY > 0.0 && TruncToInt32(me.bottom) >= TruncToInt32(now.top))
            down = std::min(down, std::max(onTop - obj.m_nBodyHeight, mePrev.top));
    } else if (obj.m_dVY < 0.0) {
        // Its top's dot row right under the other's bottom row; under one that flies too
        // (settled after it), under the lower of where that one stood and moved to.
        const double bottom =
            s.m_bGravityOff ? std::max(now.bottom, s.m_rcPrevStep.bottom) : now.bottom;
        if (TruncToInt32(me.top) <= TruncToInt32(bottom))
            up = std::max(up, std::min(std::floor(bottom) + 1.0, mePrev.top));
    }
}

// Moved along y by the solids while the block characters settle (from `before`), the object
// goes no further than where those that stop at solids beyond it hold it, and is never drawn
// inside one that passes through blocks beyond it: pressed against either, it is squeezed
// between it and the solid that moved it.
void PressOnHeld(const Solids& at, cChara& obj, const RectD& before) {
    const bool down = obj.m_dY > before.top;
    if (obj.m_dY == before.top) return;
    bool pressed = false;
    if (down) {
        const double held = std::max(HeldBelow(at, obj, before), before.top);
        if (obj.m_dY > held) SetY(obj, held), pressed = true;
    } else {
        // Lifted, it lifts its loads no further than they may go (as its own rise does).
        const double held =
            std::min(std::max(HeldAbove(at, obj, before), Room(at, obj)), before.top);
        if (obj.m_dY < held) SetY(obj, held), pressed = true;
    }
    const RectD me = Drawn(RectOf(obj));
    if (!pressed) {
        ForEachSolid(at, obj, [&](cStageChara& s, const RectD& r) {
            const RectD cur = Drawn(r);
            if (!StopsAtSolids(s) && cur.Overlaps(me) && !RidesOn(obj, s) &&
                (TwiceCentreY(cur) > TwiceCentreY(me)) == down)
                pressed = true;
        });
    }
    if (pressed) obj.m_abContact[kTop] = obj.m_abContact[kBottom] = 1;
}

int CollideMoved(const Solids& at, cChara& obj) {
    const double w = obj.m_nBodyWidth;
    const double h = obj.m_nBodyHeight;
    Candidates c;
    const cStageChara* rightSolid = nullptr;
    const cStageChara* bottomSolid = nullptr;
    // Block characters that stop at solids settled beside it before hold it where it stands;
    // the others that stop at solids meet it only from above or below.
    const RectD before = RectOf(obj);
    // Settling among the block characters, one that stops at solids stops at those that do
    // too: it goes over or under them no further than where they settled (it never pushes
    // them); beside them, it was settled along x.
    const bool settling = at.moved && StopsAtSolids(obj);
    double part = std::numeric_limits<double>::quiet_NaN();  // where it parts to aside
    double partOther = part;                                 // and where on the other side
    // The solids met, for their touches: a few, kept here, or looked for again past that.
    std::array<cStageChara*, 8> touched;
    size_t touches = 0;
    const auto touch = [&](cStageChara& s, const RectD& cur) {
        if (!at.Beside(obj, s) && EntryOf(s, cur, obj).Any()) {
            if (touches < touched.size()) touched[touches] = &s;
            ++touches;
        }
    };
    // Stopped over or under those first (its loads too, which stay where what holds them
    // held them: it lifts them no further): the solids that pass through blocks then meet it
    // where it stops.
    if (settling) {
        double stopDown = kInf, stopUp = -kInf;
        ForEachSolidNear(
            at, obj,
            [&](cStageChara& s, const RectD& cur) {
                if (!StopsAtSolids(s)) return;
                if (!RidesOn(s, obj)) touch(s, cur);
                StopOverUnder(obj, s, stopDown, stopUp);
            },
            true);
        StopWithinY(obj, stopUp, stopDown);
        // Rising, it lifts its loads no further than they may go, and stops under them there.
        const double room = obj.m_dY < obj.m_rcPrevStep.top ? Room(at, obj) : -kInf;
        if (obj.m_dY < room) {
            obj.m_abContact[kTop] = 1;
            SetY(obj, std::min(room, obj.m_rcPrevStep.top));
        }
    }
    // Where it stands stopped there: pushed on from there, it is held beyond.
    const RectD stopped = RectOf(obj);
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& r) {
        if (settling && StopsAtSolids(s)) return;
        touch(s, r);
        const Entry e = EntryOf(s, r, obj, settling);
        const RectD cur = settling ? Drawn(r) : r;
        const RectD& was = obj.m_rcPrevStep;
        // Placed inside it (or warped or summoned so), it parts aside, unpressed.
        if (settling && StoodAt(Drawn(was), Drawn(s.m_rcPrevStep)) == Stood::kInside) {
            const bool left = ObjectLeftOf(obj, RectOf(obj), s, r);
            const double x = StopBeside(cur, w, left), y = StopBeside(cur, w, !left);
            part = std::isnan(part) ? x : left ? std::min(part, x) : std::max(part, x);
            partOther = std::isnan(partOther) ? y
                        : left                ? std::max(partOther, y)
                                              : std::min(partOther, y);
            return;
        }
        if (e.left) {
            c.left = std::max(
                c.left, settling ? StopBesideFrom(cur, w, false, was) : StopBeside(cur, w, false));
        } else if (e.right) {
            const double x =
                settling ? StopBesideFrom(cur, w, true, was) : StopBeside(cur, w, true);
            if (x < c.right) c.right = x, rightSolid = &s;
        }
        if (e.top) {
            c.top = std::max(c.top, cur.bottom + 1);
        } else if (e.bottom && cur.top - h < c.bottom) {
            c.bottom = cur.top - h;
            bottomSolid = &s;
        }
    });
    if (touches <= touched.size()) {
        for (size_t i = 0; i < touches; ++i)
            obj.StartFlowsByTrigger(kTriggerTouchedBlockChara, touched[i]);
    } else {
        StartTouches(at, obj, [&](const cStageChara& s, const RectD& r) {
            return EntryOf(s, r, obj).Any();
        });
    }
    if (!std::isnan(part)) {
        // Held short of that side by those beside it or by the map, or drawn there inside
        // another that stops at solids, it parts to the other side where none of that is.
        double low = -kInf, high = kInf;
        Holds(at, obj, before, low, high);
        const auto held = [&](double x) {
            const double was = obj.m_dX;
            obj.m_dX = x;
            obj.OnMovedX();
            bool in = obj.CornerCellsSolid() != 0 || x < low || x > high;
            const RectD there = Drawn(RectOf(obj));
            obj.m_dX = was;
            obj.OnMovedX();
            ForEachSolid(at, obj, [&](cStageChara& s, const RectD&) {
                in = in || (StopsAtSolids(s) && Drawn(RectOf(s)).Overlaps(there));
            });
            return in;
        };
        if (held(part) && !held(partOther)) part = partOther;
        SlideX(obj, part);
    }
    if (obj.m_nMoveKind == 2) {
        if (c.hasLeft()) obj.m_abContact[kLeft] = 1;
        if (c.hasTop()) obj.m_abContact[kTop] = 1;
        const bool intoLeft = c.hasLeft() && obj.m_dVX < 0.0;
        const bool intoTop = c.hasTop() && obj.m_dVY < 0.0;
        return c.hasRight() || c.hasBottom() || intoLeft || intoTop ? 2 : 0;
    }
    if (c.hasLeft()) {
        obj.m_dAX = 0.0;
        obj.m_abContact[kLeft] = 1;
        obj.m_bPushed = 1;
        SlideX(obj, c.left);
    }
    if (c.hasTop()) {
        obj.m_dAY = 0.0;
        obj.m_abContact[kTop] = 1;
        obj.m_bPushed = 1;
        // Onto one that holds it: pressed against it, and stopped there.
        const RectD pushed = RectOf(obj);
        const double held = HeldBelow(at, obj, pushed);
        if (c.top > held) obj.m_abContact[kBottom] = 1;
        SetY(obj, std::min(c.top, std::max(held, obj.m_dY)));
        if (settling) PressOnHeld(at, obj, pushed);
    }
    if (c.hasRight()) {
        obj.m_dAX = 0.0;
        if (rightSolid->m_dX > rightSolid->m_rcPrevStep.left || obj.m_dVX > 0.0) {
            obj.m_abContact[kRight] = 1;
            obj.m_bPushed = 1;
            SlideX(obj, c.right);
        } else {
            PushOut(at, obj, 1);
            if (settling) PressOnHeld(at, obj, stopped);
        }
    }
    if (c.hasBottom()) {
        obj.m_dAY = 0.0;
        if (bottomSolid->m_dY > bottomSolid->m_rcPrevStep.top || obj.m_dVY > 0.0) {
            obj.m_abContact[kBottom] = 1;
            obj.m_bPushed = 1;
            const RectD pushed = RectOf(obj);
            SetY(obj, c.bottom);
            if (settling) PressOnHeld(at, obj, pushed);
        } else {
            const RectD pushed = RectOf(obj);
            PushOut(at, obj, 0);
            // Settling, held on the side it would slip out to by one settled beside it, it
            // slips nowhere: the solid under it lifts it, as one moving up into it does.
            double low = -kInf, high = kInf;
            if (settling) Holds(at, obj, before, low, high);
            if (obj.m_dX < low || obj.m_dX > high) {
                SlideX(obj, pushed.left);
                obj.m_abContact[kBottom] = 1;
                obj.m_bPushed = 1;
                SetY(obj, c.bottom);
                PressOnHeld(at, obj, pushed);
            }
        }
    }
    // Pushed on into one that holds it: pressed against it, and stopped there.
    double heldLeft = -kInf, heldRight = kInf;
    if (obj.m_dX != before.left) Holds(at, obj, before, heldLeft, heldRight);
    StopWithinX(obj, heldLeft, heldRight);
    // A block character pushed into the map is held there and squeezed: the map's recheck
    // would put it back inside the solid.
    if (settling && (obj.m_dX != before.left || obj.m_dY != before.top) && obj.CornerCellsSolid()) {
        if (obj.m_dX != before.left) obj.m_abContact[kLeft] = obj.m_abContact[kRight] = 1;
        if (obj.m_dY != before.top) obj.m_abContact[kTop] = obj.m_abContact[kBottom] = 1;
    }
    return 0;
}

// Whether the map would hold the object at that y: a corner cell there stops it.
bool MapHoldsAt(cChara& obj, double y) {
    const double was = obj.m_dY;
    SetY(obj, y);
    const bool held = obj.CornerCellsSolid() != 0;
    SetY(obj, was);
    return held;
}

// An object pushed by the solids into the map backs out by tenths of a dot.
void Nudge(cChara& obj, double dx, double dy) {
    for (int i = 0; i < kNudgeLimit && obj.CornerCellsSolid(); ++i) {
        if (dx != 0.0) SetX(obj, obj.m_dX + dx);
        if (dy != 0.0) SetY(obj, obj.m_dY + dy);
    }
}

// Still overlapping solids on two opposite sides after the push: boxed in. While the block
// characters settle, those that stop at solids are none: beside the object they were
// settled apart, over it they come down onto it in their own turn.
bool Enclosed(const Solids& at, const cChara& obj) {
    if (at.moved && !at.unstopped) return false;
    const RectD me = RectOf(obj);
    bool left = false, right = false, above = false, below = false;
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& r) {
        if (!OverlapsInside(r, me) || (at.moved && StopsAtSolids(s))) return;
        (ObjectLeftOf(obj, me, s, r) ? right : left) = true;
        if (TwiceCentreY(r) < TwiceCentreY(me)) above = true;
        if (TwiceCentreY(r) > TwiceCentreY(me)) below = true;
    });
    return (left && right) || (above && below);
}

// ---- Block characters that stop at solids, side by side ----------------------------------
//
// Block characters that stop at solids (walkers, crates, fliers that stop at blocks) and
// shared a dot row at the step's start meet only on a side: they are settled along x, all
// together, before anything else meets them. None pushes another. Over the step each goes
// its way at an even speed, that of what carries it (the solid it rides, or the pace it
// walked off one at) and its own, and is stopped where it meets another, touching it: two
// coming at each other stop where they meet, each having given back of its own move toward
// the other the share that move has of the two; one catching up with another goes on behind
// it at that one's speed; one meeting one that stands, stands. Stopped with all of its own
// given back and still closing, one slips on what carries it. One the map put back out of a
// wall past where it stood (it walked into a wall it stood at) stands where it stood: held
// there, it holds. So a pair, a jam or a whole pile stops where it meets, touching: none is
// moved against its walk nor into another, and one pressing on stands still. What a stopped
// one carries is stopped with it. Two inside each other from the step's start (placed,
// warped or summoned together) part first, each by half the overlap (one that takes no
// step, none), aside.

// Shorter than any move a step makes: two this close touch.
constexpr double kTouch = 1e-9;

struct SideMover {
    cStageChara* c;
    double start;  // its left edge at the step's start (moved on by a parting)
    double free;   // where it would end unhindered: where its move and the map put it,
                   // moved on by a parting and with what carries it
    double x;      // its left edge at the time the sweep has reached
    double width;  // from its left edge to the left edge of one stopped on its right
    double pace;   // what carries it over the step
    double move;   // its whole move over the step
    double end;    // its left edge when the settling began (what a rider's ride took)
    double own;    // which way it went of its own: 1 right, -1 left, 0 neither
    bool stepped;  // it took a step (one that did not stands where it is, and holds)
    RectD swept;   // the rectangle it swept in the step
    // The dot columns of the solids that pass through blocks and stand still in its rows
    // nearest it: the last of one on its left, the first of one on its right.
    double stillLeft = -kInf, stillRight = kInf;
};

// Where a mover going to `x` stops at the solids that pass through blocks and stand still
// beside it, as it meets them after, where they are drawn: drawn into one, beside it, never
// put back within the dot it stood in; else at `x`.
double StillClear(const SideMover& m, double x) {
    const double w = m.c->m_nBodyWidth;
    if (std::floor(x + m.width - kStopGap) >= m.stillRight)
        return std::min(x, std::max(m.stillRight - w - (kStopGap - 1.0), m.start));
    if (std::floor(x) <= m.stillLeft) return std::max(x, std::min(m.stillLeft + kStopGap, m.start));
    return x;
}

struct SideLink {
    size_t left, right;  // the one on the left and the one on the right
    double allow;        // how far they stood inside each other at the start (less than a dot)
    bool parted;         // they stood inside each other and parted
};

// The gap left between two linked, beyond touching (less than 0: inside each other).
double Gap(const std::vector<SideMover>& ms, const SideLink& k) {
    return ms[k.right].x - ms[k.left].x - ms[k.left].width + k.allow;
}

// The speed of each over the part of the step to come, the touching links given. Each goes
// at its own speed (its move over the step), or slower or faster down to standing or to the
// speed of what carries it, no further (nothing pushes it beyond that); a wall it has come
// to (`low` 0: on its left, `high` 0: on its right) stops it that way. One touching another
// on its right goes no faster than that one can go; one touching another on its left no
// slower: so a held one holds all pressing on it. Those still closing on each other give up
// their own moves and go on together, at the mean of what carries them as far as each can
// take it (one in the air rides nothing: the pace it keeps off a solid is its own going,
// given up with its own move, and carries none of those it presses on). Nothing counts the
// order of the list or of the links.
// What a sweep works with, kept from one to the next: per mover, its speed, the least and
// most it can go at, its pool and the pool's sums, and whether it was hindered and is
// placed to the dot.
struct SweepRoom {
    std::vector<double> u, lo, hi, low, high, wallLo, wallHi, sum;
    std::vector<size_t> pool, count, active, touching;
    std::vector<uint8_t> hindered, placed;
    explicit SweepRoom(size_t n)
        : u(n),
          lo(n),
          hi(n),
          low(n),
          high(n),
          wallLo(n),
          wallHi(n),
          sum(n),
          pool(n),
          count(n),
          hindered(n),
          placed(n) {}
};

void SideSpeeds(const std::vector<SideMover>& ms, const std::vector<SideLink>& links,
                SweepRoom& room) {
    std::vector<double>&u = room.u, &lo = room.lo, &hi = room.hi;
    const std::vector<size_t>&active = room.active, &touching = room.touching;
    for (const size_t i : active) {
        const SideMover& m = ms[i];
        lo[i] = std::max(std::min({m.move, m.pace, 0.0}), room.low[i]);
        hi[i] = std::max(std::min(std::max({m.move, m.pace, 0.0}), room.high[i]), lo[i]);
    }
    for (size_t round = 0; round <= active.size(); ++round) {
        bool changed = false;
        for (const size_t k : touching) {
            const size_t l = links[k].left, r = links[k].right;
            if (hi[r] < hi[l]) hi[l] = hi[r], changed = true;
            if (lo[l] > lo[r]) lo[r] = lo[l], changed = true;
        }
        if (!changed) break;
    }
    for (const size_t i : active) u[i] = std::clamp(ms[i].move, lo[i], std::max(lo[i], hi[i]));
    // Pools of those closing on each other, each at one speed: joined until none closes.
    std::vector<size_t>& pool = room.pool;
    for (const size_t i : active) pool[i] = i;
    const auto root = [&](size_t i) {
        while (pool[i] != i) i = pool[i] = pool[pool[i]];
        return i;
    };
    for (size_t round = 0; round <= active.size(); ++round) {
        bool joined = false;
        for (const size_t k : touching) {
            const size_t l = root(links[k].left), r = root(links[k].right);
            if (l != r && u[links[k].left] > u[links[k].right] + kTouch)
                pool[std::max(l, r)] = std::min(l, r), joined = true;
        }
        if (!joined) break;
        for (const size_t i : active) {
            room.sum[i] = 0.0, room.count[i] = 0;
            room.low[i] = -kInf, room.high[i] = kInf;
        }
        for (const size_t i : active) {
            const size_t p = root(i);
            room.sum[p] += ms[i].c->Rides() ? ms[i].pace : 0.0, ++room.count[p];
            room.low[p] = std::max(room.low[p], lo[i]);
            room.high[p] = std::min(room.high[p], hi[i]);
        }
        for (const size_t i : active) {
            const size_t p = root(i);
            if (room.count[p] < 2) continue;
            u[i] = std::clamp(room.sum[p] / double(room.count[p]), room.low[p],
                              std::max(room.low[p], room.high[p]));
        }
    }
}

// The step swept through from its start to its end, meeting by meeting. Those that meet
// none go their way.
double WallClear(cStageChara& c, double from, double to);

void SweepSideBySide(std::vector<SideMover>& ms, const std::vector<SideLink>& links,
                     std::span<const size_t> members, std::span<const size_t> linked,
                     SweepRoom& room) {
    std::vector<size_t>& active = room.active;
    active.clear();
    for (const size_t k : linked) active.push_back(links[k].left), active.push_back(links[k].right);
    std::sort(active.begin(), active.end());
    active.erase(std::unique(active.begin(), active.end()), active.end());
    for (const size_t i : members) ms[i].x = ms[i].free;
    if (active.empty()) return;
    std::vector<uint8_t>&hindered = room.hindered, &placed = room.placed;
    std::vector<double>&u = room.u, &lo = room.wallLo, &hi = room.wallHi;
    for (const size_t i : active) {
        SideMover& m = ms[i];
        m.x = m.start, placed[i] = 0, hindered[i] = 0;
        // Held back by another, or going with what carries it, it goes no further than the
        // map's walls let it from where it began.
        lo[i] = std::max(WallClear(*m.c, m.start, m.start + std::min({0.0, m.pace, m.move})),
                         StillClear(m, m.start + std::min({0.0, m.pace, m.move})));
        hi[i] = std::min(WallClear(*m.c, m.start, m.start + std::max({0.0, m.pace, m.move})),
                         StillClear(m, m.start + std::max({0.0, m.pace, m.move})));
    }
    std::vector<size_t>& touching = room.touching;
    double t = 0.0;
    // Each meeting links two more that touch, or brings one to a wall: they are few.
    const size_t most = 4 * linked.size() + 2 * active.size() + 4;
    for (size_t meetings = 0; t < 1.0 && meetings <= most; ++meetings) {
        touching.clear();
        for (const size_t k : linked)
            if (Gap(ms, links[k]) <= kTouch) touching.push_back(k);
        for (const size_t i : active) {
            room.low[i] = ms[i].x <= lo[i] + kTouch ? 0.0 : -kInf;
            room.high[i] = ms[i].x >= hi[i] - kTouch ? 0.0 : kInf;
        }
        SideSpeeds(ms, links, room);
        double dt = 1.0 - t;
        for (const size_t n : linked) {
            const SideLink& k = links[n];
            const double gap = Gap(ms, k), closing = u[k.left] - u[k.right];
            if (gap > kTouch && closing > kTouch) dt = std::min(dt, gap / closing);
        }
        for (const size_t i : active) {
            if (u[i] < 0.0 && ms[i].x > lo[i] + kTouch)
                dt = std::min(dt, (ms[i].x - lo[i]) / -u[i]);
            if (u[i] > 0.0 && ms[i].x < hi[i] - kTouch) dt = std::min(dt, (hi[i] - ms[i].x) / u[i]);
        }
        for (const size_t i : active) {
            ms[i].x = std::clamp(ms[i].x + u[i] * dt, lo[i], hi[i]);
            if (u[i] != ms[i].move) hindered[i] = 1;
        }
        t += dt;
    }
    // To the dot, free of the sums' rounding: one never hindered ends where it goes, and
    // one touching another at the end touches it exactly, from those that went their way
    // (or stood) on.
    for (const size_t i : active)
        if (!hindered[i]) ms[i].x = ms[i].free, placed[i] = 1;
    for (bool more = true; more;) {
        more = false;
        for (const size_t n : linked) {
            const SideLink& k = links[n];
            if (placed[k.left] == placed[k.right] || std::fabs(Gap(ms, k)) > 1e-6) continue;
            if (placed[k.left])
                ms[k.right].x = ms[k.left].x + ms[k.left].width - k.allow;
            else
                ms[k.left].x = ms[k.right].x - ms[k.left].width + k.allow;
            placed[k.left] = placed[k.right] = 1;
            more = true;
        }
    }
}

// Which of two inside each other parts to the left: by the rule of sides, where each stands
// now; alike in all of that, the one going up (or the less down); two alike in that too by
// the order they were placed (the older one on the left): nothing else tells them apart,
// and either way round looks the same.
bool PartsLeft(const SideMover& a, const SideMover& b) {
    const int order = SideOrder(*a.c, RectOf(*a.c), *b.c, RectOf(*b.c));
    if (order != 0) return order < 0;
    if (a.c->m_dVY != b.c->m_dVY) return a.c->m_dVY < b.c->m_dVY;
    return a.c->m_nId < b.c->m_nId;
}

// The farthest a body goes from x `from` (clear of the map's walls) toward `to` at the height
// it stands at, stopped at the first wall on its way as the map stops it (it stands where
// it stood when that is behind `from`).
double WallClear(cStageChara& c, double from, double to) {
    if (to == from) return from;  // (asked to go nowhere, it is not moved to look)
    const double was = c.m_dX;
    double x = to;
    for (int cells = 0; cells < 4 && x != from; ++cells) {
        c.m_dX = x;
        c.OnMovedX();
        if (!c.CornerCellsSolid()) break;
        const int32_t edge = TruncToInt32(x > from ? c.m_dRight : c.m_dX);
        x = x > from ? x - ((edge & 31) + 1) : x + (32 - (edge & 31));
        if ((x - from) * (to - from) <= 0.0) x = from;
    }
    c.m_dX = was;
    c.OnMovedX();
    return x;
}

// The farthest from x `from` (clear of the map's walls) a body can be put toward `dir` (1
// right, -1 left), `reach` at most, at the height it stands at: against the first wall on
// its way. Looked for by steps shorter than a block, so that no wall is stepped over.
double WallBound(cStageChara& c, double from, double dir, double reach) {
    constexpr double kScan = 16.0;
    double clear = from;
    for (double d = std::min(kScan, reach);; d = std::min(d + kScan, reach)) {
        const double x = from + dir * d;
        const double stop = WallClear(c, clear, x);
        if (stop != x || d >= reach) return stop;
        clear = x;
    }
}

// Those inside each other part aside, in the order they part to, as little as lets them all
// stand side by side (least moved, summed over them): two placed in one cell each by half a
// body, three the outer two by a body and the middle one not at all. The row they part in is
// theirs and that of those beside them in reach; those beside them that were not inside
// another hold (the others part from them, to the side where there is room), those that take
// no step stay, and the map's walls bound the row. Where their moves begin goes with them.
bool PartInside(StageRun& run, std::vector<SideMover>& ms, const std::vector<SideLink>& links) {
    std::vector<uint8_t> inside(ms.size());
    for (const SideLink& k : links)
        if (k.parted) inside[k.left] = inside[k.right] = 1;
    const auto rectOf = [&](size_t k) {
        const SideMover& m = ms[k];
        const RectD& p = m.c->m_rcPrevStep;
        return RectD{m.start, p.top, m.start + m.width - kStopGap, p.bottom};
    };
    // The rows: those inside each other and, again and again, every one sharing their dot
    // rows within the row's width of it. A row that reaches one of another takes that whole
    // row in: which one the rows are grown from (the list's order) makes no row. One beside
    // them that holds grows it no further: those sharing no dot row with any that part are
    // no part of their row (put in it, they would be parted from bodies above or below).
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> rowOf(ms.size(), kNone);
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < ms.size(); ++i) {
        if (!inside[i] || rowOf[i] != kNone) continue;
        const size_t id = rows.size();
        rows.emplace_back(1, i);
        rowOf[i] = id;
        for (bool more = true; more;) {
            more = false;
            std::vector<size_t>& row = rows[id];
            double width = 0.0;
            RectD span = rectOf(row[0]);
            for (const size_t k : row) {
                width += ms[k].width;
                const RectD r = rectOf(k);
                span = {std::min(span.left, r.left), std::min(span.top, r.top),
                        std::max(span.right, r.right), std::max(span.bottom, r.bottom)};
            }
            for (size_t j = 0; j < ms.size(); ++j) {
                if (rowOf[j] == id) continue;
                const RectD r = rectOf(j);
                const bool near = r.right >= span.left - width && r.left <= span.right + width;
                bool shares = false;
                for (const size_t k : row)
                    shares = shares || (near && (inside[k] || inside[j]) &&
                                        StoodAt(rectOf(k), r) != Stood::kOverUnder &&
                                        (inside[j] || StoodAt(rectOf(k), r) == Stood::kSideBySide ||
                                         SideBySide(rectOf(k), r)));
                if (!shares) continue;
                if (rowOf[j] == kNone) {
                    row.push_back(j);
                    rowOf[j] = id;
                } else {
                    std::vector<size_t>& other = rows[rowOf[j]];
                    for (const size_t k : other) rowOf[k] = id;
                    row.insert(row.end(), other.begin(), other.end());
                    other.clear();
                }
                more = true;
            }
        }
    }
    for (std::vector<size_t>& row : rows) {
        if (row.empty()) continue;
        std::sort(row.begin(), row.end(),
                  [&](size_t a, size_t b) { return PartsLeft(ms[a], ms[b]); });
        // Where each stands less the widths of those before it: standing side by side, these
        // do not fall from left to right. The least moved such row: pools of neighbours that
        // part as one, each at the mean of its members weighed by how firmly they hold, within
        // the bounds that the walls, and those that take no step, set.
        const size_t n = row.size();
        double total = 0.0;
        for (const size_t k : row) total += ms[k].width;
        std::vector<double> at(n), lo(n), hi(n), weight(n), z(n);
        double before = 0.0;
        for (size_t k = 0; k < n; ++k) {
            SideMover& m = ms[row[k]];
            at[k] = m.start - before;
            if (!m.stepped) {
                lo[k] = hi[k] = at[k];
            } else {
                lo[k] = WallBound(*m.c, m.start, -1.0, total) - before;
                hi[k] = WallBound(*m.c, m.start, 1.0, total) - before;
                // Solids that pass through blocks beside it bound it as walls do.
                const RectD me =
                    Drawn(RectD{m.start, m.c->m_rcPrevStep.top, m.start + m.width - kStopGap,
                                m.c->m_rcPrevStep.bottom});
                for (const cStageChara* s : BlockCharas(run)) {
                    if (!IsSolid(*s) || StopsAtSolids(*s)) continue;
                    const RectD r = Drawn(RectOf(*s));
                    if (Deep(me, r) < 1.0 || Across(me, r) >= 1.0) continue;
                    if (r.right < me.left && r.right > me.left - total)
                        lo[k] = std::max(lo[k], r.right + 1.0 - before);
                    if (r.left > me.right && r.left < me.right + total)
                        hi[k] = std::min(hi[k], r.left - m.width - before);
                }
            }
            weight[k] = inside[row[k]] ? 1.0 : 1e6;
            before += m.width;
        }
        // A wall on the left ends at a dot's edge: a row that fits between its bounds only
        // without the fraction of a dot its left one stands at is put from that dot.
        const auto fits = [&] {
            for (size_t k = 0; k < n; ++k)
                if (lo[k] > hi[k]) return false;
            return true;
        };
        std::vector<double> loExact = lo;
        for (bool dots : {false, true}) {
            if (dots)
                for (size_t k = 0; k < n; ++k)
                    lo[k] = ms[row[k]].stepped ? std::floor(loExact[k]) : loExact[k];
            for (size_t k = 1; k < n; ++k) lo[k] = std::max(lo[k], lo[k - 1]);
            for (size_t k = n - 1; k-- > 0;) hi[k] = std::min(hi[k], hi[k + 1]);
            if (fits()) break;
        }
        struct Pool {
            double sum, weight;
            size_t members;
        };
        std::vector<Pool> pools;
        for (size_t k = 0; k < n; ++k) {
            pools.push_back({at[k] * weight[k], weight[k], 1});
            while (pools.size() > 1 &&
                   pools[pools.size() - 2].sum / pools[pools.size() - 2].weight >
                       pools.back().sum / pools.back().weight) {
                const Pool b = pools.back();
                pools.pop_back();
                pools.back().sum += b.sum, pools.back().weight += b.weight;
                pools.back().members += b.members;
            }
        }
        size_t k = 0;
        for (const Pool& p : pools)
            for (size_t j = 0; j < p.members; ++j, ++k)
                z[k] = lo[k] > hi[k] ? at[k] : std::clamp(p.sum / p.weight, lo[k], hi[k]);
        before = 0.0;
        for (k = 0; k < n; ++k) {
            SideMover& m = ms[row[k]];
            const double shift = z[k] + before - m.start;
            before += m.width;
            m.start += shift;
            m.free += shift;
            m.x = m.start;
        }
    }
    return std::any_of(inside.begin(), inside.end(), [](uint8_t v) { return v != 0; });
}

// The pairs that may meet on a side: those that stood side by side at the step's start (or
// inside each other, aside: `parting` them) and whose sweeps come within the gap of each
// other, over all that each may go in the step: standing, its move, what carries it, its own
// move alone (what carries it stopped and took back what it gave).
std::vector<SideLink> LinkSideBySide(std::vector<SideMover>& ms, bool parting) {
    std::vector<RectD> swept(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) {
        const SideMover& m = ms[i];
        const double lo = m.start + std::min({0.0, m.move, m.pace, m.move - m.pace});
        const double hi = m.start + std::max({0.0, m.move, m.pace, m.move - m.pace});
        swept[i] = {lo, m.swept.top, hi + m.width - kStopGap, m.swept.bottom};
    }
    std::vector<size_t> byLeft(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) {
        return swept[a].left != swept[b].left ? swept[a].left < swept[b].left : a < b;
    });
    std::vector<SideLink> links;
    for (size_t k = 0; k < byLeft.size(); ++k)
        for (size_t n = k + 1; n < byLeft.size(); ++n) {
            const size_t i = byLeft[k], j = byLeft[n];
            const RectD &sa = swept[i], &sb = swept[j];
            if (sb.left > sa.right + kStopGap) break;
            if (sa.top > sb.bottom || sb.top > sa.bottom) continue;
            const SideMover &a = ms[i], &b = ms[j];
            const RectD pa = {a.start, a.c->m_rcPrevStep.top, a.start + a.width - kStopGap,
                              a.c->m_rcPrevStep.bottom};
            const RectD pb = {b.start, b.c->m_rcPrevStep.top, b.start + b.width - kStopGap,
                              b.c->m_rcPrevStep.bottom};
            const Stood stood = StoodAt(pa, pb);
            if (stood == Stood::kOverUnder || RidesOn(*a.c, *b.c) || RidesOn(*b.c, *a.c)) continue;
            if (stood == Stood::kInside && !SideBySide(pa, pb)) continue;
            const bool parted = parting && stood == Stood::kInside;
            // With one middle (inside each other, not parted), by the rule of sides as well.
            const bool aLeft = parted || TwiceCentreX(pa) == TwiceCentreX(pb)
                                   ? PartsLeft(a, b)
                                   : TwiceCentreX(pa) < TwiceCentreX(pb);
            SideLink link{aLeft ? i : j, aLeft ? j : i, 0.0, parted};
            if (!parted) link.allow = std::max(0.0, -Gap(ms, link));
            links.push_back(link);
        }
    return links;
}

// Settles the moved block characters that stop at solids, with those that stand, side by
// side: moves them, sets their contacts (on the side where one was stopped short of its
// move) and starts the flows of touching of those that met. The pairs it settled.
Neighbours SettleSideBySide(StageRun& run, const std::vector<cStageChara*>& moved) {
    std::vector<SideMover> ms;
    std::vector<const cStageChara*> steppedList(moved.begin(), moved.end());
    std::sort(steppedList.begin(), steppedList.end());
    for (cStageChara* c : BlockCharas(run)) {
        if (!IsSolid(*c) || !StopsAtSolids(*c)) continue;
        const bool stepped = std::binary_search(steppedList.begin(), steppedList.end(), c);
        const RectD& prev = stepped ? c->m_rcPrevStep : RectOf(*c);
        SideMover m{c,   prev.left, c->m_dX, prev.left, c->m_dRight - c->m_dX + kStopGap, 0.0,
                    0.0, c->m_dX,   0.0,     stepped,   Swept(prev, RectOf(*c))};
        if (stepped) {
            m.pace = c->m_bGravityOff ? 0.0 : c->Pace();
            m.move = c->m_dX - prev.left;
            m.own = m.move > m.pace ? 1.0 : m.move < m.pace ? -1.0 : 0.0;
            // What it went beyond the pace goes against its own way: the map put it back out
            // of a wall it stood at. Held there, it stands.
            if (m.own * (c->m_dVX - m.pace) < 0.0 || (m.own != 0.0 && c->m_dVX == m.pace)) {
                m.free = m.start;
                m.pace = m.move = m.own = 0.0;
            }
        }
        ms.push_back(m);
    }
    std::vector<SideLink> links = LinkSideBySide(ms, true);
    // Those inside each other part, and meet those beside them where they have parted to.
    if (PartInside(run, ms, links)) links = LinkSideBySide(ms, false);
    // A solid that passes through blocks and does not move across presses none aside: one
    // going into it is stopped there as at a wall (StillClear), and so holds those behind
    // it, never stopped only after they have come on into its place. It is gone into in the
    // rows the mover stood in at the step's start, shared with it where it stood and where
    // it stands: across before down or up, as the map meets a move (where the mover comes
    // to in its rows, a landing decides only later).
    // Each mover looks only at those within its reach in the step (by their left edges): one
    // further away stops none of its ends.
    std::vector<std::pair<RectD, RectD>> still;  // where each is drawn, and was
    double widest = 0.0;
    for (const cStageChara* s : BlockCharas(run)) {
        if (!IsSolid(*s) || StopsAtSolids(*s)) continue;
        if (s->m_dX != s->m_rcPrevStep.left) continue;
        still.emplace_back(Drawn(RectOf(*s)), Drawn(s->m_rcPrevStep));
        widest = std::max(widest, still.back().first.right - still.back().first.left);
    }
    std::sort(still.begin(), still.end(),
              [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
    for (SideMover& m : ms) {
        if (!m.stepped || still.empty()) continue;
        const RectD& p = m.c->m_rcPrevStep;
        const RectD start{m.start, p.top, m.start + m.width - kStopGap, p.bottom};
        const RectD me = Drawn(start);
        const double reachLo = m.start + std::min({0.0, m.move, m.pace, m.move - m.pace}) - 2.0;
        const double reachHi =
            m.start + std::max({0.0, m.move, m.pace, m.move - m.pace}) + m.width + 2.0;
        auto it = std::lower_bound(still.begin(), still.end(), reachLo - widest - 1.0,
                                   [](const auto& st, double x) { return st.first.left < x; });
        for (; it != still.end() && it->first.left <= reachHi; ++it) {
            const RectD &r = it->first, &was = it->second;
            if (Deep(me, r) < 1.0 || Deep(me, was) < 1.0 || Across(me, r) >= 1.0) continue;
            if (r.right < me.left)
                m.stillLeft = std::max(m.stillLeft, r.right);
            else
                m.stillRight = std::min(m.stillRight, r.left);
        }
    }

    // What one that is stopped carries is stopped with it (the rider took the move it had
    // before it was stopped, and the map held it where that took it): swept again until
    // none is.
    std::vector<std::pair<uint32_t, size_t>> byId(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) byId[i] = {ms[i].c->m_nId, i};
    std::sort(byId.begin(), byId.end());
    std::vector<size_t> carrier(ms.size(), ms.size());
    for (size_t i = 0; i < ms.size(); ++i) {
        const cStageChara& c = *ms[i].c;
        if (!ms[i].stepped || !c.Rides() || c.m_bGravityOff) continue;
        const auto it =
            std::lower_bound(byId.begin(), byId.end(), std::pair{c.RiddenId(), size_t{0}});
        if (it != byId.end() && it->first == c.RiddenId() && it->second != i)
            carrier[i] = it->second;
    }
    // Each group settled on its own: those linked side by side and those carrying them.
    std::vector<size_t> group(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) group[i] = i;
    const auto root = [&](size_t i) {
        while (group[i] != i) i = group[i] = group[group[i]];
        return i;
    };
    for (const SideLink& k : links) group[root(k.left)] = root(k.right);
    for (size_t i = 0; i < ms.size(); ++i)
        if (carrier[i] != ms.size()) group[root(i)] = root(carrier[i]);
    std::vector<size_t> roots(ms.size()), members(ms.size()), linked(links.size());
    for (size_t i = 0; i < ms.size(); ++i) roots[i] = root(i), members[i] = i;
    for (size_t k = 0; k < links.size(); ++k) linked[k] = k;
    std::sort(members.begin(), members.end(), [&](size_t a, size_t b) {
        return roots[a] != roots[b] ? roots[a] < roots[b] : a < b;
    });
    std::sort(linked.begin(), linked.end(), [&](size_t a, size_t b) {
        const size_t ra = roots[links[a].left], rb = roots[links[b].left];
        return ra != rb ? ra < rb : a < b;
    });
    // What a stopped carrier's cut takes back of what each took of its move.
    std::vector<double> carried(ms.size()), free(ms.size()), took(ms.size()), given(ms.size());
    for (size_t i = 0; i < ms.size(); ++i) free[i] = ms[i].free, took[i] = ms[i].pace;
    for (SideMover& m : ms) m.free = StillClear(m, m.free);
    SweepRoom room(ms.size());
    for (size_t first = 0, k = 0; first < members.size();) {
        const size_t g = roots[members[first]];
        size_t last = first, kLast = k;
        while (last < members.size() && roots[members[last]] == g) ++last;
        while (kLast < linked.size() && roots[links[linked[kLast]].left] == g) ++kLast;
        const std::span<const size_t> group(members.data() + first, last - first);
        const std::span<const size_t> groupLinks(linked.data() + k, kLast - k);
        first = last, k = kLast;
        for (size_t pass = 0; pass <= group.size(); ++pass) {
            SweepSideBySide(ms, links, group, groupLinks, room);
            bool again = false;
            for (const size_t i : group) {
                if (carrier[i] == ms.size()) continue;
                const SideMover& by = ms[carrier[i]];
                const double cut = by.x - by.end;
                if (std::fabs(cut - carried[i]) <= kTouch) continue;
                // Its own move kept; what carries it, as far as the map lets it, and no more
                // given back than it took (held by a wall, it took none).
                SideMover& m = ms[i];
                const double own = m.move - m.pace;
                given[i] = (took[i] > 0.0 ? std::clamp(took[i] + cut, 0.0, took[i])
                                          : std::clamp(took[i] + cut, took[i], 0.0)) -
                           took[i];
                m.free = StillClear(m, WallClear(*m.c, m.start, free[i] + given[i]));
                m.move = m.free - m.start;
                m.pace = m.move - own;
                carried[i] = cut;
                again = true;
            }
            if (!again) break;
        }
    }

    Neighbours pairs;
    pairs.reserve(2 * links.size());
    for (size_t i = 0; i < ms.size(); ++i) {
        cStageChara& c = *ms[i].c;
        const double x = ms[i].x;
        const bool slid = x != c.m_dX;
        if (slid) SlideX(c, x);
        // Its ride was taken where what carries it stood before: it has gone with it since,
        // at the pace it was carried at (which it keeps if it walks off).
        if (carried[i] != 0.0) {
            RectD ridden = c.RiddenRect();
            ridden.left += carried[i];
            ridden.right += carried[i];
            c.TakeRiddenMove(ridden);
            c.SetPace(c.Pace() + given[i]);
        }
        // Put elsewhere along x than its move took it (held short, parted, or stopped with
        // what carries it), it came down (or rose) where it stands now: into a floor under
        // it there (a ceiling over it), clear at its height at the step's start, it lands on
        // that floor (meets that ceiling), as the map meets a move along x before one along
        // y; it is never put out of it aside into another. (A wall it is in at the height it
        // stood at still puts it out aside. Landed on the map, it keeps no pace: the landing
        // comes after its carried pace is given back.)
        if (slid && ms[i].stepped && !c.m_bGravityOff && c.CornerCellsSolid() &&
            !MapHoldsAt(c, c.m_rcPrevStep.top))
            RecheckMapY(run, c);
    }
    for (const SideLink& k : links) {
        cStageChara& l = *ms[k.left].c;
        cStageChara& r = *ms[k.right].c;
        pairs.emplace_back(l.m_nId, r.m_nId);
        pairs.emplace_back(r.m_nId, l.m_nId);
        // They met: touching now, having come at each other, or parted.
        if (k.parted || (Gap(ms, k) <= kTouch && ms[k.left].move - ms[k.right].move > kTouch)) {
            l.StartFlowsByTrigger(kTriggerTouchedBlockChara, &r);
            r.StartFlowsByTrigger(kTriggerTouchedBlockChara, &l);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

bool StillOn(const Solids& at, const cChara& obj);
cStageChara* SolidBelow(const Solids& at, const cChara& obj, RectD& rect);
const cStageChara* Ridden(const Solids& at, const cChara& obj, RectD& rect);
// The dot row of the top of the solid the object rides (none: the lowest row).
int32_t RiddenTopRow(const Solids& at, const cChara& obj);

// ---- An object under gravity meeting the solids ------------------------------------------
//
// Each solid the object meets in a step is told one of the kinds below (Classify), from
// where the two stood at the step's start and stand now; each kind gives its part of the
// result (Apply: a landing, a ride, a press from above, a stop on a side); the result is
// committed to the object once, after every solid has given its part (Commit).

// How a solid meets the object in the step.
enum class Meets {
    kPassingOver,  // nothing passes between them
    kLanding,      // the object comes down onto its top
    kRiding,       // the object rides it, or one level with it: its top is the object's ground
    kStepUp,       // met on a side, low and more across than deep: the object steps up onto it
    kFromBelow,    // it lies over the object: the object rises into it or it comes down on it
    kSideMet,      // met on a side in the step
    kSideByPlace,  // beside the object: the side is where they stand
    kSideByMove,   // moving across the object: the side it came in from
};

struct Meeting {
    Meets kind = Meets::kPassingOver;
    bool right = false;    // a side: the solid is on the object's right
    bool pressed = false;  // from below: put onto the object's head, it presses on it
    double top = 0.0;      // a landing, a ride or a step up: the top the object stands on
    bool parts = false;    // a side: placed inside it, the object parts from it unpressed
};

// The object of one call and where it stands and stood.
struct Mover {
    const Solids& at;
    cChara& obj;
    RectD me, mePrev, upper;
    double w, h, f;
    // The top row of what the object rides, looked up once it is asked: a solid level with
    // it is more of that ground.
    std::optional<int32_t> riddenRow = std::nullopt;

    bool LevelWithRidden(const RectD& r) {
        if (!riddenRow) riddenRow = RiddenTopRow(at, obj);
        return TruncToInt32(r.top) == *riddenRow;
    }
    // Higher than what it rides: riding, it comes down no further than onto that.
    bool OverRidden(const RectD& r) {
        if (!riddenRow) riddenRow = RiddenTopRow(at, obj);
        return TruncToInt32(r.top) < *riddenRow;
    }
};

Meeting Landing(Meets kind, double top) {
    return {kind, false, false, top};
}

Meeting Landing(Meets kind, const RectD& r) {
    return Landing(kind, r.top);
}

Meeting Side(Meets kind, bool right) {
    return {kind, right};
}

// Beside the object, by where it stands.
Meeting ByPlace(const Mover& m, const cStageChara& s, const RectD& r) {
    return Side(Meets::kSideByPlace, ObjectLeftOf(m.obj, m.me, s, r));
}

// A solid moving across the object (the two closing on x in this step) that came in from a
// side presses it from that side however deep it has come, as one coming down presses from
// above: an object the stage's end holds, and the squeeze spares, is never thrown out
// through the solid. Past its far edge the solid is leaving the object: it passes over it.
// Not moving across it, where they stand decides.
Meeting ByMove(const Mover& m, const cStageChara& s, const RectD& r, const RectD& prev) {
    const double across = (r.left - m.me.left) - (prev.left - m.mePrev.left);
    if (across < 0.0)
        return prev.right > m.mePrev.right ? Side(Meets::kSideByMove, true) : Meeting{};
    if (across > 0.0)
        return prev.left < m.mePrev.left ? Side(Meets::kSideByMove, false) : Meeting{};
    return ByPlace(m, s, r);
}

// What the object rides lies under it, however deep a lift has carried it into it; and the
// rider meets it again once its bottom row reaches the solid's top row, where the solid
// stands now: settling with the block characters, what it rides has settled before it (the
// ride still counts from where it met it). So does a solid level with it that the rider
// walks onto (the next of a row of platforms): its top row under the rider's feet is
// ground, never a wall. The top the object stands on there, if it does.
std::optional<double> Ground(Mover& m, const cStageChara& s, const RectD& r, Met met) {
    const bool rides = RidesOn(m.obj, s);
    const RectD ground = rides ? RectOf(s) : r;
    if ((rides && met != Met::kNot) ||
        (m.obj.Rides() && ReachesTopRow(m.me, ground) && (rides || m.LevelWithRidden(r))))
        return ground.top;
    return std::nullopt;
}

// The top an object under gravity comes down onto (or rides) a solid that stops at solids
// at, as it stands on the map's floor: its bottom's dot row right over the solid's top dot
// row, keeping its own fraction of a dot. Drawn, the two touch to the dot; a fraction the
// solid's top moves within its dot row (as one standing on the map sinks and lands again)
// moves nothing it carries.
double TopMet(const Mover& m, double top) {
    return std::floor(top) + (m.me.bottom - std::floor(m.me.bottom));
}

// An object under gravity and a solid that both stop at solids, while the block characters
// settle. Side by side at the step's start they were settled along x: the solid holds the
// object where it stands (pushed on into it by a solid on its other side, the object is
// pressed). One over the other, they meet where their columns meet now: the upper one comes
// down onto the lower one in its own turn (it never presses it), the lower one rising into
// the upper one of its own (a jump, a knock) is stopped by it; lifted by the map's floor or
// carried up by what it rides, it lifts one under gravity in that one's turn, and is
// pressed by one that flies. One inside the other from the step's start, not aside,
// the upper one goes up onto the lower one. Nothing steps up onto another.
Meeting ClassifyBlocks(Mover& m, const cStageChara& s, const RectD& r, Met met) {
    // What it rides carries it: it stands on its top every step, where that one has settled
    // (so a pile's rows stand on one another to the dot). Sharing no dot column with it
    // any more, it has come off it aside: it is met as any other is.
    if (RidesOn(m.obj, s)) {
        const RectD now = RectOf(s);
        if (ShareColumns(m.me, now)) return Landing(Meets::kRiding, TopMet(m, now.top));
    } else if (Ground(m, s, r, met)) {
        // One level with it is ground alike, where it has settled: of the two it stands on
        // the higher, whichever it came to ride first.
        return Landing(Meets::kRiding, TopMet(m, RectOf(s).top));
    }
    // Settled side by side: where it holds the object is asked once all have met it.
    if (m.at.Beside(m.obj, s)) return {};
    const RectD& prev = s.m_rcPrevStep;
    const Stood stood = StoodAt(m.mePrev, prev);
    const bool above = TwiceCentreY(m.mePrev) < TwiceCentreY(prev);
    if (stood == Stood::kSideBySide) return {};
    const RectD now = RectOf(s);
    if (stood == Stood::kInside) return above ? Landing(Meets::kLanding, now) : Meeting{};
    if (!ShareColumns(m.me, now)) return {};
    // Come down beside it into its top row at the same pace across, it shares a dot column
    // with it only as the two round to their dots: it slides past its side, never put back
    // up onto it.
    if (above && TruncToInt32(m.mePrev.bottom) >= TruncToInt32(prev.top) &&
        !ShareColumns(m.mePrev, prev) &&
        std::fabs((m.me.left - now.left) - (m.mePrev.left - prev.left)) <= kRounding)
        return {};
    if (above)
        return TruncToInt32(m.me.bottom) + 1 >= TruncToInt32(now.top) || m.OverRidden(now)
                   ? Landing(Meets::kLanding, TopMet(m, now.top))
                   : Meeting{};
    // Come under the corner of one whose bottom row was already in its top row (drawn side
    // by side, sharing a row and no column), closing on it across while that one came no
    // nearer, with its top still in that row: it stops beside it (pressing nothing), never
    // lifting that one up a row.
    if (TruncToInt32(prev.bottom) >= TruncToInt32(m.mePrev.top) &&
        TruncToInt32(m.me.top) <= TruncToInt32(prev.bottom) && !ShareColumns(m.mePrev, prev)) {
        const bool right = TwiceCentreX(prev) > TwiceCentreX(m.mePrev);
        const double across = (m.me.left - now.left) - (m.mePrev.left - prev.left);
        const double away = right ? now.left - prev.left : prev.left - now.left;
        if ((right ? across > 0.0 : across < 0.0) && away >= 0.0)
            return {Meets::kSideMet, right, false, 0.0, true};
    }
    if (m.obj.m_dVY < 0.0 && (!m.obj.Rides() || s.m_bGravityOff) &&
        TruncToInt32(m.me.top) <= TruncToInt32(now.bottom))
        return {Meets::kFromBelow};
    return {};
}

Meeting Classify(Mover& m, const cStageChara& s, const RectD& r, const RectD& prev, Met met) {
    const cChara& obj = m.obj;
    const RectD& me = m.me;
    const RectD& mePrev = m.mePrev;
    if (const std::optional<double> top = Ground(m, s, r, met))
        return Landing(Meets::kRiding, *top);
    // Riding, it follows what it rides down no further than onto a solid higher under it.
    if (obj.Rides() && mePrev.bottom < prev.top && ShareColumns(me, r) && m.OverRidden(r))
        return Landing(Meets::kLanding, r);
    if (met == Met::kNot) return {};
    if (met == Met::kBelow) return Landing(Meets::kLanding, r);
    if (met == Met::kAbove) return {Meets::kFromBelow};
    const double overlapX = std::min(me.right, r.right) - std::max(me.left, r.left) + 1.0;
    const double overlapY = std::min(me.bottom, r.bottom) - std::max(me.top, r.top) + 1.0;
    const bool lowerHalf = r.Overlaps(me) && !r.Overlaps(m.upper);
    // Put onto the object at once (a warp): it goes out of the solid across the axis they
    // overlap least, aside by where they stand, up onto it, or down under it, which presses
    // it as a solid coming down does (squeezed on the ground).
    if (met == Met::kPlaced) {
        if (overlapY > overlapX) return ByPlace(m, s, r);
        if (TwiceCentreY(r) > TwiceCentreY(me)) return Landing(Meets::kLanding, r);
        return {Meets::kFromBelow, false, true};
    }
    if (met != Met::kAlready) {
        // Met from a side: the object steps up onto a solid that reaches no higher than its
        // lower half and is met more across than deep; otherwise it is stopped on the side
        // the solid came from. A block character that stops at solids steps up no more than
        // its bottom's dot row onto the row over the solid's top (it climbs nothing).
        const bool climbs =
            m.at.moved && StopsAtSolids(obj) && TruncToInt32(me.bottom) > TruncToInt32(r.top);
        if (lowerHalf && overlapY <= overlapX && !climbs) return Landing(Meets::kStepUp, r);
        return Side(Meets::kSideMet, met == Met::kRight);
    }
    // Overlapping already at the start of the step. A solid moving on down through the
    // object presses on it from above however deep it has come, when it came from above and
    // lies across its middle (one the squeeze spares is never thrown aside); one sinking
    // away below its top passes it over, unless the object came down into it further than it
    // sank: a body falling onto a crate that settles on what it stands on lands on it.
    if (r.top > prev.top) {
        if (prev.top >= mePrev.top) {
            if (lowerHalf && me.bottom - mePrev.bottom > r.top - prev.top)
                return Landing(Meets::kLanding, r);
            return {};
        }
        const double middle = TwiceCentreX(me) / 2;
        if (r.left <= middle && r.right >= middle) return {Meets::kFromBelow};
    }
    // Otherwise where they stand decides.
    if (lowerHalf) {
        if (overlapY <= overlapX) return Landing(Meets::kLanding, r);
        return ByPlace(m, s, r);
    }
    if (obj.m_dVY > 2.0 / m.f && prev.Overlaps(me) && prev.top > mePrev.top)
        return Landing(Meets::kLanding, r);
    // Rising off the object (up through it, where the map held the object as it rose): it
    // pushes it neither aside nor down.
    if (r.top < prev.top && r.bottom < me.bottom) return {};
    // How much deeper the two overlap on y than a step ago: a solid coming down on the
    // object, or the object rising into it, not a side brush.
    const double overlapPrevY =
        std::min(mePrev.bottom, prev.bottom) - std::max(mePrev.top, prev.top) + 1.0;
    // Over the object means they met on y: it lay above the object a step ago, it is moving
    // down or the object is rising into it; and it sits on the head more than beside it. One
    // gliding along the ground into the object is a side contact, never a weight that would
    // drive the object into the floor.
    const bool metOnY = prev.bottom <= mePrev.top || r.top > prev.top || obj.m_dVY < 0.0;
    const bool onHead = metOnY && overlapY <= overlapX;
    if (onHead && ((r.bottom < me.bottom && overlapY - overlapPrevY > 0.4 / m.f) ||
                   (prev.Overlaps(me) && prev.top < mePrev.top)))
        return {Meets::kFromBelow};
    return ByMove(m, s, r, prev);
}

// What the solids do to the object in one call, gathered before any of it is applied.
struct Outcome {
    Candidates c;
    double land = kInf;  // where a landing puts the object, and on what
    cStageChara* mounted = nullptr;
    RectD mountedRect, rideFrom;
    double topVelocity = 0.0;  // the vertical speed of the solid that stops a rise
    bool contact[4] = {};
    // Held on a side by those settled beside it: there unless pushed on past.
    double heldLeft = -kInf, heldRight = kInf;
    // The solids met, for their touches: a few, kept here, or looked for again past that.
    std::array<cStageChara*, 8> touched;
    size_t touches = 0;
    // Those level with the one landed on under the object's middle: it stands on them all.
    std::array<cStageChara*, 4> level;
    size_t levels = 0;
    // Settling, the solids that pass through blocks met coming down, where they stand: a
    // few, kept here, or looked for again past that.
    std::array<std::pair<const cStageChara*, RectD>, 4> fell;
    size_t falls = 0;
};

// Onto the solid's top (`top`: one the object rides may have settled since `r`).
void Land(Outcome& o, const Mover& m, cStageChara& s, const RectD& r, double top) {
    TraceWrite("D Hit");
    // A solid rising under the object presses it from below; one that stops at solids only
    // carries it (it is stopped by what holds the object, never squeezes it).
    if (r.top < s.m_rcPrevStep.top && !(m.at.moved && StopsAtSolids(s))) o.contact[kBottom] = true;
    const double y = top - m.h;
    const double middle = TwiceCentreX(m.me) / 2;
    const bool under = r.left <= middle && middle <= r.right;
    if (y < o.land) o.levels = 0;
    if (y <= o.land && under && o.levels < o.level.size()) o.level[o.levels++] = &s;
    if (y < o.land ||
        (y == o.land && BetterFooting(m.obj, m.me, s, r, *o.mounted, o.mountedRect))) {
        o.land = y;
        o.mounted = &s;
        o.mountedRect = r;
        o.rideFrom = m.at.moved && StopsAtSolids(s) ? RectOf(s) : r;
    }
}

// The solid over the object: it stops a rise, and one coming down presses on the head.
void Head(Outcome& o, const Mover& m, const cStageChara& s, const RectD& r, bool pressed) {
    // One that stops at solids coming down is stopped in its own turn by what holds the
    // object: it presses the object only onto a solid that passes through blocks carrying it
    // up (from below, as under a landing, one that stops at solids only carries it).
    bool presses = r.top > s.m_rcPrevStep.top;
    if (presses && m.at.moved && StopsAtSolids(s)) {
        const cStageChara* under = m.obj.Rides() ? FindSolid(m.at.run, m.obj.RiddenId()) : nullptr;
        presses = under && !StopsAtSolids(*under) && under->m_dY < under->m_rcPrevStep.top;
    }
    if (pressed || presses) o.contact[kTop] = true;
    if (StopsRiseFirst(r, s.m_dVY, o.c.top, o.topVelocity)) {
        o.c.top = r.bottom + 1.0;
        o.topVelocity = s.m_dVY;
    }
    if (m.obj.Rides()) o.contact[kBottom] = true;
}

// Stopped on the side the solid is on, touching it: pressing on, it stands still there.
void Stop(Outcome& o, const Mover& m, const RectD& r, bool right, bool parts) {
    const double x = m.at.moved && StopsAtSolids(m.obj)
                         ? StopBesideFrom(r, m.w, right, m.obj.m_rcPrevStep)
                         : StopBeside(r, m.w, right);
    if (right) {
        o.contact[kRight] = o.contact[kRight] || !parts;
        o.c.right = std::min(o.c.right, x);
    } else {
        o.contact[kLeft] = o.contact[kLeft] || !parts;
        o.c.left = std::max(o.c.left, x);
    }
}

// `side`: where the solid is met on a side (where it is drawn, for a block character that
// stops at solids and one that does not).
void Apply(Outcome& o, const Mover& m, cStageChara& s, const RectD& r, const Meeting& k,
           const RectD& side) {
    switch (k.kind) {
        case Meets::kPassingOver:
            return;
        case Meets::kLanding:
        case Meets::kRiding:
        case Meets::kStepUp:
            return Land(o, m, s, r, k.top);
        case Meets::kFromBelow:
            return Head(o, m, s, r, k.pressed);
        case Meets::kSideMet:
        case Meets::kSideByPlace:
        case Meets::kSideByMove:
            return Stop(o, m, side, k.right, k.parts);
    }
}

// The object moved across to `x` by a side push, as the top of what it comes over meets it.
void LandPushedOnto(Outcome& o, const Mover& m, double x) {
    const RectD pushed{x, m.me.top, x + (m.me.right - m.me.left), m.me.bottom};
    ForEachSolid(m.at, m.obj, [&](cStageChara& s, const RectD& r) {
        const RectD now = RectOf(s);
        if (!StopsAtSolids(s) || ShareColumns(m.me, now) || !ShareColumns(pushed, now) ||
            TwiceCentreY(m.me) >= TwiceCentreY(now) ||
            TruncToInt32(m.me.bottom) + 1 < TruncToInt32(now.top) ||
            TruncToInt32(m.me.bottom) > TruncToInt32(now.top))
            return;
        Land(o, m, s, r, TopMet(m, now.top));
    });
}

// The result on the object: 0, or 2 when it is squeezed.
int Commit(const Mover& m, Outcome& o) {
    const Solids& at = m.at;
    cChara& obj = m.obj;
    Candidates& c = o.c;
    // Pushed from one side on into one that holds it on the other: pressed against it, and
    // stopped there, never drawn inside it.
    if (c.hasLeft() || c.hasRight()) Holds(at, obj, m.me, o.heldLeft, o.heldRight);
    if (c.left > o.heldRight) {
        o.contact[kRight] = true;
        c.left = o.heldRight;
    }
    if (c.right < o.heldLeft) {
        o.contact[kLeft] = true;
        c.right = o.heldLeft;
    }

    // Pushed across by a solid onto the columns of a block character that stops at solids,
    // one under gravity whose bottom row comes to its top row, or right over it, lands there,
    // as a landing from above would have it: the push never draws it a row inside that one.
    // Pushed off the columns of what it came down onto, it does not land there.
    if (at.moved && StopsAtSolids(obj) && !obj.m_bGravityOff && c.hasLeft() != c.hasRight()) {
        const double x = c.hasLeft() ? c.left : c.right;
        if (o.land != kInf &&
            !ShareColumns({x, m.me.top, x + (m.me.right - m.me.left), m.me.bottom},
                          RectOf(*o.mounted))) {
            o.land = kInf;
            o.mounted = nullptr;
            o.levels = 0;
        }
        LandPushedOnto(o, m, x);
    }
    bool landed = o.land != kInf;
    // Lifted under a solid that flies: that one holds it where they touch (pressed on by a
    // solid that passes through blocks, it is squeezed there), but never below where it
    // stood at the step's start, over what carries it.
    const bool pressedUp = landed && !StopsAtSolids(*o.mounted);
    if (landed && o.land < obj.m_dY) {
        const double held =
            std::max(HeldAbove(at, obj, m.me), o.land < m.mePrev.top ? Room(at, obj) : -kInf);
        if (o.land < held) {
            if (pressedUp) o.contact[kTop] = true;
            o.land = std::max(o.land, std::min(held, std::max(m.mePrev.top, o.land)));
        }
        if (o.land < held && at.moved && StopsAtSolids(obj) && !c.hasLeft() && !c.hasRight()) {
            // Still inside one that flies, come under it across in the step: stopped beside
            // it instead, landing only where it still stands over what it came down onto.
            ForEachSolidOver(at, obj, m.me.left, m.me.right, [&](cStageChara& s, const RectD& r) {
                const RectD& was = s.m_rcPrevStep;
                if (s.m_bGravityOff && !StopsAtSolids(s) && r.bottom < m.me.top &&
                    ShareColumns(r, m.me) &&
                    std::floor(std::max(r.bottom, was.bottom)) + 1.0 > o.land &&
                    !ShareColumns(was, m.mePrev))
                    Stop(o, m, r, TwiceCentreX(r) > TwiceCentreX(m.me), true);
            });
            // Clear under the flier where it was settled (only the landing's rise takes it
            // in), with room there over what it came down onto, and held there by one settled
            // beside it on the side it would be put back to: it stays there, as high as the
            // flier lets it (never put back inside the one beside it).
            if ((c.hasLeft() || c.hasRight()) && held <= m.me.top &&
                held + (m.me.bottom - m.me.top) < RectOf(*o.mounted).top) {
                double left = -kInf, right = kInf;
                Holds(at, obj, m.me, left, right);
                if (c.right < left || c.left > right) {
                    c.left = -kInf, c.right = kInf;
                    o.land = held;
                }
            }
            const double x = c.hasLeft() ? c.left : c.right;
            if ((c.hasLeft() || c.hasRight()) &&
                !ShareColumns({x, m.me.top, x + (m.me.right - m.me.left), m.me.bottom},
                              RectOf(*o.mounted)))
                o.land = kInf;
        }
        landed = o.land != kInf;
    }
    if (landed && o.land != obj.m_dY && MapHoldsAt(obj, o.land)) {
        // Following a sinking solid down into the map is not allowed: it leaves the solid.
        // Nor is being lifted into the map above: the map holds the object (squeezed, when
        // a solid that passes through blocks presses from below), and the solid rises
        // through it.
        if (o.land > obj.m_dY) obj.LeaveRidden();
        if (o.land < obj.m_dY && pressedUp) o.contact[kTop] = true;
        landed = false;
    }
    if (landed) {
        const bool mounting = !obj.Rides();
        obj.Mount(o.mounted->m_nId, RectOf(*o.mounted));
        if (mounting) {
            if (o.levels == 0) o.level[o.levels++] = o.mounted;
            for (size_t i = 0; i < o.levels; ++i) {
                if (obj.m_nSide == 0) o.level[i]->StartFlowsByTrigger(kTriggerRiddenByHero, &obj);
                o.level[i]->StartFlowsByTrigger(kTriggerRidden, &obj);
                obj.StartFlowsByTrigger(kTriggerOnBlockChara, o.level[i]);
            }
        }
        SetY(obj, o.land);
        // Landed as on the ground: free to jump again, a knock that held it ended. The
        // lander's own: another character's landing never touches the hero's hold.
        obj.Touchdown();
        StandOnGround(obj, nullptr);
    } else if (c.hasTop()) {
        obj.m_dVY = o.topVelocity;
        obj.m_bJumpB = obj.m_bJumpC = 1;
        // A solid coming down presses the object against the ground under it: held there
        // by the map (never pushed into it), as by a solid it stood on, it is squeezed.
        if (o.contact[kTop] && MapHoldsAt(obj, c.top))
            o.contact[kBottom] = true;
        else
            SetY(obj, c.top);
    }
    // The ride counts from where the solid stands now: a block character that stops at
    // solids has settled, and what its settling took back of its move the rider gave back
    // with it (FollowCarrier).
    if (landed) obj.TakeRiddenMove(o.rideFrom);
    if (c.hasLeft()) SlideX(obj, c.left);
    if (c.hasRight()) SlideX(obj, c.right);
    for (int k = 0; k < 4; ++k)
        if (o.contact[k]) obj.m_abContact[k] = 1;
    // Every solid the object overlapped or met gave it a contact: landing, from a side or
    // from below.
    if (o.touches <= o.touched.size()) {
        for (size_t i = 0; i < o.touches; ++i)
            obj.StartFlowsByTrigger(kTriggerTouchedBlockChara, o.touched[i]);
    } else {
        StartTouches(at, obj, [&](const cStageChara& s, const RectD& r) {
            return HowMet(s.m_rcPrevStep, r, m.mePrev, m.me) != Met::kNot;
        });
    }

    // Risen in the step by any way (what carries it lifted, as one standing on the map is
    // lifted back onto its floor's dot row), a block character that stops at solids rises no
    // further than one that flies over it lets it, down to where it stood.
    if (at.moved && StopsAtSolids(obj) && obj.m_dY < m.mePrev.top) {
        const double held =
            std::max(HeldAbove(at, obj, {obj.m_dX, m.mePrev.top, obj.m_dRight, m.mePrev.bottom}),
                     Room(at, obj));
        if (obj.m_dY < held) {
            SetY(obj, std::min(held, m.mePrev.top));
            // Carried up into it by a solid that passes through blocks, it is pressed between
            // the two where they touch it: what carries it rises on into it.
            if (const cStageChara* s = obj.Rides() ? FindSolid(at.run, obj.RiddenId()) : nullptr;
                s && PassesBlocks(*s) && s->m_dY < s->m_rcPrevStep.top)
                obj.m_abContact[kTop] = obj.m_abContact[kBottom] = 1;
        }
    }
    // Stopped under a solid over it where what carries it, a solid that passes through blocks
    // rising in the step, has risen into its bottom's dot row: pressed between the two.
    if (at.moved && StopsAtSolids(obj) && !landed && c.hasTop() && obj.Rides()) {
        if (const cStageChara* s = FindSolid(at.run, obj.RiddenId());
            s && PassesBlocks(*s) && s->m_dY < s->m_rcPrevStep.top &&
            std::floor(obj.m_dBottom) >= std::floor(s->m_dY))
            obj.m_abContact[kTop] = obj.m_abContact[kBottom] = 1;
    }
    // Landed (sunk within its dot row and stood again) where a solid that passes through
    // blocks came down into its drawn rows across its columns: pressed between that one and
    // what it stands on, it is squeezed, never drawn inside it.
    if (landed && at.moved && StopsAtSolids(obj) && o.falls > 0) {
        const RectD me = Drawn(RectOf(obj));
        const auto presses = [&](const cStageChara& s, const RectD& r) {
            const RectD cur = Drawn(r);
            if (!StopsAtSolids(s) && r.top > s.m_rcPrevStep.top && ShareColumns(cur, me) &&
                cur.bottom >= me.top && TwiceCentreY(cur) < TwiceCentreY(me))
                obj.m_abContact[kTop] = obj.m_abContact[kBottom] = 1;
        };
        if (o.falls <= o.fell.size()) {
            for (size_t i = 0; i < o.falls; ++i) presses(*o.fell[i].first, o.fell[i].second);
        } else {
            ForEachSolidNear(at, obj, presses);
        }
    }
    // A block character that stops at solids, pushed by a solid into the map, is held there
    // by the map and squeezed: backing out of the map would draw it inside the solid.
    if (at.moved && StopsAtSolids(obj) && obj.CornerCellsSolid()) {
        if (o.contact[kLeft]) obj.m_abContact[kRight] = 1;
        if (o.contact[kRight]) obj.m_abContact[kLeft] = 1;
        if (o.contact[kTop]) obj.m_abContact[kBottom] = 1;
        if (o.contact[kBottom]) obj.m_abContact[kTop] = 1;
    }
    if ((obj.m_abContact[kLeft] && obj.m_abContact[kRight]) ||
        (obj.m_abContact[kTop] && obj.m_abContact[kBottom]) || Enclosed(at, obj))
        return 2;

    if (o.contact[kLeft]) Nudge(obj, -0.1, 0.0);
    if (o.contact[kRight]) Nudge(obj, 0.1, 0.0);
    if (o.contact[kTop]) Nudge(obj, 0.0, -0.1);
    if (o.contact[kBottom]) Nudge(obj, 0.0, 0.1);

    // Still on what it rides, or on another solid under its feet, or off: a rider that
    // walked off the edge, or that the solid left, leaves it whichever way the two move.
    // (Every way of rising off a solid by its own has ended the ride where it began.)
    if (obj.Rides() && !landed && !StillOn(at, obj)) {
        RectD belowRect;
        if (cStageChara* below = SolidBelow(at, obj, belowRect)) {
            obj.Mount(below->m_nId, belowRect);
            obj.m_bFall = 0;
            obj.m_nAirborne = 0;
        } else {
            // Off it, it goes on at the pace the solid carried it (its step's): a solid
            // gliding on after a walker that walked off its far edge never comes back under
            // its feet.
            obj.StopOnObject();
        }
    }
    return 0;
}

// A rider of a block character that stopped short in its own turn (a solid that passes
// through blocks held it) is stopped with it, giving back no more of that one's move than it
// took, as far as the map and those beside it let it.
void FollowCarrier(const Solids& at, cChara& obj) {
    if (!at.moved || !obj.Rides()) return;
    ForEachSolidRidden(at, obj, [&](cStageChara& s, const RectD& r) {
        if (!RidesOn(obj, s) || !StopsAtSolids(s)) return;
        // Lifted by it, and it was stopped short of its rise: it gives back what that one
        // did not rise (it rises with what carries it, no further).
        if (s.m_dY > r.top && obj.m_dY < obj.m_rcPrevStep.top) {
            SetY(obj, std::min(obj.m_dY + (s.m_dY - r.top), obj.m_rcPrevStep.top));
            RectD ridden = obj.RiddenRect();
            ridden.top += s.m_dY - r.top, ridden.bottom += s.m_dY - r.top;
            obj.TakeRiddenMove(ridden);
        }
        if (s.m_dX == r.left) return;
        const double took = obj.Pace(), cut = s.m_dX - r.left;
        // Held short of it beside others, it kept no more of it than it moved in the step.
        const double kept = obj.m_dX - obj.m_rcPrevStep.left;
        const double given =
            took > 0.0
                ? std::max(std::clamp(took + cut, 0.0, took) - took, -std::clamp(kept, 0.0, took))
                : std::min(std::clamp(took + cut, took, 0.0) - took, -std::clamp(kept, took, 0.0));
        // Held by those beside it in every row it stands in on the way down onto it, where
        // it follows it (its bottom's dot row right over that one's top row).
        RectD me = RectOf(obj);
        me.bottom =
            std::max(me.bottom, std::floor(s.m_dY) - 1.0 + (me.bottom - std::floor(me.bottom)));
        double left = -kInf, right = kInf;
        Holds(at, obj, me, left, right);
        const double x =
            std::clamp(obj.m_dX + given, std::min(left, obj.m_dX), std::max(right, obj.m_dX));
        const double from = obj.m_dX;
        if (x == from) return;
        SlideX(obj, x);
        obj.SetPace(took + (obj.m_dX - from));
        RectD ridden = obj.RiddenRect();
        ridden.left += cut, ridden.right += cut;
        obj.TakeRiddenMove(ridden);
    });
}

int Collide(const Solids& at, cChara& obj) {
    if (PassesBlocks(obj)) return 0;
    if (obj.m_bGravityOff) return CollideMoved(at, obj);

    FollowCarrier(at, obj);
    const RectD me = RectOf(obj);
    const double h = obj.m_nBodyHeight;
    Mover m{at,
            obj,
            me,
            obj.m_rcPrevStep,
            {me.left, me.top, me.right, me.top + h / 2},
            static_cast<double>(obj.m_nBodyWidth),
            h,
            FrameFactor()};
    // Settling, a block character that stops at solids meets those that pass through blocks
    // on its sides where the two are drawn, as the map's walls meet it: it never stands drawn
    // a dot inside one, nor beside one now touching and now a dot in.
    const bool settling = at.moved && StopsAtSolids(obj);
    const auto drawn = [](const RectD& r) {
        return RectD{std::floor(r.left), r.top, std::floor(r.right), r.bottom};
    };
    Mover seen = m;
    if (settling) {
        seen.me = drawn(me), seen.mePrev = drawn(m.mePrev);
        seen.upper = {seen.me.left, me.top, seen.me.right, me.top + h / 2};
    }
    Outcome o;
    // Riding a block character that went down in the step, it follows it down onto what
    // lies under it on the way.
    // (Where it was carried from: the top under its feet at the step's start.)
    const double down =
        settling && obj.Rides() ? std::max(0.0, obj.RiddenRect().top - m.mePrev.bottom) : 0.0;
    ForEachSolidNear(
        at, obj,
        [&](cStageChara& s, const RectD& r) {
            const Met met = HowMet(s.m_rcPrevStep, r, m.mePrev, me);
            if (met != Met::kNot && !at.Beside(obj, s)) {
                if (o.touches < o.touched.size()) o.touched[o.touches] = &s;
                ++o.touches;
            }
            if (at.moved && StopsAtSolids(s))
                return Apply(o, m, s, r, ClassifyBlocks(m, s, r, met), r);
            if (!settling) return Apply(o, m, s, r, Classify(m, s, r, s.m_rcPrevStep, met), r);
            if (r.top > s.m_rcPrevStep.top) {
                if (o.falls < o.fell.size()) o.fell[o.falls] = {&s, r};
                ++o.falls;
            }
            const RectD now = drawn(r), prev = drawn(s.m_rcPrevStep);
            // Placed inside one that stands still (or warped or summoned so), it parts aside,
            // unpressed; so does one drawn a dot column into it at the step's start (held
            // there by those beside it as it parted): a solid that stands still presses none.
            if (StoodAt(seen.mePrev, prev) != Stood::kOverUnder &&
                ShareColumns(seen.mePrev, prev) && prev.left == now.left && prev.top == now.top) {
                Meeting k = ByPlace(seen, s, now);
                k.parts = true;
                return Apply(o, m, s, r, k, now);
            }
            // One beside it at the step's start (sharing no dot column) whose bottom lies in its
            // top dot row shares that row with it, though the object sank within the row before
            // it lands again: met on a side.
            Mover inRow = seen;
            for (RectD* mine : {&inRow.me, &inRow.mePrev}) {
                if (ShareColumns(seen.mePrev, prev)) break;
                const RectD& solid = mine == &inRow.me ? now : prev;
                if (std::floor(mine->top) <= solid.bottom && solid.bottom < mine->top)
                    mine->top = std::floor(mine->top);
            }
            Apply(o, m, s, r,
                  Classify(inRow, s, now, prev, HowMet(prev, now, inRow.mePrev, inRow.me)), now);
        },
        false, down);
    return Commit(m, o);
}

// The ridden solid, where it stands now, overlaps the strip under the object.
bool StillOn(const Solids& at, const cChara& obj) {
    RectD r;
    return Ridden(at, obj, r) && r.Overlaps(StripBelow(obj));
}

cStageChara* SolidBelow(const Solids& at, const cChara& obj, RectD& rect) {
    const RectD me = RectOf(obj);
    const RectD strip = StripBelow(obj);
    cStageChara* found = nullptr;
    ForEachSolid(at, obj, [&](cStageChara& s, const RectD& r) {
        // Under its feet: a solid beside it reaching the strip is none (its top lies above
        // the object's last dot row).
        if (!r.Overlaps(strip) || r.top <= me.bottom - 1.0) return;
        if (!found || r.top < rect.top ||
            (r.top == rect.top && BetterFooting(obj, me, s, r, *found, rect))) {
            found = &s;
            rect = r;
        }
    });
    return found;
}

// The solid the object rides and where it stands now (settling, it settled before its
// riders); null when it rides none.
const cStageChara* Ridden(const Solids& at, const cChara& obj, RectD& rect) {
    if (!obj.Rides()) return nullptr;
    for (const cStageChara* s : BlockCharas(at.run)) {
        if (s->m_nId != obj.RiddenId()) continue;
        if (!IsSolid(*s) || s == &obj) return nullptr;
        rect = RectOf(*s);
        return s;
    }
    return nullptr;
}

int32_t RiddenTopRow(const Solids& at, const cChara& obj) {
    RectD r;
    return Ridden(at, obj, r) ? TruncToInt32(r.top) : std::numeric_limits<int32_t>::min();
}

void PushOut(const Solids& at, cChara& obj, int axis) {
    // A block character that stops at solids, settling with the others, is put out of those
    // that pass through blocks, where it is drawn (it meets those that stop at solids alone).
    const bool settling = at.moved && StopsAtSolids(obj);
    const RectD me = settling ? Drawn(RectOf(obj)) : RectOf(obj);
    Candidates c;
    bool pushedByOther = false;
    ForEachSolid(at, obj, [&](cStageChara& s, const RectD& solid) {
        if (settling && StopsAtSolids(s)) return;
        const RectD r = settling ? Drawn(solid) : solid;
        if (!r.Overlaps(me)) return;
        if (!RidesOn(obj, s)) pushedByOther = true;
        if (axis == 0) {
            if (!ObjectLeftOf(obj, me, s, r))
                c.left = std::max(c.left, StopBeside(r, obj.m_nBodyWidth, false));
            else
                c.right = std::min(c.right, StopBeside(r, obj.m_nBodyWidth, true));
        } else if (TwiceCentreY(r) < TwiceCentreY(me)) {
            c.top = std::max(c.top, r.bottom + 1);
        } else {
            c.bottom = std::min(c.bottom, r.top - obj.m_nBodyHeight);
        }
    });
    if (axis == 0) {
        if (c.hasLeft()) SlideX(obj, c.left);
        if (c.hasRight()) SlideX(obj, c.right);
        if ((c.hasLeft() || c.hasRight()) && pushedByOther) obj.m_bPushed = 1;
    } else {
        if (c.hasTop()) SetY(obj, c.top);
        if (c.hasBottom()) SetY(obj, c.bottom);
    }
}

}  // namespace

// The block characters filed by what each swept in the step to where it stands (by columns
// and by cells), with what they were filed at: the list's counts and the moves counted.
class StandingSolids::Filed {
  public:
    // The filing of the list as it stands now, filed again when it has changed.
    const SettleIndex& Of(StageRun& run) {
        const std::vector<cStageChara*>& list = BlockCharas(run);
        const BlockCharaList& blocks = run.blockCharas;
        if (!index_ || idCounter_ != blocks.idCounter || charas_ != blocks.charas ||
            moves_ != BlockCharaMoves()) {
            swept_.clear();
            for (const cStageChara* s : list) swept_.push_back(Swept(s->m_rcPrevStep, RectOf(*s)));
            index_.emplace(list, swept_);
            cells_.Reset();
            for (const RectD& r : swept_) cells_.Add(r);
            cells_.Build();
            idCounter_ = blocks.idCounter;
            charas_ = blocks.charas;
            moves_ = BlockCharaMoves();
        }
        return *index_;
    }
    BoxGrid& Cells() { return cells_; }  // the same by cells (after Of)

  private:
    std::optional<SettleIndex> index_;
    BoxGrid cells_;
    std::vector<RectD> swept_;
    uint32_t idCounter_ = 0;
    size_t charas_ = 0;
    uint64_t moves_ = 0;
};

int CollideSolids(StageRun& run, cChara& obj) {
    const StandingSolids* standing = run.blockCharas.standing;
    if (!standing) return Collide({run}, obj);
    StandingSolids::Filed& filed = standing->Files();
    const SettleIndex& index = filed.Of(run);
    return Collide({run, nullptr, nullptr, nullptr, &index, nullptr, true, &filed.Cells()}, obj);
}

StandingSolids::StandingSolids(StageRun& run)
    : run_(run), outer_(run.blockCharas.standing), filed_(std::make_unique<Filed>()) {
    run.blockCharas.standing = this;
}

StandingSolids::~StandingSolids() {
    if (run_.blockCharas.standing == this) run_.blockCharas.standing = outer_;
}

namespace {

// The least y the map lets a body that stands at `r` be lifted to in a step: under the first
// solid row over its top within two rows (none there: as far as a step may lift it).
double MapRoom(cChara& c, const RectD& r) {
    // Asked at `r` wherever the body has settled to since.
    const double x = c.m_dX;
    c.m_dX = r.left;
    c.OnMovedX();
    const double row = std::floor(r.top / 32.0);
    double room = 32.0 * (row - 2.0);
    if (MapHoldsAt(c, r.top)) {
        room = r.top;
    } else {
        for (double k = row - 1.0; k >= row - 2.0; --k)
            if (MapHoldsAt(c, 32.0 * k + 16.0)) {
                room = 32.0 * (k + 1.0);
                break;
            }
    }
    c.m_dX = x;
    c.OnMovedX();
    return room;
}

}  // namespace

double LiftRoom::Of(size_t i) {
    if (!std::isnan(room_[i])) return room_[i];
    cStageChara& c = *list_[i];
    room_[i] = -kInf;  // (over one another by where they stood, none is over itself)
    double room = IsSolid(c) && !c.m_bGravityOff ? MapRoom(c, rects_[i]) : -kInf;
    const RectD& me = rects_[i];
    auto k = std::lower_bound(byLeft_.begin(), byLeft_.end(), me.left - widest_ - 1.0,
                              [&](size_t j, double x) { return rects_[j].left < x; });
    for (; k != byLeft_.end() && rects_[*k].left < me.right + 1.0; ++k) {
        const size_t j = *k;
        // (Where they stood first: most near it are not over it.)
        if (j == i || !ShareColumns(rects_[j], me) ||
            StoodAt(prev_[j], prev_[i]) != Stood::kOverUnder ||
            TwiceCentreY(prev_[j]) >= TwiceCentreY(prev_[i]))
            continue;
        const cStageChara& a = *list_[j];
        if (!IsSolid(a) || !(StopsAtSolids(a) || PassesBlocks(a))) continue;
        const double bottom = a.m_bGravityOff ? std::max(rects_[j].bottom, a.m_rcPrevStep.bottom)
                                              : Of(j) + (rects_[j].bottom - rects_[j].top);
        room = std::max(room, std::floor(bottom) + 1.0);
    }
    return room_[i] = room;
}

std::vector<int> SettleBlockCharas(StageRun& run, const std::vector<cStageChara*>& moved) {
    const Neighbours sides = SettleSideBySide(run, moved);
    std::vector<RectD> movedRects, swept;
    for (const cStageChara* s : BlockCharas(run)) {
        movedRects.push_back(RectOf(*s));
        swept.push_back(Swept(s->m_rcPrevStep, movedRects.back()));
    }
    LiftRoom room(BlockCharas(run), movedRects);
    const SettleIndex index(BlockCharas(run), swept);
    const bool unstopped = std::any_of(BlockCharas(run).begin(), BlockCharas(run).end(),
                                       [](const cStageChara* s) { return !StopsAtSolids(*s); });
    const Solids at{run, &movedRects, &sides, &swept, &index, &room, unstopped};
    // From the lowest up: one over another comes down onto it, or rises into it, where that
    // one has settled.
    std::vector<size_t> order(moved.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return moved[a]->m_dBottom > moved[b]->m_dBottom; });
    std::vector<int> results(moved.size());
    for (const size_t i : order) results[i] = Collide(at, *moved[i]);
    return results;
}

int OverlapsSolid(StageRun& run, const cChara& obj, uint32_t excludeId) {
    if (PassesBlocks(obj)) return 0;
    const RectD me = RectOf(obj);
    int hit = 0;
    ForEachSolid({run}, obj, [&](cStageChara& s, const RectD& r) {
        if (s.m_nId != excludeId && r.Overlaps(me)) hit = 1;
    });
    return hit;
}

int OverlapsAnySolid(StageRun& run, const cChara& obj) {
    if (PassesBlocks(obj)) return 0;
    const RectD me = RectOf(obj);
    int hit = 0;
    ForEachSolid({run}, obj, [&](cStageChara&, const RectD& r) {
        if (r.Overlaps(me)) hit = 1;
    });
    return hit;
}

int IsStillOnRidden(StageRun& run, const cChara& obj) {
    return StillOn({run}, obj) ? 1 : 0;
}

cStageChara* FindSolidBelow(StageRun& run, const cChara& obj) {
    RectD rect;
    return SolidBelow({run}, obj, rect);
}

void PushOutOfSolids(StageRun& run, cChara& obj, int axis) {
    PushOut({run}, obj, axis);
}

cStageChara* FindBlockChara(StageRun& run, uint32_t id, const cStageChara* besides) {
    for (cStageChara* s : BlockCharas(run))
        if (s->m_nId == id && s != besides) return s;
    return nullptr;
}

namespace {

// What a rider stands on in this step: what it rides, and, while its middle stood over both
// at the step's start, every solid whose top is level with that one's (`level`, the ridden
// among them). It rides the one a landing would choose (so one that starts to move from
// under it never carries it off while the other stays): chosen again, it rides that one
// from where it stood. All of them are ridden by it.
cStageChara& Footing(StageRun& run, cChara& rider, cStageChara& ridden,
                     std::vector<cStageChara*>& level) {
    level.assign(1, &ridden);
    const RectD& was = ridden.m_rcPrevStep;
    const RectD& me = rider.m_rcPrevStep;
    const double middle = TwiceCentreX(me) / 2;
    const int32_t row = TruncToInt32(was.top);
    if (middle < was.left || middle > was.right) return ridden;
    cStageChara* best = &ridden;
    for (cStageChara* s : BlockCharas(run)) {
        const RectD& p = s->m_rcPrevStep;
        if (s == &ridden || TruncToInt32(p.top) != row || middle < p.left || middle > p.right ||
            !IsSolid(*s) || s->m_nId == rider.m_nId || RidesOn(*s, rider))
            continue;
        level.push_back(s);
        if (BetterFooting(rider, me, *s, RectOf(*s), *best, RectOf(*best))) best = s;
    }
    if (best != &ridden) rider.Mount(best->m_nId, best->m_rcPrevStep);
    return *best;
}

}  // namespace

void RideSolid(StageRun& run, cChara& obj) {
    obj.SetOwnSpeedX(obj.m_dVX);
    if (obj.m_bGravityOff) return;
    if (!obj.Rides()) {
        // The pace it walked off a block character at carries it while it falls: come down
        // onto the map's floor (drawn on it, as a landing puts it), it stands, carried no
        // further.
        if (obj.FloorUnderFeet()) obj.SetPace(0.0);
        obj.m_dVX += obj.Pace();
        return;
    }
    cStageChara* solid = FindSolid(run, obj.RiddenId());
    // A block character rides on as it lands again, every step it settles (see
    // ClassifyBlocks).
    std::vector<cStageChara*> level;
    if (solid && !obj.m_Def.m_bBlockChara) solid = &Footing(run, obj, *solid, level);
    if (solid && level.empty()) level.push_back(solid);
    obj.SetPace(solid ? solid->m_dX - obj.RiddenRect().left : 0.0);
    if (!solid) return;
    obj.EndAir();
    obj.m_dVX += obj.Pace();
    if (solid->m_bGravityOff || solid->m_bAirborne) obj.m_dVY = solid->m_dY - obj.RiddenRect().top;
    // Taken once: a rider resting on it without touching down again in this step (it sinks
    // a fraction of a dot a step) takes only the solid's next move in the next.
    obj.TakeRiddenMove(RectOf(*solid));
    for (cStageChara* under : level) {
        if (obj.m_nSide == 0) under->StartFlowsByTrigger(kTriggerRiddenByHero, &obj);
        under->StartFlowsByTrigger(kTriggerRidden, &obj);
        // The rider's side of it: standing on a block character is touching it too.
        obj.StartFlowsByTrigger(kTriggerTouchedBlockChara, under);
        obj.StartFlowsByTrigger(kTriggerOnBlockChara, under);
    }
}

void MountPlacedRiders(StageRun& run, void (*look)(size_t met)) {
    const auto mount = [&](cChara& c) {
        if (c.m_bGravityOff || c.m_bRemoved || c.Rides()) return;
        // Under its feet: not one it was placed in.
        RectD rect;
        cStageChara* below = SolidBelow({run}, c, rect);
        if (!below || rect.top <= c.m_dBottom) return;
        // Placed on two alike (placed in one cell), it lands on one of them as they move
        // in the first step: nothing tells them apart before that but the list.
        bool alike = false;
        ForEachSolid({run}, c, [&](cStageChara& s, const RectD& r) {
            alike = alike || (&s != below && r.top == rect.top && r.Overlaps(StripBelow(c)) &&
                              FootingOrder(RectOf(c), s, r, *below, rect) == 0);
        });
        if (!alike) c.Mount(below->m_nId, rect);
    };
    for (cPlayer& p : run.objects.players) mount(p);
    size_t met = 0;
    for (cStageChara& c : run.objects.charas) {
        if (look) look(met++);
        mount(c);
    }
}

void KeepStepRects(StageRun& run) {
    for (cPlayer& p : run.objects.players) p.m_rcPrevStep = RectOf(p);
    // A resting character has not moved since.
    ForEachAwake(run, run.rest, [](cStageChara& c) {
        c.m_rcPrevStep = RectOf(c);
        return true;
    });
}
