// The two energies of MSe data as the UNIFI requests and the scan groups know them; DDA data is read
// as the low energy.
#pragma once

namespace orvo {

enum class UnifiEnergy { Low = 1, High = 2 };

}  // namespace orvo
