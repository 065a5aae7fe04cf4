#pragma once
// The palette strip, the sixteen block labels, the RGB sliders and the blink
// that marks a chosen colour in the panes.

void PaintPaletteStrip();
void HighlightPaletteBlock();
void SyncTrackBars();
void StartBlink();

// Handlers; `index` is the sender's position in its row of controls.
void ChoosePaletteBlock(int index);           // paletteBlockPressed
void PressPaletteStrip(bool rightButton, int y); // paletteStripPressed
void TrackBarChanged(int index);              // sliderChanged; 0 red, 1 green, 2 blue
void BlinkTick();                             // blinkTick

// Two upper-case hexadecimal digits, as the read-outs show numbers.
class QString;
QString TwoHexDigits(int value);
