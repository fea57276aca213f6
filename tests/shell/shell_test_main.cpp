#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// The windows need a QApplication; the offscreen platform lets them run
// without a display.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The main window keeps recovery copies in the user's data folder; the
  // tests' go to a folder of their own.
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
