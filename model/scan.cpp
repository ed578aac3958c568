/*
 * Resets, copies and deep-clones MS and MS/MS scans. Each clone() builds a fresh scan and copies
 * the shared fields through copyBaseFields, then the fields of its own kind. It then recurses into
 * the children through cloneChildren, which points each child clone at its new parent before
 * handing ownership over. cloneScan picks the clone by dynamic type, so a whole tree of mixed
 * scans can be duplicated from a ScanBase reference.
 */
#include "model/scan.h"

#include "model/exceptions.h"
#include "model/spectrum_map.h"

namespace nolda {

namespace {

// Clones every child of `from` below `to`, each clone pointing back at `to`.
void cloneChildren(const ScanBase& from, ScanBase& to)
{
    to.children().reserve(from.children().size());
    for (const auto& child : from.children()) {
        // Recurses: this child's clone clones its own children first, so the whole subtree is
        // copied depth first.
        std::unique_ptr<MSMSScan> copy = child->clone();
        // MSMSScan::clone leaves parent_ null, so without this the clone would have no parent at
        // all rather than pointing back at the original's parent.
        copy->setParent(&to);
        to.addChild(std::move(copy));
    }
}

}  // namespace

ScanBase::~ScanBase() = default;

void ScanBase::clear()
{
    id_ = 0;
    startTime_ = 0.0;
    massSpecPos_ = 0;
    polarity_ = Polarity::None;
    ionization_ = Ionization::None;
    analyzer_ = Analyzer::None;
    scanType_ = ScanType::None;
    chunkIndex_ = -1;
}

void ScanBase::setSpectrum(const SpectrumMap& map)
{
    spectrum_.assign(map);
}

void ScanBase::copyBaseFields(const ScanBase& other)
{
    id_ = other.id_;
    startTime_ = other.startTime_;
    // Shares the point array with `other` instead of copying it; the first write to either
    // spectrum detaches it.
    spectrum_ = other.spectrum_;
    massSpecPos_ = other.massSpecPos_;
    polarity_ = other.polarity_;
    ionization_ = other.ionization_;
    analyzer_ = other.analyzer_;
    scanType_ = other.scanType_;
    chunkIndex_ = other.chunkIndex_;
    mzRangeLow_ = other.mzRangeLow_;
    mzRangeHigh_ = other.mzRangeHigh_;
}

MSScan::~MSScan() = default;

void MSScan::clear()
{
    ScanBase::clear();
    children_.clear();
    inSourceCE_ = -1.0;
}

void MSScan::addChild(MSMSScan* child)
{
    children_.emplace_back(child);
}

std::unique_ptr<MSScan> MSScan::clone() const
{
    auto copy = std::make_unique<MSScan>();
    copy->copyBaseFields(*this);
    copy->inSourceCE_ = inSourceCE_;
    cloneChildren(*this, *copy);
    return copy;
}

MSMSScan::~MSMSScan() = default;

void MSMSScan::clear()
{
    ScanBase::clear();
    parent_ = nullptr;
    precursorMZ_ = 0.0;
    collisionEnergy_ = 0.0;
    activation_ = Activation::None;
    children_.clear();
}

void MSMSScan::addChild(MSMSScan* child)
{
    children_.emplace_back(child);
}

void MSMSScan::setPrecursor(double mz, double width)
{
    precursorMZ_ = mz;
    if (width > 0) {
        // Example: mz 500 with width 2 gives the window 499 to 501.
        precursorWidthMin_ = mz - width / 2;
        precursorWidthMax_ = mz + width / 2;
    }
}

std::unique_ptr<MSMSScan> MSMSScan::clone() const
{
    auto copy = std::make_unique<MSMSScan>();
    copy->copyBaseFields(*this);
    copy->precursorMZ_ = precursorMZ_;
    copy->collisionEnergy_ = collisionEnergy_;
    copy->activation_ = activation_;
    // Kept as well: a copy that forgot its isolation window would be a surprise to any caller.
    copy->precursorWidthMin_ = precursorWidthMin_;
    copy->precursorWidthMax_ = precursorWidthMax_;
    copy->msmsGroup_ = msmsGroup_;
    cloneChildren(*this, *copy);
    return copy;
}

std::unique_ptr<ScanBase> cloneScan(const ScanBase& scan)
{
    // MSMSScan does not derive from MSScan, so swapping the order of these two checks does not
    // change which clone is chosen.
    if (const auto* ms = dynamic_cast<const MSScan*>(&scan))
        return ms->clone();
    if (const auto* msms = dynamic_cast<const MSMSScan*>(&scan))
        return msms->clone();
    throw Abort("Unknown scan type");
}

}  // namespace nolda
