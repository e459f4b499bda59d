// The controls of the Download File page (the service page), its preview and timers, and the
// Firmware Updates page. The download jobs that drive them live with the page's handlers; this
// file only lays them out. The log pane keeps its place at 24,257, 389 x 208.

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include "support/VistrelConfig.h"
#include "window/DownloadFilePage.h"
#include "window/LayoutHelpers.h"

namespace vistrel {
namespace {

// The preview's place on the page: right of the list, the buttons and the log, as high as they.
constexpr QRect kPreviewArea{433, 20, 384, 445};

QLineEdit* MakeReadOnlyEdit(const char* name, QWidget* parent) {
  QLineEdit* edit = Named<QLineEdit>(name, parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

void DownloadFilePage::Build() {
  QWidget* page = this;
  cbbCharset = MakeList("cbbCharset", page);
  cbbCharset->setGeometry(24, 20, 389, 28);
  pnlCharsetFilename = Named<QLabel>("pnlCharsetFilename", page);
  pnlCharsetFilename->setFrameShape(QFrame::StyledPanel);
  pnlCharsetFilename->setFrameShadow(QFrame::Sunken);
  pnlCharsetFilename->setGeometry(24, 58, 389, 28);
  lbl_addr = MakeLabel("lbl_addr", "addr:", page);
  lbl_addr->setGeometry(24, 96, 80, 28);
  edt_addr = MakeReadOnlyEdit("edt_addr", page);
  edt_addr->setGeometry(110, 96, 303, 28);
  lbl_filename = MakeLabel("lbl_filename", "filename:", page);
  lbl_filename->setGeometry(24, 134, 80, 28);
  edt_filename = MakeReadOnlyEdit("edt_filename", page);
  edt_filename->setGeometry(110, 134, 303, 28);
  btn_CharacterSetSelectFile = MakeButton("btn_CharacterSetSelectFile", "Select File", page);
  btn_CharacterSetSelectFile->setGeometry(24, 174, 125, 32);
  btn_CharacterSetSelectFile->setEnabled(false);
  btn_CharacterSetDownSingle = MakeButton("btn_CharacterSetDownSingle", "Download", page);
  btn_CharacterSetDownSingle->setGeometry(156, 174, 125, 32);
  btn_CharacterSetDownSingle->setEnabled(false);
  btn_CharacterSetDownAll = MakeButton("btn_CharacterSetDownAll", "Font Download", page);
  btn_CharacterSetDownAll->setGeometry(288, 174, 125, 32);
  btn_Format = MakeButton("btn_Format", "Format", page);
  btn_Format->setGeometry(24, 214, 125, 32);
  // Fast transfer: no fixed pause before each wait for the display's frames (vistrel.ini's
  // fast_transfer sets the first state).
  chk_FastTransfer = Named<QCheckBox>("chk_FastTransfer", page);
  chk_FastTransfer->setText(QStringLiteral("Fast transfer"));
  chk_FastTransfer->setGeometry(156, 214, 257, 32);
  chk_FastTransfer->setChecked(Config().fast_transfer);

  redt_log = Named<QTextEdit>("redt_log", page);
  redt_log->setGeometry(24, 257, 389, 208);
  redt_log->setReadOnly(true);
  redt_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  redt_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  timOut_ = Named<QTimer>("timOut", this);
  timOut_->setInterval(10000);
  tmr1_ = Named<QTimer>("tmr1", this);
  tmr1_->setInterval(1000);
}

void DownloadFilePage::BuildPreview() {
  img_CharsetPreview = Named<QLabel>("img_CharsetPreview", this);
  img_CharsetPreview->setGeometry(kPreviewArea);
  img_CharsetPreview->setFrameShape(QFrame::StyledPanel);
  img_CharsetPreview->setFrameShadow(QFrame::Sunken);
  img_CharsetPreview->setAlignment(Qt::AlignCenter);
  img_CharsetPreview->setWordWrap(true);
  img_CharsetPreview->setMargin(24);
}

void DownloadFilePage::BuildFirmwareUpdatesPage() {
  tsFirmwareUpdates = Named<QWidget>("tsFirmwareUpdates", this);
  QWidget* page = tsFirmwareUpdates;
  QLabel* lbl_DevModel = MakeLabel("lbl_DevModel", "Device Model:", page);
  QLabel* lbl_CurrentVersion = MakeLabel("lbl_CurrentVersion", "Current Version:", page);
  QLabel* lbl_LatestVersion = MakeLabel("lbl_LatestVersion", "Latest Version:", page);
  QPushButton* btn_update = MakeButton("btn_update", "Update", page);
  btn_update->setMinimumWidth(100);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(24, 24, 24, 24);
  grid->addWidget(lbl_DevModel, 0, 0);
  grid->addWidget(lbl_CurrentVersion, 1, 0);
  grid->addWidget(lbl_LatestVersion, 2, 0);
  grid->addWidget(btn_update, 3, 0, Qt::AlignLeft);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(1, 1);
}

}  // namespace vistrel
