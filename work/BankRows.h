#pragma once
// The banks' palette rows in extended mode: a bank whose pixel values fit a
// row shows value v as palette entry colours * row + v, where colours is 4
// for a bank taken from a file's 2-bit layout and 16 for any other whose
// values all lie below 16. A bank whose values do not fit, every bank in row
// 0, and every bank with extended mode off show their values as they are.
// No Qt.

// How a bank shows: value v < colours as entry base + v.
struct ShownRow {
    int colours = 0;  // 4 or 16; 0 when the bank shows its values as they are
    int base = 0;     // colours * row
};

ShownRow ShownBankRow(int bank);

// The value a drawing colour (a palette entry) puts into the current bank:
// an entry of the bank's row puts its place in the row, any other itself.
int ValueInBankRow(int bank, int entry);
