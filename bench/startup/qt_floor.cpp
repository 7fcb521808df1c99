// The least a Qt 6 Widgets + Qt WebEngine program can do to show a page: one window, one web
// view, one load. The benchmarks hold the Qt build of the program against it, as they hold the
// WebKitGTK build against the WebKitGTK floor.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <address>\n", argv[0]);
    return 2;
  }
  QWebEngineView view;
  // The program's own window size and placement, so both lay the page out alike.
  view.resize(940, 620);
  view.move(QGuiApplication::primaryScreen()->availableGeometry().center() - view.rect().center());
  view.setWindowTitle(QStringLiteral("floor"));
  view.load(QUrl::fromUserInput(QString::fromLocal8Bit(argv[1])));
  view.show();
  return QApplication::exec();
}
