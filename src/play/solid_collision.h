// Solid characters (block characters that are active and not removed) as moving blocks:
// others land on them and ride them, are pushed by them, and are crushed between them or
// between one and a wall. An object never meets itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StageRun;
class cChara;
class cStageChara;

// One object (the hero, or a character that is no block character) settled against every
// solid once per logic step, after the block characters have settled: 0, or 2 when it is
// squeezed. It starts the object's flows of touching a block character for each solid it
// touched, and of standing on one when it lands on one. No side push carries it through a
// map wall; a solid put onto it at once (a warp) puts it out across their least overlap.
int CollideSolids(StageRun& run, cChara& obj);
// While one lives, CollideSolids looks for the block characters an object can meet among
// those filed by the cells each swept in the step to where it stands, filed again once one
// has moved (BlockCharaMoves) or the list has changed, instead of walking them all: the
// same ones, in the same order. For the walk after the block characters have settled, in
// which they stand still but for a command now and then; elsewhere (a test that moves
// solids by hand among them) CollideSolids walks them all.
class StandingSolids {
  public:
    explicit StandingSolids(StageRun& run);
    ~StandingSolids();
    StandingSolids(const StandingSolids&) = delete;
    StandingSolids& operator=(const StandingSolids&) = delete;

    class Filed;  // solid_collision.cpp
    Filed& Files() const { return *filed_; }

  private:
    StageRun& run_;
    StandingSolids* outer_;  // the one this one stands in for while it lives
    std::unique_ptr<Filed> filed_;
};
// The block characters that moved in this logic step, settled against one another as
// CollideSolids settles one object, each meeting the others where they stood once all of
// them had moved (none where another's settling put it): what a meeting gives is the same
// whichever the stage lists first. Those that stop at solids (walkers, crates, fliers that
// stop at blocks) never push one another and never end inside one another or a wall. Side
// by side at the step's start, they are swept along x together: each stopped where it meets
// another, touching it, by shares of its own move (then of what carries it), never moved
// against its walk, a stopped carrier stopping its rider; one the map put back out of a wall
// it stood at stands. One over another, the upper comes down onto the lower where that one
// has settled (from the lowest up), never lifted by its own landing and never stepping up;
// a rider stands on what it rides every step. Inside each other from the step's start
// (placed, warped or summoned together), they part aside as little as lets them stand side
// by side, from those beside them and from the walls. Pushed by a solid that does not stop
// at solids into one that holds it, one is stopped there and pressed (squeezed with the
// push on its other side). CollideSolids' result for each, in the order given.
std::vector<int> SettleBlockCharas(StageRun& run, const std::vector<cStageChara*>& moved);
// 1 when a solid other than the object and other than the one with id excludeId overlaps
// it; an object commands move through blocks overlaps nothing.
int OverlapsSolid(StageRun& run, const cChara& obj, uint32_t excludeId);
int OverlapsAnySolid(StageRun& run, const cChara& obj);
// The strip from the object's bottom edge to 5 dots below it, between its left and right
// edges: does the ridden solid overlap it, and which solid there the object stands on
// (the highest; of level ones, as a landing chooses; none beside it, whose top lies above
// its last dot row).
int IsStillOnRidden(StageRun& run, const cChara& obj);
cStageChara* FindSolidBelow(StageRun& run, const cChara& obj);
// Out of every overlapping solid on one axis (0 horizontal, 1 vertical).
void PushOutOfSolids(StageRun& run, cChara& obj, int axis);
// The first block character in list order with this id other than `besides` (the
// characters' own ids are unique), removed or not; none: null.
cStageChara* FindBlockChara(StageRun& run, uint32_t id, const cStageChara* besides = nullptr);
// A rider takes on the movement of its solid since it mounted it; the solid starts its
// flows of being ridden, the rider those of touching and standing on a block character.
// One that walked off a solid keeps the pace it carried it at until it lands. While its
// middle is over solids level with the one it rides, it stands on them all (all are ridden)
// and rides the one a landing would choose, chosen again each step, so one that starts to
// move from under it never carries it off.
void RideSolid(StageRun& run, cChara& obj);
// Characters placed standing on a block character (within the strip under their feet)
// ride it from the stage's first step, as if they had landed on it there. `look`, when
// given, is called before each stage character with how many it has met (set-up looks at
// the program's quit there and may leave by an exception).
void MountPlacedRiders(StageRun& run, void (*look)(size_t met) = nullptr);
// The rectangle of every player and stage character as it stands, kept as the previous
// step's: the play frame does this before the objects of a logic step move, and the
// solids' previous rectangles tell how they moved.
void KeepStepRects(StageRun& run);
