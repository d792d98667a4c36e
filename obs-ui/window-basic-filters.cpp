/*
 * Edits the filters of one source in two lists, async and effect, beside a live preview and a
 * settings view for the selected filter. Signals from the source arrive in static handlers, which
 * pass them through invokeMethod to the window's own thread, where the lists are brought in line
 * with the source. Selecting a row or focusing a list leads to ShowFilterProperties, which keeps
 * at most one settings view alive. The preview is drawn by a libobs display callback on the
 * graphics thread, so a mutex-guarded set records which windows may be drawn. That callback has to
 * be gone before the window gives up its source.
 */
#include "window-basic-filters.hpp"

#include "clickable-label.hpp"
#include "focus-list.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "qt-display.hpp"
#include "shortcut-filter.hpp"
#include "window-basic-main.hpp"

#include "main/VTOFiltersItemView.h"
#include "main/VTOVstFilterView.h"
#include "properties-view-maker.hpp"

#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMoveEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr const char *k_module = "main/filters";

// Windows whose draw callback is on their display; a callback that finds
// its window missing here was called after its removal.
std::mutex g_draw_mutex;
// Keyed by plain address, so a callback can look up its data pointer without dereferencing it.
std::set<const void *> g_drawing;
// Atomic because the draw callback counts on the graphics thread while the getter may read from
// another.
std::atomic<int> g_calls_after_removal{0};
std::atomic<int> g_released_while_drawing{0};

QFrame *sunken_line(QFrame::Shape shape, const char *name)
{
	auto *line = new QFrame;
	line->setObjectName(QString::fromLatin1(name));
	line->setFrameShape(shape);
	line->setFrameShadow(QFrame::Sunken);
	return line;
}

QString filters_title(const char *name)
{
	// The translated text holds the place marker that arg() fills with the source name. A null
	// name gives an empty string there.
	return lookup_text("Basic.Filters.Title").arg(QString::fromUtf8(name));
}

} // namespace

// mainWindow is null when the parent is not an OBSBasic, so each use of it in this code is checked
// first. The form has to exist before anything below touches ui, and the lists are filled near the
// end, when their slots are already connected.
OBSBasicFilters::OBSBasicFilters(QWidget *parent, OBSSource source_)
	: VTODialogView(parent), mainWindow(qobject_cast<OBSBasic *>(parent)), ui(std::make_unique<Form>()),
	  source(source_)
{
	signal_handler_t *handler = obs_source_get_signal_handler(source);
	addSignal.Connect(handler, "filter_add", OBSBasicFilters::OnFilterAddedSignal, this);
	removeSignal.Connect(handler, "filter_remove", OBSBasicFilters::OnFilterRemovedSignal, this);
	reorderSignal.Connect(handler, "reorder_filters", OBSBasicFilters::OnFiltersReorderedSignal, this);
	removeSourceSignal.Connect(handler, "remove", OBSBasicFilters::OnSourceRemovedSignal, this);
	renameSourceSignal.Connect(handler, "rename", OBSBasicFilters::OnSourceRenamedSignal, this);

	BuildForm();
	// Binds slots by the pattern on_<object name>_<signal>, so it must run after BuildForm has
	// created and named the children. A widget made later would stay unconnected.
	QMetaObject::connectSlotsByName(this);

	initSize(930, 700);
	setResizeEnabled(false);
	ui->asyncEmptyDesLabel->hide();
	ui->effectEmptyDesLabel->hide();
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

	for (QListWidget *list :
	     {static_cast<QListWidget *>(ui->asyncFilters), static_cast<QListWidget *>(ui->effectFilters)}) {
		auto *delegate = new VTOFiltersItemDelegate(list);
		list->setItemDelegate(delegate);
		list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		// A direct connection runs the handler inside the emit, while the editor widget still
		// exists to be read.
		connect(
			delegate, &QAbstractItemDelegate::closeEditor, this,
			[this, list](QWidget *editor, QAbstractItemDelegate::EndEditHint) {
				FilterNameEdited(editor, list);
			},
			Qt::DirectConnection);
		// Dragging a row inside the list ends in rowsMoved, which is how a reorder by mouse
		// reaches FiltersMoved.
		connect(list->model(), &QAbstractItemModel::rowsMoved, this, &OBSBasicFilters::FiltersMoved);
	}

	setWindowTitle(filters_title(obs_source_get_name(source)));

	ui->actionRemoveFilter->setShortcut(QKeySequence(QStringLiteral("Del")));
	copyAction = new QAction(lookup_text("Copy"), this);
	copyAction->setShortcut(QKeySequence::Copy);
	connect(copyAction, &QAction::triggered, this, &OBSBasicFilters::CopyFilter);
	pasteAction = new QAction(lookup_text("Paste"), this);
	pasteAction->setShortcut(QKeySequence::Paste);
	pasteAction->setEnabled(mainWindow && mainWindow->HasCopiedFilter());
	connect(pasteAction, &QAction::triggered, this, &OBSBasicFilters::PasteFilter);
	// Being a child of the window does not make an action's shortcut work; the action also has to
	// be added to a widget.
	for (QWidget *pane : {static_cast<QWidget *>(ui->asyncWidget), static_cast<QWidget *>(ui->effectWidget)}) {
		pane->addAction(copyAction);
		pane->addAction(pasteAction);
	}
	addAction(ui->actionRenameFilter);
	addAction(ui->actionRemoveFilter);
	addAction(ui->actionMoveUp);
	addAction(ui->actionMoveDown);

	installEventFilter(CreateShortcutFilter(mainWindow.data()));

	// An empty list is hidden and this label stands in its place, so the label has to offer the
	// context menu too. Otherwise a source without filters could not get one by right click.
	connect(ui->asyncEmptyDesLabel, &ClickableLabel::rightclicked, this,
		[this] { ShowFilterContextMenu(QCursor::pos(), true); });
	connect(ui->effectEmptyDesLabel, &ClickableLabel::rightclicked, this,
		[this] { ShowFilterContextMenu(QCursor::pos(), false); });

	QPushButton *close = ui->property_buttonBox->button(QDialogButtonBox::Close);
	close->setDefault(true);
	connect(close, &QPushButton::clicked, this, &QWidget::close);
	connect(ui->property_buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
		&OBSBasicFilters::ResetFilters);

	// The flags choose the panes. A video-only source such as an image shows just the effect pane.
	// An audio-only source shows just the first pane, titled as audio filters. Async video with
	// audio shows both and keeps the async title, while audio with non-async video shows both with
	// the audio title.
	const uint32_t flags = obs_source_get_output_flags(source);
	const bool audio = flags & OBS_SOURCE_AUDIO;
	const bool video = flags & OBS_SOURCE_VIDEO;
	const bool async = flags & OBS_SOURCE_ASYNC;
	if (!async && !audio) {
		ui->asyncWidget->hide();
		ui->separatorLine->hide();
	}
	if (!video) {
		ui->effectWidget->hide();
		ui->separatorLine->hide();
	}
	if (!video || (audio && !async))
		ui->asyncLabel->setText(lookup_text("Basic.Filters.AudioFilters"));

	// Counts this window as a place where the source is shown, so the source stays live even when
	// no visible scene uses it. The destructor makes the matching decrement.
	obs_source_inc_showing(source);

	ui->preview->show();
	const obs_source_type type = obs_source_get_type(source);
	// Sources of other types, such as transitions, get no draw callback.
	if (type == OBS_SOURCE_TYPE_INPUT || type == OBS_SOURCE_TYPE_SCENE) {
		connect(
			ui->preview, &OBSQTDisplay::DisplayCreated, this,
			[this](OBSQTDisplay *display) {
				// The signal can arrive again for the same window; a second registration would
				// draw the source twice per frame.
				if (drawCallbackAdded || !display->GetDisplay())
					return;
				{
					// The window enters the set before the callback is registered. In the reverse
					// order the first frame could find it missing and be counted as a call after
					// removal.
					std::lock_guard lock(g_draw_mutex);
					g_drawing.insert(this);
				}
				drawCallbackAdded = true;
				obs_display_add_draw_callback(display->GetDisplay(), OBSBasicFilters::DrawSourcePreview,
							      this);
			},
			Qt::DirectConnection);
	}

	ui->actionRenameFilter->setShortcut(QKeySequence(Qt::Key_F2));
	// Selecting the first rows in here emits currentRowChanged, and the slots bound above then
	// build the first settings view.
	RebuildFilterLists();
	vto_set_css(this, {QStringLiteral("OBSBasicFilters")});
	log_info(false, k_module, __FILE__, __LINE__, "OBSBasicFilters UI Inited (UI : %p , Source : %p)",
		 static_cast<void *>(this), static_cast<void *>(source.Get()));
}

OBSBasicFilters::~OBSBasicFilters()
{
	// The graphics thread draws through the callback: it goes before the
	// source is released, also when the window dies with its parent
	// without an accepted close.
	RemoveDrawCallback();
	// An open name editor that closes while the lists go must not rename.
	for (QListWidget *list : {ListOf(true), ListOf(false)})
		list->itemDelegate()->disconnect(this);
	// Balances obs_source_inc_showing in the constructor; without it the source would count as
	// shown for good.
	obs_source_dec_showing(source);
	// Each item holds a reference to its filter in its user data, so clearing the lists lets those
	// references go.
	clear_list_widget_items(ui->asyncFilters);
	clear_list_widget_items(ui->effectFilters);
	// The form dies after this part of the window: its signals must not
	// reach the slots of a window half gone.
	for (QObject *sender :
	     {static_cast<QObject *>(ui->asyncFilters), static_cast<QObject *>(ui->effectFilters),
	      static_cast<QObject *>(ui->asyncFilters->model()), static_cast<QObject *>(ui->effectFilters->model()),
	      static_cast<QObject *>(ui->preview)})
		sender->disconnect(this);
	log_info(false, k_module, __FILE__, __LINE__, "OBSBasicFilters UI Released (UI : %p , Source : %p)",
		 static_cast<void *>(this), static_cast<void *>(source.Get()));
	// The signal handlers belong to the source and its filter, so the connections are cut while
	// this window still holds its source reference.
	addSignal.Disconnect();
	removeSignal.Disconnect();
	reorderSignal.Disconnect();
	removeSourceSignal.Disconnect();
	renameSourceSignal.Disconnect();
	updatePropertiesSignal.Disconnect();
	// RemoveDrawCallback has already taken this window out of the set, so an entry found here
	// means the preview was registered again during teardown.
	if (DrawCallbackActive()) {
		++g_released_while_drawing;
		log_error(false, k_module, __FILE__, __LINE__,
			  "Filters window releases its source while its preview still draws it");
	}
	source = nullptr;
	ui.reset();
}

// Builds one pane and stores its widgets in the matching ui fields. The object names are part of
// the behaviour: connectSlotsByName uses them to find the slots of the list and the buttons.
QFrame *OBSBasicFilters::BuildPane(bool async)
{
	auto *pane = new QFrame;
	pane->setObjectName(async ? QStringLiteral("asyncWidget") : QStringLiteral("effectWidget"));
	pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	pane->setMinimumWidth(210);
	auto *layout = new QVBoxLayout(pane);
	layout->setObjectName(async ? QStringLiteral("verticalLayout_3") : QStringLiteral("verticalLayout_4"));
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);

	auto *title = new QLabel(lookup_text(async ? "Basic.Filters.AsyncFilters" : "Basic.Filters.EffectFilters"));
	title->setObjectName(async ? QStringLiteral("asyncLabel") : QStringLiteral("effectLabel"));
	auto *empty = new ClickableLabel(lookup_text("Basic.Filters.Empty"));
	empty->setObjectName(async ? QStringLiteral("asyncEmptyDesLabel") : QStringLiteral("effectEmptyDesLabel"));
	empty->setAlignment(Qt::AlignCenter);
	empty->setWordWrap(true);
	auto *list = new FocusList;
	list->setObjectName(async ? QStringLiteral("asyncFilters") : QStringLiteral("effectFilters"));
	list->setContextMenuPolicy(Qt::CustomContextMenu);
	list->setDropIndicatorShown(false);
	list->setDragEnabled(true);
	// Lets the user reorder filters by dragging, but only within the same list, since async and
	// effect filters cannot change places.
	list->setDragDropMode(QAbstractItemView::InternalMove);
	list->setDefaultDropAction(Qt::MoveAction);
	list->setSpacing(0);

	auto *controls = new QFrame;
	controls->setObjectName(async ? QStringLiteral("asyncControlWidget") : QStringLiteral("effectControlWidget"));
	auto *row = new QHBoxLayout(controls);
	row->setObjectName(async ? QStringLiteral("horizontalLayout_4") : QStringLiteral("horizontalLayout_6"));
	row->setSpacing(10);
	row->setContentsMargins(0, 0, 0, 0);
	row->addStretch();
	const char *prefix = async ? "Async" : "Effect";
	QPushButton *buttons[4];
	// The three arrays and the buttons array share one index: 0 add, 1 remove, 2 down, 3 up. The
	// assignments to ui at the end of this method rely on that order.
	const char *const roles[] = {"add", "remove", "move", "move"};
	const char *const suffixes[] = {"Filter", "Filter", "FilterDown", "FilterUp"};
	const char *const accessible[] = {"Add", "Remove", "MoveDown", "MoveUp"};
	for (int i = 0; i < 4; ++i) {
		auto *button = new QPushButton;
		// For i = 2 in the async pane the parts "move", "Async" and "FilterDown" give
		// "moveAsyncFilterDown", which connectSlotsByName ties to on_moveAsyncFilterDown_clicked.
		button->setObjectName(QStringLiteral("%1%2%3").arg(
			QString::fromLatin1(roles[i]), QString::fromLatin1(prefix), QString::fromLatin1(suffixes[i])));
		button->setAccessibleName(QString::fromLatin1(accessible[i]));
		button->setFlat(true);
		button->setAutoDefault(false);
		button->setMaximumSize(22, 22);
		row->addWidget(button);
		buttons[i] = button;
	}
	row->addStretch();

	layout->addWidget(title);
	// The label and the list take turns: ShowFilterProperties shows one and hides the other.
	layout->addWidget(empty, 1);
	layout->addWidget(list);
	layout->addWidget(controls, 1);

	if (async) {
		ui->asyncWidget = pane;
		ui->asyncLabel = title;
		ui->asyncEmptyDesLabel = empty;
		ui->asyncFilters = list;
		ui->addAsyncFilter = buttons[0];
		ui->removeAsyncFilter = buttons[1];
		ui->moveAsyncFilterDown = buttons[2];
		ui->moveAsyncFilterUp = buttons[3];
	} else {
		ui->effectWidget = pane;
		ui->effectLabel = title;
		ui->effectEmptyDesLabel = empty;
		ui->effectFilters = list;
		ui->addEffectFilter = buttons[0];
		ui->removeEffectFilter = buttons[1];
		ui->moveEffectFilterDown = buttons[2];
		ui->moveEffectFilterUp = buttons[3];
	}
	return pane;
}

void OBSBasicFilters::BuildForm()
{
	// Uses the content area of the dialog base if there is one, and the window itself otherwise.
	QWidget *form = content() ? content() : this;
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("OBSBasicFilters"));

	// The parent and the object name are both needed: connectSlotsByName searches the children of
	// the window, and a name such as "actionMoveUp" leads to on_actionMoveUp_triggered.
	auto action = [this](const char *name, const char *text) {
		auto *a = new QAction(lookup_text(text), this);
		a->setObjectName(QString::fromLatin1(name));
		return a;
	};
	ui->actionRenameFilter = action("actionRenameFilter", "Rename");
	ui->actionMoveDown = action("actionMoveDown", "Basic.MainMenu.Edit.Order.MoveDown");
	ui->actionMoveDown->setShortcut(QKeySequence(QStringLiteral("Ctrl+Down")));
	ui->actionMoveUp = action("actionMoveUp", "Basic.MainMenu.Edit.Order.MoveUp");
	ui->actionMoveUp->setShortcut(QKeySequence(QStringLiteral("Ctrl+Up")));
	ui->actionRemoveFilter = action("actionRemoveFilter", "Remove");

	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 0, 0, 0);
	auto *horizontalLayout = new QHBoxLayout;
	horizontalLayout->setSpacing(0);
	horizontalLayout->setSizeConstraint(QLayout::SetMinimumSize);
	horizontalLayout->setContentsMargins(0, 0, 0, 0);
	verticalLayout->addLayout(horizontalLayout);

	auto *panes = new QVBoxLayout;
	panes->setSpacing(0);
	panes->addWidget(BuildPane(true));
	ui->separatorLine = sunken_line(QFrame::HLine, "separatorLine");
	panes->addWidget(ui->separatorLine);
	panes->addWidget(BuildPane(false));
	horizontalLayout->addLayout(panes);
	horizontalLayout->addWidget(sunken_line(QFrame::VLine, "separatorLine_2"));

	// The preview's native window is made with it: its frames get their
	// parents first, so it is never moved under a new one.
	auto *right = new QFrame(form);
	right->setObjectName(QStringLiteral("rightContainerLayout"));
	right->setFrameShape(QFrame::NoFrame);
	right->setMinimumWidth(200);
	auto *rightLayout = new QVBoxLayout(right);
	rightLayout->setSpacing(0);
	rightLayout->setContentsMargins(0, 0, 0, 0);
	ui->previewFrame = new QFrame(right);
	ui->previewFrame->setObjectName(QStringLiteral("previewFrame"));
	auto *previewLayout = new QVBoxLayout(ui->previewFrame);
	previewLayout->setContentsMargins(0, 0, 0, 0);
	ui->preview = new OBSQTDisplay(ui->previewFrame);
	ui->preview->setObjectName(QStringLiteral("preview"));
	ui->preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	ui->preview->setMinimumHeight(150);
	previewLayout->addWidget(ui->preview);
	ui->propertiesFrame = new QFrame;
	ui->propertiesFrame->setObjectName(QStringLiteral("propertiesFrame"));
	// Holds the settings view of the selected filter; ShowFilterProperties removes the old view
	// before it adds the next.
	ui->propertiesLayout = new QVBoxLayout(ui->propertiesFrame);
	ui->propertiesLayout->setContentsMargins(10, 7, 10, 10);
	auto *buttonRow = new QHBoxLayout;
	buttonRow->setSpacing(0);
	buttonRow->setContentsMargins(0, 0, 0, 0);
	buttonRow->setSizeConstraint(QLayout::SetMaximumSize);
	// The constructor fetches these two buttons by their standard role to connect them, so both
	// have to be requested here.
	ui->property_buttonBox = new VTODialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Close);
	ui->property_buttonBox->setObjectName(QStringLiteral("property_buttonBox"));
	buttonRow->addWidget(ui->property_buttonBox);
	rightLayout->addWidget(ui->previewFrame);
	rightLayout->addWidget(ui->propertiesFrame);
	rightLayout->addWidget(sunken_line(QFrame::HLine, "separatorLine_3"));
	rightLayout->addLayout(buttonRow);
	horizontalLayout->addWidget(right);
}

QListWidget *OBSBasicFilters::ListOf(bool async) const
{
	return async ? static_cast<QListWidget *>(ui->asyncFilters) : static_cast<QListWidget *>(ui->effectFilters);
}

// Fills both lists from scratch in the order libobs enumerates the filters, the same order
// ReorderFilters later relies on. The enumeration is synchronous, so passing this as the parameter
// is enough.
void OBSBasicFilters::RebuildFilterLists()
{
	if (!source)
		return;
	clear_list_widget_items(ui->effectFilters);
	clear_list_widget_items(ui->asyncFilters);
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			// Rows are added without taking the selection, so no settings view is built for each
			// filter on the way; the first row is selected once the lists are full.
			static_cast<OBSBasicFilters *>(param)->AddFilter(OBSSource(filter), false);
		},
		this);
	if (ui->asyncFilters->count() > 0) {
		ui->asyncFilters->setCurrentRow(0);
		ui->asyncFilters->setFocus();
	}
	if (ui->effectFilters->count() > 0) {
		ui->effectFilters->setCurrentRow(0);
		ui->asyncFilters->setFocus();
	}
	// A list that was empty from the start never changes its current row, so ShowFilterProperties
	// is not called for it and the switch to the label is made here.
	if (ui->asyncFilters->count() == 0) {
		ui->asyncFilters->hide();
		ui->asyncEmptyDesLabel->show();
	}
	if (ui->effectFilters->count() == 0) {
		ui->effectFilters->hide();
		ui->effectEmptyDesLabel->show();
	}
	if (mainWindow)
		mainWindow->SaveProject();
}

void OBSBasicFilters::AddFilter(OBSSource filter, bool focus)
{
	if (!filter)
		return;
	// libobs sets the async flag on audio-only filters when they are registered, so they land in
	// the first list together with the async video filters.
	const bool async = obs_source_get_output_flags(filter) & OBS_SOURCE_ASYNC;
	QListWidget *list = ListOf(async);
	auto *item = new QListWidgetItem;
	// Without this flag the delegate could not open an editor for the filter's name.
	item->setFlags(item->flags() | Qt::ItemIsEditable);
	// The stored OBSSource keeps the filter alive as long as its row exists, and it is the key by
	// which RemoveFilter and MoveListItemTo find the row.
	item->setData(Qt::UserRole, QVariant::fromValue(filter));
	list->addItem(item);
	// Making the item current emits currentRowChanged, which opens its settings and brings the
	// list back if it was hidden as empty.
	if (focus)
		list->setCurrentItem(item);
	// A row widget can only be set for an item that is already in the list.
	AttachRowView(list, item, filter);
}

// The list owns the row widget and drops it when the item leaves, so an item that is taken out and
// put back needs this call again.
void OBSBasicFilters::AttachRowView(QListWidget *list, QListWidgetItem *item, obs_source_t *filter)
{
	auto *row = new VTOFiltersItemView(filter, nullptr);
	connect(row, &VTOFiltersItemView::OnCreateCustomContextMenu, this, &OBSBasicFilters::ShowFilterContextMenu);
	list->setItemWidget(item, row);
}

// Follows a removal that libobs has already made: it drops the row, logs and saves, and does not
// touch the source's filters itself. A filter without a row still gets logged.
void OBSBasicFilters::RemoveFilter(OBSSource filter)
{
	if (!filter)
		return;
	const bool async = obs_source_get_output_flags(filter) & OBS_SOURCE_ASYNC;
	QListWidget *list = ListOf(async);
	for (int i = 0; i < list->count(); ++i) {
		QListWidgetItem *item = list->item(i);
		if (item->data(Qt::UserRole).value<OBSSource>() == filter) {
			// The filter argument holds its own reference, so the name and id can still be read
			// below after the item's reference has gone.
			delete_list_widget_item(list, item);
			break;
		}
	}
	const char *filterName = obs_source_get_name(filter);
	const char *sourceName = obs_source_get_name(source);
	if (filterName && sourceName) {
		log_info(false, k_module, __FILE__, __LINE__, "User removed filter '%s' (%s) from source '%s'",
			 filterName, obs_source_get_id(filter), sourceName);
		if (mainWindow)
			mainWindow->SaveProject();
	}
}

// Brings the rows into the order of the source, which keeps both kinds of filter in one sequence,
// so each list needs its own counter. For the sequence async A, effect E, async B, A goes to async
// row 0, E to effect row 0 and B to async row 1.
void OBSBasicFilters::ReorderFilters()
{
	struct Counters {
		OBSBasicFilters *window;
		int async = 0;
		int effect = 0;
	} counters{this};
	obs_source_enum_filters(
		source,
		[](obs_source_t *, obs_source_t *filter, void *param) {
			auto *c = static_cast<Counters *>(param);
			const bool async = obs_source_get_output_flags(filter) & OBS_SOURCE_ASYNC;
			int &index = async ? c->async : c->effect;
			c->window->MoveListItemTo(c->window->ListOf(async), filter, index);
			// Rows above the counter are already final, so the next filter of this kind is found
			// at or below its target row.
			++index;
		},
		&counters);
}

// Moves the row of one filter to the given index and leaves the list alone if the filter has no
// row or is already there. With rows a, b, c, moving c to 0 takes it out, leaving a, b, and
// inserts it to give c, a, b.
void OBSBasicFilters::MoveListItemTo(QListWidget *list, obs_source_t *filter, int index)
{
	for (int i = 0; i < list->count(); ++i) {
		if (list->item(i)->data(Qt::UserRole).value<OBSSource>() != filter)
			continue;
		if (i == index)
			return;
		// Read before the item is taken, because taking the current item moves the selection to a
		// neighbour.
		const int current = list->currentRow();
		QListWidgetItem *item = take_list_widget_item(list, i);
		// Taking and inserting emits removal and insertion signals rather than rowsMoved, so a
		// reorder that came from libobs does not run into FiltersMoved as if the user had dragged
		// the row.
		list->insertItem(index, item);
		AttachRowView(list, item, filter);
		// Gives the selection back only if the moved row had it.
		if (i == current)
			list->setCurrentRow(index);
		return;
	}
}

// Shows the settings of the filter in the given row, replacing the view shown so far. A negative
// row, which Qt reports when nothing is selected, means no filter: the old view goes and the empty
// label replaces the list.
void OBSBasicFilters::ShowFilterProperties(int row, bool async)
{
	QListWidget *list = ListOf(async);
	QListWidgetItem *item = row >= 0 ? list->item(row) : nullptr;
	OBSSource filter = item ? item->data(Qt::UserRole).value<OBSSource>() : OBSSource();

	if (filter) {
		// Selection and focus changes can both ask for the same filter. Returning here keeps the
		// existing view, where a rebuild would throw away its state while the user works in it.
		auto *shown = qobject_cast<OBSPropertiesView *>(propertiesView.data());
		if (shown && shown->GetObject() == filter.Get())
			return;
		auto *vstShown = qobject_cast<VTOVstFilterView *>(propertiesView.data());
		if (vstShown && vstShown->filter() == filter.Get())
			return;
	}
	if (propertiesView) {
		// This connection belongs to the previous filter; it is cut before the view it would
		// reload goes away.
		updatePropertiesSignal.Disconnect();
		ui->propertiesFrame->setVisible(true);
		// deleteLater waits for the event loop, so the old view is hidden now to keep it from
		// sharing the layout with the new one. The delay also matters if this call started from an
		// event of the old view.
		propertiesView->hide();
		propertiesView->deleteLater();
		propertiesView = nullptr;
	}
	QWidget *empty = async ? static_cast<QWidget *>(ui->asyncEmptyDesLabel)
			       : static_cast<QWidget *>(ui->effectEmptyDesLabel);
	if (!filter) {
		list->hide();
		empty->show();
		return;
	}
	list->show();
	empty->hide();
	// obs_source_get_settings adds a reference, which the auto-release wrapper drops on every
	// return path below.
	OBSDataAutoRelease settings = obs_source_get_settings(filter);
	// VST filters have a view of their own, and it is not connected to update_properties.
	if (std::strcmp(obs_source_get_id(filter), "vst_filter") == 0) {
		auto *vst = new VTOVstFilterView(settings, filter, this);
		vst->setMinimumHeight(150);
		ui->propertiesLayout->addWidget(vst);
		vst->show();
		propertiesView = vst;
		return;
	}
	PropertiesViewOptions options;
	options.originalPressed = true;
	// The view gets a function that fetches the properties from the filter rather than a finished
	// set, so it can ask for them again on a reload.
	OBSPropertiesView *view = make_properties_view(
		settings.Get(), reinterpret_cast<obs_object_t *>(filter.Get()),
		[](void *object) { return obs_source_properties(static_cast<obs_source_t *>(object)); },
		FilterChangeUndoRedo, FilterVisualUpdate, options);
	updatePropertiesSignal.Connect(obs_source_get_signal_handler(filter), "update_properties",
				       OBSBasicFilters::OnUpdatePropertiesSignal, this);
	view->setMinimumHeight(150);
	ui->propertiesLayout->addWidget(view);
	view->show();
	propertiesView = view;
}

// Ignores the position it is given, because its callers pass it from different widgets; the cursor
// position serves for both finding the row and placing the menu. Off any row the menu offers just
// adding and pasting.
void OBSBasicFilters::ShowFilterContextMenu(const QPoint &, bool async)
{
	QListWidget *list = ListOf(async);
	QListWidgetItem *item = list->itemAt(list->viewport()->mapFromGlobal(QCursor::pos()));
	QMenu menu(window());
	menu.setObjectName(QStringLiteral("filterItemMenu"));
	// The rename and remove actions used below pick their list by keyboard focus, so the list has
	// to be focused before one of them can trigger.
	list->setFocus();
	// Dies with this call, after the menu has run.
	const std::unique_ptr<QMenu> add(BuildAddFilterMenu(async));
	if (add)
		menu.addMenu(add.get());
	if (item) {
		list->setCurrentItem(item);
		menu.addSeparator();
		// Looks up the current item when triggered instead of capturing the pointer, so a row that
		// vanishes while the menu is open is not used.
		connect(menu.addAction(lookup_text("Duplicate")), &QAction::triggered, this, [this, list] {
			if (QListWidgetItem *current = list->currentItem())
				DuplicateFilter(current);
		});
		menu.addSeparator();
		menu.addAction(ui->actionRenameFilter);
		menu.addAction(ui->actionRemoveFilter);
		menu.addSeparator();
		menu.addAction(copyAction);
	}
	// The copied filter may have changed since the window opened, so the state is refreshed each
	// time the menu is shown.
	pasteAction->setEnabled(mainWindow && mainWindow->HasCopiedFilter());
	menu.addAction(pasteAction);
	menu.exec(QCursor::pos());
}

void OBSBasicFilters::RenameAsyncFilter()
{
	if (QListWidgetItem *item = ui->asyncFilters->currentItem())
		StartFilterRename(item, true);
}

void OBSBasicFilters::RenameEffectFilter()
{
	if (QListWidgetItem *item = ui->effectFilters->currentItem())
		StartFilterRename(item, false);
}

// This slot and the other on_ slots below are bound by name. Renaming one, or its widget in
// BuildForm, still compiles but leaves the control without effect.
void OBSBasicFilters::on_addAsyncFilter_clicked()
{
	RunAddFilterMenu(true);
}

void OBSBasicFilters::on_addEffectFilter_clicked()
{
	RunAddFilterMenu(false);
}

void OBSBasicFilters::on_removeAsyncFilter_clicked()
{
	RemoveCurrentFilter(true);
}

void OBSBasicFilters::on_removeEffectFilter_clicked()
{
	RemoveCurrentFilter(false);
}

void OBSBasicFilters::on_moveAsyncFilterUp_clicked()
{
	MoveCurrentFilter(true, OBS_ORDER_MOVE_UP);
}

void OBSBasicFilters::on_moveAsyncFilterDown_clicked()
{
	MoveCurrentFilter(true, OBS_ORDER_MOVE_DOWN);
}

void OBSBasicFilters::on_moveEffectFilterUp_clicked()
{
	MoveCurrentFilter(false, OBS_ORDER_MOVE_UP);
}

void OBSBasicFilters::on_moveEffectFilterDown_clicked()
{
	MoveCurrentFilter(false, OBS_ORDER_MOVE_DOWN);
}

// Also runs with row -1 when the last row goes, which is what brings up the empty label.
void OBSBasicFilters::on_asyncFilters_currentRowChanged(int row)
{
	ShowFilterProperties(row, true);
}

void OBSBasicFilters::on_effectFilters_currentRowChanged(int row)
{
	ShowFilterProperties(row, false);
}

void OBSBasicFilters::on_asyncFilters_customContextMenuRequested(const QPoint &pos)
{
	ShowFilterContextMenu(pos, true);
}

void OBSBasicFilters::on_effectFilters_customContextMenuRequested(const QPoint &pos)
{
	ShowFilterContextMenu(pos, false);
}

// Each list keeps its own current row, so going back to a list and clicking its current row emits
// no currentRowChanged. Taking focus is what switches the settings view to the other list.
void OBSBasicFilters::on_asyncFilters_GotFocus()
{
	if (ui->asyncFilters->count() == 0)
		return;
	ShowFilterProperties(ui->asyncFilters->currentRow(), true);
	asyncListActive = true;
}

void OBSBasicFilters::on_effectFilters_GotFocus()
{
	if (ui->effectFilters->count() == 0)
		return;
	ShowFilterProperties(ui->effectFilters->currentRow(), false);
	asyncListActive = false;
}

// One action serves both lists, and the focused list decides which filter is meant. With focus
// elsewhere, for example in the settings view, nothing is removed. The move and rename actions
// follow the same rule.
void OBSBasicFilters::on_actionRemoveFilter_triggered()
{
	if (ui->asyncFilters->hasFocus())
		on_removeAsyncFilter_clicked();
	else if (ui->effectFilters->hasFocus())
		on_removeEffectFilter_clicked();
}

void OBSBasicFilters::on_actionMoveUp_triggered()
{
	if (ui->asyncFilters->hasFocus())
		on_moveAsyncFilterUp_clicked();
	else if (ui->effectFilters->hasFocus())
		on_moveEffectFilterUp_clicked();
}

void OBSBasicFilters::on_actionMoveDown_triggered()
{
	if (ui->asyncFilters->hasFocus())
		on_moveAsyncFilterDown_clicked();
	else if (ui->effectFilters->hasFocus())
		on_moveEffectFilterDown_clicked();
}

void OBSBasicFilters::on_actionRenameFilter_triggered()
{
	if (ui->asyncFilters->hasFocus())
		RenameAsyncFilter();
	else if (ui->effectFilters->hasFocus())
		RenameEffectFilter();
}

// Can be called more than once: an accepted close runs it first and the destructor again, when
// there is nothing left to remove.
void OBSBasicFilters::RemoveDrawCallback()
{
	if (ui && ui->preview && ui->preview->GetDisplay())
		// Returns only once a running callback is done: the display
		// holds its callback lock while drawing.
		obs_display_remove_draw_callback(ui->preview->GetDisplay(), OBSBasicFilters::DrawSourcePreview, this);
	// Locked only after the removal above. DrawSourcePreview takes this mutex while the display
	// holds its callback lock, so holding it during the removal could leave the two threads
	// waiting for each other.
	std::lock_guard lock(g_draw_mutex);
	g_drawing.erase(this);
	drawCallbackAdded = false;
}

bool OBSBasicFilters::DrawCallbackActive() const
{
	std::lock_guard lock(g_draw_mutex);
	return g_drawing.count(this) != 0;
}

int OBSBasicFilters::DrawCallsAfterRemoval()
{
	return g_calls_after_removal.load();
}

int OBSBasicFilters::SourcesReleasedWhileDrawing()
{
	return g_released_while_drawing.load();
}

// Runs on the graphics thread. Until the lookup succeeds, data serves only as a key, since it
// might point to a window that is gone.
void OBSBasicFilters::DrawSourcePreview(void *data, uint32_t cx, uint32_t cy)
{
	{
		// The lock covers just the lookup, not the rendering. After that the window stays valid
		// because RemoveDrawCallback waits for a running callback before teardown goes on.
		std::lock_guard lock(g_draw_mutex);
		if (!g_drawing.count(data)) {
			++g_calls_after_removal;
			return;
		}
	}
	auto *window = static_cast<OBSBasicFilters *>(data);
	obs_source_t *shown = window->source;
	if (!shown)
		return;
	// A source that has no picture yet reports size 0; raising it to 1 keeps the divisions below
	// defined.
	const uint32_t width = std::max(obs_source_get_width(shown), 1u);
	const uint32_t height = std::max(obs_source_get_height(shown), 1u);
	int drawnWidth, drawnHeight;
	float scale;
	// Fits the picture into the display without distorting it. A 1920x1080 source in a 1000x500
	// display compares 2.0 with 1.78, so the height is the limit: it is drawn 500 high and 888
	// wide, starting at x = 500 - 444 = 56 and y = 0. In a narrower display the width is the limit
	// and the bars are above and below.
	if (double(cx) / double(cy) > double(width) / double(height)) {
		drawnHeight = int(cy);
		drawnWidth = int(double(cy) * width / height);
		scale = float(cy) / float(height);
	} else {
		drawnWidth = int(cx);
		drawnHeight = int(double(cx) * height / width);
		scale = float(cx) / float(width);
	}
	// Viewport, projection and the sRGB setting are shared graphics state, so they are saved here
	// and restored after rendering in reverse order.
	gs_viewport_push();
	gs_projection_push();
	const bool previous = gs_set_linear_srgb(true);
	// The projection is in source pixels, so the source renders at its own size and the viewport
	// does the scaling.
	gs_ortho(0.0f, float(width), 0.0f, float(height), -100.0f, 100.0f);
	gs_set_viewport(int(cx) / 2 - drawnWidth / 2, int(cy) / 2 - drawnHeight / 2, int(float(width) * scale),
			int(float(height) * scale));
	obs_source_video_render(shown);
	gs_set_linear_srgb(previous);
	gs_projection_pop();
	gs_viewport_pop();
}

// Can be called on whichever thread changed the filters. invokeMethod runs the slot at once on the
// window's thread and queues it from any other; Qt discards queued calls if the window is
// destroyed first.
void OBSBasicFilters::OnFilterAddedSignal(void *data, calldata_t *params)
{
	// The signal's data is only valid during the call, so the OBSSource takes a reference that
	// keeps the filter alive until a queued slot has run.
	OBSSource filter(static_cast<obs_source_t *>(calldata_ptr(params, "filter")));
	QMetaObject::invokeMethod(static_cast<OBSBasicFilters *>(data), "AddFilter", Q_ARG(OBSSource, filter));
}

void OBSBasicFilters::OnFilterRemovedSignal(void *data, calldata_t *params)
{
	OBSSource filter(static_cast<obs_source_t *>(calldata_ptr(params, "filter")));
	QMetaObject::invokeMethod(static_cast<OBSBasicFilters *>(data), "RemoveFilter", Q_ARG(OBSSource, filter));
}

void OBSBasicFilters::OnFiltersReorderedSignal(void *data, calldata_t *)
{
	QMetaObject::invokeMethod(static_cast<OBSBasicFilters *>(data), "ReorderFilters");
}

void OBSBasicFilters::OnSourceRemovedSignal(void *data, calldata_t *)
{
	// Goes through the normal close, so closeEvent also takes the preview callback down.
	QMetaObject::invokeMethod(static_cast<OBSBasicFilters *>(data), "close");
}

void OBSBasicFilters::OnSourceRenamedSignal(void *data, calldata_t *params)
{
	// The new name is turned into a QString here because the string in params does not outlive the
	// signal.
	const QString title = filters_title(calldata_string(params, "new_name"));
	QMetaObject::invokeMethod(static_cast<OBSBasicFilters *>(data), "setWindowTitle", Q_ARG(QString, title));
}

void OBSBasicFilters::OnUpdatePropertiesSignal(void *data, calldata_t *)
{
	auto *window = static_cast<OBSBasicFilters *>(data);
	QMetaObject::invokeMethod(
		window,
		[window] {
			// The view is looked up when the lambda runs, not when the signal fires, since the
			// selection may have changed in between. With no view, or with the VST view, the cast
			// gives null and nothing is reloaded.
			if (auto *view = qobject_cast<OBSPropertiesView *>(window->propertiesView.data()))
				view->ReloadProperties();
		},
		Qt::AutoConnection);
}

void OBSBasicFilters::closeEvent(QCloseEvent *event)
{
	// The base class decides first, because it may refuse the close; a window that stays open has
	// to keep its preview.
	VTODialogView::closeEvent(event);
	if (!event->isAccepted())
		return;
	// Drawing stops at the close and does not wait for the destructor, as a closed window object
	// can live on.
	RemoveDrawCallback();
	if (mainWindow)
		mainWindow->SaveProject();
}

void OBSBasicFilters::UpdateDisplayColorSpaces()
{
	for (OBSQTDisplay *display : findChildren<OBSQTDisplay *>())
		display->UpdateDisplayColorSpace();
}

// Linux has no move or display-change messages: the window's move and its
// screen change stand in for them.
bool OBSBasicFilters::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
	return VTODialogView::nativeEvent(eventType, message, result);
}

// A move can bring the window to a monitor with another colour space, so the displays check theirs
// again.
void OBSBasicFilters::moveEvent(QMoveEvent *event)
{
	VTODialogView::moveEvent(event);
	UpdateDisplayColorSpaces();
}

void OBSBasicFilters::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
	// The native window handle may not exist before the window is shown, which is why this is not
	// done in the constructor. The check on screenConnection keeps later show events from
	// connecting a second time.
	if (!screenConnection && windowHandle())
		screenConnection = connect(windowHandle(), &QWindow::screenChanged, this,
					   &OBSBasicFilters::UpdateDisplayColorSpaces);
}
