/*
 * Declares a row widget bound to one filter source, and the delegate that paints the list holding
 * such rows and tells them whether they are selected. The row reports presses, removal and menu
 * requests as signals and does not act on the list itself.
 */
#pragma once
// One filter in the filters window's lists: its name, a visibility check box
// and a menu button, following the filter's "enable" and "rename" signals.

#include <obs.hpp>

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class VTOFiltersItemView : public QWidget {
	Q_OBJECT

public:
	// Plain pointers to the row's child widgets; destroying a Form destroys no widget.
	struct Form {
		QHBoxLayout *horizontalLayout = nullptr;
		QLabel *nameLabel = nullptr;
		QCheckBox *visibleButton = nullptr;
		QPushButton *advButton = nullptr;
	};

	explicit VTOFiltersItemView(obs_source_t *filter, QWidget *parent = nullptr);
	~VTOFiltersItemView() override;

	void SetSelectedState(bool selected);
	bool IsSelected() const { return selected; }
	bool IsAsync() const { return async; }
	// Borrowed: the row holds the reference, so a caller that keeps the pointer beyond the row's
	// life has to take its own.
	obs_source_t *Filter() const { return filter; }
	const Form &form() const { return *ui; }

signals:
	void FilterRemoveTriggered(VTOFiltersItemView *item);
	void CurrentItemChanged(VTOFiltersItemView *item);
	// The position is the cursor's, in global coordinates.
	void OnCreateCustomContextMenu(QPoint pos, bool async);

public slots:
	void OnVisibilityButtonClicked(bool visible);
	void OnRemoveActionTriggered();
	// This slot and SourceRenamed are invoked by name, so renaming one breaks the call at run
	// time, not at compile time.
	void SourceEnabled(bool enabled);
	void SourceRenamed(QString name);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void mousePressEvent(QMouseEvent *event) override;
	void mouseReleaseEvent(QMouseEvent *event) override;
	void mouseDoubleClickEvent(QMouseEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;
	void contextMenuEvent(QContextMenuEvent *event) override;

private:
	// These run on whichever thread raises the signal, so they touch no widget and only pass the
	// value on.
	static void OnEnableSignal(void *data, calldata_t *params);
	static void OnRenameSignal(void *data, calldata_t *params);
	void UpdateNameLabelStatus();
	QString GetElidedName() const;
	void RenewNameText();
	void SetStatus(QWidget *widget, const char *status);

	std::unique_ptr<Form> ui;
	// Members are destroyed in reverse order, so the two signal connections below go before this
	// reference.
	OBSSourceAutoRelease filter;
	QString name;
	bool selected = false;
	bool async = false;
	OBSSignal enableSignal;
	OBSSignal renameSignal;
};

class VTOFiltersItemDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	explicit VTOFiltersItemDelegate(QObject *parent = nullptr);

	void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;
	void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
