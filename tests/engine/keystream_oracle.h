#pragma once

#include <cstdint>
#include <string_view>

// The generator computed independently with GNU MPFR at a 64-bit significand,
// every operation rounded to nearest-even on its own.
double OracleFold(std::string_view password);
std::int32_t OracleStep(double& state);
