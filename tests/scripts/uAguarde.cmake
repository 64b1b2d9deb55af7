# Tests of the wait window and runner.
