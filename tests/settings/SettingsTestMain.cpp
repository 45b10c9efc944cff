#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // No display: the windows are laid out and driven without being seen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("壁紙にもルミヴェクサ"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
