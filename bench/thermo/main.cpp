// Decoding speed and memory of the Thermo raw decoder on a large file made of a real one.
//
//   bench_thermo make SOURCE.RAW COPIES OUT.RAW   writes SOURCE's scans COPIES times into OUT.RAW
//   bench_thermo decode FILE.RAW                  opens FILE and decodes every scan's points
//   bench_thermo bare FILE.RAW                    reads every scan's data packet bytes, nothing more
//
// decode and bare print key=value lines: what was read, wall and CPU seconds of the timed part, and
// (decode) the resident memory after opening and at its peak.
#include "concatenated_raw_file.h"

#include "platform/vemo/finnigan_raw_file.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long long peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;  // the kernel reports kB
}

int decode(const std::string& path)
{
    const double wall = wallSeconds();
    const double cpu = cpuSeconds();
    vemo::FinniganRawFile raw(path);
    const long long afterOpen = peakResidentBytes();
    vemo::FinniganScanPoints points;
    unsigned long long profilePoints = 0, peaks = 0;
    for (uint32_t scan = 1; scan <= raw.scanCount(); ++scan) {
        raw.readPoints(scan, points);
        profilePoints += points.profile.size();
        peaks += points.peaks.size();
    }
    std::printf("scans=%u\nprofile_points=%llu\npeaks=%llu\n", raw.scanCount(), profilePoints, peaks);
    std::printf("seconds=%.4f\ncpu_seconds=%.4f\n", wallSeconds() - wall, cpuSeconds() - cpu);
    std::printf("rss_after_open=%lld\npeak_rss=%lld\n", afterOpen, peakResidentBytes());
    return 0;
}

int bare(const std::string& path)
{
    std::vector<std::pair<uint64_t, uint32_t>> packets;
    {
        const vemo::FinniganRawFile raw(path);
        for (uint32_t scan = 1; scan <= raw.scanCount(); ++scan)
            packets.emplace_back(raw.indexEntry(scan).dataOffset, raw.indexEntry(scan).dataSize);
    }
    const double wall = wallSeconds();
    const double cpu = cpuSeconds();
    std::ifstream file(path, std::ios::binary);
    std::vector<char> buffer;
    unsigned long long bytes = 0, checksum = 0;
    for (const auto& [offset, size] : packets) {
        buffer.resize(size);
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(buffer.data(), size);
        bytes += size;
        checksum += static_cast<unsigned char>(buffer[size / 2]);
    }
    std::printf("bytes=%llu\nchecksum=%llu\n", bytes, checksum);
    std::printf("seconds=%.4f\ncpu_seconds=%.4f\n", wallSeconds() - wall, cpuSeconds() - cpu);
    return file ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "make" && argc == 5) {
            thermobench::writeConcatenatedRawFile(argv[2], std::atoi(argv[3]), argv[4]);
            return 0;
        }
        if (command == "decode" && argc == 3)
            return decode(argv[2]);
        if (command == "bare" && argc == 3)
            return bare(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_thermo: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: bench_thermo make SOURCE.RAW COPIES OUT.RAW | decode FILE.RAW | bare FILE.RAW\n");
    return 2;
}
