// The bounding-box file of -b.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "readers/text/bounding_box_loader.h"

namespace {

int fuzzBoundingBoxes(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    orvo::BoundingBoxTable table;
    // The loader takes a path, so the bytes are first written to boxes.json in the scratch folder;
    // the filled table is then discarded.
    orvo::loadBoundingBoxes(fuzzing::writeInput(data, size, QStringLiteral("boxes.json")), table);
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("bounding_boxes", fuzzBoundingBoxes)
