# Tests of the InterBase layer.
