# Tests of the BDE-style layer.
