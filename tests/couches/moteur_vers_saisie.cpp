// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: the engine sees none of the layers above it.
#include "saisie/champ.h"

int main() {}
