# The Debian package: cpack -G DEB in the build directory gives
# orvanel_<version>_<arch>.deb, installed under /usr. The libraries come from
# dpkg-shlibdeps; Qt's French catalogue is read at run time, so it is named.
set(CPACK_PACKAGE_NAME orvanel)
set(CPACK_PACKAGE_VENDOR "L'équipe Orvanel")
set(CPACK_PACKAGE_CONTACT "L'équipe Orvanel <orvanel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "répartition des groupes entre les enseignants d'une discipline")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "répartition des groupes entre les enseignants d'une discipline\n"
    "Orvanel répartit les groupes de chaque niveau entre les professeurs d'une même discipline\n"
    "d'un collège ou d'un lycée, dans le respect des heures de service, des heures supplémentaires,\n"
    "des découpages en blocs et des souhaits de chacun, et trouve toutes les répartitions possibles.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
set(CPACK_GENERATOR DEB)
include(CPack)
