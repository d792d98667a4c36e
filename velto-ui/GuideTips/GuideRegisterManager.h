#pragma once
// The registry of guide tips: the "what's new" tips of newInfo.json, read
// once per program version and shown over the main window until the first
// click.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class VTOGuideTipsFrame;

struct GuideInfo {
	QString sourceText;
	QString alignWidgetName;
	QString referenceWidgetName;
	QStringList otherListenedWidgets;
	QString displayOS;
	int watchType = 1;
	bool resolved = false;
	QPointer<QWidget> alignWidget;
	QPointer<QWidget> referenceWidget;
	QList<QPointer<QWidget>> listenedWidgets;
	QPointer<VTOGuideTipsFrame> tip;

	static GuideInfo fromJson(const QJsonObject &object);
	void resolveWidgets();
	VTOGuideTipsFrame *createTip();
};

class GuideRegisterManager : public QObject {
	Q_OBJECT
public:
	static GuideRegisterManager *instance();

	void loadNewFunctionTips();
	void registerGuide(const GuideInfo &info);
	// Resolves every entry's widgets now and shows the tips 500 ms later.
	void scheduleShowAll();
	void showAllTips();
	void closeAllTips();

	// The entries in the order tips are shown (ascending source text).
	QList<GuideInfo> entries() const;
	// The window whose first press closes the tips, while one is awaited.
	QWidget *clickArea() const { return watchingClicks ? clickWindow.data() : nullptr; }
	// The file loadNewFunctionTips reads.
	static QString newInfoPath();
	// The program version whose file is read once.
	static QString programVersion();

	// Seams for tests only: the monotonic clock (milliseconds) of the hold
	// rule, the show delay, and a fresh state.
	static void setClockForTesting(std::function<qint64()> clock);
	static void setShowDelayForTesting(int ms);
	static void setNewInfoPathForTesting(const QString &path);
	void resetForTesting();

signals:
	void allShowed();

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	GuideRegisterManager() = default;
	void resolveAllWidgets();
	void watchFrameClicks();
	void stopWatchingClicks();

	struct Registry : QSharedData {
		QMap<QString, GuideInfo> map;
	};
	QSharedDataPointer<Registry> registry;
	// The frame's presses are heard on their way to its widgets, not by a
	// widget laid over it: the engine draws the displays past Qt, and a
	// child over them showed black in their place.
	QPointer<QWidget> clickWindow;
	bool watchingClicks = false;
	qint64 lastCloseRequest = -1;
};
