// Placeholder translation unit for a benchmark executable without benchmarks yet.
