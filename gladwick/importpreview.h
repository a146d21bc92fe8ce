#pragma once
// The import preview: one row per card with a birthday, what importing
// would do with it, and nothing written before "Import".

#include "core/language.h"
#include "formats/contactmapping.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace gw {

class ImportPreview : public QDialog {
    Q_OBJECT
public:
    ImportPreview(QWidget *parent, const LanguageTable &language, const vcard::ImportPlan &plan);

    std::vector<bool> ticked() const; // by row of the plan
    int tickedCount() const;

private:
    void updateSummary();

    const LanguageTable &language_;
    const vcard::ImportPlan &plan_;
    QTreeWidget *rows_ = nullptr;
    QLabel *summary_ = nullptr;
    QPushButton *importButton_ = nullptr;
};

} // namespace gw
