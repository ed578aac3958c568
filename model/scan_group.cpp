/*
 * Deep copy for ScanGroup: the chunk data is copied by value, and the scans are cloned one by one
 * through cloneScan.
 */
#include "model/scan_group.h"

namespace nolda {

ScanGroup::ScanGroup(const ScanGroup& other)
    : id_(other.id_),
      type_(other.type_),
      energy_(other.energy_),
      chunks_(other.chunks_),
      chunkMzs_(other.chunkMzs_),
      chunkCcs_(other.chunkCcs_)
{
    scans_.reserve(other.scans_.size());
    for (const auto& scan : other.scans_)
        scans_.push_back(cloneScan(*scan));
}

ScanGroup& ScanGroup::operator=(const ScanGroup& other)
{
    if (this != &other) {
        // The move assignment then replaces every field at once; the scans this group held before
        // are deleted with the old list.
        ScanGroup copy(other);  // a failing clone leaves this group untouched
        *this = std::move(copy);
    }
    return *this;
}

ScanGroup::~ScanGroup() = default;

void ScanGroup::setChunkMzs(uint32_t chunkIndex, const std::map<double, double>& mzDriftTimes)
{
    chunkMzs_[chunkIndex] = mzDriftTimes;
}

}  // namespace nolda
