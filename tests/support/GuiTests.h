// The GUI test classes register themselves here; the runner runs each of them with Qt Test.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace quarnel::testing {

struct GuiTestClass {
  const char* name;
  std::function<std::unique_ptr<QObject>()> make;
};

std::vector<GuiTestClass>& GuiTestClasses();

template <class T>
struct RegisterGuiTest {
  explicit RegisterGuiTest(const char* name) {
    GuiTestClasses().push_back({name, [] { return std::make_unique<T>(); }});
  }
};

}  // namespace quarnel::testing
