// KIVOCFG, the board configuration editor.
int main() { return 0; }
