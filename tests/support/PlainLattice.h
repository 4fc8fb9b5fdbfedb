// The plain lattice most lattice and batch tests use: c = 8 points around the tube, n = 20 around the
// torus axis, torus radius 3 and tube radius 1. Both sizes are even and 8 and 20 are multiples of 4, so every
// tiling closes on it (C7 with up to 2 bands on the H torus, 5 on the V torus).
#pragma once

#include <cstdint>
#include <string>

#include "batch/Params.h"

namespace quarnel::testing {

inline constexpr std::uint16_t kPlainC = 8;
inline constexpr std::uint16_t kPlainN = 20;

// c and n as the product names show them.
inline const std::string kPlainSizes = std::to_string(kPlainC) + std::to_string(kPlainN);

// The parameters of a batch over the plain lattice; everything else as the main window starts.
inline GenParams PlainParams() {
  GenParams p;
  p.c = kPlainC;
  p.n = kPlainN;
  return p;
}

}  // namespace quarnel::testing
