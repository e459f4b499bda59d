// The controls of the Download File page (the service page), its preview and timers, and the
// Firmware Updates page. The download jobs that drive them live with the page's handlers; this
// file only lays them out. At the designed size the list, the file path, the two read-only rows,
// the buttons and the log take the left column from 24,20 (the log ends at 24,257, 389 x 208) and
// the preview the right one; larger fonts or a larger window give every part more room.

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "support/VistrelConfig.h"
#include "window/DownloadFilePage.h"
#include "window/LayoutHelpers.h"
#include "window/LinkRateList.h"

namespace vistrel {
namespace {

constexpr int kLeftColumnWidth = 389;
constexpr int kPreviewMinimumWidth = 384;
constexpr int kRowGap = 10;
constexpr int kButtonGap = 7;

QLineEdit* MakeReadOnlyEdit(const char* name, QWidget* parent) {
  QLineEdit* edit = Named<QLineEdit>(name, parent);
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

void DownloadFilePage::Build() {
  QWidget* page = this;
  cbbCharset = MakeList("cbbCharset", page);
  pnlCharsetFilename = Named<QLabel>("pnlCharsetFilename", page);
  pnlCharsetFilename->setFrameShape(QFrame::StyledPanel);
  pnlCharsetFilename->setFrameShadow(QFrame::Sunken);
  pnlCharsetFilename->setMinimumHeight(28);
  // A long path shows its end, the file's own name; the tooltip holds all of it.
  pnlCharsetFilename->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  lbl_addr = MakeLabel("lbl_addr", "addr:", page);
  edt_addr = MakeReadOnlyEdit("edt_addr", page);
  lbl_addr->setBuddy(edt_addr);
  lbl_filename = MakeLabel("lbl_filename", "filename:", page);
  edt_filename = MakeReadOnlyEdit("edt_filename", page);
  lbl_filename->setBuddy(edt_filename);
  btn_CharacterSetSelectFile = MakeButton("btn_CharacterSetSelectFile", "Select File", page);
  btn_CharacterSetSelectFile->setEnabled(false);
  btn_CharacterSetDownSingle = MakeButton("btn_CharacterSetDownSingle", "Download", page);
  btn_CharacterSetDownSingle->setEnabled(false);
  btn_CharacterSetDownAll = MakeButton("btn_CharacterSetDownAll", "Font Download", page);
  btn_Format = MakeButton("btn_Format", "Format", page);
  btn_StopDownload = MakeButton("btn_StopDownload", "Stop", page);
  btn_StopDownload->setEnabled(false);  // until a job runs
  // Fast transfer: no fixed pause before each wait for the display's frames (vistrel.ini's
  // fast_transfer sets the first state).
  chk_FastTransfer = Named<QCheckBox>("chk_FastTransfer", page);
  chk_FastTransfer->setText(QStringLiteral("Fast transfer"));
  chk_FastTransfer->setChecked(Config().fast_transfer);
  // Beside it, the line's rate for fast transfer (115200 while it is off).
  cbb_LinkRate = MakeList("cbb_LinkRate", page);
  link_rate_list_ = new LinkRateList(*chk_FastTransfer, *cbb_LinkRate);  // owned by the list
  for (QPushButton* button : {btn_CharacterSetSelectFile, btn_CharacterSetDownSingle,
                              btn_CharacterSetDownAll, btn_Format, btn_StopDownload}) {
    button->setMinimumHeight(32);
  }

  redt_log = Named<QTextEdit>("redt_log", page);
  redt_log->setReadOnly(true);
  redt_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  redt_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  redt_log->setMinimumHeight(120);

  timOut_ = Named<QTimer>("timOut", this);
  timOut_->setInterval(10000);
  tmr1_ = Named<QTimer>("tmr1", this);
  tmr1_->setInterval(1000);
}

// The page's layout, once the preview exists: the left column of controls and the preview beside
// it, as high as they.
void DownloadFilePage::BuildPreview() {
  img_CharsetPreview = Named<QLabel>("img_CharsetPreview", this);
  img_CharsetPreview->setFrameShape(QFrame::StyledPanel);
  img_CharsetPreview->setFrameShadow(QFrame::Sunken);
  img_CharsetPreview->setAlignment(Qt::AlignCenter);
  img_CharsetPreview->setWordWrap(true);
  img_CharsetPreview->setMargin(kPreviewMargin);
  img_CharsetPreview->setMinimumWidth(kPreviewMinimumWidth);
  img_CharsetPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(6);
  fields->setVerticalSpacing(kRowGap);
  fields->addWidget(lbl_addr, 0, 0);
  fields->addWidget(edt_addr, 0, 1);
  fields->addWidget(lbl_filename, 1, 0);
  fields->addWidget(edt_filename, 1, 1);
  fields->setColumnMinimumWidth(0, 80);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QGridLayout;
  buttons->setHorizontalSpacing(kButtonGap);
  buttons->setVerticalSpacing(8);
  buttons->addWidget(btn_CharacterSetSelectFile, 0, 0);
  buttons->addWidget(btn_CharacterSetDownSingle, 0, 1);
  buttons->addWidget(btn_CharacterSetDownAll, 0, 2);
  buttons->addWidget(btn_Format, 1, 0);
  buttons->addWidget(btn_StopDownload, 1, 1);
  auto* fast = new QHBoxLayout;
  fast->setSpacing(kButtonGap);
  fast->addWidget(chk_FastTransfer);
  fast->addWidget(cbb_LinkRate, 1);
  buttons->addLayout(fast, 1, 2);
  for (int column = 0; column < 3; ++column) buttons->setColumnStretch(column, 1);

  auto* left = new QVBoxLayout;
  left->setSpacing(kRowGap);
  left->addWidget(cbbCharset);
  left->addWidget(pnlCharsetFilename);
  left->addLayout(fields);
  left->addLayout(buttons);
  left->addWidget(redt_log, 1);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(24, 20, 24, 24);
  row->setSpacing(20);
  row->addLayout(left, kLeftColumnWidth);
  row->addWidget(img_CharsetPreview, kPreviewMinimumWidth);
}

void DownloadFilePage::BuildFirmwareUpdatesPage() {
  tsFirmwareUpdates = std::make_unique<QWidget>();
  tsFirmwareUpdates->setObjectName(QStringLiteral("tsFirmwareUpdates"));
  QWidget* page = tsFirmwareUpdates.get();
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
