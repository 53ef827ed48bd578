# SPDX-FileCopyrightText: 2026 L'équipe Orvanel
# SPDX-License-Identifier: GPL-3.0-or-later
# Run as a step of the build of each layer (cmake -DDOSSIER=... -DTEMOIN=...
# -P): fails when a file of the layer's folder includes by a path that
# climbs out of it ("../"), which would reach a header that the layer's
# include root does not show. Touches TEMOIN when every include is clean.
file(GLOB_RECURSE fichiers "${DOSSIER}/*.h" "${DOSSIER}/*.cpp")
set(fautes "")
foreach(fichier IN LISTS fichiers)
    file(STRINGS "${fichier}" lignes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    foreach(ligne IN LISTS lignes)
        string(APPEND fautes "\n  ${fichier}: ${ligne}")
    endforeach()
endforeach()
if(fautes)
    message(FATAL_ERROR "#include climbing out of its layer (\"../\"); include through the layer roots instead:${fautes}")
endif()
file(TOUCH "${TEMOIN}")
