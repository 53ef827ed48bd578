#pragma once
// French for the texts that Qt's own dialogs show (standard buttons, the
// file dialog, the entry fields' context menu), since the system may have no
// Qt translations installed.

#include <QTranslator>

namespace orvanel {

class TraductionQt : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* contexte, const char* source, const char* precision = nullptr,
                      int n = -1) const override;
};

}  // namespace orvanel
