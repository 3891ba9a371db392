// Sequence player: control frames, holds and the built-in item and shot tables.
#include "objects/anim_seq.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/bounds.h"

namespace {

// Ticks a frame of `length` lasts from tick `at`: a tick always ends a frame of no length.
uint64_t TicksLeft(int32_t length, int32_t at) {
    return static_cast<uint64_t>(std::max<int64_t>(int64_t{length} - at, 1));
}

}  // namespace

void cAnimSeq::Build(const AnimSeqTable* table) {
    if (!table) return;
    m_vSeq.clear();
    m_nSeq = 0;
    m_nFrame = 0;
    m_nTick = 0;
    m_vSeq.reserve(table->size());
    for (const AnimSequence& source : *table) {
        AnimSequence& seq = m_vSeq.emplace_back();
        for (const AnimFrame& frame : source) {
            seq.push_back({frame.value, frame.ticks, frame.hold ? 1u : 0u});
            if (frame.value < 0) break;
        }
        if (seq.empty() || seq.back().value >= 0) seq.push_back({kAnimCodeEnd, 0, 0});
    }
}

const AnimFrame& cAnimSeq::Current() const {
    return V(V(m_vSeq, static_cast<int>(m_nSeq)), static_cast<int>(m_nFrame));
}

int cAnimSeq::Set(uint32_t sequence, bool force) {
    // Nothing holds in an empty table: there is no frame to read.
    if (!force && !m_vSeq.empty() && Current().hold == 1) return 0;
    m_nSeq = sequence;
    m_nFrame = 0;
    m_nTick = 0;
    return 1;
}

int cAnimSeq::Change(uint32_t sequence, bool force) {
    if (sequence == m_nSeq) return 1;
    return Set(sequence, force);
}

void cAnimSeq::NextFrame() {
    m_nTick = 0;
    ++m_nFrame;
    const AnimFrame& next = Current();
    if (next.value == kAnimCodeJump)
        Set(static_cast<uint32_t>(next.ticks), true);
    else if (next.value == kAnimCodeLoop)
        m_nFrame = 0;
    else if (next.value == kAnimCodeHold)
        --m_nFrame;  // back onto the proper frame just left, which runs again
}

int32_t cAnimSeq::Tick() {
    if (m_vSeq.empty()) return 0;
    const AnimFrame& frame = Current();
    // A control frame is current only once the sequence ended (-4) or when it has no
    // proper frame at all: it stays, instead of stepping past the end of the sequence.
    if (frame.value < 0) return frame.value;
    if (++m_nTick >= frame.ticks) NextFrame();
    return Current().value;
}

void cAnimSeq::Advance(uint64_t ticks) {
    if (m_vSeq.empty()) return;
    // Where the walk stood, in ticks spent, when it began the sequence it is in: at a jump
    // (by the sequence number jumped to) and at a loop. The walk from either point on is
    // the same every time it comes back to it.
    std::vector<std::pair<uint32_t, uint64_t>> jumpedTo;
    uint64_t spent = 0;
    // A fresh walk through the current sequence (from its first frame) since the last cycle
    // was taken out: a loop ends one.
    bool fromStart = false;
    uint64_t startedAt = 0;
    while (ticks > 0) {
        const AnimFrame& frame = Current();
        if (frame.value < 0) return;  // an ended sequence stays
        const uint64_t left = TicksLeft(frame.ticks, m_nTick);
        if (ticks < left) {
            m_nTick += static_cast<int32_t>(ticks);
            return;
        }
        ticks -= left;
        spent += left;
        const uint32_t seq = m_nSeq;
        const uint32_t from = m_nFrame;
        NextFrame();
        if (m_nSeq != seq || Current().value == kAnimCodeJump) {
            // Jumped (a jump onto the sequence it left counts as well).
            const auto seen = std::find_if(jumpedTo.begin(), jumpedTo.end(),
                                           [&](const auto& j) { return j.first == m_nSeq; });
            if (seen != jumpedTo.end()) {
                ticks %= spent - seen->second;
                jumpedTo.clear();
            }
            jumpedTo.emplace_back(m_nSeq, spent);
            fromStart = false;
        } else if (m_nFrame == 0 && from != 0) {
            // Looped back to the first frame: one walk through the sequence is its cycle.
            if (fromStart) ticks %= spent - startedAt;
            fromStart = true;
            startedAt = spent;
        } else if (m_nFrame == from) {
            // Held on the last proper frame, which runs again and again.
            ticks %= TicksLeft(Current().ticks, 0);
        }
    }
}

int32_t cAnimSeq::Value() const {
    return m_vSeq.empty() ? 0 : Current().value;
}

const AnimSeqTable& ItemAnimTable() {
    static const AnimSeqTable table = {{{0, 15, 1}, {1, 15, 1}, {kAnimCodeLoop, 0, 1}}};
    return table;
}

const AnimSeqTable& ShotAnimTable() {
    static const AnimSeqTable table = {
        {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {kAnimCodeEnd, 0, 0}},
        {{0, 8, 0}, {1, 8, 0}, {kAnimCodeLoop, 0, 0}},
    };
    return table;
}
