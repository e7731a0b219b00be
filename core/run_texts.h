#pragma once
// The lines that end a run of Tarnquist and Morvane, made from the run's
// state: the screen prints them and a batch run writes them to its output.
#include <cstdint>
#include <string>

namespace core {

// " Calculation time in s:  1.25   ** Done **", the seconds to hundredths in
// the window's number format.
std::string DoneLine(double seconds);
// " Seed: 7": the seed that makes the run's squares again (--seed).
std::string SeedLine(uint64_t seed);

}  // namespace core
