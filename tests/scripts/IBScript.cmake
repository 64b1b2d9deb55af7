# Tests of the script executor.
