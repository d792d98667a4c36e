#pragma once
// One row of the scene-collection lists: the full form in the side view
// (name, save time, four buttons on hover), the text form in the popup.

#include "VTOSceneCollectionData.h"

#include <QFrame>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace Ui {
struct VTOSceneCollectionItem {
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QLabel *nameLabel = nullptr;
	QLabel *timeLabel = nullptr;
	QSpacerItem *horizontalSpacer = nullptr;
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *applyBtn = nullptr;
	QPushButton *renameBtn = nullptr;
	QPushButton *deleteBtn = nullptr;
	QPushButton *advBtn = nullptr;

	void setupUi(QFrame *row);
};
} // namespace Ui

class VTOSceneCollectionItem : public QFrame {
	Q_OBJECT

public:
	VTOSceneCollectionItem(const QString &name, const QString &path, bool current, bool textMode,
			       QWidget *parent = nullptr);
	~VTOSceneCollectionItem() override;

	// How long ago a save was, as the row words it: the text key and its
	// number, or not shown at all (a week and a second or more).
	struct SaveTime {
		bool shown = false;
		const char *key = nullptr;
		qint64 value = 0;
	};
	static SaveTime saveTimeFor(qint64 seconds);

	void SetData(const VTOSceneCollectionData &data);
	void UpdateSaveTime();
	void SetHoverState(bool hovered);
	// 0 none, 1 along the top edge, 2 along the bottom edge.
	void SetDropLine(int line);

	QString name() const { return collectionName; }
	QString path() const { return collectionPath; }
	bool isCurrent() const { return current; }
	bool isTextMode() const { return textMode; }
	bool buttonsShown() const { return buttonsVisible; }
	bool timeShown() const { return timeVisible; }
	bool isMenuOpen() const { return menuOpen; }
	int dropLine() const { return dropLineValue; }
	QString saveTimeText() const { return saveTimeString; }
	// Where the name and the save time were last drawn.
	QRect nameRect() const { return drawnNameRect; }
	QRect timeRect() const { return drawnTimeRect; }
	QString drawnName() const { return drawnNameText; }
	const Ui::VTOSceneCollectionItem &form() const { return *ui; }

signals:
	void applyClicked(const QString &name, const QString &path, bool textMode);
	void exportClicked(const QString &name, const QString &path);
	void renameClicked(const QString &name, const QString &path);
	void duplicateClicked(const QString &name, const QString &path);
	void deleteClicked(const QString &name, const QString &path);
	void triggerEnterEvent(const QString &name, const QString &path);

public slots:
	void OnApplyBtnClicked();
	void OnExportBtnClicked();
	void OnRenameBtnClicked();
	void OnDuplicateBtnClicked();
	void OnDeleteBtnClicked();
	void OnAdvBtnClicked();

protected:
	void mousePressEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;

private:
	void showButtons(bool show);
	void setCurrentLook(bool isCurrent);

	std::unique_ptr<Ui::VTOSceneCollectionItem> ui;
	QString collectionName;
	QString collectionPath;
	QString saveTimeString;
	bool current = false;
	const bool textMode;
	bool buttonsVisible = false;
	bool timeVisible = false;
	int dropLineValue = 0;
	static constexpr int leftInset = 12;
	int rightInset = 22;
	int drawnNameWidth = 0;
	QRect drawnNameRect;
	QRect drawnTimeRect;
	QString drawnNameText;
	bool menuOpen = false;
	bool hovered = false;
	bool hoverLook = false;
};
