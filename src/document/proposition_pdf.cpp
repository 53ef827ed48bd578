// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/proposition_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <vector>

#include "fichiers/fichiers.h"

namespace orvanel {

namespace {

// Draws a proposal on one landscape page and returns it as PDF bytes. Layout is computed in
// millimetres: Mise converts to device pixels and owns the font and pen changes, while Tableau and
// Apercu measure themselves in their constructors and draw from their own origin.
// dessiner_proposition goes down the page with a running y, reserves the foot for the common
// choices, then hands both blocks to placer, which moves and shrinks them. All share one QPainter,
// so every measurement depends on the font set just before it.
QString q(const std::string& texte) { return QString::fromStdString(texte); }

const QColor VERT(46, 160, 67);
const QColor ORANGE(230, 110, 20);
const QColor TRAIT(120, 120, 120);

// Lays the page out in millimetres over the device's pixels.
class Mise {
public:
    // Pixels per millimetre come from the device's dpi: at 300 dpi, 300 / 25.4 is about 11.8. Only
    // the width and height of the paint rectangle are used, since the painter's origin already
    // sits at the corner inside the margins; A4 landscape with 12 mm margins leaves about 273 by
    // 186 mm.
    Mise(QPainter& peintre, const QPagedPaintDevice& page)
        : p_(peintre), px_(page.logicalDpiX() / 25.4), zone_(page.pageLayout().paintRect(QPageLayout::Millimeter)) {}

    double largeur() const { return zone_.width(); }
    double hauteur() const { return zone_.height(); }
    QRectF r(double x, double y, double l, double h) const { return {x * px_, y * px_, l * px_, h * px_}; }

    // The font stays on the painter until the next call, and both mesure and texte read it from
    // there. Call this before measuring, with the same size and weight the text will be drawn in,
    // or widths and drawing disagree.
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
        // Steps down by half a point and stops at the first size where the widest text fits. The
        // loop leaves that size set on the painter, which is what dessiner_proposition relies on:
        // it ignores the returned value and draws straight away.
        for (; points > 5.0; points -= 0.5) {
            police(points, gras);
            if (std::all_of(textes.begin(), textes.end(), [&](const QString& t) { return mesure(t) <= l; })) break;
        }
        return points;
    }
    void texte(double x, double y, double l, double h, const QString& t, int alignement = Qt::AlignLeft) {
        p_.drawText(r(x, y, l, h), alignement | Qt::AlignVCenter, t);
    }
    // Ends with no brush and a black pen, so that text drawn next over the cell is black and later
    // shapes are not filled by accident. The fill covers what lies beneath, so a cell must be
    // drawn before its text.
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

// The size a block takes at its natural scale, in millimetres.
struct Taille {
    double largeur = 0;
    double hauteur = 0;
};

// The width of the longest text in the current font, plus a margin.
double plus_large(const Mise& m, const QStringList& textes, double marge) {
    double r = 0;
    for (const QString& t : textes) r = std::max(r, m.mesure(t));
    return r + marge;
}

// Draws a block at (x, y) scaled down to fit l when its natural width
// passes it: a department of many levels or long names keeps every text
// whole, only smaller. Returns the size it took.
Taille placer(QPainter& peintre, const QPagedPaintDevice& page, double x, double y, double l, Taille naturelle,
              const std::function<void()>& dessiner) {
    const double px = page.logicalDpiX() / 25.4;
    // The factor never exceeds 1, so a block is shrunk but not enlarged. A table 200 mm wide in a
    // space of 147 gets 0.735, and its height shrinks in the same ratio, so a block built to fit a
    // height still fits it.
    const double f = naturelle.largeur > l ? l / naturelle.largeur : 1.0;
    peintre.save();
    // The move comes before the scaling, so that x and y are page millimetres untouched by f. The
    // block then draws from (0, 0) in its natural size. save and restore also bring back the font,
    // pen and brush the block changed.
    peintre.translate(x * px, y * px);
    peintre.scale(f, f);
    dessiner();
    peintre.restore();
    return {naturelle.largeur * f, naturelle.hauteur * f};
}

// The teacher × level table of the solution: groups, hours, service,
// overtime; rows of at most 8 mm that fill the height h.
class Tableau {
public:
    Tableau(Mise& m, const Proposition& p, double h) : m_(m), p_(p) {
        entetes_ << QStringLiteral("Enseignant");
        for (const std::string& n : p.niveaux) entetes_ << q(n);
        entetes_ << QStringLiteral("Heures") << QStringLiteral("Service") << QStringLiteral("Heures sup.");
        // One row more than the teachers, for the header. With 20 teachers and 120 mm, 120 / 21
        // gives rows of 5.7 mm; with few teachers the 8 mm cap applies.
        rang_ = std::min(8.0, h / static_cast<double>(p.lignes.size() + 1));
        // Converts the row height to points (72 to the inch) and takes 55 % of it, so text keeps
        // clear of the borders. Rows of 5.7 mm give about 8.9 points, and rows of 8 mm reach the
        // cap of 11.
        points_ = std::min(11.0, rang_ * 72.0 / 25.4 * 0.55);
        std::vector<QStringList> colonnes(static_cast<std::size_t>(entetes_.size()));
        for (int c = 0; c < entetes_.size(); ++c) colonnes[static_cast<std::size_t>(c)] << entetes_[c];
        // Gathers the cells by column to find each column's widest text. A row holds a name, its
        // groups and three hour texts, so a line must not have more group counts than there are
        // levels, or the index passes the end of colonnes.
        for (const QStringList& cellules : rangs())
            for (int c = 0; c < cellules.size(); ++c) colonnes[static_cast<std::size_t>(c)] << cellules[c];
        // Widths are taken in bold, the header's weight, so they also suit the regular rows. The
        // margin of half a row height matches the quarter that ecrire_rang leaves on each side.
        m.police(points_, true);
        const double marge = rang_ * 0.5;
        for (std::size_t c = 0; c < colonnes.size(); ++c) {
            // Column 0 is the teacher and the levels follow from 1. Level columns get a minimum
            // width of 1.6 rows, so that a short name over single digits does not make a sliver.
            const bool niveau = c > 0 && c <= p.niveaux.size();
            largeurs_.push_back(std::max(plus_large(m, colonnes[c], marge), niveau ? rang_ * 1.6 : 0.0));
            taille_.largeur += largeurs_.back();
        }
        taille_.hauteur = rang_ * static_cast<double>(p.lignes.size() + 1);
    }

    Taille taille() const { return taille_; }

    void dessiner() {
        ecrire_rang(0, entetes_, true, QColor(230, 230, 230));
        double y = rang_;
        for (const QStringList& cellules : rangs()) {
            ecrire_rang(y, cellules, false, Qt::white);
            y += rang_;
        }
    }

private:
    std::vector<QStringList> rangs() const {
        std::vector<QStringList> r;
        for (const LigneProposition& ligne : p_.lignes) {
            QStringList cellules{q(ligne.enseignant)};
            for (std::int64_t g : ligne.groupes) cellules << QString::number(g);
            cellules << q(ligne.heures) << q(ligne.service) << q(ligne.heures_sup);
            r.push_back(cellules);
        }
        return r;
    }

    void ecrire_rang(double y, const QStringList& cellules, bool gras, const QColor& fond) {
        double x = 0;
        for (int c = 0; c < cellules.size(); ++c) {
            const double l = largeurs_[static_cast<std::size_t>(c)];
            m_.case_(x, y, l, rang_, fond);
            m_.police(points_, gras);
            m_.texte(x + rang_ * 0.25, y, l - rang_ * 0.5, rang_, cellules[c],
                     c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
            x += l;
        }
    }

    Mise& m_;
    const Proposition& p_;
    QStringList entetes_;
    double rang_ = 0, points_ = 0;
    std::vector<double> largeurs_;
    Taille taille_;
};

// The overview grid, coloured by how settled each cell is, and its legend
// below it, in the height h.
class Apercu {
public:
    Apercu(Mise& m, const Proposition& p, double h) : m_(m), p_(p) {
        for (const LigneProposition& ligne : p.lignes) noms_ << q(ligne.enseignant);
        // The title and legend heights come off first, and the rows share the rest with the
        // header. For 120 mm and 10 teachers, (120 - 7 - 20) / 11 is 8.45, capped to 8.
        rang_ = std::min(8.0, (h - TITRE - LEGENDE) / static_cast<double>(p.apercu.size() + 1));
        points_ = std::min(10.0, rang_ * 72.0 / 25.4 * 0.5);
        m.police(points_);
        // Names are measured in the regular weight they are drawn in, while the cells below are
        // measured in bold because forced ones are drawn bold.
        l_nom_ = plus_large(m, noms_, 2.5);
        QStringList cases;
        for (const std::string& n : p.niveaux) cases << q(n);
        for (const auto& rang : p.apercu)
            for (const CaseApercu& c : rang) cases << q(c.texte);
        m.police(points_, true);
        // All cells share one width. The lower bound cannot pass the upper one, as std::clamp
        // requires: rows are at most 8 mm, and 1.8 times that is 14.4, under 20.
        l_case_ = std::clamp(plus_large(m, cases, 2.5), rang_ * 1.8, 20.0);
        m.police(8.5);
        // The legend text starts after three swatches and a gap, 4 * 3 + 2 = 14 mm, so that offset
        // is added to its longest line. A department with few levels then gets a block as wide as
        // its legend, and placer scales both together.
        const double legende = plus_large(m, {LIGNES_LEGENDE[0], LIGNES_LEGENDE[1], LIGNES_LEGENDE[2]}, CARRE * 3 + 2);
        taille_.largeur = std::max(l_nom_ + l_case_ * static_cast<double>(p.niveaux.size()), legende);
        taille_.hauteur = TITRE + rang_ * static_cast<double>(p.apercu.size() + 1) + LEGENDE;
    }

    Taille taille() const { return taille_; }

    void dessiner() {
        m_.police(11, true);
        m_.texte(0, 0, taille_.largeur, 6, QStringLiteral("Synthèse de toutes les répartitions"));
        double y = TITRE;
        m_.police(points_, true);
        for (std::size_t c = 0; c < p_.niveaux.size(); ++c)
            m_.texte(l_nom_ + static_cast<double>(c) * l_case_, y, l_case_, rang_, q(p_.niveaux[c]), Qt::AlignHCenter);
        y += rang_;
        for (std::size_t i = 0; i < p_.apercu.size(); ++i) {
            m_.police(points_);
            // Names come from p.lignes but rows from p.apercu, so both must list the teachers in
            // the same order, with no more overview rows than lines.
            m_.texte(0, y, l_nom_ - 1.0, rang_, noms_[static_cast<int>(i)]);
            for (std::size_t c = 0; c < p_.apercu[i].size(); ++c) {
                const CaseApercu& cas = p_.apercu[i][c];
                const double x = l_nom_ + static_cast<double>(c) * l_case_;
                m_.case_(x, y, l_case_, rang_, couleur_case(Qt::white, cas.forcee, cas.ouverture));
                m_.police(points_, cas.forcee);
                m_.texte(x, y, l_case_, rang_, q(cas.texte), Qt::AlignHCenter);
            }
            y += rang_;
        }

        // One settled swatch, then the open shades from one dominant count
        // to counts sharing the solutions evenly.
        y += 3;
        // The legend uses 18 mm from the last row: 3 of gap, 6 for the first swatch, 4.5 to the
        // second text line and 4.5 to the bottom of the third. LEGENDE reserves 20, so a change to
        // these steps must stay within it.
        m_.police(8.5);
        const double texte = CARRE * 3 + 2;
        m_.case_(0, y, CARRE * 3, CARRE, couleur_case(Qt::white, true, 0));
        m_.texte(texte, y - 0.5, taille_.largeur - texte, CARRE + 1, LIGNES_LEGENDE[0]);
        y += CARRE + 2;
        for (int k = 0; k < 3; ++k)
            m_.case_(k * CARRE, y, CARRE, CARRE, couleur_case(Qt::white, false, 0.25 * (k + 1)));
        // The second and third texts are one sentence over two lines, so the third has no swatch
        // of its own.
        m_.texte(texte, y - 0.5, taille_.largeur - texte, CARRE + 1, LIGNES_LEGENDE[1]);
        y += CARRE + 0.5;
        m_.texte(texte, y - 0.5, taille_.largeur - texte, CARRE + 1, LIGNES_LEGENDE[2]);
    }

private:
    static constexpr double TITRE = 7.0, LEGENDE = 20.0, CARRE = 4.0;
    inline static const QString LIGNES_LEGENDE[] = {
        QStringLiteral("Même nombre de groupes dans toutes les répartitions"),
        QStringLiteral("Nombre variable (du plus petit au plus grand) : plus la case est foncée,"),
        QStringLiteral("plus les répartitions se partagent entre plusieurs nombres"),
    };

    Mise& m_;
    const Proposition& p_;
    QStringList noms_;
    double rang_ = 0, points_ = 0, l_nom_ = 0, l_case_ = 0;
    Taille taille_;
};

}  // namespace

ContexteDessin::ContexteDessin() {
    // With an application already running, application_ stays null and the destructor has nothing
    // to end.
    if (QGuiApplication::instance() != nullptr) return;
    // Must be set before the application is constructed, because Qt chooses its platform plugin
    // then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static
    // rather than locals of the constructor.
    static int argc = 1;
    static char nom[] = "orvanel";
    static char* argv[] = {nom, nullptr};
    application_ = std::make_unique<QGuiApplication>(argc, argv);
    // The application takes the desktop's locale; numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
}

// Defined here, where QGuiApplication is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
ContexteDessin::~ContexteDessin() = default;

QColor couleur_case(const QColor& fond, bool forcee, double ouverture) {
    const QColor& teinte = forcee ? VERT : ORANGE;
    // A settled cell has a fixed strength and ignores ouverture. An open one goes from 0.12, still
    // visibly tinted, to 0.72 once ouverture reaches 0.75: 0.25 gives 0.32, which turns white into
    // (247, 209, 180).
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
    // The dash goes in only when both parts exist, so a lone school or subject stands by itself.
    // With neither, the line is skipped and y does not move.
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

    // The forced choices at the foot, on up to three columns.
    const std::size_t n = p.choix_communs.size();
    // Up to 8 choices take one column, 9 to 20 two, more than 20 three. The next line rounds up
    // with integer division: 10 choices make (10 + 1) / 2 = 5 per column.
    const int colonnes = n > 20 ? 3 : n > 8 ? 2 : 1;
    const auto par_colonne = static_cast<double>((n + colonnes - 1) / colonnes);
    const double interligne = par_colonne > 8 ? 4.0 : 4.6;
    // Height kept at the foot: 9 mm for the rule and heading, then the lines. Five lines of 4.6 mm
    // make 32 mm. It must be known before the table, whose height is what remains between y and
    // the foot.
    const double bas = n == 0 ? 0.0 : 9.0 + par_colonne * interligne;
    const double corps = h - y - bas - 4;

    // The table on the left, at most 56 % of the width when the overview
    // follows; the overview in what remains.
    const double note = p.apercu.empty() ? 14.0 : 0.0;
    Tableau tableau(m, p, corps - note);
    const Taille t =
        placer(peintre, page, 0, y, p.apercu.empty() ? l : l * 0.56 - 6, tableau.taille(), [&] { tableau.dessiner(); });
    if (p.apercu.empty()) {
        m.police(9);
        peintre.drawText(m.r(0, y + t.hauteur + 3, l, note - 3), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         q(p.apercu_absent));
    } else {
        Apercu apercu(m, p, corps);
        // Starts from the width the table really took, so a narrow table leaves more room to the
        // overview.
        const double x = t.largeur + 8;
        placer(peintre, page, x, y, l - x, apercu.taille(), [&] { apercu.dessiner(); });
    }

    if (n == 0) return;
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
        // Fills column by column: with 5 per column, choice 7 goes to column 1, third line.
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
    // Read only after the inner block closes: the painter ends first, then the writer, and the end
    // of the PDF reaches the buffer by then. Reading earlier would give a truncated document.
    return octets.toStdString();
}

void sauvegarder_proposition_pdf(const Proposition& p, const std::filesystem::path& chemin) {
    ecrire_fichier_atomique(chemin, proposition_pdf(p));
}

}  // namespace orvanel
