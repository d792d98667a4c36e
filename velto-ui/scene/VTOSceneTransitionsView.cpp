/*
 * Builds the transitions dialog and keeps the transitions in its combo box, where an item's data
 * holds a counted reference to the source. A change of the selected item runs through
 * on_transitions_currentIndexChanged into setTransition, which puts that transition on output
 * channel 0 and then tells the main window. Entries in `watched` carry the libobs stop signals
 * back to that window, queued to its thread. Listing a transition and watching it are separate
 * steps: code that puts one into the combo must see that initTransition is called too.
 */
#include "VTOSceneTransitionsView.h"

#include "common/VTONameDialog.h"
#include "locale.hpp"
#include "main/VTOBasic.h"
#include "message-boxes.hpp"
#include "qt-wrappers.hpp"
#include "window-basic-main.hpp"

#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOSpinBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// An index of -1 or past the end gives an invalid QVariant, which becomes a null OBSSource.
// Callers therefore test the source and not the index.
OBSSource source_of(const QVariant &data)
{
	return data.value<OBSSource>();
}

// libobs may emit these signals outside the main thread, so the slot is only queued and runs later
// in the receiver's own thread. It is looked up by name at run time: renaming the slot in the
// window breaks this without a compile error.
void queue_on_main(void *data, const char *slot)
{
	QMetaObject::invokeMethod(static_cast<QObject *>(data), slot, Qt::QueuedConnection);
}

void on_video_stop(void *data, calldata_t *)
{
	queue_on_main(data, "TransitionStopped");
}

void on_stop(void *data, calldata_t *)
{
	queue_on_main(data, "TransitionFullyStopped");
}

QString form_text(const char *key)
{
	return lookup_text(key);
}

} // namespace

VTOSceneTransitionsView::VTOSceneTransitionsView(QWidget *parent) : VTODialogView(parent)
{
	buildForm();
	setFixedSize(410, 280);
	setResizeEnabled(false);
	initSize(410, 280);
	// Connects the on_<object name>_<signal> slots by the object names set in buildForm, so it
	// must follow buildForm. Changing an object name there silently cuts its slot off. The initial
	// values set while building come before the connections and so don't reach the main window.
	QMetaObject::connectSlotsByName(this);
	vto_add_css(this, {QStringLiteral("VTOSceneTransitionsView")});
	setWindowTitle(lookup_text("Basic.Hotkeys.SelectScene"));
	// Closing only hides the dialog: the list lives on.
	connect(okBtn, &QPushButton::clicked, this, &QWidget::close);
}

VTOSceneTransitionsView::~VTOSceneTransitionsView()
{
	// The combo's items hold references too; the signals go first.
	watched.clear();
}

void VTOSceneTransitionsView::buildForm()
{
	// Without a content widget the layout goes straight onto the dialog.
	QWidget *form = content() ? content() : this;
	form->setWindowTitle(form_text("Form"));

	// Layout names carry a prefix: the main form has layouts of the same names.
	auto *outer = new QVBoxLayout(form);
	outer->setObjectName(QStringLiteral("transitions_verticalLayout_2"));
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	outer->addItem(new QSpacerItem(0, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));

	auto *inner = new QVBoxLayout;
	inner->setObjectName(QStringLiteral("transitions_verticalLayout"));
	inner->setSpacing(10);
	const QMargins margins = inner->contentsMargins();
	inner->setContentsMargins(20, margins.top(), 20, 30);
	outer->addLayout(inner);

	auto *header = new QHBoxLayout;
	header->setObjectName(QStringLiteral("transitions_horizontalLayout_4"));
	header->setSpacing(10);
	sceneNameLabel = new QLabel(form_text("Basic.Hotkeys.SelectScene"), form);
	sceneNameLabel->setObjectName(QStringLiteral("sceneNameLabel"));
	header->addWidget(sceneNameLabel);
	header->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	// Buttons stand in the header in the order of these calls, and the name passed is the one the
	// slots are matched by.
	auto button = [&](const char *name) {
		auto *b = new QPushButton(form);
		b->setObjectName(QString::fromLatin1(name));
		b->setFocusPolicy(Qt::NoFocus);
		header->addWidget(b);
		return b;
	};
	transitionAdd = button("transitionAdd");
	transitionRemove = button("transitionRemove");
	transitionProps = button("transitionProps");
	inner->addLayout(header);

	transitions = new VTOComboBox(form);
	transitions->setObjectName(QStringLiteral("transitions"));
	transitions->setMinimumWidth(120);
	transitions->setFocusPolicy(Qt::NoFocus);
	transitions->setAccessibleName(form_text("Transition"));
	inner->addWidget(transitions);

	auto *durationRow = new QHBoxLayout;
	durationRow->setObjectName(QStringLiteral("transitions_horizontalLayout_3"));
	durationRow->setSpacing(4);
	transitionDurationLabel = new QLabel(form_text("Basic.TransitionDuration"), form);
	transitionDurationLabel->setObjectName(QStringLiteral("transitionDurationLabel"));
	transitionDurationLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
	durationRow->addWidget(transitionDurationLabel);
	transitionDuration = new VTOSpinBox(form);
	transitionDuration->setObjectName(QStringLiteral("transitionDuration"));
	// The range has to be set before the value: a spin box starts with a maximum of 99, which
	// would cut 300 down to 99. Later values are held to the range as well, so 0 becomes 2 and
	// 20000 becomes 10000.
	transitionDuration->setMinimum(2);
	transitionDuration->setMaximum(10000);
	transitionDuration->setSingleStep(50);
	transitionDuration->setValue(300);
	transitionDuration->setSuffix(QStringLiteral(" ms"));
	transitionDuration->setAccessibleName(form_text("Basic.TransitionDuration"));
	transitionDurationLabel->setBuddy(transitionDuration);
	durationRow->addWidget(transitionDuration);
	inner->addLayout(durationRow);

	inner->addItem(new QSpacerItem(18, 131, QSizePolicy::Minimum, QSizePolicy::Expanding));

	auto *footer = new QHBoxLayout;
	footer->setObjectName(QStringLiteral("transitions_horizontalLayout"));
	footer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	okBtn = new QPushButton(form_text("OK"), form);
	okBtn->setObjectName(QStringLiteral("okBtn"));
	footer->addWidget(okBtn);
	footer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	inner->addLayout(footer);

	QWidget::setTabOrder(okBtn, transitionDuration);
}

void VTOSceneTransitionsView::showEvent(QShowEvent *event)
{
	VTODialogView::showEvent(event);
}

OBSBasic *VTOSceneTransitionsView::mainWindow()
{
	// Looked up afresh on each call, so a window that appears later is still found. The result can
	// be null, and callers check for it.
	mainWin = VTOBasic::instance();
	// A window without the studio layer (tests) is found as an ancestor.
	for (QObject *up = parent(); !mainWin && up; up = up->parent())
		mainWin = qobject_cast<OBSBasic *>(up);
	return mainWin;
}

// Compares pointers, not names, so a transition is still found just after its name has changed.
// Gives -1 when it isn't listed.
int VTOSceneTransitionsView::indexOf(obs_source_t *transition) const
{
	for (int i = 0; i < transitions->count(); ++i)
		if (source_of(transitions->itemData(i)).Get() == transition)
			return i;
	return -1;
}

void VTOSceneTransitionsView::addTransitions(const std::vector<OBSSource> &list)
{
	for (const OBSSource &transition : list) {
		if (!transition)
			continue;
		transitions->addItem(QString::fromUtf8(obs_source_get_name(transition)),
				     QVariant::fromValue(transition));
	}
	// The first item added to an empty combo is selected at once and becomes the output through
	// the slot. This line matters when the list already had items and another was current; an
	// unchanged index sends no signal.
	transitions->setCurrentIndex(0);
}

void VTOSceneTransitionsView::appendTransition(obs_source_t *transition)
{
	// The item takes a reference of its own; the caller keeps the one it had.
	if (transition)
		transitions->addItem(QString::fromUtf8(obs_source_get_name(transition)),
				     QVariant::fromValue(OBSSource(transition)));
}

void VTOSceneTransitionsView::clearTransitions()
{
	{
		// Nothing of the old collection becomes channel 0's transition.
		QSignalBlocker blocker(transitions);
		// Channel 0 is left as it is, so the old transition may stay the output until another is
		// set.
		transitions->clear();
	}
	watched.clear();
}

// Call it once for a transition: a second call adds a second entry, and each stop would then queue
// the window's slots twice. Without a main window nothing is watched.
void VTOSceneTransitionsView::initTransition(obs_source_t *transition)
{
	OBSBasic *window = mainWindow();
	if (!transition || !window)
		return;
	signal_handler_t *handler = obs_source_get_signal_handler(transition);
	Watched entry;
	entry.transition = transition;
	entry.videoStop.Connect(handler, "transition_video_stop", on_video_stop, window);
	entry.stop.Connect(handler, "transition_stop", on_stop, window);
	watched.push_back(std::move(entry));
}

// Erasing the entry disconnects both signals and drops the reference held here; the combo's
// reference is separate.
void VTOSceneTransitionsView::forget(obs_source_t *transition)
{
	std::erase_if(watched, [&](const Watched &entry) { return entry.transition.Get() == transition; });
}

void VTOSceneTransitionsView::enableTransitionWidgets(bool enable)
{
	transitions->setEnabled(enable);
	transitionAdd->setEnabled(enable);
	transitionDuration->setEnabled(enable);
	OBSSource current = getCurrentTransition();
	// Properties and removal also need a configurable transition, so enabling the widgets can
	// leave these two buttons off.
	const bool configurable = enable && current && obs_source_configurable(current);
	transitionProps->setEnabled(configurable);
	transitionRemove->setEnabled(configurable);
}

obs_source_t *VTOSceneTransitionsView::findTransition(const char *name) const
{
	if (!name)
		return nullptr;
	for (int i = 0; i < transitions->count(); ++i) {
		OBSSource transition = source_of(transitions->itemData(i));
		const char *own = obs_source_get_name(transition);
		if (own && std::strcmp(own, name) == 0)
			return transition;
	}
	return nullptr;
}

OBSSource VTOSceneTransitionsView::getCurrentTransition() const
{
	return source_of(transitions->currentData());
}

OBSSource VTOSceneTransitionsView::getTransitionAt(int index) const
{
	return source_of(transitions->itemData(index));
}

int VTOSceneTransitionsView::getTransitionCount() const
{
	return transitions->count();
}

int VTOSceneTransitionsView::getTransitionDuration() const
{
	return transitionDuration->value();
}

void VTOSceneTransitionsView::setTransitionDuration(int ms)
{
	transitionDuration->setValue(ms);
}

// The parameter holds a reference for the whole call, so the transition stays alive while the list
// and the channel change.
void VTOSceneTransitionsView::setTransition(OBSSource transition)
{
	OBSSourceAutoRelease old = obs_get_output_source(0);
	if (old && transition) {
		// The channel must change between swap begin and swap end: that lets the new transition
		// take over what the old one shows without a visible break in the output.
		obs_transition_swap_begin(transition, old);
		if (getCurrentTransition().Get() != transition.Get()) {
			const int index = indexOf(transition);
			if (index >= 0) {
				// Unblocked, the index change would call setTransition again in the middle of the
				// swap. A transition that isn't in the list still goes to channel 0, and the
				// selection stays where it was.
				QSignalBlocker blocker(transitions);
				transitions->setCurrentIndex(index);
			}
		}
		obs_set_output_source(0, transition);
		obs_transition_swap_end(transition, old);
	} else {
		// With no old transition there is nothing to hand over; a null one empties the channel.
		obs_set_output_source(0, transition);
	}

	// A transition of fixed length has no use for a duration, so the row is hidden. For null the
	// row shows and both buttons are disabled.
	const bool fixed = transition && obs_transition_fixed(transition);
	transitionDurationLabel->setVisible(!fixed);
	transitionDuration->setVisible(!fixed);
	const bool configurable = transition && obs_source_configurable(transition);
	transitionRemove->setEnabled(configurable);
	transitionProps->setEnabled(configurable);

	if (OBSBasic *window = mainWindow())
		window->OnTransitionSet();
}

obs_data_array_t *VTOSceneTransitionsView::saveTransitions() const
{
	obs_data_array_t *array = obs_data_array_create();
	for (int i = 0; i < transitions->count(); ++i) {
		OBSSource transition = source_of(transitions->itemData(i));
		// Transitions without settings of their own are left out, so loadTransitions can't bring
		// them back; they have to be added by other means. The current name and the duration
		// aren't stored here either, and loadTransitions takes them as arguments.
		if (!transition || !obs_source_configurable(transition))
			continue;
		OBSDataAutoRelease entry = obs_data_create();
		OBSDataAutoRelease settings = obs_source_get_settings(transition);
		obs_data_set_string(entry, "name", obs_source_get_name(transition));
		obs_data_set_string(entry, "id", obs_obj_get_id(transition));
		obs_data_set_obj(entry, "settings", settings);
		obs_data_array_push_back(array, entry);
	}
	return array;
}

// Adds to the list without clearing it. With an empty list, saved entries A, B and C and the
// current name B, each becomes current in turn, ending at index 2; the last setTransition then
// moves the selection to index 1. A null array adds nothing, but the duration and the transition
// are still set.
void VTOSceneTransitionsView::loadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration,
					      const char *currentName,
					      void (*callback)(void *data, obs_source_t *source), void *data)
{
	const size_t count = array ? obs_data_array_count(array) : 0;
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease entry = obs_data_array_item(array, i);
		OBSDataAutoRelease settings = obs_data_get_obj(entry, "settings");
		OBSSourceAutoRelease transition = obs_source_create_private(
			obs_data_get_string(entry, "id"), obs_data_get_string(entry, "name"), settings);
		// True for a null source and for one whose type could not be set up, such as an
		// unregistered id; neither is listed.
		if (!obs_obj_invalid(transition)) {
			initTransition(transition);
			transitions->addItem(QString::fromUtf8(obs_source_get_name(transition)),
					     QVariant::fromValue(OBSSource(transition.Get())));
			transitions->setCurrentIndex(transitions->count() - 1);
		}
		// Called for entries that were not listed too, so the callback must cope with null. The
		// reference is released at the end of this pass, so a callback that keeps the source needs
		// its own.
		if (callback)
			callback(data, transition);
	}

	obs_source_t *chosen = findTransition(currentName);
	setTransitionDuration(duration);
	setTransition(chosen ? chosen : fallback);
}

void VTOSceneTransitionsView::on_transitions_currentIndexChanged(int)
{
	// An emptied list has no current item, which gives null here and empties channel 0.
	setTransition(getCurrentTransition());
}

void VTOSceneTransitionsView::on_transitionAdd_clicked()
{
	QMenu menu(this);
	const char *id = nullptr;
	for (size_t i = 0; obs_enum_transition_types(i, &id); ++i) {
		if (!obs_is_source_configurable(id))
			continue;
		QAction *action = menu.addAction(QString::fromUtf8(obs_source_get_display_name(id)));
		action->setProperty("id", QString::fromUtf8(id));
		// The id is copied because `id` is overwritten by the next pass of the loop, while the
		// lambda runs only once the menu is open.
		const QByteArray type = QByteArray(id);
		connect(action, &QAction::triggered, this, [this, type] { addTransition(type.constData()); });
	}
	if (!menu.actions().isEmpty())
		menu.exec(QCursor::pos());
}

// `name` is the proposal going in and the answer coming out, and stays untouched on cancel. After
// a refused entry the dialog therefore offers the first proposal again.
bool VTOSceneTransitionsView::askForFreeName(std::string &name)
{
	for (;;) {
		std::string entered;
		if (!ask_for_name(this, lookup_text("TransitionNameDlg.Title"), lookup_text("TransitionNameDlg.Text"),
				  entered, QString::fromStdString(name), 100))
			return false;
		// Trims the ends and joins runs of white space, so "  My   fade " becomes "My fade" and
		// blanks alone count as empty. The check for duplicates sees the same text that is stored.
		entered = QString::fromStdString(entered).simplified().toStdString();
		if (entered.empty()) {
			message_box_warning(this, lookup_text("Alert.Title"), lookup_text("NoNameEntered.Text"));
			continue;
		}
		if (findTransition(entered.c_str())) {
			message_box_warning(this, lookup_text("Alert.Title"), lookup_text("NameExists.Text"));
			continue;
		}
		name = entered;
		return true;
	}
}

void VTOSceneTransitionsView::addTransition(const char *id)
{
	const QString display = QString::fromUtf8(obs_source_get_display_name(id));
	QString proposal = display;
	// With "Fade" and "Fade (2)" taken, the loop tries both and stops at "Fade (3)".
	for (int n = 2; findTransition(proposal.toUtf8().constData()); ++n)
		proposal = display + QStringLiteral(" (%1)").arg(n);

	std::string name = proposal.toStdString();
	if (!askForFreeName(name))
		return;

	OBSSourceAutoRelease transition = obs_source_create_private(id, name.c_str(), nullptr);
	if (!transition)
		return;
	initTransition(transition);
	transitions->addItem(QString::fromStdString(name), QVariant::fromValue(OBSSource(transition.Get())));
	// Selecting the new item makes it the output transition through the slot, before its
	// properties open.
	transitions->setCurrentIndex(transitions->count() - 1);
	if (OBSBasic *window = mainWindow()) {
		window->OpenSourceProperties(transition, false);
		window->OnTransitionAdded();
	}
}

void VTOSceneTransitionsView::renameTransition(obs_source_t *transition)
{
	std::string name = obs_source_get_name(transition) ? obs_source_get_name(transition) : "";
	if (!askForFreeName(name))
		return;
	obs_source_set_name(transition, name.c_str());
	// The source already has its new name here. One that isn't listed keeps that name, but no item
	// changes and the window isn't told.
	const int index = indexOf(transition);
	if (index < 0)
		return;
	transitions->setItemText(index, QString::fromStdString(name));
	if (OBSBasic *window = mainWindow())
		window->OnTransitionRenamed();
}

void VTOSceneTransitionsView::on_transitionProps_clicked()
{
	OBSSource current = getCurrentTransition();
	// The slot is public and can be called while the button is disabled, so the condition is
	// tested again.
	if (!current || !obs_source_configurable(current))
		return;
	QMenu menu(this);
	QAction *rename = menu.addAction(lookup_text("Rename"));
	rename->setProperty("transition", QVariant::fromValue(current));
	// The lambda's copy of `current` holds a reference while the menu is open.
	connect(rename, &QAction::triggered, this, [this, current] { renameTransition(current); });
	QAction *properties = menu.addAction(lookup_text("Transition.Properties"));
	connect(properties, &QAction::triggered, this, [this, current] {
		if (OBSBasic *window = mainWindow())
			window->OpenSourceProperties(current, false);
	});
	menu.exec(QCursor::pos());
}

void VTOSceneTransitionsView::on_transitionRemove_clicked()
{
	// This reference keeps the transition alive after the list and `watched` have dropped theirs,
	// so the window can still be given it at the end.
	OBSSource current = getCurrentTransition();
	if (!current || !obs_source_configurable(current))
		return;
	OBSBasic *window = mainWindow();
	if (!window || !window->QueryRemoveSource(current, this))
		return;
	// Looked up after the query, so the index fits the list as it is now.
	const int index = indexOf(current);
	if (index < 0)
		return;
	// Removing the current item selects a neighbour, and the slot puts that one on channel 0: with
	// three items, removing index 2 selects index 1. When the last one goes, the channel is
	// emptied.
	transitions->removeItem(index);
	forget(current);
	window->onTransitionRemoved(current);
}

// Runs for typed values and for setTransitionDuration alike, but not when the value stays the
// same.
void VTOSceneTransitionsView::on_transitionDuration_valueChanged(int value)
{
	if (OBSBasic *window = mainWindow())
		window->OnTransitionDurationValueChanged(value);
}
