// The MassLynx function type texts the Waters raw reader tells apart.
#pragma once

#include <string>

namespace orvo {
namespace FunctionTypeText {

inline const std::string TofMs = "TOF MS";  // MS survey scans
inline const std::string Tofd = "TOFD";     // MS/MS scans
inline const std::string Mrm = "MRM";
inline const std::string Dad = "DAD";  // photodiode-array UV spectra

}  // namespace FunctionTypeText

// Functions whose scans are read as mass spectra.
inline bool isMassSpectrumFunction(const std::string& type)
{
    return type == FunctionTypeText::TofMs || type == FunctionTypeText::Tofd || type == FunctionTypeText::Mrm;
}

}  // namespace orvo
