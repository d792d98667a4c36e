/*
 * Lets the user edit a copy of the main window's parallel lists of custom docks, names and URLs,
 * and writes it back on request. The delegate stores each committed cell in the model's rows, or
 * in the pending title and URL of the entry row, which becomes a real row once both are filled.
 * applyChanges then adds, updates and removes docks and refills the copy. Each row's dockIndex
 * ties it to a list position, so it holds only until those lists change.
 */
#include "window-extra-browsers.hpp"
#include "app-access.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-main.hpp"
#include "window-dock-browser.hpp"

#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int k_delete_column = 2;
constexpr int k_delete_width = 42;
constexpr int k_row_height = 50;

} // namespace

// ---- Model ----

ExtraBrowsersModel::ExtraBrowsersModel(QTableView *view) : QAbstractTableModel(view), table(view) {}

int ExtraBrowsersModel::rowCount(const QModelIndex &) const
{
	// The extra one is the entry row: with 3 docks there are 4 rows, and row 3 is the entry row.
	return int(rows.size()) + 1;
}

int ExtraBrowsersModel::columnCount(const QModelIndex &) const
{
	return 3;
}

QVariant ExtraBrowsersModel::data(const QModelIndex &index, int role) const
{
	const int row = index.row();
	const int column = index.column();
	// The row that adds a dock says what goes in each cell: blank, it
	// showed nothing until it was clicked.
	const bool hint =
		row == rows.size() && column < k_delete_column && (column == 0 ? pendingTitle : pendingUrl).isEmpty();
	if (role == Qt::ForegroundRole)
		return hint ? QVariant(QColor(0x99, 0x99, 0x99)) : QVariant();
	if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::EditRole)
		return {};
	// Only the display role gets the hint. The edit role falls through to the pending text, so an
	// editor opens empty rather than holding the hint as if it had been typed.
	if (hint && role == Qt::DisplayRole)
		return lookup_text(column == 0 ? "ExtraBrowsers.NewName" : "ExtraBrowsers.NewUrl");
	if (row < rows.size()) {
		if (column == 0)
			return rows[row].title;
		if (column == 1)
			return rows[row].url;
	} else if (row == rows.size()) {
		if (column == 0)
			return pendingTitle;
		if (column == 1)
			return pendingUrl;
	}
	return {};
}

QVariant ExtraBrowsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
	if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
		return {};
	if (section == 0)
		return lookup_text("ExtraBrowsers.DockName");
	if (section == 1)
		return QStringLiteral("URL");
	return {};
}

Qt::ItemFlags ExtraBrowsersModel::flags(const QModelIndex &index) const
{
	Qt::ItemFlags result = QAbstractTableModel::flags(index);
	// The delete column stays read-only, so making it current opens no editor over the button.
	if (index.column() != k_delete_column)
		result |= Qt::ItemIsEditable;
	return result;
}

void ExtraBrowsersModel::fillFromMainWindow()
{
	// Sends no model signals, so it must run before the model is attached to the view or between
	// beginResetModel and endResetModel. Without a main window the copy ends up empty.
	rows.clear();
	OBSBasic *main = main_window();
	if (!main)
		return;
	// value() gives an empty string where the name or URL list is shorter than the dock list.
	for (qsizetype i = 0; i < main->browserExtraDocks.size(); ++i)
		rows.append({int(i), main->browserExtraDockNames.value(i), main->browserExtraDockUrls.value(i)});
}

void ExtraBrowsersModel::Init()
{
	// The table must already show this model, since the buttons are index widgets of the view. The
	// entry row gets a disabled button because it has nothing to delete.
	for (int row = 0; row < rows.size(); ++row)
		placeDeleteButton(row, false);
	placeDeleteButton(int(rows.size()), true);
}

void ExtraBrowsersModel::placeDeleteButton(int row, bool disabled)
{
	auto *button = new DelButton(index(row, k_delete_column));
	button->setObjectName(QStringLiteral("extraPanelDelete"));
	button->setDisabled(disabled);
	button->setMinimumSize(22, 22);
	connect(button, &QPushButton::clicked, this, &ExtraBrowsersModel::removeRowClicked);
	// The view takes ownership of the button and deletes the one it replaces, so this can be
	// called again for the same row.
	table->setIndexWidget(index(row, k_delete_column), button);
	table->setRowHeight(row, k_row_height);
	table->setColumnWidth(k_delete_column, k_delete_width);
}

void ExtraBrowsersModel::commitNewRow()
{
	// Half an entry stays pending until its other cell is committed.
	if (pendingTitle.isEmpty() || pendingUrl.isEmpty()) {
		placeDeleteButton(int(rows.size()), true);
		return;
	}
	const int n = int(rows.size());
	// The old entry row turns into the new dock's row, and the row inserted below it is the next
	// entry row. With 2 docks, row 2 becomes the dock and row 3 is inserted, so the persistent
	// index of an editor open on row 2 stays correct.
	beginInsertRows(QModelIndex(), n + 1, n + 1);
	rows.append({-1, pendingTitle, pendingUrl});
	pendingTitle.clear();
	pendingUrl.clear();
	endInsertRows();
	// Row n still carries the disabled button from its time as the entry row, so it gets an
	// enabled one.
	placeDeleteButton(n, false);
	placeDeleteButton(n + 1, true);
}

void ExtraBrowsersModel::removeRowClicked()
{
	auto *button = qobject_cast<DelButton *>(sender());
	if (!button || !button->index.isValid())
		return;
	// The button's index is persistent and follows the table: after row 1 is deleted, the button
	// from row 2 reports row 1.
	const int row = button->index.row();
	// The entry row's button is disabled; a click there is not a deletion.
	if (row >= rows.size())
		return;
	table->setIndexWidget(button->index, nullptr);
	// Deferred, because the button is still emitting the click that led here.
	button->deleteLater();

	beginRemoveRows(QModelIndex(), row, row);
	const int dockIndex = rows[row].dockIndex;
	rows.removeAt(row);
	// A row with -1 has no dock yet, so dropping it from the copy is enough. Others are noted for
	// applyChanges, in ascending order: adding 2 to {1, 4} gives {1, 2, 4}.
	if (dockIndex != -1) {
		const auto at = std::lower_bound(removedDockIndexes.begin(), removedDockIndexes.end(), dockIndex);
		removedDockIndexes.insert(at, dockIndex);
	}
	endRemoveRows();
}

// Steps through the title and URL cells in reading order, skipping the delete column: forward from
// (1, 1) leads to (2, 0), backward from (1, 0) to (0, 1). It stops at both ends of the table.
void ExtraBrowsersModel::moveEditFocus(bool forward)
{
	const QModelIndex current = table->currentIndex();
	const int row = current.row();
	const int last = int(rows.size());
	QModelIndex next;
	if (current.column() == 0) {
		if (!forward && row == 0)
			return;
		next = forward ? index(row, 1) : index(row - 1, 1);
	} else if (current.column() == 1) {
		if (forward && row == last)
			return;
		next = forward ? index(row + 1, 0) : index(row, 0);
	}
	// Changing the current cell is what opens the next editor, as the table's edit trigger is
	// CurrentChanged.
	if (next.isValid())
		table->selectionModel()->setCurrentIndex(next, QItemSelectionModel::Clear);
}

void ExtraBrowsersModel::applyChanges()
{
	OBSBasic *main = main_window();
	if (!main)
		return;
	// Updates come before removals because dockIndex refers to the lists as they were when the
	// copy was filled.
	for (const ExtraBrowsersRow &row : rows) {
		if (row.dockIndex == -1)
			main->appendExtraBrowserDock(row.title, row.url, OBSBasic::cleanDockId(QString()), true);
		else
			updateDock(row);
	}
	// From the highest: the lower indexes still name the same docks.
	for (auto it = removedDockIndexes.crbegin(); it != removedDockIndexes.crend(); ++it) {
		// With 1 and 3 to remove, 3 goes first; had 1 gone first, the dock at 3 would have moved
		// to 2.
		const int k = *it;
		if (k < 0 || k >= main->browserExtraDocks.size())
			continue;
		main->browserExtraDockUrls.removeAt(k);
		main->browserExtraDockNames.removeAt(k);
		main->browserExtraDocks.removeAt(k);
	}
	if (main->browserExtraDocks.isEmpty())
		main->browserDocksSeparator.clear();
	// The noted positions are used up. The refill below numbers each row from the main window's
	// lists, so none keeps -1 and the apply on close does not add the same dock again after Apply.
	removedDockIndexes.clear();
	beginResetModel();
	fillFromMainWindow();
	endResetModel();
	// The reset made the view drop its index widgets, so the buttons have to be placed again.
	Init();
}

void ExtraBrowsersModel::updateDock(const ExtraBrowsersRow &row)
{
	OBSBasic *main = main_window();
	const int k = row.dockIndex;
	if (!main || k < 0 || k >= main->browserExtraDocks.size())
		return;
	QDockWidget *dock = main->browserExtraDocks[k].get();
	if (!dock)
		return;
	auto *browser = qobject_cast<BrowserDock *>(dock);
	dock->setWindowTitle(row.title);
	if (main->browserExtraDockNames[k] != row.title) {
		main->browserExtraDockNames[k] = row.title;
		dock->toggleViewAction()->setText(row.title);
		if (browser)
			browser->setTitle(row.title);
	}
	// The page is loaded only when the address differs, so renaming a dock does not reload it.
	if (main->browserExtraDockUrls[k] != row.url) {
		if (browser)
			browser->loadUrl(row.url.toStdString());
		main->browserExtraDockUrls[k] = row.url;
	}
}

// ---- Delegate ----

ExtraBrowsersDelegate::ExtraBrowsersDelegate(ExtraBrowsersModel *owner) : QStyledItemDelegate(owner), model(owner) {}

bool ExtraBrowsersDelegate::eventFilter(QObject *object, QEvent *event)
{
	auto *edit = qobject_cast<QLineEdit *>(object);
	if (!edit)
		return QStyledItemDelegate::eventFilter(object, event);
	// Escape puts the stored text back and is consumed here, so the base class does not close the
	// editor.
	if (is_escape_key_press(event)) {
		restoreEditorText(edit);
		return true;
	}
	if (!is_edit_commit_key(event))
		return QStyledItemDelegate::eventFilter(object, event);
	// Committing comes before moving: Tab in the URL cell of a completed entry row first adds a
	// new entry row, which moveEditFocus can then move to.
	commitEditorText(edit);
	if (event->type() == QEvent::KeyPress) {
		const int key = static_cast<QKeyEvent *>(event)->key();
		if (key == Qt::Key_Tab)
			model->moveEditFocus(true);
		else if (key == Qt::Key_Backtab)
			model->moveEditFocus(false);
	}
	// Consumed even if the commit was refused; otherwise the base class would do its own Tab and
	// Enter handling on top.
	return true;
}

QWidget *ExtraBrowsersDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
					     const QModelIndex &index) const
{
	auto *edit = new EditWidget(parent, index);
	edit->setObjectName(QStringLiteral("text"));
	// Installing a filter needs a non-const object, while this override is const.
	edit->installEventFilter(const_cast<ExtraBrowsersDelegate *>(this));
	edit->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding, QSizePolicy::LineEdit));
	return edit;
}

void ExtraBrowsersDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
	auto *edit = qobject_cast<QLineEdit *>(editor);
	if (!edit)
		return;
	const QSignalBlocker blocker(edit);
	// The edit role returns the real text, never the hint; the entry row shows the hint as a
	// placeholder instead.
	edit->setText(index.data(Qt::EditRole).toString());
	if (index.row() == model->rows.size())
		edit->setPlaceholderText(
			lookup_text(index.column() == 0 ? "ExtraBrowsers.NewName" : "ExtraBrowsers.NewUrl"));
}

void ExtraBrowsersDelegate::restoreEditorText(QLineEdit *edit)
{
	auto *cell = qobject_cast<EditWidget *>(edit);
	if (!cell)
		return;
	const int row = cell->index.row();
	const int column = cell->index.column();
	if (row >= model->rows.size())
		edit->setText(column == 0 ? model->pendingTitle : model->pendingUrl);
	else
		edit->setText(column == 0 ? model->rows[row].title : model->rows[row].url);
}

// Stores the editor's text in the model and returns false if it was refused. An existing row may
// not be blanked, while the entry row may, which clears its pending text. URLs are not checked for
// form or duplicates.
bool ExtraBrowsersDelegate::commitEditorText(QLineEdit *edit)
{
	auto *cell = qobject_cast<EditWidget *>(edit);
	if (!cell || !cell->index.isValid())
		return false;
	const int row = cell->index.row();
	const int column = cell->index.column();
	const bool entryRow = row >= model->rows.size();
	const QString text = edit->text().trimmed();
	if (!entryRow && text.isEmpty())
		return false;
	if (column == 0) {
		const QString old = entryRow ? model->pendingTitle : model->rows[row].title;
		// A title that differs from its old one only in case skips the uniqueness test, which
		// would find the row itself: "Chat" may become "chat". A title used by another row is
		// refused and the old one is put back.
		if (text.compare(old, Qt::CaseInsensitive) != 0 && !isUniqueTitle(text)) {
			edit->setText(old);
			return false;
		}
	}
	if (entryRow) {
		(column == 0 ? model->pendingTitle : model->pendingUrl) = text;
		model->commitNewRow();
	} else {
		(column == 0 ? model->rows[row].title : model->rows[row].url) = text;
	}
	// The model does not override setData, so the assignments above do the storing; this signal
	// alone would change nothing.
	emit commitData(edit);
	return true;
}

bool ExtraBrowsersDelegate::isUniqueTitle(const QString &title) const
{
	// Covers rows not yet applied as well, but not the title still pending in the entry row.
	for (const ExtraBrowsersRow &row : model->rows)
		if (row.title.compare(title, Qt::CaseInsensitive) == 0)
			return false;
	return true;
}

// ---- Dialog ----

OBSExtraBrowsers::OBSExtraBrowsers(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("OBSExtraBrowsers"));
	resize(785, 353);
	QWidget *form = content();
	auto *layout = new QVBoxLayout(form);
	layout->setObjectName(QStringLiteral("verticalLayout"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);

	auto *label = new QLabel(lookup_text("ExtraBrowsers.Info"), form);
	label->setObjectName(QStringLiteral("label"));
	label->setWordWrap(true);
	layout->addWidget(label);

	auto *titleWidget = new QWidget(form);
	titleWidget->setObjectName(QStringLiteral("titleWidget"));
	auto *titleLayout = new QHBoxLayout(titleWidget);
	titleLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
	titleLayout->setSpacing(2);
	titleLayout->setContentsMargins(20, 0, 62, 0);
	auto *titleLabel = new QLabel(lookup_text("ExtraBrowsers.DockName"), titleWidget);
	titleLabel->setObjectName(QStringLiteral("titleLabel"));
	titleLabel->setAlignment(Qt::AlignCenter);
	auto *urlLabel = new QLabel(QStringLiteral("URL"), titleWidget);
	urlLabel->setObjectName(QStringLiteral("urlLabel"));
	urlLabel->setAlignment(Qt::AlignCenter);
	titleLayout->addWidget(titleLabel);
	titleLayout->addWidget(urlLabel);
	layout->addWidget(titleWidget);

	auto *lineLabel = new QLabel(form);
	lineLabel->setObjectName(QStringLiteral("lineLabel"));
	layout->addWidget(lineLabel);

	table = new QTableView(form);
	table->setObjectName(QStringLiteral("table"));
	table->setFrameShape(QFrame::Panel);
	table->setLineWidth(1);
	table->setSelectionMode(QAbstractItemView::NoSelection);
	table->setShowGrid(false);
	table->setGridStyle(Qt::SolidLine);
	table->horizontalHeader()->setMinimumSectionSize(23);
	table->horizontalHeader()->setDefaultSectionSize(23);
	table->verticalHeader()->setVisible(false);
	table->verticalHeader()->setMinimumSectionSize(41);
	table->verticalHeader()->setDefaultSectionSize(41);
	layout->addWidget(table);

	auto *bottom = new QWidget(form);
	bottom->setObjectName(QStringLiteral("bottomWidget"));
	auto *bottomLayout = new QHBoxLayout(bottom);
	bottomLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
	bottomLayout->setSpacing(10);
	bottomLayout->setContentsMargins(-1, 20, 30, 20);
	bottomLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	auto *helpIcon = new VTOHelpIcon(bottom);
	helpIcon->setObjectName(QStringLiteral("helpIcon"));
	bottomLayout->addWidget(helpIcon);
	bottomLayout->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Fixed));
	auto *apply = new QPushButton(lookup_text("Apply"), bottom);
	apply->setObjectName(QStringLiteral("apply"));
	auto *closeButton = new QPushButton(lookup_text("Close"), bottom);
	closeButton->setObjectName(QStringLiteral("close"));
	bottomLayout->addWidget(apply);
	bottomLayout->addWidget(closeButton);
	layout->addWidget(bottom);

	setWindowTitle(lookup_text("ExtraBrowsers"));
	// Connects the button named "apply" to on_apply_clicked, so it has to run after the children
	// are created and named.
	QMetaObject::connectSlotsByName(this);

	vto_add_css(this, {QStringLiteral("OBSExtraBrowsers")});
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

	helpIcon->hide();
	setHasHelpButton(true);
	setHelpButtonToolTip(lookup_text("ExtraBrowsers.Info"));

	model = new ExtraBrowsersModel(table);
	model->fillFromMainWindow();
	// Queued so that it runs once the constructor has attached the model to the table.
	QMetaObject::invokeMethod(model, &ExtraBrowsersModel::Init, Qt::QueuedConnection);

	label->hide();
	table->horizontalHeader()->hide();
	table->setModel(model);
	// The table does not own its delegates; their parent is the model, whose parent is the table.
	table->setItemDelegateForColumn(0, new ExtraBrowsersDelegate(model));
	table->setItemDelegateForColumn(1, new ExtraBrowsersDelegate(model));

	// Set for all columns first and then overridden for the delete column; the other order would
	// stretch that one too. The override needs the section to exist, hence after setModel.
	table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
	table->horizontalHeader()->setSectionResizeMode(k_delete_column, QHeaderView::Fixed);
	table->setColumnWidth(k_delete_column, k_delete_width);
	table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
	table->verticalHeader()->setDefaultSectionSize(k_row_height);
	table->setEditTriggers(QAbstractItemView::CurrentChanged);

	connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
	apply->setFocusPolicy(Qt::StrongFocus);
}

void OBSExtraBrowsers::on_apply_clicked()
{
	model->applyChanges();
}

void OBSExtraBrowsers::closeEvent(QCloseEvent *event)
{
	VTODialogView::closeEvent(event);
	// A refused close leaves the dialog open with its edits unapplied.
	if (event->isAccepted())
		model->applyChanges();
}
