# Wait window and script runner.
