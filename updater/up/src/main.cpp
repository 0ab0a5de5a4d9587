// up: updates a Zuvola installation from its update server.
#include "up/updater_startup.h"

int main(int argc, char** argv) { return zuvola::UpdaterEntry(argc, argv); }
