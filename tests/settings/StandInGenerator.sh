#!/bin/sh
# Stands in for the generator beside the settings tests: reports the folder it runs in
# and its arguments, one per line, to the file that MOSV_TEST_RECORD names.
[ -n "$MOSV_TEST_RECORD" ] || exit 0
{ pwd; for a in "$@"; do echo "$a"; done; } > "$MOSV_TEST_RECORD.tmp" && mv "$MOSV_TEST_RECORD.tmp" "$MOSV_TEST_RECORD"
