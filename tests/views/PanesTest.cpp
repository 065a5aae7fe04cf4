// Pane tests.
