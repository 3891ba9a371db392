// Resting characters. A stage character that nothing can change in an update step (out of
// its appearance area, not woken by a group, not jumping, no life count, no hit period, no
// flows that run on it, no one pointing at it, not solid) rests: the per-step walks pass over
// it, because each would leave it as it is, and the drawing does not visit it, because the
// only thing drawing changes on a character out of view is its animation and display-effect
// state, which is played back on waking, frame by frame, with no surface. Everything that
// can reach a resting character wakes it first: the camera bringing it into its appearance
// area, shots and bodies that may meet it, searches and group commands, a solid it stands
// in. The awake characters are kept in list order, so every walk meets them as the walk
// over the whole list met them; the resting ones by their left edge, so that the camera
// and the hits find those they reach without looking at the others.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/rect.h"
#include "objects/stage_chara.h"

class StageRun;

struct RestingCharas {
    struct Key {
        double left = 0.0;
        uint64_t seq = 0;
        cStageChara* chara = nullptr;
        bool operator<(const Key& o) const {
            return left < o.left || (left == o.left && seq < o.seq);
        }
    };
    // Drawn frames from `first` on, up to the next run, were drawn alike.
    struct Drawn {
        uint32_t first = 0;
        uint8_t paused = 0;
        uint8_t layered = 0;  // in passes by display layer (a layer past 7 is not drawn)
    };

    uint64_t nextSeq = 1;
    // The characters that are not resting, in list order; `version` changes whenever one
    // is put in or taken out other than at the end.
    std::vector<cStageChara*> awake;
    uint64_t version = 0;
    std::set<Key> resting;
    double widest = 0.0;  // of the resting ones' reach, since the set was last empty
    std::unordered_map<const cStageChara*, std::list<cStageChara>::iterator> nodes;
    size_t listed = 0;  // characters made through the object lists and not yet erased
    uint32_t steps = 0;
    uint32_t draws = 0;
    std::vector<Drawn> drawLog;
    double drawCamX = 0.0, drawCamY = 0.0;
    // Per group list: stays awake up to this step (a command walked the group).
    std::vector<uint32_t> groupAwakeUntil;
    // The range areas read the groups: they only read what resting leaves exact.
    bool readingGroups = false;
    // A resting character is out of its group list (the hits walk the lists); it goes back
    // to its place on waking. The lists keep the players first and the stage characters in
    // list order; a group where that does not hold keeps every member awake.
    std::vector<std::map<uint64_t, cStageChara*>> restingInGroup;
    std::vector<uint64_t> groupLastSeq;
    std::vector<uint8_t> groupUnordered;
    uint64_t groupsVersion = 0;  // changes whenever a member leaves or rejoins a list
};

// Test hook: with false no character ever rests (each walk meets every character, as before).
void SetRestingForTest(bool on);
bool RestingOn();

// Test hook: sees characters come to rest and leave it, and the points of the frame where
// the resting code stands.
class RestWatch {
  public:
    virtual ~RestWatch() = default;
    // The character has just come to rest.
    virtual void Rested(StageRun& run, cStageChara& chara) = 0;
    // The character, still resting, is about to wake or to be erased.
    virtual void Leaving(StageRun& run, cStageChara& chara) = 0;
    // The frame reached `point`: "the step's start", "the hits", "the drawing".
    virtual void Point(StageRun& run, const char* point) = 0;
    // No character rests any more, and those that rested may be gone.
    virtual void Cleared(StageRun& run) = 0;
};
// Null: none.
void SetRestWatchForTest(RestWatch* watch);

// A character made into the list (at its end) or taken back out of it at once.
void NoteMade(StageRun& run, cStageChara& chara);
void NoteUnmade(StageRun& run, cStageChara& chara);
// The bookkeeping built again from the list when characters came into it another way.
void SyncCharas(StageRun& run);
void ClearResting(StageRun& run);

// The start of an update step, before the activity: characters that nothing can change
// come to rest, resting ones whose appearance area the camera reaches wake.
void RestAndWake(StageRun& run);
// Wakes one character: its drawing catches up and it takes its place in the awake list.
void Wake(StageRun& run, cStageChara& chara);
// Wakes every resting character.
void WakeAll(StageRun& run);
// Wakes every resting character whose bodies (with `drawing`, whose drawing) may meet `rect`.
void WakeNear(StageRun& run, const RectD& rect, bool drawing);
// Before the hits: every resting character a shot or an awake body may meet.
void WakeForHits(StageRun& run);
// A group list handed to a command or an object: its members wake and stay awake a while.
void WakeGroup(StageRun& run, uint32_t group);
// A drawn frame's object passes are about to run.
void NoteDrawn(StageRun& run, int paused, bool layered);
// Implemented by the stage drawing: the drawn frames a character missed while it rested,
// played back on it without a surface, the camera standing where it stood in each.
void CatchUpDrawing(StageRun& run, cStageChara& chara);
// A character joined group list `group` (at its end) / a resting one leaves its group.
void NoteJoinedGroup(StageRun& run, cChara& chara, size_t group);
void LeaveGroupResting(StageRun& run, cStageChara& chara);
// An erased character leaves the resting set (the awake list is swept by SweepErasedFromAwake).
void ForgetResting(StageRun& run, cStageChara& chara);
// The awake list without the characters whose erasure is pending.
void SweepErasedFromAwake(StageRun& run);

size_t RestingCount(const StageRun& run);

// Each awake character in list order; characters woken, made or erased during the walk are
// met as a walk over the whole list would meet them. `visit` returns false to stop.
template <class Visit>
void ForEachAwake(StageRun& run, RestingCharas& rest, Visit visit) {
    SyncCharas(run);
    uint64_t version = rest.version;
    for (size_t i = 0; i < rest.awake.size();) {
        cStageChara* c = rest.awake[i];
        const uint64_t seq = c->m_nListSeq;
        if (!visit(*c)) return;
        if (rest.version == version) {
            ++i;
            continue;
        }
        version = rest.version;
        i = 0;
        size_t hi = rest.awake.size();
        while (i < hi) {
            const size_t mid = (i + hi) / 2;
            if (rest.awake[mid]->m_nListSeq <= seq)
                i = mid + 1;
            else
                hi = mid;
        }
    }
}
