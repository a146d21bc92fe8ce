// The print dialog's module: Qt Print Support (and through it the CUPS
// plugin) is loaded only when the user first prints.
#include "desktop/qtdesktopservices.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

extern "C" __attribute__((visibility("default"))) gw::PrintOutcome
gladwick_print_1(QWidget *parent, const gw::PrintRequest &request)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(request.title);
    const QPrinterInfo own = QPrinterInfo::defaultPrinter();
    request.setUp(printer, own.isNull() ? QPageSize() : own.defaultPageSize());
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(request.title);
    // Every page is painted: no range, selection or current page to choose.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return gw::PrintOutcome::Cancelled;
    return request.paint(printer) ? gw::PrintOutcome::Printed : gw::PrintOutcome::Failed;
}
