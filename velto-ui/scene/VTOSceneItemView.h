#pragma once
// One scene of the scenes panel: a tile (picture and name) in the grid
// display methods, a one-line row in text mode.

#include "scene-list.hpp"

#include <obs.hpp>

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QVBoxLayout;
class VTOSceneDisplay;

// A scene's signal connections, shared by whoever must keep them alive.
using SceneSignalList = std::vector<std::shared_ptr<OBSSignal>>;

// How the scenes panel shows its scenes ("BasicWindow"/"SceneDisplayMethod").
enum DisplayMethod : int {
	DisplayMethodRealTime = 0,
	DisplayMethodThumbnail = 1,
	DisplayMethodText = 2,
};

// What the badge of a scene says.
enum SceneBadgeType : int {
	SceneBadgeNone = 0,
	SceneBadgeEdit = 1,
	SceneBadgeLive = 2,
	SceneBadgeRecord = 3,
	SceneBadgeRehearsal = 4,
	SceneBadgeNormal = 5,
};

// A plain widget rather than a frame: a frame asks the style sheet for its
// margins as it is made, which a tile out of view never needs.
class VTOSceneItemView : public QWidget, public OBSSceneListItem {
	Q_OBJECT

public:
	VTOSceneItemView(const QString &name, OBSScene scene, DisplayMethod method, QWidget *parent = nullptr);
	~VTOSceneItemView() override;

	QString getName() const;
	OBSScene getScene() const override;
	bool GetCurrentFlag() const;
	void SetCurrentFlag(bool state);
	void SetName(const QString &name);
	void SetSceneDisplayMethod(DisplayMethod method);
	void RefreshSceneBadge();
	void RefreshSceneThumbnail();
	void SetRenderFlag(bool render);
	void CreateDisplay();
	// The tile's and its picture's native windows, made once the tile is
	// first in view: most tiles of a long list never are.
	void EnsureNativeWindows();
	bool HasNativeWindows() const { return nativeWindows; }
	void RefreshDisplay();
	void SetDevicePixelRatio(float ratio);
	// Keeps the scene's signal connections alive as long as the item.
	void SetData(OBSScene scene, SceneSignalList connections);

	int GetBadgeType() const { return badgeType; }
	DisplayMethod GetDisplayMethod() const { return displayMethod; }
	VTOSceneDisplay *Display() const { return display; }

	// The name or text row is made with the tile's first show: a tile of a
	// long list that never comes into view never needs one.
	void setVisible(bool visible) override;

signals:
	void CurrentItemChanged(bool state);
	void MouseButtonClicked(VTOSceneItemView *item);
	void ModifyButtonClicked(VTOSceneItemView *item);
	void DeleteButtonClicked(VTOSceneItemView *item);
	void FinishingEditName(const QString &name, VTOSceneItemView *item);

public slots:
	void OnRenameOperation() override;
	void OnCurrentItemChanged(bool state);

protected:
	bool event(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void mouseMoveEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;
	void showEvent(QShowEvent *event) override;

private slots:
	void OnMouseButtonClicked();
	void OnModifyButtonClicked();
	void OnDeleteButtonClicked();
	void OnFinishingEditName(bool cancel);
	void SetContentMargins(bool state);
	void OnCaptureImageFinished(QImage image);

private:
	bool IsGrid() const { return displayMethod != DisplayMethodText; }
	QString ElidedName() const;
	QString ElidedName(const QLabel *reference) const;
	// The name row of the grid methods and the text row, each made when
	// its method is first used.
	void MakeGridRow();
	void MakeTextRow();
	// The row of the method in use, once the tile has been shown.
	void MakeRowOfMethod();
	// The parts of the method shown, the other's hidden.
	void ApplyDisplayMethod(DisplayMethod method);
	void UpdateLabelTexts();
	void ApplyEnterLook(bool enter);
	void StartDrag(const QPoint &startPoint, const QImage &image);
	void PaintDragPixmap(QPixmap &pixmap, const QImage &image);
	void QueueBadgeRefresh();
	QLineEdit *MakeEditor(QFrame *row, QHBoxLayout *rowLayout, QLabel *after, const char *objectName);
	QPushButton *MakeRenameButton(QFrame *row, QHBoxLayout *rowLayout, const char *objectName);
	QLineEdit *NameEditor();
	QLineEdit *TextEditor();
	QPushButton *ModifyButton();
	QPushButton *RenameButton();

	VTOSceneDisplay *display = nullptr;
	QVBoxLayout *verticalLayout = nullptr;
	// Null until their row is made.
	QFrame *editWidget = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QLabel *nameLabel = nullptr;
	// Null until first needed.
	QLineEdit *nameLineEdit = nullptr;
	QPushButton *modifyBtn = nullptr;
	QFrame *listFrame = nullptr;
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QLabel *label_badge = nullptr;
	QLabel *label = nullptr;
	QLineEdit *lineEdit = nullptr;
	QPushButton *renameBtn = nullptr;

	OBSScene scene;
	QString name;
	bool currentFlag = false;
	bool editFinished = true;
	QPoint dragStartPoint{0, 0};
	DisplayMethod displayMethod = DisplayMethodText;
	int badgeType = SceneBadgeNone;
	bool nativeWindows = false;
	bool rowsWanted = false;
	OBSScene dataScene;
	SceneSignalList connections;
};
