// Waters raw directories of MSe and MRM acquisitions (modes MSE and MRM).
#pragma once

#include "readers/waters/waters_sdk_converter.h"

namespace orvo {

// MSe: one scan group per MassLynx function, with ids 1, 2, … in the order the functions first give a
// scan; typed by the function roles of the command line (-F): the group at 1-based position k is
// Low-Energy MS when k is a low-energy function, else High-Energy MS, else Lock-Mass, else Unknown.
// For the Waters Triple-Quad device the groups keep the type they were built with. Bounding boxes
// restrict the signal kept per group. MRM: one MRM MS group, one chunk per transition.
class WatersSDKMSeRawConverter : public WatersSDKConverter {
public:
    explicit WatersSDKMSeRawConverter(QObject* parent = nullptr);

    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime, const std::vector<int32_t>& lowEnergyFunctions,
                 const std::vector<int32_t>& highEnergyFunctions, const std::vector<int32_t>& lockMassFunctions,
                 int32_t device, const BoundingBoxTable& boundingBoxes);

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;

private:
    std::vector<int32_t> lowEnergyFunctions_;
    std::vector<int32_t> highEnergyFunctions_;
    std::vector<int32_t> lockMassFunctions_;
    int32_t device_ = 0;
};

}  // namespace orvo
