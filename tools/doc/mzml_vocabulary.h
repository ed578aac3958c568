// The PSI-MS controlled-vocabulary terms an exported mzML file uses, and the few mappings from the
// document's texts (devices, activations) onto them.
#pragma once

#include <string>

namespace doctool {

struct CvTerm {
    const char* accession;
    const char* name;
};

struct UnitTerm {
    const char* cvRef;
    const char* accession;
    const char* name;
};

namespace cv {
inline constexpr CvTerm msLevel{"MS:1000511", "ms level"};
inline constexpr CvTerm ms1Spectrum{"MS:1000579", "MS1 spectrum"};
inline constexpr CvTerm msnSpectrum{"MS:1000580", "MSn spectrum"};
inline constexpr CvTerm centroidSpectrum{"MS:1000127", "centroid spectrum"};
inline constexpr CvTerm profileSpectrum{"MS:1000128", "profile spectrum"};
inline constexpr CvTerm positiveScan{"MS:1000130", "positive scan"};
inline constexpr CvTerm negativeScan{"MS:1000129", "negative scan"};
inline constexpr CvTerm basePeakMz{"MS:1000504", "base peak m/z"};
inline constexpr CvTerm basePeakIntensity{"MS:1000505", "base peak intensity"};
inline constexpr CvTerm totalIonCurrent{"MS:1000285", "total ion current"};
inline constexpr CvTerm lowestObservedMz{"MS:1000528", "lowest observed m/z"};
inline constexpr CvTerm highestObservedMz{"MS:1000527", "highest observed m/z"};
inline constexpr CvTerm noCombination{"MS:1000795", "no combination"};
inline constexpr CvTerm scanStartTime{"MS:1000016", "scan start time"};
inline constexpr CvTerm inverseReducedMobility{"MS:1002815", "inverse reduced ion mobility"};
inline constexpr CvTerm driftTime{"MS:1002476", "ion mobility drift time"};
inline constexpr CvTerm isolationTarget{"MS:1000827", "isolation window target m/z"};
inline constexpr CvTerm isolationLowerOffset{"MS:1000828", "isolation window lower offset"};
inline constexpr CvTerm isolationUpperOffset{"MS:1000829", "isolation window upper offset"};
inline constexpr CvTerm selectedIonMz{"MS:1000744", "selected ion m/z"};
inline constexpr CvTerm collisionEnergy{"MS:1000045", "collision energy"};
inline constexpr CvTerm float64{"MS:1000523", "64-bit float"};
inline constexpr CvTerm float32{"MS:1000521", "32-bit float"};
inline constexpr CvTerm noCompression{"MS:1000576", "no compression"};
inline constexpr CvTerm zlibCompression{"MS:1000574", "zlib compression"};
inline constexpr CvTerm mzArray{"MS:1000514", "m/z array"};
inline constexpr CvTerm intensityArray{"MS:1000515", "intensity array"};
inline constexpr CvTerm spectrumIdentifierFormat{"MS:1000777", "spectrum identifier nativeID format"};
inline constexpr CvTerm customSoftware{"MS:1000799", "custom unreleased software tool"};
inline constexpr CvTerm conversionToMzml{"MS:1000544", "Conversion to mzML"};

inline constexpr UnitTerm minute{"UO", "UO:0000031", "minute"};
inline constexpr UnitTerm millisecond{"UO", "UO:0000028", "millisecond"};
inline constexpr UnitTerm electronvolt{"UO", "UO:0000266", "electronvolt"};
inline constexpr UnitTerm mz{"MS", "MS:1000040", "m/z"};
inline constexpr UnitTerm detectorCounts{"MS", "MS:1000131", "number of detector counts"};
inline constexpr UnitTerm voltSecondPerSquareCentimeter{"MS", "MS:1002814", "volt-second per square centimeter"};
}  // namespace cv

// The dissociation method of an activation text ("CID", "HCD", ...). Texts without a term of their
// own (PTR, none) give the general "dissociation method".
CvTerm activationTerm(const std::string& activation);
bool hasOwnTerm(const CvTerm& term);

// The vendor's instrument-model term for a device text ("Waters Q-TOF" -> Waters instrument model),
// or the general "instrument model" when the vendor is unknown.
CvTerm instrumentModelTerm(const std::string& device);

}  // namespace doctool
