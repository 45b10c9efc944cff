#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempConfigHome.h"

// Started as a user starts it, with no display, so its error box goes to standard error.
TEST(SettingsProgram, ARegistryFileItCannotReadIsReportedAndEndsTheProgram) {
    TempConfigHome home;
    home.WriteRegistry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ruv\\Mosaiva\\Settings]\n\"Size\"=dword:00000008\n");
    ScopedEnvironment noDisplay("DISPLAY", nullptr), noWayland("WAYLAND_DISPLAY", nullptr);
    FILE* program = popen("'" MOSV_SETTINGS "' 2>&1", "r");
    ASSERT_NE(program, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, program)) > 0;) output.append(buffer, n);
    const int status = pclose(program);

    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("The registry value \"Size\""), std::string::npos) << output;
    EXPECT_NE(home.ReadRegistry().find("dword:00000008"), std::string::npos) << "left as it was";
}
