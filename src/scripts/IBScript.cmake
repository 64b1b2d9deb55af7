# Script executor.
