// Operations of the acquisition model that can hide faults: defaults, ownership and parent links,
// cloning by dynamic type, copy-on-write spectra and the map builder.
#include "model/acquisition.h"
#include "model/exceptions.h"
#include "model/spectrum_map.h"
#include "model_test_support.h"

#include <gtest/gtest.h>
#include <functional>

using namespace nolda;
using modeltest::abortText;
using modeltest::ForeignScan;

namespace {

// An MS/MS scan that counts its destructions, to see which scans the owners delete.
struct CountedMSMSScan : MSMSScan {
    // The counter is held by pointer, so it must outlive the scan; the destructor adds one for
    // each deletion.
    explicit CountedMSMSScan(int* deaths) : deaths_(deaths) {}
    ~CountedMSMSScan() override { ++*deaths_; }
    int* deaths_;
};

// Sets both halves of the link, since the tests check parent() and children() separately.
void attach(ScanBase& parent, MSMSScan* child)
{
    child->setParent(&parent);
    parent.addChild(child);
}

// Collects the m/z of each point in stored order, so an ordering can be compared as one vector.
std::vector<double> mzsOf(const Spectrum& spectrum)
{
    std::vector<double> mzs;
    for (const SpectrumPoint& point : spectrum.points())
        mzs.push_back(point.mz);
    return mzs;
}

// Zero is the default for every id, code and number, except the -1 sentinels for chunkIndex, the
// m/z range, inSourceCE and msmsGroup.
TEST(Model, FreshRecordsHaveTheirDefaults)
{
    const Acquisition acquisition;
    EXPECT_TRUE(acquisition.name().isEmpty());
    EXPECT_EQ(acquisition.solution(), 0);
    EXPECT_EQ(acquisition.device(), 0);
    EXPECT_EQ(acquisition.mode(), 0);
    EXPECT_EQ(acquisition.incubationTime(), 0.0);
    EXPECT_TRUE(acquisition.scanGroups().empty());
    EXPECT_TRUE(acquisition.uvScanGroups().empty());
    EXPECT_TRUE(acquisition.radio().name().isEmpty());
    EXPECT_TRUE(acquisition.radio().traces().empty());
    EXPECT_TRUE(acquisition.fluo().traces().empty());
    EXPECT_TRUE(acquisition.mrmTransitions().empty());
    EXPECT_EQ(acquisition.lastScanGroup(), nullptr);
    EXPECT_EQ(acquisition.lastUVScanGroup(), nullptr);

    const ScanGroup group;
    EXPECT_EQ(group.id(), 0);
    EXPECT_EQ(group.type(), ScanGroupType::Unknown);
    EXPECT_EQ(group.energy(), 0.0);
    EXPECT_EQ(group.firstScan(), nullptr);
    EXPECT_EQ(group.lastScan(), nullptr);
    EXPECT_TRUE(group.chunks().empty());
    EXPECT_TRUE(group.chunkMzs().empty());
    EXPECT_TRUE(group.chunkCcs().empty());

    const ScanGroupChunk chunk;
    EXPECT_EQ(chunk.id(), 0);
    EXPECT_EQ(chunk.type(), ChunkType::Unknown);
    EXPECT_EQ(chunk.min(), 0.0);
    EXPECT_EQ(chunk.max(), 0.0);
    const ScanGroupChunk full(3, ChunkType::MZ, 100.5, 200.25);
    EXPECT_EQ(full.id(), 3);
    EXPECT_EQ(full.type(), ChunkType::MZ);
    EXPECT_EQ(full.min(), 100.5);
    EXPECT_EQ(full.max(), 200.25);

    const MSScan ms;
    const MSMSScan msms;
    // Both scan kinds are read through ScanBase, so the shared defaults are checked once for each
    // kind.
    for (const ScanBase* scan : {static_cast<const ScanBase*>(&ms), static_cast<const ScanBase*>(&msms)}) {
        EXPECT_EQ(scan->id(), 0);
        EXPECT_EQ(scan->startTime(), 0.0);
        EXPECT_TRUE(scan->spectrum().isEmpty());
        EXPECT_TRUE(scan->spectrum().name().isEmpty());
        EXPECT_EQ(scan->massSpecPos(), 0);
        EXPECT_EQ(scan->polarity(), 0);
        EXPECT_EQ(scan->ionization(), 0);
        EXPECT_EQ(scan->analyzer(), 0);
        EXPECT_EQ(scan->scanType(), 0);
        EXPECT_EQ(scan->chunkIndex(), -1);
        EXPECT_EQ(scan->mzRangeLow(), -1.0);
        EXPECT_EQ(scan->mzRangeHigh(), -1.0);
        EXPECT_EQ(scan->parent(), nullptr);
        EXPECT_TRUE(scan->children().empty());
    }
    EXPECT_EQ(ms.inSourceCE(), -1.0);
    EXPECT_EQ(msms.precursorMZ(), 0.0);
    EXPECT_EQ(msms.collisionEnergy(), 0.0);
    EXPECT_EQ(msms.activation(), 0);
    EXPECT_EQ(msms.precursorWidthMin(), 0.0);
    EXPECT_EQ(msms.precursorWidthMax(), 0.0);
    EXPECT_EQ(msms.msmsGroup(), -1);

    const SpectrumPoint point;
    EXPECT_EQ(point.mz, 0.0);
    EXPECT_EQ(point.signal, 0.0f);
    EXPECT_FALSE(point.saturated);

    const UVScanGroup uvGroup;
    EXPECT_EQ(uvGroup.id(), 0u);
    EXPECT_EQ(uvGroup.lastScan(), nullptr);
    const UVScan uvScan;
    EXPECT_EQ(uvScan.id(), 0u);
    EXPECT_EQ(uvScan.time(), 0.0);
    EXPECT_TRUE(uvScan.points().empty());
}

// setPrecursor always stores the m/z and, only for a positive width, sets the window to mz ±
// width/2: 500 and 2 give 499 to 501.
TEST(Model, PrecursorWidthSetsTheWindowOnlyWhenPositive)
{
    MSMSScan scan;
    scan.setPrecursor(500.0, 0.0);
    EXPECT_EQ(scan.precursorMZ(), 500.0);
    EXPECT_EQ(scan.precursorWidthMin(), 0.0);
    EXPECT_EQ(scan.precursorWidthMax(), 0.0);

    scan.setPrecursor(500.0, 2.0);
    EXPECT_EQ(scan.precursorWidthMin(), 499.0);
    EXPECT_EQ(scan.precursorWidthMax(), 501.0);

    // A negative width changes only the m/z; the window stays at 499 to 501 from the previous
    // call.
    scan.setPrecursor(600.0, -1.0);
    EXPECT_EQ(scan.precursorMZ(), 600.0);
    EXPECT_EQ(scan.precursorWidthMin(), 499.0);
    EXPECT_EQ(scan.precursorWidthMax(), 501.0);
}

// add sums signals and keeps the saturated flag once any contribution set it, while set overwrites
// both; the three adds at 100.0 give 10 + 5 + 1 = 16, saturated.
TEST(Model, SpectrumMapSetOverwritesAndAddAccumulates)
{
    SpectrumMap map("m");
    map.add(100.0, 10.0f, false);
    map.add(100.0, 5.0f, true);
    map.add(100.0, 1.0f, false);  // a later unsaturated contribution does not clear the flag
    map.add(100.0000001, 2.0f);   // keys are exact: no tolerance
    map.set(300.0, 7.0f, true);
    map.set(300.0, 3.0f, false);  // set replaces signal and flag
    // The three keys are 100.0, 100.0000001 and 300.0, and they are iterated in ascending order.
    ASSERT_EQ(map.size(), 3u);
    auto it = map.begin();
    EXPECT_EQ(it->first, 100.0);
    EXPECT_EQ(it->second.signal, 16.0f);
    EXPECT_TRUE(it->second.saturated);
    ++it;
    EXPECT_EQ(it->first, 100.0000001);
    EXPECT_EQ(it->second.signal, 2.0f);
    EXPECT_FALSE(it->second.saturated);
    ++it;
    EXPECT_EQ(it->second.signal, 3.0f);
    EXPECT_FALSE(it->second.saturated);

    // clear empties the name as well as the points.
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(map.name().isEmpty());
}

TEST(Model, SpectrumFromMapIsSortedAndReplacesNameAndPoints)
{
    SpectrumMap map("centroided");
    map.set(300.1, 3.0f);
    map.set(100.5, 1.0f, true);
    map.set(200.0, 2.0f);

    MSScan scan;
    scan.spectrum().setName("profile");
    scan.spectrum().append(999.0, 9.0f);
    // Assigning a map replaces both the name and the old point at 999.0; the points come out
    // ascending by m/z and keep their flags.
    scan.setSpectrum(map);
    EXPECT_EQ(scan.spectrum().name(), "centroided");
    EXPECT_EQ(mzsOf(scan.spectrum()), (std::vector<double>{100.5, 200.0, 300.1}));
    ASSERT_EQ(scan.spectrum().size(), 3u);
    EXPECT_TRUE(scan.spectrum()[0].saturated);
    EXPECT_EQ(scan.spectrum()[2].signal, 3.0f);
    EXPECT_FALSE(scan.spectrum()[2].saturated);
}

TEST(Model, SpectrumAppendKeepsOrderAndDuplicates)
{
    Spectrum spectrum("s");
    EXPECT_EQ(spectrum.totalSignal(), 0.0);
    spectrum.append(200.0, 1.5f);
    spectrum.append(100.0, 2.5f, true);
    // A repeated m/z is appended as a separate point, not merged with the first one.
    spectrum.append(200.0, 1.0f);
    EXPECT_EQ(mzsOf(spectrum), (std::vector<double>{200.0, 100.0, 200.0}));
    EXPECT_TRUE(spectrum[1].saturated);
    // totalSignal sums every point: 1.5 + 2.5 + 1.0 = 5.0.
    EXPECT_EQ(spectrum.totalSignal(), 5.0);
    // data() points at the same buffer that points() exposes.
    EXPECT_EQ(spectrum.data(), spectrum.points().data());

    spectrum.clear();
    EXPECT_TRUE(spectrum.isEmpty());
    EXPECT_TRUE(spectrum.name().isEmpty());
    EXPECT_EQ(spectrum.totalSignal(), 0.0);
}

// Copies share one point buffer until one of them writes, and the write must detach the writer.
TEST(Model, SpectrumCopiesShareUntilOneWrites)
{
    Spectrum original("orig");
    original.append(100.0, 1.0f);
    original.append(200.0, 2.0f);

    // Every way of writing into a copy leaves the other copy alone.
    const std::vector<std::function<void(Spectrum&)>> writes = {
        [](Spectrum& s) { s.append(300.0, 3.0f); },
        [](Spectrum& s) { s.mutablePoints()[0].signal = 42.0f; },
        [](Spectrum& s) { s.setPoints({}); },
        [](Spectrum& s) { s.clear(); },
        [](Spectrum& s) { s.assign(SpectrumMap()); },
        [](Spectrum& s) {
            s.reserve(1000);
            s.mutablePoints().pop_back();
        },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        Spectrum copy = original;
        // A fresh copy shares the buffer, which gives meaning to the check below that it no longer
        // does.
        EXPECT_TRUE(copy.sharesPointsWith(original));
        writes[i](copy);
        // After any of the writes the copy has its own buffer, and the original's two points and
        // its name are unchanged.
        EXPECT_FALSE(copy.sharesPointsWith(original));
        ASSERT_EQ(original.size(), 2u);
        EXPECT_EQ(original[0].signal, 1.0f);
        EXPECT_EQ(original[1].mz, 200.0);
        EXPECT_EQ(original.name(), "orig");
    }

    // Writing into the original does not show through an earlier copy either, and a scan that was
    // handed the spectrum keeps what it was handed.
    Spectrum copy = original;
    MSScan scan;
    // Handing a Spectrum to a scan shares the buffer as well, so the writes below must detach the
    // original instead.
    scan.setSpectrum(original);
    EXPECT_TRUE(scan.spectrum().sharesPointsWith(original));
    original.mutablePoints()[1].mz = 250.0;
    original.append(400.0, 4.0f);
    // Both the earlier copy and the scan still hold 100 and 200, not 250 and the appended 400.
    EXPECT_EQ(mzsOf(copy), (std::vector<double>{100.0, 200.0}));
    EXPECT_EQ(mzsOf(scan.spectrum()), (std::vector<double>{100.0, 200.0}));

    // A moved-from spectrum is empty and still usable.
    Spectrum moved = std::move(copy);
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_TRUE(copy.isEmpty());  // NOLINT(bugprone-use-after-move): documented state
    // The moved-from spectrum takes appends like a fresh one.
    copy.append(1.0, 1.0f);
    EXPECT_EQ(copy.size(), 1u);
}

// A group holding an MS scan with a child and a grandchild, and an orphan MS/MS scan.
ScanGroup familyGroup()
{
    // The group carries chunks, per-chunk m/z and CCS maps and a scan tree, so a copy has
    // something to lose at every level.
    ScanGroup group(5, ScanGroupType::DDS, 12.5);
    group.addChunk(ScanGroupChunk(1, ChunkType::IM, 0.0, 10.0));
    group.setChunkMzs(1, {{100.0, 2.5}});
    // Indexing the nested maps creates the entries for chunk 1 and key 2 along the way, so no
    // setter is needed.
    group.chunkCcs()[1][2][100.0] = 180.0;

    auto* ms = new MSScan;
    ms->setId(1);
    ms->setStartTime(0.5);
    ms->setMassSpecPos(1);
    ms->setPolarity(Polarity::Positive);
    ms->setIonization(Ionization::ESI);
    ms->setAnalyzer(Analyzer::TOF);
    ms->setScanType(ScanType::Full);
    ms->setChunkIndex(1);
    ms->setMzRangeLow(50.0);
    ms->setMzRangeHigh(2000.0);
    ms->setInSourceCE(4.0);
    ms->spectrum().append(150.0, 10.0f, true);
    group.addScan(ms);

    auto* child = new MSMSScan;
    child->setId(2);
    child->setMassSpecPos(2);
    // A width of 2.0 makes the window 149 to 151, which the copy test checks.
    child->setPrecursor(150.0, 2.0);
    child->setCollisionEnergy(25.0);
    child->setActivation(Activation::HCD);
    child->setMsmsGroup(7);
    attach(*ms, child);

    auto* grandchild = new MSMSScan;
    grandchild->setId(3);
    grandchild->setMassSpecPos(3);
    grandchild->setPrecursorMZ(75.0);
    attach(*child, grandchild);

    auto* orphan = new MSMSScan;
    orphan->setId(4);
    orphan->setPrecursorMZ(300.0);
    // This addScan overload takes a unique_ptr; the raw-pointer overload is used for the MS scan
    // above.
    group.addScan(std::unique_ptr<ScanBase>(orphan));
    return group;
}

TEST(Model, CopyingAGroupClonesScansByTypeWithFreshParentLinks)
{
    const ScanGroup original = familyGroup();
    // The copy must clone each scan by its dynamic type and rebuild the parent links so they point
    // into the copy.
    ScanGroup copy = original;

    EXPECT_EQ(copy.id(), 5);
    EXPECT_EQ(copy.type(), ScanGroupType::DDS);
    EXPECT_EQ(copy.energy(), 12.5);
    ASSERT_EQ(copy.chunks().size(), 1u);
    EXPECT_EQ(copy.chunks()[0].type(), ChunkType::IM);
    EXPECT_EQ(copy.chunkMzs(), original.chunkMzs());
    EXPECT_EQ(copy.chunkCcs(), original.chunkCcs());

    // Only the two top-level scans are in the group's list; the child and grandchild live under
    // the MS scan.
    ASSERT_EQ(copy.scans().size(), 2u);
    auto* ms = dynamic_cast<MSScan*>(copy.scans()[0].get());
    auto* orphan = dynamic_cast<MSMSScan*>(copy.scans()[1].get());
    ASSERT_NE(ms, nullptr);
    ASSERT_NE(orphan, nullptr);
    // A different address shows the scan was cloned rather than shared.
    EXPECT_NE(ms, original.scans()[0].get());
    EXPECT_EQ(orphan->parent(), nullptr);
    EXPECT_EQ(orphan->precursorMZ(), 300.0);

    EXPECT_EQ(ms->id(), 1);
    EXPECT_EQ(ms->startTime(), 0.5);
    EXPECT_EQ(ms->massSpecPos(), 1);
    EXPECT_EQ(ms->polarity(), Polarity::Positive);
    EXPECT_EQ(ms->ionization(), Ionization::ESI);
    EXPECT_EQ(ms->analyzer(), Analyzer::TOF);
    EXPECT_EQ(ms->scanType(), ScanType::Full);
    EXPECT_EQ(ms->chunkIndex(), 1);
    EXPECT_EQ(ms->mzRangeLow(), 50.0);
    EXPECT_EQ(ms->mzRangeHigh(), 2000.0);
    EXPECT_EQ(ms->inSourceCE(), 4.0);
    ASSERT_EQ(ms->spectrum().size(), 1u);
    EXPECT_TRUE(ms->spectrum()[0].saturated);

    ASSERT_EQ(ms->children().size(), 1u);
    MSMSScan* child = ms->children()[0].get();
    EXPECT_EQ(child->parent(), ms);  // the clone, not the original
    EXPECT_EQ(child->id(), 2);
    EXPECT_EQ(child->precursorMZ(), 150.0);
    EXPECT_EQ(child->collisionEnergy(), 25.0);
    EXPECT_EQ(child->activation(), Activation::HCD);
    EXPECT_EQ(child->precursorWidthMin(), 149.0);
    EXPECT_EQ(child->precursorWidthMax(), 151.0);
    EXPECT_EQ(child->msmsGroup(), 7);
    ASSERT_EQ(child->children().size(), 1u);
    EXPECT_EQ(child->children()[0]->parent(), child);
    EXPECT_EQ(child->children()[0]->id(), 3);

    // The copy is independent: writing into it leaves the original as it was.
    ms->setId(100);
    ms->spectrum().mutablePoints()[0].signal = 99.0f;
    // Clearing the copy's grandchild list leaves the original's grandchild in place, as the size
    // check below shows.
    child->children().clear();
    const auto* originalMs = dynamic_cast<const MSScan*>(original.scans()[0].get());
    ASSERT_NE(originalMs, nullptr);
    EXPECT_EQ(originalMs->id(), 1);
    EXPECT_EQ(originalMs->spectrum()[0].signal, 10.0f);
    ASSERT_EQ(originalMs->children().size(), 1u);
    EXPECT_EQ(originalMs->children()[0]->children().size(), 1u);
    EXPECT_EQ(originalMs->children()[0]->parent(), originalMs);

    // A clone of an attached MS/MS scan starts without a parent.
    EXPECT_EQ(originalMs->children()[0]->clone()->parent(), nullptr);

    // Assignment copies deeply as well.
    ScanGroup assigned;
    // Assignment into an empty group must also rebuild the parent links into the assigned group.
    assigned = original;
    ASSERT_EQ(assigned.scans().size(), 2u);
    ASSERT_EQ(assigned.scans()[0]->children().size(), 1u);
    EXPECT_EQ(assigned.scans()[0]->children()[0]->parent(), assigned.scans()[0].get());
}

TEST(Model, CopyingAnAcquisitionCopiesItsGroupsDeeply)
{
    Acquisition acquisition;
    acquisition.appendScanGroup(familyGroup());
    // The acquisition copy clones its groups, so the nested links point into the copy.
    Acquisition copy = acquisition;
    copy.lastScanGroup()->scans()[0]->setId(77);
    EXPECT_EQ(acquisition.lastScanGroup()->scans()[0]->id(), 1);
    // Comparing the copied child's parent with the original MS scan shows the link was not carried
    // over.
    EXPECT_NE(copy.lastScanGroup()->scans()[0]->children()[0]->parent(), acquisition.lastScanGroup()->scans()[0].get());
}

// Cloning aborts at a scan that is neither MS nor MS/MS.
TEST(Model, UnknownScanTypeAbortsCloningAndLeavesTargetUntouched)
{
    ScanGroup group;
    group.addScan(new MSScan);
    group.addScan(new ForeignScan);
    // The abort comes from the copy constructor itself.
    EXPECT_EQ(abortText([&] { ScanGroup copy(group); }), "ABORT(Unknown scan type)");
    EXPECT_EQ(abortText([&] { cloneScan(*group.scans()[1]); }), "ABORT(Unknown scan type)");

    Acquisition acquisition;
    // Appending clones the group's scans and aborts the same way; the empty list afterwards shows
    // the failed append stored nothing.
    EXPECT_EQ(abortText([&] { acquisition.appendScanGroup(group); }), "ABORT(Unknown scan type)");
    EXPECT_TRUE(acquisition.scanGroups().empty());

    ScanGroup target = familyGroup();
    // After the aborted assignment the target keeps its id 5 and its two scans, so the clone is
    // built before anything in the target is replaced.
    EXPECT_EQ(abortText([&] { target = group; }), "ABORT(Unknown scan type)");
    EXPECT_EQ(target.id(), 5);
    EXPECT_EQ(target.scans().size(), 2u);
}

// Only CountedMSMSScan objects count: the child, the grandchild and the orphan, 3 in all; the
// plain MSScan is not counted.
TEST(Model, OwnersDeleteTheirScans)
{
    int deaths = 0;
    {
        ScanGroup group;
        auto* ms = new MSScan;
        group.addScan(ms);
        auto* child = new CountedMSMSScan(&deaths);
        attach(*ms, child);
        attach(*child, new CountedMSMSScan(&deaths));
        group.addScan(new CountedMSMSScan(&deaths));
        EXPECT_EQ(deaths, 0);
    }
    // Destroying the group deletes nested children as well as its direct scans.
    EXPECT_EQ(deaths, 3);

    deaths = 0;
    {
        Acquisition acquisition;
        ScanGroup& group = acquisition.appendScanGroup(ScanGroup());
        group.addScan(new CountedMSMSScan(&deaths));
    }
    // An acquisition deletes the scans of the groups it holds.
    EXPECT_EQ(deaths, 1);
}

TEST(Model, ClearResetsFieldsDeletesChildrenAndKeepsSpectrumAndWindow)
{
    int deaths = 0;
    MSScan ms;
    ms.setId(9);
    ms.setStartTime(1.5);
    ms.setMassSpecPos(1);
    ms.setPolarity(Polarity::Negative);
    ms.setIonization(Ionization::APCI);
    ms.setAnalyzer(Analyzer::FT);
    ms.setScanType(ScanType::SIM);
    ms.setChunkIndex(2);
    ms.setMzRangeLow(10.0);
    ms.setMzRangeHigh(20.0);
    ms.setInSourceCE(3.0);
    ms.spectrum().append(1.0, 2.0f);
    auto* child = new CountedMSMSScan(&deaths);
    attach(ms, child);
    attach(*child, new CountedMSMSScan(&deaths));

    // clear deletes both counted descendants, resets the scalar fields to their defaults and keeps
    // the spectrum and the m/z window of 10 to 20.
    ms.clear();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(ms.children().empty());
    EXPECT_EQ(ms.id(), 0);
    EXPECT_EQ(ms.startTime(), 0.0);
    EXPECT_EQ(ms.massSpecPos(), 0);
    EXPECT_EQ(ms.polarity(), 0);
    EXPECT_EQ(ms.ionization(), 0);
    EXPECT_EQ(ms.analyzer(), 0);
    EXPECT_EQ(ms.scanType(), 0);
    EXPECT_EQ(ms.chunkIndex(), -1);
    EXPECT_EQ(ms.inSourceCE(), -1.0);
    EXPECT_EQ(ms.mzRangeLow(), 10.0);
    EXPECT_EQ(ms.mzRangeHigh(), 20.0);
    EXPECT_EQ(ms.spectrum().size(), 1u);

    MSScan parent;
    MSMSScan msms;
    msms.setParent(&parent);
    msms.setPrecursor(400.0, 1.0);
    msms.setCollisionEnergy(30.0);
    msms.setActivation(Activation::CID);
    msms.setChunkIndex(4);
    // addChild also accepts a unique_ptr; this counted child becomes the third death once clear
    // runs.
    msms.addChild(std::make_unique<CountedMSMSScan>(&deaths));
    // On an MS/MS scan, clear also drops the parent link and the precursor data.
    msms.clear();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(msms.parent(), nullptr);
    EXPECT_TRUE(msms.children().empty());
    EXPECT_EQ(msms.precursorMZ(), 0.0);
    EXPECT_EQ(msms.collisionEnergy(), 0.0);
    EXPECT_EQ(msms.activation(), 0);
    EXPECT_EQ(msms.chunkIndex(), -1);

    // An MS scan never takes a parent.
    ms.setParent(&parent);
    EXPECT_EQ(ms.parent(), nullptr);
}

TEST(Model, ListsGiveTheirLastElementAndKeepReferencesValid)
{
    Acquisition acquisition;
    // The reference is taken before 49 more appends.
    ScanGroup& first = acquisition.appendScanGroup(ScanGroup(1, ScanGroupType::LockMass, 0.0));
    for (int id = 2; id <= 50; ++id)
        acquisition.appendScanGroup(ScanGroup(id, ScanGroupType::Unknown, 0.0));
    // The reference still reaches group 1 and is the front element, so appending must not move
    // stored groups.
    EXPECT_EQ(first.id(), 1);
    EXPECT_EQ(&first, &acquisition.scanGroups().front());
    ASSERT_NE(acquisition.lastScanGroup(), nullptr);
    // lastScanGroup points at the most recent append, group 50.
    EXPECT_EQ(acquisition.lastScanGroup()->id(), 50);

    ScanGroup* group = acquisition.lastScanGroup();
    auto* a = new MSScan;
    auto* b = new MSScan;
    group->addScan(a);
    group->addScan(b);
    EXPECT_EQ(group->firstScan(), a);
    EXPECT_EQ(group->lastScan(), b);

    UVScanGroup& uv = acquisition.appendUVScanGroup(UVScanGroup(3));
    acquisition.appendUVScanGroup(UVScanGroup(4));
    EXPECT_EQ(uv.id(), 3u);
    EXPECT_EQ(acquisition.lastUVScanGroup()->id(), 4u);
    UVScanGroup* lastUv = acquisition.lastUVScanGroup();
    // addScan takes a UVScan object; the stored scan is then reached through lastScan and filled
    // in place.
    lastUv->addScan(UVScan(1, 0.5));
    lastUv->addScan(UVScan(2, 0.75));
    ASSERT_NE(lastUv->lastScan(), nullptr);
    EXPECT_EQ(lastUv->lastScan()->id(), 2u);
    // Points keep insertion order, so 280 stays before 254.
    lastUv->lastScan()->addPoint(280.0f, 1.0f);
    lastUv->lastScan()->addPoint(254.0f, 2.0f);
    ASSERT_EQ(lastUv->scans()[1].points().size(), 2u);
    EXPECT_EQ(lastUv->scans()[1].points()[0].wavelength, 280.0f);
    EXPECT_EQ(lastUv->scans()[1].points()[1].signal, 2.0f);
}

// Setting a chunk's m/z map again replaces it whole: chunk 2 keeps only 300, and chunk 1 is
// unaffected.
TEST(Model, ChunkMzsReplaceTheWholeChunk)
{
    ScanGroup group;
    group.setChunkMzs(2, {{100.0, 1.0}, {200.0, 2.0}});
    group.setChunkMzs(1, {{50.0, 0.5}});
    group.setChunkMzs(2, {{300.0, 3.0}});
    ASSERT_EQ(group.chunkMzs().size(), 2u);
    EXPECT_EQ(group.chunkMzs().at(2), (std::map<double, double>{{300.0, 3.0}}));
    EXPECT_EQ(group.chunkMzs().at(1), (std::map<double, double>{{50.0, 0.5}}));
}

// Trace points are ordered by time with one value per time, so the later 25 replaces 20 at time
// 2.0.
TEST(Model, TracesOverwriteEqualTimesAndTransitionsKeepProductOrder)
{
    Trace trace("channel 1");
    trace.addPoint(2.0, 20.0f);
    trace.addPoint(1.0, 10.0f);
    trace.addPoint(2.0, 25.0f);
    EXPECT_EQ(trace.points(), (Trace::Points{{1.0, 10.0f}, {2.0, 25.0f}}));

    TraceAcquisition radio("radio");
    radio.appendTrace(trace);
    // appendTrace stores a copy, so this new point is not seen through radio.
    trace.addPoint(3.0, 1.0f);  // the acquisition holds its own copy
    ASSERT_EQ(radio.traces().size(), 1u);
    EXPECT_EQ(radio.traces().front().points().size(), 2u);
    EXPECT_EQ(radio.traces().front().name(), "channel 1");

    Acquisition acquisition;
    acquisition.addMrmTransition(500.0, 300.0);
    acquisition.addMrmTransition(400.0, 200.0);
    acquisition.addMrmTransition(500.0, 100.0);
    // Transitions group products by precursor, with precursors ascending and products in the order
    // they were added: 500 keeps 300 before 100.
    EXPECT_EQ(acquisition.mrmTransitions(), (MrmTransitions{{400.0, {200.0}}, {500.0, {300.0, 100.0}}}));
}

}  // namespace
