#pragma once

/* The faulty plug-ins that start processes of their own write the number of each that waits
 * for ever, a line each, to the file this environment variable names, when it is set: a
 * test can then tell whether any of them is left. */
#define MOSV_PLUGIN_MARKS_VARIABLE "MOSV_TEST_PLUGIN_MARKS"
