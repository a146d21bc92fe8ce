#pragma once
// "Print the birthday calendar": the calendar or the list, to a printer or
// into a PDF file.

#include "core/language.h"
#include "gladwick/printlayout.h"

#include <QDialog>

class QRadioButton;

namespace gw {

class PrintWindow : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Print, SavePdf };

    PrintWindow(QWidget *parent, const LanguageTable &language);
    PrintLayout layout() const;
    Choice choice() const { return choice_; } // once accepted

private:
    QRadioButton *calendar_ = nullptr;
    Choice choice_ = Choice::Print;
};

} // namespace gw
