/*
 * Maps the model's integer codes to their text forms and back, using one table per classification
 * in which the index is the code. tableText and tableValue do the lookups and throw Abort with the
 * caller's message. Scan group and chunk types use separate QString tables that fall back to a
 * shared empty text instead of throwing, which lets them return references.
 */
#include "model/enumerations.h"

#include "model/exceptions.h"

#include <array>

namespace nolda {
namespace {

// N is deduced from the table, so the bounds check always follows the table's length.
template <size_t N>
QString tableText(const std::array<const char*, N>& table, int32_t value, const char* error)
{
    // Range-checked as an unsigned number, so negative values fail like values above the table.
    if (static_cast<uint32_t>(value) >= N)
        throw Abort(error);
    // fromLatin1 is enough because every table entry is plain ASCII.
    return QString::fromLatin1(table[static_cast<size_t>(value)]);
}

template <size_t N>
int32_t tableValue(const std::array<const char*, N>& table, const QString& text, int32_t first, const char* error)
{
    // first lets a lookup skip leading entries. The three callers here pass 0, so "" matches index
    // 0 and gives the None value.
    for (size_t i = static_cast<size_t>(first); i < N; ++i)
        if (text == QLatin1String(table[i]))
            return static_cast<int32_t>(i);
    throw Abort(error);
}

// Each table's order must match the enum values in enumerations.h; for example, Mode::MSE is 3 and
// modes[3] is "MSE". Inserting an entry shifts every later code.
const std::array<const char*, 4> solutions{"", "BLANK", "PARENT", "SAMPLE"};
const std::array<const char*, 11> devices{"",
                                          "Waters Q-TOF",
                                          "Thermo Ion-Trap",
                                          "Thermo Orbitrap",
                                          "Agilent Q-TOF",
                                          "ABSciex Triple-TOF",
                                          "Bruker Q-TOF",
                                          "Agilent Triple-Quad",
                                          "Shimadzu",
                                          "Waters Triple-Quad",
                                          "Mobilion"};
const std::array<const char*, 7> modes{"", "MSMS", "DDS", "MSE", "MRM", "MANUAL", "LIST_SAMPLE"};
const std::array<const char*, 4> polarities{"", "+", "-", "+-"};
// Sixteen entries, indices 0 to 15, matching Ionization::Mixed = 15.
const std::array<const char*, 16> ionizations{"",    "EI", "CI",      "FAB",  "ESI", "APCI", "NSI", "TSP",
                                              "FD",  "MALDI", "GD",   "MS_CHIP", "APPI", "ICP", "JETSTREAM",
                                              "MIXED"};
const std::array<const char*, 9> activations{"", "CID", "MPD", "ECD", "PQD", "ETD", "HCD", "SA", "PTR"};
const std::array<const char*, 9> scanTypes{"", "FULL", "SIM", "SRM", "CRM", "Z", "Q1MS", "Q3MS", "PI"};
const std::array<const char*, 7> analyzers{"", "IT", "TQ", "SQ", "TOF", "FT", "SECTOR"};

// Shared, process-wide constant texts.
const std::array<QString, 12>& scanGroupTypeTexts()
{
    // A function-local static is built once, on the first call, and C++ guarantees that this
    // initialization happens only once even across threads.
    static const std::array<QString, 12> texts{
        QStringLiteral("Unknown"),           QStringLiteral("MS/MS"),
        QStringLiteral("DDS"),               QStringLiteral("Low-Energy MS"),
        QStringLiteral("High-Energy MS"),    QStringLiteral("Lock-Mass"),
        QStringLiteral("Chunk MZ MS"),       QStringLiteral("Chunk IM Low-Energy MS"),
        QStringLiteral("Chunk IM High-Energy MS"), QStringLiteral("Chunk MZ IM MS"),
        QStringLiteral("MRM MS"),            QStringLiteral("MRM MS/MS")};
    return texts;
}

const std::array<QString, 6>& chunkTypeTexts()
{
    // ChunkType::None (0) maps to a null QString, the same text an out-of-range value gets from
    // emptyText.
    static const std::array<QString, 6> texts{QString(),           QStringLiteral("Unknown"), QStringLiteral("IM"),
                                              QStringLiteral("MZ"), QStringLiteral("SONAR"),  QStringLiteral("MRM")};
    return texts;
}

const QString& emptyText()
{
    // Returning a const reference needs an object that outlives the call; a temporary QString here
    // would dangle.
    static const QString empty;
    return empty;
}

}  // namespace

QString solutionText(int32_t value) { return tableText(solutions, value, "Unexpected solution type"); }
QString deviceText(int32_t value) { return tableText(devices, value, "Unexpected acquisition device"); }
QString modeText(int32_t value)
{
    // The table has "" at index 0, so without this check mode 0 would print as an empty text, as
    // solution 0 does.
    if (value == Mode::None)
        throw Abort("Unexpected acquisition mode");
    return tableText(modes, value, "Unexpected acquisition mode");
}
QString polarityText(int32_t value) { return tableText(polarities, value, "Unexpected acquisition polarity"); }
QString ionizationText(int32_t value) { return tableText(ionizations, value, "Unexpected acquisition ionization"); }
QString activationText(int32_t value) { return tableText(activations, value, "Unexpected acquisition activation"); }
QString scanTypeText(int32_t value) { return tableText(scanTypes, value, "Unexpected acquisition scan type"); }
QString analyzerText(int32_t value) { return tableText(analyzers, value, "Unexpected acquisition analyzer"); }

const QString& scanGroupTypeText(int32_t value)
{
    const auto& texts = scanGroupTypeTexts();
    // The unsigned cast sends negative values past the table, so -1 gives the empty text rather
    // than an out-of-bounds read.
    return static_cast<uint32_t>(value) < texts.size() ? texts[static_cast<size_t>(value)] : emptyText();
}

const QString& chunkTypeText(int32_t value)
{
    const auto& texts = chunkTypeTexts();
    return static_cast<uint32_t>(value) < texts.size() ? texts[static_cast<size_t>(value)] : emptyText();
}

// Only solution, device and mode can be parsed back from text. Matching is by exact string
// equality, so "blank" is not accepted for BLANK.
int32_t solutionFromText(const QString& text) { return tableValue(solutions, text, 0, "Unexpected solution string"); }
int32_t deviceFromText(const QString& text) { return tableValue(devices, text, 0, "Unexpected device string"); }
int32_t modeFromText(const QString& text) { return tableValue(modes, text, 0, "Unexpected mode string"); }

}  // namespace nolda
