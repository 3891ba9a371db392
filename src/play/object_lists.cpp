// Making placed and summoned characters and items into the object lists, the character
// groups, and erasure.
#include "play/object_lists.h"

#include <algorithm>

#include "data/defs_chara.h"
#include "data/defs_item.h"
#include "data/flow_record.h"
#include "data/global_data.h"
#include "objects/shot_obj.h"
#include "core/bounds.h"
#include "play/map_collision.h"
#include "play/resting.h"
#include "play/stage_run.h"

std::list<cPlayer>& g_Players = g_StageRun.objects.players;
std::list<cStageChara>& g_StageCharas = g_StageRun.objects.charas;
std::list<cItemObj>& g_Items = g_StageRun.objects.items;

namespace {

template <class T>
void EraseFrom(std::list<T>& list, const T* object) {
    list.remove_if([object](const T& o) { return &o == object; });
}

// Where the character stands in the view of the stage characters, which keeps list order.
std::vector<cChara*>::iterator ViewEntry(std::vector<cChara*>& views, const cStageChara& chara) {
    const auto at = std::lower_bound(
        views.begin(), views.end(), chara.Rest().ListSeq(), [](const cChara* c, uint64_t seq) {
            return static_cast<const cStageChara*>(c)->Rest().ListSeq() < seq;
        });
    if (at != views.end() && *at == &chara) return at;
    return std::find(views.begin(), views.end(), static_cast<const cChara*>(&chara));
}

// The graphic's cell at (x, y) in dots: the place a block placement at that cell gives,
// grown about the body's centre and bottom as the size factor asks.
template <class Obj>
void PlaceAtDots(Obj& obj, double x, double y, int32_t factor) {
    obj.m_dX = x + obj.m_nBaseGraphicOffsetX;
    obj.m_dX -= static_cast<double>(obj.m_nBaseBodyWidth / 2) * (factor - 1);
    obj.ClampX(2);
    obj.m_dY = y + obj.m_nBaseGraphicOffsetY;
    obj.AdjustYForSize(factor, 1);
    obj.ClampY(2);
}

double BlockCentre(int32_t block) {
    return block * 32.0 + 16.0;
}

void MoveBy(cGameObj& obj, double dx, double dy) {
    obj.m_dX += dx;
    obj.m_dRight += dx;
    obj.m_dY += dy;
    obj.m_dBottom += dy;
}

// The copy offsets of copy i, on the position, on the placed position (x, y) and (unless
// the rule keeps them) on the remembered position, which otherwise stays on the
// placement's block.
void ShiftCopy(StageRun& run, cStageChara& chara, const cCharaDef& def, int copy, double x,
               double y) {
    chara.SavePosition();
    const double dx = def.GetRowOffsetX(copy, def.m_nFacing);
    const double dy = def.GetRowOffsetY(copy, def.m_nFacing);
    MoveBy(chara, dx, dy);
    chara.m_dPlacedX = x + dx;
    chara.m_dPlacedY = y + dy;
    if (run.rules.keepRememberedPositions) return;
    chara.m_adSaved[0] += dx;
    chara.m_adSaved[1] += dy;
    chara.m_adSaved[2] += dx;
    chara.m_adSaved[3] += dy;
}

// A new copy kept inside the stage joins the view and takes its id for good; one outside
// is erased again.
bool KeepChara(StageRun& run, cStageChara& chara) {
    const bool inside = chara.IsOnScreen(1) != 0;
    if (inside) {
        chara.OnMovedX();
        chara.OnMovedY();
    }
    chara.CalcScreenRect();
    chara.m_rcPrevStep = {chara.m_dX, chara.m_dY, chara.m_dRight, chara.m_dBottom};
    if (!inside) {
        run.objects.charas.pop_back();
        return false;
    }
    run.stageCharas.push_back(&chara);
    NoteMade(run, chara);
    ++run.objectIdCounter;
    return true;
}

bool KeepItem(StageRun& run, cItemObj& item) {
    const cItemDef& def = item.m_Def;
    MoveBy(item, def.m_nOffsetX, def.m_nOffsetY);
    item.ClampX(2);
    item.ClampY(2);
    if (!item.IsOnScreen(1)) {
        run.objects.items.pop_back();
        return false;
    }
    item.CalcScreenRect();
    ++run.objectIdCounter;
    return true;
}

void AddOccupants(std::vector<CellOccupant>& out, cChara& chara) {
    out.push_back(
        {&chara, chara.m_bRemoved != 0, chara.m_bActive != 0, &chara.m_nCrushGrace, &chara});
}

}  // namespace

void ObjectLists::Players(std::vector<CellOccupant>& out) {
    for (cPlayer& p : players) AddOccupants(out, p);
}

void ObjectLists::StageCharas(std::vector<CellOccupant>& out) {
    for (cStageChara& c : charas) AddOccupants(out, c);
}

void ClearObjects(StageRun& run) {
    ObjectLists& lists = run.objects;
    ClearResting(run);
    lists.pendingCharas.clear();
    lists.pendingItems.clear();
    for (CharaList& group : run.charaGroups) group.clear();
    run.stageCharas.clear();
    run.players.clear();
    lists.charas.clear();
    lists.players.clear();
    lists.items.clear();
}

void SetHeroPlaced(StageRun& run, cPlayer& hero, const cCharaDef& def) {
    hero.m_dPlacedX =
        BlockCentre(run.state.originX + def.m_nX) + def.GetRowOffsetX(0, def.m_nFacing);
    hero.m_dPlacedY =
        BlockCentre(run.state.originY + def.m_nY) + def.GetRowOffsetY(0, def.m_nFacing);
}

cPlayer& MakeHero(StageRun& run) {
    run.objects.players.clear();
    run.players.clear();
    cPlayer& hero = run.objects.players.emplace_back();
    run.players.push_back(&hero);
    return hero;
}

int CreateStageChara(StageRun& run, int32_t bx, int32_t by, const cCharaDef& placement,
                     const cItemObj* held) {
    cCharaDef def = placement;
    int kept = 0;
    for (int i = 0; i <= def.m_nCopies; ++i) {
        cStageChara& chara = run.objects.charas.emplace_back();
        chara.Setup(run.objectIdCounter, def, held, 0, 0, 0, 0, static_cast<uint16_t>(i));
        chara.PlaceAtBlock(bx, by);
        ShiftCopy(run, chara, def, i, BlockCentre(run.state.originX + bx),
                  BlockCentre(run.state.originY + by));
        if (KeepChara(run, chara)) ++kept;
    }
    return kept;
}

int CreateStageItem(StageRun& run, int32_t bx, int32_t by, const cItemDef& placement) {
    cItemDef def = placement;
    cItemObj& item = run.objects.items.emplace_back();
    item.Setup(run.objectIdCounter, def, 0);
    item.PlaceAtBlock(bx, by);
    return KeepItem(run, item) ? 1 : 0;
}

int CreateSummonedChara(StageRun& run, const cCharaDef& source, double x, double y, uint32_t facing,
                        cChara& parent, const cEdShot& part) {
    cCharaDef def = source;
    int kept = 0;
    for (int i = 0; i <= def.m_nCopies; ++i) {
        cStageChara& chara = run.objects.charas.emplace_back();
        chara.Setup(run.objectIdCounter, def, nullptr, 0, 0, 0, 0, static_cast<uint16_t>(i));
        chara.m_nFacing = facing;
        PlaceAtDots(chara, x, y, CharaSizeFactor(chara.m_Def));
        ShiftCopy(run, chara, def, i, x, y);
        if (!KeepChara(run, chara)) continue;
        if (IsPlaceBlocked(run, chara)) {
            // Summoned into a wall or a solid character: gone before it ever acts.
            NoteUnmade(run, chara);
            run.stageCharas.pop_back();
            run.objects.charas.pop_back();
            continue;
        }
        chara.LinkHeroAndParent(&parent);
        // The summon's last two bytes, as a shot's: whether the child's body hits and
        // touches start its parent's attacker-side flows, and the flow group they start.
        chara.m_bReportToParent = shot_part::ReportToOwner(part);
        chara.m_nReportByte = shot_part::ReportByte(part);
        if (part.m_nDistance > 0) chara.m_nLife = part.m_nDistance * CharaFrameFactorR() * 6;
        EnterGroup(run, chara);
        ++kept;
    }
    return kept;
}

int CreateSummonedItem(StageRun& run, const cItemDef& source, double x, double y,
                       uint32_t /*facing*/, const cEdShot& /*part*/) {
    cItemDef def = source;
    cItemObj& item = run.objects.items.emplace_back();
    item.Setup(run.objectIdCounter, def, 0);
    PlaceAtDots(item, x, y, item.SizeFactor());
    return KeepItem(run, item) ? 1 : 0;
}

void EnterGroup(StageRun& run, cChara& chara) {
    CharaList& group = V(run.charaGroups, static_cast<int>(chara.m_nMapValue));
    group.push_back(&chara);
    const size_t index = static_cast<size_t>(&group - run.charaGroups.data());
    if (auto* s = dynamic_cast<cStageChara*>(&chara)) {
        s->m_nGroupList = static_cast<int8_t>(index);
        s->m_itGroup = std::prev(group.end());
    }
    NoteJoinedGroup(run, chara, index);
}

void LeaveGroup(StageRun& run, cChara& chara) {
    auto* s = dynamic_cast<cStageChara*>(&chara);
    if (s && s->Rest().Resting()) {
        LeaveGroupResting(run, *s);
        return;
    }
    if (s && s->m_nGroupList >= 0 &&
        static_cast<size_t>(s->m_nGroupList) < run.charaGroups.size()) {
        // The entry it made when it joined; a stage character joins one group once.
        run.charaGroups[static_cast<size_t>(s->m_nGroupList)].erase(s->m_itGroup);
        s->m_nGroupList = -1;
        return;
    }
    for (CharaList& group : run.charaGroups) group.remove(&chara);
}

void QueueErase(StageRun& run, cStageChara& chara) {
    if (chara.m_bErasePending) return;
    chara.m_bErasePending = 1;
    run.objects.pendingCharas.push_back(&chara);
}

void QueueErase(StageRun& run, cItemObj& item) {
    std::vector<cItemObj*>& queue = run.objects.pendingItems;
    if (std::find(queue.begin(), queue.end(), &item) == queue.end()) queue.push_back(&item);
}

void FlushErasures(StageRun& run) {
    ObjectLists& lists = run.objects;
    // Taken out first: a character's destructor may start flows that queue further
    // erasures, which the next flush does.
    const std::vector<cStageChara*> charas = std::move(lists.pendingCharas);
    const std::vector<cItemObj*> items = std::move(lists.pendingItems);
    lists.pendingCharas.clear();
    lists.pendingItems.clear();
    if (!charas.empty()) {
        SyncCharas(run);
        // The view loses them all in one sweep from the first of them on.
        auto& views = run.stageCharas;
        std::vector<size_t> gone;
        gone.reserve(charas.size());
        for (cStageChara* chara : charas) {
            LeaveGroup(run, *chara);
            const auto at = ViewEntry(views, *chara);
            if (at != views.end()) gone.push_back(static_cast<size_t>(at - views.begin()));
        }
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        if (!gone.empty()) {
            size_t to = gone.front();
            for (size_t k = 0; k < gone.size(); ++k) {
                const size_t from = gone[k] + 1;
                const size_t end = k + 1 < gone.size() ? gone[k + 1] : views.size();
                for (size_t i = from; i < end; ++i) views[to++] = views[i];
            }
            views.resize(to);
        }
        SweepErasedFromAwake(run);
        for (cStageChara* chara : charas) {
            const auto node = ForgetErased(run, *chara);
            if (node == lists.charas.end())
                EraseFrom(lists.charas, chara);
            else
                lists.charas.erase(node);
        }
    }
    for (cItemObj* item : items) EraseFrom(lists.items, item);
}

void EraseCharaNow(StageRun& run, cStageChara& chara) {
    SyncCharas(run);
    LeaveGroup(run, chara);
    auto& views = run.stageCharas;
    if (const auto at = ViewEntry(views, chara); at != views.end()) views.erase(at);
    auto& pending = run.objects.pendingCharas;
    if (chara.m_bErasePending)
        pending.erase(std::remove(pending.begin(), pending.end(), &chara), pending.end());
    const auto node = ForgetErased(run, chara);
    if (node == run.objects.charas.end())
        EraseFrom(run.objects.charas, &chara);
    else
        run.objects.charas.erase(node);
}
