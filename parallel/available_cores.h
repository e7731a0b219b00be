#pragma once
// The number of cores this process may run on: its CPU affinity mask where
// the system tells it, else the hardware's thread count; at least 1.
namespace parallel {

int AvailableCores();

}  // namespace parallel
