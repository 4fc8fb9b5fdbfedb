// The run's parameters, the ticks a batch reads, and the working records every product is built in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lattice/UTor.h"

namespace quarnel {

struct GenParams {
  std::int32_t c = 0;
  std::int32_t n = 0;
  std::int32_t TorusRadius = 3;
  std::int32_t TubeRadius = 1;
  std::string TorusRadiusText = "3";
  std::string TubeRadiusText = "1";
  std::int32_t LayerNumber = 1;
  std::int32_t CDiv4 = 0;
  std::int32_t NDiv4 = 0;
  std::int32_t TwistedFaces = 0;
  std::int32_t G = 0;
};

// Indices of Selection.TorusType, Selection.Tiling and Selection.Twisting.
enum TorusTypeIndex { kTorusH = 0, kTorusV = 1, kTorusRH = 2, kTorusRV = 3 };
enum TilingIndex { kTilingC6 = 0, kTilingC8 = 1, kTilingC7 = 2 };
enum TwistingIndex { kTwistHH = 0, kTwistHV = 1, kTwistVH = 2, kTwistVV = 3 };

struct Selection {
  std::array<bool, 4> TorusType{};
  std::array<bool, 3> Tiling{};
  std::array<bool, 4> Twisting{};
  bool Tube = false;
  bool WH = false;
};

struct Workspace {
  TabPunct3D Layer1;
  TabPunct3D Layer2;
  TabPunct3D TubePoints;
  TabIndiciPuncte Grid;
  TabIndiciPuncte TubeGrid;
  TabLeg Bonds1;
  TabLeg Bonds2;
  TabLeg TubeBonds;
  std::string FileName;

  // Gives the memory of the torus arrays back, as the main window does when it closes.
  void ReleaseTorusArrays();
};

// Sizes as the generators see them: the low 16 bits of the parameters.
inline std::uint16_t Low16(std::int32_t v) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v));
}

}  // namespace quarnel
