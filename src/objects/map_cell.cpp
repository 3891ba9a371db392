// The solidity question of a map cell.
#include "objects/map_cell.h"

#include <string>

#include "core/log.h"
#include "core/strings.h"
#include "objects/flow_host.h"

namespace {

bool g_reportedOutside = false;

}  // namespace

cMapCell& MapCellAt(std::vector<cMapCell>& cells, int32_t columns, int32_t column, int32_t row) {
    // Inside the row, the index lies in the table exactly when the row is a row of it.
    const int64_t index = int64_t{row} * columns + column;
    if (column >= 0 && column < columns && row >= 0 && index < static_cast<int64_t>(cells.size()))
        [[likely]]
        return cells[static_cast<size_t>(index)];
    if (!g_reportedOutside) {
        g_reportedOutside = true;
        std::string line;
        StrFormat(line, "err V[%d] ( %d , %d )", static_cast<int32_t>(index),
                  static_cast<int>(cells.size()), static_cast<int>(sizeof(cMapCell)));
        TraceWrite(line.c_str());
        ReportPrintf("%s", line.c_str());
    }
    static cMapCell outside;
    outside = cMapCell{};
    return outside;
}

void ResetMapLookupReport() {
    g_reportedOutside = false;
}

int8_t GetEnabledFlag(cMapCell& cell, uint32_t mapValue) {
    if (cell.HasConds() && !Flows().CellCondsHold(cell)) return 0;
    if (cell.m_nPassValue == mapValue) return 0;
    return static_cast<int8_t>(cell.m_nContact);
}
