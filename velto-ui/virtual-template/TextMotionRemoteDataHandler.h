#pragma once
// The text-motion catalogue as the UI sees it: the groups' tab order and
// the end of each download pass.

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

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

	// The end of a download pass, on the UI thread.
	void downloadPassEnded(bool ok);

	// Whether a source-properties window is open; the main window's by default.
	using PropertiesWindowProbe = std::function<QWidget *()>;
	static void setPropertiesWindowProbe(PropertiesWindowProbe probe);

signals:
	void loadedTextmotionRes(bool isSuccess, bool isUpdate);

private:
	TextMotionRemoteDataHandler();

	QMap<int, QString> groups;
};
