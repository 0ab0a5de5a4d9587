// Zuvola: makes video, image and PDF files smaller.
#include "app/program_entry.h"

int main() { return zuvola::ProgramEntry(); }
