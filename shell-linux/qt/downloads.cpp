#include "shell-linux/qt/downloads.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QFileDialog>

#include "shell-linux/qt/web_page.h"

namespace veq::qt {
namespace {

// Proposed when the engine suggests nothing that names a file.
constexpr const char* FALLBACK_NAME = "fayl";

// The page chooses the suggested name, so only its last part is proposed, without control
// characters; the user sees it and can change it.
QString proposed_name(const QString& suggested) {
  QString name = QFileInfo(suggested).fileName();
  for (QChar& c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QChar('_');
  }
  if (name.isEmpty() || name == "." || name == "..") return QString::fromUtf8(FALLBACK_NAME);
  return name;
}

QString download_folder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The user's choice of file, or nothing when they cancelled. The dialog is modal to the window
// and the loop goes on meanwhile; it asks before it lets a file that exists be chosen.
QString ask_for_file(QWidget* parent, const QString& suggested) {
  QFileDialog dialog(parent, QString::fromUtf8("Faylni saqlash"), download_folder());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8("Saqlash"));
  dialog.setLabelText(QFileDialog::Reject, QString::fromUtf8("Bekor qilish"));
  dialog.setLabelText(QFileDialog::LookIn, QString::fromUtf8("Jild:"));
  dialog.setLabelText(QFileDialog::FileName, QString::fromUtf8("Fayl nomi:"));
  dialog.setLabelText(QFileDialog::FileType, QString::fromUtf8("Fayl turi:"));
  dialog.selectFile(proposed_name(suggested));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void on_download_requested(QWebEngineDownloadRequest* download) {
  auto* page = dynamic_cast<WebPage*>(download->page());
  if (!page || !page->allows_download()) {
    download->cancel();
    return;
  }
  QWebEngineView* view = QWebEngineView::forPage(page);
  const QString file = ask_for_file(view ? view->window() : nullptr, download->suggestedFileName());
  if (file.isEmpty()) {
    download->cancel();
    return;
  }
  const QFileInfo chosen(file);
  download->setDownloadDirectory(chosen.absolutePath());
  download->setDownloadFileName(chosen.fileName());
  download->accept();
}

}  // namespace

void handle_downloads(QWebEngineProfile& profile) {
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                   on_download_requested);
}

}  // namespace veq::qt
