#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TempConfigHome.h"

// Started as a user starts it, with no display, so its error box goes to standard error.
TEST(SettingsProgram, ARegistryFileItCannotReadIsReportedAndEndsTheProgram) {
    TempConfigHome home;
    home.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n\"Size\"=dword:00000008\n");
    const ProgramOutcome outcome = RunWithoutDisplay(MOSV_SETTINGS);

    EXPECT_EQ(outcome.exitCode, 1) << outcome.errorText;
    EXPECT_NE(outcome.errorText.find("レジストリ値 \"Size\""), std::string::npos) << outcome.errorText;
    EXPECT_NE(home.ReadRegistry().find("dword:00000008"), std::string::npos) << "left as it was";
}
