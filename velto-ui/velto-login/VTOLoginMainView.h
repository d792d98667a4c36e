#pragma once
// The window between program start and the main window: the sign-in pages,
// and the download page of a new version. A downloaded installer is never
// started from here: its release page opens in the user's browser instead.

#include <libwidgetkit/VTODialogView.h>

#include <optional>

class QStackedWidget;
class QVBoxLayout;
class VTOLoginView;
class VTOProgressView;

class VTOLoginMainView : public VTODialogView {
	Q_OBJECT
public:
	// Window types of changeView.
	static constexpr int k_installer_download = 5;
	static constexpr int k_login = 7;
	// For setAnswerForTesting: the window waits for the user like a real one.
	static constexpr int k_wait_for_user = -1;

	// Made without a parent on first use (again after the last one ended).
	static VTOLoginMainView *instance();
	// The window while one is open, else null: for a dialog or a reply that
	// belongs to it, which must not make an invisible one that nobody ends.
	static VTOLoginMainView *existing();
	// The window ends with `result` as soon as it is shown (k_wait_for_user:
	// it stays up); nullopt restores the window's own behaviour. For tests only.
	static void setAnswerForTesting(std::optional<int> result);

	~VTOLoginMainView() override;

	// Returns the page made current, null for an unknown type.
	QWidget *changeView(int windowType);
	// Downloads the installer (https, or http on the loopback, with a
	// usable file name; anything else is refused) into the updates folder
	// and shows its progress on the download page.
	void startdownloadNewInstallPackage(const QString &url, const QString &countryCode);

	// The two steps before a sign-in: a pending notice, then an update tip
	// or the login page.
	void showNoticeView();
	void showUpdateTipOrLogin();

	// A failed download: the window ends with 0 when no login is wanted
	// (a valid session, or an update launch), else shows the login page.
	void onInstallerDownloadFailed();

	// A termination signal: the window, and every modal dialog over it (a
	// notice, the update tip, the terms, an alert), ends as its close button
	// would, so the start-up goes on as after a login left without a
	// sign-in; no dialog of the login opens any more. False when there is
	// no login window.
	static bool endForTermination();

	// The first result ends the window; later ones (a download finishing
	// after a sign-in) are dropped. One that comes before the window is
	// shown ends it once it is.
	void done(int result) override;

	int windowType() const { return currentType; }
	QWidget *currentPage() const;
	VTOLoginView *loginView() const { return m_loginView; }
	// Made when first asked for: most starts never download an installer.
	VTOProgressView *progressView();
	// The download page's text for the user.
	QString updateText() const;

protected:
	void showEvent(QShowEvent *event) override;
	void closeEvent(QCloseEvent *event) override;

private:
	VTOLoginMainView();
	void buildForm();
	void showDownloadState(qint64 downloaded, qint64 total, int state);

	QVBoxLayout *verticalLayout = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	QWidget *noticeView = nullptr;
	VTOLoginView *m_loginView = nullptr;
	VTOProgressView *m_progressView = nullptr;
	int currentType = k_login;
	bool ended = false;
	bool terminated = false;
	std::optional<int> pendingResult;
};
