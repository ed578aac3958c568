// A scan group: the scans of one function / experiment of an acquisition, with its chunk windows.
//
// The group owns its top-level scans (MS scans and orphan MS/MS scans); MS/MS scans with a parent
// hang below that parent instead. Copying a group clones every scan by its dynamic type.
#pragma once

#include "model/enumerations.h"
#include "model/scan.h"
#include "model/scan_group_chunk.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace nolda {

using ScanList = std::vector<std::unique_ptr<ScanBase>>;
// Per chunk index: m/z -> drift time.
using ChunkMzMap = std::map<uint32_t, std::map<double, double>>;
// Per chunk index: charge z -> (m/z -> collision cross section).
using ChunkCcsMap = std::map<uint32_t, std::map<int32_t, std::map<double, double>>>;

class ScanGroup {
public:
    ScanGroup() = default;
    ScanGroup(int32_t id, int32_t type, double energy) : id_(id), type_(type), energy_(energy) {}
    // Deep copies; a scan of unknown type throws Abort("Unknown scan type").
    ScanGroup(const ScanGroup& other);
    ScanGroup& operator=(const ScanGroup& other);
    ScanGroup(ScanGroup&&) noexcept = default;
    ScanGroup& operator=(ScanGroup&&) noexcept = default;
    ~ScanGroup();

    int32_t id() const { return id_; }
    void setId(int32_t id) { id_ = id; }
    int32_t type() const { return type_; }  // ScanGroupType
    void setType(int32_t type) { type_ = type; }
    double energy() const { return energy_; }
    void setEnergy(double energy) { energy_ = energy; }

    const ScanList& scans() const { return scans_; }
    ScanList& scans() { return scans_; }
    // Appends a top-level scan and takes ownership of it.
    void addScan(ScanBase* scan) { scans_.emplace_back(scan); }
    void addScan(std::unique_ptr<ScanBase> scan) { scans_.push_back(std::move(scan)); }
    // First / last top-level scan, or null when the group has none.
    ScanBase* firstScan() const { return scans_.empty() ? nullptr : scans_.front().get(); }
    ScanBase* lastScan() const { return scans_.empty() ? nullptr : scans_.back().get(); }

    const std::vector<ScanGroupChunk>& chunks() const { return chunks_; }
    std::vector<ScanGroupChunk>& chunks() { return chunks_; }
    void setChunks(const std::vector<ScanGroupChunk>& chunks) { chunks_ = chunks; }
    void addChunk(const ScanGroupChunk& chunk) { chunks_.push_back(chunk); }

    const ChunkMzMap& chunkMzs() const { return chunkMzs_; }
    ChunkMzMap& chunkMzs() { return chunkMzs_; }
    void setChunkMzs(const ChunkMzMap& chunkMzs) { chunkMzs_ = chunkMzs; }
    // Replaces the whole m/z list of one chunk, creating it when absent.
    void setChunkMzs(uint32_t chunkIndex, const std::map<double, double>& mzDriftTimes);

    const ChunkCcsMap& chunkCcs() const { return chunkCcs_; }
    ChunkCcsMap& chunkCcs() { return chunkCcs_; }
    void setChunkCcs(const ChunkCcsMap& chunkCcs) { chunkCcs_ = chunkCcs; }

private:
    int32_t id_ = 0;
    int32_t type_ = ScanGroupType::Unknown;
    double energy_ = 0.0;
    ScanList scans_;
    std::vector<ScanGroupChunk> chunks_;
    ChunkMzMap chunkMzs_;
    ChunkCcsMap chunkCcs_;
};

}  // namespace nolda
