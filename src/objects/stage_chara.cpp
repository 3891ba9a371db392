// Stage characters: set-up from the definition and the stage's box settings, rectangles,
// appearance and groups, the frame with its flow loop, the move and jump steps, the held
// item, and the plan of which placements a stage makes.
#include "objects/stage_chara.h"

#include <algorithm>

#include "core/maths.h"
#include "data/global_data.h"
#include "data/stage_file.h"
#include "data/system_data.h"
#include "media/sound/sound.h"
#include "objects/flow_host.h"
#include "objects/play_context.h"
#include "objects/stored_index.h"

namespace {

// Index of the derived word that CheckAppear sets to 1 or 0, that CheckRunnable reads and that
// SetActiveOutOfArea clears; InArea returns the same word.
constexpr uint32_t kInArea = 0;  // derived word 0: in the appearance area this step

// The character's group in the wake table; a damaged group number wakes group 0.
constexpr const char* kGroupSite = "stage chara group";

// Raised by one each time a block character's rectangles follow an X or a Y move, and never
// lowered, so two equal reads mean no block character moved in between.
uint64_t g_blockCharaMoves = 0;  // BlockCharaMoves

}  // namespace

// ---- Rectangles ------------------------------------------------------------------------

int32_t CharaFrameFactorR() {
    // A stage frame factor of 0 or below reads as 1, so frame limits scaled by R, such as the
    // four-frame limit in DoJump, are never 0.
    return std::max(g_Stage.m_nFrameFactor, 1);
}

int32_t CharaSizeFactor(const cCharaDef& def) {
    // The size byte is read as signed, so 0xFF reads as -1; any value below 1 gives 1.
    return std::max<int32_t>(static_cast<int8_t>(def.m_nSize), 1);
}

// Writes both the base and the current values, so a later ScaleBodyBox starts from these.
void SetBodyBox(BodyBox& box, int32_t x, int32_t y, int32_t w, int32_t h) {
    box.offsetX = box.baseOffsetX = x;
    box.offsetY = box.baseOffsetY = y;
    box.width = box.baseWidth = w;
    box.height = box.baseHeight = h;
}

// Scales from the base values rather than the current ones: factor 2 and then factor 3 give three
// times the base, not six times.
void ScaleBodyBox(BodyBox& box, int32_t factor) {
    box.offsetX = box.baseOffsetX * factor;
    box.offsetY = box.baseOffsetY * factor;
    box.width = box.baseWidth * factor;
    box.height = box.baseHeight * factor;
}

void UpdateBodyBoxX(BodyBox& box, int32_t ix) {
    box.rect.left = box.offsetX + ix;
    // The right edge is inclusive: offset 4, width 24 and position 100 give left 104 and right
    // 127.
    box.rect.right = box.rect.left + box.width - 1;
}

void UpdateBodyBoxY(BodyBox& box, int32_t iy) {
    box.rect.top = box.offsetY + iy;
    box.rect.bottom = box.rect.top + box.height - 1;
}

// Static and taking any cChara so the player's boxes can use it too; the position is truncated
// toward zero before it is added.
void cStageChara::UpdateBoxesX(cChara& chara) {
    for (BodyBox& box : chara.m_aBody) UpdateBodyBoxX(box, TruncToInt32(chara.m_dX));
}

void cStageChara::UpdateBoxesY(cChara& chara) {
    for (BodyBox& box : chara.m_aBody) UpdateBodyBoxY(box, TruncToInt32(chara.m_dY));
}

void cStageChara::ScaleRects(int32_t factor) {
    // Block characters ignore the factor: each box is pinned at offset 0 to the character's body
    // width and height.
    if (m_Def.m_bBlockChara) {
        for (BodyBox& box : m_aBody) {
            box.offsetX = box.offsetY = 0;
            box.width = m_nBodyWidth;
            box.height = m_nBodyHeight;
        }
        return;
    }
    for (BodyBox& box : m_aBody) ScaleBodyBox(box, factor);
}

void cStageChara::UpdateRectsX() {
    UpdateBoxesX(*this);
    if (m_Def.m_bBlockChara) ++g_blockCharaMoves;
}

void cStageChara::UpdateRectsY() {
    UpdateBoxesY(*this);
    if (m_Def.m_bBlockChara) ++g_blockCharaMoves;
}

uint64_t BlockCharaMoves() {
    return g_blockCharaMoves;
}

void cStageChara::CopyFrom(const cChara& source) {
    // Copying onto itself does nothing.
    if (&source == this) return;
    cChara::CopyFrom(source);
    // When the source is not a stage character, only the cChara part is copied and the fields of
    // this stage character keep their values.
    if (const auto* other = dynamic_cast<const cStageChara*>(&source)) {
        m_HeldItem = other->m_HeldItem;
        m_nIconCounter = other->m_nIconCounter;
        m_bIgnoreX = other->m_bIgnoreX;
        m_bIgnoreY = other->m_bIgnoreY;
        m_bAppeared = other->m_bAppeared;
    }
}

cItemObj* cStageChara::GetItemPart() {
    // The item object always exists as a member; callers get null unless its carried flag is set.
    return m_HeldItem.m_bCarried ? &m_HeldItem : nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------

void cStageChara::Setup(uint32_t id, cCharaDef& def, const cItemObj* held, uint32_t word1,
                        uint32_t word2, uint32_t word3, uint32_t word4, uint16_t number) {
    // Writes into the caller's definition, so each later user of the same definition also sees
    // size 1.
    if (def.m_nSize == 0) def.m_nSize = 1;
    cChara::Setup(&def, word1, word2, word3, word4, number);

    // Walkers (move type 0) take width, height and the bottom flag from entries 0, 1 and 10; every
    // other move type takes them from 2, 3 and 11.
    const int32_t* box = g_Stage.m_anCharaBox;
    int32_t offX = 0, offY = 0, width = 32, height = 32;
    if (!m_Def.m_bBlockChara) {
        const bool walker = m_Def.m_nMoveType == 0;
        width = walker ? box[0] : box[2];
        height = walker ? box[1] : box[3];
        const int32_t bottom = walker ? box[10] : box[11];
        // The box is centred in the 32-dot cell: width 20 gives offX 6; height 20 gives offY 12
        // with the bottom flag set and 6 without it.
        offX = (32 - width) >> 1;
        offY = bottom ? 32 - height : (32 - height) >> 1;
    }
    Init(id, m_Def.m_nSide, m_Def.m_nPlayerNo, m_Def.m_nMapValue,
         static_cast<uint16_t>(m_Def.m_nCell), nullptr, 0, offX, offY, width, height, 32, 32,
         m_Def.m_nFacing, m_Def.m_nMoveType, number);

    if (m_Def.m_bBlockChara) {
        SetBodyBox(m_aBody[0], 0, 0, 0, 0);
        SetBodyBox(m_aBody[1], 0, 0, 32, 32);
    } else {
        // The body rectangle comes from the stage's box table (case 0 picks its entries by
        // gravity), from the shot box, or from the graphic size.
        switch (m_Def.m_nBoxMode) {
            case 0:
                if (m_bGravityOff)
                    SetBodyRect(box[13], box[6], box[7]);
                else
                    SetBodyRect(box[12], box[4], box[5]);
                break;
            case 1:
                SetBodyRect(0, box[8], box[9]);
                break;
            case 2:
                SetBodyRect(0, g_Stage.m_anShotBox[4], g_Stage.m_anShotBox[5]);
                break;
            case 3:
                SetBodyRect(0, m_nGraphicWidth, m_nGraphicHeight);
                break;
            default:
                break;  // the body rectangle stays as it was
        }
        // Box 1 is box[8] by box[9], centred on the cell's centre (16,16) and taken relative to
        // the body offset: box[8] 16 with offX 6 gives x 2.
        SetBodyBox(m_aBody[1], 16 - (box[8] >> 1) - offX, 16 - (box[9] >> 1) - offY, box[8],
                   box[9]);
    }

    // Applied only after both body boxes have their base values.
    SetSizeFactor(CharaSizeFactor(m_Def), 1);
    m_nIconCounter = 0;
    m_anDerived[1] = 0;
    // Without an item the held item is a fresh one, so a character set up again never
    // hands on the item of its last life.
    m_HeldItem = held ? *held : cItemObj{};

    // Appear mode 1 skips the Y test, 2 the X test and 3 both; any other mode tests both axes.
    const uint8_t mode = m_Def.m_nAppearMode;
    m_bIgnoreX = mode == 2 || mode == 3;
    m_bIgnoreY = mode == 1 || mode == 3;
    m_bAppeared = 0;
    // Floating characters use anime set 0 and those under gravity use set 1.
    m_Anime.Set(m_bGravityOff ? 0 : 1, true);
    BuildFlows(m_Def.m_vFlows, 0, 0);
}

// ---- Appearance ------------------------------------------------------------------------

int32_t cStageChara::CheckAppear(std::vector<uint8_t>& groupWake) {
    // Out of the area the derived word is cleared and the group is not woken.
    if (!IsInViewAxes(m_bIgnoreX != 0, m_bIgnoreY != 0)) {
        m_anDerived[kInArea] = 0;
        return 0;
    }
    m_anDerived[kInArea] = 1;
    if (m_Def.m_bGroupMember)
        if (uint8_t* wake = StoredElement(groupWake, m_Def.m_nGroup, kGroupSite)) *wake = 1;
    return 1;
}

// Reads the wake flags that CheckAppear wrote, so one woken member lets every member of its group
// run; a character mid-jump also runs out of view.
int32_t cStageChara::CheckRunnable(const std::vector<uint8_t>& groupWake) {
    bool runs = m_anDerived[kInArea] != 0;
    if (!runs && m_Def.m_bGroupMember) {
        const uint8_t* flag = StoredElement(groupWake, m_Def.m_nGroup, kGroupSite);
        runs = flag && *flag;
    }
    if (!runs) runs = FinishesJump();
    if (!runs) return 0;
    m_bAppeared = 1;
    // With appear condition 1, a character that has run once skips both axes in every later
    // appearance test.
    if (m_Def.m_nAppearCond == 1) m_bIgnoreX = m_bIgnoreY = 1;
    CalcScreenRect();
    return 1;
}

void cStageChara::SetActiveOutOfArea() {
    m_bActive = 1;
    m_bInView = 0;
    m_anDerived[kInArea] = 0;
    m_bRunnable = 0;
}

// ---- Motion ----------------------------------------------------------------------------

int32_t cStageChara::OnMovedX() {
    // The clamp keeps the character inside the stage; the result is always 0.
    ClampX(2);
    return 0;
}

int32_t cStageChara::OnMovedY() {
    ClampY(2);
    return 0;
}

int32_t cStageChara::MoveX() {
    // A knock sets the velocity outright and skips the acceleration; otherwise a nonzero
    // acceleration is first decelerated and then added.
    if (m_dKnockX != 0.0) {
        m_dVX = m_dKnockX;
    } else if (m_dAX != 0.0) {
        Decelerate(m_dAX, m_bDecelX != 0);
        m_dVX += m_dAX;
    }
    const int32_t code = MoveXByVelocity(2);
    OnMovedX();
    // Only the stage-edge code is remapped, to 4; every other code passes through.
    return code == kEdgeStage ? 4 : code;
}

int32_t cStageChara::MoveY() {
    ApplyKnockbackY();
    // Acceleration is applied only to floating characters that are not being knocked.
    if (m_dKnockY == 0.0 && m_bGravityOff && m_dAY != 0.0) {
        Decelerate(m_dAY, m_bDecelY != 0);
        m_dVY += m_dAY;
    }
    const int32_t code = MoveYByVelocity(2);
    OnMovedY();
    // Under gravity both bottom edges report 7; floating, the stage edge and the stage bottom
    // report 8.
    if (!m_bGravityOff) return code == kEdgeAreaBottom || code == kEdgeStageBottom ? 7 : code;
    return code == kEdgeStage || code == kEdgeStageBottom ? 8 : code;
}

void cStageChara::DoJump(cCmdRun& run) {
    // Free to take off only from the ground (the map, a block or a block character it
    // rides), and not while a bump or a knock holds it. A floating character has no ground.
    const bool airborne =
        (!m_bGravityOff && !IsStanding()) || m_bJumpA || m_bJumpHold || m_bKnockActive;
    if (!g_SystemData.m_bCompat749) {
        // Once the jump has started, each later frame only waits for the ground; landing clears
        // the hold and knock flags and sets the remaining count to 0.
        if (run.m_bStarted) {
            if (IsStanding()) {
                m_bJumpHold = m_bKnockActive = 0;
                run.m_nRemaining = 0;
            }
            return;
        }
        if (airborne) {
            // Not free to take off: the command gives up after four frames of R.
            if (run.m_nFrame < 4 * CharaFrameFactorR()) return;
            run.m_bStarted = 1;
            m_bJumpHold = m_bKnockActive = 0;
            run.m_nRemaining = 0;
            return;
        }
    } else if (airborne) {
        return;  // old projects: wait for the ground, and jump again on every landing
    }
    // The take-off: the command's sound, then the jump speed as vy, then the jump flags, then
    // TakeOff.
    run.m_bStarted = 1;
    if (run.m_pCmd) PlayUserSE(static_cast<short>(run.m_pCmd->m_nSound));
    m_dVY = run.m_dJumpSpeed;
    m_bJumpC = m_bJumpB = 1;
    TakeOff();
}

// ---- Frame -----------------------------------------------------------------------------

void SetScrollVelocity(cChara& chara, bool takeX, bool takeY) {
    const PlayState& st = Play().State();
    // A stopped scroll axis gives 0 rather than its stored speed.
    if (takeX) chara.m_dVX = st.scrollX.Stopped() ? 0.0 : st.scrollX.m_dSpeed;
    if (takeY) chara.m_dVY = st.scrollY.Stopped() ? 0.0 : st.scrollY.m_dSpeed;
}

int32_t cStageChara::RunFrame(int32_t deathOnly) {
    PlayState& st = Play().State();
    // Flows run during this frame see this character as the current one, with no command yet.
    st.currentChara = this;
    st.currentCmd = nullptr;

    // Velocities are rebuilt every frame: vx starts at 0 (and vy too when floating) unless the
    // character rides the scroll outside compat move mode.
    if (g_SystemData.m_bCompatMove || !m_bRidesScroll) {
        m_dVX = 0.0;
        if (m_bGravityOff) m_dVY = 0.0;
    } else {
        // Under gravity vy is left alone: the fall carries over.
        SetScrollVelocity(*this, true, m_bGravityOff != 0);
    }
    // Per-frame flags are reset before the flows run, so only what the flows set this frame holds.
    m_bHoldGravity = 0;
    m_bDecelX = m_bDecelY = 1;
    m_bHide = 0;
    m_bPostureSet = 0;
    // The crush grace counts down by one a frame and stops at 0.
    if (m_nCrushGrace > 0) --m_nCrushGrace;

    // A true result from the flows removes the character; otherwise HP below 1 removes it.
    if (Flows().RunCharaFlows(*this, deathOnly != 0)) return 1;
    return m_nHP < 1 ? 1 : 0;
}

// ---- Held item -------------------------------------------------------------------------

namespace {

constexpr int32_t kIconCycle = 96;

// Shown only while the item is carried, the character is neither removed nor vanished, and the
// item is not hidden.
bool ShowsHeldItem(const cStageChara& c) {
    const cItemObj& item = c.m_HeldItem;
    return item.m_bCarried && !c.m_bRemoved && !c.m_bVanished && !item.m_Def.m_bHidden;
}

}  // namespace

// Matches `frames` calls of the one-frame step: from 95, 3 frames give 2; from 90, 10 frames give
// 4 (five steps reach 95, the sixth wraps to 0, four more reach 4).
void cStageChara::StepHeldItemIcon(uint64_t frames) {
    if (frames == 0 || !ShowsHeldItem(*this)) return;
    // The count rises by one a frame and turns to 0 on reaching 96.
    const int64_t now = m_nIconCounter;
    if (now >= kIconCycle - 1) {
        m_nIconCounter = static_cast<int32_t>((frames - 1) % kIconCycle);
        return;
    }
    const uint64_t toZero = static_cast<uint64_t>(kIconCycle - now);
    m_nIconCounter = frames < toZero ? static_cast<int32_t>(now + static_cast<int64_t>(frames))
                                     : static_cast<int32_t>((frames - toZero) % kIconCycle);
}

HeldItemIcon cStageChara::StepHeldItemIcon() {
    HeldItemIcon icon;
    const cItemObj& item = m_HeldItem;
    if (!ShowsHeldItem(*this)) return icon;
    // The count rises before the test, so the icon shows at counts 64..95.
    if (++m_nIconCounter >= kIconCycle) m_nIconCounter = 0;
    if (m_nIconCounter < 64) return icon;
    icon.show = true;
    // The icon is centred on the character's graphic using a quarter of the item's width: left
    // 100, width 32 and item width 16 give x 112. It sits half the item's height above the top.
    icon.x = m_rcGraphic.left + (m_nGraphicWidth >> 1) - (item.m_nGraphicWidth >> 2);
    icon.y = m_rcGraphic.top - (item.m_nGraphicHeight >> 1);
    icon.kind = item.m_Def.m_nBmpSet;
    icon.number = item.m_Def.m_nCell;
    icon.extra = item.m_Def.m_nCellExtra;
    return icon;
}

// ---- Placements ------------------------------------------------------------------------

StagePlacementPlan PlanStagePlacements(const cStage& stage) {
    StagePlacementPlan plan;
    const int32_t hero = stage.FindHero();
    const int32_t items = static_cast<int32_t>(stage.m_vItems.size());
    // One flag per item placement, all 0 until a character claims that item.
    plan.itemHeld.assign(stage.m_vItems.size(), 0);
    for (size_t i = 0; i < stage.m_vCharas.size(); ++i) {
        const cCharaDef& def = stage.m_vCharas[i];
        // The hero is the player's spawn. Every other placement, on either side, is made
        // when its placed byte says so: the hero's allies are stage characters.
        if (static_cast<int32_t>(i) == hero || def.m_nPlaced != 1) continue;
        int32_t held = static_cast<int32_t>(def.m_nPlacementValue);
        // -1 means none; with 5 items, a value of 5 or -2 is reported and treated as -1.
        if (held < -1 || held >= items) {
            ReportStoredIndexOnce("held item placement", held, items,
                                  static_cast<int>(sizeof(cItemDef)));
            held = -1;
        }
        // The claimed item is flagged so it is not also made a free item.
        if (held >= 0) plan.itemHeld[static_cast<size_t>(held)] = 1;
        // charas and heldItems grow together, so the same index pairs a character with its item.
        plan.charas.push_back(static_cast<int32_t>(i));
        plan.heldItems.push_back(held);
    }
    return plan;
}
