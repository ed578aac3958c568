// Mass-spectrometry scans: the abstract ScanBase and its two kinds, MSScan and MSMSScan.
//
// Ownership: a scan owns its MS/MS children (deleted with it); `parent` is a plain back pointer.
// A reader attaches child c below parent p with c->setParent(p) and then p->addChild(c).
// Scans are not copyable; cloneScan() makes a deep copy by dynamic type.
#pragma once

#include "model/enumerations.h"
#include "model/spectrum.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nolda {

class MSMSScan;
class SpectrumMap;

using MSMSScanList = std::vector<std::unique_ptr<MSMSScan>>;

class ScanBase {
public:
    ScanBase() = default;
    ScanBase(const ScanBase&) = delete;
    ScanBase& operator=(const ScanBase&) = delete;
    virtual ~ScanBase();

    // Resets the identifying fields (see the overrides for what else); the spectrum and the m/z
    // window stay.
    virtual void clear();
    // The scan that produced this scan's precursor, or null.
    virtual ScanBase* parent() const = 0;
    // The MS/MS scans hanging below this one, owned by it.
    virtual const MSMSScanList& children() const = 0;
    virtual MSMSScanList& children() = 0;
    virtual void setParent(ScanBase* parent) = 0;
    // Appends `child` and takes ownership of it.
    virtual void addChild(MSMSScan* child) = 0;
    void addChild(std::unique_ptr<MSMSScan> child) { addChild(child.release()); }

    int32_t id() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    double startTime() const { return startTime_; }  // minutes
    void setStartTime(double minutes) { startTime_ = minutes; }

    const Spectrum& spectrum() const { return spectrum_; }
    Spectrum& spectrum() { return spectrum_; }
    // Shares the points of `spectrum` (copy-on-write).
    void setSpectrum(const Spectrum& spectrum) { spectrum_ = spectrum; }
    void setSpectrum(Spectrum&& spectrum) { spectrum_ = std::move(spectrum); }
    // Rebuilds the spectrum from the map: its name, then one point per entry by ascending m/z.
    void setSpectrum(const SpectrumMap& map);

    int32_t massSpecPos() const { return massSpecPos_; }
    void setMassSpecPos(int32_t stage) { massSpecPos_ = stage; }
    int32_t polarity() const { return polarity_; }
    void setPolarity(int32_t polarity) { polarity_ = polarity; }
    int32_t ionization() const { return ionization_; }
    void setIonization(int32_t ionization) { ionization_ = ionization; }
    int32_t analyzer() const { return analyzer_; }
    void setAnalyzer(int32_t analyzer) { analyzer_ = analyzer; }
    int32_t scanType() const { return scanType_; }
    void setScanType(int32_t scanType) { scanType_ = scanType; }
    int32_t chunkIndex() const { return chunkIndex_; }  // -1: not chunked
    void setChunkIndex(int32_t chunkIndex) { chunkIndex_ = chunkIndex; }
    double mzRangeLow() const { return mzRangeLow_; }
    void setMzRangeLow(double mz) { mzRangeLow_ = mz; }
    double mzRangeHigh() const { return mzRangeHigh_; }
    void setMzRangeHigh(double mz) { mzRangeHigh_ = mz; }

protected:
    // Copies every ScanBase field (not the children) from `other`.
    void copyBaseFields(const ScanBase& other);

private:
    int32_t id_ = 0;
    double startTime_ = 0.0;
    Spectrum spectrum_;
    int32_t massSpecPos_ = 0;
    int32_t polarity_ = Polarity::None;
    int32_t ionization_ = Ionization::None;
    int32_t analyzer_ = Analyzer::None;
    int32_t scanType_ = ScanType::None;
    int32_t chunkIndex_ = -1;
    double mzRangeLow_ = -1.0;
    double mzRangeHigh_ = -1.0;
};

class MSScan : public ScanBase {
public:
    MSScan() = default;
    ~MSScan() override;

    // Also deletes all children and resets inSourceCE to -1.
    void clear() override;
    // An MS scan never has a parent; setParent does nothing.
    ScanBase* parent() const override { return nullptr; }
    const MSMSScanList& children() const override { return children_; }
    MSMSScanList& children() override { return children_; }
    void setParent(ScanBase*) override {}
    void addChild(MSMSScan* child) override;
    using ScanBase::addChild;

    double inSourceCE() const { return inSourceCE_; }
    void setInSourceCE(double energy) { inSourceCE_ = energy; }

    // Deep copy: every field, children cloned recursively with their parent set to the clone.
    std::unique_ptr<MSScan> clone() const;

private:
    MSMSScanList children_;
    double inSourceCE_ = -1.0;
};

class MSMSScan : public ScanBase {
public:
    MSMSScan() = default;
    ~MSMSScan() override;

    // Also detaches from the parent, zeroes precursor, collision energy and activation, and deletes
    // all children.
    void clear() override;
    ScanBase* parent() const override { return parent_; }
    const MSMSScanList& children() const override { return children_; }
    MSMSScanList& children() override { return children_; }
    void setParent(ScanBase* parent) override { parent_ = parent; }
    void addChild(MSMSScan* child) override;
    using ScanBase::addChild;

    double precursorMZ() const { return precursorMZ_; }
    void setPrecursorMZ(double mz) { precursorMZ_ = mz; }
    // Sets the precursor m/z; a positive isolation width also sets the window mz -/+ width/2,
    // otherwise the window keeps its values.
    void setPrecursor(double mz, double width);
    double collisionEnergy() const { return collisionEnergy_; }
    void setCollisionEnergy(double energy) { collisionEnergy_ = energy; }
    int32_t activation() const { return activation_; }
    void setActivation(int32_t activation) { activation_ = activation; }
    double precursorWidthMin() const { return precursorWidthMin_; }
    void setPrecursorWidthMin(double mz) { precursorWidthMin_ = mz; }
    double precursorWidthMax() const { return precursorWidthMax_; }
    void setPrecursorWidthMax(double mz) { precursorWidthMax_ = mz; }
    int32_t msmsGroup() const { return msmsGroup_; }  // -1: none
    void setMsmsGroup(int32_t group) { msmsGroup_ = group; }

    // Deep copy like MSScan::clone; the clone itself has no parent until it is attached again.
    std::unique_ptr<MSMSScan> clone() const;

private:
    ScanBase* parent_ = nullptr;
    MSMSScanList children_;
    double precursorMZ_ = 0.0;
    double collisionEnergy_ = 0.0;
    int32_t activation_ = Activation::None;
    double precursorWidthMin_ = 0.0;
    double precursorWidthMax_ = 0.0;
    int32_t msmsGroup_ = -1;
};

// Deep copy of an MSScan or MSMSScan by its dynamic type; any other scan type throws
// Abort("Unknown scan type").
std::unique_ptr<ScanBase> cloneScan(const ScanBase& scan);

}  // namespace nolda
