// Placeholder translation unit for a test executable with no tests yet.
