#pragma once
// The management popup under the scenes dock's title button: the
// collections in text form, and a footer that opens the side view.

#include "VTOSceneCollectionData.h"

#include <QFrame>

class QPushButton;
class VTOLabel;
class VTOSceneCollectionListView;

class VTOSceneCollectionManagement : public QFrame {
	Q_OBJECT

public:
	explicit VTOSceneCollectionManagement(QWidget *parent = nullptr);

	void SetSceneCollectionList(const VTOSceneCollectionList &list);
	void SetCurrentSceneCollectionItem(const QString &name, const QString &path);
	void AddSceneCollectionItem(const QString &name, const QString &path);
	void RemoveSceneCollectionItem(const QString &name, const QString &path);
	void RenameSceneCollectionItem(const QString &oldName, const QString &oldPath, const QString &newName,
				       const QString &newPath);
	// `rows` rows of 40 pixels, the footer's among them.
	void ResizeToRows(int rows);

	VTOSceneCollectionListView *listView() const { return list; }
	QFrame *footer() const { return buttonFrame; }
	QPushButton *goButton() const { return goBtn; }

signals:
	void ShowSceneCollectionView();

public slots:
	void OnTriggerEnterEvent(const QString &name, const QString &path);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	VTOSceneCollectionListView *list;
	QFrame *buttonFrame;
	VTOLabel *managementLabel;
	QPushButton *goBtn;
};
