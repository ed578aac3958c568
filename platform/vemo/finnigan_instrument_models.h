// The access library's instrument model code (vemo::InstrumentModel) for the model name a Thermo raw file
// records, e.g. "LTQ FT" or "Orbitrap Velos Pro". Names are compared without regard to case or to
// repeated blanks; a name the table does not know gives InstrumentModel::Unknown.
#pragma once

#include <string>

namespace vemo {

int instrumentModelCode(const std::string& modelName);

}  // namespace vemo
