#pragma once
// The window in which the user sees the filters of one source: the
// audio/video and the effect filters in two lists, a preview and the
// properties of the selected filter. libobs owns the filter list; the window
// follows it through the source's signals.

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <QModelIndex>
#include <QPointer>

class ClickableLabel;
class FocusList;
class OBSBasic;
class OBSQTDisplay;
class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QVBoxLayout;
class VTODialogButtonBox;

class OBSBasicFilters : public VTODialogView {
	Q_OBJECT

public:
	struct Form {
		QAction *actionRenameFilter = nullptr;
		QAction *actionMoveDown = nullptr;
		QAction *actionMoveUp = nullptr;
		QAction *actionRemoveFilter = nullptr;
		QFrame *asyncWidget = nullptr;
		QFrame *effectWidget = nullptr;
		QFrame *separatorLine = nullptr;
		QLabel *asyncLabel = nullptr;
		QLabel *effectLabel = nullptr;
		ClickableLabel *asyncEmptyDesLabel = nullptr;
		ClickableLabel *effectEmptyDesLabel = nullptr;
		FocusList *asyncFilters = nullptr;
		FocusList *effectFilters = nullptr;
		QPushButton *addAsyncFilter = nullptr;
		QPushButton *removeAsyncFilter = nullptr;
		QPushButton *moveAsyncFilterDown = nullptr;
		QPushButton *moveAsyncFilterUp = nullptr;
		QPushButton *addEffectFilter = nullptr;
		QPushButton *removeEffectFilter = nullptr;
		QPushButton *moveEffectFilterDown = nullptr;
		QPushButton *moveEffectFilterUp = nullptr;
		QFrame *previewFrame = nullptr;
		OBSQTDisplay *preview = nullptr;
		QFrame *propertiesFrame = nullptr;
		QVBoxLayout *propertiesLayout = nullptr;
		VTODialogButtonBox *property_buttonBox = nullptr;
	};

	OBSBasicFilters(QWidget *parent, OBSSource source);
	~OBSBasicFilters() override;

	// A new reference to the shown source.
	OBSSource GetSource() const { return source; }
	void RebuildFilterLists();
	const Form &form() const { return *ui; }
	QWidget *PropertiesView() const { return propertiesView; }
	bool AsyncListActive() const { return asyncListActive; }
	QAction *PasteAction() const { return pasteAction; }

	// The draw callback holds the window: tests count the calls made after
	// it was removed, and the windows that released their source first.
	static int DrawCallsAfterRemoval();
	static int SourcesReleasedWhileDrawing();
	bool DrawCallbackActive() const;

	// ---- editing (window-basic-filters-edit.cpp) ----
	// The types this list takes, by display name; null when it takes none.
	QMenu *BuildAddFilterMenu(bool async);
	void AddNewFilter(const char *id);
	void DuplicateFilter(QListWidgetItem *item);
	void StartFilterRename(QListWidgetItem *item, bool async);
	// Whatever closed the editor, Escape too.
	void FilterNameEdited(QWidget *editor, QListWidget *list);
	void delete_filter(OBSSource filter);

public slots:
	void AddFilter(OBSSource filter, bool focus = true);
	void RemoveFilter(OBSSource filter);
	void ReorderFilters();
	void RenameAsyncFilter();
	void RenameEffectFilter();
	void ResetFilters();

	void on_addAsyncFilter_clicked();
	void on_removeAsyncFilter_clicked();
	void on_moveAsyncFilterUp_clicked();
	void on_moveAsyncFilterDown_clicked();
	void on_addEffectFilter_clicked();
	void on_removeEffectFilter_clicked();
	void on_moveEffectFilterUp_clicked();
	void on_moveEffectFilterDown_clicked();
	void on_asyncFilters_currentRowChanged(int row);
	void on_effectFilters_currentRowChanged(int row);
	void on_asyncFilters_customContextMenuRequested(const QPoint &pos);
	void on_effectFilters_customContextMenuRequested(const QPoint &pos);
	void on_asyncFilters_GotFocus();
	void on_effectFilters_GotFocus();
	void on_actionRemoveFilter_triggered();
	void on_actionMoveUp_triggered();
	void on_actionMoveDown_triggered();
	void on_actionRenameFilter_triggered();

	void CopyFilter();
	void PasteFilter();
	void FiltersMoved(const QModelIndex &srcParent, int srcIdxStart, int srcIdxEnd, const QModelIndex &dstParent,
			  int dstIdx);

protected:
	void closeEvent(QCloseEvent *event) override;
	bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
	void moveEvent(QMoveEvent *event) override;
	void showEvent(QShowEvent *event) override;

private:
	void BuildForm();
	QFrame *BuildPane(bool async);
	QListWidget *ListOf(bool async) const;
	void ShowFilterProperties(int row, bool async);
	void ShowFilterContextMenu(const QPoint &pos, bool async);
	void AttachRowView(QListWidget *list, QListWidgetItem *item, obs_source_t *filter);
	void MoveListItemTo(QListWidget *list, obs_source_t *filter, int index);
	void RemoveDrawCallback();
	void UpdateDisplayColorSpaces();
	OBSSource CurrentFilter(bool async) const;
	void RemoveCurrentFilter(bool async);
	void MoveCurrentFilter(bool async, obs_order_movement movement);
	void RunAddFilterMenu(bool async);

	static void DrawSourcePreview(void *data, uint32_t cx, uint32_t cy);
	static void OnFilterAddedSignal(void *data, calldata_t *params);
	static void OnFilterRemovedSignal(void *data, calldata_t *params);
	static void OnFiltersReorderedSignal(void *data, calldata_t *params);
	static void OnSourceRemovedSignal(void *data, calldata_t *params);
	static void OnSourceRenamedSignal(void *data, calldata_t *params);
	static void OnUpdatePropertiesSignal(void *data, calldata_t *params);

	QPointer<OBSBasic> mainWindow;
	std::unique_ptr<Form> ui;
	OBSSource source;
	QPointer<QWidget> propertiesView;
	OBSSignal addSignal;
	OBSSignal removeSignal;
	OBSSignal reorderSignal;
	OBSSignal removeSourceSignal;
	OBSSignal renameSourceSignal;
	OBSSignal updatePropertiesSignal;
	QAction *copyAction = nullptr;
	QAction *pasteAction = nullptr;
	bool asyncListActive = false;
	bool renameInProgress = false;
	bool drawCallbackAdded = false;
	QMetaObject::Connection screenConnection;
};

// Whether a list offers a filter type: the audio/video list (async) or the
// effect list, from the source's and the type's output flags.
bool IsFilterTypeOffered(bool async, uint32_t sourceFlags, uint32_t typeFlags);
// Asks before a filter goes; true only for OK.
bool ConfirmFilterRemoval(QWidget *parent, obs_source_t *filter);
// Asks before a filter's defaults come back; true only for Yes.
bool ConfirmFilterReset(QWidget *parent);
// The properties view's callbacks: a completed change, recorded for undo, and
// an intermediate one, not recorded.
void FilterChangeUndoRedo(void *filter, obs_data_t *oldSettings, obs_data_t *newSettings);
void FilterVisualUpdate(void *filter, obs_data_t *settings);
