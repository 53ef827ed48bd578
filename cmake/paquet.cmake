# SPDX-FileCopyrightText: 2026 L'équipe Orvanel
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack -G DEB in the build directory gives
# orvanel_<version>_<arch>.deb, installed under /usr. The libraries come from
# dpkg-shlibdeps; Qt's French catalogue is read at run time, so it is named.
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VENDOR "L'équipe Orvanel")
set(CPACK_PACKAGE_CONTACT "L'équipe Orvanel <orvanel@example.org>")
# The synopsis; CPack puts it before the long description, which must not
# repeat it. Debian wants lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "répartition des groupes entre les enseignants d'une discipline")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Orvanel répartit les groupes de chaque niveau d'un collège ou d'un lycée\n"
    "entre les professeurs d'une même discipline. Il vérifie à la saisie les\n"
    "heures de service, les heures supplémentaires, les découpages en blocs,\n"
    "les maxima par niveau et les souhaits de chacun, puis trouve et compte\n"
    "exactement toutes les répartitions qui les respectent, si nombreuses\n"
    "soient-elles, ou explique pourquoi il n'y en a aucune.\n"
    "\n"
    "Les solutions se parcourent, se copient et s'exportent en rapports texte\n"
    "et CSV. Le paquet contient aussi orvanel-recherche, la même recherche en\n"
    "ligne de commande.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/orvanel")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_GENERATOR DEB)
include(CPack)
