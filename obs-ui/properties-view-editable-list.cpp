// The editable-list row: a list of strings, files, folders or URLs with
// buttons to add, remove, edit and move entries. Every change writes the
// whole list back from the widget.

#include "properties-view-editable-list.hpp"
#include "properties-view.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"

#include <libwidgetkit/VTOLineEdit.h>

#include <QAbstractItemModel>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the file and folder dialogs their parent. A null result means there is no application
// object, and Qt then treats the dialog as a window without an owner.
QWidget *dialog_parent()
{
	return App() ? App()->MainWindowWidget() : nullptr;
}

// Fills the place marker in the looked-up text with the property's description, so one translated
// title serves every list.
QString titled(const char *key, obs_property_t *property)
{
	return lookup_text(key).arg(QString::fromUtf8(obs_property_description(property)));
}

} // namespace

// The filter and default path may be null, as their default arguments are: QString::fromUtf8 turns
// null into a null string, so BrowseForFile needs no check of its own. Both are kept as QString
// copies, so the caller's buffers need not outlive the constructor.
EditableItemDialog::EditableItemDialog(QWidget *parent, const QString &text, bool browse, const char *filter_,
				       const char *defaultPath_)
	: VTODialogView(parent, {}), edit(new VTOLineEdit), filter(QString::fromUtf8(filter_)),
	  defaultPath(QString::fromUtf8(defaultPath_))
{
	auto *top = new QHBoxLayout;
	edit->setText(text);
	top->addWidget(edit, 0, Qt::AlignVCenter);
	if (browse) {
		auto *button = new QPushButton(lookup_text("Browse"));
		button->setProperty("themeID", QStringLiteral("settingsButtons"));
		top->addWidget(button, 0, Qt::AlignVCenter);
		connect(button, &QPushButton::clicked, this, &EditableItemDialog::BrowseForFile);
	}
	auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
	buttons->setCenterButtons(true);
	connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
	connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

	auto *layout = new QVBoxLayout;
	layout->addLayout(top);
	layout->addWidget(buttons);
	// Until this call the edit and the buttons have no parent. Setting the layout hands them to
	// the content widget, which then deletes them with the dialog.
	content()->setLayout(layout);
	resize(400, 80);
}

QString EditableItemDialog::GetText() const
{
	return edit->text();
}

// Replaces the text of the edit with a picked path but leaves the dialog open, so the user can
// still correct the path or cancel. An empty result from the file dialog keeps the text as it was.
void EditableItemDialog::BrowseForFile()
{
	// Starts in the folder of the current entry: for "/media/a.png" that is "/media". With no text
	// there is no such folder, so the default path is used instead.
	QString folder = QFileInfo(edit->text()).absolutePath();
	if (edit->text().isEmpty() || folder.isEmpty())
		folder = defaultPath;
	const QString path = open_file_dialog(dialog_parent(), lookup_text("Browse"), folder, filter);
	if (!path.isEmpty())
		edit->setText(path);
}

// Builds the list from the stored array, ties it to a WidgetInfo and adds the column of buttons.
// The stored entries are read here once; from then on the widget holds the current state and
// StoreEditList copies it back.
void OBSPropertiesView::AddEditableListRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	const char *name = obs_property_name(property);
	OBSDataArrayAutoRelease array = obs_data_get_array(settings, name);
	auto *list = new QListWidget;
	if (!obs_property_enabled(property))
		list->setEnabled(false);
	// The order of the entries is part of the setting, so the widget must not sort them. Sorting
	// would also break the loop below, which expects entry i to land on row i.
	list->setSortingEnabled(false);
	// Must come before the entries are selected. In the default single-selection mode each
	// setSelected(true) would clear the one before it, and a stored selection of several rows
	// would shrink to its last row.
	list->setSelectionMode(QAbstractItemView::ExtendedSelection);
	list->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	list->setSpacing(1);

	const size_t count = obs_data_array_count(array);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease item = obs_data_array_item(array, i);
		list->addItem(QString::fromUtf8(obs_data_get_string(item, "value")));
		// The item can be fetched by its array index because the list starts empty and each pass
		// appends exactly one row.
		QListWidgetItem *added = list->item(int(i));
		added->setSelected(obs_data_get_bool(item, "selected"));
		added->setHidden(obs_data_get_bool(item, "hidden"));
	}

	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, list);
	list->setDragDropMode(QAbstractItemView::InternalMove);
	// The handler holds a weak pointer. A shared one would be stored in the connection and keep
	// the row alive for as long as the list's model exists.
	const std::weak_ptr<WidgetInfo> weak = info;
	// Dragging a row changes the model without going through any of the EditList slots, so the
	// move is caught here and stored. The connection is made after the list is filled, and its
	// context object is the row, so it ends when the row is destroyed.
	connect(list->model(), &QAbstractItemModel::rowsMoved, info.get(), [weak] {
		if (const std::shared_ptr<WidgetInfo> row = weak.lock())
			row->StoreEditList();
	});

	auto *buttons = new QVBoxLayout;
	AddEditListButton(buttons, info.get(), "addIconSmall", SLOT(EditListAdd()));
	AddEditListButton(buttons, info.get(), "removeIconSmall", SLOT(EditListRemove()));
	AddEditListButton(buttons, info.get(), "configIconSmall", SLOT(EditListEdit()));
	AddEditListButton(buttons, info.get(), "upArrowIconSmall", SLOT(EditListUp()));
	AddEditListButton(buttons, info.get(), "downArrowIconSmall", SLOT(EditListDown()));
	buttons->addStretch(0);

	auto *box = new QHBoxLayout;
	box->addWidget(list);
	box->addLayout(buttons);

	*label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	AddRowSpacing(OBS_PROPERTY_EDITABLE_LIST, layout);
	if (layout)
		layout->addRow(*label, box);
	NoteFocus(property, list);
}

// The slot arrives as text already wrapped in SLOT(), so the connection is resolved by name at run
// time. A renamed or undeclared slot still compiles and shows up only as a failed connect.
void OBSPropertiesView::AddEditListButton(QVBoxLayout *layout, WidgetInfo *info, const char *themeId, const char *slot)
{
	auto *button = new QPushButton;
	button->setProperty("themeID", QString::fromLatin1(themeId));
	button->setFlat(true);
	button->setProperty("toolButton", true);
	connect(button, SIGNAL(clicked()), info, slot);
	layout->addWidget(button);
}

// A list of strings has one way to add an entry and goes straight to the text dialog. Other kinds
// open a menu at the cursor, and the URL action, which reuses the text dialog, is offered only
// when the kind allows URLs.
void WidgetInfo::EditListAdd()
{
	if (!viewGuard)
		return;
	const obs_editable_list_type kind = obs_property_editable_list_type(property);
	if (kind == OBS_EDITABLE_LIST_TYPE_STRINGS) {
		EditListAddText();
		return;
	}
	// The menu and the dialogs opened from it run nested event loops in which the form may be
	// rebuilt. This reference keeps the row object alive until the slot has returned.
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	QMenu menu(view->window());
	QAction *files = menu.addAction(lookup_text("Basic.PropertiesWindow.AddFiles"));
	connect(files, &QAction::triggered, this, &WidgetInfo::EditListAddFiles);
	QAction *dir = menu.addAction(lookup_text("Basic.PropertiesWindow.AddDir"));
	connect(dir, &QAction::triggered, this, &WidgetInfo::EditListAddDir);
	if (kind == OBS_EDITABLE_LIST_TYPE_FILES_AND_URLS) {
		QAction *url = menu.addAction(lookup_text("Basic.PropertiesWindow.AddURL"));
		connect(url, &QAction::triggered, this, &WidgetInfo::EditListAddText);
	}
	// The slot of the chosen action runs inside this call, its dialog included, so nothing of the
	// row should be relied on after it without a new check.
	menu.exec(QCursor::pos());
}

void WidgetInfo::EditListAddText()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	EditableItemDialog dialog(list->window(), QString(), false);
	dialog.setWindowTitle(titled("Basic.PropertiesWindow.AddEditableListEntry", property));
	// InForm is asked after the dialog has closed, because the answer may have changed while it
	// was open. The order of the two tests matters: list must not be touched before both have
	// passed.
	if (dialog.exec() != QDialog::Accepted || !InForm())
		return;
	const QString text = dialog.GetText();
	if (text.isEmpty())
		return;
	list->addItem(text);
	StoreEditList();
}

void WidgetInfo::EditListAddFiles()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	// The title, path and filter are read from the property before the dialog opens, as arguments
	// of the call, so the property is not needed again until InForm has been checked.
	const QStringList files =
		open_files_dialog(dialog_parent(), titled("Basic.PropertiesWindow.AddEditableListFiles", property),
				  QString::fromUtf8(obs_property_editable_list_default_path(property)),
				  QString::fromUtf8(obs_property_editable_list_filter(property)));
	if (files.isEmpty() || !InForm())
		return;
	list->addItems(files);
	StoreEditList();
}

void WidgetInfo::EditListAddDir()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	const QString folder =
		select_directory_dialog(dialog_parent(), titled("Basic.PropertiesWindow.AddEditableListDir", property),
					QString::fromUtf8(obs_property_editable_list_default_path(property)));
	if (folder.isEmpty() || !InForm())
		return;
	list->addItem(folder);
	StoreEditList();
}

// Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a list of its
// own, so the loop is not disturbed by the rows that vanish. With nothing selected the unchanged
// list is still written back.
void WidgetInfo::EditListRemove()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	for (QListWidgetItem *item : list->selectedItems())
		delete item;
	StoreEditList();
}

// Edits one entry even when several are selected: the first that selectedItems returns. A
// cancelled dialog and an emptied text both leave text empty, so an entry cannot be blanked here;
// it has to be removed.
void WidgetInfo::EditListEdit()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	const QList<QListWidgetItem *> selected = list->selectedItems();
	if (selected.isEmpty())
		return;
	QPointer<QListWidget> guard(list);
	QListWidgetItem *item = selected.first();
	// The row number is kept because the item pointer may dangle once a dialog has run. The item
	// is looked up again by this number afterwards, and a row that no longer exists ends the edit.
	const int row = list->row(item);
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	const obs_editable_list_type kind = obs_property_editable_list_type(property);
	const QByteArray filter = obs_property_editable_list_filter(property);
	QString text;
	// Pure file lists go directly to a picker, with an existing folder opening the folder picker
	// and anything else the file picker. Strings and URLs have to be typed, so they use the text
	// dialog, with a Browse button for the kinds that can hold files.
	if (kind == OBS_EDITABLE_LIST_TYPE_FILES) {
		const QString current = item->text();
		if (QFileInfo(current).isDir())
			text = select_directory_dialog(dialog_parent(), lookup_text("Browse"), current);
		else
			text = open_file_dialog(dialog_parent(), lookup_text("Browse"), current,
						QString::fromUtf8(filter));
	} else {
		EditableItemDialog dialog(list->window(), item->text(), kind != OBS_EDITABLE_LIST_TYPE_STRINGS,
					  filter.constData());
		dialog.setWindowTitle(titled("Basic.PropertiesWindow.EditEditableListEntry", property));
		if (dialog.exec() == QDialog::Accepted)
			text = dialog.GetText();
	}
	// The dialog runs the event loop: the row may have been rebuilt or pruned.
	if (text.isEmpty() || !guard || !InForm() || !guard->item(row))
		return;
	guard->item(row)->setText(text);
	StoreEditList();
}

// Moves each selected row up by one and keeps the order among them. blocked is the last row
// already settled by a selected item. With B and D selected in A B C D, B goes to row 0 and D to
// row 2, giving B A D C.
void WidgetInfo::EditListUp()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	int blocked = -1;
	for (int i = 0; i < list->count(); ++i) {
		if (!list->item(i)->isSelected())
			continue;
		// The row directly below a settled one has nowhere to go. With A and B selected at the
		// top, A stays at row 0 and so B stays at row 1; without this test B would jump over A.
		if (i == blocked + 1) {
			blocked = i;
			continue;
		}
		QListWidgetItem *item = list->takeItem(i);
		list->insertItem(i - 1, item);
		// Taking an item out drops its selection, so it is selected again. That lets the user
		// press the button repeatedly, and StoreEditList records the right selection.
		item->setSelected(true);
		blocked = i - 1;
	}
	// Taking and inserting an item is not a row move to the model, so the rowsMoved handler does
	// not store it. One call after the loop writes the finished order.
	StoreEditList();
}

// The mirror image of EditListUp, walking from the bottom so that a moved row is not met again.
// With A and C selected in A B C D, C goes to row 3 and A to row 1, giving B A D C.
void WidgetInfo::EditListDown()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	// Starts one past the last row, so a selected last row counts as blocked at once and stays
	// where it is.
	int blocked = list->count();
	for (int i = list->count() - 1; i >= 0; --i) {
		if (!list->item(i)->isSelected())
			continue;
		if (i + 1 == blocked) {
			blocked = i;
			continue;
		}
		QListWidgetItem *item = list->takeItem(i);
		list->insertItem(i + 1, item);
		item->setSelected(true);
		blocked = i + 1;
	}
	StoreEditList();
}

// Add, remove, edit, move and drag all end here. A new array is built from the widget's rows and
// replaces the stored one, so entries that left the widget leave the setting too. An empty list is
// stored as an empty array.
void WidgetInfo::StoreEditList()
{
	auto *list = qobject_cast<QListWidget *>(widget);
	if (!viewGuard || !list)
		return;
	OBSDataArrayAutoRelease array = obs_data_array_create();
	for (int i = 0; i < list->count(); ++i) {
		QListWidgetItem *item = list->item(i);
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "value", item->text().toUtf8().constData());
		// Selection and visibility are saved with the text because AddEditableListRow reads them
		// back, so the row looks the same after the form is rebuilt.
		obs_data_set_bool(entry, "selected", item->isSelected());
		obs_data_set_bool(entry, "hidden", item->isHidden());
		obs_data_array_push_back(array, entry);
	}
	obs_data_set_array(view->settings, obs_property_name(property), array);
	// Comes last, so whatever reacts to the change already finds the new array in the settings.
	ControlChanged();
}
