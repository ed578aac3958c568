// The tables the document merger copies, in copy order, with the statements that read and write
// them and the columns whose ids move.
#pragma once

#include <QStringList>
#include <vector>

namespace orvo {

// A column holding a row id: when merged it is shifted by the offset of `offsetTable`, the
// largest id that table held in the output before the input was merged.
struct ShiftedColumn {
    int column = -1;  // position in the SELECT; -1 for none
    const char* offsetTable = nullptr;
    // 0 means "no row" (parent_scan_id of an MS/MS scan without parent) and stays 0.
    bool zeroMeansNone = false;
};

struct MergeStep {
    enum Kind {
        Plain,
        // Column set follows the output's version (0.9 added the isolation window and group).
        MsmsScanData,
        // Only when the output is at least 0.8, which introduced the table.
        SaturatedData,
        // Skipped when the input does not have the table.
        OptionalTable,
    };

    Kind kind = Plain;
    const char* table = nullptr;
    const char* select = nullptr;
    const char* insert = nullptr;
    ShiftedColumn key;
    ShiftedColumn reference;
    // Names in "Unable to get / prepare / insert NAME".
    const char* getName = nullptr;
    const char* writeName = nullptr;
    // Logged when the step fails.
    const char* failure = nullptr;
};

// The columns a step's "SELECT a, b, … FROM table" reads, in order.
QStringList selectedColumns(const QString& select);

// Every step, in the order they run.
const std::vector<MergeStep>& mergeSteps();

// The tables whose largest id is read before each input is merged.
const QStringList& offsetTables();

// Statements of the MS/MS step for documents before 0.9.
extern const char* const msmsScanDataSelectBefore09;
extern const char* const msmsScanDataInsertBefore09;
// The step's check on the input's columns.
extern const char* const msmsScanDataColumnCheck;

}  // namespace orvo
