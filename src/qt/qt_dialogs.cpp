#include "qt/qt_dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QUrl>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace trevant::qt {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon box_icon(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Information: return QMessageBox::Information;
    case platform::MessageIcon::Warning: return QMessageBox::Warning;
    case platform::MessageIcon::Error: return QMessageBox::Critical;
    case platform::MessageIcon::Question: return QMessageBox::Question;
    case platform::MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// A plain round icon for the tray: a tray icon must have one to be shown.
QIcon tray_icon_image() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(40, 120, 200));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 28, 28);
  return QIcon(pixmap);
}

// A message box is as wide as its title needs, so the window manager shows the whole title (a
// short text would leave the box too narrow for it). An empty caption reads the program's name.
void fit_title(QMessageBox& box) {
  if (box.windowTitle().isEmpty()) box.setWindowTitle(QStringLiteral("Trevant"));
  const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;  // the title bar's buttons
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

std::string qt_name_filter(const platform::FileFilter& filter) {
  // Put together piece by piece: the compiler's overlap check misreads short appends here.
  std::vector<std::string_view> parts{filter.description, " ("};
  for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
    if (i > 0) parts.emplace_back(" ");
    parts.emplace_back(filter.patterns[i]);
  }
  if (filter.patterns.empty()) parts.emplace_back("*");
  parts.emplace_back(")");
  std::size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  std::string out(n, ' ');
  auto at = out.begin();
  for (std::string_view p : parts) at = std::copy(p.begin(), p.end(), at);
  return out;
}

QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

void QtDialogs::message(const std::string& text, const std::string& caption, platform::MessageIcon icon) {
  QMessageBox box(box_icon(icon), q(caption), q(text), QMessageBox::Ok, parent_);
  fit_title(box);
  box.exec();
}

bool QtDialogs::yes_no(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, q(caption), q(text), QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::No);
  fit_title(box);
  return box.exec() == QMessageBox::Yes;
}

namespace {

// The files the user chose in a file dialog set up from the request; empty when cancelled.
QStringList run_file_dialog(QWidget* parent, const platform::OpenFileRequest& request, bool several,
                            int* chosen_filter = nullptr) {
  QFileDialog dialog(parent, q(request.title), q(request.initial_folder));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  QStringList filters;
  for (const platform::FileFilter& f : request.filters) filters << q(qt_name_filter(f));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (request.preselected_filter >= 0 && request.preselected_filter < filters.size())
      dialog.selectNameFilter(filters[request.preselected_filter]);
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  if (chosen_filter) {
    const int at = filters.indexOf(dialog.selectedNameFilter());
    *chosen_filter = at >= 0 ? at : request.preselected_filter;
  }
  return dialog.selectedFiles();
}

}  // namespace

std::optional<std::string> QtDialogs::open_file(const platform::OpenFileRequest& request) {
  const QStringList chosen = run_file_dialog(parent_, request, false);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

std::optional<platform::FileChoice> QtDialogs::open_file_and_filter(const platform::OpenFileRequest& request) {
  int filter = request.preselected_filter;
  const QStringList chosen = run_file_dialog(parent_, request, false, &filter);
  if (chosen.isEmpty()) return std::nullopt;
  return platform::FileChoice{chosen.front().toStdString(), filter};
}

std::optional<std::vector<std::string>> QtDialogs::open_files(const platform::OpenFileRequest& request) {
  const QStringList chosen = run_file_dialog(parent_, request, true);
  if (chosen.isEmpty()) return std::nullopt;
  std::vector<std::string> files;
  for (const QString& f : chosen) files.push_back(f.toStdString());
  return files;
}

std::optional<std::string> QtDialogs::choose_folder(const std::string& title, const std::string& initial_folder) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, q(title), q(initial_folder));
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

std::optional<platform::Colour> QtDialogs::choose_colour(platform::Colour initial) {
  const QColor chosen = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), parent_);
  if (!chosen.isValid()) return std::nullopt;
  return platform::Colour{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                          static_cast<std::uint8_t>(chosen.blue())};
}

void QtDialogs::tray_balloon(const std::string& title, const std::string& text) {
  if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
    // Without a tray there is no icon to double-click: a line about it would only mislead.
    if (text.find("tray icon") != std::string::npos) return;
    const std::string line = title.empty() ? text : title + ": " + text;
    if (status_line_) status_line_(line);
    if (console_)
      console_->write_line(line);
    else
      std::cerr << line << '\n';
    return;
  }
  if (!tray_) {
    tray_ = std::make_unique<QSystemTrayIcon>(tray_icon_image());
    tray_->show();
  }
  tray_->showMessage(q(title), q(text));
}

bool QtDialogs::open_url(const std::string& url) {
  // Web addresses only: the desktop's opener would also start programs for file addresses.
  const QUrl u(q(url), QUrl::StrictMode);
  if (!u.isValid() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http"))) return false;
  // The desktop's opener fails at once when no browser takes the address (the toolkit's own call
  // only says whether the opener started); while it runs on, it is running a browser.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(u);  // the toolkit looks for a browser itself
  auto* process = new QProcess;
  process->start(opener, {u.toString(QUrl::FullyEncoded)});
  if (!process->waitForStarted(2000)) {
    delete process;
    return false;
  }
  if (process->waitForFinished(1500)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  // Left to run with the browser (a process object deleted now would end it).
  QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process, &QObject::deleteLater);
  return true;
}

void QtDialogs::hide_tray_icon() {
  if (tray_) tray_->hide();
}

}  // namespace trevant::qt
