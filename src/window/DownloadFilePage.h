#pragma once
// The Download File page (tsDownloadFile, the service page) and the Firmware Updates page
// (tsFirmwareUpdates) built with it: choosing a catalogue row and a file, the preview beside the
// list, the log pane, and the download jobs. The jobs' steps run in the core's DownloadJob with
// QtJobHost as its host; the handlers here pass the page's selection in. The job's watchdog
// timOut and seconds ticker tmr1 are the page's.
//
// The page is made without a parent and stays out of the window (and so out of reach of any key,
// click or accessibility client) until the service code adds it to the tabs. The Firmware Updates
// page is never shown: it is kept by this page, outside every window.

#include <QWidget>
#include <functional>
#include <memory>

#include "support/types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace vistrel {

class BusyState;
class DownloadJob;
class FileDialogs;
class JobHost;
class JobStatusBar;
class LinkRateList;
class QtJobHost;

class DownloadFilePage final : public QWidget {
  Q_OBJECT

 public:
  // `status` shows a job's progress; `controls_enabled` switches the window's controls a job
  // disables (true: enabled again).
  DownloadFilePage(BusyState& busy, FileDialogs& dialogs, JobStatusBar& status,
                   std::function<void(bool)> controls_enabled, QWidget* parent);
  ~DownloadFilePage() override;

  // The Firmware Updates page, made with this one and shown nowhere.
  QWidget* FirmwareUpdatesPage() const { return tsFirmwareUpdates.get(); }

  void cbbCharsetChange();
  void btn_CharacterSetSelectFileClick();
  void btn_CharacterSetDownSingleClick();
  void btn_CharacterSetDownAllClick();
  void btn_FormatClick();
  // Stop: ends the running job through its failure exit (the display back at the operator's
  // rate, the port closed, the stop in the log); the program goes on.
  void btn_StopDownloadClick();
  void timOutTimer();
  void tmr1Timer();
  void OnCommNotify();  // the receive thread's notification, delivered on the window's thread
  bool NextDownload();
  bool TransmitSwap(const ByteString& sRead);
  bool TransmitExp(const ByteString& S);
  void SetDownListNull();
  int GetDownListTrueTotal() const;

  // The log pane: one line at its end (an error line in red), and emptied.
  void ShowLogOnRichEdit(const WideText& text, bool Error);
  void ClearLog();
  // Every control of the page but the log, which stays readable and scrollable during a job, and
  // Stop, which is enabled exactly while the others are not.
  void SetControlsEnabled(bool enabled);
  // The watchdog and the seconds ticker.
  QTimer& timOut() const { return *timOut_; }
  QTimer& tmr1() const { return *tmr1_; }

  // Start-up: the catalogue's rows in cbbCharset, none chosen; the download job (and with it
  // ReadDoneEvent of the receive path), made once.
  void FillCatalogue();
  void CreateDownloadJobOnce();

  const DownloadJob& Job() const { return *download_job_; }
  DownloadJob& Job() { return *download_job_; }
  // The job's host: what the window shows of a job goes through it.
  JobHost& Host();
  // Tests only: a fresh job whose watchdog fires after interval_ms instead of 10 s.
  void UseWatchdogIntervalForTests(int interval_ms);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void BuildPreview();
  void BuildFirmwareUpdatesPage();
  void Wire(BusyState& busy);
  void CreateDownloadJob(int watchdog_interval_ms);
  void ShowCharsetPreview();
  void EnableRowButtons();
  bool FirmwareWriteConfirmed();

  static constexpr int kPreviewMargin = 24;  // around the preview's picture or hint

  FileDialogs& dialogs_;
  QComboBox* cbbCharset = nullptr;
  QLabel* pnlCharsetFilename = nullptr;
  QLabel* lbl_addr = nullptr;
  QLineEdit* edt_addr = nullptr;
  QLabel* lbl_filename = nullptr;
  QLineEdit* edt_filename = nullptr;
  QPushButton* btn_CharacterSetSelectFile = nullptr;
  QPushButton* btn_CharacterSetDownSingle = nullptr;
  QPushButton* btn_CharacterSetDownAll = nullptr;
  QPushButton* btn_Format = nullptr;
  QPushButton* btn_StopDownload = nullptr;
  QCheckBox* chk_FastTransfer = nullptr;
  QComboBox* cbb_LinkRate = nullptr;
  LinkRateList* link_rate_list_ = nullptr;  // follows chk_FastTransfer; owned by cbb_LinkRate
  QTextEdit* redt_log = nullptr;
  QLabel* img_CharsetPreview = nullptr;  // the selected font row's glyphs or the picked picture
  QTimer* timOut_ = nullptr;             // the download watchdog, 10000 ms
  QTimer* tmr1_ = nullptr;               // the elapsed-seconds ticker, 1000 ms
  std::unique_ptr<QWidget> tsFirmwareUpdates;
  // The job's host, declared first: the job refers to it and goes first.
  std::unique_ptr<QtJobHost> job_host_;
  std::unique_ptr<DownloadJob> download_job_;
};

}  // namespace vistrel
