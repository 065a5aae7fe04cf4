// Palette tests.
