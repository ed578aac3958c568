/* MassLynx raw-data reading library: plain C functions over opaque handles.
 *
 * This is the stand-in that answers what the Waters readers ask of the vendor library. It reads a
 * substitute store: one SQLite file (MASSLYNX_STORE_FILE_NAME) inside the raw directory, written by
 * `ventrel-fixture masslynx`. docs/internals/masslynx-store.md describes its tables.
 *
 * Conventions of every function:
 *  - The return value is a code: 0 (MASSLYNX_OK) on success, non-zero on failure. On failure the
 *    outputs are left untouched and getErrorMessage(code) (or getProcessorMessage for processor
 *    calls) gives the text of the latest failure with that code.
 *  - Functions, scans, drift bins, transitions and channels are numbered from 0.
 *  - Arrays and texts handed out through `T**` outputs belong to the caller, who frees each non-null
 *    pointer with releaseMemory. An absent array is a null pointer with a size of 0; a null text means
 *    the store holds no text.
 *  - Retention times and analog times are minutes, drift times milliseconds.
 *  - After lockMassCorrect, every m/z that a read hands out for that acquisition (scan masses and
 *    drift mass scales, through any reader in this process) is rescaled until
 *    removeLockMassCorrection. Mass ranges and MRM transitions are set values and never rescaled.
 */
#ifndef VENTREL_MASSLYNX_RAW_H
#define VENTREL_MASSLYNX_RAW_H

#ifdef __cplusplus
extern "C" {
#endif

#define MASSLYNX_STORE_FILE_NAME "ventrel-masslynx.sqlite"

typedef struct MassLynxRawReaderData* MassLynxReaderHandle;
typedef struct MassLynxRawProcessorData* MassLynxProcessorHandle;
typedef struct MassLynxParameterSetData* MassLynxParametersHandle;

/* Called by long processor operations; `percent` runs from 0 to 100. */
typedef void (*MassLynxProgressCallback)(void* context, float percent);

enum MassLynxReaderKind {
    MASSLYNX_SCAN_READER = 1,
    MASSLYNX_INFO_READER = 2,
    MASSLYNX_CHROMATOGRAM_READER = 3,
    MASSLYNX_ANALOG_READER = 4
};

enum MassLynxProcessorKind { MASSLYNX_LOCK_MASS_PROCESSOR = 5 };

/* Keys of the lock-mass parameter set; values are decimal texts. */
enum MassLynxLockMassKey { MASSLYNX_LOCK_MASS = 1000, MASSLYNX_LOCK_MASS_TOLERANCE = 1001 };

/* Codes this library returns by itself; a store may inject any other non-zero code. */
enum MassLynxReturnCode {
    MASSLYNX_OK = 0,
    MASSLYNX_INVALID_ARGUMENT = 1, /* null handle or output, unusable input text */
    MASSLYNX_NO_STORE = 2,         /* the directory or its store is missing */
    MASSLYNX_BAD_STORE = 3,        /* the store cannot be read or contradicts itself */
    MASSLYNX_OUT_OF_RANGE = 4,     /* function, scan, bin, transition, channel or type unknown */
    MASSLYNX_UNSUPPORTED_KIND = 5, /* reader or processor kind not offered */
    MASSLYNX_NO_DATA = 6,          /* the acquisition does not hold what was asked (mass scale, CCS) */
    MASSLYNX_NOT_ATTACHED = 7,     /* processor used before setRawReader */
    MASSLYNX_BAD_PARAMETERS = 8,   /* lock-mass parameters missing or not numbers */
    MASSLYNX_OUT_OF_MEMORY = 9
};

/* ---- readers and errors ---- */
int createRawReaderFromPath(const char* path, int kind, MassLynxReaderHandle* reader);
int createRawReaderFromReader(MassLynxReaderHandle source, int kind, MassLynxReaderHandle* reader);
int destroyRawReader(MassLynxReaderHandle reader);
int getErrorMessage(int code, char** message);
int releaseMemory(void* memory);

/* ---- acquisition description (info reader; any reader kind answers) ---- */
int getFunctionCount(MassLynxReaderHandle reader, int* count);
int getScanCount(MassLynxReaderHandle reader, int function, int* count);
int getFunctionType(MassLynxReaderHandle reader, int function, int* type);
int getFunctionTypeString(MassLynxReaderHandle reader, int type, char** text);
int getIonMode(MassLynxReaderHandle reader, int function, int* mode);
int getIonModeString(MassLynxReaderHandle reader, int mode, char** text);
int isContinuum(MassLynxReaderHandle reader, int function, int* continuum);
int getAcquisitionTimeRange(MassLynxReaderHandle reader, int function, float* start, float* end);
/* For an MRM function `index` selects the transition: low = precursor, high = product. */
int getAcquisitionMassRange(MassLynxReaderHandle reader, int function, int index, float* low, float* high);
int getRetentionTime(MassLynxReaderHandle reader, int function, int scan, float* time);
int getMRMCount(MassLynxReaderHandle reader, int function, int* count);
/* Fills `parameters` with one key per scan item recorded for the function (value: the item's name). */
int getScanItemsInFunction(MassLynxReaderHandle reader, int function, MassLynxParametersHandle parameters);
/* The values of `count` items of one scan, joined by `delimiter` into one text. */
int getScanItems(MassLynxReaderHandle reader, int function, int scan, const int* items, int count, char** text,
                 char* delimiter);
int getScanItemNames(MassLynxReaderHandle reader, const int* items, int count, char** text, char* delimiter);
/* The number of drift bins of a function (0 when it holds no drift data). */
int getDriftScanCount(MassLynxReaderHandle reader, int function, int* count);
int getDriftTime(MassLynxReaderHandle reader, int function, int bin, float* time);
int getCollisionalCrossSection(MassLynxReaderHandle reader, float driftTime, float mass, int charge, float* ccs);

/* ---- scans ---- */
int readScan(MassLynxReaderHandle reader, int function, int scan, float** masses, float** intensities, int* size);
int readScanFlags(MassLynxReaderHandle reader, int function, int scan, float** masses, float** intensities,
                  unsigned char** flags, int* size);
/* One drift bin of one scan: each point is an index into the scan's mass scale (see getDriftMassScale). */
int readDriftScanFlagsIndex(MassLynxReaderHandle reader, int function, int scan, int bin, int** massIndices,
                            float** intensities, unsigned char** flags, int* size);
/* The mass scale of a drift scan: the m/z of mass index i is masses[i - offset]. */
int getDriftMassScale(MassLynxReaderHandle reader, int function, int scan, float** masses, int* size, int* offset);

/* ---- chromatograms ---- */
/* `times` and `intensities` each hold `count` blocks of `size` values, one block per transition in
 * the order asked. The transitions must have the same number of points. */
int readMRMChromatograms(MassLynxReaderHandle reader, int function, const int* transitions, int count, float** times,
                         float** intensities, int* size);

/* ---- analog channels ---- */
int getChannelCount(MassLynxReaderHandle reader, int* count);
int getChannelDesciption(MassLynxReaderHandle reader, int channel, char** description);
int readChannel(MassLynxReaderHandle reader, int channel, float** times, float** values, int* size);

/* ---- parameter sets ---- */
int createParameters(MassLynxParametersHandle* parameters);
int destroyParameters(MassLynxParametersHandle parameters);
int setParameterValue(MassLynxParametersHandle parameters, int key, const char* value);
/* A null text when the key is not set. */
int getParameterValue(MassLynxParametersHandle parameters, int key, char** value);
/* The keys in ascending order. */
int getParameterKeys(MassLynxParametersHandle parameters, int** keys, int* size);

/* ---- processors ---- */
int createRawProcessor(int kind, MassLynxProgressCallback callback, void* context, MassLynxProcessorHandle* processor);
int destroyRawProcessor(MassLynxProcessorHandle processor);
int getProcessorMessage(MassLynxProcessorHandle processor, int code, char** message);
int setRawReader(MassLynxProcessorHandle processor, MassLynxReaderHandle reader);

/* ---- lock-mass correction (processor kind MASSLYNX_LOCK_MASS_PROCESSOR) ---- */
/* Keys MASSLYNX_LOCK_MASS and MASSLYNX_LOCK_MASS_TOLERANCE are both required. */
int setLockMassParameters(MassLynxProcessorHandle processor, MassLynxParametersHandle parameters);
int LMP_canLockMassCorrect(MassLynxProcessorHandle processor, int* canCorrect);
int lockMassCorrect(MassLynxProcessorHandle processor, int* corrected);
int LMP_isLockMassCorrected(MassLynxProcessorHandle processor, int* corrected);
int removeLockMassCorrection(MassLynxProcessorHandle processor);

#ifdef __cplusplus
}
#endif

#endif /* VENTREL_MASSLYNX_RAW_H */
