#pragma once
// The panels of ROTATE and PALETTE in extended mode. They are not part of the
// main window's form: they are built beside it, in the look of its FLIP panel
// and at its place over the tool labels, hidden until their tool is chosen.

class QFrame;
class QWidget;

// Builds both panels on `window`, modelled on `flipPanel`, wires their
// buttons and fills their parts into mainWindowParts; also the read-out of
// the current bank's palette row.
void BuildExtendedPanels(QWidget& window, const QFrame& flipPanel);
