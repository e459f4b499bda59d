// The Download File page: choosing a row and a file, the preview beside the list, and the
// download jobs. The jobs' steps run in the core's DownloadJob with the window as its host
// (QtJobHost); the handlers here only pass the page's selection in and copy the job's counters
// back into the window fields.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <array>
#include <optional>
#include <string>

#include "catalogue/FlashCatalogue.h"
#include "fonts/BuiltinFonts.h"
#include "protocol/DownloadJob.h"
#include "window/FontPreview.h"
#include "window/InterfaceLanguage.h"
#include "window/LayoutHelpers.h"
#include "window/QtJobHost.h"
#include "window/VistrelMain.h"
#include "window/WindowDialogs.h"
#include "window/WindowText.h"

namespace vistrel {
namespace {

// OpenDialog2's filter in the window's "description|pattern|..." form.
const QString kOpenDialog2Filter =
    QStringLiteral("Bin Files(*.bin)|*.bin|JPEG Image File (*.jpg)|*.jpg");

// The preview's place on the page: right of the list, the buttons and the log, as high as they.
constexpr QRect kPreviewArea{433, 20, 384, 445};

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

// actBtnDisable / actBtnEnable: every control that could start another exchange, in this order.
// btn_Exit stays enabled.
void SetJobControlsEnabled(TfrmVistrelMain& w, bool enabled) {
  const std::array<QWidget*, 9> controls{
      w.PageControl1,     w.grp_Settings,     w.btn_Default,
      w.btn_loadsettings, w.btn_savesettings, w.btn_GetSetting,
      w.btn_AllDownload,  w.btn_ResetDisplay, w.btn_RestartDisplay};
  for (QWidget* control : controls) control->setEnabled(enabled);
}

}  // namespace

void TfrmVistrelMain::BuildDownloadPreview() {
  img_CharsetPreview = Named<QLabel>("img_CharsetPreview", tsDownloadFile);
  img_CharsetPreview->setGeometry(kPreviewArea);
  img_CharsetPreview->setFrameShape(QFrame::StyledPanel);
  img_CharsetPreview->setFrameShadow(QFrame::Sunken);
  img_CharsetPreview->setAlignment(Qt::AlignCenter);
  img_CharsetPreview->setWordWrap(true);
  img_CharsetPreview->setMargin(24);
}

void TfrmVistrelMain::CreateDownloadJob(int watchdog_interval_ms) {
  DownloadJobOptions options;
  options.builtin_fonts = [](std::string_view name) { return BuiltinFontStream(name); };
  options.watchdog_interval_ms = watchdog_interval_ms;
  download_job_.reset();  // its receive thread ends before the host it refers to could change
  if (!job_host_) job_host_ = std::make_unique<QtJobHost>(*this);
  download_job_ = std::make_unique<DownloadJob>(*job_host_, std::move(options));
  MirrorJobFields();
}

void TfrmVistrelMain::UseWatchdogIntervalForTests(int interval_ms) {
  if (download_job_ && download_job_->Active()) return;  // never under a running job
  CreateDownloadJob(interval_ms);
}

const DownloadJob& TfrmVistrelMain::Job() const { return *download_job_; }

void TfrmVistrelMain::MirrorJobFields() {
  const DownloadJobState& state = download_job_->State();
  sReadBuff = state.sReadBuff;
  Fwait = state.Fwait;
  CharSetAll = state.CharSetAll;
  Statistics_S = state.Statistics_S;
  Statistics_F = state.Statistics_F;
}

void TfrmVistrelMain::cbbCharsetChange() {
  const int index = cbbCharset->currentIndex();
  if (index < 0) {
    btn_CharacterSetSelectFile->setEnabled(false);
    btn_CharacterSetDownSingle->setEnabled(false);
    edt_addr->clear();
    edt_filename->clear();
  } else {
    const TFlashFiles& row = FlashFileAt(index + 1);
    btn_CharacterSetSelectFile->setEnabled(true);
    btn_CharacterSetDownSingle->setEnabled(!pnlCharsetFilename->text().isEmpty());
    edt_addr->setText(TrimmedQ(row.FlashAddr));
    edt_filename->setText(TrimmedQ(row.FileName));
  }
  ShowCharsetPreview();
}

void TfrmVistrelMain::btn_CharacterSetSelectFileClick() {
  const std::optional<std::string> path =
      dialogs_.OpenFile({QtFilterOf(kOpenDialog2Filter), QString(), QString()});
  if (path) {
    pnlCharsetFilename->setText(QString::fromStdString(*path));
    btn_CharacterSetDownSingle->setEnabled(true);
  } else {
    pnlCharsetFilename->clear();
    btn_CharacterSetDownSingle->setEnabled(false);
  }
  ShowCharsetPreview();
}

// A font row shows its built-in font; otherwise a picked picture shows itself; else a short
// hint says what would show here.
void TfrmVistrelMain::ShowCharsetPreview() {
  QImage image;
  const int position = cbbCharset->currentIndex() + 1;
  if (position > 0) {
    if (IsFontRow(position)) image = BuiltinFontPreview(FlashFileAt(position).DisplayName);
    const std::string picked = pnlCharsetFilename->text().toStdString();
    if (image.isNull() && IsPictureFileName(picked)) image.load(QString::fromStdString(picked));
  }
  if (image.isNull()) {
    img_CharsetPreview->setText(
        InterfaceText(position > 0 ? "txt_PreviewHintNoPicture" : "txt_PreviewHintNoRow"));
    return;
  }
  img_CharsetPreview->setPixmap(FitIntoArea(image, img_CharsetPreview->contentsRect().size()));
}

void TfrmVistrelMain::btn_CharacterSetDownSingleClick() {
  download_job_->SetFastTransfer(chk_FastTransfer->isChecked());
  download_job_->btn_CharacterSetDownSingleClick(cbbCharset->currentIndex(),
                                                 pnlCharsetFilename->text().toStdString());
  MirrorJobFields();
}

void TfrmVistrelMain::btn_CharacterSetDownAllClick() {
  download_job_->SetFastTransfer(chk_FastTransfer->isChecked());
  download_job_->btn_CharacterSetDownAllClick();
  MirrorJobFields();
}

void TfrmVistrelMain::btn_FormatClick() { download_job_->btn_FormatClick(); }

void TfrmVistrelMain::timOutTimer() {
  download_job_->timOutTimer();
  MirrorJobFields();
}

void TfrmVistrelMain::tmr1Timer() {
  download_job_->tmr1Timer();
  MirrorJobFields();
}

void TfrmVistrelMain::OnCommNotify() {
  download_job_->OnCommNotify();
  MirrorJobFields();
}

bool TfrmVistrelMain::NextDownload() {
  const bool result = download_job_->NextDownload();
  MirrorJobFields();
  return result;
}

bool TfrmVistrelMain::TransmitSwap(const ByteString& sRead) {
  const bool result = download_job_->TransmitSwap(sRead);
  MirrorJobFields();
  return result;
}

bool TfrmVistrelMain::TransmitExp(const ByteString& S) {
  const bool result = download_job_->TransmitExp(S);
  MirrorJobFields();
  return result;
}

void TfrmVistrelMain::SetDownListNull() { download_job_->SetDownListNull(); }

int TfrmVistrelMain::GetDownListTrueTotal() const { return download_job_->GetDownListTrueTotal(); }

void TfrmVistrelMain::actBtnDisableExecute() { SetJobControlsEnabled(*this, false); }

void TfrmVistrelMain::actBtnEnableExecute() { SetJobControlsEnabled(*this, true); }

}  // namespace vistrel
