#pragma once
// A modal dialog showing one web page: after every URL change a check the
// caller supplies decides, from the URL and optionally the cookies of the
// page's store that are sent to that URL's host, whether the dialog ends
// accepted (1), rejected (0) or the page goes on.

#include <host-api/frontend-types.h>
#include <libwidgetkit/VTOCloseDialog.h>

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>
#include <string>

class QCefCookieManager;
class QCefWidget;
class QEventLoop;
class QTimer;

class VTOBrowserView : public QDialog, public vto::ICloseDialog {
	Q_OBJECT
public:
	// A cookie read in progress, shared by the slot that waits on it and the
	// callbacks that may end it.
	struct EventLoop {
		enum State : int {
			Waiting = 0,
			CancelledByDone = 1,
			CancelledByClose = 2,
			TimedOut = 3,
			Superseded = 4,
			CookiesComplete = 5,
		};

		EventLoop();
		~EventLoop();
		EventLoop(const EventLoop &) = delete;
		EventLoop &operator=(const EventLoop &) = delete;

		// fromAnotherThread: stop the timer and quit the loop through queued calls.
		void finish(int newState, bool fromAnotherThread);
		void wait(int milliseconds);

		std::atomic<int> state{Waiting};
		QEventLoop *loop = nullptr;
		QMap<QString, QString> cookies;
		QTimer *timer = nullptr;
	};

	VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
		       const std::map<std::string, std::string> &headers, const QString &panelName,
		       const std::string &script, const vto_result_checker &check, QWidget *parent = nullptr);
	VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
		       const std::map<std::string, std::string> &headers, const QString &panelName,
		       const vto_result_checker &check, QWidget *parent = nullptr);
	VTOBrowserView(bool readCookies, QHash<QString, QVariant> &result, const QUrl &url,
		       const vto_result_checker &check, QWidget *parent = nullptr);
	~VTOBrowserView() override;

	void closeWithoutResult() override { done(0); }

	int exec() override;
	void done(int code) override;

	// The page widget; null when none could be made.
	QCefWidget *pageWidget() const { return browserWidget; }

signals:
	void doneSignal(int code);
	void closeSignal();

public slots:
	void urlChanged(const QString &url);

protected:
	void closeEvent(QCloseEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void closeBrowserOnce();

	QHash<QString, QVariant> &result;
	vto_result_checker check;
	std::string startUrl;
	QCefWidget *browserWidget = nullptr;
	QCefCookieManager *cookieStore = nullptr;
	bool readCookies = false;
	bool browserClosed = false;
	std::weak_ptr<EventLoop> currentWait;
};
