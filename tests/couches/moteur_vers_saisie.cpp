// Must not build: the engine sees none of the layers above it.
#include "saisie/champ.h"

int main() {}
