// Writes frames described one by one in JSON, for fixtures that need exact content:
//
//   "dia_window_groups": [{"id": 1, "windows": [{"scan_begin": 0, "scan_end": 10, "mz": 500,
//                                                 "width": 25, "collision_energy": 30}]}],
//   "frames": [{"msms_type": 0, "time": 60.0, "polarity": "+", "scans": 20,
//               "peaks": [[scan, mz, intensity], …],       (m/z snapped to the nearest TOF index)
//               "tof_peaks": [[scan, tof index, intensity], …],
//               "no_data": false,                           (true: TimsId NULL)
//               "precursors": [{"mz": 500, "scan_begin": 3, "scan_end": 8, "scan_number": 5.2,
//                               "parent": 1, "collision_energy": 25, "isolation_width": 2}],   (PASEF)
//               "window_group": 1,                          (diaPASEF)
//               "msms_info": {"parent": 1, "trigger_mass": 500, "collision_energy": 25}}]     (type 2)
#pragma once

#include "tools/tdf_generator/synthetic_run.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <QJsonArray>
#include <QString>

namespace tdfgen {

// Throws std::runtime_error naming `source` and the frame and key whose value is wrong.
SyntheticRunSummary writeExplicitFrames(const QJsonArray& diaWindowGroups, const QJsonArray& frames,
                                        uint32_t defaultScans, const QString& source, TdfWriter& writer);

}  // namespace tdfgen
