// Runs every registered GUI test class, or only the class named by the first argument (the remaining
// arguments then go to Qt Test, e.g. a test function's name).
#include <QApplication>
#include <QTest>
#include <cstring>
#include <vector>

#include "support/GuiTests.h"

namespace quarnel::testing {

std::vector<GuiTestClass>& GuiTestClasses() {
  static std::vector<GuiTestClass> classes;
  return classes;
}

}  // namespace quarnel::testing

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<char*> args(argv, argv + argc);
  const char* only = nullptr;
  if (argc > 1 && argv[1][0] != '-') {
    only = argv[1];
    args.erase(args.begin() + 1);
  }
  int failed = 0;
  bool found = false;
  for (const auto& test : quarnel::testing::GuiTestClasses()) {
    if (only != nullptr && std::strcmp(only, test.name) != 0) continue;
    found = true;
    const auto object = test.make();
    failed += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
  }
  return found ? (failed == 0 ? 0 : 1) : 2;
}
