// The reference for Gladwick's start-up: a bare Qt main window with a menu
// bar and one label, at Gladwick's default place and size.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.menuBar()->setNativeMenuBar(false);
    window.menuBar()->addMenu(QStringLiteral("Menu"))->addAction(QStringLiteral("Item"));
    window.setCentralWidget(new QLabel(QStringLiteral("Label"), &window));
    window.move(100, 50);
    window.resize(900, 660);
    window.show();
    return QApplication::exec();
}
