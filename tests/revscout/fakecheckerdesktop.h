#pragma once
// The checker's desktop for tests: records every box and address.

#include "revscout/checkerdesktop.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

struct FakeDesktop : gw::revscout::CheckerDesktop {
    QList<QPair<QString, QString>> messages;
    QList<QUrl> opened;
    void message(const QString &title, const QString &text) override { messages << qMakePair(title, text); }
    void openAddress(const QUrl &url) override { opened << url; }
};
