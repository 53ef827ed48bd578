#!/usr/bin/env python3
"""Writes the generated benchmark departments of bench/departements.

Each department is drawn from its own fixed seed, so running this script
again rewrites the same files byte for byte:

  e_lycee_16x6 ... k_lycee_16x10              16 teachers, 6 to 10 levels
  h_college_40, i_college_60, q_college_100   40 / 60 / 100 teachers, 4 levels
  l_lycee_32x6, m_lycee_60x6, n_lycee_120x6   32 / 60 / 120 teachers, 6 levels
  o_ouvert_16x8, p_ouvert_16x10               16 teachers, 8 / 10 levels, open

Shape: levels of 3 to 5.5 h, teachers at 9 to 18 h plus 0 to 4 HSA, a few
maxima, wishes and block splits; in a lycée the technological and optional
levels are open to some teachers only. In an open department every teacher
may take every level: no level closed, no maximum, no wish, as before any
entry is made (block splits stay). The groups of each level are drawn
so that the department's hours lie between its services and its services
plus overtime, which leaves room for many solutions.

Usage: bench/generer_departements.py [DOSSIER]   (default: bench/departements)
"""

import json
import pathlib
import random
import sys

PRENOMS = [
    "Adèle", "Basile", "Chloé", "Damien", "Élise", "Fabien", "Gisèle", "Hervé", "Iris", "Jérôme",
    "Katia", "Lucien", "Maëlle", "Noël", "Océane", "Pascal", "Quentin", "Rose", "Sylvain", "Thaïs",
    "Ugo", "Valérie", "William", "Xavier", "Yasmine", "Zoé",
]
NOMS = [
    "Arnaud", "Besson", "Charpentier", "Delorme", "Étienne", "Ferrand", "Guérin", "Hamon", "Imbert",
    "Jolly", "Klein", "Lacroix", "Masson", "Noiret", "Olivier", "Poulain", "Rivière", "Sauvage",
    "Tessier", "Vidal",
]

# name, hours, structural bound, open to all teachers
NIVEAUX_LYCEE = [
    ("2nde", 4.0, 4, True),
    ("1re Spé", 4.0, 4, True),
    ("Tle Spé", 5.5, 3, True),
    ("1re Techno", 3.0, 3, False),
    ("Tle Techno", 3.0, 3, False),
    ("Tle Expertes", 3.0, 2, False),
    ("Tle Complém.", 3.0, 2, False),
    ("1re Option", 3.5, 2, False),
    ("Tle Option", 3.5, 2, False),
    ("2nde SNT", 3.0, 3, False),
]
NIVEAUX_COLLEGE = [
    ("6e", 5.5, 3, True),
    ("5e", 4.0, 3, True),
    ("4e", 4.0, 3, True),
    ("3e", 4.0, 2, True),
]


def nombre(x):
    return str(int(x)) if float(x).is_integer() else str(x)


def enseignants(rng, n):
    noms = set()
    while len(noms) < n:
        noms.add(rng.choice(PRENOMS) + " " + rng.choice(NOMS))
    resultat = []
    for nom in sorted(noms):
        hp = rng.choices([18, 15, 12, 9], weights=[10, 3, 2, 1])[0]
        hsa = rng.choice([1, 2, 2, 3, 4]) if hp >= 12 else rng.choice([1, 2])
        resultat.append((nom, hp, hsa))
    return resultat


# The most partial counts rendre_atteignable keeps after each teacher.
LARGEUR = 20000


def rendre_atteignable(profs, niveaux, groupes):
    """The groups moved to the nearest counts per distinct hours that the
    teachers' services can take together (levels, bounds and wishes aside):
    hours drawn freely often leave no allocation at all."""
    classes = sorted({h for _, h, _, _ in niveaux})
    voulu = tuple(sum(g for g, (_, h, _, _) in zip(groupes, niveaux) if h == c) for c in classes)
    plafond = [v + 12 for v in voulu]
    atteints = {tuple(0 for _ in classes)}
    siens_vus = []
    for _, hp, hsa in profs:
        siens = [()]
        for c in classes:
            siens = [s + (k,) for s in siens for k in range(7)]
        siens = [s for s in siens if sum(s) <= 6 and hp <= sum(k * c for k, c in zip(s, classes)) <= hp + hsa]
        suivants = set()
        for a in atteints:
            for s in siens:
                t = tuple(x + y for x, y in zip(a, s))
                if all(x <= p for x, p in zip(t, plafond)):
                    suivants.add(t)
        if len(suivants) > LARGEUR:
            # Only the counts closest to the share of the wanted ones that the
            # teachers so far should take: large departments stay quick.
            k = len(siens_vus) + 1
            part = [v * k / len(profs) for v in voulu]
            suivants = set(sorted(suivants, key=lambda t: (sum(abs(x - p) for x, p in zip(t, part)), t))[:LARGEUR])
        siens_vus.append(siens)
        atteints = suivants
    meilleur = min(atteints, key=lambda t: (sum(abs(x - v) for x, v in zip(t, voulu)), t))
    groupes = list(groupes)
    for c, x, v in zip(classes, meilleur, voulu):
        premier = next(i for i, (_, h, _, _) in enumerate(niveaux) if h == c)
        groupes[premier] += x - v
    return groupes


def departement(graine, nb_enseignants, niveaux, ouvert=False):
    rng = random.Random(graine)
    profs = enseignants(rng, nb_enseignants)
    sp = sum(hp for _, hp, _ in profs)
    shsa = sum(hsa for _, _, hsa in profs)
    # The department's hours: its services plus about 35 % of the overtime.
    cible = sp + 0.35 * shsa
    poids = [rng.uniform(0.7, 1.3) * (1.6 if ouvert else 0.6) for _, _, _, ouvert in niveaux]
    total_poids = sum(poids)
    groupes = [max(1, round(cible * p / total_poids / h)) for p, (_, h, _, _) in zip(poids, niveaux)]
    heures = sum(g * h for g, (_, h, _, _) in zip(groupes, niveaux))
    # Adjust the first level until the hours sit within the teachers' range.
    while heures > sp + 0.6 * shsa:
        groupes[0] -= 1
        heures -= niveaux[0][1]
    while heures < sp + 0.1 * shsa:
        groupes[0] += 1
        heures += niveaux[0][1]
    groupes = rendre_atteignable(profs, niveaux, groupes)

    table = [
        {"nom": nom, "heures": h, "groupes": g, "max_par_enseignant": borne}
        for (nom, h, borne, _), g in zip(niveaux, groupes)
    ]
    fermes = [nom for nom, _, _, ouvert in niveaux if not ouvert]
    fiches = {}
    for i, (nom, hp, hsa) in enumerate(profs):
        fiche = {
            "hp": nombre(hp),
            "hsa": nombre(hsa),
            "bloc1": "",
            "bloc2": "",
            "contrainte_repartition": None,
            "niveaux": {},
            "nb_niveaux_max": "",
            "niveau_souhait": "",
        }
        if not ouvert:
            # Each specialised level is closed to about a third of the teachers.
            for niveau in fermes:
                if rng.random() < 0.3:
                    fiche["niveaux"][niveau] = {"max": "0", "fixe": False}
            if rng.random() < 0.15:
                niveau = rng.choice([n for n, _, _, ouvert in niveaux if ouvert])
                fiche["niveaux"][niveau] = {"max": str(rng.choice([1, 2])), "fixe": False}
            if rng.random() < 0.1:
                fiche["niveau_souhait"] = rng.choice([n for n, _, _, _ in niveaux if n not in fiche["niveaux"]])
        if hp == 18 and i % 7 == 0:
            fiche["bloc1"], fiche["bloc2"] = "9", "9"
            fiche["contrainte_repartition"] = [9.0, 9.0]
        fiches[nom] = fiche
    return {
        "enseignants": fiches,
        "niveaux": table,
        "nb_niveaux_max_global": 3,
        "version": "2.0",
        "enseignants_liste": [nom for nom, _, _ in profs],
        "etablissement": "",
        "matiere": "",
    }


DEPARTEMENTS = {
    "e_lycee_16x6": (1606, 16, NIVEAUX_LYCEE[:6]),
    "f_lycee_16x7": (1607, 16, NIVEAUX_LYCEE[:7]),
    "g_lycee_16x8": (1608, 16, NIVEAUX_LYCEE[:8]),
    "j_lycee_16x9": (1609, 16, NIVEAUX_LYCEE[:9]),
    "k_lycee_16x10": (1610, 16, NIVEAUX_LYCEE[:10]),
    "h_college_40": (4004, 40, NIVEAUX_COLLEGE),
    "i_college_60": (6006, 60, NIVEAUX_COLLEGE),
    "q_college_100": (10005, 100, NIVEAUX_COLLEGE),
    "l_lycee_32x6": (3206, 32, NIVEAUX_LYCEE[:6]),
    "m_lycee_60x6": (6007, 60, NIVEAUX_LYCEE[:6]),
    "n_lycee_120x6": (12007, 120, NIVEAUX_LYCEE[:6]),
    "o_ouvert_16x8": (1708, 16, NIVEAUX_LYCEE[:8], True),
    "p_ouvert_16x10": (1710, 16, NIVEAUX_LYCEE[:10], True),
}


def main():
    dossier = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent / "departements"
    for nom, (graine, n, niveaux, *ouvert) in DEPARTEMENTS.items():
        texte = json.dumps(departement(graine, n, niveaux, *ouvert), ensure_ascii=False, indent=4)
        (dossier / (nom + ".json")).write_text(texte + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
