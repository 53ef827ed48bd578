// Reaches a header of another layer by climbing out of the folder.
#include "../../src/saisie/champ.h"
