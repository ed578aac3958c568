// The C functions of the MassLynx stand-in. Each one validates its handle and outputs, asks the store
// whether the call is to fail on purpose, does its work, and turns any failure into a return code
// whose message getErrorMessage (or getProcessorMessage) gives back.
#include "platform/masslynx/masslynx_raw.h"

#include "platform/little_endian_values.h"
#include "platform/masslynx/masslynx_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

using masslynx::Blob;
using masslynx::FunctionInfo;
using masslynx::LibraryError;
using masslynx::Operation;
using masslynx::Store;
using masslynx::StoreRow;

// Holds what a reader handle refers to. The store is shared: readers made by
// createRawReaderFromReader and processors attached by setRawReader hold the same Store. A
// lock-mass correction made through a processor is therefore read back by rescaleMasses on every
// reader holding that store.
struct MassLynxRawReaderData {
    // Checked at creation to lie between MASSLYNX_SCAN_READER and MASSLYNX_ANALOG_READER. It is
    // passed to the store's failure lookup, so an injected failure can be aimed at one reader
    // kind.
    int kind = 0;
    std::shared_ptr<Store> store;
};

// Maps parameter keys to text. Setting a key again overwrites it. Because std::map keeps keys
// sorted, getParameterKeys hands them out in ascending order.
struct MassLynxParameterSetData {
    std::map<int, std::string> values;
};

// A processor starts unattached and without parameters. setRawReader fills store and readerKind,
// and setLockMassParameters fills lockMass, tolerance and parametersSet. Calls that need the store
// fail with MASSLYNX_NOT_ATTACHED until a reader is attached.
struct MassLynxRawProcessorData {
    int kind = 0;
    MassLynxProgressCallback callback = nullptr;
    void* context = nullptr;
    std::shared_ptr<Store> store;  // of the attached reader
    int readerKind = 0;
    bool parametersSet = false;
    double lockMass = 0.0;
    double tolerance = 0.0;
    std::map<int, std::string> messages;  // latest message per code of this processor's calls
};

namespace {

// The latest message per code. Kept per thread so that concurrent callers do not read each other's.
thread_local std::map<int, std::string> latestMessages;

// Fallback text for getErrorMessage and getProcessorMessage when no message was recorded for the
// code. Unlisted codes, including MASSLYNX_OK, give nullptr, which those callers hand out as a
// null message.
const char* defaultMessage(int code)
{
    switch (code) {
        case MASSLYNX_INVALID_ARGUMENT:
            return "invalid argument";
        case MASSLYNX_NO_STORE:
            return "the MassLynx raw directory or its substitute store is missing";
        case MASSLYNX_BAD_STORE:
            return "the MassLynx substitute store cannot be read";
        case MASSLYNX_OUT_OF_RANGE:
            return "index out of range";
        case MASSLYNX_UNSUPPORTED_KIND:
            return "unsupported reader or processor kind";
        case MASSLYNX_NO_DATA:
            return "the acquisition does not hold the data asked for";
        case MASSLYNX_NOT_ATTACHED:
            return "the processor has no raw reader attached";
        case MASSLYNX_BAD_PARAMETERS:
            return "the lock-mass parameters are missing or not numbers";
        case MASSLYNX_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return nullptr;
    }
}

// Overwrites any earlier message for the same code on this thread, so only the latest failure per
// code can be read back. It returns the code so that callers can return the result directly.
int record(int code, const std::string& message)
{
    latestMessages[code] = message;
    return code;
}

// Runs `body`, turning what it throws into a recorded code.
template <typename Body>
int guarded(Body&& body)
{
    // The order of the handlers matters. std::bad_alloc derives from std::exception, so it must be
    // caught first or it would be reported as MASSLYNX_BAD_STORE. Any other standard exception is
    // reported as an unreadable store, with its what() text as the message.
    try {
        body();
        return MASSLYNX_OK;
    } catch (const LibraryError& error) {
        return record(error.code(), error.what());
    } catch (const std::bad_alloc&) {
        return record(MASSLYNX_OUT_OF_MEMORY, "out of memory");
    } catch (const std::exception& error) {
        return record(MASSLYNX_BAD_STORE, error.what());
    }
}

// As guarded, also remembering the message on the processor for getProcessorMessage.
template <typename Body>
int guardedProcessor(MassLynxProcessorHandle processor, Body&& body)
{
    // The message is copied from the thread's map right after guarded recorded it. With a null
    // processor nothing is copied: setRawReader(nullptr, reader) still returns
    // MASSLYNX_INVALID_ARGUMENT, but its message lives only in the thread-local map.
    const int code = guarded(std::forward<Body>(body));
    if (code != MASSLYNX_OK && processor)
        processor->messages[code] = latestMessages[code];
    return code;
}

// Turns a null argument into MASSLYNX_INVALID_ARGUMENT with the text "missing " plus the
// description. For example, require(count, "count output") yields "missing count output".
void require(const void* pointer, const char* what)
{
    if (!pointer)
        throw LibraryError(MASSLYNX_INVALID_ARGUMENT, std::string("missing ") + what);
}

// A handle whose store pointer is empty is rejected the same way as a null handle.
Store& storeOf(MassLynxReaderHandle reader)
{
    if (!reader || !reader->store)
        throw LibraryError(MASSLYNX_INVALID_ARGUMENT, "missing reader handle");
    return *reader->store;
}

// Throws the store's injected failure for this call, if any.
void injected(const Store& store, Operation operation, int readerKind, int function = -1, int scan = -1,
              int driftBin = -1)
{
    // Arguments a call does not narrow by arrive as -1. The stored failure's code and message
    // become the LibraryError, so guarded returns and records exactly what the store holds.
    if (const masslynx::Failure* failure = store.failureFor(operation, readerKind, function, scan, driftBin))
        throw LibraryError(failure->code, failure->message);
}

// Validates the handle, then checks for an injected failure, before any data is touched. An
// injected failure therefore fires even when the function or scan index would be out of range.
Store& enter(MassLynxReaderHandle reader, Operation operation, int function = -1, int scan = -1, int driftBin = -1)
{
    Store& store = storeOf(reader);
    injected(store, operation, reader->kind, function, scan, driftBin);
    return store;
}

// Frees with std::free, matching releaseMemory. Every buffer handed to a caller must therefore
// come from malloc through allocate.
struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeMemory>;

template <typename T>
Owned<T> allocate(std::size_t count)
{
    // A count of 0 still asks for one element, so malloc is never asked for zero bytes. A
    // zero-byte request may legally return null and would then look like a failure. The thrown
    // bad_alloc becomes MASSLYNX_OUT_OF_MEMORY in guarded.
    void* memory = std::malloc((count > 0 ? count : 1) * sizeof(T));
    if (!memory)
        throw std::bad_alloc();
    return Owned<T>(static_cast<T*>(memory));
}

// Absent text gives nullptr. Otherwise it returns a malloc'd, NUL-terminated copy whose ownership
// passes to the caller, who frees it with releaseMemory.
char* copyText(const std::optional<std::string>& text)
{
    if (!text)
        return nullptr;
    Owned<char> copy = allocate<char>(text->size() + 1);
    text->copy(copy.get(), text->size());
    copy.get()[text->size()] = '\0';
    return copy.release();
}

// The number of 32-bit values in a blob; a ragged length means the store is damaged.
std::size_t valueCount(const Blob& blob, const std::string& what)
{
    // For example, 12 bytes give 3 values, while 10 bytes throw MASSLYNX_BAD_STORE.
    if (blob.bytes % 4 != 0)
        throw LibraryError(MASSLYNX_BAD_STORE, what + " is damaged in the store: " + std::to_string(blob.bytes) +
                                                   " bytes is not a whole number of 32-bit values");
    return blob.bytes / 4;
}

template <typename T>
Owned<T> decode(const Blob& blob, std::size_t count)
{
    // The result is always a fresh allocation, so it stays valid after the store row that held the
    // blob is gone.
    Owned<T> values = allocate<T>(count);
    // Skipped for a count of 0, so the data of an empty blob is never read.
    if (count > 0)
        standin::decodeLittleEndian(blob.data, count, values.get());
    return values;
}

// For example, scanName(1, 5) gives "scan 5 of function 1".
std::string scanName(int function, int scan)
{
    return "scan " + std::to_string(scan) + " of function " + std::to_string(function);
}

// Arrays of equal length, as read points hand them out; all null when the store holds no arrays.
struct PointArrays {
    Owned<float> first;   // masses or times
    Owned<float> values;  // intensities or samples
    // Null unless flags were asked for and the arrays exist.
    Owned<unsigned char> flags;
    // The number of points in each array.
    std::size_t size = 0;
};

// Two float blobs of one record (masses and intensities, times and samples) that must agree.
PointArrays decodePair(const Blob& first, const Blob& second, const std::string& what)
{
    // Both blobs absent is not an error: the result has null arrays and size 0. One blob without
    // the other, or blobs of different lengths, is a damaged store. For example, 40 bytes of
    // masses and 36 of intensities give the text "(10 and 9)".
    PointArrays arrays;
    if (!first.present && !second.present)
        return arrays;
    if (first.present != second.present)
        throw LibraryError(MASSLYNX_BAD_STORE, what + " holds only one of its two arrays in the store");
    const std::size_t firstCount = valueCount(first, what);
    const std::size_t secondCount = valueCount(second, what);
    if (firstCount != secondCount)
        throw LibraryError(MASSLYNX_BAD_STORE, what + " holds arrays of different lengths in the store (" +
                                                   std::to_string(firstCount) + " and " + std::to_string(secondCount) +
                                                   ")");
    arrays.first = decode<float>(first, firstCount);
    arrays.values = decode<float>(second, secondCount);
    arrays.size = firstCount;
    return arrays;
}

// One flag byte per point; a store without flags means no point is flagged.
Owned<unsigned char> decodeFlags(const Blob& flags, std::size_t size, const std::string& what)
{
    // Even for zero points the buffer is non-null, because allocate never asks for zero bytes.
    Owned<unsigned char> result = allocate<unsigned char>(size);
    if (!flags.present) {
        std::fill(result.get(), result.get() + size, 0);
        return result;
    }
    // Exactly one byte per point is required. For example, 10 points with 9 flag bytes throw
    // MASSLYNX_BAD_STORE.
    if (flags.bytes != size)
        throw LibraryError(MASSLYNX_BAD_STORE, what + " holds " + std::to_string(flags.bytes) + " flags for " +
                                                   std::to_string(size) + " points in the store");
    std::copy(static_cast<const unsigned char*>(flags.data), static_cast<const unsigned char*>(flags.data) + size,
              result.get());
    return result;
}

// Applies the acquisition's current lock-mass correction to m/z read from the store.
void rescaleMasses(const Store& store, const FunctionInfo& function, float* masses, std::size_t count)
{
    // Only functions marked lockMassApplies are rescaled. A null array, from a scan stored without
    // arrays, is left alone.
    if (!function.lockMassApplies || !masses)
        return;
    // The product is computed in double, then narrowed to float. For example, a multiplier of
    // 1.001 turns 500.0 into 500.5.
    const double multiplier = store.lockMassState().readMultiplier();
    // A multiplier of exactly 1.0 changes nothing, so the loop is skipped.
    if (multiplier == 1.0)
        return;
    for (std::size_t i = 0; i < count; ++i)
        masses[i] = static_cast<float>(masses[i] * multiplier);
}

// Shared by readScan, which passes null flags, and readScanFlags. The outputs are checked before
// enter, so a missing output pointer is reported as MASSLYNX_INVALID_ARGUMENT rather than as an
// injected failure.
int readScanPoints(MassLynxReaderHandle reader, Operation operation, int function, int scan, float** masses,
                   float** intensities, unsigned char** flags, int* size)
{
    return guarded([&] {
        require(masses, "masses output");
        require(intensities, "intensities output");
        require(size, "size output");
        Store& store = enter(reader, operation, function, scan);
        const FunctionInfo& info = store.function(function);
        PointArrays arrays;
        {
            // The row lives only inside this block. The decoded arrays are separate allocations,
            // so they outlive it.
            const StoreRow row = store.scanRow(function, scan);
            const std::string what = scanName(function, scan);
            arrays = decodePair(row.blob(0), row.blob(1), what);
            // With no arrays stored, flags are not decoded, and the flags output becomes null like
            // the masses and intensities.
            if (flags && arrays.first)
                arrays.flags = decodeFlags(row.blob(2), arrays.size, what);
        }
        // Stored masses are never changed. Whatever multiplier is current when the scan is read is
        // applied to the copy. All outputs are written only after every step has succeeded, so a
        // failure leaves them untouched.
        rescaleMasses(store, info, arrays.first.get(), arrays.size);
        *masses = arrays.first.release();
        *intensities = arrays.values.release();
        if (flags)
            *flags = arrays.flags.release();
        *size = static_cast<int>(arrays.size);
    });
}

// An absent text adds an empty field but keeps its delimiter, so field positions match item
// positions. For example, "a", absent, "c" joined with ',' give "a,,c", and an empty list gives
// "".
std::string joinTexts(const std::vector<std::optional<std::string>>& texts, char delimiter)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += delimiter;
        if (texts[i])
            joined += *texts[i];
    }
    return joined;
}

// A whole decimal number with a '.' separator, or nothing. Not strtod: a Qt program runs in the
// user's locale, where strtod would read "556.277100" as 556 under a decimal comma.
std::optional<double> parseNumber(const std::string& text)
{
    // std::from_chars rejects a leading '+', so one is skipped first. The whole text must be
    // consumed: "12.5kg" and "0,5" fail, as do "", "+" and leading spaces. Infinities and NaN are
    // refused by the isfinite check. For example, "+556.2771" gives 556.2771.
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Turns a null processor into MASSLYNX_INVALID_ARGUMENT.
MassLynxRawProcessorData& processorOf(MassLynxProcessorHandle processor)
{
    if (!processor)
        throw LibraryError(MASSLYNX_INVALID_ARGUMENT, "missing processor handle");
    return *processor;
}

// The store of the attached reader, after checking for an injected failure of the call.
Store& attachedStore(MassLynxRawProcessorData& processor, Operation operation)
{
    // The attachment check comes before the injected failure lookup. The lookup uses the kind of
    // the attached reader, not the processor's kind.
    if (!processor.store)
        throw LibraryError(MASSLYNX_NOT_ATTACHED,
                           "the lock-mass processor has no raw reader attached (call setRawReader first)");
    injected(*processor.store, operation, processor.readerKind);
    return *processor.store;
}

// Thrown until setLockMassParameters has once succeeded on this processor.
void requireLockMassParameters(const MassLynxRawProcessorData& processor)
{
    if (!processor.parametersSet)
        throw LibraryError(MASSLYNX_BAD_PARAMETERS,
                           "the lock-mass parameters are not set (call setLockMassParameters first)");
}

// Correction needs a lock-mass compound in the data, found within the tolerance of the lock mass.
bool lockMassCorrectable(const Store& store, const MassLynxRawProcessorData& processor)
{
    const masslynx::LockMassRecord& record = store.lockMass();
    // For example, a reference of 556.2771, a lock mass of 556.2800 and a tolerance of 0.01 differ
    // by 0.0029, so correction is possible. The 1e-9 slack keeps a difference equal to the
    // tolerance from failing through rounding in the double subtraction.
    return record.canCorrect && std::fabs(record.reference - processor.lockMass) <= processor.tolerance + 1e-9;
}

// A missing key, text that is not a number, or a negative value all throw MASSLYNX_BAD_PARAMETERS
// naming the key. A decimal-comma text such as "0,5" is rejected by parseNumber.
double lockMassParameter(const MassLynxParameterSetData& parameters, int key, const char* what)
{
    const auto it = parameters.values.find(key);
    if (it == parameters.values.end())
        throw LibraryError(MASSLYNX_BAD_PARAMETERS,
                           "lock-mass parameter " + std::to_string(key) + " (" + what + ") is not set");
    const std::optional<double> value = parseNumber(it->second);
    if (!value || *value < 0.0)
        throw LibraryError(MASSLYNX_BAD_PARAMETERS, "lock-mass parameter " + std::to_string(key) + " (" + what +
                                                        ") is not a non-negative number: '" + it->second + "'");
    return *value;
}

// The callback is optional, and the context is passed back to it unchanged.
void reportProgress(const MassLynxRawProcessorData& processor, float percent)
{
    if (processor.callback)
        processor.callback(processor.context, percent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// readers and errors

extern "C" int createRawReaderFromPath(const char* path, int kind, MassLynxReaderHandle* reader)
{
    // The kind is checked before the store is opened. A null path is opened as an empty string.
    // The handle is owned by unique_ptr until the end, so any throw frees it and leaves *reader
    // unset.
    return guarded([&] {
        require(reader, "reader output");
        if (kind < MASSLYNX_SCAN_READER || kind > MASSLYNX_ANALOG_READER)
            throw LibraryError(MASSLYNX_UNSUPPORTED_KIND, "reader kind " + std::to_string(kind) + " is not offered");
        auto data = std::make_unique<MassLynxRawReaderData>();
        data->kind = kind;
        data->store = Store::open(path ? path : "");
        // Checked only after the store has opened, so this injected failure can come only from a
        // store that exists.
        injected(*data->store, Operation::CreateRawReaderFromPath, kind);
        *reader = data.release();
    });
}

// The source handle is checked before the kind, so a bad source reports MASSLYNX_INVALID_ARGUMENT
// even when the kind is also bad. The new handle copies the shared_ptr, so the store lives until
// the last reader or processor holding it is destroyed.
extern "C" int createRawReaderFromReader(MassLynxReaderHandle source, int kind, MassLynxReaderHandle* reader)
{
    return guarded([&] {
        require(reader, "reader output");
        Store& store = storeOf(source);
        if (kind < MASSLYNX_SCAN_READER || kind > MASSLYNX_ANALOG_READER)
            throw LibraryError(MASSLYNX_UNSUPPORTED_KIND, "reader kind " + std::to_string(kind) + " is not offered");
        injected(store, Operation::CreateRawReaderFromReader, kind);
        auto data = std::make_unique<MassLynxRawReaderData>();
        data->kind = kind;
        data->store = source->store;
        *reader = data.release();
    });
}

extern "C" int destroyRawReader(MassLynxReaderHandle reader)
{
    // Deleting null does nothing. The store itself is freed only when no other handle still shares
    // it.
    delete reader;
    return MASSLYNX_OK;
}

extern "C" int getErrorMessage(int code, char** message)
{
    // Looks first for the latest message recorded on this thread for the code, then for the
    // default text, and otherwise hands out null. Messages stay until the same code fails again; a
    // successful call does not clear them. A null message pointer records a new
    // MASSLYNX_INVALID_ARGUMENT message, replacing the earlier one.
    return guarded([&] {
        require(message, "message output");
        const auto it = latestMessages.find(code);
        if (it != latestMessages.end())
            *message = copyText(it->second);
        else if (const char* text = defaultMessage(code))
            *message = copyText(std::string(text));
        else
            *message = nullptr;
    });
}

extern "C" int releaseMemory(void* memory)
{
    // Freeing null does nothing. This matches every buffer this file hands out, since all of them
    // come from malloc.
    std::free(memory);
    return MASSLYNX_OK;
}

// ---------------------------------------------------------------------------------------------------
// acquisition description

extern "C" int getFunctionCount(MassLynxReaderHandle reader, int* count)
{
    return guarded([&] {
        require(count, "count output");
        *count = enter(reader, Operation::GetFunctionCount).functionCount();
    });
}

extern "C" int getScanCount(MassLynxReaderHandle reader, int function, int* count)
{
    // The scan count is the number of retention times stored for the function.
    return guarded([&] {
        require(count, "count output");
        Store& store = enter(reader, Operation::GetScanCount, function);
        *count = static_cast<int>(store.function(function).retentionTimes.size());
    });
}

extern "C" int getFunctionType(MassLynxReaderHandle reader, int function, int* type)
{
    return guarded([&] {
        require(type, "type output");
        *type = enter(reader, Operation::GetFunctionType, function).function(function).type;
    });
}

extern "C" int getFunctionTypeString(MassLynxReaderHandle reader, int type, char** text)
{
    // The type is not a function index, so no key narrows the failure lookup. An absent text is
    // handed out as null.
    return guarded([&] {
        require(text, "text output");
        *text = copyText(enter(reader, Operation::GetFunctionTypeString).functionTypeText(type));
    });
}

extern "C" int getIonMode(MassLynxReaderHandle reader, int function, int* mode)
{
    return guarded([&] {
        require(mode, "ion mode output");
        *mode = enter(reader, Operation::GetIonMode, function).function(function).ionMode;
    });
}

extern "C" int getIonModeString(MassLynxReaderHandle reader, int mode, char** text)
{
    // The mode is not a function index, so no key narrows the failure lookup. An absent text is
    // handed out as null.
    return guarded([&] {
        require(text, "text output");
        *text = copyText(enter(reader, Operation::GetIonModeString).ionModeText(mode));
    });
}

extern "C" int isContinuum(MassLynxReaderHandle reader, int function, int* continuum)
{
    // Reported as 1 or 0.
    return guarded([&] {
        require(continuum, "continuum output");
        *continuum = enter(reader, Operation::IsContinuum, function).function(function).continuum ? 1 : 0;
    });
}

extern "C" int getAcquisitionTimeRange(MassLynxReaderHandle reader, int function, float* start, float* end)
{
    return guarded([&] {
        require(start, "start output");
        require(end, "end output");
        const FunctionInfo& info = enter(reader, Operation::GetAcquisitionTimeRange, function).function(function);
        *start = info.startTime;
        *end = info.endTime;
    });
}

extern "C" int getAcquisitionMassRange(MassLynxReaderHandle reader, int function, int index, float* low, float* high)
{
    // The index is passed as the scan key, so an injected failure can target one range.
    return guarded([&] {
        require(low, "low mass output");
        require(high, "high mass output");
        const FunctionInfo& info =
            enter(reader, Operation::GetAcquisitionMassRange, function, index).function(function);
        // A function with MRM transitions reports transition ranges; other functions report their
        // mass ranges. For example, with 2 ranges, index 2 throws MASSLYNX_OUT_OF_RANGE with "(it
        // has 2)".
        const auto& ranges = info.transitions.empty() ? info.massRanges : info.transitions;
        if (index < 0 || static_cast<std::size_t>(index) >= ranges.size())
            throw LibraryError(MASSLYNX_OUT_OF_RANGE, "mass range " + std::to_string(index) + " of function " +
                                                          std::to_string(function) + " does not exist (it has " +
                                                          std::to_string(ranges.size()) + ")");
        *low = ranges[index].first;
        *high = ranges[index].second;
    });
}

extern "C" int getRetentionTime(MassLynxReaderHandle reader, int function, int scan, float* time)
{
    return guarded([&] {
        require(time, "time output");
        Store& store = enter(reader, Operation::GetRetentionTime, function, scan);
        // The scan is checked before retentionTimes is indexed.
        store.checkScan(function, scan);
        *time = store.function(function).retentionTimes[scan];
    });
}

extern "C" int getMRMCount(MassLynxReaderHandle reader, int function, int* count)
{
    // Functions without transitions report 0.
    return guarded([&] {
        require(count, "count output");
        *count =
            static_cast<int>(enter(reader, Operation::GetMRMCount, function).function(function).transitions.size());
    });
}

extern "C" int getScanItemsInFunction(MassLynxReaderHandle reader, int function, MassLynxParametersHandle parameters)
{
    // The map is built locally and moved in only at the end, so a failure leaves the parameter set
    // unchanged. On success it replaces all earlier keys. A code the store has no name for becomes
    // an empty string.
    return guarded([&] {
        require(parameters, "parameter set");
        Store& store = enter(reader, Operation::GetScanItemsInFunction, function);
        std::map<int, std::string> items;
        for (int code : store.function(function).itemCodes)
            items[code] = store.scanItemName(code).value_or("");
        parameters->values = std::move(items);
    });
}

extern "C" int getScanItems(MassLynxReaderHandle reader, int function, int scan, const int* items, int count,
                            char** text, char* delimiter)
{
    // A count of 0 or less allows null items and gives empty text. An item with no value still
    // takes its field in the joined text. The delimiter output tells the caller how to split the
    // text.
    return guarded([&] {
        require(text, "text output");
        require(delimiter, "delimiter output");
        if (count > 0)
            require(items, "item codes");
        Store& store = enter(reader, Operation::GetScanItems, function, scan);
        store.checkScan(function, scan);
        std::vector<std::optional<std::string>> values;
        for (int i = 0; i < count; ++i)
            values.push_back(store.scanItemValue(function, scan, items[i]));
        *text = copyText(joinTexts(values, store.itemDelimiter()));
        *delimiter = store.itemDelimiter();
    });
}

extern "C" int getScanItemNames(MassLynxReaderHandle reader, const int* items, int count, char** text, char* delimiter)
{
    // No function or scan argument exists here, so the failure lookup is not narrowed.
    return guarded([&] {
        require(text, "text output");
        require(delimiter, "delimiter output");
        if (count > 0)
            require(items, "item codes");
        Store& store = enter(reader, Operation::GetScanItemNames);
        std::vector<std::optional<std::string>> names;
        for (int i = 0; i < count; ++i)
            names.push_back(store.scanItemName(items[i]));
        *text = copyText(joinTexts(names, store.itemDelimiter()));
        *delimiter = store.itemDelimiter();
    });
}

extern "C" int getDriftScanCount(MassLynxReaderHandle reader, int function, int* count)
{
    // The drift scan count is the number of drift times stored for the function.
    return guarded([&] {
        require(count, "count output");
        *count = static_cast<int>(
            enter(reader, Operation::GetDriftScanCount, function).function(function).driftTimes.size());
    });
}

extern "C" int getDriftTime(MassLynxReaderHandle reader, int function, int bin, float* time)
{
    return guarded([&] {
        require(time, "time output");
        // The bin goes to the drift key, and the scan key stays -1.
        Store& store = enter(reader, Operation::GetDriftTime, function, -1, bin);
        store.checkDriftBin(function, bin);
        *time = store.function(function).driftTimes[bin];
    });
}

extern "C" int getCollisionalCrossSection(MassLynxReaderHandle reader, float driftTime, float mass, int charge,
                                          float* ccs)
{
    return guarded([&] {
        require(ccs, "cross-section output");
        // Fails with MASSLYNX_NO_DATA when the acquisition has no CCS calibration. Otherwise the
        // calibration's result is narrowed to float.
        Store& store = enter(reader, Operation::GetCollisionalCrossSection);
        if (!store.ccs())
            throw LibraryError(MASSLYNX_NO_DATA, "the acquisition holds no CCS calibration");
        *ccs = static_cast<float>(store.ccs()->crossSection(driftTime, mass, charge));
    });
}

// ---------------------------------------------------------------------------------------------------
// scans

extern "C" int readScan(MassLynxReaderHandle reader, int function, int scan, float** masses, float** intensities,
                        int* size)
{
    // Null flags tell readScanPoints not to decode flags.
    return readScanPoints(reader, Operation::ReadScan, function, scan, masses, intensities, nullptr, size);
}

extern "C" int readScanFlags(MassLynxReaderHandle reader, int function, int scan, float** masses, float** intensities,
                             unsigned char** flags, int* size)
{
    // Flags must be checked here, because readScanPoints treats null flags as "not asked for". The
    // inner call has already recorded its message. Rethrowing it makes the outer guarded return
    // the same code with the same text.
    return guarded([&] {
        require(flags, "flags output");
        const int code =
            readScanPoints(reader, Operation::ReadScanFlags, function, scan, masses, intensities, flags, size);
        if (code != MASSLYNX_OK)
            throw LibraryError(code, latestMessages[code]);
    });
}

extern "C" int readDriftScanFlagsIndex(MassLynxReaderHandle reader, int function, int scan, int bin, int** massIndices,
                                       float** intensities, unsigned char** flags, int* size)
{
    return guarded([&] {
        require(massIndices, "mass index output");
        require(intensities, "intensities output");
        require(flags, "flags output");
        require(size, "size output");
        // The bin is passed as the drift key.
        Store& store = enter(reader, Operation::ReadDriftScanFlagsIndex, function, scan, bin);
        Owned<int> indices;
        Owned<float> values;
        Owned<unsigned char> pointFlags;
        std::size_t count = 0;
        {
            const StoreRow row = store.driftScanRow(function, scan, bin);
            const Blob indexBlob = row.blob(0);
            const Blob valueBlob = row.blob(1);
            const std::string what = "drift bin " + std::to_string(bin) + " of " + scanName(function, scan);
            // With neither array stored, all outputs become null and the size 0.
            if (indexBlob.present || valueBlob.present) {
                // A bin stored with one array only hands out the other as absent, so that readers can be
                // tried on arrays that do not match.
                count = valueCount(indexBlob.present ? indexBlob : valueBlob, what);
                if (indexBlob.present && valueBlob.present && valueCount(valueBlob, what) != count)
                    throw LibraryError(MASSLYNX_BAD_STORE, what + " holds arrays of different lengths in the store");
                if (indexBlob.present)
                    indices = decode<int>(indexBlob, count);
                if (valueBlob.present)
                    values = decode<float>(valueBlob, count);
                // Flags are decoded whenever either array is present, so the flags output is
                // non-null even when one of the two arrays is handed out as null.
                pointFlags = decodeFlags(row.blob(2), count, what);
            }
        }
        *massIndices = indices.release();
        *intensities = values.release();
        *flags = pointFlags.release();
        *size = static_cast<int>(count);
    });
}

extern "C" int getDriftMassScale(MassLynxReaderHandle reader, int function, int scan, float** masses, int* size,
                                 int* offset)
{
    // A missing row is MASSLYNX_NO_DATA. A row without a scale blob succeeds with null masses,
    // size 0, and the stored offset.
    return guarded([&] {
        require(masses, "masses output");
        require(size, "size output");
        require(offset, "offset output");
        Store& store = enter(reader, Operation::GetDriftMassScale, function, scan);
        const FunctionInfo& info = store.function(function);
        Owned<float> scale;
        std::size_t count = 0;
        int indexOffset = 0;
        {
            const StoreRow row = store.massScaleRow(function, scan);
            if (!row.found())
                throw LibraryError(MASSLYNX_NO_DATA,
                                   "the acquisition holds no mass scale for " + scanName(function, scan));
            // The stored integer is narrowed to int.
            indexOffset = static_cast<int>(row.integer(0));
            const Blob blob = row.blob(1);
            if (blob.present) {
                count = valueCount(blob, "mass scale of " + scanName(function, scan));
                scale = decode<float>(blob, count);
            }
        }
        // Rescaled like scan masses, so the scale matches m/z read through readScan.
        rescaleMasses(store, info, scale.get(), count);
        *masses = scale.release();
        *size = static_cast<int>(count);
        *offset = indexOffset;
    });
}

// ---------------------------------------------------------------------------------------------------
// chromatograms and analog channels

extern "C" int readMRMChromatograms(MassLynxReaderHandle reader, int function, const int* transitions, int count,
                                    float** times, float** intensities, int* size)
{
    // The transition list is required before the count is checked, so a null list with count 0
    // reports the missing list. storeOf is used instead of enter because the failure key changes
    // with each transition. A failure for transition k surfaces only after the earlier transitions
    // were read.
    return guarded([&] {
        require(times, "times output");
        require(intensities, "intensities output");
        require(size, "size output");
        require(transitions, "transition list");
        if (count < 1)
            throw LibraryError(MASSLYNX_INVALID_ARGUMENT, "no MRM transition asked for");
        Store& store = storeOf(reader);
        std::vector<PointArrays> read;
        for (int i = 0; i < count; ++i) {
            injected(store, Operation::ReadMRMChromatograms, reader->kind, function, transitions[i]);
            const StoreRow row = store.transitionRow(function, transitions[i]);
            read.push_back(decodePair(
                row.blob(0), row.blob(1),
                "MRM transition " + std::to_string(transitions[i]) + " of function " + std::to_string(function)));
            // Every transition must have as many points as the first one, or the call fails with
            // MASSLYNX_INVALID_ARGUMENT.
            if (read.back().size != read.front().size)
                throw LibraryError(MASSLYNX_INVALID_ARGUMENT,
                                   "MRM transitions " + std::to_string(transitions[0]) + " and " +
                                       std::to_string(transitions[i]) + " of function " + std::to_string(function) +
                                       " have different numbers of points; read them one at a time");
        }
        const std::size_t points = read.front().size;
        Owned<float> allTimes;
        Owned<float> allIntensities;
        if (points > 0) {
            // Transitions are laid end to end. For example, 3 transitions of 50 points give 150
            // floats, with transition i at [i*50, i*50+50). size reports the points per transition
            // (50), not the total. When the transitions hold no points, both outputs are null.
            allTimes = allocate<float>(points * read.size());
            allIntensities = allocate<float>(points * read.size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                std::copy(read[i].first.get(), read[i].first.get() + points, allTimes.get() + i * points);
                std::copy(read[i].values.get(), read[i].values.get() + points, allIntensities.get() + i * points);
            }
        }
        *times = allTimes.release();
        *intensities = allIntensities.release();
        *size = static_cast<int>(points);
    });
}

extern "C" int getChannelCount(MassLynxReaderHandle reader, int* count)
{
    return guarded([&] {
        require(count, "count output");
        *count = enter(reader, Operation::GetChannelCount).channelCount();
    });
}

extern "C" int getChannelDesciption(MassLynxReaderHandle reader, int channel, char** description)
{
    return guarded([&] {
        // The channel is passed as the function key.
        require(description, "description output");
        *description = copyText(enter(reader, Operation::GetChannelDesciption, channel).channelDescription(channel));
    });
}

extern "C" int readChannel(MassLynxReaderHandle reader, int channel, float** times, float** values, int* size)
{
    return guarded([&] {
        require(times, "times output");
        require(values, "values output");
        require(size, "size output");
        // The channel is passed as the function key.
        Store& store = enter(reader, Operation::ReadChannel, channel);
        PointArrays arrays;
        {
            // Channels are not rescaled by lock mass. With no arrays stored, the outputs are null
            // and the size 0.
            const StoreRow row = store.channelRow(channel);
            arrays = decodePair(row.blob(0), row.blob(1), "analog channel " + std::to_string(channel));
        }
        *times = arrays.first.release();
        *values = arrays.values.release();
        *size = static_cast<int>(arrays.size);
    });
}

// ---------------------------------------------------------------------------------------------------
// parameter sets

extern "C" int createParameters(MassLynxParametersHandle* parameters)
{
    return guarded([&] {
        require(parameters, "parameter set output");
        *parameters = new MassLynxParameterSetData();
    });
}

extern "C" int destroyParameters(MassLynxParametersHandle parameters)
{
    delete parameters;
    return MASSLYNX_OK;
}

extern "C" int setParameterValue(MassLynxParametersHandle parameters, int key, const char* value)
{
    return guarded([&] {
        require(parameters, "parameter set");
        require(value, "parameter value");
        // Setting an existing key overwrites its value.
        parameters->values[key] = value;
    });
}

extern "C" int getParameterValue(MassLynxParametersHandle parameters, int key, char** value)
{
    return guarded([&] {
        require(parameters, "parameter set");
        require(value, "value output");
        const auto it = parameters->values.find(key);
        *value = it == parameters->values.end() ? nullptr : copyText(it->second);
    });
}

extern "C" int getParameterKeys(MassLynxParametersHandle parameters, int** keys, int* size)
{
    return guarded([&] {
        require(parameters, "parameter set");
        require(keys, "keys output");
        require(size, "size output");
        Owned<int> result;
        // Keys come out in ascending order. An empty set gives null keys and size 0.
        if (!parameters->values.empty()) {
            result = allocate<int>(parameters->values.size());
            int* out = result.get();
            for (const auto& entry : parameters->values)
                *out++ = entry.first;
        }
        *keys = result.release();
        *size = static_cast<int>(parameters->values.size());
    });
}

// ---------------------------------------------------------------------------------------------------
// processors

extern "C" int createRawProcessor(int kind, MassLynxProgressCallback callback, void* context,
                                  MassLynxProcessorHandle* processor)
{
    // Only the lock-mass kind is offered. The callback and context may be null, and the processor
    // starts unattached.
    return guarded([&] {
        require(processor, "processor output");
        if (kind != MASSLYNX_LOCK_MASS_PROCESSOR)
            throw LibraryError(MASSLYNX_UNSUPPORTED_KIND, "processor kind " + std::to_string(kind) +
                                                              " is not offered (the lock-mass processor is kind " +
                                                              std::to_string(MASSLYNX_LOCK_MASS_PROCESSOR) + ")");
        auto data = std::make_unique<MassLynxRawProcessorData>();
        data->kind = kind;
        data->callback = callback;
        data->context = context;
        *processor = data.release();
    });
}

extern "C" int destroyRawProcessor(MassLynxProcessorHandle processor)
{
    delete processor;
    return MASSLYNX_OK;
}

extern "C" int getProcessorMessage(MassLynxProcessorHandle processor, int code, char** message)
{
    // Uses guarded, not guardedProcessor, so a failure here is not stored on the processor. It
    // looks first in the processor's own messages, which hold only failures routed through
    // guardedProcessor, then falls back to the default text.
    return guarded([&] {
        require(message, "message output");
        MassLynxRawProcessorData& data = processorOf(processor);
        const auto it = data.messages.find(code);
        if (it != data.messages.end())
            *message = copyText(it->second);
        else if (const char* text = defaultMessage(code))
            *message = copyText(std::string(text));
        else
            *message = nullptr;
    });
}

extern "C" int setRawReader(MassLynxProcessorHandle processor, MassLynxReaderHandle reader)
{
    // Attaching again replaces the earlier store, but keeps the parameters. The processor shares
    // the reader's store, so it keeps that store alive after the reader handle is destroyed.
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        Store& store = storeOf(reader);
        injected(store, Operation::SetRawReader, reader->kind);
        data.store = reader->store;
        data.readerKind = reader->kind;
    });
}

extern "C" int setLockMassParameters(MassLynxProcessorHandle processor, MassLynxParametersHandle parameters)
{
    // Parameters may be set before a reader is attached; the injected failure lookup happens only
    // when a store is attached.
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        require(parameters, "parameter set");
        if (data.store)
            injected(*data.store, Operation::SetLockMassParameters, data.readerKind);
        // Both values are parsed before either is stored, so a bad tolerance also leaves the
        // earlier lock mass in place.
        const double lockMass = lockMassParameter(*parameters, MASSLYNX_LOCK_MASS, "lock mass");
        const double tolerance = lockMassParameter(*parameters, MASSLYNX_LOCK_MASS_TOLERANCE, "tolerance");
        data.lockMass = lockMass;
        data.tolerance = tolerance;
        data.parametersSet = true;
    });
}

extern "C" int LMP_canLockMassCorrect(MassLynxProcessorHandle processor, int* canCorrect)
{
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        require(canCorrect, "answer output");
        const Store& store = attachedStore(data, Operation::CanLockMassCorrect);
        // Attachment is checked before parameters, so an unattached processor without parameters
        // reports MASSLYNX_NOT_ATTACHED.
        requireLockMassParameters(data);
        *canCorrect = lockMassCorrectable(store, data) ? 1 : 0;
    });
}

extern "C" int lockMassCorrect(MassLynxProcessorHandle processor, int* corrected)
{
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        require(corrected, "result output");
        Store& store = attachedStore(data, Operation::LockMassCorrect);
        requireLockMassParameters(data);
        // Progress is reported as 0 before the work and 100 after, even when no correction
        // happens.
        reportProgress(data, 0.0f);
        const bool correctable = lockMassCorrectable(store, data);
        // The ratio of lock mass to reference goes to the store's lock-mass state. For example,
        // 556.2771 / 556.2700 is about 1.0000128. When correction is not possible, the call still
        // succeeds, the state is left unchanged, and the result is 0.
        if (correctable)
            store.lockMassState().correct(data.lockMass / store.lockMass().reference);
        reportProgress(data, 100.0f);
        *corrected = correctable ? 1 : 0;
    });
}

extern "C" int LMP_isLockMassCorrected(MassLynxProcessorHandle processor, int* corrected)
{
    // Parameters are not required. The answer comes from the shared store, so it reflects
    // corrections made through any processor attached to that store.
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        require(corrected, "answer output");
        *corrected = attachedStore(data, Operation::IsLockMassCorrected).lockMassState().isCorrected() ? 1 : 0;
    });
}

extern "C" int removeLockMassCorrection(MassLynxProcessorHandle processor)
{
    // Parameters are not required; only an attached reader is.
    return guardedProcessor(processor, [&] {
        MassLynxRawProcessorData& data = processorOf(processor);
        attachedStore(data, Operation::RemoveLockMassCorrection).lockMassState().removeCorrection();
    });
}
