#pragma once
// The window between program start and the main window: sign-in, and the
// page of an update the launcher handed over. Sign-in itself comes with the
// login pages; until then the login page lets the user through, and the
// update page downloads the installer but starts nothing.

#include <QDialog>

#include <optional>

class QLabel;
class QStackedWidget;

class VTOLoginMainView : public QDialog {
	Q_OBJECT
public:
	// Window types of changeView.
	static constexpr int k_installer_download = 5;
	static constexpr int k_login = 7;

	// Made without a parent on first use (again after the last one ended).
	static VTOLoginMainView *instance();
	// The window ends with `result` as soon as it is shown; nullopt restores
	// the window's own behaviour. For tests only.
	static void setAnswerForTesting(std::optional<int> result);

	// Returns the page made current, null for an unknown type.
	QWidget *changeView(int windowType);
	// Downloads the installer (https, or http on the loopback, with a
	// usable file name; anything else is refused) into the updates folder
	// and tells its progress on the update page. Nothing is started.
	void startdownloadNewInstallPackage(const QString &url, const QString &countryCode);

	// The two steps before a sign-in: a pending notice, then an update tip
	// or the login page.
	void showNoticeView();
	void showUpdateTipOrLogin();

	int windowType() const { return currentType; }
	QWidget *currentPage() const;
	// The update page's text for the user.
	QString updateText() const;

protected:
	void showEvent(QShowEvent *event) override;

private:
	VTOLoginMainView();
	void showDownloadState(qint64 downloaded, qint64 total, int state);

	QStackedWidget *stack = nullptr;
	QWidget *noticePage = nullptr;
	QWidget *loginPage = nullptr;
	QWidget *updatePage = nullptr;
	QLabel *updateLabel = nullptr;
	int currentType = k_login;
};
