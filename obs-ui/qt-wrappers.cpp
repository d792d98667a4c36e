/*
 * Runs slow work on a worker thread while the UI keeps handling events, wraps Qt's file dialogs,
 * and holds small key, widget and serialisation helpers. Both blocking executors raise
 * blocking_loop_count, start a QuickThread, spin an event loop until the worker posts its end,
 * then join and delete the thread; execute_blocking picks one by a flag. The open and folder
 * dialogs consult a shared answer function before showing a real dialog. The stream operators
 * write a source or scene as its UUID string and look it up again on reading.
 */
#include "qt-wrappers.hpp"

#include <libwidgetkit/HotKeyLocker.h>
#include <libwidgetkit/VTOViews.h>
#include <obs-compat/obs-compat.h>

#include <obs-interaction.h>

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QWidget>

std::atomic<int> blocking_loop_count{0};

namespace {
bool g_blocking_message_boxes = false;
} // namespace

QuickThread::~QuickThread() = default;

void QuickThread::run()
{
	m_func();
}

QThread *create_quick_thread(std::function<void()> func)
{
	return new QuickThread(std::move(func));
}

// func runs off the UI thread, so it must not touch widgets. Events handled meanwhile can re-enter
// the caller's code.
void ExecuteFuncSafeBlock(std::function<void()> func)
{
	QEventLoop loop;
	const vto::ModalLoopScope scope;
	// Covers the whole time the nested loop can deliver events. Calls nest: an executor started
	// from an event inside another makes it 2.
	++blocking_loop_count;
	// Queued, so a quit posted before exec() still ends the loop.
	QThread *thread = create_quick_thread([&loop, &func]() {
		func();
		QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
	});
	thread->start(QThread::InheritPriority);
	loop.exec();
	// The quit is posted from inside the worker, so exec() can return while the thread still runs.
	// Deleting a running QThread aborts the program, and the lambda borrows loop and func from
	// this frame.
	thread->wait();
	--blocking_loop_count;
	delete thread;
}

void ExecuteFuncSafeBlockMsgBox(std::function<void()> func, const QString &title, const QString &text)
{
	QMessageBox box;
	box.setWindowFlags(box.windowFlags() & ~Qt::WindowCloseButtonHint);
	box.setWindowTitle(title);
	box.setText(text);
	// The empty set must be explicit: a message box whose buttons were never set adds an OK button
	// itself.
	box.setStandardButtons(QMessageBox::StandardButtons());

	const vto::ModalLoopScope scope;
	++blocking_loop_count;
	QThread *thread = create_quick_thread([&box, &func]() {
		func();
		// Queued to the box's own thread, since a widget may not be closed from the worker. If
		// func ends early, the call waits until exec() handles events.
		QMetaObject::invokeMethod(&box, "accept", Qt::QueuedConnection);
	});
	thread->start(QThread::InheritPriority);
	box.exec();
	thread->wait();
	--blocking_loop_count;
	delete thread;
}

void execute_blocking(std::function<void()> func, const QString &title, const QString &text)
{
	if (g_blocking_message_boxes)
		ExecuteFuncSafeBlockMsgBox(std::move(func), title, text);
	else
		ExecuteFuncSafeBlock(std::move(func));
}

void enable_blocking_message_boxes(bool enable)
{
	g_blocking_message_boxes = enable;
}

namespace {
file_dialog_answer_t &file_dialog_answer()
{
	static file_dialog_answer_t answer;
	return answer;
}
} // namespace

void set_file_dialog_answer_for_tests(file_dialog_answer_t answer)
{
	file_dialog_answer() = std::move(answer);
}

QString open_file_dialog(QWidget *parent, QString title, QString path, QString filter)
{
	vto::HotKeyLocker locker;
	const vto::ModalLoopScope scope;
	// An empty answer list makes value(0) a null string, which is also what QFileDialog returns on
	// cancel.
	if (file_dialog_answer())
		return file_dialog_answer()("file", title, path, filter).value(0);
	return QFileDialog::getOpenFileName(parent, title, path, filter);
}

QStringList open_files_dialog(QWidget *parent, QString title, QString path, QString filter)
{
	vto::HotKeyLocker locker;
	const vto::ModalLoopScope scope;
	if (file_dialog_answer())
		return file_dialog_answer()("files", title, path, filter);
	return QFileDialog::getOpenFileNames(parent, title, path, filter);
}

QString save_file_dialog(QWidget *parent, QString title, QString path, QString filter)
{
	vto::HotKeyLocker locker;
	const vto::ModalLoopScope scope;
	return QFileDialog::getSaveFileName(parent, title, path, filter);
}

QString select_directory_dialog(QWidget *parent, QString title, QString path)
{
	vto::HotKeyLocker locker;
	const vto::ModalLoopScope scope;
	if (file_dialog_answer())
		return file_dialog_answer()("directory", title, path, QString()).value(0);
	return QFileDialog::getExistingDirectory(parent, title, path,
						 QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

bool is_escape_key_press(QEvent *event)
{
	if (!event || event->type() != QEvent::KeyPress)
		return false;
	return static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
}

bool is_edit_commit_key(QEvent *event)
{
	if (!event)
		return false;
	switch (event->type()) {
	case QEvent::FocusOut:
		return true;
	case QEvent::KeyPress:
	// One keystroke can answer true twice, on press and on release, so callers must tolerate a
	// repeated commit.
	case QEvent::KeyRelease:
		switch (static_cast<QKeyEvent *>(event)->key()) {
		case Qt::Key_Tab:
		case Qt::Key_Backtab:
		case Qt::Key_Return:
		case Qt::Key_Enter:
			return true;
		default:
			return false;
		}
	default:
		return false;
	}
}

uint32_t qt_modifiers_to_obs_modifiers(Qt::KeyboardModifiers modifiers)
{
	uint32_t obs = 0;
	if (modifiers & Qt::ShiftModifier)
		obs |= INTERACT_SHIFT_KEY;
	if (modifiers & Qt::ControlModifier)
		obs |= INTERACT_CONTROL_KEY;
	if (modifiers & Qt::AltModifier)
		obs |= INTERACT_ALT_KEY;
	if (modifiers & Qt::MetaModifier)
		obs |= INTERACT_COMMAND_KEY;
	return obs;
}

void set_combo_item_enabled(QComboBox *combo, int index, bool enabled)
{
	auto *model = combo ? qobject_cast<QStandardItemModel *>(combo->model()) : nullptr;
	if (!model)
		return;
	// item() is null for an index out of range. setFlags replaces the whole set, so other flags
	// the item had are dropped.
	if (QStandardItem *item = model->item(index, 0))
		item->setFlags(enabled ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags);
}

void set_label_text_if_changed(QLabel *label, const QString &text)
{
	if (label->text() != text)
		label->setText(text);
}

void set_elided_tool_tip_text(QLabel *label, QString text, int maxLength)
{
	// With maxLength 5, "abcd" stays whole and loses any old tool tip, while "abcdefg" shows as
	// "abcde...".
	if (text.size() < maxLength) {
		label->setToolTip(QString());
	} else {
		// Set before the cut below, while text is still complete.
		label->setToolTip(text);
		text = text.left(maxLength) + QStringLiteral("...");
	}
	set_label_text_if_changed(label, text);
}

void set_theme_id(QWidget *widget, const QString &themeId)
{
	if (widget->property("themeID").toString() == themeId)
		return;
	widget->setProperty("themeID", themeId);
	// Qt re-reads property selectors only when the sheet itself changes.
	const QString sheet = widget->styleSheet();
	widget->setStyleSheet(QStringLiteral("/* */"));
	widget->setStyleSheet(sheet);
}

void delete_layout_tree(QLayout *layout)
{
	if (!layout)
		return;
	while (QLayoutItem *item = layout->takeAt(0)) {
		if (QLayout *child = item->layout()) {
			// A nested layout is its own item.
			delete_layout_tree(child);
			// The recursion ended by deleting child, which is this same item; falling through
			// would delete it twice.
			continue;
		}
		// Null for spacers, which delete accepts. Widgets die at once, so a slot running on one of
		// them must not call this.
		delete item->widget();
		delete item;
	}
	delete layout;
}

QDataStream &operator<<(QDataStream &out, const OBSScene &scene)
{
	obs_source_t *source = obs_scene_get_source(scene);
	const char *uuid = source ? obs_source_get_uuid(source) : nullptr;
	return out << QString::fromUtf8(uuid ? uuid : "");
}

QDataStream &operator<<(QDataStream &out, const OBSSource &source)
{
	const char *uuid = source ? obs_source_get_uuid(source) : nullptr;
	return out << QString::fromUtf8(uuid ? uuid : "");
}

QDataStream &operator>>(QDataStream &in, OBSScene &scene)
{
	QString uuid;
	in >> uuid;
	OBSSourceAutoRelease source = obs_get_source_by_uuid(uuid.toUtf8().constData());
	// The scene pointer is borrowed from source; assigning it takes the scene's own reference
	// before source releases its one. An unknown UUID gives a null scene.
	scene = source ? obs_scene_from_source(source) : nullptr;
	return in;
}

QDataStream &operator>>(QDataStream &in, OBSSource &source)
{
	QString uuid;
	in >> uuid;
	OBSSourceAutoRelease found = obs_get_source_by_uuid(uuid.toUtf8().constData());
	source = found.Get();
	return in;
}
