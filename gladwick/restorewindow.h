#pragma once
// The window of "Restore a backup…": the list's backups, newest first, with
// date, time and number of people (an empty one says so); one that cannot be
// read is listed as such and cannot be chosen. For the chosen backup it shows
// its people and how it differs from the list now.

#include "core/backups.h"
#include "core/birthdaylist.h"
#include "core/language.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace gw {

class RestoreWindow : public QDialog {
    Q_OBJECT
public:
    // current: the list now, none when it cannot be read (no difference is shown then).
    RestoreWindow(const LanguageTable &language, std::vector<BackupInfo> backups,
                  const BirthdayList *current = nullptr, QWidget *parent = nullptr);

    // The backup chosen with "Restore" (the dialog then ends Accepted).
    std::optional<std::string> chosen() const { return chosen_; }

    QTreeWidget *backupList() const { return list_; }
    QPushButton *restoreButton() const { return restore_; }
    QPushButton *closeButton() const { return close_; }
    QListWidget *peopleList() const { return people_; }
    QLabel *differenceLabel() const { return difference_; }
    // A text above the list, saying why the window opened.
    void setNote(const QString &note);

    // How a backup differs from the list now: people it brings back, people
    // it takes away, and people in both with some field changed.
    struct Difference {
        int more = 0;
        int fewer = 0;
        int changed = 0;
        bool operator==(const Difference &) const = default;
    };
    static Difference differenceOf(const BirthdayList &backup, const BirthdayList &current);

private:
    void choose();
    void updateButton();
    void showChosen();
    QString text(Text t) const;

    const LanguageTable &language_;
    std::vector<BackupInfo> backups_;
    const BirthdayList *current_ = nullptr;
    std::vector<std::optional<BirthdayList>> read_; // the backups read so far, by index
    std::optional<std::string> chosen_;
    QTreeWidget *list_ = nullptr;
    QLabel *note_ = nullptr;
    QLabel *empty_ = nullptr;
    QLabel *peopleTitle_ = nullptr;
    QListWidget *people_ = nullptr;
    QLabel *difference_ = nullptr;
    QPushButton *restore_ = nullptr;
    QPushButton *close_ = nullptr;
};

} // namespace gw
