// Every field of a stage character that a game can read.
#include "objects/chara_fields.h"

#include <climits>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include "data/database.h"
#include "objects/map_cell.h"
#include "objects/play_context.h"
#include "objects/shot_obj.h"
#include "objects/stage_chara.h"

// The classes visited member by member below, as this compiler lays them out. A failing
// assertion means a member was added or removed: visit it in this file (or, for stage
// play's own bookkeeping, name it where the others are named), then set the size. (A
// member of a byte or two can fall into padding and leave a size as it was: look at the
// neighbours of a new member too.) Not fields a game reads, and not visited: the records'
// registries (addresses of their own members), the effect timer's start-up tables, the
// entries a character's links make in others' back-reference lists (the links are).
#if defined(__x86_64__) && defined(__GLIBCXX__)
#define WF_VISITED_SIZE(T, n)                                             \
    static_assert(sizeof(T) == (n), "a member of " #T                     \
                                    " was added or removed: visit it in " \
                                    "src/objects/chara_fields.cpp, then set its size here")
// The sizes count the whole object, base parts and by-value members included, so one new member
// can trip several lines at once: the class that holds it and every class that holds or derives
// from that one. The check only exists on x86-64 with libstdc++; other builds compile no assertion
// and catch nothing.
WF_VISITED_SIZE(cGameObj, 280);
WF_VISITED_SIZE(cChara, 1736);
WF_VISITED_SIZE(cStageChara, 2296);
WF_VISITED_SIZE(cItemObj, 488);
WF_VISITED_SIZE(cAnimSeq, 40);
WF_VISITED_SIZE(cAnimeRun, 72);
WF_VISITED_SIZE(Gauge, 32);
WF_VISITED_SIZE(BodyBox, 64);
WF_VISITED_SIZE(IgnoredAttacker, 8);
WF_VISITED_SIZE(ShotRef, 16);
WF_VISITED_SIZE(cEffectTimer, 96);
WF_VISITED_SIZE(cFlowRun, 176);
WF_VISITED_SIZE(cCmdRun, 136);
WF_VISITED_SIZE(AnimeScheduleEntry, 24);
WF_VISITED_SIZE(cCharaDef, 264);
WF_VISITED_SIZE(cItemDef, 200);
// Records visited through their registry (every stored member) and their lists.
WF_VISITED_SIZE(cFlow, 184);
WF_VISITED_SIZE(cFlowCmd, 208);
WF_VISITED_SIZE(cCondList, 88);
WF_VISITED_SIZE(cKeyCond, 88);
WF_VISITED_SIZE(cCond, 88);
WF_VISITED_SIZE(cEdMove, 120);
WF_VISITED_SIZE(cEdShot, 168);
#undef WF_VISITED_SIZE
#endif

namespace {

// Walk turns each visited member into one sink Field call carrying a name, a byte view, a value
// type, an element size and the current use_ tag; nesting is expressed by Enter/Leave pairs, which
// every helper below opens and closes within itself so the sink's path stays balanced.
class Walk {
  public:
    explicit Walk(CharaFieldSink& sink) : sink_(sink) {}

    // A single scalar or enum is one field whose element size equals its size; an enum reports the
    // signedness of its underlying type through TypeOf.
    template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void F(const char* name, const T& v) {
        sink_.Field(name, {&v, sizeof v, TypeOf<T>(), sizeof v}, use_);
    }
    // A fixed array is sent as one field rather than element by element, with the element size
    // letting the sink split it: an int32_t[4] arrives as 16 bytes, each 4.
    template <class T, size_t N>
    requires std::is_arithmetic_v<T>
    void F(const char* name, const T (&a)[N]) {
        sink_.Field(name, {a, sizeof a, TypeOf<T>(), sizeof(T)}, use_);
    }
    // The length node comes first, then the characters as raw bytes without any terminator, so an
    // empty string gives length 0 and a zero-size field.
    void F(const char* name, const std::string& s) {
        Count(name, s.size());
        Raw(name, s.data(), s.size());
    }
    // Same length-then-data shape as strings, but typed, so the sink can read the elements as
    // numbers; an empty vector yields a zero-byte field.
    template <class T>
    requires std::is_arithmetic_v<T>
    void F(const char* name, const std::vector<T>& v) {
        Count(name, v.size());
        sink_.Field(name, {v.data(), v.size() * sizeof(T), TypeOf<T>(), sizeof(T)}, use_);
    }
    // Rectangles become a nested node with four named sides rather than an opaque block, so their
    // members keep their own numeric types.
    void F(const char* name, const RectD& r) {
        Enter(name);
        F("left", r.left), F("top", r.top), F("right", r.right), F("bottom", r.bottom);
        Leave();
    }
    void F(const char* name, const RectI& r) {
        Enter(name);
        F("left", r.left), F("top", r.top), F("right", r.right), F("bottom", r.bottom);
        Leave();
    }
    // Untyped bytes; each lets a caller such as Registered pass the element size of what the bytes
    // hold.
    void Raw(const char* name, const void* bytes, size_t size, size_t each = 1) {
        sink_.Field(name, {bytes, size, FieldValue::Type::kBytes, each}, use_);
    }
    // A link: the id of the object it names, or -1 for none (the hero's id is 0).
    void Link(const char* name, const cGameObj* o) {
        // -1 marks no link because 0 is a real id, the hero's.
        const int64_t id = o ? int64_t{o->m_nId} : -1;
        F(name, id);
    }
    // A list's length, before its elements.
    void Count(const char* name, size_t n) {
        // Widened to 64 bits so every length field has the same 8-byte unsigned form whatever
        // size_t is.
        const uint64_t count = n;
        Enter(name);
        sink_.Field("length", {&count, sizeof count, FieldValue::Type::kUnsigned, sizeof count},
                    use_);
        Leave();
    }

    void Enter(const char* name, int64_t index = -1) { sink_.Enter(name, index); }
    void Leave() { sink_.Leave(); }
    // Each element of a list, after its length.
    template <class List, class Each>
    void Elements(const char* name, const List& list, Each each) {
        Count(name, list.size());
        int64_t i = 0;
        for (const auto& e : list) {
            Enter(name, i++);
            each(e);
            Leave();
        }
    }

    // Every Field call carries this tag; it is public so DrawingFields can switch it for a scope.
    FieldUse use_ = FieldUse::kPlay;

  private:
    // Chooses the reported type at compile time: floats are kFloating, enums fall through to their
    // underlying integer, and remaining integers split on signedness, so bool, being unsigned,
    // reports kUnsigned.
    template <class T>
    static constexpr FieldValue::Type TypeOf() {
        if constexpr (std::is_floating_point_v<T>)
            return FieldValue::Type::kFloating;
        else if constexpr (std::is_enum_v<T>)
            return TypeOf<std::underlying_type_t<T>>();
        else if constexpr (std::is_signed_v<T>)
            return FieldValue::Type::kSigned;
        else
            return FieldValue::Type::kUnsigned;
    }

    CharaFieldSink& sink_;
};

// The fields that only the drawing steps, within a scope.
class DrawingFields {
  public:
    explicit DrawingFields(Walk& w) : w_(w), was_(w.use_) { w.use_ = FieldUse::kDrawing; }
    ~DrawingFields() { w_.use_ = was_; }
    DrawingFields(const DrawingFields&) = delete;
    DrawingFields& operator=(const DrawingFields&) = delete;

  private:
    Walk& w_;
    FieldUse was_;
};

// The member name is stringized, so each field's name is exactly the member's spelling and
// renaming a member renames its field for every sink.
#define WF_F(obj, member) w.F(#member, (obj).member)

// A pointer into a list as its index there (-1: null, -2: elsewhere).
template <class T>
int64_t IndexIn(const T* p, const std::vector<T>& list) {
    if (!p) return -1;
    if (list.empty() || p < list.data() || p >= list.data() + list.size()) return -2;
    return p - list.data();
}

// A map cell as its index in the stage's map (-1: none, -2: a cell outside the map).
void Cell(Walk& w, const char* name, const cMapCell* cell) {
    const int64_t index = IndexIn(cell, Play().MapCells());
    w.F(name, index);
}

// A stored record: every member it stores (numbered in file order), then its lists.
void Registered(Walk& w, const cSaveRecord& r) {
    int64_t k = 0;
    for (const cFieldRef& f : r.Fields()) {
        w.Enter("stored", k++);
        w.Raw("value", f.address, f.Bytes(), static_cast<size_t>(f.elementSize));
        w.Leave();
    }
    k = 0;
    for (const cStrRef& s : r.Strings()) {
        w.Enter("string", k++);
        w.F("value", *s.address);
        w.Leave();
    }
}

void Record(Walk& w, const cCond& c) {
    Registered(w, c);
}

void Record(Walk& w, const cKeyCond& c) {
    Registered(w, c);
    WF_F(c, m_vKeys);
}

// Declared ahead because commands hold flows and flows hold commands; the walk recurses as deep as
// the data nests.
void Record(Walk& w, const cFlow& f);

// A 0/1 presence byte is written first so a reader knows whether the nested node follows. Of the
// parts, only a condition list has members beyond its registry, its conditions, which are walked
// here.
template <class Part>
void Optional(Walk& w, const char* name, const boost::shared_ptr<Part>& part) {
    w.F(name, static_cast<uint8_t>(part ? 1 : 0));
    if (!part) return;
    w.Enter(name);
    Registered(w, *part);
    if constexpr (std::is_same_v<Part, cCondList>)
        w.Elements("m_vConds", part->m_vConds, [&](const cCond& c) { Record(w, c); });
    w.Leave();
}

// The order of these calls sets the order of the fields under each command, and a sink that
// compares visits sees any reordering as a change.
void Record(Walk& w, const cFlowCmd& c) {
    Registered(w, c);
    Optional(w, "m_pMove", c.m_pMove);
    Optional(w, "m_pShot", c.m_pShot);
    Optional(w, "m_pCond", c.m_pCond);
    w.Elements("m_vFlows", c.m_vFlows, [&](const cFlow& f) { Record(w, f); });
    WF_F(c, m_vParams);
}

void Record(Walk& w, const cFlow& f) {
    Registered(w, f);
    w.Elements("m_vConds", f.m_vConds, [&](const cCond& c) { Record(w, c); });
    w.Elements("m_vKeyConds", f.m_vKeyConds, [&](const cKeyCond& c) { Record(w, c); });
    w.Elements("m_vCmds", f.m_vCmds, [&](const cFlowCmd& c) { Record(w, c); });
}

// A character's definition, written under the node m_Def with its condition and flow lists nested
// in place among the scalar fields.
void Def(Walk& w, const cCharaDef& d) {
    w.Enter("m_Def");
    WF_F(d, m_nX), WF_F(d, m_nY), WF_F(d, m_nPlacementValue), WF_F(d, m_nPalBank);
    WF_F(d, m_nPalIndex), WF_F(d, m_vInherit), WF_F(d, m_strText);
    w.Elements("m_vConds", d.m_vConds, [&](const cCond& c) { Record(w, c); });
    w.Elements("m_vFlows", d.m_vFlows, [&](const cFlow& f) { Record(w, f); });
    WF_F(d, m_nCondMode), WF_F(d, m_bCondLatch), WF_F(d, m_nFacing), WF_F(d, m_nCopies);
    WF_F(d, m_nRowXBase), WF_F(d, m_nRowXStep), WF_F(d, m_nRowYBase), WF_F(d, m_nRowYStep);
    WF_F(d, m_bRowXMirror), WF_F(d, m_bRowYMirror), WF_F(d, m_nCell), WF_F(d, m_nBmpSet);
    WF_F(d, m_nCellExtra), WF_F(d, m_nAnimeSet), WF_F(d, m_nPriority), WF_F(d, m_bHidden);
    WF_F(d, m_nInitEffect), WF_F(d, m_nInitEffectA), WF_F(d, m_nInitEffectB);
    WF_F(d, m_nVanishEffect), WF_F(d, m_nVanishEffectA), WF_F(d, m_bIcon), WF_F(d, m_nIcon);
    WF_F(d, m_nSide), WF_F(d, m_nPlayerNo), WF_F(d, m_nMapValue), WF_F(d, m_nCharaId);
    WF_F(d, m_nMoveType), WF_F(d, m_bFacingFixed), WF_F(d, m_nImmunity), WF_F(d, m_nFlashColor);
    WF_F(d, m_bBlockChara), WF_F(d, m_nSize), WF_F(d, m_bSyncScroll), WF_F(d, m_nSightShape);
    WF_F(d, m_nSightRange), WF_F(d, m_nMaxHP), WF_F(d, m_nMaxSP), WF_F(d, m_nDecel);
    WF_F(d, m_nBoxMode), WF_F(d, m_nPower), WF_F(d, m_nImpact), WF_F(d, m_nHitEffect);
    WF_F(d, m_nDefence), WF_F(d, m_nImpactResist), WF_F(d, m_nScore), WF_F(d, m_nPlaced);
    WF_F(d, m_bGroupMember), WF_F(d, m_nGroup), WF_F(d, m_nAppearMode), WF_F(d, m_nAppearCond);
    w.Leave();
}

// An item's definition under the same m_Def name, with commands instead of flows and item-only
// fields such as the take mode.
void Def(Walk& w, const cItemDef& d) {
    w.Enter("m_Def");
    WF_F(d, m_nX), WF_F(d, m_nY), WF_F(d, m_nPalBank), WF_F(d, m_nPalIndex);
    WF_F(d, m_vInherit), WF_F(d, m_strText);
    w.Elements("m_vConds", d.m_vConds, [&](const cCond& c) { Record(w, c); });
    w.Elements("m_vCmds", d.m_vCmds, [&](const cFlowCmd& c) { Record(w, c); });
    WF_F(d, m_nCondMode), WF_F(d, m_bCondLatch), WF_F(d, m_nOffsetX), WF_F(d, m_nOffsetY);
    WF_F(d, m_nCell), WF_F(d, m_nBmpSet), WF_F(d, m_nCellExtra), WF_F(d, m_nPriority);
    WF_F(d, m_bHidden), WF_F(d, m_bIcon), WF_F(d, m_nIcon), WF_F(d, m_bGetEffect);
    WF_F(d, m_nTakeMode), WF_F(d, m_nSize), WF_F(d, m_nSound);
    w.Leave();
}

// Writes every sequence's frames, then the playback position (sequence, frame index, tick count),
// so a reader has both the data and where it stands.
void Anime(Walk& w, const char* name, const cAnimSeq& a) {
    w.Enter(name);
    w.Elements("sequences", a.Sequences(), [&](const AnimSequence& s) {
        w.Elements("frames", s, [&](const AnimFrame& f) {
            w.F("value", f.value), w.F("ticks", f.ticks), w.F("hold", f.hold);
        });
    });
    w.F("sequence", a.Sequence()), w.F("frame", a.FrameIndex()), w.F("tick", a.TickCount());
    w.Leave();
}

// Shared by characters and the held item. The animation and graphic rectangle are tagged as
// drawing state because drawing advances them; everything else stays under the caller's tag.
void GameObj(Walk& w, const cGameObj& o) {
    WF_F(o, m_nId), WF_F(o, m_nOrder), WF_F(o, m_nFacing), WF_F(o, m_nNumber);
    WF_F(o, m_nGraphic), WF_F(o, m_nSpareWord);
    {
        DrawingFields drawing(w);
        Anime(w, "m_Anime", o.m_Anime);
        WF_F(o, m_rcGraphic);
    }
    WF_F(o, m_nGraphicOffsetX), WF_F(o, m_nGraphicOffsetY), WF_F(o, m_nGraphicWidth);
    WF_F(o, m_nGraphicHeight), WF_F(o, m_nBaseGraphicOffsetX), WF_F(o, m_nBaseGraphicOffsetY);
    WF_F(o, m_nBaseGraphicWidth), WF_F(o, m_nBaseGraphicHeight), WF_F(o, m_nSide);
    WF_F(o, m_nPlayerNo), WF_F(o, m_nMapValue), WF_F(o, m_dX), WF_F(o, m_dY), WF_F(o, m_dRight);
    WF_F(o, m_dBottom), WF_F(o, m_rcCell), WF_F(o, m_dVX), WF_F(o, m_dVY), WF_F(o, m_dAX);
    WF_F(o, m_dAY), WF_F(o, m_dDecel), WF_F(o, m_dSpare), WF_F(o, m_bDecelX), WF_F(o, m_bDecelY);
    WF_F(o, m_bRidesScroll), WF_F(o, m_nBodyWidth), WF_F(o, m_nBodyHeight);
    WF_F(o, m_nBaseBodyWidth), WF_F(o, m_nBaseBodyHeight), WF_F(o, m_bGravityOff);
    WF_F(o, m_nMoveKind), WF_F(o, m_bActive), WF_F(o, m_bInView), WF_F(o, m_bCondHeld);
}

// Without a known flow the command cannot be placed in a list, so only null (-1) and not null (-2)
// are told apart.
void CmdRun(Walk& w, const cCmdRun& r, const cFlow* flow) {
    const int64_t cmd = flow ? IndexIn(r.m_pCmd, flow->m_vCmds) : (r.m_pCmd ? -2 : -1);
    w.F("m_pCmd", cmd);
    WF_F(r, m_bDone), WF_F(r, m_nUseTime), WF_F(r, m_nRemaining), WF_F(r, m_nFrame);
    WF_F(r, m_bStarted), WF_F(r, m_nMode), WF_F(r, m_dSpeed), WF_F(r, m_dSpeed2);
    WF_F(r, m_dJumpSpeed), WF_F(r, m_dVX), WF_F(r, m_dVY), WF_F(r, m_nDir);
    WF_F(r, m_nTargetOffsetX), WF_F(r, m_nTargetOffsetY), WF_F(r, m_nDirection);
    WF_F(r, m_adWork), WF_F(r, m_anWork);
}

void FlowRun(Walk& w, const cFlowRun& r, const cCharaDef& def) {
    WF_F(r, m_nIndex), WF_F(r, m_nSerial);
    w.F("m_pFlow", IndexIn(r.m_pFlow, def.m_vFlows));
    // The flow pointer is trusted for further indexing only when it lies inside this definition's
    // flow list; key conditions and commands are then indexed within that flow. A flow pointer at
    // index 2 sends key conditions to m_vFlows[2].m_vKeyConds.
    const cFlow* flow = IndexIn(r.m_pFlow, def.m_vFlows) >= 0 ? r.m_pFlow : nullptr;
    w.Elements("m_vKeyConds", r.m_vKeyConds, [&](const cKeyCond* k) {
        const int64_t at = flow ? IndexIn(k, flow->m_vKeyConds) : (k ? -2 : -1);
        w.F("index", at);
    });
    w.Elements("m_vCmds", r.m_vCmds, [&](const cCmdRun& c) { CmdRun(w, c, flow); });
    w.Elements("m_vAnimeSchedule", r.m_vAnimeSchedule, [&](const AnimeScheduleEntry& e) {
        WF_F(e, startFrame), WF_F(e, anime), WF_F(e, tickOffset), WF_F(e, leadIn);
        WF_F(e, hold), WF_F(e, holdExtension);
    });
    WF_F(r, m_nLatch), WF_F(r, m_bKeyHeld), WF_F(r, m_bRunning), WF_F(r, m_bPaused);
    WF_F(r, m_bHalted), WF_F(r, m_bRemove), WF_F(r, m_nFrontier), WF_F(r, m_nFrames);
    WF_F(r, m_nInputSlot), WF_F(r, m_bStartLatch), WF_F(r, m_bStartedThisFrame);
    WF_F(r, m_bMessageShown), WF_F(r, m_bBreak);
    w.Elements("m_lArrange", r.m_lArrange, [&](const ArrangeRecord& a) { w.F("record", a); });
    WF_F(r, m_nGeneration);
}

// Gauge state is written as its timer, change, step and length under the gauge's own name.
void GaugeOf(Walk& w, const char* name, const Gauge& g) {
    w.Enter(name);
    WF_F(g, timer), WF_F(g, change), WF_F(g, step), WF_F(g, length);
    w.Leave();
}

// The effect record as its place in the forward (from 1) or reversed (from -1) list.
int64_t EffectRecord(const cCharaEffect* r) {
    if (!r) return 0;
    if (const int64_t i = IndexIn(r, g_Database.m_vCharaEffect); i >= 0) return i + 1;
    if (const int64_t i = IndexIn(r, g_Database.m_vCharaEffectRev); i >= 0) return -i - 1;
    return INT64_MIN;
}

void EffectOf(Walk& w, const cEffectTimer& e) {
    // The tables it starts from are the start-up's, the same for every character.
    w.Enter("m_Effect");
    WF_F(e, m_nEffect);
    w.F("m_pRecord", EffectRecord(e.m_pRecord));
    WF_F(e, m_nMode), WF_F(e, m_bLoop), WF_F(e, m_bReversedHalf), WF_F(e, m_nFrame);
    WF_F(e, m_nStart), WF_F(e, m_nEnd), WF_F(e, m_dCurrent), WF_F(e, m_dSpeed);
    WF_F(e, m_dElapsed), WF_F(e, m_nDuration), WF_F(e, m_anWork);
    w.Leave();
}

// The shot that holds a reference to a character, by its id (-1: none; shots are numbered
// from 0).
int64_t ShotHolding(cChara* const* ref) {
    for (const cShotObj& s : Play().Shots()) {
        const auto* at = reinterpret_cast<const char*>(ref);
        const auto* begin = reinterpret_cast<const char*>(&s);
        if (at >= begin && at < begin + sizeof s) return s.m_nId;
    }
    return -1;
}

// The walk's order is the field order a sink sees: the base object, links as ids, the definition,
// flow runs, physics and state, then the drawing-only parts and the private accessors.
void Chara(Walk& w, const cChara& c) {
    GameObj(w, c);
    w.Elements("m_vTargets", c.m_vTargets, [&](const cChara* t) { w.Link("id", t); });
    w.Link("m_pParent", c.m_pParent);
    // Back references are given as id pairs, who and slot, not pointers, so the output does not
    // depend on where objects lie in memory.
    w.Elements("m_vBackRefs", c.ReferrerIds(), [&](const std::pair<uint32_t, uint32_t>& r) {
        w.F("who", r.first);
        w.F("slot", r.second);
    });
    // Each shot reference names the shot holding it by id, so the same layout of shots reads the
    // same from visit to visit.
    w.Elements("m_vShotRefs", c.ShotRefs(), [&](const ShotRef& r) {
        w.F("shot", ShotHolding(r.ref));
        w.F("kind", r.kind);
    });
    WF_F(c, m_bReportToParent), WF_F(c, m_nReportByte);
    Def(w, c.m_Def);
    WF_F(c, m_nFlowCounter);
    w.Elements("m_vFlowRuns", c.m_vFlowRuns, [&](const cFlowRun& r) { FlowRun(w, r, c.m_Def); });
    WF_F(c, m_vFlowStarted), WF_F(c, m_vFlowStartedNow), WF_F(c, m_vFlowEnded);
    WF_F(c, m_bAnyFlowEnded), WF_F(c, m_bEndedMark), WF_F(c, m_anWords), WF_F(c, m_dKnockX);
    WF_F(c, m_dKnockY), WF_F(c, m_bKnockActive), WF_F(c, m_dPrevKnockY), WF_F(c, m_bHoldGravity);
    WF_F(c, m_anMotion);
    Cell(w, "m_pSupportCell", c.m_pSupportCell);
    WF_F(c, m_bScreenFixedX), WF_F(c, m_bScreenFixedY), WF_F(c, m_nScreenFixedX);
    WF_F(c, m_nScreenFixedY), WF_F(c, m_bRemoved), WF_F(c, m_bRemovePending);
    WF_F(c, m_bRemoveMark), WF_F(c, m_bPostureSet);
    {
        DrawingFields drawing(w);
        WF_F(c, m_nVanishCounter);
    }
    WF_F(c, m_bOnBlock), WF_F(c, m_bJumpA), WF_F(c, m_bJumpB), WF_F(c, m_bJumpC);
    WF_F(c, m_bJumpHold), WF_F(c, m_bFall), WF_F(c, m_bHitCeiling), WF_F(c, m_bLanded);
    WF_F(c, m_abContact), WF_F(c, m_nLastWallSide);
    Cell(w, "m_pGroundCell", c.m_pGroundCell);
    Cell(w, "m_pLandingCell", c.m_pLandingCell);
    Cell(w, "m_pLastLandingCell", c.m_pLastLandingCell);
    WF_F(c, m_nAirborne), WF_F(c, m_bAirborne), WF_F(c, m_nCrushGrace), WF_F(c, m_bPushed);
    WF_F(c, m_nRiseFrames), WF_F(c, m_nFootKind), WF_F(c, m_dFootAmount), WF_F(c, m_nFootTimer);
    WF_F(c, m_nItemBlockWait), WF_F(c, m_bVanished), WF_F(c, m_bRunnable), WF_F(c, m_nLife);
    WF_F(c, m_adSaved), WF_F(c, m_dPlacedX), WF_F(c, m_dPlacedY), WF_F(c, m_rcPrevStep);
    WF_F(c, m_nHP), WF_F(c, m_nSP);
    {
        DrawingFields drawing(w);
        GaugeOf(w, "m_HPGauge", c.m_HPGauge);
        GaugeOf(w, "m_SPGauge", c.m_SPGauge);
    }
    WF_F(c, m_vVars), WF_F(c, m_nHitCooldown);
    w.Elements("m_lIgnored", c.m_lIgnored,
               [&](const IgnoredAttacker& a) { WF_F(a, id), WF_F(a, frames); });
    {
        DrawingFields drawing(w);
        w.Elements("m_lAnimeRuns", c.m_lAnimeRuns, [&](const cAnimeRun& r) {
            Anime(w, "seq", r.seq);
            WF_F(r, scheduled), WF_F(r, leadIn), WF_F(r, holdLength), WF_F(r, serial);
            WF_F(r, hold), WF_F(r, counted), WF_F(r, count);
        });
        EffectOf(w, c.m_Effect);
    }
    WF_F(c, m_nBaseAnimeSet), WF_F(c, m_nEffectWord), WF_F(c, m_nSightDots), WF_F(c, m_bHide);
    // Exactly two body boxes, each walked as a node indexed 0 and 1.
    for (int64_t i = 0; i < 2; ++i) {
        const BodyBox& b = c.m_aBody[i];
        w.Enter("m_aBody", i);
        WF_F(b, rect), WF_F(b, offsetX), WF_F(b, offsetY), WF_F(b, width), WF_F(b, height);
        WF_F(b, baseOffsetX), WF_F(b, baseOffsetY), WF_F(b, baseWidth), WF_F(b, baseHeight);
        w.Leave();
    }
    WF_F(c, m_anDerived);
    // The private part: what it rides, where that stood, the pace it keeps, its own speed
    // across. The entries its links make in others' back-reference lists are those links
    // (above).
    w.F("m_nRiddenId", c.RiddenId());
    w.F("m_rcRidden", c.RiddenRect());
    w.F("m_dPace", c.Pace());
    w.F("m_dOwnVX", c.OwnSpeedX());
}

}  // namespace

// Visits the character, then its held item nested under m_HeldItem, then the fields that belong
// only to stage characters. The Walk is local, so the tag starts as kPlay on each call.
void VisitCharaFields(const cStageChara& c, CharaFieldSink& sink) {
    Walk w(sink);
    Chara(w, c);
    {
        const cItemObj& item = c.m_HeldItem;
        w.Enter("m_HeldItem");
        GameObj(w, item);
        Def(w, item.m_Def);
        WF_F(item, m_bCarried), WF_F(item, m_bTaken);
        w.Leave();
    }
    {
        DrawingFields drawing(w);
        WF_F(c, m_nIconCounter);
    }
    WF_F(c, m_bIgnoreX), WF_F(c, m_bIgnoreY), WF_F(c, m_bAppeared);
    // Not visited: stage play's bookkeeping of the character (its rest, RestMark: its place
    // in the list, its key, the drawn frames and step that go with it; its pending erasure,
    // the group list entry it made), which no game reads: m_Rest, m_bErasePending,
    // m_nGroupList, m_itGroup.
}

#undef WF_F
