// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reaches a header of another layer by climbing out of the folder.
#include "../../src/saisie/champ.h"
