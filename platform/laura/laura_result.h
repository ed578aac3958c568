// Result codes and booleans of the Laura radio-chromatography server, as its COM interfaces hand them out.
//
// Every operation returns an HRESULT: negative means failure, and the out values are then left alone.
// Booleans are VARIANT_BOOLs, where true is -1 (all bits set), not 1.
#pragma once

#include "platform/com/com.h"

#include <cstdint>

namespace laura {

using VariantBool = int16_t;
constexpr VariantBool variantTrue = -1;
constexpr VariantBool variantFalse = 0;

// The failure codes the stand-in server returns on its own (injected failures carry any code).
constexpr HRESULT resultOk = 0;
constexpr HRESULT errorUnexpected = static_cast<HRESULT>(0x8000FFFFu);       // called before a file was loaded
constexpr HRESULT errorInvalidArgument = static_cast<HRESULT>(0x80070057u);  // index out of range

}  // namespace laura
