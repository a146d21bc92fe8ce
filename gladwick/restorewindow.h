#pragma once
// The window of "Restore a backup…": the list's backups, newest first, with
// date, time and number of people; one that cannot be read is listed as such
// and cannot be chosen.

#include "core/backups.h"
#include "core/language.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace gw {

class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    RestoreWindow(const LanguageTable &language, std::vector<BackupInfo> backups, QWidget *parent = nullptr);

    // The backup chosen with "Restore" (the dialog then ends Accepted).
    std::optional<std::string> chosen() const { return chosen_; }

    QTreeWidget *backupList() const { return list_; }
    QPushButton *restoreButton() const { return restore_; }
    QPushButton *closeButton() const { return close_; }

private:
    void choose();
    void updateButton();

    std::vector<BackupInfo> backups_;
    std::optional<std::string> chosen_;
    QTreeWidget *list_ = nullptr;
    QLabel *empty_ = nullptr;
    QPushButton *restore_ = nullptr;
    QPushButton *close_ = nullptr;
};

} // namespace gw
