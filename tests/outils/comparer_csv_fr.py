#!/usr/bin/env python3
"""Writes both CSV reports of one preferences file with orvanel-recherche, then
reads them back as a spreadsheet would: the French one must give the same
cells as the plain one, decimal numbers with a comma and formula-like texts
behind an apostrophe.

comparer_csv_fr.py ORVANEL_RECHERCHE FICHIER.json DOSSIER [--protege N]
--protege N: at least N cells must have been guarded."""

import csv
import re
import subprocess
import sys
from pathlib import Path

DECIMAL = re.compile(r"^-?\d+\.\d+$")
FORMULE = tuple("=+-@\t\r")


def lire(chemin, separateur):
    octets = chemin.read_bytes()
    assert octets.startswith(b"\xef\xbb\xbf"), f"{chemin}: pas de BOM"
    assert octets.count(b"\n") == octets.count(b"\r\n"), f"{chemin}: fin de ligne autre que CR LF"
    with chemin.open(encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f, delimiter=separateur))


def attendue(cellule):
    if DECIMAL.match(cellule):
        return cellule.replace(".", ",")
    if cellule.startswith(FORMULE):
        return "'" + cellule
    return cellule


def main():
    programme, entree, dossier = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    protege_min = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[4] == "--protege" else 0
    dossier.mkdir(parents=True, exist_ok=True)
    simple, francais = dossier / "simple.csv", dossier / "francais.csv"
    for f in (simple, francais):
        f.unlink(missing_ok=True)
    subprocess.run([programme, entree, "--csv", str(simple), "--csv-fr", str(francais)], check=True,
                   stdout=subprocess.DEVNULL)

    rangs_simples, rangs_francais = lire(simple, ","), lire(francais, ";")
    assert len(rangs_simples) == len(rangs_francais), (len(rangs_simples), len(rangs_francais))
    decimales = protegees = 0
    for n, (s, f) in enumerate(zip(rangs_simples, rangs_francais), start=1):
        if s and s[0] == "Date":  # the two files may be written a second apart
            continue
        assert [attendue(c) for c in s] == f, f"rang {n} :\n  {s}\n  {f}"
        decimales += sum(1 for c in s if DECIMAL.match(c))
        protegees += sum(1 for c in s if c.startswith(FORMULE))
        # A spreadsheet reading the comma as decimal mark gets the same number.
        for cs, cf in zip(s, f):
            if DECIMAL.match(cs):
                assert float(cf.replace(",", ".")) == float(cs)
    assert decimales > 0, "aucun nombre décimal comparé"
    assert protegees >= protege_min, f"{protegees} cellules protégées, {protege_min} attendues au moins"
    print(f"{len(rangs_simples)} rangs identiques, {decimales} nombres décimaux, {protegees} cellules protégées")


if __name__ == "__main__":
    main()
