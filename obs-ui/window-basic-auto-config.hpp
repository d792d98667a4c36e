#pragma once
// The auto-configuration wizard: four pages that propose streaming and
// recording settings for the current profile, measure them, and write them
// into it when the user applies them.

#include "window-basic-auto-config-test-math.hpp"
#include "window-basic-auto-config-test-wait.hpp"

#include <obs.hpp>

#include <QFormLayout>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWizard>
#include <QWizardPage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Auth;
class OBSBasic;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;
class UrlPushButton;
class VTOComboBox;
struct GoLiveConfig;

class AutoConfigStreamPage;

class AutoConfig : public QWizard {
	Q_OBJECT

public:
	enum class ServiceKind { Twitch, Other };
	enum class RecordQuality { SameAsStream, HighQuality };
	enum class EncoderKind { Software, Nvenc, Qsv, Amd, SameAsStream };
	enum class Priority { Streaming, Recording, VirtualCamera };
	// The numbers are the video page's list data.
	enum class FpsChoice { PreferHighFps = 0, PreferHighResolution = 1, UseCurrent = 2, Fixed30 = 3, Fixed60 = 4 };
	enum PageId { StartPageId = 0, VideoPageId = 1, StreamPageId = 2, TestPageId = 3 };

	struct MultitrackResult {
		std::optional<int> targetKbps;
		std::optional<int> measuredKbps;
		bool configReceived = false;
	};
	struct ServerEntry {
		std::string name;
		std::string address;
	};

	explicit AutoConfig(OBSBasic *main);
	~AutoConfig() override;

	void done(int result) override;

	bool ServerInChosenRegions(const char *name) const;
	void ProbeHardwareEncoders();
	void WriteStreamService();
	void WriteVideoAndRecording();
	// The settings object of the profile's service.json, or none.
	OBSDataAutoRelease ReadServiceFile(std::string &type) const;
	void ReadServiceFields(std::string &type, std::string &service, std::string &server, std::string &key) const;

	OBSBasic *mainWindow() const { return main; }

	// Whether the start page offers the virtual camera; unset asks the main
	// window.
	static void SetVirtualCamAvailableForTesting(std::optional<bool> available);
	static bool VirtualCamAvailable(OBSBasic *main);
	// Stands in for the main window's video reset on finishing (a test's
	// window reads its profile elsewhere); null resets for real.
	static void SetVideoResetForTesting(std::function<void()> reset);

	AutoConfigStreamPage *streamingPage = nullptr;
	ServiceKind serviceKind = ServiceKind::Other;
	RecordQuality recordQuality = RecordQuality::SameAsStream;
	EncoderKind recordEncoder = EncoderKind::SameAsStream;
	EncoderKind streamEncoder = EncoderKind::Software;
	Priority priority = Priority::Streaming;
	FpsChoice fpsChoice = FpsChoice::PreferHighFps;
	int streamBitrateKbps = 2500;
	MultitrackResult multitrack;
	int canvasWidth = 1920;
	int canvasHeight = 1080;
	int outputWidth = 1280;
	int outputHeight = 720;
	int fpsNumerator = 60;
	int fpsDenominator = 1;
	std::string selectedService;
	std::string serverTitle;
	std::string serverUrl;
	std::vector<ServerEntry> goLiveServers;
	std::string streamKey;
	bool hasHardwareEncoder = false;
	bool hasNvenc = false;
	bool hasQsv = false;
	bool hasAmd = false;
	int serviceBitrateKbps = 2500;
	bool usesCustomServer = false;
	bool runBandwidthTest = false;
	bool tryMultitrack = false;
	bool regionFilterActive = true;
	bool twitchAutoIngest = false;
	bool allowUs = true;
	bool allowEu = true;
	bool allowAsia = true;
	bool allowOther = true;
	bool favourHighFps = false;
	bool favourHardware = false;
	int fixedFpsNumerator = 0;
	int fixedFpsDenominator = 0;

private:
	OBSBasic *main = nullptr;
	bool outputsRefused = false;
};

// Encoder ids of the profile's simple output mode.
const char *auto_config_encoder_id(AutoConfig::EncoderKind kind);

class AutoConfigStartPage : public QWizardPage {
	Q_OBJECT

public:
	explicit AutoConfigStartPage(QWidget *parent = nullptr);
	~AutoConfigStartPage() override;

	int nextId() const override;

	struct Form {
		QVBoxLayout *verticalLayout = nullptr;
		QRadioButton *prioritizeStreaming = nullptr;
		QRadioButton *prioritizeRecording = nullptr;
		QRadioButton *prioritizeVirtualCam = nullptr;
		QLabel *label_2 = nullptr;
		QLabel *label = nullptr;
	};
	const Form &form() const { return *ui; }

public slots:
	void on_prioritizeStreaming_clicked();
	void on_prioritizeRecording_clicked();
	void PrioritizeVCam();

private:
	AutoConfig *wizardState() const;
	std::unique_ptr<Form> ui;
};

class AutoConfigVideoPage : public QWizardPage {
	Q_OBJECT

public:
	explicit AutoConfigVideoPage(QWidget *parent = nullptr);
	~AutoConfigVideoPage() override;

	int nextId() const override;
	bool validatePage() override;

	struct Form {
		VTOComboBox *canvasRes = nullptr;
		VTOComboBox *fps = nullptr;
		QLabel *warningLabel = nullptr;
	};
	const Form &form() const { return *ui; }

	// Width in the high 16 bits, height in the low 16.
	static int PackSize(int width, int height) { return (width << 16) | (height & 0xFFFF); }
	// A screen's size in physical pixels, halves rounded away from zero.
	static std::pair<int, int> DisplaySize(QSize logical, double pixelRatio);

private:
	AutoConfig *wizardState() const;
	std::unique_ptr<Form> ui;
};

class AutoConfigStreamPage : public QWizardPage {
	Q_OBJECT

	friend class AutoConfig;

public:
	enum ListOpt { ShowAll = 1, Custom = 2 };

	explicit AutoConfigStreamPage(QWidget *parent = nullptr);
	~AutoConfigStreamPage() override;

	bool isComplete() const override;
	int nextId() const override;
	bool validatePage() override;

	struct Form {
		QFormLayout *topLayout = nullptr;
		VTOComboBox *service = nullptr;
		UrlPushButton *moreInfoButton = nullptr;
		QStackedWidget *stackedWidget = nullptr;
		QFormLayout *loginPageLayout = nullptr;
		QPushButton *connectAccount = nullptr;
		QPushButton *useStreamKey = nullptr;
		QFormLayout *streamkeyPageLayout = nullptr;
		QLabel *serverLabel = nullptr;
		QStackedWidget *serverStackedWidget = nullptr;
		VTOComboBox *server = nullptr;
		QLineEdit *customServer = nullptr;
		QLabel *streamKeyLabel = nullptr;
		QWidget *streamKeyWidget = nullptr;
		QLineEdit *key = nullptr;
		QPushButton *show = nullptr;
		UrlPushButton *streamKeyButton = nullptr;
		QPushButton *connectAccount2 = nullptr;
		QLabel *connectedAccountLabel = nullptr;
		QLabel *connectedAccountText = nullptr;
		QPushButton *disconnectAccount = nullptr;
		QPushButton *useStreamKeyAdv = nullptr;
		QLabel *bitrateLabel = nullptr;
		QSpinBox *bitrate = nullptr;
		QPointer<QCheckBox> preferHardware;
		QCheckBox *doBandwidthTest = nullptr;
		QCheckBox *useMultitrackVideo = nullptr;
		QLabel *multitrackVideoInfo = nullptr;
		QGroupBox *region = nullptr;
		QCheckBox *regionUS = nullptr;
		QCheckBox *regionEU = nullptr;
		QCheckBox *regionAsia = nullptr;
		QCheckBox *regionOther = nullptr;
	};
	Form &form() const { return *ui; }

	bool CustomEntrySelected() const;
	void FillServices(bool showAll);
	// What a go-live configuration gives the wizard: its RTMP servers, the
	// first RTMP authentication as the key, and its total bit rate.
	static void ApplyGoLiveConfig(AutoConfig &wizard, const GoLiveConfig &config);
	// Where the go-live configuration is asked for; empty uses the service's.
	static void SetGoLiveConfigUrlForTesting(const QString &url);

	std::shared_ptr<Auth> account;
	QString lastChosenService;

public slots:
	void on_show_clicked();
	void on_connectAccount_clicked();
	void on_disconnectAccount_clicked();
	void on_useStreamKey_clicked();
	void on_preferHardware_clicked();
	void ServiceChanged();
	void UpdateKeyLink();
	void UpdateMoreInfoLink();
	void UpdateServerList();
	void UpdateCompleted();
	void reset_service_ui_fields(std::string service);

private:
	void AccountAttached();
	void ShowAttachedAccount();
	AutoConfig *wizardState() const;
	void buildForm();

	std::unique_ptr<Form> ui;
	bool ready = false;
};

class AutoConfigTestPage : public QWizardPage {
	Q_OBJECT

public:
	enum class TestStage { NotStarted, Bandwidth, StreamEncoder, RecordingEncoder, Complete };

	explicit AutoConfigTestPage(QWidget *parent = nullptr);
	~AutoConfigTestPage() override;

	void initializePage() override;
	// Cancels a running test and waits for its thread.
	void cleanupPage() override;
	bool isComplete() const override;
	int nextId() const override;

	struct Form {
		QStackedWidget *stackedWidget = nullptr;
		QWidget *testPage = nullptr;
		QWidget *finishPage = nullptr;
		QWidget *errorPage = nullptr;
		QLabel *progressLabel = nullptr;
		QLabel *subProgressLabel = nullptr;
		QProgressBar *progressBar = nullptr;
		QVBoxLayout *finishPageLayout = nullptr;
		QLabel *finalResultLabel = nullptr;
		QLabel *finalResultLabel_2 = nullptr;
		QLabel *errorLabel = nullptr;
	};
	const Form &form() const { return *ui; }
	QFormLayout *results() const { return resultsLayout; }
	TestStage currentStage() const { return stage; }

	// Frames skipped at every measured candidate (tests choose what the
	// skip rule sees); unset reads libobs.
	static void SetSkippedFramesForTesting(std::optional<unsigned long long> frames);

public slots:
	void NextStage();
	void UpdateMessage(QString message);
	void Failure(QString message);
	void Progress(int percentage);

private:
	void BeginBandwidthStage();
	void BeginStreamEncoderStage();
	void BeginRecordingEncoderStage();
	void RunBandwidthTest();
	void RunStreamEncoderTest();
	void RunRecordingEncoderTest();
	bool MeasureSoftwareEncoder();
	void PickHardwareResolution();
	void ShowResults();
	void ChooseFrom(const std::vector<auto_config::ResolutionCandidate> &collected);
	QLabel *MakeTextLabel(const char *key);
	QString EncoderText(AutoConfig::EncoderKind kind) const;
	AutoConfig *wizardState() const;
	AutoConfig::EncoderKind MachineHardwareEncoder() const;

	// Queued onto the page's thread from a worker.
	void queueProgress(int percentage);
	void queueMessage(const QString &message);
	void queueFailure(const QString &message);
	void queueNextStage();

	QPointer<QFormLayout> resultsLayout;
	std::unique_ptr<Form> ui;
	std::thread worker;
	auto_config::TestWaiter waiter;
	// Numbers the runs of the page, so an earlier run's queued calls are dropped.
	std::atomic<int> run{0};
	bool testsBegun = false;
	TestStage stage = TestStage::NotStarted;
	bool softwareMeasured = false;
};
