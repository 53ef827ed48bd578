#!/usr/bin/env python3
"""Writes the scaling series of generated departments within the exact
count's reach (at most 7 levels and 60 teachers), from the shapes of
generer_departements.py, each from its own fixed seed:

  lycee_NxL      N teachers, the first L lycée levels
  college_N      N teachers, the 4 collège levels
  ouvert_NxL     N teachers, L lycée levels that every teacher may take,
                 without any maximum, wish or block split

Usage: bench/serie_echelle.py DOSSIER
"""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import generer_departements as g  # noqa: E402


def ouvert(graine, n, nb_niveaux):
    niveaux = [(nom, h, borne, True) for nom, h, borne, _ in g.NIVEAUX_LYCEE[:nb_niveaux]]
    d = g.departement(graine, n, niveaux)
    for fiche in d["enseignants"].values():
        fiche.update({"niveaux": {}, "niveau_souhait": "", "bloc1": "", "bloc2": "", "contrainte_repartition": None})
    return d


def serie():
    for n, l in [(16, 6), (16, 7), (24, 6), (24, 7)]:
        for k in range(3):
            yield f"lycee_{n}x{l}_{k}", g.departement(100 * n + l + 7 * k, n, g.NIVEAUX_LYCEE[:l])
    for n in [16, 24, 32, 40, 48, 60]:
        for k in range(3):
            yield f"college_{n}_{k}", g.departement(5000 + n + 7 * k, n, g.NIVEAUX_COLLEGE)
    for n, l in [(16, 6), (16, 7), (24, 6), (24, 7)]:
        yield f"ouvert_{n}x{l}", ouvert(9000 + 100 * n + l, n, l)
    for n in [32, 60]:
        yield f"lycee_{n}x6", g.departement(7000 + n, n, g.NIVEAUX_LYCEE[:6])


def main():
    dossier = pathlib.Path(sys.argv[1])
    dossier.mkdir(parents=True, exist_ok=True)
    for nom, d in serie():
        texte = json.dumps(d, ensure_ascii=False, indent=4)
        (dossier / (nom + ".json")).write_text(texte + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
