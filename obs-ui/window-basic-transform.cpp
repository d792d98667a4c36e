/*
 * Builds a dialog that edits the position, rotation, size, bounds and crop of one scene item, and
 * provides a function that resets an item's transform. RefreshControls copies the item into the
 * controls, while OnControlChanged and OnCropChanged write the controls back; the flags
 * fillingControls and writingToItem keep either direction from setting off the other. Signals of
 * the bound scene and of the engine's output channel decide which item is shown. Their handlers
 * post work to the dialog's own thread, where the item, the controls and the connections are
 * changed. The scene's transforms are saved on opening and compared on closing, so that one undo
 * step covers the whole session.
 */
#include "window-basic-transform.hpp"

#include "locale.hpp"
#include "obs-app.hpp"
#include "shortcut-filter.hpp"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>
#include <libobs-vto/vto-obs.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTODoubleSpinBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <obs-compat/obs-compat.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

namespace {

struct TransformAlignmentRow {
	const char *key;
	uint32_t value;
};

// The row number doubles as the combo box index: transform_alignment_box adds the rows in this
// order, and AlignmentToIndex and AlignmentOfIndex translate by position. Each value must match
// exactly, so OBS_ALIGN_BOTTOM alone is row 7, not one of the bottom corners. Row 0 is also the
// fallback for whatever is not found.
constexpr TransformAlignmentRow k_transform_alignments[] = {
	{"Basic.TransformWindow.Alignment.TopLeft", OBS_ALIGN_TOP | OBS_ALIGN_LEFT},
	{"Basic.TransformWindow.Alignment.TopCenter", OBS_ALIGN_TOP},
	{"Basic.TransformWindow.Alignment.TopRight", OBS_ALIGN_TOP | OBS_ALIGN_RIGHT},
	{"Basic.TransformWindow.Alignment.CenterLeft", OBS_ALIGN_LEFT},
	{"Basic.TransformWindow.Alignment.Center", OBS_ALIGN_CENTER},
	{"Basic.TransformWindow.Alignment.CenterRight", OBS_ALIGN_RIGHT},
	{"Basic.TransformWindow.Alignment.BottomLeft", OBS_ALIGN_BOTTOM | OBS_ALIGN_LEFT},
	{"Basic.TransformWindow.Alignment.BottomCenter", OBS_ALIGN_BOTTOM},
	{"Basic.TransformWindow.Alignment.BottomRight", OBS_ALIGN_BOTTOM | OBS_ALIGN_RIGHT},
};

// Rows in libobs' own order of bounds types.
constexpr const char *k_transform_bounds_types[] = {
	"Basic.TransformWindow.BoundsType.None",         "Basic.TransformWindow.BoundsType.Stretch",
	"Basic.TransformWindow.BoundsType.ScaleInner",   "Basic.TransformWindow.BoundsType.ScaleOuter",
	"Basic.TransformWindow.BoundsType.ScaleToWidth", "Basic.TransformWindow.BoundsType.ScaleToHeight",
	"Basic.TransformWindow.BoundsType.MaxOnly",
};

// The range also limits values set from code: setValue clamps to it, so a bounds width of 0 shows
// as 1 in a box whose minimum is 1.
VTODoubleSpinBox *transform_double_box(QWidget *parent, const char *name, const char *accessible, double min,
				       double max, const QString &suffix)
{
	auto *box = new VTODoubleSpinBox(parent);
	box->setObjectName(QString::fromLatin1(name));
	box->setAccessibleName(lookup_text(accessible));
	box->setRange(min, max);
	box->setDecimals(4);
	box->setSuffix(suffix);
	box->setMinimumWidth(120);
	return box;
}

// The minimum of 0 means that a crop typed here can only cut into the source, never extend it.
QSpinBox *transform_crop_box(QWidget *parent, const char *name, const char *accessible)
{
	auto *box = new QSpinBox(parent);
	box->setObjectName(QString::fromLatin1(name));
	box->setAccessibleName(lookup_text(accessible));
	box->setRange(0, 100000);
	box->setSingleStep(1);
	box->setSuffix(QStringLiteral(" px"));
	box->setMinimumWidth(100);
	box->setSizePolicy(box->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
	return box;
}

VTOComboBox *transform_alignment_box(QWidget *parent, const char *name, const char *accessible)
{
	auto *box = new VTOComboBox(parent);
	box->setObjectName(QString::fromLatin1(name));
	box->setAccessibleName(lookup_text(accessible));
	for (const TransformAlignmentRow &row : k_transform_alignments)
		box->addItem(lookup_text(row.key));
	return box;
}

QLabel *transform_row_label(QWidget *parent, const char *name, const char *key)
{
	auto *label = new QLabel(lookup_text(key), parent);
	label->setObjectName(QString::fromLatin1(name));
	label->setAccessibleName(label->text());
	label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	return label;
}

// Both boxes are created as children of the form's container and move into the new widget here. A
// negative spacing leaves the layout's default spacing in place.
QWidget *transform_pair(QWidget *parent, const char *frame, const char *layoutName, QWidget *a, QWidget *b,
			int spacing = -1)
{
	auto *widget = new QWidget(parent);
	widget->setObjectName(QString::fromLatin1(frame));
	auto *layout = new QHBoxLayout(widget);
	layout->setObjectName(QString::fromLatin1(layoutName));
	layout->setContentsMargins(0, 0, 0, 0);
	if (spacing >= 0)
		layout->setSpacing(spacing);
	a->setParent(widget);
	b->setParent(widget);
	layout->addWidget(a);
	layout->addWidget(b);
	return widget;
}

// A null item or a missing source gives the title with an empty name, so callers need no check of
// their own.
QString transform_title_for(obs_sceneitem_t *item)
{
	obs_source_t *source = item ? obs_sceneitem_get_source(item) : nullptr;
	return lookup_text("Basic.TransformWindow.Title")
		.arg(QString::fromUtf8(source ? obs_source_get_name(source) : ""));
}

} // namespace

// The dialog's controls, built in code in place of a generated form.
struct TransformForm {
	// Holds every editing control but not the button box, so SetEnabled can grey out the fields
	// with one call and leave Close usable.
	QWidget *container = nullptr;
	VTODoubleSpinBox *positionX = nullptr;
	VTODoubleSpinBox *positionY = nullptr;
	VTODoubleSpinBox *rotation = nullptr;
	VTODoubleSpinBox *sizeX = nullptr;
	VTODoubleSpinBox *sizeY = nullptr;
	VTOComboBox *align = nullptr;
	VTOComboBox *boundsType = nullptr;
	VTOComboBox *boundsAlign = nullptr;
	VTODoubleSpinBox *boundsWidth = nullptr;
	VTODoubleSpinBox *boundsHeight = nullptr;
	QCheckBox *cropToBounds = nullptr;
	QSpinBox *cropLeft = nullptr;
	QSpinBox *cropRight = nullptr;
	QSpinBox *cropTop = nullptr;
	QSpinBox *cropBottom = nullptr;
	QDialogButtonBox *buttonBox = nullptr;

	// Qt's parent ownership frees the widgets along with content; the pointers kept in this struct
	// own nothing. The dialog connects its handlers only after this has run, so filling the combo
	// boxes here triggers none of them.
	void setupUi(QWidget *content)
	{
		content->setWindowTitle(lookup_text("Basic.TransformWindow"));
		content->resize(564, 313);
		auto *vertical = new QVBoxLayout(content);
		vertical->setObjectName(QStringLiteral("verticalLayout"));
		vertical->setContentsMargins(20, 20, 20, 20);

		container = new QWidget(content);
		container->setObjectName(QStringLiteral("container"));
		auto *outer = new QHBoxLayout(container);
		outer->setObjectName(QStringLiteral("horizontalLayout_4"));
		outer->setSpacing(0);
		outer->setContentsMargins(0, 0, 0, 0);
		auto *form = new QFormLayout();
		form->setObjectName(QStringLiteral("formLayout"));
		form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
		form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
		form->setHorizontalSpacing(15);
		form->setVerticalSpacing(10);
		outer->addLayout(form);

		const QString px = QStringLiteral(" px");
		positionX = transform_double_box(container, "positionX", "Basic.TransformWindow.PositionX", -90001.0,
						 90001.0, px);
		positionY = transform_double_box(container, "positionY", "Basic.TransformWindow.PositionY", -90001.0,
						 90001.0, px);
		rotation = transform_double_box(container, "rotation", "Basic.TransformWindow.Rotation", -360.0, 360.0,
						QString::fromUtf8("\u00b0"));
		// Replaces the four decimals set by transform_double_box: angles are shown and rounded to
		// hundredths of a degree.
		rotation->setDecimals(2);
		rotation->setSingleStep(0.1);
		rotation->setSizePolicy(rotation->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
		sizeX = transform_double_box(container, "sizeX", "Basic.TransformWindow.Width", -90001.0, 90001.0, px);
		sizeX->setSingleStep(1.0);
		sizeY = transform_double_box(container, "sizeY", "Basic.TransformWindow.Height", -90001.0, 90001.0, px);
		sizeY->setSingleStep(1.0);
		align = transform_alignment_box(container, "align", "Basic.TransformWindow.Alignment");
		boundsType = new VTOComboBox(container);
		boundsType->setObjectName(QStringLiteral("boundsType"));
		boundsType->setAccessibleName(lookup_text("Basic.TransformWindow.BoundsType"));
		for (const char *key : k_transform_bounds_types)
			boundsType->addItem(lookup_text(key));
		boundsAlign =
			transform_alignment_box(container, "boundsAlign", "Basic.TransformWindow.BoundsAlignment");
		// The bounds type starts on row 0, which means no bounds, so the three bounds fields start
		// disabled to match. OnBoundsType and RefreshControls switch them later.
		boundsAlign->setEnabled(false);
		boundsWidth = transform_double_box(container, "boundsWidth", "Basic.TransformWindow.BoundsWidth", 1.0,
						   90001.0, px);
		boundsWidth->setEnabled(false);
		boundsHeight = transform_double_box(container, "boundsHeight", "Basic.TransformWindow.BoundsHeight",
						    1.0, 90001.0, px);
		boundsHeight->setEnabled(false);
		cropToBounds = new QCheckBox(lookup_text("Basic.TransformWindow.CropToBounds"), container);
		cropToBounds->setObjectName(QStringLiteral("cropToBounds"));
		cropToBounds->setAccessibleName(cropToBounds->text());
		// libobs 29 cannot crop to the bounding box.
		cropToBounds->setEnabled(false);
		cropLeft = transform_crop_box(container, "cropLeft", "Basic.TransformWindow.CropLeft");
		cropRight = transform_crop_box(container, "cropRight", "Basic.TransformWindow.CropRight");
		cropTop = transform_crop_box(container, "cropTop", "Basic.TransformWindow.CropTop");
		cropBottom = transform_crop_box(container, "cropBottom", "Basic.TransformWindow.CropBottom");

		// A form layout shares one label column between its rows, so the minimum width on this
		// first label widens the column for all of them.
		QLabel *first = transform_row_label(container, "label", "Basic.TransformWindow.Position");
		first->setMinimumWidth(170);
		form->addRow(first, transform_pair(container, "widget", "horizontalLayout", positionX, positionY));
		form->addRow(transform_row_label(container, "label_2", "Basic.TransformWindow.Rotation"), rotation);
		form->addRow(transform_row_label(container, "label_3", "Basic.TransformWindow.Size"),
			     transform_pair(container, "widget_2", "horizontalLayout_2", sizeX, sizeY));
		form->addRow(transform_row_label(container, "label_4", "Basic.TransformWindow.Alignment"), align);
		form->addRow(transform_row_label(container, "label_5", "Basic.TransformWindow.BoundsType"), boundsType);
		form->addRow(transform_row_label(container, "label_6", "Basic.TransformWindow.BoundsAlignment"),
			     boundsAlign);
		form->addRow(
			transform_row_label(container, "label_7", "Basic.TransformWindow.Bounds"),
			transform_pair(container, "widget_3", "horizontalLayout_3", boundsWidth, boundsHeight, 10));
		form->addRow(nullptr, cropToBounds);

		auto *grid = new QGridLayout();
		grid->setObjectName(QStringLiteral("gridLayout"));
		grid->setHorizontalSpacing(15);
		grid->setVerticalSpacing(10);
		grid->setContentsMargins(-1, 0, -1, -1);
		grid->setColumnStretch(1, 1);
		grid->setColumnStretch(3, 1);
		struct CropCell {
			const char *name;
			const char *key;
			QSpinBox *box;
			int row, column;
		};
		// A cell covers two grid columns, the label at column and its box at column + 1: Right has
		// its label in column 2 and its box in column 3. That is why columns 1 and 3 are the ones
		// that stretch.
		for (const CropCell &cell :
		     {CropCell{"label_9", "Left", cropLeft, 0, 0}, CropCell{"label_10", "Right", cropRight, 0, 2},
		      CropCell{"label_11", "Top", cropTop, 1, 0}, CropCell{"label_12", "Bottom", cropBottom, 1, 2}}) {
			QLabel *label = transform_row_label(container, cell.name, cell.key);
			label->setBuddy(cell.box);
			grid->addWidget(label, cell.row, cell.column);
			grid->addWidget(cell.box, cell.row, cell.column + 1);
		}
		form->addRow(transform_row_label(container, "label_8", "Basic.TransformWindow.Crop"), grid);

		vertical->addWidget(container);
		vertical->addSpacerItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
		// Index 1 is the spacer just added, after the container at index 0, so extra height goes
		// between the fields and the buttons.
		vertical->setStretch(1, 5);
		buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Reset, content);
		buttonBox->setObjectName(QStringLiteral("buttonBox"));
		buttonBox->button(QDialogButtonBox::Close)->setText(lookup_text("Close"));
		buttonBox->button(QDialogButtonBox::Reset)->setText(lookup_text("Reset"));
		buttonBox->button(QDialogButtonBox::Reset)->setObjectName(QStringLiteral("resetButton"));
		vertical->addWidget(buttonBox);
	}
};

// ---- libobs signal connections ---------------------------------------------

OBSBasicTransform::SignalConnection::SignalConnection(signal_handler_t *h, const char *s, signal_callback_t c, void *p)
	: handler(h), signal(s), callback(c), param(p)
{
	// A null handler makes an inert object: nothing is connected, and disconnect later does
	// nothing.
	if (handler)
		signal_handler_connect(handler, signal.c_str(), callback, param);
}

// Clearing the other object's handler keeps its destructor from undoing the registration that now
// belongs here. libobs identifies a connection by signal, callback and param, not by this object's
// address, so it stays valid when the vector in BindScene grows and moves its elements.
OBSBasicTransform::SignalConnection::SignalConnection(SignalConnection &&other) noexcept
	: handler(std::exchange(other.handler, nullptr)), signal(std::move(other.signal)), callback(other.callback),
	  param(other.param)
{
}

OBSBasicTransform::SignalConnection &OBSBasicTransform::SignalConnection::operator=(SignalConnection &&other) noexcept
{
	if (this != &other) {
		// The connection held so far must go first: once the fields are overwritten, nothing
		// remembers how to disconnect it.
		disconnect();
		handler = std::exchange(other.handler, nullptr);
		signal = std::move(other.signal);
		callback = other.callback;
		param = other.param;
	}
	return *this;
}

OBSBasicTransform::SignalConnection::~SignalConnection()
{
	disconnect();
}

// Clearing the handler makes a second call harmless, which the dialog's destructor relies on: it
// disconnects by hand, and the member's own destructor does so again.
void OBSBasicTransform::SignalConnection::disconnect()
{
	if (handler)
		signal_handler_disconnect(handler, signal.c_str(), callback, param);
	handler = nullptr;
}

// ---- The dialog ---------------------------------------------------------------

OBSBasicTransform::OBSBasicTransform(obs_sceneitem_t *sceneItem, OBSBasic *parent)
	: VTODialogView(parent), form(std::make_unique<TransformForm>()), mainWindow(parent)
{
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	setObjectName(QStringLiteral("OBSBasicTransform"));
	form->setupUi(content());
	vto_add_css(this, {QStringLiteral("OBSBasicTransform")});

	for (VTODoubleSpinBox *box : {form->positionX, form->positionY, form->rotation, form->sizeX, form->sizeY,
				      form->boundsWidth, form->boundsHeight})
		connect(box, &QDoubleSpinBox::valueChanged, this, &OBSBasicTransform::OnControlChanged);
	for (VTOComboBox *box : {form->align, form->boundsAlign})
		connect(box, &QComboBox::currentIndexChanged, this, &OBSBasicTransform::OnControlChanged);
	connect(form->cropToBounds, &QCheckBox::stateChanged, this, &OBSBasicTransform::OnControlChanged);
	connect(form->boundsType, &QComboBox::currentIndexChanged, this, &OBSBasicTransform::OnBoundsType);
	for (QSpinBox *box : {form->cropLeft, form->cropRight, form->cropTop, form->cropBottom})
		connect(box, &QSpinBox::valueChanged, this, &OBSBasicTransform::OnCropChanged);

	// Enter in the dialog presses Close rather than Reset.
	CloseButton()->setDefault(true);
	// Nothing is refreshed here. If the action changes the shown item, the scene's item_transform
	// signal leads to RefreshControls.
	connect(ResetButton(), &QPushButton::clicked, this, [this] {
		if (mainWindow)
			mainWindow->on_actionResetTransform_triggered();
	});
	connect(form->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::close);

	// Keys pressed in here still reach the engine's hotkeys.
	installEventFilter(CreateShortcutFilter(this));

	// The scene is bound before the item is read, so a change made in between is still signalled.
	// On the dialog's own thread QueueItem runs SetItemQt at once. The title is set separately
	// because RefreshControls, which otherwise sets it, does not run for a null item.
	BindScene(sceneItem ? obs_sceneitem_get_scene(sceneItem) : nullptr);
	QueueItem(OBSSceneItem(sceneItem));
	SetTitleFor(sceneItem);

	// Taken before the user can edit anything; the destructor compares the closing state with it.
	// Without a main window undoState stays empty and no undo step is made.
	if (mainWindow) {
		OBSSceneAutoRelease scene = mainWindow->GetCurrentScene();
		OBSDataAutoRelease state = vto_scene_save_transform_states_all(scene, false);
		if (state)
			undoState = obs_data_get_json(state);
	}
	// Connected last, because the handler may be called from another thread as soon as it is
	// registered and posts work that uses the bound scene and the item.
	channelChangeConnection = SignalConnection(obs_get_signal_handler(), "channel_change",
						   &OBSBasicTransform::HandleChannelChange, this);
}

OBSBasicTransform::~OBSBasicTransform()
{
	// No libobs thread may reach this object once the undo data is taken.
	channelChangeConnection.disconnect();
	// Must come before the test below, since this call is what may set releasedSceneMaySignal.
	DropSceneConnections();
	if (releasedSceneMaySignal)
		vto_drain_destroy_queue();

	if (mainWindow) {
		OBSSceneAutoRelease scene = mainWindow->GetCurrentScene();
		OBSDataAutoRelease closing = vto_scene_save_transform_states_all(scene, false);
		const std::string closingState = closing ? obs_data_get_json(closing) : std::string();
		// Both states are compared as JSON text, so closing the dialog without a change adds no
		// step to the undo stack.
		if (scene && !closingState.empty() && closingState != undoState) {
			// The application's main window when there is one (it may have
			// been replaced since), else the one this dialog belonged to.
			QPointer<OBSBasic> opener = mainWindow;
			// The undo stack keeps this function after the dialog is gone, so it captures the
			// window pointer and not this. One function serves both undo and redo; only the data
			// handed to it differs, undoState for one and closingState for the other.
			auto restore = [opener](const std::string &data) {
				OBSBasic *window = App() ? App()->GetMainWindow() : nullptr;
				if (!window)
					window = opener.data();
				if (window)
					window->RestoreSceneTransforms(data);
			};
			const QString name = QString::fromUtf8(obs_source_get_name(obs_scene_get_source(scene)));
			mainWindow->UndoStack().add_action(lookup_text("Undo.Transform").arg(name), restore, restore,
							   undoState, closingState, false);
		}
	}
	shownItem = nullptr;
	item = nullptr;
}

QPushButton *OBSBasicTransform::ResetButton() const
{
	return form->buttonBox->button(QDialogButtonBox::Reset);
}

QPushButton *OBSBasicTransform::CloseButton() const
{
	return form->buttonBox->button(QDialogButtonBox::Close);
}

// For example, OBS_ALIGN_RIGHT alone gives 5. A combination that is not in the table gives 0, top
// left.
int OBSBasicTransform::AlignmentToIndex(uint32_t alignment)
{
	for (int i = 0; i < int(std::size(k_transform_alignments)); ++i)
		if (k_transform_alignments[i].value == alignment)
			return i;
	return 0;
}

// The reverse of AlignmentToIndex. An index outside the table, such as the -1 of a combo box
// without a current row, gives top left.
uint32_t OBSBasicTransform::AlignmentOfIndex(int index)
{
	if (index < 0 || index >= int(std::size(k_transform_alignments)))
		return k_transform_alignments[0].value;
	return k_transform_alignments[index].value;
}

void OBSBasicTransform::SetTitleFor(obs_sceneitem_t *shown)
{
	setWindowTitle(transform_title_for(shown));
}

// Walks the items in the scene's order and goes into groups; a selected group is found before its
// children. The result holds a reference, so it can be handed to another thread. A null scene or
// no selection gives an empty result.
OBSSceneItem OBSBasicTransform::FirstSelectedItem(obs_scene_t *scene)
{
	struct Walk {
		static bool step(obs_scene_t *, obs_sceneitem_t *candidate, void *param)
		{
			auto *found = static_cast<OBSSceneItem *>(param);
			if (obs_sceneitem_selected(candidate)) {
				*found = candidate;
				return false;
			}
			if (obs_sceneitem_is_group(candidate)) {
				// The enumeration does not report that the inner step stopped early, so found is
				// checked afterwards. If the second child of an unselected group is selected, the
				// inner walk stores it and stops, and the check then ends the outer walk too.
				obs_sceneitem_group_enum_items(candidate, &Walk::step, param);
				if (*found)
					return false;
			}
			return true;
		}
	};
	OBSSceneItem found;
	if (scene)
		obs_scene_enum_items(scene, &Walk::step, &found);
	return found;
}

void OBSBasicTransform::DropSceneConnections()
{
	// Held while disconnecting; a scene already destroyed took its signal
	// handler, and these connections, with it.
	OBSSourceAutoRelease alive = obs_weak_source_get_source(boundScene);
	if (!alive && !sceneConnections.empty()) {
		// Its last reference gone, the scene is destroyed later on the
		// engine's destroy thread, and the removal of its items calls this
		// dialog from there: the destructor waits for that destruction.
		// Not here: a channel change rebinds inside the engine's signal,
		// which holds the channel lock that the destroy thread's work may
		// wait for.
		releasedSceneMaySignal = true;
		// The handler pointers dangle once the scene is gone. Clearing them turns the disconnect
		// calls that clear() causes into no-ops.
		for (SignalConnection &connection : sceneConnections)
			connection.handler = nullptr;
	}
	sceneConnections.clear();
	boundScene = nullptr;
}

// Moves the item signals to another scene; a null scene only drops the old ones. The old
// connections go first because boundScene still has to tell whether their scene is alive. Only a
// weak reference is kept, so an open dialog does not hold a removed scene in memory.
void OBSBasicTransform::BindScene(obs_scene_t *scene)
{
	DropSceneConnections();
	if (!scene)
		return;
	boundScene = OBSGetWeakRef(obs_scene_get_source(scene));
	signal_handler_t *handler = obs_source_get_signal_handler(obs_scene_get_source(scene));
	sceneConnections.emplace_back(handler, "item_transform", &OBSBasicTransform::HandleItemTransform, this);
	sceneConnections.emplace_back(handler, "item_remove", &OBSBasicTransform::HandleItemRemove, this);
	sceneConnections.emplace_back(handler, "item_select", &OBSBasicTransform::HandleItemSelect, this);
	sceneConnections.emplace_back(handler, "item_deselect", &OBSBasicTransform::HandleItemDeselect, this);
	sceneConnections.emplace_back(handler, "item_locked", &OBSBasicTransform::HandleItemLocked, this);
}

// Usable from any thread: on the dialog's thread the call runs at once, elsewhere it is queued.
// The reference travels with the call, so the item still exists when SetItemQt runs.
void OBSBasicTransform::QueueItem(OBSSceneItem newItem)
{
	QMetaObject::invokeMethod(this, "SetItemQt", Qt::AutoConnection, Q_ARG(OBSSceneItem, newItem));
}

// Sets the two records of the current item together. item holds the reference and is used on the
// dialog's thread; shownItem is the bare address that the signal handlers compare with from other
// threads. With a null item the controls keep their last values but are disabled.
void OBSBasicTransform::SetItemQt(OBSSceneItem newItem)
{
	item = newItem;
	shownItem = item.Get();
	if (item)
		RefreshControls();
	SetEnabled(item && !obs_sceneitem_locked(item));
}

// Shows the item's current state. Size is not stored as such but is scale times source size: a
// scale of 0.5 on a source 1920 wide shows 960. A source without a size shows 0, and its size
// boxes are disabled because no scale could be worked out from them.
void OBSBasicTransform::RefreshControls()
{
	if (!item)
		return;
	obs_transform_info info = {};
	obs_sceneitem_crop crop = {};
	obs_sceneitem_get_info2(item, &info);
	obs_sceneitem_get_crop(item, &crop);
	obs_source_t *source = obs_sceneitem_get_source(item);
	const uint32_t width = source ? obs_source_get_width(source) : 0;
	const uint32_t height = source ? obs_source_get_height(source) : 0;

	// Each setValue below fires a change handler. Without this flag the first one would write the
	// item back while the other boxes still show older values, perhaps those of another item.
	fillingControls = true;
	form->positionX->setValue(info.pos.x);
	form->positionY->setValue(info.pos.y);
	form->rotation->setValue(info.rot);
	form->sizeX->setValue(double(info.scale.x) * width);
	form->sizeY->setValue(double(info.scale.y) * height);
	form->align->setCurrentIndex(AlignmentToIndex(info.alignment));
	const bool sized = width != 0 && height != 0;
	form->sizeX->setEnabled(sized);
	form->sizeY->setEnabled(sized);
	// The row number equals the libobs enum value, here and in the cast back in OnControlChanged.
	// A changed row runs OnBoundsType, whose write to the item is stopped by fillingControls.
	form->boundsType->setCurrentIndex(int(info.bounds_type));
	// The row's own handler does not run when the row stays the same.
	const bool bounded = info.bounds_type != OBS_BOUNDS_NONE;
	form->boundsAlign->setEnabled(bounded);
	form->boundsWidth->setEnabled(bounded);
	form->boundsHeight->setEnabled(bounded);
	form->boundsAlign->setCurrentIndex(AlignmentToIndex(info.bounds_alignment));
	form->boundsWidth->setValue(info.bounds.x);
	form->boundsHeight->setValue(info.bounds.y);
	// libobs 29 keeps no crop-to-bounds flag: the box stays unchecked.
	form->cropToBounds->setChecked(false);
	form->cropLeft->setValue(crop.left);
	form->cropRight->setValue(crop.right);
	form->cropTop->setValue(crop.top);
	form->cropBottom->setValue(crop.bottom);
	fillingControls = false;

	SetTitleFor(item);
}

// Runs for a change by the user and for one made by RefreshControls. When the user turns bounds on
// for an item that has none, the box starts at the source's size, for example 1920 by 1080; a
// source of size 0 is clamped to 1 by the boxes. A switch from one bounded type to another keeps
// the size already entered.
void OBSBasicTransform::OnBoundsType(int index)
{
	if (index == -1)
		return;
	const bool bounded = index != 0;
	form->boundsAlign->setEnabled(bounded);
	form->boundsWidth->setEnabled(bounded);
	form->boundsHeight->setEnabled(bounded);
	// cropToBounds stays disabled whatever the type: libobs 29 cannot crop to bounds.
	if (!fillingControls && item && obs_sceneitem_get_bounds_type(item) == OBS_BOUNDS_NONE) {
		obs_source_t *source = obs_sceneitem_get_source(item);
		// Both set before the write below, so the box starts at the source's size.
		const bool wasFilling = std::exchange(fillingControls, true);
		form->boundsWidth->setValue(source ? double(obs_source_get_width(source)) : 0.0);
		form->boundsHeight->setValue(source ? double(obs_source_get_height(source)) : 0.0);
		fillingControls = wasFilling;
	}
	// Type, alignment and size reach the item in a single write.
	OnControlChanged();
}

// Starts from the item's own values so that what the controls cannot supply is kept: with a source
// of size 0 the scale stays as it was. Otherwise a size of 960 on a source 1920 wide gives a scale
// of 0.5, and -1920 gives -1, which mirrors the item.
void OBSBasicTransform::OnControlChanged()
{
	if (fillingControls || !item)
		return;
	obs_transform_info info = {};
	obs_sceneitem_get_info2(item, &info);
	obs_source_t *source = obs_sceneitem_get_source(item);
	const uint32_t width = source ? obs_source_get_width(source) : 0;
	const uint32_t height = source ? obs_source_get_height(source) : 0;
	if (width != 0 && height != 0) {
		info.scale.x = float(form->sizeX->value() / width);
		info.scale.y = float(form->sizeY->value() / height);
	}
	info.pos.x = float(form->positionX->value());
	info.pos.y = float(form->positionY->value());
	info.rot = float(form->rotation->value());
	info.alignment = AlignmentOfIndex(form->align->currentIndex());
	info.bounds_type = obs_bounds_type(form->boundsType->currentIndex());
	info.bounds_alignment = AlignmentOfIndex(form->boundsAlign->currentIndex());
	info.bounds.x = float(form->boundsWidth->value());
	info.bounds.y = float(form->boundsHeight->value());

	// While this is set, HandleItemTransform ignores the signal caused by this write. Otherwise
	// RefreshControls would refill the boxes the user is still typing in.
	writingToItem = true;
	obs_sceneitem_set_info2(item, &info);
	writingToItem = false;
}

// libobs keeps crop apart from the transform info, hence the separate write. All four sides are
// sent each time, whichever box changed.
void OBSBasicTransform::OnCropChanged()
{
	if (fillingControls || !item)
		return;
	obs_sceneitem_crop crop = {};
	crop.left = form->cropLeft->value();
	crop.top = form->cropTop->value();
	crop.right = form->cropRight->value();
	crop.bottom = form->cropBottom->value();
	writingToItem = true;
	obs_sceneitem_set_crop(item, &crop);
	writingToItem = false;
}

// Reset sits in the button box, outside the container, so it is switched separately. Close is left
// alone: a dialog on a locked item, or on none, can still be closed.
void OBSBasicTransform::SetEnabled(bool enable)
{
	form->container->setEnabled(enable);
	ResetButton()->setEnabled(enable);
}

// Moves only the signal connections; the shown item stays as it is. When there is no current row
// the old binding is kept.
void OBSBasicTransform::OnSceneChanged(QListWidgetItem *current, QListWidgetItem *)
{
	if (!current)
		return;
	OBSScene scene = current->data(Qt::UserRole).value<OBSScene>();
	BindScene(scene);
}

// ---- Handlers on libobs threads ----------------------------------------------

void OBSBasicTransform::HandleChannelChange(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	// Channel 0 carries the main picture; changes on other channels do not concern the dialog.
	if (calldata_int(params, "channel") != 0)
		return;
	auto *source = static_cast<obs_source_t *>(calldata_ptr(params, "source"));
	// An empty channel or a source that is not a scene gives null here. The dialog then ends up
	// unbound, without an item and disabled.
	obs_scene_t *scene = source ? obs_scene_from_source(source) : nullptr;
	// The binding changes on the interface thread, where the scene signals
	// are connected and disconnected; the reference keeps the scene alive.
	OBSScene held = scene;
	OBSSceneItem first = FirstSelectedItem(scene);
	QMetaObject::invokeMethod(
		window,
		[window, held, first] {
			// Both steps run in one call, so no other queued work can see the new scene together
			// with the old item. Because window is also the context object, Qt drops the call if
			// the dialog is destroyed first.
			window->BindScene(held);
			window->SetItemQt(first);
		},
		Qt::AutoConnection);
}

// The item is only compared by address, never used here. RefreshControls reads the item afresh
// when it runs, so several queued calls still end on the latest state.
void OBSBasicTransform::HandleItemTransform(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	auto *changed = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (changed == window->shownItem.load() && !window->writingToItem.load())
		QMetaObject::invokeMethod(window, "RefreshControls", Qt::AutoConnection);
}

// Removing an item other than the shown one changes nothing here. Otherwise the search starts from
// the scene named in the signal, and an empty result disables the dialog.
void OBSBasicTransform::HandleItemRemove(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	auto *removed = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (removed != window->shownItem.load())
		return;
	OBSSceneItem next = FirstSelectedItem(static_cast<obs_scene_t *>(calldata_ptr(params, "scene")));
	// libobs signals the removal before the item leaves its scene.
	if (next.Get() == removed)
		next = nullptr;
	window->QueueItem(next);
}

// The item selected last becomes the shown one. Selecting the shown item again does not reload it.
void OBSBasicTransform::HandleItemSelect(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	auto *selected = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (selected != window->shownItem.load())
		window->QueueItem(OBSSceneItem(selected));
}

void OBSBasicTransform::HandleItemDeselect(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	auto *deselected = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (deselected != window->shownItem.load())
		return;
	// Posted before QueueItem, and the order matters: if another item is still selected,
	// RefreshControls replaces this title with that item's name; if none is, this title stays.
	QMetaObject::invokeMethod(
		window, [window] { window->setWindowTitle(lookup_text("Basic.TransformWindow.NoSelectedSource")); },
		Qt::AutoConnection);
	window->QueueItem(FirstSelectedItem(static_cast<obs_scene_t *>(calldata_ptr(params, "scene"))));
}

// Only the shown item's lock counts. SetItemQt makes the same check when an item is first shown,
// so this only has to follow later changes.
void OBSBasicTransform::HandleItemLocked(void *data, calldata_t *params)
{
	auto *window = static_cast<OBSBasicTransform *>(data);
	auto *changed = static_cast<obs_sceneitem_t *>(calldata_ptr(params, "item"));
	if (changed != window->shownItem.load())
		return;
	const bool locked = calldata_bool(params, "locked");
	QMetaObject::invokeMethod(window, "SetEnabled", Qt::AutoConnection, Q_ARG(bool, !locked));
}

// Clears rotation, bounds and crop and aligns the item to the top left in every case. With keep
// set, position and scale survive, except for the one source id tested below, which is always
// centred at full scale. A null item is ignored.
void reset_item_transform(const char *id, obs_source_t *source, obs_sceneitem_t *item, bool keep)
{
	if (!item)
		return;
	// Until the matching end call libobs holds back the recalculation, so transform and crop take
	// effect together. The null check stands before it so that the two calls stay paired.
	obs_sceneitem_defer_update_begin(item);

	obs_transform_info info = {};
	obs_sceneitem_get_info2(item, &info);
	info.rot = 0.0f;
	info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
	info.bounds_type = OBS_BOUNDS_NONE;
	info.bounds_alignment = 0;
	vec2_zero(&info.bounds);
	if (id && strcmp(id, "velto_chatv2_source") == 0) {
		obs_video_info ovi = {};
		obs_get_video_info(&ovi);
		// With top left alignment the position is the corner, so half the source is taken from
		// half the canvas: on a 1920 by 1080 canvas a source of 400 by 600 lands at 960 - 200 =
		// 760 and 540 - 300 = 240.
		info.pos.x = float(ovi.base_width) * 0.5f - float(obs_source_get_width(source)) * 0.5f;
		info.pos.y = float(ovi.base_height) * 0.5f - float(obs_source_get_height(source)) * 0.5f;
		vec2_set(&info.scale, 1.0f, 1.0f);
	} else if (!keep) {
		vec2_zero(&info.pos);
		vec2_set(&info.scale, 1.0f, 1.0f);
	}
	obs_sceneitem_set_info2(item, &info);

	obs_sceneitem_crop crop = {};
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_defer_update_end(item);
}
