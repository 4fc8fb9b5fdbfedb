// The results lines of the 4 x 6 lattice with the H and V toruses and the C6 and C8 tilings ticked, as the
// results window shows them and quarnel-batch prints them.
#pragma once

#include <string>
#include <vector>

namespace quarnel::testing {

inline const std::vector<std::string> kLines46 = {
    "TH4,6C6: 1 + 3x^1 + 5x^2 + 5x^3 + 4x^4 + 4x^5 + 2x^6",
    "Wiener = 912",
    "TH4,6C8: 1 + 3x^1 + 4x^2 + 4x^3 + 4x^4 + 4x^5 + 3x^6 + x^7",
    "Wiener = 1008",
    "TV4,6C6: 1 + 3x^1 + 6x^2 + 8x^3 + 5x^4 + x^5",
    "Wiener = 768",
    "TV4,6C8: Not defined",
    "Wiener = -1",
};

}  // namespace quarnel::testing
