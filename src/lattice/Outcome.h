// What a generator says about the pattern it was asked for. The same value goes in as the mode a tiling
// runs in: the C6 tilings and the hexagonal tubes test one parity only on a plain grid (Ok), and the
// batch marks a twisted grid, on which that size may be odd, with TwistedGrid.
//
// The values are those the batch has always kept between its steps; any other value passed in is a mode
// that is neither of the two and is carried through unchanged by a pattern that closes.
#pragma once

#include <cstdint>

namespace quarnel {

enum class Outcome : std::int32_t {
  Ok = 0,           // the pattern closed; on the way in, a plain grid
  TwistedGrid = 1,  // on the way in: the grid is twisted
  OddRows = -1,     // refused: an odd count of grid rows (c on a torus, the rings of a tube; the twisted
                    // tubes use it for their own parity test)
  OddColumns = -2,  // refused: an odd count of grid columns (n on a torus, the ring positions of a tube)
  OutOfRange = -3,  // refused: a band count, variant or twisted-faces count outside what the pattern allows
};

// True for the outcomes that leave the product out of the batch.
inline bool Refused(Outcome outcome) { return static_cast<std::int32_t>(outcome) < 0; }

}  // namespace quarnel
