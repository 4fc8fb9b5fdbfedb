// The fixture of the tests that run LAMMPS: $TMPDIR in a folder of the test's own, which must be empty once
// LAMMPS is done, and a skip where LAMMPS is not installed.
#pragma once

#include <gtest/gtest.h>

#include "relax/Relax.h"
#include "support/TmpdirTest.h"

namespace quarnel::testing {

class RelaxTest : public TmpdirTest {
 protected:
  void NeedLammps(Potential potential = Potential::Rebo) {
    try {
      RequireLammps(potential);
    } catch (const LammpsMissing& e) {
      GTEST_SKIP() << "LAMMPS is not installed here: " << e.what();
    }
  }
};

}  // namespace quarnel::testing
