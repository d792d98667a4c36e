#pragma once
// The row widget of one scene item in the sources list. The list's model
// hears its item's scene and tells the row, on the UI thread.

#include <obs.hpp>

#include <QWidget>

#include <string>
#include <vector>

class OBSBasic;
class OBSSourceLabel;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class SourceTree;

// The item's partner on the other canvas in dual output, null without one.
OBSSceneItem twin_of(obs_sceneitem_t *item);

class SourceTreeItem : public QWidget {
	Q_OBJECT

	friend class SourceTree;
	friend class SourceTreeModel;

public:
	enum Kind { KindUnset = 0, KindItem = 1, KindGroup = 2, KindSubItem = 3 };

	SourceTreeItem(SourceTree *tree, OBSSceneItem sceneitem);
	~SourceTreeItem() override;

	OBSSceneItem GetSceneItem() const { return sceneitem; }
	bool IsRenaming() const { return editor != nullptr; }
	void RefreshRowKind(bool force);
	bool ResolveSelected(bool selected) const { return ResolveSelectedFor(sceneitem, selected); }
	// With dual output a row shows selected when its twin is, or when it is
	// a group flagged as selected.
	static bool ResolveSelectedFor(obs_sceneitem_t *item, bool selected);
	void MarkSelected(bool selected, OBSSceneItem item, bool notify);
	void SetGroupSelectedWithDualOutput(bool select);
	bool IsPressed() const { return pressed; }
	void SetPressed(bool value) { pressed = value; }
	bool IsSelected() const { return selected; }
	void ShowDropLine(int position);
	void SetStatus(const char *status);
	void ApplyItemColorStyle(int style, const QString &colour);

	int Kind() const { return kind; }
	QCheckBox *VisibleBox() const { return visibleBox; }
	QCheckBox *LockBox() const { return lockBox; }
	QCheckBox *ExpandBox() const { return expandBox; }
	QLabel *IconLabel() const { return iconLabel; }
	QLabel *ProblemLabel() const { return problemLabel; }
	OBSSourceLabel *NameLabel() const { return nameLabel; }
	QLineEdit *Editor() const { return editor; }

signals:
	void SelectItemChanged(OBSSceneItem item, bool selected);
	void VisibleItemChanged(OBSSceneItem item, bool visible);

public slots:
	void Clear();
	void EnterEditMode();
	void ExitEditMode(bool save);
	void HorVisibilityChanged(bool visible);
	void VerVisibilityChanged(bool visible);
	void LockedChanged(bool locked);
	void ExpandClicked(bool checked);
	void Select();
	void Deselect();
	void verItemSelect(OBSSceneItem verItem, bool select);
	void OnSourceScrollShow(bool isShow);
	void UpdateNameColor(bool selected, bool visible);
	void UpdateIcon(bool visible);
	// Shows why the source shows nothing, when it can tell.
	void RefreshProblem();

protected:
	bool eventFilter(QObject *object, QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void paintEvent(QPaintEvent *event) override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void AdjustSpacers();
	void ExitEditModeInternal(bool save);
	void SetIconType(const QString &type);
	void OverallVisibilityClicked(bool visible);
	void HorizontalVisibilityClicked(bool visible);
	void VerticalVisibilityClicked(bool visible);
	void LockClicked(bool locked);
	void DeleteClicked();
	void DeferMainWindowRefresh();

	void MakeDeleteButton();

	int kind = KindUnset;
	QSpacerItem *leadSpacer = nullptr;
	QCheckBox *expandBox = nullptr;
	QLabel *iconLabel = nullptr;
	// Made when the source first has a problem to tell.
	QLabel *problemLabel = nullptr;
	QCheckBox *horVisibleBox = nullptr;
	QCheckBox *verVisibleBox = nullptr;
	QCheckBox *visibleBox = nullptr;
	QCheckBox *lockBox = nullptr;
	QHBoxLayout *rowLayout = nullptr;
	OBSSourceLabel *nameLabel = nullptr;
	QPushButton *deleteButton = nullptr;
	QLineEdit *editor = nullptr;
	std::string newName;
	QLabel *topLine = nullptr;
	QLabel *bottomLine = nullptr;
	QSpacerItem *nameGap = nullptr;
	QSpacerItem *visibleGap = nullptr;
	QSpacerItem *rightGap = nullptr;
	QSpacerItem *horGap = nullptr;
	QSpacerItem *verGap = nullptr;
	SourceTree *tree;
	OBSSceneItem sceneitem;
	bool selected = false;
	bool scrollBarShown = false;
	bool buttonsHidden = true;
	bool editing = false;
	bool pressed = false;

public:
	// The gaps as laid out, for the row's own checks and tests.
	QSize NameGapSize() const;
	QSize RightGapSize() const;
	QSize LeadGapSize() const;
	int LeftMargin() const;
};

// Records the undo entry of a visibility change of the item.
void record_item_visibility_undo(OBSBasic *main, obs_sceneitem_t *item, bool visible, bool withTwin);
