#pragma once
// The text-motion catalogue as the UI sees it: the groups' tab order and
// the end of each download pass.

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <mutex>

class QWidget;

namespace vto::rsm {
struct DownloadResult;
}

class TextMotionRemoteDataHandler : public QObject {
	Q_OBJECT
public:
	static TextMotionRemoteDataHandler *instance();

	// Tab index -> group id in lower case. UI thread only.
	QMap<int, QString> templateGroups() const { return groups; }
	// Reads the category's groups again. UI thread only: a load on another
	// thread posts it here.
	void updateTemplateGroups();

	// Fills the web folder when it is missing, then asks whether the
	// category is ready; callback gets the answer on the UI thread (and a
	// new download starts when it is not). Always true.
	bool initTMData(const std::function<void(bool)> &callback);

	// The first item of a pass that failed, as the pass's alert names it.
	struct DownloadFailure {
		enum class Kind { None, NoAddress, NoAnswer, Missing, Damaged };
		Kind kind = Kind::None;
		QString host;
	};
	// A download of an item that failed, on any thread: the pass's alert
	// names the first such cause.
	void noteDownloadFailure(const vto::rsm::DownloadResult &result);
	// What was noted since the last call, forgotten here: each pass's end
	// takes its own on the library's thread, before the next pass can note
	// anything, so no pass is told of another's failure.
	DownloadFailure takeDownloadFailure();
	// The end of a download pass, on the UI thread, with its failure.
	void downloadPassEnded(bool ok, const DownloadFailure &failure);
	// The template list could not be read, on the UI thread.
	void listFailed();

	// Why the templates' page has no templates, in the user's words; empty
	// when there are templates, or while the list is still coming.
	QString unavailableText() const;
	// Whether asking for the list again can help (a resource host is set).
	bool canRetryList() const;
	void retryList();

	// Whether a source-properties window is open; the main window's by default.
	using PropertiesWindowProbe = std::function<QWidget *()>;
	static void setPropertiesWindowProbe(PropertiesWindowProbe probe);

signals:
	void loadedTextmotionRes(bool isSuccess, bool isUpdate);
	// While a properties window is open: the list did not come.
	void templateListFailed();

private:
	TextMotionRemoteDataHandler();
	static QString downloadFailedText(const DownloadFailure &failure);

	QMap<int, QString> groups;
	std::mutex failureMutex;
	DownloadFailure failure;
};
