#!/usr/bin/env python3
"""Writes the Debian changelog of the package from CHANGELOG.md.

changelog_debian.py CHANGELOG.md VERSION SORTIE

Each "## X.Y" section becomes an entry of version X.Y. The "## Unreleased"
section, when it has items, becomes an entry marked UNRELEASED: of VERSION
(the version being built) when no section has that version yet, else of
VERSION+dev, above it, so that the package's own version keeps its entry. Items are
rewrapped to the 80 columns Debian expects, without their Markdown marks.
The date of every entry is SOURCE_DATE_EPOCH when set, else that of the last
commit of CHANGELOG.md, else now: two builds of a tree give the same file.
"""

import time
import os
import re
import subprocess
import sys
import textwrap

PAQUET = "orvanel"
MAINTENEUR = "L'équipe Orvanel <orvanel@example.org>"


def sections(lignes):
    """(title, [items]) for each "## " section; an item gathers its wrapped lines."""
    resultat = []
    for ligne in lignes:
        if ligne.startswith("## "):
            resultat.append((ligne[3:].strip(), []))
        elif not resultat:
            continue
        elif ligne.startswith("- "):
            resultat[-1][1].append(ligne[2:].strip())
        elif ligne.startswith("  ") and resultat[-1][1]:
            resultat[-1][1][-1] += " " + ligne.strip()
        elif ligne.strip() and not resultat[-1][1]:
            # A paragraph before the items: kept as an item of its own.
            resultat[-1][1].append(ligne.strip())
    return resultat


def texte_simple(item):
    item = re.sub(r"\*\*(.+?)\*\*", r"\1", item)
    return item.replace("`", "")


def entree(version, distribution, items, date):
    corps = []
    for item in items:
        corps += textwrap.wrap(texte_simple(item), width=78, initial_indent="  * ", subsequent_indent="    ",
                               break_on_hyphens=False)
    return (f"{PAQUET} ({version}) {distribution}; urgency=medium\n\n" + "\n".join(corps) +
            f"\n\n -- {MAINTENEUR}  {date}\n")


def instant(source):
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    dossier, nom = os.path.split(os.path.abspath(source))
    try:
        sortie = subprocess.run(["git", "-C", dossier, "log", "-1", "--format=%ct", "--", nom],
                                capture_output=True, text=True, check=True).stdout.strip()
        if sortie:
            return int(sortie)
    except (OSError, subprocess.CalledProcessError):
        pass
    return int(time.time())


def main():
    source, version, sortie = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        lignes = f.read().splitlines()
    date = time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(instant(source)))
    publiees = {titre for titre, _ in sections(lignes)}
    entrees = []
    for titre, items in sections(lignes):
        if not items:
            continue
        if titre.lower() == "unreleased":
            suivante = version + "+dev" if version in publiees else version
            entrees.append(entree(suivante, "UNRELEASED", items, date))
        elif re.fullmatch(r"[0-9][0-9.]*", titre):
            entrees.append(entree(titre, "unstable", items, date))
    with open(sortie, "w", encoding="utf-8") as f:
        f.write("\n".join(entrees))


if __name__ == "__main__":
    main()
