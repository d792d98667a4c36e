/*
 * Lets the user find replacements for files that sources refer to but that are gone, then hands
 * the choices to libobs. The dialog copies each entry of the libobs set into a model row, and the
 * table edits those rows through a delegate whose editor holds a line edit and buttons. Typing,
 * browsing, clearing and folder searches meet in the model's setData(), which derives the row's
 * status and may look for other missing files beside the new one. Its change signal refreshes the
 * dialog's counter. Apply pairs rows with set entries by position, so rows must stay in set order.
 */
#include "window-missing-files.hpp"

#include "locale.hpp"
#include "message-boxes.hpp"
#include "obs-app.hpp"
#include "window-basic-main-handle.hpp"

#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTOStyle.h>

#include <util/platform.h>

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// Without a slash lastIndexOf() gives -1, so mid(0) returns the whole string; "C:/a/clip.mp4"
// gives "clip.mp4". Backslashes are not separators here, which is why setData() converts the old
// path on insertion.
QString missing_files_name_part(const QString &path)
{
	return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString missing_files_status_text(MissingFileStatus status)
{
	switch (status) {
	case MissingFileStatus::Found:
		return lookup_text("MissingFiles.Found");
	case MissingFileStatus::Replaced:
		return lookup_text("MissingFiles.Replaced");
	case MissingFileStatus::Cleared:
		return lookup_text("MissingFiles.Cleared");
	case MissingFileStatus::Missing:
		break;
	}
	return lookup_text("MissingFiles.Missing");
}

} // namespace

MissingFilesModel::MissingFilesModel(QObject *parent)
	: QAbstractTableModel(parent), warning(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
}

int MissingFilesModel::rowCount(const QModelIndex &) const
{
	return int(fileRows.size());
}

int MissingFilesModel::columnCount(const QModelIndex &) const
{
	return 4;
}

// Cleared rows are not counted, although applyResolutions() does act on them.
int MissingFilesModel::resolvedCount() const
{
	int count = 0;
	for (const MissingFileRow &row : fileRows) {
		if (row.status == MissingFileStatus::Found || row.status == MissingFileStatus::Replaced)
			++count;
	}
	return count;
}

QVariant MissingFilesModel::data(const QModelIndex &index, int role) const
{
	if (!index.isValid() || index.row() >= fileRows.size())
		return {};
	const MissingFileRow &row = fileRows[index.row()];
	const int column = index.column();

	if (role == Qt::DisplayRole) {
		switch (column) {
		case 0:
			return row.sourceName;
		case 1:
			return missing_files_name_part(row.oldPath);
		case 2:
			return row.replacementPath;
		case 3:
			return missing_files_status_text(row.status);
		default:
			return {};
		}
	}
	// The old path's tip is the whole path; the name column has none.
	if (role == Qt::ToolTipRole) {
		if (column == 1)
			return row.oldPath;
		return column == 0 ? QVariant() : data(index, Qt::DisplayRole);
	}
	if (role == Qt::FontRole && column == 3) {
		QFont font;
		font.setWeight(QFont::Weight(700));
		return font;
	}
	// The source is looked up by name at each request, so a source that no longer exists under
	// that name just gets no icon. The lookup returns a counted reference, which the auto-release
	// holder drops.
	if (role == Qt::DecorationRole && column == 0) {
		OBSSourceAutoRelease source = obs_get_source_by_name(row.sourceName.toUtf8().constData());
		OBSBasic *main = App() ? App()->GetMainWindow() : nullptr;
		if (!source || !main)
			return {};
		return main_window_source_icon(main, obs_source_get_id(source));
	}
	return {};
}

// Two jobs share this entry: PathsRole inserts a new row after the index, while the other roles
// write the replacement path, accepted in column 2 alone.
bool MissingFilesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
	if (role == PathsRole) {
		const QStringList paths = value.toStringList();
		// An invalid index has row -1, so the first row of an empty model goes in at 0; with three
		// rows, passing index 2 inserts at 3, the end.
		const int at = index.row() + 1;
		beginInsertRows(QModelIndex(), at, at);
		MissingFileRow row;
		row.oldPath = paths.value(0).replace(QLatin1Char('\\'), QLatin1Char('/'));
		row.sourceName = paths.value(1);
		fileRows.insert(at, row);
		endInsertRows();
		return true;
	}
	if (!index.isValid() || index.row() >= fileRows.size() || index.column() != 2)
		return false;

	const QString text = value.toString();
	MissingFileRow &row = fileRows[index.row()];
	row.replacementPath = text;
	// The status follows from the text alone: emptying the cell makes the row missing again, and
	// the localized clear word marks it as cleared. That word must be the same lookup the
	// delegate's clearFile() stores.
	if (text.isEmpty()) {
		row.status = MissingFileStatus::Missing;
	} else if (text == lookup_text("MissingFiles.Clear")) {
		row.status = MissingFileStatus::Cleared;
	} else {
		// File names decide, not folders: for "C:/a/clip.mp4" the text "D:/b/clip.mp4" gives Found
		// and "D:/b/new.mp4" gives Replaced. Whether the file exists is not checked here.
		row.status = missing_files_name_part(text) == missing_files_name_part(row.oldPath)
				     ? MissingFileStatus::Found
				     : MissingFileStatus::Replaced;
		if (searchSiblings)
			resolveFromFolder(fileRows, text, false);
	}
	emit QAbstractTableModel::dataChanged(index, index);
	return true;
}

// Looks in the folder of path for the file name of each row still missing and writes hits through
// setData(). The rows come by value: the loop reads a snapshot while setData() changes the model's
// own list. Row numbers still match because nothing is inserted or removed meanwhile.
void MissingFilesModel::resolveFromFolder(QList<MissingFileRow> rows, const QString &path, bool skipPrompt)
{
	// Each hit below re-enters setData(), which would start another search, with its own prompt,
	// if this flag stayed up.
	searchSiblings = false;
	// The part up to the last slash is kept: "D:/b/clip.mp4" gives "D:/b/". A bare folder must
	// therefore arrive with a trailing slash, or its last component is cut off.
	const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
	for (int j = 0; j < rows.size(); ++j) {
		if (rows[j].status != MissingFileStatus::Missing)
			continue;
		const QString candidate = folder + missing_files_name_part(rows[j].oldPath);
		if (!os_file_exists(candidate.toUtf8().constData()))
			continue;
		// The question comes at the first file actually found, so a search without hits asks
		// nothing. Yes covers the remaining rows too; No leaves the loop but still reaches the
		// line that turns sibling searches back on.
		if (!skipPrompt) {
			const QMessageBox::StandardButton answer =
				message_box_question(nullptr, lookup_text("MissingFiles.AutoSearch"),
						     lookup_text("MissingFiles.AutoSearchText"),
						     QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
			if (answer == QMessageBox::No)
				break;
			skipPrompt = true;
		}
		setData(index(j, 2), candidate, Qt::DisplayRole);
	}
	searchSiblings = true;
}

QVariant MissingFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
	if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
		return {};
	// The order of the keys is the column order that data() uses.
	static const char *const keys[] = {"Basic.Main.Source", "MissingFiles.MissingFile", "MissingFiles.NewFile",
					   "MissingFiles.State"};
	if (section < 0 || section >= 4)
		return {};
	return lookup_text(keys[section]);
}

// Column 2 needs the editable flag added, since the base class does not grant it; without it the
// view would open no editor there.
Qt::ItemFlags MissingFilesModel::flags(const QModelIndex &index) const
{
	Qt::ItemFlags flags = QAbstractTableModel::flags(index);
	if (index.column() == 1)
		flags &= ~Qt::ItemIsEditable;
	else if (index.column() == 2)
		flags |= Qt::ItemIsEditable;
	return flags;
}

MissingFilesPathItemDelegate::MissingFilesPathItemDelegate(bool replaces, const QString &folder, QObject *parent)
	: QStyledItemDelegate(parent), replacesFile(replaces), startFolder(folder)
{
}

// Drawing goes through the application's style, without passing the view widget to it.
void MissingFilesPathItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
					 const QModelIndex &index) const
{
	QStyleOptionViewItem item(option);
	initStyleOption(&item, index);
	QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter);
}

QWidget *MissingFilesPathItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
						    const QModelIndex &) const
{
	auto *editor = new QWidget(parent);
	auto *layout = new QHBoxLayout(editor);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);

	auto *text = new QLineEdit(editor);
	text->setObjectName(QStringLiteral("text"));
	text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	layout->addWidget(text);

	// createEditor() is const, but the button handlers emit commitData() and so need a non-const
	// delegate.
	auto *self = const_cast<MissingFilesPathItemDelegate *>(this);
	auto *browse = new QToolButton(editor);
	browse->setText(QStringLiteral("..."));
	vto_flush_style(browse, "For", QStringLiteral("SelectMissingFile"));
	browse->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
	QObject::connect(browse, &QToolButton::clicked, self, [self, editor] { self->browseForFile(editor); });
	layout->addWidget(browse);

	if (replacesFile) {
		auto *clear = new QToolButton(editor);
		clear->setText(QStringLiteral("X"));
		clear->setProperty("For", QStringLiteral("ClearMissingFile"));
		clear->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
		QObject::connect(clear, &QToolButton::clicked, self, [self, editor] { self->clearFile(editor); });
		layout->addWidget(clear);
	}
	// Focus given to the container goes on to the line edit, so the user can type as soon as the
	// editor opens.
	editor->setFocusProxy(text);
	return editor;
}

// Loads the cell's text and removes any stored choice, as setting an invalid variant deletes a
// dynamic property. A choice left behind would win over text typed later.
void MissingFilesPathItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
	if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text")))
		text->setText(index.data(Qt::DisplayRole).toString());
	editor->setProperty(pathListProperty, QVariant());
}

// A choice stored by browseForFile() or clearFile() takes precedence over the line edit, whose
// text may still be the old one at that moment.
void MissingFilesPathItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
						const QModelIndex &index) const
{
	const QVariant chosen = editor->property(pathListProperty);
	if (chosen.isValid()) {
		const QStringList paths = chosen.toStringList();
		if (replacesFile)
			model->setData(index, paths.value(0), Qt::EditRole);
		else
			model->setData(index, paths, MissingFilesModel::PathsRole);
		return;
	}
	if (auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text")))
		model->setData(index, text->text(), Qt::DisplayRole);
}

void MissingFilesPathItemDelegate::browseForFile(QWidget *editor)
{
	auto *text = editor->findChild<QLineEdit *>(QStringLiteral("text"));
	QString folder = text ? text->text() : QString();
	// The clear word is a marker and no path, so the file dialog starts from startFolder instead.
	if (folder.isEmpty() || folder == lookup_text("MissingFiles.Clear"))
		folder = startFolder;
	if (!replacesFile)
		return;

	// The inner scope ends the locker's life as soon as the file dialog returns, before the commit
	// below can raise the search prompt.
	QString file;
	{
		vto::HotKeyLocker locker;
		file = QFileDialog::getOpenFileName(editor, lookup_text("MissingFiles.SelectFile"), folder, QString());
	}
	if (file.isEmpty())
		return;
	// The path travels as a property of the editor: commitData() makes the view call
	// setModelData(), which reads it. It must be stored before the signal goes out.
	editor->setProperty(pathListProperty, QStringList{file});
	emit commitData(editor);
}

// Clearing uses the same route as browsing, with the localized clear word in place of a path;
// setData() recognises it and sets Cleared.
void MissingFilesPathItemDelegate::clearFile(QWidget *editor)
{
	editor->setProperty(pathListProperty, QStringList{lookup_text("MissingFiles.Clear")});
	if (QWidget *text = editor->findChild<QLineEdit *>(QStringLiteral("text")))
		text->clearFocus();
	if (QWidget *parent = editor->parentWidget())
		parent->setFocus();
	emit commitData(editor);
}

void MissingFilesForm::setupUi(QWidget *content)
{
	if (content->objectName().isEmpty())
		content->setObjectName(QStringLiteral("OBSMissingFiles"));
	content->setWindowTitle(lookup_text("MissingFiles"));
	content->resize(666, 310);

	auto *grid = new QGridLayout(content);

	auto *top = new QHBoxLayout;
	warningIcon = new QLabel(content);
	warningIcon->setObjectName(QStringLiteral("warningIcon"));
	warningIcon->setMinimumSize(0, 0);
	top->addWidget(warningIcon);
	label = new QLabel(content);
	label->setObjectName(QStringLiteral("label"));
	label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	label->setWordWrap(true);
	label->setText(lookup_text("MissingFiles.HelpText"));
	top->addWidget(label);
	grid->addLayout(top, 0, 0);

	tableView = new QTableView(content);
	tableView->setObjectName(QStringLiteral("tableView"));
	tableView->setSelectionMode(QAbstractItemView::NoSelection);
	tableView->horizontalHeader()->setMinimumSectionSize(23);
	tableView->horizontalHeader()->setDefaultSectionSize(23);
	tableView->verticalHeader()->setVisible(false);
	tableView->verticalHeader()->setMinimumSectionSize(42);
	tableView->verticalHeader()->setDefaultSectionSize(42);
	grid->addWidget(tableView, 2, 0);

	auto *bottom = new QHBoxLayout;
	found = new QLabel(content);
	found->setObjectName(QStringLiteral("found"));
	bottom->addWidget(found);
	bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	browseButton = new QPushButton(lookup_text("MissingFiles.Search"), content);
	browseButton->setObjectName(QStringLiteral("browseButton"));
	bottom->addWidget(browseButton);
	doneButton = new QPushButton(lookup_text("Apply"), content);
	doneButton->setObjectName(QStringLiteral("doneButton"));
	bottom->addWidget(doneButton);
	cancelButton = new QPushButton(lookup_text("Cancel"), content);
	cancelButton->setObjectName(QStringLiteral("cancelButton"));
	bottom->addWidget(cancelButton);
	grid->addLayout(bottom, 3, 0);
}

OBSMissingFiles::OBSMissingFiles(obs_missing_files_t *set, QWidget *parent)
	: VTODialogView(parent), files(set), filesModel(new MissingFilesModel(this)), oldPathDelegate(nullptr),
	  newPathDelegate(nullptr)
{
	ui.setupUi(content());
	setWindowTitle(lookup_text("MissingFiles"));
	vto_add_css(this, {QStringLiteral("QToolButton")});
	setMinimumSize(700, 400);
	initSize(848, 530);

	ui.tableView->setModel(filesModel);
	oldPathDelegate = new MissingFilesPathItemDelegate(false, QString(), this);
	newPathDelegate = new MissingFilesPathItemDelegate(true, QString(), this);
	ui.tableView->setItemDelegateForColumn(1, oldPathDelegate);
	ui.tableView->setItemDelegateForColumn(2, newPathDelegate);

	QHeaderView *header = ui.tableView->horizontalHeader();
	// Stretch is set for the whole header first, then columns 0 and 3 are taken out of it; the
	// other way round the general call would overwrite them. The width cap is computed once and
	// does not follow later resizing.
	header->setSectionResizeMode(QHeaderView::Stretch);
	header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
	header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
	header->setMaximumSectionSize(width() / 3);

	// Moving the current cell onto an editable one opens its editor, so no double click is needed.
	// This works off the current index, which is why the table can do without selection.
	ui.tableView->setEditTriggers(QAbstractItemView::CurrentChanged);
	ui.tableView->setIconSize(QSize(40, 40));

	ui.warningIcon->setPixmap(filesModel->warningIcon().pixmap(QSize(32, 32)));

	// A null set counts as empty. Row i now stands for set entry i, and applyResolutions() relies
	// on that.
	const size_t count = files ? obs_missing_files_count(files) : 0;
	for (size_t i = 0; i < count; ++i) {
		obs_missing_file_t *file = obs_missing_files_get_file(files, int(i));
		appendMissingFile(QString::fromUtf8(obs_missing_file_get_path(file)),
				  QString::fromUtf8(obs_missing_file_get_source_name(file)));
	}
	// Inserting rows does not emit dataChanged, so the first counter text is written by hand.
	ui.found->setText(lookup_text("MissingFiles.NumFound").arg(QStringLiteral("0"), QString::number(count)));

	connect(ui.doneButton, &QPushButton::clicked, this, &OBSMissingFiles::applyResolutions);
	connect(ui.browseButton, &QPushButton::clicked, this, &OBSMissingFiles::searchFolder);
	connect(ui.cancelButton, &QPushButton::clicked, this, &QDialog::close);
	connect(filesModel, &MissingFilesModel::dataChanged, this, &OBSMissingFiles::dataChanged);

	// Runs once the event loop is reached, and not at all if the dialog is gone by then. Column 1
	// is not editable, so this start cell opens no editor, and moving to column 2 does.
	QTimer::singleShot(0, this, [this] { ui.tableView->setCurrentIndex(filesModel->index(0, 1)); });
}

OBSMissingFiles::~OBSMissingFiles()
{
	if (files)
		obs_missing_files_destroy(files);
}

// On an empty model the index for row -1 is invalid, which setData() turns into an insertion at 0.
void OBSMissingFiles::appendMissingFile(const QString &oldPath, const QString &sourceName)
{
	const QModelIndex last = filesModel->index(filesModel->rowCount() - 1, 0);
	filesModel->setData(last, QStringList{oldPath, sourceName}, MissingFilesModel::PathsRole);
}

QIcon OBSMissingFiles::getWarningIcon() const
{
	return filesModel->warningIcon();
}

void OBSMissingFiles::setWarningIcon(const QIcon &icon)
{
	ui.warningIcon->setPixmap(icon.pixmap(QSize(32, 32)));
	filesModel->setWarningIcon(icon);
}

void OBSMissingFiles::searchFolder()
{
	QString folder;
	{
		vto::HotKeyLocker locker;
		folder =
			QFileDialog::getExistingDirectory(this, lookup_text("MissingFiles.SelectDir"), QString(),
							  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
	}
	if (!folder.isEmpty())
		searchInFolder(folder);
}

// The added slash makes resolveFromFolder() keep the whole folder: "D:/b" becomes "D:/b/", where
// "D:/b" alone would be searched as "D:/". The user already asked for this search, so the prompt
// is skipped.
void OBSMissingFiles::searchInFolder(const QString &folder)
{
	filesModel->resolveFromFolder(filesModel->rows(), folder + QLatin1Char('/'), true);
}

// Rows still missing are passed over and their sources hear nothing. Cleared rows send an empty
// path, found and replaced ones their new path in UTF-8. The dialog closes as accepted even if no
// row was resolved.
void OBSMissingFiles::applyResolutions()
{
	const QList<MissingFileRow> &rows = filesModel->rows();
	for (int i = 0; i < rows.size(); ++i) {
		if (rows[i].status == MissingFileStatus::Missing)
			continue;
		obs_missing_file_t *file = obs_missing_files_get_file(files, i);
		if (rows[i].status == MissingFileStatus::Cleared) {
			obs_missing_file_issue_callback(file, "");
		} else {
			// The callback gets a copy from libobs's allocator, so it has to be released with
			// bfree() and not with free() or delete.
			char *path = bstrdup(rows[i].replacementPath.toUtf8().constData());
			obs_missing_file_issue_callback(file, path);
			bfree(path);
		}
	}
	accept();
}

// The total comes from the set and the first number from the model. Columns 0 and 3 are measured
// again because a new status text may need another width.
void OBSMissingFiles::dataChanged()
{
	ui.found->setText(lookup_text("MissingFiles.NumFound")
				  .arg(QString::number(filesModel->resolvedCount()),
				       QString::number(obs_missing_files_count(files))));
	ui.tableView->resizeColumnToContents(3);
	ui.tableView->resizeColumnToContents(0);
}
