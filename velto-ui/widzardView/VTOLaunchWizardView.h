#pragma once
// The launch wizard: a small top-level window greeting the signed-in user at
// start-up, with server-fed banners, the crash notice, the next scheduled
// broadcast, the blog and community links, and the check box that keeps it
// from opening at start-up. One per process, made hidden by the main window.

#include "VTOWizardInfoView.h"

#include <libassetkit/assetkit.h>
#include <libwidgetkit/VTOWindow.h>

#include <QHBoxLayout>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace Ui {
struct VTOLaunchWizardView {
	QVBoxLayout *verticalLayout = nullptr;
	QScrollArea *contentScroll = nullptr;
	QWidget *contentScrollWidgetContents = nullptr;
	QLabel *userThumbnailLabel = nullptr;
	QLabel *nickNameLabel = nullptr;
	QScrollArea *wizardScrollArea = nullptr;
	QWidget *scrollAreaWidgetContents = nullptr;
	QFrame *bannerFrame = nullptr;
	QPushButton *leftButton = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	QPushButton *rightButton = nullptr;
	QFrame *bannerPointFrame = nullptr;
	QHBoxLayout *banerPointLayout = nullptr;
	QFrame *InfosFrame = nullptr;
	QGridLayout *infoLayout = nullptr;
	QLabel *spaceLabel = nullptr;
	QFrame *wizardFrame = nullptr;
	QCheckBox *checkBox = nullptr;
	QLabel *tipsLabel = nullptr;
	QPushButton *hideButton = nullptr;
	void setupUi(QWidget *content);
	void retranslateUi(QWidget *window);
};
} // namespace Ui

class VTOLaunchWizardView : public VTOWindow {
	Q_OBJECT

public:
	static VTOLaunchWizardView *instance();
	// The instance when one exists; never makes one.
	static VTOLaunchWizardView *existing();
	~VTOLaunchWizardView() override;

	// Message entry of the channel store (UI thread only).
	void handleInfoMessage(const QVariantMap &info);
	bool hasShown() const { return m_launchShown; }
	// Runs fn with the window once it first shows (at once when it has).
	void runOnFirstShow(std::function<void(QWidget *)> fn);

	// Tests: every wait of the window (the first show's second, the crash
	// row's minute, the banner retries and the arrow polling) times factor.
	static void setTimeScale(double factor);
	// The folders the wizard reads and writes, below the product's data folder.
	static QString crashDumpFolder();
	static QString bannerCacheFolder();
	// The cache file of a banner image: its place and a digest of its URL,
	// with the URL's image suffix (png otherwise).
	static QString bannerFilePath(const QString &url, int index);

	// State, for tests.
	VTOWizardInfoView *scheduleView() const { return m_scheduleView; }
	VTOWizardInfoView *alertView() const { return m_alertView; }
	QMap<QString, QString> bannerImages() const { return m_bannerImages; }
	QMap<QString, QString> bannerLinks() const { return m_bannerLinks; }
	bool bannersAllLoaded() const { return m_allLoaded; }
	bool bannersRequesting() const { return m_requesting; }
	int bannerUpdateAttempts() const { return m_updateAttempts; }
	QTimer *bannerUpdateTimer() const { return m_updateTimer.get(); }
	QHBoxLayout *bannerLayout() const { return m_bannerLayout; }
	QScrollArea *bannerScrollArea() const { return m_bannerScroll; }
	int currentBannerIndex() const;

signals:
	void mouseClicked(QObject *object);
	void sigTryGetScheduleList();
	void bannerJsonDownloaded();
	void bannerImageLoadFinished(const std::list<vto::rsm::DownloadResult> &results);
	void loadBannerFailed();

public slots:
	void firstShow(QWidget *parent = nullptr);
	void singletonWakeup();
	void hideView();
	void updateLangcherTips();
	void onUrlButtonClicked();
	void scheduleClicked();
	void updateInfoView(const QString &title = QString(), const QString &timeStr = QString(),
			    const QString &plaform = QString());
	void onDumpCreated();

	void startUpdateBanner();
	void finishedDownloadBanner(const std::list<vto::rsm::DownloadResult> &results);
	void changeBannerView();
	void wheelChangeBannerView(bool bPre);
	void checkBannerButtonsState();
	void delayCheckButtonsState();
	void updateGuideButtonState(bool on = true);
	void onBannerClicked(QObject *object);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private:
	VTOLaunchWizardView();

	void launchShow();
	void checkModalStack();
	void setAlertVisible(bool on);
	void updateUserInfo();
	void updateScheduleInfo(const QVariantMap &msg);
	void updateScheduleLoading(const QVariantMap &msg);
	void showScheduleErrorAlert(const QVariantMap &msg);
	void showCrashInfo(const QVariantMap &msg);
	void removeDumpInfoFiles();
	QString latestDumpInfoFile() const;
	bool dontShowConfig() const;
	void storeDontShow(bool dontShow);

	void initBannerArea();
	void getBannerJson();
	void loadBannerSources();
	void refreshBannerView();
	void setBannerImages(const QStringList &paths);
	void setBannerImage(int index, const QString &path);
	void addBanner(const QString &path);
	QWidget *currentBannerItem() const;
	void setCurrentBannerIndex(int index, bool noScroll);
	void stepBanner(bool previous);
	void scrollBanner(bool previous);

	Ui::VTOLaunchWizardView *ui = nullptr;
	QPointer<VTOWizardInfoView> m_scheduleView;
	QPointer<VTOWizardInfoView> m_alertView;
	bool m_refreshRequested = false;
	bool m_launchShown = false;

	QButtonGroup *m_dotGroup = nullptr;
	QPointer<QScrollArea> m_bannerScroll;
	QPointer<QHBoxLayout> m_bannerLayout;
	QMap<QString, QString> m_bannerImages;
	QMap<QString, QString> m_bannerLinks;
	bool m_allLoaded = false;
	bool m_requesting = false;
	bool m_loading = false;
	int m_updateAttempts = 0;
	bool m_rotated = false;
	std::shared_ptr<QTimer> m_updateTimer;
	std::shared_ptr<QTimer> m_arrowTimer;
	QString m_bannerJsonPath;
	std::vector<std::function<void(QWidget *)>> m_afterFirstShow;
};
