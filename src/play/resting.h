// Resting characters. A stage character that no walk of an update step would change, and
// whose drawn state no drawn frame would change but for its animation and its held item's
// icon count, rests (CanRest in resting.cpp says when): the per-step walks and the drawing
// pass over it. What wakes it, each before the character is met:
// - the camera, when it reaches the character's appearance area (at the start of a step)
//   or when its drawing may reach the screen (before a frame is drawn);
// - the hits, for every shot and every awake body that may meet its bodies;
// - a command or a shot that walks its group list (CharaGroup), a search that finds it
//   (FindChara);
// - any other way from one character to another: PlayContext::Reach, which the character
//   links take (cChara::Referrers, pointing at one) and the map's block changes. A link to
//   a character going away is cleared through PlayContext::ClearLinks: a resting character
//   stays at rest around it.
// A character that another points at (a target slot, a parent pointer, a shot aimed at it
// or fired by it) never rests, so reading through those pointers finds it awake.
// Solids and the other characters meet a character in its own step, which a resting one
// does not take, and in the hits.
// On waking, the drawn frames it missed are caught up in one step (CatchUpDrawing). The
// awake characters are kept in list order, so every walk meets them as the walk over the
// whole list met them; the resting ones by the left edge of their reach, so that the
// camera and the hits find those they reach without looking at the others.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/rect.h"
#include "objects/play_context.h"
#include "objects/stage_chara.h"

class StageRun;

// The character lists by map value, which every stage character joins one of.
constexpr uint32_t kCharaListCount = 8;

struct RestingCharas {
    // The resting ones by group list (-1: none), then by the left edge of their reach.
    struct Key {
        int group = -1;
        double left = 0.0;
        uint64_t seq = 0;
        cStageChara* chara = nullptr;
        bool operator<(const Key& o) const {
            if (group != o.group) return group < o.group;
            return left < o.left || (left == o.left && seq < o.seq);
        }
    };

    uint64_t nextSeq = 1;
    // The characters that are not resting, in list order; `version` changes whenever one
    // is put in or taken out other than at the end.
    std::vector<cStageChara*> awake;
    uint64_t version = 0;
    std::set<Key> resting;
    // How many rest out of each group list (index group + 1: the first counts those in none).
    size_t restingIn[kCharaListCount + 1] = {};
    double widest = 0.0;  // of the resting ones' reach, since the set was last empty
    std::unordered_map<const cStageChara*, std::list<cStageChara>::iterator> nodes;
    size_t listed = 0;  // characters made through the object lists and not yet erased
    uint32_t steps = 0;
    // The frames drawn, and where the camera stood in the last of them.
    DrawnFrames drawn;
    double drawCamX = 0.0, drawCamY = 0.0;
    // Per group list: stays awake up to this step (a command walked the group).
    std::vector<uint32_t> groupAwakeUntil;
    // The range areas read the groups: they only read what resting leaves exact.
    bool readingGroups = false;
    // A resting character is out of its group list (the hits walk the lists): its entry is
    // parked here, and goes back to its place on waking. The lists keep the players first
    // and the stage characters in list order; a group where that does not hold keeps every
    // member awake.
    std::vector<CharaList> parked;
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
// Wakes one character: its drawing catches up and it takes its place in the awake list,
// where it stays a while (so that one met again and again is not put to rest and woken in
// every step).
void Wake(StageRun& run, cStageChara& chara);
// Wakes those of these characters that rest, together.
void WakeEach(StageRun& run, std::vector<cStageChara*> charas);
// `clear` clears the links of the characters pointing at `gone`, which goes away: a resting
// one among them wakes and comes to rest again around it, where it is
// (PlayContext::ClearLinks).
void RelinkResting(StageRun& run, const cChara& gone, const std::function<void()>& clear);
// Wakes every resting character.
void WakeAll(StageRun& run);
// While one stands, the group lists handed out are only read, for what resting leaves exact
// (the range areas read the members' places): handing one out wakes no one.
class GroupsOnlyRead {
  public:
    explicit GroupsOnlyRead(StageRun& run);
    ~GroupsOnlyRead();
    GroupsOnlyRead(const GroupsOnlyRead&) = delete;
    GroupsOnlyRead& operator=(const GroupsOnlyRead&) = delete;

  private:
    StageRun& run_;
};
// Before the hits: every resting character a shot or an awake body may meet.
void WakeForHits(StageRun& run);
// A group list handed to a command or an object: its members wake and stay awake a while.
void WakeGroup(StageRun& run, uint32_t group);
// A drawn frame's object passes are about to run.
void NoteDrawn(StageRun& run, int paused, bool layered);
// Implemented by the stage drawing: what the drawn frames counted in `missed` leave of a
// character they did not draw because it rested (its animation and its held item's icon
// count; nothing else of its drawing changes while it rests), and its screen place as the
// camera of the last of them gives it.
void CatchUpDrawing(cStageChara& chara, const DrawnFrames& missed, double camX, double camY);
// A character joined group list `group` (at its end) / a resting one leaves its group.
void NoteJoinedGroup(StageRun& run, cChara& chara, size_t group);
void LeaveGroupResting(StageRun& run, cStageChara& chara);
// The awake list without the characters whose erasure is pending.
void SweepErasedFromAwake(StageRun& run);
// An erased character leaves the resting bookkeeping; its node in the character list, or
// the list's end for one that came into it another way.
std::list<cStageChara>::iterator ForgetErased(StageRun& run, cStageChara& chara);

size_t RestingCount(const StageRun& run);

// Each awake character in list order; characters woken, made or erased during the walk are
// met as a walk over the whole list would meet them. `visit` returns false to stop.
template <class Visit>
void ForEachAwake(StageRun& run, RestingCharas& rest, Visit visit) {
    SyncCharas(run);
    uint64_t version = rest.version;
    for (size_t i = 0; i < rest.awake.size();) {
        cStageChara* c = rest.awake[i];
        const uint64_t seq = c->Rest().ListSeq();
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
            if (rest.awake[mid]->Rest().ListSeq() <= seq)
                i = mid + 1;
            else
                hi = mid;
        }
    }
}

// Block characters never rest (CanRest asks this): every mover meets them, so a lookup of
// block characters finds them all among the awake characters.
inline bool NeverRests(const cStageChara& c) {
    return c.m_Def.m_bBlockChara != 0;
}
// Each block character in list order, found among the awake characters alone. `visit`
// returns false to stop.
template <class Visit>
void ForEachBlockChara(StageRun& run, RestingCharas& rest, Visit visit) {
    ForEachAwake(run, rest, [&](cStageChara& c) { return !NeverRests(c) || visit(c); });
}
