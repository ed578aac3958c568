// The photodiode-array (UV) spectra of a sample result: how they are paged and how the collected JSON
// spectra become the acquisition's UV scan group.
//
// UV spectra are read in two passes. The counting pass fetches one spectrum to learn the total. The
// paging decision then picks the page size and the step between pages: with a UV/MS ratio q and M mass
// spectra, every (total / M / q)-th spectrum is fetched one at a time; without a ratio, or when that
// step is below 5, all spectra are fetched in pages of 5 (and thinned afterwards when a ratio was
// given). The data pass fetches the pages and collects their spectra.
#pragma once

#include <QJsonArray>
#include <QString>

namespace nolda {
class Acquisition;
}

namespace orvo {

struct UvPaging {
    static constexpr int kRetryBudget = 10;

    QString spectrumInfoId;  // the PDA spectrum info; empty when there is none
    bool available = true;   // false once the sample result turned out to have no PDA spectra
    bool countingPass = false;
    bool firstReply = false;  // the next data page is the first after a spectrum-info reply
    int total = -1;           // number of UV spectra, from the first data page; −1 until known
    int pageSize = 1;         // $top
    int step = 0;             // how far $skip moves after each page
    int skip = 0;             // $skip of the next page
    int retryBudget = kRetryBudget;
    bool forcedPaging = false;
    QJsonArray collected;  // the spectra of the data pass, in order

    // Chooses page size and step for the data pass from the UV/MS ratio and the mass-spectrum total.
    void decide(int ratio, int msTotal);
};

// Appends UV scan group 1 with one UV scan per collected spectrum (thinned to every step-th spectrum
// when the pages were forced and a ratio was given): id from 1, time from "retentionTime", one point
// per entry of "valuesX" (wavelength) and "valuesY" (signal) when both have the same, non-zero length.
void buildUvScanGroup(const UvPaging& paging, int ratio, int msTotal, nolda::Acquisition& acquisition);

}  // namespace orvo
