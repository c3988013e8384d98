// Quillon video: a player for one tutorial video with synchronised HTML notes.
int main() { return 0; }
