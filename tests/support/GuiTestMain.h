// The main function of a GUI test program: the application set up as the desktop program sets it up
// (closing a window does not end it), then Qt Test runs the one test class of the program.
#pragma once

#include <QApplication>
#include <QTest>

#define QUARNEL_GUI_TEST_MAIN(TestClass)            \
  int main(int argc, char** argv) {                 \
    QApplication app(argc, argv);                   \
    QApplication::setQuitOnLastWindowClosed(false); \
    TestClass test;                                 \
    return QTest::qExec(&test, argc, argv);         \
  }
