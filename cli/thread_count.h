#pragma once
// The number of threads a run uses when --threads is not given.

namespace cli {

// The cores this process may run on (its affinity mask), else the hardware
// threads of the machine, and at least 1.
int AvailableCores();

}  // namespace cli
