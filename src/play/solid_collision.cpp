// Landing on, riding, being pushed by and being crushed between solid characters.
#include "play/solid_collision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/maths.h"
#include "data/flow_record.h"
#include "data/global_data.h"
#include "objects/chara.h"
#include "objects/map_cell.h"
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
        // Block characters never rest.
        ForEachAwake(run, run.rest, [&](cStageChara& c) {
            if (c.m_Def.m_bBlockChara) blocks.list.push_back(&c);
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

// Two ids, the smaller first: one pair however the two are named.
using IdPair = std::pair<uint32_t, uint32_t>;
IdPair PairOf(uint32_t a, uint32_t b) {
    return a < b ? IdPair{a, b} : IdPair{b, a};
}

// Of two solids whose tops are level under an object, the one it stands on: the one under
// its middle, then the one standing still in this step, then the one whose middle is
// nearer its own, then the one placed first. Where they are listed changes nothing.
bool BetterFooting(const RectD& me, const cStageChara& a, const RectD& ar, const cStageChara& b,
                   const RectD& br) {
    const double middle = TwiceCentreX(me) / 2;
    const bool aUnder = ar.left <= middle && middle <= ar.right;
    const bool bUnder = br.left <= middle && middle <= br.right;
    if (aUnder != bUnder) return aUnder;
    const auto still = [](const cStageChara& s, const RectD& r) {
        const RectD& p = s.m_rcPrevStep;
        return r.left == p.left && r.top == p.top;
    };
    if (still(a, ar) != still(b, br)) return still(a, ar);
    const double aAway = std::fabs(TwiceCentreX(ar) - TwiceCentreX(me));
    const double bAway = std::fabs(TwiceCentreX(br) - TwiceCentreX(me));
    if (aAway != bAway) return aAway < bAway;
    return a.m_nId < b.m_nId;
}

// Whether a solid beside an object (its velocity vx) counts as on its right: by their
// middles; with one middle, by the object's velocity: moving right, or standing, it meets
// the solid on its right.
bool SolidOnRight(const RectD& solid, const RectD& me, double vx) {
    const bool onRight = TwiceCentreX(solid) > TwiceCentreX(me);
    const bool onLeft = TwiceCentreX(solid) < TwiceCentreX(me);
    return vx >= 0.0 ? !onLeft : onRight;
}

// Of the solids over an object, the one whose bottom stops it: the lowest bottom, of level
// ones the first met (`top`: one dot under the best bottom so far).
bool LowerBottom(const RectD& r, double top) {
    return r.bottom + 1.0 > top;
}

// Where an object meets the solids: where they stand, or, while the block characters
// settle against one another, where each stood once all of them had moved in the step
// (`moved`, in the order of the block character list). Then no block character meets
// another where that one's own settling has put it, and the list order changes nothing.
// The block characters under gravity that met one another on a side were settled before
// (`sideStops`, the pairs of their ids): every other meeting passes those pairs over.
struct Solids {
    StageRun& run;
    const std::vector<RectD>* moved = nullptr;
    const std::vector<IdPair>* sideStops = nullptr;

    bool StoppedApart(const cChara& obj, const cStageChara& s) const {
        return sideStops && !sideStops->empty() &&
               std::binary_search(sideStops->begin(), sideStops->end(), PairOf(obj.m_nId, s.m_nId));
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
void ForEachSolidIf(const Solids& at, const cChara& obj, Near near, Fn fn) {
    const std::vector<cStageChara*>& list = BlockCharas(at.run);
    const bool moved = at.moved && at.moved->size() == list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        cStageChara& s = *list[i];
        const RectD r = moved ? (*at.moved)[i] : RectOf(s);
        if (near(s, r) && IsSolid(s) && s.m_nId != obj.m_nId && &s != &obj && !RidesOn(s, obj))
            fn(s, r);
    }
}

template <class Fn>
void ForEachSolid(const Solids& at, const cChara& obj, Fn fn) {
    ForEachSolidIf(
        at, obj, [](const cStageChara&, const RectD&) { return true; }, fn);
}

// The solids that can have met the object in this step, or lie within a dot of it (a
// rider's top row): those whose sweep reaches the object's. The others are passed over
// before any test of the meeting, which on a crowded stage is most of them.
template <class Fn>
void ForEachSolidNear(const Solids& at, const cChara& obj, Fn fn) {
    const RectD mine = Swept(obj.m_rcPrevStep, RectOf(obj));
    const RectD reach = {mine.left - 1.0, mine.top - 1.0, mine.right + 1.0, mine.bottom + 1.0};
    ForEachSolidIf(
        at, obj,
        [&](const cStageChara& s, const RectD& r) {
            return Swept(s.m_rcPrevStep, r).Overlaps(reach);
        },
        fn);
}

// Whether a solid stops at other solids itself (it does not pass through blocks): two
// such meeting on a side share the way back between them.
bool StopsAtSolids(const cStageChara& s) {
    return !PassesBlocks(s);
}

// What is ridden is solid, and solids never rest.
cStageChara* FindSolid(StageRun& run, uint32_t id) {
    cStageChara* found = nullptr;
    ForEachAwake(run, run.rest, [&](cStageChara& s) {
        if (s.m_nId == id && !s.m_bRemoved) found = &s;
        return found == nullptr;
    });
    return found;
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
        if (!at.StoppedApart(obj, s) && touched(s, r))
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

// The sides of an object that commands move on which a solid met it in this step. Met
// on a side, that side; overlapping it already, the sides into which the solid itself
// moved in this step (past the object's edge as it stands now). At most one of left and
// right, and of top and bottom.
struct Entry {
    bool left = false, right = false, top = false, bottom = false;
    bool Any() const { return left || right || top || bottom; }
};
Entry EntryOf(const cStageChara& s, const RectD& cur, const cChara& obj) {
    const RectD me = RectOf(obj);
    const RectD& prev = s.m_rcPrevStep;
    Entry e;
    switch (HowMet(prev, cur, obj.m_rcPrevStep, me)) {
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
// else it slips out of the solid across the other axis. Met on the left or above, the
// solid marks that side (with a wall or the view's edge holding the other, the play frame
// finds the object squeezed); the object takes the candidate only when it moved into the
// solid itself, and dies at it then in block mode 2.
void PushOut(const Solids& at, cChara& obj, int axis);

int CollideMoved(const Solids& at, cChara& obj) {
    const double w = obj.m_nBodyWidth;
    const double h = obj.m_nBodyHeight;
    Candidates c;
    const cStageChara* rightSolid = nullptr;
    const cStageChara* bottomSolid = nullptr;
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& cur) {
        const Entry e = EntryOf(s, cur, obj);
        if (e.left) {
            c.left = std::max(c.left, StopBeside(cur, w, false));
        } else if (e.right && StopBeside(cur, w, true) < c.right) {
            c.right = StopBeside(cur, w, true);
            rightSolid = &s;
        }
        if (e.top) {
            c.top = std::max(c.top, cur.bottom + 1);
        } else if (e.bottom && cur.top - h < c.bottom) {
            c.bottom = cur.top - h;
            bottomSolid = &s;
        }
    });
    StartTouches(at, obj,
                 [&](const cStageChara& s, const RectD& r) { return EntryOf(s, r, obj).Any(); });
    if (c.hasLeft()) obj.m_abContact[kLeft] = 1;
    if (c.hasTop()) obj.m_abContact[kTop] = 1;
    const bool intoLeft = c.hasLeft() && obj.m_dVX < 0.0;
    const bool intoTop = c.hasTop() && obj.m_dVY < 0.0;
    if (obj.m_nMoveKind == 2) return c.hasRight() || c.hasBottom() || intoLeft || intoTop ? 2 : 0;
    if (intoLeft) {
        obj.m_dAX = 0.0;
        obj.m_bPushed = 1;
        SlideX(obj, c.left);
    }
    if (intoTop) {
        obj.m_dAY = 0.0;
        obj.m_bPushed = 1;
        SetY(obj, c.top);
    }
    if (c.hasRight()) {
        obj.m_dAX = 0.0;
        if (rightSolid->m_dX > rightSolid->m_rcPrevStep.left || obj.m_dVX > 0.0) {
            obj.m_abContact[kRight] = 1;
            obj.m_bPushed = 1;
            SlideX(obj, c.right);
        } else {
            PushOut(at, obj, 1);
        }
    }
    if (c.hasBottom()) {
        obj.m_dAY = 0.0;
        if (bottomSolid->m_dY > bottomSolid->m_rcPrevStep.top || obj.m_dVY > 0.0) {
            obj.m_abContact[kBottom] = 1;
            obj.m_bPushed = 1;
            SetY(obj, c.bottom);
        } else {
            PushOut(at, obj, 0);
        }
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

// How far a character came on its own toward the right (`toward` 1) or the left (-1) in
// the step, from x `from` to `to`: a move the map made (out of a wall it walked into) is
// none of its own, nor what the solid it rides (or walked off) carried it.
double OwnMove(const cChara& c, double from, double to, double toward) {
    const double pace = c.Pace();
    return toward * (c.m_dVX - pace) > 0.0 ? std::max(0.0, toward * (to - from - pace)) : 0.0;
}

// A block character under gravity and a solid that stops at solids too but is none of the
// walkers and crates settled together (a flier that stops at blocks, one out of the walk),
// met on a side, share the way back between them: each gives up of its own move toward the
// other the share that move has of the two, so that they end touching where they met, as
// each would at a wall, and neither drives the other back. `x` is where the object would
// stand clear of the solid as the solid stands; `right`: the solid is on its right.
double SharedStop(double x, const cChara& obj, const RectD& mePrev, const cStageChara& s,
                  const RectD& r, bool right) {
    const double toward = right ? 1.0 : -1.0;
    const double mine = OwnMove(obj, mePrev.left, obj.m_dX, toward);
    const double its = OwnMove(s, s.m_rcPrevStep.left, r.left, -toward);
    if (mine + its <= 0.0) return x;
    return obj.m_dX + (x - obj.m_dX) * mine / (mine + its);
}

// Still overlapping solids on two opposite sides after the push: boxed in.
bool Enclosed(const Solids& at, const cChara& obj) {
    const RectD me = RectOf(obj);
    bool left = false, right = false, above = false, below = false;
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& r) {
        if (!OverlapsInside(r, me) || at.StoppedApart(obj, s)) return;
        if (TwiceCentreX(r) < TwiceCentreX(me)) left = true;
        if (TwiceCentreX(r) > TwiceCentreX(me)) right = true;
        if (TwiceCentreY(r) < TwiceCentreY(me)) above = true;
        if (TwiceCentreY(r) > TwiceCentreY(me)) below = true;
    });
    return (left && right) || (above && below);
}

// ---- Block characters under gravity meeting on a side -----------------------------------
//
// Walkers and crates stop at one another as at a wall: none pushes another. Two that met on
// a side in the step each give back of their own move toward the other the share that move
// has of the two, and end where they met. A jam settles as a whole, each stopped where the
// one it met ends: a walker queued behind another at a wall stops behind it. Each gives back
// at most its own move: it is stopped (a contact on the side it walked to) but never
// pressed, driven back past where it stood, nor squeezed by its kind; one that did not move
// toward the other is only touched. Two that overlap from the step's start (placed, warped
// or summoned onto each other) part, each by half the overlap, to the side where it stands.

struct SideStopper {
    cStageChara* c;
    double base;   // where its own move in the step began
    double x;      // where it stands
    double width;  // from its left edge to its right edge
    RectD swept;   // the rectangle it swept in the step

    double Come(double toward) const { return OwnMove(*c, base, x, toward); }
};

struct SideMeeting {
    size_t left, right;  // the one on the left and the one on the right
    bool met;            // met in the step; otherwise they overlap from its start and part
};

// How far two side by side overlap beyond where they would stop, touching.
double Overlap(const SideStopper& left, const SideStopper& right) {
    return left.x + left.width + kStopGap - right.x;
}

// The side each of two overlapping ones parts to: where its middle lies; with one middle,
// the side it came from in the step; with one move too, the older one (the smaller id)
// goes left.
bool PartsLeft(const cStageChara& a, const cStageChara& b) {
    const RectD ra = RectOf(a), rb = RectOf(b);
    if (TwiceCentreX(ra) != TwiceCentreX(rb)) return TwiceCentreX(ra) < TwiceCentreX(rb);
    const double ma = ra.left - a.m_rcPrevStep.left, mb = rb.left - b.m_rcPrevStep.left;
    if (ma != mb) return ma > mb;
    return a.m_nId < b.m_nId;
}

// Whether and how two of them meet on a side: side by side, either overlapping from the
// step's start, or come within the gap of each other from apart, the one on the left at the
// start on the left. A landing, a rider and its load are met as the other meetings.
bool MeetOnSide(const std::vector<SideStopper>& st, size_t i, size_t j, SideMeeting& m) {
    const cStageChara& a = *st[i].c;
    const cStageChara& b = *st[j].c;
    // Most pairs swept the step further apart than the gap: told first.
    const RectD& sa = st[i].swept;
    const RectD& sb = st[j].swept;
    if (sa.left > sb.right + kStopGap || sb.left > sa.right + kStopGap || sa.top > sb.bottom ||
        sb.top > sa.bottom)
        return false;
    const RectD ra = RectOf(a), rb = RectOf(b);
    if (RidesOn(a, b) || RidesOn(b, a) || !SideBySide(ra, rb)) return false;
    if (a.m_rcPrevStep.Overlaps(b.m_rcPrevStep)) {
        m = PartsLeft(a, b) ? SideMeeting{i, j, false} : SideMeeting{j, i, false};
        return ra.Overlaps(rb);
    }
    const bool aLeft = TwiceCentreX(a.m_rcPrevStep) < TwiceCentreX(b.m_rcPrevStep);
    m = aLeft ? SideMeeting{i, j, true} : SideMeeting{j, i, true};
    return Overlap(st[m.left], st[m.right]) > 0.0;
}

// Settles the moved block characters under gravity that meet on a side, moving them and
// setting their contacts and touches: the pairs it settled.
std::vector<IdPair> SettleSideStops(const std::vector<cStageChara*>& moved) {
    std::vector<SideStopper> st;
    for (cStageChara* c : moved)
        if (!c->m_bGravityOff && IsSolid(*c))
            st.push_back({c, c->m_rcPrevStep.left, c->m_dX, c->m_dRight - c->m_dX,
                          Swept(c->m_rcPrevStep, RectOf(*c))});
    // The pairs, taken from left to right: each with those whose sweeps begin within the
    // gap past the end of its own.
    std::vector<size_t> byLeft(st.size());
    for (size_t i = 0; i < st.size(); ++i) byLeft[i] = i;
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [&](size_t a, size_t b) { return st[a].swept.left < st[b].swept.left; });
    std::vector<SideMeeting> meetings;
    for (size_t k = 0; k < byLeft.size(); ++k)
        for (size_t n = k + 1; n < byLeft.size(); ++n) {
            const size_t i = byLeft[k], j = byLeft[n];
            if (st[j].swept.left > st[i].swept.right + kStopGap) break;
            if (SideMeeting m; MeetOnSide(st, std::min(i, j), std::max(i, j), m))
                meetings.push_back(m);
        }
    if (meetings.empty()) return {};

    // Those overlapping part, each by half: where their own moves begin moves with them.
    std::vector<double> toLeft(st.size()), toRight(st.size());
    for (const SideMeeting& m : meetings) {
        const double o = Overlap(st[m.left], st[m.right]);
        if (m.met || o <= 0.0) continue;
        toLeft[m.left] = std::max(toLeft[m.left], o / 2);
        toRight[m.right] = std::max(toRight[m.right], o / 2);
    }
    for (size_t i = 0; i < st.size(); ++i) {
        st[i].x += toRight[i] - toLeft[i];
        st[i].base += toRight[i] - toLeft[i];
    }
    // Those that met give back their shares, round by round until all are apart: each
    // round takes every pair where the last one left them, so no order of the list counts.
    // One in a queue of n is settled in n rounds at most.
    std::vector<uint8_t> stopped(st.size());  // 1: on its left, 2: on its right
    for (size_t round = 0; round <= st.size(); ++round) {
        std::fill(toLeft.begin(), toLeft.end(), 0.0);
        std::fill(toRight.begin(), toRight.end(), 0.0);
        for (const SideMeeting& m : meetings) {
            const SideStopper& l = st[m.left];
            const SideStopper& r = st[m.right];
            const double o = Overlap(l, r);
            const double ml = l.Come(1.0), mr = r.Come(-1.0);
            if (!m.met || o <= 0.0 || ml + mr <= 0.0) continue;
            toLeft[m.left] = std::max(toLeft[m.left], std::min(ml, o * ml / (ml + mr)));
            toRight[m.right] = std::max(toRight[m.right], std::min(mr, o * mr / (ml + mr)));
        }
        bool gave = false;
        for (size_t i = 0; i < st.size(); ++i) {
            if (toLeft[i] > 0.0) st[i].x -= toLeft[i], stopped[i] |= 2, gave = true;
            if (toRight[i] > 0.0) st[i].x += toRight[i], stopped[i] |= 1, gave = true;
        }
        if (!gave) break;
    }

    for (size_t i = 0; i < st.size(); ++i) {
        cStageChara& c = *st[i].c;
        if (st[i].x != c.m_dX) SlideX(c, st[i].x);
        if (stopped[i] & 1) c.m_abContact[kLeft] = 1;
        if (stopped[i] & 2) c.m_abContact[kRight] = 1;
    }
    std::vector<IdPair> pairs;
    pairs.reserve(meetings.size());
    for (const SideMeeting& m : meetings) {
        cStageChara& l = *st[m.left].c;
        cStageChara& r = *st[m.right].c;
        l.StartFlowsByTrigger(kTriggerTouchedBlockChara, &r);
        r.StartFlowsByTrigger(kTriggerTouchedBlockChara, &l);
        pairs.push_back(PairOf(l.m_nId, r.m_nId));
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
};

Meeting Landing(Meets kind, const RectD& r) {
    return {kind, false, false, r.top};
}

Meeting Side(Meets kind, bool right) {
    return {kind, right};
}

// Beside the object, by where it stands.
Meeting ByPlace(const Mover& m, const RectD& r) {
    return Side(Meets::kSideByPlace, SolidOnRight(r, m.me, m.obj.m_dVX));
}

// A solid moving across the object (the two closing on x in this step) that came in from a
// side presses it from that side however deep it has come, as one coming down presses from
// above: an object the stage's end holds, and the squeeze spares, is never thrown out
// through the solid. Past its far edge the solid is leaving the object: it passes over it.
// Not moving across it, where they stand decides.
Meeting ByMove(const Mover& m, const RectD& r, const RectD& prev) {
    const double across = (r.left - m.me.left) - (prev.left - m.mePrev.left);
    if (across < 0.0)
        return prev.right > m.mePrev.right ? Side(Meets::kSideByMove, true) : Meeting{};
    if (across > 0.0)
        return prev.left < m.mePrev.left ? Side(Meets::kSideByMove, false) : Meeting{};
    return ByPlace(m, r);
}

Meeting Classify(Mover& m, const cStageChara& s, const RectD& r, Met met) {
    const cChara& obj = m.obj;
    const RectD& me = m.me;
    const RectD& mePrev = m.mePrev;
    const RectD& prev = s.m_rcPrevStep;
    // What the object rides lies under it, however deep a lift has carried it into it; and
    // the rider meets it again once its bottom row reaches the solid's top row, where the
    // solid stands now: settling with the block characters, what it rides has settled
    // before it (the ride still counts from where it met it). So does a solid level with it
    // that the rider walks onto (the next of a row of platforms): its top row under the
    // rider's feet is ground, never a wall.
    const bool rides = RidesOn(obj, s);
    const RectD ground = rides ? RectOf(s) : r;
    if ((rides && met != Met::kNot) ||
        (obj.Rides() && ReachesTopRow(me, ground) && (rides || m.LevelWithRidden(r))))
        return {Meets::kRiding, false, false, ground.top};
    if (met == Met::kNot || m.at.StoppedApart(obj, s)) return {};
    // A block character under gravity over another lands on it in its own turn: it never
    // presses the one under it.
    if (obj.m_Def.m_bBlockChara && !s.m_bGravityOff && r.top < me.top) return {};
    if (met == Met::kBelow) return Landing(Meets::kLanding, r);
    if (met == Met::kAbove) return {Meets::kFromBelow};
    const double overlapX = std::min(me.right, r.right) - std::max(me.left, r.left) + 1.0;
    const double overlapY = std::min(me.bottom, r.bottom) - std::max(me.top, r.top) + 1.0;
    const bool lowerHalf = r.Overlaps(me) && !r.Overlaps(m.upper);
    // Put onto the object at once (a warp): it goes out of the solid across the axis they
    // overlap least, aside by where they stand, up onto it, or down under it, which presses
    // it as a solid coming down does (squeezed on the ground).
    if (met == Met::kPlaced) {
        if (overlapY > overlapX) return ByPlace(m, r);
        if (TwiceCentreY(r) > TwiceCentreY(me)) return Landing(Meets::kLanding, r);
        return {Meets::kFromBelow, false, true};
    }
    if (met != Met::kAlready) {
        // Met from a side: the object steps up onto a solid that reaches no higher than its
        // lower half and is met more across than deep; otherwise it is stopped on the side
        // the solid came from.
        if (lowerHalf && overlapY <= overlapX) return Landing(Meets::kStepUp, r);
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
        return ByPlace(m, r);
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
    return ByMove(m, r, prev);
}

// What the solids do to the object in one call, gathered before any of it is applied.
struct Outcome {
    Candidates c;
    double land = kInf;  // where a landing puts the object, and on what
    cStageChara* mounted = nullptr;
    RectD mountedRect;
    double topVelocity = 0.0;  // the vertical speed of the solid that stops a rise
    bool contact[4] = {};
    // Touched on a side (a share of nothing): held there unless pushed on past.
    double heldLeft = -kInf, heldRight = kInf;
    // The solids met, for their touches: a few, kept here, or looked for again past that.
    std::array<cStageChara*, 8> touched;
    size_t touches = 0;
};

// Onto the solid's top (`top`: one the object rides may have settled since `r`).
void Land(Outcome& o, const Mover& m, cStageChara& s, const RectD& r, double top) {
    TraceWrite("D Hit");
    if (r.top < s.m_rcPrevStep.top) o.contact[kBottom] = true;
    const double y = top - m.h;
    if (y < o.land || (y == o.land && BetterFooting(m.me, s, r, *o.mounted, o.mountedRect))) {
        o.land = y;
        o.mounted = &s;
        o.mountedRect = r;
    }
}

// The solid over the object: it stops a rise, and one coming down presses on the head.
void Head(Outcome& o, const Mover& m, const cStageChara& s, const RectD& r, bool pressed) {
    if (pressed || r.top > s.m_rcPrevStep.top) o.contact[kTop] = true;
    if (LowerBottom(r, o.c.top)) {
        o.c.top = r.bottom + 1.0;
        o.topVelocity = s.m_dVY;
    }
    if (m.obj.Rides()) o.contact[kBottom] = true;
}

// Stopped on the side the solid is on, touching it: pressing on, it stands still there. Met
// there in this step by a solid that stops at solids itself while the block characters
// settle, the two share the way back by their own moves (what each rides carries it
// besides); a share of nothing (the object did not move toward it) is a touch that holds the
// object where it is, no contact, unless a solid on its other side pushes it past there.
void Stop(Outcome& o, const Mover& m, const cStageChara& s, const RectD& r, bool right, bool met) {
    double x = StopBeside(r, m.w, right);
    if (met && m.at.moved && StopsAtSolids(s)) {
        x = SharedStop(x, m.obj, m.mePrev, s, r, right);
        if (x == m.me.left) {
            if (right)
                o.heldRight = std::min(o.heldRight, x);
            else
                o.heldLeft = std::max(o.heldLeft, x);
            return;
        }
    }
    if (right) {
        o.contact[kRight] = true;
        o.c.right = std::min(o.c.right, x);
    } else {
        o.contact[kLeft] = true;
        o.c.left = std::max(o.c.left, x);
    }
}

void Apply(Outcome& o, const Mover& m, cStageChara& s, const RectD& r, const Meeting& k) {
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
            return Stop(o, m, s, r, k.right, k.kind == Meets::kSideMet);
    }
}

// The result on the object: 0, or 2 when it is squeezed.
int Commit(const Mover& m, Outcome& o) {
    const Solids& at = m.at;
    cChara& obj = m.obj;
    Candidates& c = o.c;
    // Pushed from one side past a solid it only touched on the other: pressed against it.
    if (c.left > o.heldRight) o.contact[kRight] = true;
    if (c.right < o.heldLeft) o.contact[kLeft] = true;

    bool landed = o.land != kInf;
    if (landed && o.land != obj.m_dY && MapHoldsAt(obj, o.land)) {
        // Following a sinking solid down into the map is not allowed: it leaves the solid.
        // Nor is being lifted into the map above: the map holds the object (squeezed, when
        // the solid presses from below), and the solid rises through it.
        if (o.land > obj.m_dY) obj.LeaveRidden();
        landed = false;
    }
    if (landed) {
        const bool mounting = !obj.Rides();
        obj.Mount(o.mounted->m_nId, RectOf(*o.mounted));
        if (mounting) {
            if (obj.m_nSide == 0) o.mounted->StartFlowsByTrigger(kTriggerRiddenByHero, &obj);
            o.mounted->StartFlowsByTrigger(kTriggerRidden, &obj);
            obj.StartFlowsByTrigger(kTriggerOnBlockChara, o.mounted);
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
    // The ride counts from where the rider met the solid, not where the solid's own
    // settling may since have put it: its next move carries the rider by the rest.
    if (landed) obj.TakeRiddenMove(o.mountedRect);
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

int Collide(const Solids& at, cChara& obj) {
    if (PassesBlocks(obj)) return 0;
    if (obj.m_bGravityOff) return CollideMoved(at, obj);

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
    Outcome o;
    ForEachSolidNear(at, obj, [&](cStageChara& s, const RectD& r) {
        const Met met = HowMet(s.m_rcPrevStep, r, m.mePrev, me);
        if (met != Met::kNot && !at.StoppedApart(obj, s)) {
            if (o.touches < o.touched.size()) o.touched[o.touches] = &s;
            ++o.touches;
        }
        Apply(o, m, s, r, Classify(m, s, r, met));
    });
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
        if (!r.Overlaps(strip)) return;
        if (!found || r.top < rect.top ||
            (r.top == rect.top && BetterFooting(me, s, r, *found, rect))) {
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
    const RectD me = RectOf(obj);
    Candidates c;
    bool pushedByOther = false;
    ForEachSolid(at, obj, [&](cStageChara& s, const RectD& r) {
        if (!r.Overlaps(me)) return;
        if (!RidesOn(obj, s)) pushedByOther = true;
        if (axis == 0) {
            if (TwiceCentreX(r) < TwiceCentreX(me))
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

int CollideSolids(StageRun& run, cChara& obj) {
    return Collide({run}, obj);
}

std::vector<int> SettleBlockCharas(StageRun& run, const std::vector<cStageChara*>& moved) {
    const std::vector<IdPair> sideStops = SettleSideStops(moved);
    std::vector<RectD> movedRects;
    for (const cStageChara* s : BlockCharas(run)) movedRects.push_back(RectOf(*s));
    const Solids at{run, &movedRects, &sideStops};
    std::vector<int> results;
    results.reserve(moved.size());
    for (cStageChara* c : moved) results.push_back(Collide(at, *c));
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

void RideSolid(StageRun& run, cChara& obj) {
    if (obj.m_bGravityOff) return;
    if (!obj.Rides()) {
        obj.m_dVX += obj.Pace();
        return;
    }
    cStageChara* solid = FindSolid(run, obj.RiddenId());
    obj.SetPace(solid ? solid->m_dX - obj.RiddenRect().left : 0.0);
    if (!solid) return;
    obj.EndAir();
    obj.m_dVX += obj.Pace();
    if (solid->m_bGravityOff || solid->m_bAirborne) obj.m_dVY = solid->m_dY - obj.RiddenRect().top;
    // Taken once: a rider resting on it without touching down again in this step (it sinks
    // a fraction of a dot a step) takes only the solid's next move in the next.
    obj.TakeRiddenMove(RectOf(*solid));
    if (obj.m_nSide == 0) solid->StartFlowsByTrigger(kTriggerRiddenByHero, &obj);
    solid->StartFlowsByTrigger(kTriggerRidden, &obj);
    // The rider's side of it: standing on a block character is touching it too.
    obj.StartFlowsByTrigger(kTriggerTouchedBlockChara, solid);
    obj.StartFlowsByTrigger(kTriggerOnBlockChara, solid);
}

void MountPlacedRiders(StageRun& run) {
    const auto mount = [&](cChara& c) {
        if (c.m_bGravityOff || c.m_bRemoved || c.Rides()) return;
        // Under its feet: not one it was placed in.
        RectD rect;
        cStageChara* below = SolidBelow({run}, c, rect);
        if (below && rect.top > c.m_dBottom) c.Mount(below->m_nId, rect);
    };
    for (cPlayer& p : run.objects.players) mount(p);
    for (cStageChara& c : run.objects.charas) mount(c);
}

void KeepStepRects(StageRun& run) {
    for (cPlayer& p : run.objects.players) p.m_rcPrevStep = RectOf(p);
    // A resting character has not moved since.
    ForEachAwake(run, run.rest, [](cStageChara& c) {
        c.m_rcPrevStep = RectOf(c);
        return true;
    });
}
