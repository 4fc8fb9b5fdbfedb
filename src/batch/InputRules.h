// The rules both front ends apply to what the user gives before a batch runs: the C7 band counts, the
// layer number and the mean bond length. The window applies them as the user types, the command line once for
// all its options.
#pragma once

#include <cstdint>
#include <optional>

#include "batch/Params.h"

namespace quarnel {

inline constexpr std::int32_t kMinLayerNumber = 1;
inline constexpr std::int32_t kMaxLayerNumber = 2;

// The largest band count the user may give for a size as typed: size div 4, truncated toward zero. The
// window offers it in the band-count box when C7 is ticked.
inline std::int32_t MaxBandCount(std::int32_t size) { return size / 4; }

// The band count the command line takes when none is given: the largest that fits the lattice as it is
// built, from the low 16 bits of the size ("$100B4" builds the lattice of 180, and its default is 45).
inline std::int32_t DefaultBandCount(std::int32_t size) { return Low16(size) / 4; }

// The message for a band count that does not fit the size (c for the H torus, n for the V torus), or
// nullptr when it fits.
const char* CDiv4Refusal(std::int32_t c, std::int32_t c_div_4);
const char* NDiv4Refusal(std::int32_t n, std::int32_t n_div_4);

// The message for a layer number above the largest, or nullptr. A value below the smallest is not refused:
// the layer box brings it back to kMinLayerNumber (LayerNumberInRange).
const char* LayerNumberRefusal(std::int32_t layer_number);
inline std::int32_t LayerNumberInRange(std::int32_t layer_number) {
  return layer_number < kMinLayerNumber ? kMinLayerNumber : layer_number;
}

// The mean bond lengths a product may be scaled to, in Å. Below the smallest, six decimals no longer tell
// the atoms of a large lattice apart (at 1e-7 every coordinate is 0.000000); above the largest, the
// coordinates of the largest lattices leave the range where a double still holds six decimals, and at the
// far end they overflow.
inline constexpr double kMinBondLength = 0.001;
inline constexpr double kMaxBondLength = 1000;

// The message for a mean bond length outside that range (NaN included), or nullptr.
const char* BondLengthRefusal(double length);

// With a relaxation: the message for a chosen bond length outside kRelaxBondLengthMin..Max (relax/Relax.h),
// where the carbon potentials are given a lattice near carbon's own bonds, or nullptr (none chosen: 1.42 Å).
const char* RelaxBondLengthRefusal(std::optional<double> length);

}  // namespace quarnel
