// The items a batch is chosen from: the torus types, the twisting types and the tilings, in the order the
// window lists them, the command line names them and the batch walks them.
#pragma once

#include <array>
#include <cstddef>

namespace quarnel {

struct Item {
  const char* caption;  // as the window lists it
  const char* name;     // as the command line names it
};

inline constexpr std::array<Item, 4> kTorusTypes{{
    {"H Torus", "H"},
    {"V Torus", "V"},
    {"RH Torus", "RH"},
    {"RV Torus", "RV"},
}};

inline constexpr std::array<Item, 4> kTwistingTypes{{
    {"H twist, H cut", "HH"},
    {"H twist, V cut", "HV"},
    {"V twist, H cut", "VH"},
    {"V twist, V cut", "VV"},
}};

inline constexpr std::array<Item, 3> kTilings{{
    {"C6", "C6"},
    {"C8", "C8"},
    {"C7", "C7"},
}};

// Positions in those lists.
enum TorusTypeIndex : std::size_t { kTorusH = 0, kTorusV = 1, kTorusRH = 2, kTorusRV = 3 };
enum TwistingIndex : std::size_t { kTwistHH = 0, kTwistHV = 1, kTwistVH = 2, kTwistVV = 3 };
enum TilingIndex : std::size_t { kTilingC6 = 0, kTilingC8 = 1, kTilingC7 = 2 };

// The window's last item of each list ticks the others; the torus list's caption ends with a blank.
inline const char* const kSelectAllTorusTypes = "Select all ";
inline const char* const kSelectAll = "Select all";

// The command line's name for every item of a list.
inline const char* const kAllItems = "all";

}  // namespace quarnel
