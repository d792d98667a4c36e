/*
 * Declares the table model that holds the edits, the delegate that validates and stores them, and
 * the dialog that shows both. The delegate is a friend and writes straight into the model's rows,
 * so model and delegate have to change together.
 */
#pragma once
// The custom browser docks dialog: a table of title and URL per dock, with
// an entry row at the bottom. Edits reach the docks on Apply or on close.

#include <libwidgetkit/VTODialogView.h>

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyledItemDelegate>

class QTableView;
class QPushButton;

struct ExtraBrowsersRow {
	// Position in the main window's dock lists when the row was filled; -1 for a row whose dock
	// has not been created.
	int dockIndex = -1;
	QString title;
	QString url;
};

class ExtraBrowsersModel : public QAbstractTableModel {
	Q_OBJECT
	friend class ExtraBrowsersDelegate;

public:
	explicit ExtraBrowsersModel(QTableView *table);

	int rowCount(const QModelIndex &parent = QModelIndex()) const override;
	int columnCount(const QModelIndex &parent = QModelIndex()) const override;
	QVariant data(const QModelIndex &index, int role) const override;
	QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
	Qt::ItemFlags flags(const QModelIndex &index) const override;

	void fillFromMainWindow();
	void placeDeleteButton(int row, bool disabled);
	void commitNewRow();
	void moveEditFocus(bool forward);
	void applyChanges();
	void updateDock(const ExtraBrowsersRow &row);

	const QList<ExtraBrowsersRow> &editedRows() const { return rows; }
	const QList<int> &removedDocks() const { return removedDockIndexes; }

public slots:
	void Init();
	void removeRowClicked();

private:
	QTableView *table;
	QList<ExtraBrowsersRow> rows;
	// Ascending list positions of docks to remove on the next apply; applyChanges walks it
	// backwards.
	QList<int> removedDockIndexes;
	// Text of the entry row, kept outside rows until both parts are filled.
	QString pendingTitle;
	QString pendingUrl;
};

class ExtraBrowsersDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	explicit ExtraBrowsersDelegate(ExtraBrowsersModel *model);

	bool eventFilter(QObject *object, QEvent *event) override;
	QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
			      const QModelIndex &index) const override;
	void setEditorData(QWidget *editor, const QModelIndex &index) const override;

	void restoreEditorText(QLineEdit *edit);
	bool commitEditorText(QLineEdit *edit);
	bool isUniqueTitle(const QString &title) const;

private:
	ExtraBrowsersModel *model;
};

// A cell editor that remembers its cell, so that the delegate can find the row to store into. The
// index is persistent and survives rows being inserted or removed.
class EditWidget : public QLineEdit {
	Q_OBJECT

public:
	EditWidget(QWidget *parent, const QModelIndex &cell) : QLineEdit(parent), index(cell) {}
	QPersistentModelIndex index;
};

// A delete button that knows its row in the same way, which removeRowClicked reads from the
// sender.
class DelButton : public QPushButton {
	Q_OBJECT

public:
	explicit DelButton(const QModelIndex &cell) : index(cell) {}
	QPersistentModelIndex index;
};

class OBSExtraBrowsers : public VTODialogView {
	Q_OBJECT

public:
	explicit OBSExtraBrowsers(QWidget *parent);
	ExtraBrowsersModel *tableModel() const { return model; }
	QTableView *tableView() const { return table; }

public slots:
	void on_apply_clicked();

protected:
	void closeEvent(QCloseEvent *event) override;

private:
	QTableView *table = nullptr;
	ExtraBrowsersModel *model = nullptr;
};
