#pragma once

// Where the scripted test plug-ins find their script and leave the calls they saw: the
// folder that this environment variable names, which the plug-in host passes on.
inline constexpr char kScriptFolderVariable[] = "MOSV_TEST_PLUGIN_SCRIPT";
inline constexpr char kScriptFile[] = "script";
inline constexpr char kCallsFile[] = "calls";

// The script, one line per item, absent items keeping the well-behaved answer:
//   marker 0 1                  the marker's answers in turn, the last one repeating
//   size 300 10 | size unset    MakeImageSize's answer, or nothing set
//   cell X Y SrcX SrcY          one cell's answer
//   others unset                every other cell sets nothing
//   symmetry 4
//   fail <call> exception|other|fault
