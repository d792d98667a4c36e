#pragma once
// The registry of guide tips: the "what's new" tips shown once per version.

#include <QJsonArray>
#include <QObject>
#include <QString>

class GuideRegisterManager : public QObject {
	Q_OBJECT
public:
	static GuideRegisterManager *instance();

	// Prepares the tips of newInfo.json when this version's tips were not
	// shown yet, and marks them shown.
	void loadNewFunctionTips();
	// Shows the prepared tips on the main view 500 ms later.
	void showTipsLater();

	QJsonArray preparedTips() const { return tips; }
	// The file loadNewFunctionTips reads.
	static QString newInfoPath();

signals:
	void tipsShown(int count);

private:
	GuideRegisterManager() = default;
	QJsonArray tips;
};
