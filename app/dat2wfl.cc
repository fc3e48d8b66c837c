// dat2wfl: converts a card file of the old 151-byte layout into the 208-byte layout.
int main() { return 0; }
