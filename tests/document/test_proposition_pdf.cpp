// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QColor>
#include <csignal>
#include <filesystem>
#include <regex>

#include "document/proposition_pdf.h"
#include "fichiers/fichiers.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

Proposition deux_enseignants() {
    Proposition p;
    p.titre = "Proposition de répartition";
    p.etablissement = "Collège Nord";
    p.matiere = "Maths";
    p.date = "05/03/2026";
    p.solution = "Solution 1 sur 2";
    p.nombre = "2 répartition(s) admissible(s)";
    p.niveaux = {"6e", "5e"};
    p.lignes = {{"Alain", {2, 0}, "10.0h", "10.0h", ""}, {"Zoé", {0, 2}, "9.0h", "8.0h + 1.0h supp.", "1.0h"}};
    p.apercu = {{{"2", true, 0.0}, {"0–1", false, 0.5}}, {{"0", true, 0.0}, {"1–2", false, 0.5}}};
    p.choix_communs = {"Alain : 2 groupes de 6e dans toutes les répartitions.",
                       "Zoé : aucun groupe de 6e dans toutes les répartitions."};
    return p;
}

class PropositionPdf : public ::testing::Test {
protected:
    ContexteDessin contexte;
    test::DossierTemporaire dossier;
};

TEST_F(PropositionPdf, UnePageA4Paysage) {
    const std::string pdf = proposition_pdf(deux_enseignants());
    EXPECT_TRUE(pdf.starts_with("%PDF-"));
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    // A4 landscape in points.
    EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(/MediaBox \[0 0 842(\.0+)? 595(\.0+)?\])")));
}

// The file is replaced only once the new one is whole: a write that fails
// part-way (here the size limit of the process) leaves the old PDF as it was
// and no temporary file beside it.
TEST_F(PropositionPdf, EchecDEcritureLaisseLAncienPdf) {
    const fs::path chemin = dossier / "proposition.pdf";
    test::ecrire_fichier(chemin, "%PDF-1.4 ancienne proposition");
    rlimit avant{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &avant), 0);
    rlimit limite = avant;
    limite.rlim_cur = 1000;
    auto* signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    bool erreur = false;
    try {
        sauvegarder_proposition_pdf(deux_enseignants(), chemin);
    } catch (const ErreurFichier& e) {
        erreur = true;
        EXPECT_NE(std::string(e.what()).find("proposition.pdf"), std::string::npos) << e.what();
    }
    setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, signal_avant);
    EXPECT_TRUE(erreur);
    EXPECT_EQ(test::lire_fichier(chemin), "%PDF-1.4 ancienne proposition");
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), {}), 1);

    sauvegarder_proposition_pdf(deux_enseignants(), chemin);
    EXPECT_TRUE(test::lire_fichier(chemin).starts_with("%PDF-"));
}

// Settled cells green, open ones orange, stronger the more open; always a mix
// with the background, so light text stays light-on-dark and dark text
// dark-on-light.
TEST(CouleurCase, MelangeAvecLeFond) {
    for (const QColor& fond : {QColor(Qt::white), QColor(40, 40, 40)}) {
        const bool clair = fond.lightness() > 128;
        const QColor forcee = couleur_case(fond, true, 0.0);
        EXPECT_GT(forcee.green(), forcee.red());
        const QColor peu = couleur_case(fond, false, 0.1), beaucoup = couleur_case(fond, false, 0.7);
        EXPECT_GT(peu.red(), peu.blue());
        for (const QColor& c : {forcee, peu, beaucoup}) {
            if (clair)
                EXPECT_GT(c.lightness(), 120) << c.name().toStdString();
            else
                EXPECT_LT(c.lightness(), 120) << c.name().toStdString();
        }
        // Further from the background the more open the cell.
        auto ecart = [&](const QColor& c) {
            return std::abs(c.red() - fond.red()) + std::abs(c.green() - fond.green()) +
                   std::abs(c.blue() - fond.blue());
        };
        EXPECT_LT(ecart(peu), ecart(beaucoup));
    }
}

}  // namespace
}  // namespace orvanel
