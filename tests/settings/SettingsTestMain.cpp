#include <gtest/gtest.h>

#include <QApplication>

#include "qt/ApplicationLook.h"

int main(int argc, char** argv) {
    // No display: the windows are laid out and driven without being seen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // As the settings program starts: its title, Qt's Japanese texts and its icon.
    QApplication::setApplicationName(QStringLiteral("壁紙にもルミヴェクサ"));
    ApplyApplicationLook();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
