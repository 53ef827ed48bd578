#include "document/proposition_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "fichiers/fichiers.h"

namespace orvanel {

namespace {

QString q(const std::string& texte) { return QString::fromStdString(texte); }

const QColor VERT(46, 160, 67);
const QColor ORANGE(230, 110, 20);
const QColor TRAIT(120, 120, 120);

// Lays the page out in millimetres over the device's pixels.
class Mise {
public:
    Mise(QPainter& peintre, const QPagedPaintDevice& page)
        : p_(peintre), px_(page.logicalDpiX() / 25.4), zone_(page.pageLayout().paintRect(QPageLayout::Millimeter)) {}

    double largeur() const { return zone_.width(); }
    double hauteur() const { return zone_.height(); }
    QRectF r(double x, double y, double l, double h) const { return {x * px_, y * px_, l * px_, h * px_}; }

    void police(double points, bool gras = false) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(points);
        f.setBold(gras);
        p_.setFont(f);
    }
    // The text's width in millimetres in the current font.
    double mesure(const QString& t) const { return QFontMetricsF(p_.font(), p_.device()).horizontalAdvance(t) / px_; }
    // The largest size up to points at which every text fits in l mm.
    double taille_pour(const QStringList& textes, double l, double points, bool gras = false) {
        for (; points > 5.0; points -= 0.5) {
            police(points, gras);
            if (std::all_of(textes.begin(), textes.end(), [&](const QString& t) { return mesure(t) <= l; })) break;
        }
        return points;
    }
    void texte(double x, double y, double l, double h, const QString& t, int alignement = Qt::AlignLeft) {
        p_.drawText(r(x, y, l, h), alignement | Qt::AlignVCenter, t);
    }
    void case_(double x, double y, double l, double h, const QColor& fond) {
        p_.setPen(QPen(TRAIT, 0.2 * px_));
        p_.setBrush(fond);
        p_.drawRect(r(x, y, l, h));
        p_.setBrush(Qt::NoBrush);
        p_.setPen(Qt::black);
    }
    void ligne(double x1, double y, double x2) {
        p_.setPen(QPen(TRAIT, 0.3 * px_));
        p_.drawLine(QPointF(x1 * px_, y * px_), QPointF(x2 * px_, y * px_));
        p_.setPen(Qt::black);
    }

private:
    QPainter& p_;
    double px_;
    QRectF zone_;
};

// The teacher × level table of the solution: groups, hours, service,
// overtime. Returns its height.
void dessiner_tableau(Mise& m, const Proposition& p, double x, double y, double l, double h) {
    QStringList entetes{QStringLiteral("Enseignant")};
    for (const std::string& n : p.niveaux) entetes << q(n);
    entetes << QStringLiteral("Heures") << QStringLiteral("Service") << QStringLiteral("Heures sup.");
    const int nb_niveaux = static_cast<int>(p.niveaux.size());
    const double rang = std::clamp(h / static_cast<double>(p.lignes.size() + 1), 4.5, 8.0);
    double points = std::min(11.0, rang * 72.0 / 25.4 * 0.55);

    // Widths from the longest text of each column, the levels sharing what remains.
    QStringList noms{entetes.front()}, heures{entetes[nb_niveaux + 1]}, services{entetes[nb_niveaux + 2]},
        sup{entetes[nb_niveaux + 3]};
    for (const LigneProposition& ligne : p.lignes) {
        noms << q(ligne.enseignant);
        heures << q(ligne.heures);
        services << q(ligne.service);
        sup << q(ligne.heures_sup);
    }
    QStringList niveaux;
    for (int i = 1; i <= nb_niveaux; ++i) niveaux << entetes[i];
    double l_nom = 0, l_heures = 0, l_service = 0, l_sup = 0, l_niveau = 0;
    const double marge = 3.0;
    for (;; points -= 0.5) {
        m.police(points, true);
        auto plus_large = [&](const QStringList& t) {
            double r = 0;
            for (const QString& s : t) r = std::max(r, m.mesure(s));
            return r + marge;
        };
        l_nom = plus_large(noms);
        l_heures = plus_large(heures);
        l_service = plus_large(services);
        l_sup = plus_large(sup);
        l_niveau = std::max(plus_large(niveaux), 9.0);
        const double reste = l - l_nom - l_heures - l_service - l_sup;
        if (reste >= l_niveau * nb_niveaux || points <= 5.0) {
            l_niveau = std::max(l_niveau, std::min(reste / std::max(nb_niveaux, 1), 22.0));
            break;
        }
    }
    std::vector<double> largeurs{l_nom};
    for (int i = 0; i < nb_niveaux; ++i) largeurs.push_back(l_niveau);
    largeurs.insert(largeurs.end(), {l_heures, l_service, l_sup});

    auto ecrire_rang = [&](double yy, const QStringList& cellules, bool gras, const QColor& fond) {
        double xx = x;
        m.police(points, gras);
        for (int c = 0; c < cellules.size(); ++c) {
            const double lc = largeurs[static_cast<std::size_t>(c)];
            m.case_(xx, yy, lc, rang, fond);
            m.texte(xx + 1.2, yy, lc - 2.4, rang, cellules[c], c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
            xx += lc;
        }
    };
    ecrire_rang(y, entetes, true, QColor(230, 230, 230));
    double yy = y + rang;
    for (const LigneProposition& ligne : p.lignes) {
        QStringList cellules{q(ligne.enseignant)};
        for (std::int64_t g : ligne.groupes) cellules << QString::number(g);
        cellules << q(ligne.heures) << q(ligne.service) << q(ligne.heures_sup);
        ecrire_rang(yy, cellules, false, Qt::white);
        yy += rang;
    }
}

// The overview grid, coloured by how settled each cell is, and its legend.
void dessiner_apercu(Mise& m, const Proposition& p, double x, double y, double l, double h) {
    m.police(11, true);
    m.texte(x, y, l, 6, QStringLiteral("Synthèse de toutes les répartitions"));
    y += 7;
    if (p.apercu.empty()) {
        m.police(9);
        m.texte(x, y, l, 6, q(p.apercu_absent));
        return;
    }
    const double legende = 24.0;
    const double rang = std::clamp((h - 7 - legende) / static_cast<double>(p.apercu.size() + 1), 4.0, 8.0);
    QStringList noms;
    for (const LigneProposition& ligne : p.lignes) noms << q(ligne.enseignant);
    const double points = std::min(10.0, rang * 72.0 / 25.4 * 0.5);
    m.police(points);
    double l_nom = 0;
    for (const QString& n : noms) l_nom = std::max(l_nom, m.mesure(n) + 2.5);
    l_nom = std::min(l_nom, l * 0.4);
    const double l_case = std::min(20.0, (l - l_nom) / std::max<double>(1.0, static_cast<double>(p.niveaux.size())));

    m.police(points, true);
    for (std::size_t c = 0; c < p.niveaux.size(); ++c)
        m.texte(x + l_nom + static_cast<double>(c) * l_case, y, l_case, rang, q(p.niveaux[c]), Qt::AlignHCenter);
    double yy = y + rang;
    for (std::size_t i = 0; i < p.apercu.size(); ++i) {
        m.police(points);
        m.texte(x, yy, l_nom - 1.0, rang, noms[static_cast<int>(i)]);
        for (std::size_t c = 0; c < p.apercu[i].size(); ++c) {
            const CaseApercu& cas = p.apercu[i][c];
            const double xx = x + l_nom + static_cast<double>(c) * l_case;
            m.case_(xx, yy, l_case, rang, couleur_case(Qt::white, cas.forcee, cas.ouverture));
            m.police(points, cas.forcee);
            m.texte(xx, yy, l_case, rang, q(cas.texte), Qt::AlignHCenter);
        }
        yy += rang;
    }

    // The legend: one settled swatch, then the open shades from one
    // dominant count to even shares.
    yy += 3;
    m.police(8.5);
    const double carre = 4.0;
    m.case_(x, yy, carre * 3, carre, couleur_case(Qt::white, true, 0));
    m.texte(x + carre * 3 + 2, yy - 0.5, l - carre * 3 - 2, carre + 1,
            QStringLiteral("Même nombre de groupes dans toutes les répartitions"));
    yy += carre + 2;
    for (int k = 0; k < 3; ++k)
        m.case_(x + k * carre, yy, carre, carre, couleur_case(Qt::white, false, 0.25 * (k + 1)));
    m.texte(x + carre * 3 + 2, yy - 0.5, l - carre * 3 - 2, carre + 1,
            QStringLiteral("Nombre variable (du plus petit au plus grand) : plus la case est foncée,"));
    yy += carre + 0.5;
    m.texte(x + carre * 3 + 2, yy - 0.5, l - carre * 3 - 2, carre + 1,
            QStringLiteral("plus les répartitions se partagent entre plusieurs nombres"));
}

}  // namespace

ContexteDessin::ContexteDessin() {
    if (QGuiApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nom[] = "orvanel";
    static char* argv[] = {nom, nullptr};
    application_ = std::make_unique<QGuiApplication>(argc, argv);
}

ContexteDessin::~ContexteDessin() = default;

QColor couleur_case(const QColor& fond, bool forcee, double ouverture) {
    const QColor& teinte = forcee ? VERT : ORANGE;
    const double force = forcee ? 0.45 : 0.12 + 0.6 * std::min(1.0, ouverture / 0.75);
    auto melange = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * force)); };
    return QColor(melange(fond.red(), teinte.red()), melange(fond.green(), teinte.green()),
                  melange(fond.blue(), teinte.blue()));
}

void dessiner_proposition(QPainter& peintre, const QPagedPaintDevice& page, const Proposition& p) {
    Mise m(peintre, page);
    const double l = m.largeur(), h = m.hauteur();
    peintre.setPen(Qt::black);

    m.police(17, true);
    m.texte(0, 0, l, 9, q(p.titre));
    m.police(10);
    m.texte(0, 0, l, 9, q(p.date), Qt::AlignRight);
    double y = 10;
    std::string lieu = p.etablissement;
    if (!p.matiere.empty()) lieu += (lieu.empty() ? "" : " — ") + p.matiere;
    if (!lieu.empty()) {
        m.taille_pour({q(lieu)}, l, 12);
        m.texte(0, y, l, 6, q(lieu));
        y += 6.5;
    }
    m.taille_pour({q(p.nombre)}, l, 11, true);
    m.texte(0, y, l, 6, q(p.nombre));
    y += 6;
    m.taille_pour({q(p.solution)}, l, 10);
    m.texte(0, y, l, 6, q(p.solution));
    y += 7.5;
    m.ligne(0, y, l);
    y += 3;

    // The forced choices at the foot, on two columns beyond eight teachers.
    const int colonnes = p.choix_communs.size() > 8 ? 2 : 1;
    const auto par_colonne = static_cast<double>((p.choix_communs.size() + colonnes - 1) / colonnes);
    const double interligne = 4.6;
    const double bas = p.choix_communs.empty() ? 0.0 : 9.0 + par_colonne * interligne;
    const double corps = h - y - bas - 4;

    const double l_tableau = l * 0.56;
    dessiner_tableau(m, p, 0, y, l_tableau - 6, corps);
    dessiner_apercu(m, p, l_tableau, y, l - l_tableau, corps);

    if (p.choix_communs.empty()) return;
    y = h - bas;
    m.ligne(0, y, l);
    y += 1.5;
    m.police(11, true);
    m.texte(0, y, l, 6, QStringLiteral("Choix communs à toutes les répartitions"));
    y += 7;
    QStringList phrases;
    for (const std::string& s : p.choix_communs) phrases << q(s);
    const double l_colonne = l / colonnes;
    m.taille_pour(phrases, l_colonne - 4, 9.5);
    for (int i = 0; i < phrases.size(); ++i) {
        const int c = i / static_cast<int>(par_colonne);
        const double yy = y + (i - c * par_colonne) * interligne;
        m.texte(c * l_colonne, yy, l_colonne - 4, interligne, phrases[i]);
    }
}

std::string proposition_pdf(const Proposition& p) {
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&tampon);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        pdf.setTitle(q(p.titre));
        pdf.setCreator(QStringLiteral("Orvanel"));
        QPainter peintre(&pdf);
        dessiner_proposition(peintre, pdf, p);
    }
    return octets.toStdString();
}

void sauvegarder_proposition_pdf(const Proposition& p, const std::filesystem::path& chemin) {
    ecrire_fichier_atomique(chemin, proposition_pdf(p));
}

}  // namespace orvanel
