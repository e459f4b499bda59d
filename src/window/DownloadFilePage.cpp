// The Download File page's handlers: choosing a row and a file, the preview beside the list, the
// log pane, and the download jobs. The jobs' steps run in the core's DownloadJob (QtJobHost is its
// host); the handlers here only pass the page's selection in.

#include "window/DownloadFilePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <optional>
#include <string>

#include "catalogue/FlashCatalogue.h"
#include "fonts/BuiltinFonts.h"
#include "protocol/DownloadJob.h"
#include "window/FontPreview.h"
#include "window/HandlerWiring.h"
#include "window/InterfaceLanguage.h"
#include "window/LinkRateList.h"
#include "window/QtJobHost.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// OpenDialog2's two filters in the window's "description|pattern" form. A picture row's dialog
// opens on the JPEG filter, every other row's (fonts, the firmware) on the bin filter; the other
// filter stays offered after it.
const QString kBinFilter = QStringLiteral("Bin Files(*.bin)|*.bin");
const QString kJpegFilter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");

QString OpenDialog2FilterFor(int position) {
  const bool picture = IsPictureFileName(std::string(FlashFileAt(position).FileName));
  return picture ? kJpegFilter + QLatin1Char('|') + kBinFilter
                 : kBinFilter + QLatin1Char('|') + kJpegFilter;
}

// A "description|pattern|..." filter in Qt's form: the descriptions joined by ";;", each with
// its pattern in brackets unless it shows it already.
QString QtFilterOf(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString& pattern = parts[i + 1];
    const bool shown = description.contains(QLatin1Char('(') + pattern + QLatin1Char(')'));
    filters << (shown ? description
                      : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

DownloadFilePage::DownloadFilePage(BusyState& busy, FileDialogs& dialogs, JobStatusBar& status,
                                   std::function<void(bool)> controls_enabled, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("tsDownloadFile"));
  Build();
  BuildFirmwareUpdatesPage();
  BuildPreview();
  img_CharsetPreview->installEventFilter(this);  // the picture follows the preview's size
  job_host_ = std::make_unique<QtJobHost>(status, *this, std::move(controls_enabled));
  Wire(busy);
}

JobHost& DownloadFilePage::Host() { return *job_host_; }

bool DownloadFilePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == img_CharsetPreview && event->type() == QEvent::Resize &&
      img_CharsetPreview->text().isEmpty()) {
    ShowCharsetPreview();
  }
  return QWidget::eventFilter(watched, event);
}

DownloadFilePage::~DownloadFilePage() = default;

void DownloadFilePage::Wire(BusyState& busy) {
  WireHandler(this, cbbCharset, &QComboBox::currentIndexChanged,
              &DownloadFilePage::cbbCharsetChange);
  WireHandler(this, btn_CharacterSetSelectFile, &QPushButton::clicked,
              &DownloadFilePage::btn_CharacterSetSelectFileClick);
  WireBlocking(this, busy, btn_CharacterSetDownSingle,
               &DownloadFilePage::btn_CharacterSetDownSingleClick);
  WireBlocking(this, busy, btn_CharacterSetDownAll,
               &DownloadFilePage::btn_CharacterSetDownAllClick);
  WireBlocking(this, busy, btn_Format, &DownloadFilePage::btn_FormatClick);
  WireBlocking(this, busy, btn_StopDownload, &DownloadFilePage::btn_StopDownloadClick);
  WireHandler(this, timOut_, &QTimer::timeout, &DownloadFilePage::timOutTimer);
  WireHandler(this, tmr1_, &QTimer::timeout, &DownloadFilePage::tmr1Timer);
}

void DownloadFilePage::FillCatalogue() {
  for (const ByteString& name : FlashFileListItems()) cbbCharset->addItem(TrimmedQ(name));
  cbbCharset->setCurrentIndex(-1);  // no row is chosen until the operator picks one
}

void DownloadFilePage::CreateDownloadJobOnce() {
  if (!download_job_) CreateDownloadJob(kWatchdogIntervalMs);
}

void DownloadFilePage::CreateDownloadJob(int watchdog_interval_ms) {
  DownloadJobOptions options;
  options.builtin_fonts = [](std::string_view name) { return BuiltinFontStream(name); };
  options.watchdog_interval_ms = watchdog_interval_ms;
  download_job_.reset();  // its receive thread ends before a new job could start one
  download_job_ = std::make_unique<DownloadJob>(*job_host_, std::move(options));
}

void DownloadFilePage::UseWatchdogIntervalForTests(int interval_ms) {
  if (download_job_ && download_job_->Active()) return;  // never under a running job
  CreateDownloadJob(interval_ms);
}

// Each line gets its own colour: red for an error line, the normal text colour otherwise (a line
// after a red one does not stay red). A log shown to its end follows the new line; one the
// operator has scrolled back in stays where it is, so earlier lines can be read during a job.
void DownloadFilePage::ShowLogOnRichEdit(const WideText& text, bool Error) {
  QScrollBar* bar = redt_log->verticalScrollBar();
  const bool following = bar->value() >= bar->maximum();
  QTextCursor end(redt_log->document());
  end.movePosition(QTextCursor::End);
  QTextCharFormat colour;
  if (Error) colour.setForeground(QColor(Qt::red));
  if (!redt_log->document()->isEmpty()) end.insertBlock(QTextBlockFormat(), colour);
  end.insertText(ToQ(text), colour);
  if (!following) return;
  redt_log->setTextCursor(end);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void DownloadFilePage::ClearLog() { redt_log->clear(); }

void DownloadFilePage::SetControlsEnabled(bool enabled) {
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control != redt_log) control->setEnabled(enabled);
  }
  btn_StopDownload->setEnabled(!enabled);
  if (enabled) EnableRowButtons();
  if (enabled) link_rate_list_->Follow();
}

void DownloadFilePage::cbbCharsetChange() {
  const int index = cbbCharset->currentIndex();
  EnableRowButtons();
  if (index < 0) {
    edt_addr->clear();
    edt_filename->clear();
  } else {
    const TFlashFiles& row = FlashFileAt(index + 1);
    edt_addr->setText(TrimmedQ(row.FlashAddr));
    edt_filename->setText(TrimmedQ(row.FileName));
  }
  ShowCharsetPreview();
}

// "Select File" once a row is chosen, "Download" once a file is picked too.
void DownloadFilePage::EnableRowButtons() {
  const bool row = cbbCharset->currentIndex() >= 0;
  btn_CharacterSetSelectFile->setEnabled(row);
  btn_CharacterSetDownSingle->setEnabled(row && !pnlCharsetFilename->text().isEmpty());
}

void DownloadFilePage::btn_CharacterSetSelectFileClick() {
  const int position = cbbCharset->currentIndex() + 1;
  const std::optional<std::string> path =
      dialogs_.OpenFile({QtFilterOf(OpenDialog2FilterFor(position)), QString(), QString()});
  if (path) {
    pnlCharsetFilename->setText(QString::fromStdString(*path));
    btn_CharacterSetDownSingle->setEnabled(true);
  } else {
    pnlCharsetFilename->clear();
    btn_CharacterSetDownSingle->setEnabled(false);
  }
  pnlCharsetFilename->setToolTip(pnlCharsetFilename->text());
  ShowCharsetPreview();
}

// A font row shows its built-in font; otherwise a picked picture shows itself; else a short
// hint says what would show here.
void DownloadFilePage::ShowCharsetPreview() {
  QImage image;
  const int position = cbbCharset->currentIndex() + 1;
  if (position > 0) {
    if (IsFontRow(position)) image = BuiltinFontPreview(FlashFileAt(position).DisplayName);
    const std::string picked = pnlCharsetFilename->text().toStdString();
    if (image.isNull() && IsPictureFileName(picked)) image.load(QString::fromStdString(picked));
  }
  if (image.isNull()) {
    const QString hint =
        InterfaceText(position > 0 ? "txt_PreviewHintNoPicture" : "txt_PreviewHintNoRow");
    img_CharsetPreview->setText(hint);
    img_CharsetPreview->setAccessibleDescription(hint);
    return;
  }
  const int margins = 2 * kPreviewMargin;
  const QSize area = img_CharsetPreview->contentsRect().size() - QSize(margins, margins);
  img_CharsetPreview->setPixmap(
      PreviewPixmap(image, area, img_CharsetPreview->devicePixelRatioF()));
  const QString name = TrimmedQ(FlashFileAt(position).DisplayName);
  img_CharsetPreview->setAccessibleDescription(
      IsFontRow(position)
          ? InterfaceText("txt_PreviewFontShown").arg(name)
          : InterfaceText("txt_PreviewPictureShown").arg(pnlCharsetFilename->text()));
}

// Writing the firmware replaces the display's own program: asked first, No the default.
bool DownloadFilePage::FirmwareWriteConfirmed() {
  if (cbbCharset->currentIndex() + 1 != kFirmwarePosition) return true;
  const QString question =
      InterfaceText("txt_FirmwareQuestion").arg(QFileInfo(pnlCharsetFilename->text()).fileName());
  return AskMessageBox(ToWide(question), kApplicationTitle,
                       kBoxYesNo | kBoxIconQuestion | kBoxDefaultNo) == kAnswerYes;
}

void DownloadFilePage::btn_CharacterSetDownSingleClick() {
  if (!FirmwareWriteConfirmed()) return;
  download_job_->SetFastTransfer(chk_FastTransfer->isChecked());
  download_job_->SetLinkRate(link_rate_list_->Rate());
  download_job_->btn_CharacterSetDownSingleClick(cbbCharset->currentIndex(),
                                                 pnlCharsetFilename->text().toStdString());
}

void DownloadFilePage::btn_CharacterSetDownAllClick() {
  download_job_->SetFastTransfer(chk_FastTransfer->isChecked());
  download_job_->SetLinkRate(link_rate_list_->Rate());
  download_job_->btn_CharacterSetDownAllClick();
}

void DownloadFilePage::btn_FormatClick() {
  download_job_->btn_FormatClick(ToWide(InterfaceText("txt_FormatErases")));
}

void DownloadFilePage::btn_StopDownloadClick() {
  download_job_->StopJobQuietly(ToWide(InterfaceText("txt_DownloadStoppedByOperator")));
}

void DownloadFilePage::timOutTimer() { download_job_->timOutTimer(); }

void DownloadFilePage::tmr1Timer() { download_job_->tmr1Timer(); }

void DownloadFilePage::OnCommNotify() { download_job_->OnCommNotify(); }

bool DownloadFilePage::NextDownload() { return download_job_->NextDownload(); }

bool DownloadFilePage::TransmitSwap(const ByteString& sRead) {
  return download_job_->TransmitSwap(sRead);
}

bool DownloadFilePage::TransmitExp(const ByteString& S) { return download_job_->TransmitExp(S); }

void DownloadFilePage::SetDownListNull() { download_job_->SetDownListNull(); }

int DownloadFilePage::GetDownListTrueTotal() const { return download_job_->GetDownListTrueTotal(); }

}  // namespace vistrel
